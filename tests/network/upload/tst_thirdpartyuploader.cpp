#include "network/upload/thirdpartyuploader.h"
#include "network/upload/uploadsinflight.h"
#include "tests/ride/uploadfixtures.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::UploadTarget;
using velomira::network::ThirdPartyActivityUploadReply;
using velomira::network::ThirdPartyUploader;
using velomira::ride::ActivityDatabase;
using namespace velomira::test;

using Answer = FakeUploadClient::Answer;
using Presence = FakeUploadClient::Presence;
Q_DECLARE_METATYPE(QList<FakeUploadClient::Answer>)
Q_DECLARE_METATYPE(QList<FakeUploadClient::Presence>)

class TestThirdPartyUploader : public QObject
{
    Q_OBJECT

    TestEnvironment m_environment;
    std::unique_ptr<ActivityStore> m_store;
    std::unique_ptr<FakeUploadClient> m_client;
    std::unique_ptr<ThirdPartyUploader> m_uploader;

    // Runs one session and waits until it has ended either way.
    void runSession(const ActivitySummary& summary, const ActivityFile& activity)
    {
        QSignalSpy finished(m_uploader.get(), &ThirdPartyUploader::activityUploadFinished);
        QSignalSpy failed(m_uploader.get(), &ThirdPartyUploader::activityUploadFailed);
        m_uploader->upload(summary, QStringLiteral("A long climb"), activity);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() + failed.count() == 1, 10000);
    }

private slots:
    void init()
    {
        m_store = std::make_unique<ActivityStore>();
        m_client = std::make_unique<FakeUploadClient>(UploadTarget::Strava);
        m_uploader = std::make_unique<ThirdPartyUploader>(*m_client, m_store->db());
    }

    void cleanup()
    {
        m_uploader.reset();
        m_client.reset();
        m_store.reset();
    }

    void targetNotConnectedFinishesAtOnceWithoutUploading()
    {
        const ActivitySummary withRow = m_store->save(7, "Alpe");
        const ActivitySummary withoutRow = m_store->save(7, "Stelvio", 30, 60);
        m_store->db().saveActivityUploadStatus(withRow.id(), UploadTarget::Strava, ActivityDatabase::INITIAL);
        m_client->connected = false;
        QSignalSpy finished(m_uploader.get(), &ThirdPartyUploader::activityUploadFinished);
        QSignalSpy progress(m_uploader.get(), &ThirdPartyUploader::uploadProgress);

        m_uploader->upload(withRow, QString(), activityWithLaps({30}));
        m_uploader->upload(withoutRow, QString(), activityWithLaps({30}));

        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QCOMPARE(m_store->db().activityUploadStatusForTarget(withRow.id(), UploadTarget::Strava), ActivityDatabase::OK);
        QVERIFY(!m_store->hasRow(withoutRow.id(), UploadTarget::Strava));
        QCOMPARE(progress.count(), 0);
        QCOMPARE(m_client->bodies.size(), 0);
    }

    // A ride left pending from an earlier session (as every row here is) is
    // looked for at the service first; by default the service lacks it.
    void sessionOutcome_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QList<Presence>>("lookups");
        QTest::addColumn<int>("earlierSessions");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("givenUp");

        QTest::newRow("accepted at once") << QList<Answer>{Answer::Accepted} << QList<Presence>{} << 0 << 1 << true
                                          << int(ActivityDatabase::OK) << 0 << false;
        QTest::newRow("refused twice, then accepted")
            << QList<Answer>{Answer::Refused, Answer::Failed, Answer::Accepted} << QList<Presence>{} << 0 << 3 << true
            << int(ActivityDatabase::OK) << 0 << false;
        QTest::newRow("an accepted 304 is no success")
            << QList<Answer>{Answer::NotModified, Answer::NotModified, Answer::NotModified} << QList<Presence>{} << 0
            << 3 << false << int(ActivityDatabase::INITIAL) << 1 << false;
        QTest::newRow("abandoned replies are failed attempts")
            << QList<Answer>{Answer::Abandoned, Answer::Abandoned, Answer::Accepted} << QList<Presence>{} << 0 << 3
            << true << int(ActivityDatabase::OK) << 0 << false;
        QTest::newRow("refused three times: counted, kept for later")
            << QList<Answer>{Answer::Refused, Answer::Refused, Answer::Refused} << QList<Presence>{} << 0 << 3 << false
            << int(ActivityDatabase::INITIAL) << 1 << false;
        QTest::newRow("third failed session gives up")
            << QList<Answer>{Answer::Refused, Answer::Refused, Answer::Abandoned} << QList<Presence>{} << 2 << 3
            << false << int(ActivityDatabase::FAIL) << 3 << true;
        QTest::newRow("service to be reconnected: pending, not counted, not retried")
            << QList<Answer>{Answer::NeedsReconnection} << QList<Presence>{} << 2 << 1 << false
            << int(ActivityDatabase::INITIAL) << 2 << false;
        QTest::newRow("stalled: failed by the watchdog, not retried")
            << QList<Answer>{Answer::Stalled} << QList<Presence>{} << 0 << 1 << false << int(ActivityDatabase::INITIAL)
            << 1 << false;
    }

    void sessionOutcome()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(QList<Presence>, lookups);
        QFETCH(int, earlierSessions);
        QFETCH(int, calls);
        QFETCH(bool, succeeded);
        QFETCH(int, status);
        QFETCH(int, attempts);
        QFETCH(bool, givenUp);

        const ActivitySummary summary = m_store->save(7, "Alpe");
        m_store->db().saveActivityUploadStatus(summary.id(), UploadTarget::Strava, ActivityDatabase::INITIAL);
        for (int i = 0; i < earlierSessions; ++i)
            m_store->db().incrementUploadAttempts(summary.id(), UploadTarget::Strava);
        m_client->script = answers;
        m_client->lookups = lookups;
        m_uploader->setWatchdogInterval(200);
        QSignalSpy finished(m_uploader.get(), &ThirdPartyUploader::activityUploadFinished);
        QSignalSpy gaveUp(m_uploader.get(), &ThirdPartyUploader::activityUploadGivenUp);
        QSignalSpy progress(m_uploader.get(), &ThirdPartyUploader::uploadProgress);

        runSession(summary, activityWithLaps({30}));

        QCOMPARE(m_client->bodies.size(), calls);
        QCOMPARE(finished.count(), succeeded ? 1 : 0);
        QCOMPARE(int(m_store->db().activityUploadStatusForTarget(summary.id(), UploadTarget::Strava)), status);
        QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Strava), attempts);
        QCOMPARE(gaveUp.count(), givenUp ? 1 : 0);
        if (givenUp) {
            QCOMPARE(gaveUp.at(0).at(1).toString(), QStringLiteral("Strava"));
            QCOMPARE(gaveUp.at(0).at(2).toBool(), true);
        }
        QCOMPARE(progress.last().at(0).toInt(), 100);
        QVERIFY(!m_client->looked.isEmpty());
        if (calls > 0) {
            // What was sent is the activity as a FIT file, with the ride's description.
            QVERIFY(m_client->bodies.first().mid(8, 4) == QByteArray(".FIT"));
            QCOMPARE(m_client->descriptions.first(), QStringLiteral("A long climb"));
        }
    }

    void freshRideIsSentWithoutAsking()
    {
        const ActivitySummary summary = m_store->save(7, "Alpe");
        runSession(summary, activityWithLaps({30}));
        QCOMPARE(m_client->bodies.size(), 1);
        QVERIFY(m_client->looked.isEmpty());
    }

    // A service that asked to wait gets nothing, neither the upload nor the
    // question whether it holds a ride, before the time it named on the
    // uploader's clock; every uploader that shares the record of running
    // uploads keeps to it.
    void retryAfterIsHonouredAgainstTheUploadersClock()
    {
        velomira::network::UploadsInFlight record;
        ThirdPartyUploader recovery(*m_client, m_store->db());
        QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        for (ThirdPartyUploader* uploader : {m_uploader.get(), &recovery}) {
            uploader->setUploadsInFlight(&record);
            uploader->setClock([&now] { return now; });
        }
        m_client->retryAfterSeconds = 30;
        m_client->script = {Answer::RateLimited};
        const ActivitySummary first = m_store->save(7, "Alpe");
        runSession(first, activityWithLaps({30}));
        QCOMPARE(m_client->bodies.size(), 1);
        QCOMPARE(m_store->db().activityUploadStatusForTarget(first.id(), UploadTarget::Strava),
                 ActivityDatabase::INITIAL);
        QCOMPARE(m_store->attempts(first.id(), UploadTarget::Strava), 0);
        QCOMPARE(record.heldUntil(UploadTarget::Strava, now), now.addSecs(30));

        const ActivitySummary second = m_store->save(7, "Stelvio", 30, 60);
        now = now.addSecs(29);
        QSignalSpy failed(&recovery, &ThirdPartyUploader::activityUploadFailed);
        recovery.upload(first, QString(), activityWithLaps({30}));
        QVERIFY(failed.wait(5000));
        runSession(second, activityWithLaps({30}));
        QCOMPARE(m_client->bodies.size(), 1);
        QVERIFY(m_client->looked.isEmpty());
        QCOMPARE(m_store->attempts(first.id(), UploadTarget::Strava), 0);

        now = now.addSecs(1);
        runSession(second, activityWithLaps({30}));
        QCOMPARE(m_client->bodies.size(), 2);
        QCOMPARE(m_store->db().activityUploadStatusForTarget(second.id(), UploadTarget::Strava), ActivityDatabase::OK);
    }

    // A wait is held from the time it was asked for as long as it was, in
    // the session that heard it and after a restart alike: a clock set
    // back does not stretch it, and a service naming a year is asked again
    // after the longest wait obeyed. The ride then arrives once.
    void waitsAreHeldWithinTheirLength_data()
    {
        QTest::addColumn<int>("retryAfterSeconds");
        // A Retry-After date this far from when it was given, instead of seconds.
        QTest::addColumn<qint64>("retryAtOffset");
        QTest::addColumn<qint64>("clockMoved");
        // How long after the clock moved the ride is still held.
        QTest::addColumn<qint64>("heldFor");
        constexpr qint64 day = 24 * 3600;
        constexpr qint64 year = 365 * day;
        const qint64 longest = velomira::network::RetryAfter::kLongestWait.count();
        QTest::newRow("clock set back a day") << 30 << qint64(0) << -day << qint64(30);
        QTest::newRow("clock set on a day") << 30 << qint64(0) << day << qint64(0);
        QTest::newRow("a year in seconds") << int(year) << qint64(0) << qint64(0) << longest;
        QTest::newRow("a year as a date") << 0 << year << qint64(0) << longest;
    }

    void waitsAreHeldWithinTheirLength()
    {
        QFETCH(int, retryAfterSeconds);
        QFETCH(qint64, retryAtOffset);
        QFETCH(qint64, clockMoved);
        QFETCH(qint64, heldFor);
        const QDateTime asked(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        QDateTime now = asked;
        m_uploader->setClock([&now] { return now; });
        m_client->retryAfterSeconds = retryAfterSeconds;
        if (retryAtOffset != 0)
            m_client->retryAt = asked.addSecs(retryAtOffset);
        m_client->script = {Answer::RateLimited};
        const ActivitySummary summary = m_store->save(7, "Alpe");
        runSession(summary, activityWithLaps({30}));
        QCOMPARE(m_client->bodies.size(), 1);

        // The same session, and a later one that knows the wait only from the database.
        ThirdPartyUploader restarted(*m_client, m_store->db());
        restarted.setClock([&now] { return now; });
        // How a session ended: "sent", "held", or "no end".
        const auto session = [&](ThirdPartyUploader& uploader) {
            QSignalSpy finished(&uploader, &ThirdPartyUploader::activityUploadFinished);
            QSignalSpy failed(&uploader, &ThirdPartyUploader::activityUploadFailed);
            uploader.upload(summary, QString(), activityWithLaps({30}));
            if (!QTest::qWaitFor([&] { return finished.count() + failed.count() == 1; }, 10000))
                return QStringLiteral("no end");
            return finished.count() == 1 ? QStringLiteral("sent") : QStringLiteral("held");
        };
        now = asked.addSecs(clockMoved);
        if (heldFor > 0) {
            QCOMPARE(session(*m_uploader), QStringLiteral("held"));
            QCOMPARE(session(restarted), QStringLiteral("held"));
            now = now.addSecs(heldFor - 1);
            QCOMPARE(session(*m_uploader), QStringLiteral("held"));
            QCOMPARE(session(restarted), QStringLiteral("held"));
            QCOMPARE(m_client->bodies.size(), 1);
            now = now.addSecs(1);
        }
        QCOMPARE(session(restarted), QStringLiteral("sent"));
        QCOMPARE(m_client->bodies.size(), 2);
        QCOMPARE(m_store->db().activityUploadStatusForTarget(summary.id(), UploadTarget::Strava), ActivityDatabase::OK);
        QVERIFY(m_client->looked.size() <= 1);
    }

    void stalledReplyIsDroppedAndItsLateAnswerIgnored()
    {
        const ActivitySummary summary = m_store->save(7, "Alpe");
        m_client->script = {Answer::Stalled};
        m_uploader->setWatchdogInterval(100);
        QSignalSpy finished(m_uploader.get(), &ThirdPartyUploader::activityUploadFinished);
        runSession(summary, activityWithLaps({30}));
        QTRY_VERIFY(m_client->replies.first().isNull());
        QCOMPARE(finished.count(), 0);
    }

    // The watchdog waits for silence, not for the end: an upload that keeps
    // moving runs past it, one that only trickles does not.
    void progressKeepsTheWatchdogAway_data()
    {
        QTest::addColumn<int>("bytesPerTick");
        QTest::addColumn<bool>("uploaded");
        QTest::newRow("moving") << 2000 << true;
        QTest::newRow("trickling") << 10 << false;
    }

    void progressKeepsTheWatchdogAway()
    {
        QFETCH(int, bytesPerTick);
        QFETCH(bool, uploaded);
        const ActivitySummary summary = m_store->save(7, "Alpe");
        m_client->script = {Answer::Stalled};
        m_uploader->setWatchdogInterval(400);
        QSignalSpy finished(m_uploader.get(), &ThirdPartyUploader::activityUploadFinished);
        QSignalSpy failed(m_uploader.get(), &ThirdPartyUploader::activityUploadFailed);
        QSignalSpy progress(m_uploader.get(), &ThirdPartyUploader::uploadProgress);
        m_uploader->upload(summary, QString(), activityWithLaps({30}));
        QTRY_COMPARE(m_client->replies.size(), 1);
        QPointer<ThirdPartyActivityUploadReply> reply = m_client->replies.first();

        QTimer ticker;
        const int total = 12 * bytesPerTick;
        int sent = 0;
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (!reply) {
                ticker.stop();
                return;
            }
            sent += bytesPerTick;
            reply->setUploadProgress(sent, total);
            if (sent == total) {
                ticker.stop();
                reply->setStatusCode(201);
            }
        });
        ticker.start(100); // twelve ticks: three times the watchdog in all
        QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failed.count(), 1, 10000);
        QCOMPARE(finished.count(), uploaded ? 1 : 0);
        QCOMPARE(progress.first().at(0).toInt(), 8);
        if (uploaded)
            QCOMPARE(progress.last().at(0).toInt(), 100);
        else
            QVERIFY(sent < total);
    }

    void activityWithoutFitDataIsGivenUpAtOnce()
    {
        const ActivitySummary summary = m_store->save(7, "Alpe");
        QSignalSpy failed(m_uploader.get(), &ThirdPartyUploader::activityUploadFailed);
        QSignalSpy gaveUp(m_uploader.get(), &ThirdPartyUploader::activityUploadGivenUp);
        runSession(summary, ActivityFile("Alpe", "Full", startTime(), true));
        QCOMPARE(m_client->bodies.size(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(gaveUp.count(), 1);
        QCOMPARE(gaveUp.at(0).at(2).toBool(), false);
        QCOMPARE(m_store->db().activityUploadStatusForTarget(summary.id(), UploadTarget::Strava),
                 ActivityDatabase::FAIL);
        QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Strava), 0);
    }

    void queueStatesAreWrittenOnlyForConnectedTargets_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("connected") << true;
        QTest::newRow("not connected") << false;
    }

    void queueStatesAreWrittenOnlyForConnectedTargets()
    {
        QFETCH(bool, connected);
        velomira::network::UploadsInFlight held;
        m_uploader->setUploadsInFlight(&held);
        const ActivitySummary deferred = m_store->save(7, "Alpe");
        const ActivitySummary merged = m_store->save(7, "Stelvio", 30, 60);
        m_client->connected = connected;
        m_uploader->markUploadDeferred(deferred);
        m_uploader->markUploadDeferred(merged);
        m_uploader->markUploadMerged(merged);
        // A segment held for a merged upload is not for the recovery to send alone.
        QCOMPARE(held.contains(deferred.id(), UploadTarget::Strava), connected);
        QVERIFY(!held.contains(merged.id(), UploadTarget::Strava));
        QCOMPARE(m_store->hasRow(deferred.id(), UploadTarget::Strava), connected);
        QCOMPARE(m_store->hasRow(merged.id(), UploadTarget::Strava), connected);
        if (connected) {
            QCOMPARE(m_store->db().activityUploadStatusForTarget(deferred.id(), UploadTarget::Strava),
                     ActivityDatabase::INITIAL);
            QCOMPARE(m_store->db().findUnfinishedUploads(7).size(), size_t(1));
        }
    }

    void runningUploadIsKnownToTheSharedRecord()
    {
        velomira::network::UploadsInFlight inFlight;
        m_uploader->setUploadsInFlight(&inFlight);
        const ActivitySummary summary = m_store->save(7, "Alpe");
        m_client->script = {Answer::Stalled};
        m_uploader->setWatchdogInterval(200);
        QSignalSpy failed(m_uploader.get(), &ThirdPartyUploader::activityUploadFailed);
        m_uploader->upload(summary, QString(), activityWithLaps({30}));
        QVERIFY(inFlight.contains(summary.id(), UploadTarget::Strava));
        QVERIFY(!inFlight.contains(summary.id(), UploadTarget::TrainingPeaks));
        QVERIFY(failed.wait(5000));
        QVERIFY(!inFlight.contains(summary.id(), UploadTarget::Strava));
    }
};

QTEST_GUILESS_MAIN(TestThirdPartyUploader)
#include "tst_thirdpartyuploader.moc"
