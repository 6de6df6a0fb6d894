#include "model/activitysummary.h"
#include "network/upload/ridelookupreply.h"
#include "network/upload/thirdpartyactivityuploadreply.h"
#include "network/upload/uploadanswer.h"
#include "network/upload/uploadclient.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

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
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("workout");
        QTest::addColumn<QString>("expected");
        const QString none;
        QTest::newRow("web ride with workout") << int(ActivitySummary::WEB_RIDE) << QStringLiteral("Sweet spot")
                                               << QStringLiteral("Velomira - Col du Galibier - Sweet spot");
        QTest::newRow("web ride without workout")
            << int(ActivitySummary::WEB_RIDE) << none << QStringLiteral("Velomira - Col du Galibier");
        QTest::newRow("web ride, empty workout name")
            << int(ActivitySummary::WEB_RIDE) << QStringLiteral("") << QStringLiteral("Velomira - Col du Galibier - ");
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
        QTest::newRow("201") << 201 << true;
        QTest::newRow("200") << 200 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("304") << 304 << false;
        QTest::newRow("199") << 199 << false;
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
        QSignalSpy finished(&reply, &ThirdPartyActivityUploadReply::finished);
        QCOMPARE(finished.count(), 0);
        QVERIFY(finished.wait(1000));
        QCOMPARE(reply.statusOk(), ok);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
    }

    void deletedReplyStaysSilent()
    {
        int finishedCount = 0;
        auto* reply = new ThirdPartyActivityUploadReply(nullptr);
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
    QTest::addColumn<QDateTime>("notBefore");
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    QTest::newRow("seconds") << 429 << QByteArray("30") << now.addSecs(30);
    QTest::newRow("seconds with blanks, 503") << 503 << QByteArray(" 120 ") << now.addSecs(120);
    QTest::newRow("zero") << 429 << QByteArray("0") << now;
    QTest::newRow("HTTP date") << 503 << QByteArray("Fri, 01 May 2026 12:05:00 GMT")
                               << QDateTime(QDate(2026, 5, 1), QTime(12, 5), Qt::UTC);
    QTest::newRow("obsolete date") << 429 << QByteArray("Friday, 01-May-26 12:05:00 GMT")
                                   << QDateTime(QDate(2026, 5, 1), QTime(12, 5), Qt::UTC);
    QTest::newRow("asctime date") << 429 << QByteArray("Fri May  1 12:05:00 2026")
                                  << QDateTime(QDate(2026, 5, 1), QTime(12, 5), Qt::UTC);
    QTest::newRow("negative") << 429 << QByteArray("-5") << QDateTime();
    QTest::newRow("words") << 429 << QByteArray("soon") << QDateTime();
    QTest::newRow("missing") << 429 << QByteArray() << QDateTime();
    QTest::newRow("not a throttle") << 500 << QByteArray("30") << QDateTime();
}

void TestUploadClient::retryAfter()
{
    QFETCH(int, status);
    QFETCH(QByteArray, header);
    QFETCH(QDateTime, notBefore);
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    const auto wait = velomira::network::RetryAfter::fromAnswer(status, header);
    QCOMPARE(wait.isValid(), notBefore.isValid());
    if (notBefore.isValid())
        QCOMPARE(wait.notBefore(now), notBefore);
}

// A client that cannot ask its service answers that it cannot tell, on a later turn.
void TestUploadClient::lookupOfAServiceThatCannotBeAsked()
{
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
    std::unique_ptr<velomira::network::RideLookupReply> reply(client.findUploadedRide(ActivitySummary()));
    QSignalSpy finished(reply.get(), &velomira::network::RideLookupReply::finished);
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait(1000));
    QCOMPARE(reply->result(), velomira::network::RideLookupReply::Result::Unknown);
}

QTEST_GUILESS_MAIN(TestUploadClient)
#include "tst_uploadclient.moc"
