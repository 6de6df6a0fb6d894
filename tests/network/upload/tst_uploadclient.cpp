/*
 * Checks the parts that ride uploads to other services share: the name an activity is sent under,
 * the reply object that tells how an upload ended, the reading of a Retry-After answer, and the
 * lookup of a ride at a service that cannot be asked. The slots ending in _data fill a table, and
 * Qt Test runs the slot of the same name once for each row, where QFETCH reads the columns back.
 * The reply objects tell their outcome through the event loop, so the tests attach a spy after the
 * call and then let the loop run.
 */
#include "model/activitysummary.h"
#include "network/upload/ridelookupreply.h"
#include "network/upload/thirdpartyactivityuploadreply.h"
#include "network/upload/uploadanswer.h"
#include "network/upload/uploadclient.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

#include <ctime>

using velomira::model::ActivitySummary;
using velomira::network::ThirdPartyActivityUploadReply;
using velomira::network::UploadClient;

class TestUploadClient : public QObject
{
    Q_OBJECT

private slots:
    void retryAfter_data();
    void retryAfter();
    void lookupOfAServiceThatCannotBeAsked();

    void uploadNameField_data()
    {
        // The enum travels as int, a type the test table knows without a registration, and
        // uploadNameField() casts it back before it builds the summary.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("workout");
        QTest::addColumn<QString>("expected");
        // A null string stands for no workout and differs from an empty one: null gives "Velomira
        // - Col du Galibier", empty still gets the separator and ends in " - ".
        const QString none;
        QTest::newRow("web ride with workout") << int(ActivitySummary::WEB_RIDE) << QStringLiteral("Sweet spot")
                                               << QStringLiteral("Velomira - Col du Galibier - Sweet spot");
        QTest::newRow("web ride without workout")
            << int(ActivitySummary::WEB_RIDE) << none << QStringLiteral("Velomira - Col du Galibier");
        QTest::newRow("web ride, empty workout name")
            << int(ActivitySummary::WEB_RIDE) << QStringLiteral("") << QStringLiteral("Velomira - Col du Galibier - ");
        // A local ride goes by the bare name: neither the prefix nor the workout is added, even
        // though a workout is set.
        QTest::newRow("local ride with workout")
            << int(ActivitySummary::LOCAL_RIDE) << QStringLiteral("Sweet spot") << QStringLiteral("Col du Galibier");
    }

    void uploadNameField()
    {
        QFETCH(int, type);
        QFETCH(QString, workout);
        QFETCH(QString, expected);
        const ActivitySummary summary = ActivitySummary::builder()
                                            .type(ActivitySummary::Type(type))
                                            .rlvName(QStringLiteral("Col du Galibier"))
                                            .workoutName(workout)
                                            .build();
        QCOMPARE(UploadClient::determineUploadNameField(summary), expected);
    }

    void outcome_data()
    {
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<bool>("ok");
        // The rows sit on both sides of the accepted range: 200 and 299 are its ends, 199 lies
        // just below it, and 304 shows that a redirect class answer is no success.
        QTest::newRow("201") << 201 << true;
        QTest::newRow("200") << 200 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("304") << 304 << false;
        QTest::newRow("199") << 199 << false;
        // No HTTP status: outcome() takes a negative number as the sign to call setFailed()
        // instead of setStatusCode().
        QTest::newRow("failed") << -1 << false;
    }

    // The outcome is told on a later turn, so a caller can connect after the call.
    void outcome()
    {
        QFETCH(int, statusCode);
        QFETCH(bool, ok);
        ThirdPartyActivityUploadReply reply;
        if (statusCode < 0)
            reply.setFailed();
        else
            reply.setStatusCode(statusCode);
        // The spy is attached only after the outcome was set. A signal sent from within the setter
        // would be missed here, and the wait below would run out.
        QSignalSpy finished(&reply, &ThirdPartyActivityUploadReply::finished);
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(1000));
        QCOMPARE(reply.statusOk(), ok);
        // One more round of events gives a second finished() the chance to show up before the
        // count is taken again.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
    }

    void deletedReplyStaysSilent()
    {
        int finishedCount = 0;
        auto* reply = new ThirdPartyActivityUploadReply(nullptr);
        // The context object is the test, not the reply, so the lambda and its counter are still
        // there after the delete and would record a late signal.
        connect(reply, &ThirdPartyActivityUploadReply::finished, this, [&finishedCount] { ++finishedCount; });
        reply->setFailed();
        delete reply;
        // Zero-delay steps run in posting order: once this one ran, the reply's would have too.
        bool laterTurn = false;
        QTimer::singleShot(0, this, [&laterTurn] { laterTurn = true; });
        QTRY_VERIFY(laterTurn);
        QCOMPARE(finishedCount, 0);
    }

    void progressPassesAtOnce()
    {
        ThirdPartyActivityUploadReply reply;
        QSignalSpy progress(&reply, &ThirdPartyActivityUploadReply::uploadProgress);
        reply.setUploadProgress(512, 2048);
        // No event loop runs between the call and this check, so the signal must come from within
        // setUploadProgress() itself, unlike finished().
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.at(0).at(0).toLongLong(), 512);
        QCOMPARE(progress.at(0).at(1).toLongLong(), 2048);
    }
};

// Retry-After in both of its forms, from now or at a time; anything else
// (or any other status than 429 and 503) asks for nothing.
void TestUploadClient::retryAfter_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("header");
    // The local time zone while the header is read; empty for the one the test runs in.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("notBefore");
    // A fixed moment in place of the real clock makes the relative form exact: "30" has to give
    // 12:00:30.
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    QTest::newRow("seconds") << 429 << QByteArray("30") << QByteArray() << now << now.addSecs(30);
    QTest::newRow("seconds with blanks, 503") << 503 << QByteArray(" 120 ") << QByteArray() << now << now.addSecs(120);
    // Zero seconds is still a valid answer, with a time equal to now. It differs from the invalid
    // QDateTime() of the rows that ask for no wait.
    QTest::newRow("zero") << 429 << QByteArray("0") << QByteArray() << now << now;
    QTest::newRow("HTTP date") << 503 << QByteArray("Fri, 01 May 2026 12:05:00 GMT") << QByteArray() << now
                               << QDateTime(QDate(2026, 5, 1), QTime(12, 5), Qt::UTC);
    // The two-digit year 26 has to be read as 2026, which leads to the same moment as the row
    // above.
    QTest::newRow("obsolete date") << 429 << QByteArray("Friday, 01-May-26 12:05:00 GMT") << QByteArray() << now
                                   << QDateTime(QDate(2026, 5, 1), QTime(12, 5), Qt::UTC);
    // The asctime form pads a one-digit day with a second blank and names no zone; the expected
    // value shows that it is read as UTC.
    QTest::newRow("asctime date") << 429 << QByteArray("Fri May  1 12:05:00 2026") << QByteArray() << now
                                  << QDateTime(QDate(2026, 5, 1), QTime(12, 5), Qt::UTC);
    // 02:30 does not happen on the clocks of Berlin that night; in UTC it does.
    const QDateTime gapNow(QDate(2027, 3, 28), QTime(2, 0), Qt::UTC);
    const QDateTime inGap(QDate(2027, 3, 28), QTime(2, 30), Qt::UTC);
    const QByteArray berlin("Europe/Berlin");
    QTest::newRow("HTTP date in a gap of the local clock")
        << 429 << QByteArray("Sun, 28 Mar 2027 02:30:00 GMT") << berlin << gapNow << inGap;
    QTest::newRow("obsolete date in a gap of the local clock")
        << 503 << QByteArray("Sunday, 28-Mar-27 02:30:00 GMT") << berlin << gapNow << inGap;
    QTest::newRow("asctime date in a gap of the local clock")
        << 429 << QByteArray("Sun Mar 28 02:30:00 2027") << berlin << gapNow << inGap;
    // The hour the Berlin clocks show twice is one hour in UTC too.
    QTest::newRow("HTTP date in a repeated hour of the local clock")
        << 429 << QByteArray("Sun, 31 Oct 2027 02:30:00 GMT") << berlin
        << QDateTime(QDate(2027, 10, 31), QTime(2, 0), Qt::UTC)
        << QDateTime(QDate(2027, 10, 31), QTime(2, 30), Qt::UTC);
    // From here on the invalid QDateTime() is expected: a header that does not read, or a status
    // that does not count, must not hold anything back.
    QTest::newRow("negative") << 429 << QByteArray("-5") << QByteArray() << now << QDateTime();
    QTest::newRow("words") << 429 << QByteArray("soon") << QByteArray() << now << QDateTime();
    QTest::newRow("missing") << 429 << QByteArray() << QByteArray() << now << QDateTime();
    // The header is the one of the first row, so only the status 500 can be the reason that no
    // wait comes out.
    QTest::newRow("not a throttle") << 500 << QByteArray("30") << QByteArray() << now << QDateTime();
    QTest::newRow("date with a wrong day")
        << 429 << QByteArray("Sun, 31 Feb 2027 02:30:00 GMT") << QByteArray() << now << QDateTime();
}

void TestUploadClient::retryAfter()
{
    QFETCH(int, status);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, notBefore);
    // An unset variable and an empty one both read as an empty array, so whether TZ was set is
    // kept separately.
    const QByteArray zoneBefore = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // The guard runs on every way out, also when QCOMPARE or QSKIP returns early. Without it the
    // rows that follow would run in the zone of this one.
    const auto restoreZone = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zoneBefore);
        else
            qunsetenv("TZ");
        tzset();
    });
    if (!zone.isEmpty()) {
        // The C library takes up a changed TZ for certain only after tzset(), so the call has to
        // come before the header is read.
        qputenv("TZ", zone);
        tzset();
        // Without the zone's rules the local clock has no gap to fall into.
        if (!QTimeZone(zone).isValid())
            QSKIP("this system does not know the time zone's rules");
    }
    // The answer is read without a clock; now comes in only with notBefore(). A number of seconds
    // therefore counts from the moment handed over there, while a date stays as it is.
    const auto wait = velomira::network::RetryAfter::fromAnswer(status, header);
    // Validity is compared in both directions first, so a header wrongly taken fails as well as
    // one wrongly refused.
    QCOMPARE(wait.isValid(), notBefore.isValid());
    if (notBefore.isValid())
        QCOMPARE(wait.notBefore(now), notBefore);
}

// A client that cannot ask its service answers that it cannot tell, on a later turn.
void TestUploadClient::lookupOfAServiceThatCannotBeAsked()
{
    // Overrides the target, the token and the upload, and leaves findUploadedRide() as the base
    // class has it, which is what the test calls. It reports a token, so a missing one cannot
    // explain the result.
    struct Silent : velomira::network::UploadClient
    {
        velomira::model::UploadTarget uploadTarget() const override { return velomira::model::UploadTarget::Strava; }
        bool hasToken() const override { return true; }
        velomira::network::ThirdPartyActivityUploadReply* uploadRide(const ActivitySummary&, const QString&,
                                                                     const QByteArray&) override
        {
            return nullptr;
        }
    } client;
    // The test owns the reply. The client is declared before it and so outlives it.
    std::unique_ptr<velomira::network::RideLookupReply> reply(client.findUploadedRide(ActivitySummary()));
    QSignalSpy finished(reply.get(), &velomira::network::RideLookupReply::finished);
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait(1000));
    QCOMPARE(reply->result(), velomira::network::RideLookupReply::Result::Unknown);
}

// The guiless main creates a QCoreApplication, which is enough for the timers and spies here. The
// moc file is included below because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestUploadClient)
#include "tst_uploadclient.moc"
