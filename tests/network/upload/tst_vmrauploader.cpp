/*
 * Runs the uploader against a fake web service and checks the requests that arrived together with
 * what the activity database holds afterwards. A session first sends the metadata, for which the
 * service answers with an activity id, then sends the FIT file to a path with that id; the upload
 * status moves from INITIAL through PREPARED to OK. The tests set the faults of the service first,
 * start the upload and then wait for its signals. The service is shared by the whole run, while
 * store, client and uploader are made anew for each test.
 */
#include "network/upload/uploadsinflight.h"
#include "network/upload/vmrauploader.h"
#include "tests/ride/uploadfixtures.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/webclientfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using velomira::model::ActivityFile;
using velomira::model::ActivityMetaData;
using velomira::model::ActivitySummary;
using velomira::model::UploadTarget;
using velomira::network::VmraUploader;
using velomira::ride::ActivityDatabase;
using namespace velomira::test;

class TestVmraUploader : public QObject
{
    Q_OBJECT

    TestEnvironment m_environment;
    // Members are built in the order they are declared and destroyed in reverse, so the test
    // environment is in place before the web fixture starts and goes only after it.
    WebClientFixture m_web;
    std::unique_ptr<ActivityStore> m_store;
    std::unique_ptr<VmraUploader> m_uploader;

    FakeWebService& service() { return m_web.service(); }

    // Uploads and waits for the session's last word.
    void runSession(const ActivitySummary& summary, int timeoutMs = 10000)
    {
        // The spies are in place before the upload starts, because a session may end within the
        // call itself, as it does for a ride the service does not take.
        QSignalSpy finished(m_uploader.get(), &VmraUploader::activityUploadFinished);
        QSignalSpy failed(m_uploader.get(), &VmraUploader::activityUploadFailed);
        QSignalSpy metaFailed(m_uploader.get(), &VmraUploader::metaDataUploadFailed);
        m_uploader->uploadActivity(ActivityMetaData(), summary, activityWithLaps({30}));
        // Exactly one of the three signals may have come. Two endings for one session would make
        // the sum 2, and the wait would fail unless it had already seen the first alone.
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() + failed.count() + metaFailed.count() == 1, timeoutMs);
    }

    // The own service as a fake that keeps what it is sent: each metadata
    // request creates an activity, listed under its ride for its rider and
    // start time. The answer goes as the fault says, after the activity is
    // kept.
    struct KeptActivities
    {
        QList<QJsonObject> activities;
        // Applies to the next metadata request only; the handler clears it after use.
        QString fault;
    };

    void keepActivities(KeptActivities& kept)
    {
        // The handlers hold kept by reference, so it has to live as long as requests can come in.
        // init() removes them before the next test.
        service().setHandler("saveActivityMetaData", [&kept](const FakeHttpRequest& request) {
            QJsonObject sent = QJsonDocument::fromJson(request.body).object();
            // Counted before the append: the first activity gets 900, a second one would get 901.
            // A test can thus tell from the id which one was used.
            const int id = 900 + int(kept.activities.size());
            sent.insert("ActivityID", id);
            // Kept before the fault is looked at, so that a stalled or cut answer leaves an
            // activity at the service that the client knows nothing of.
            kept.activities.append(sent);
            const QByteArray answer = QJsonDocument(QJsonObject{{"ActivityID", id}}).toJson(QJsonDocument::Compact);
            FakeHttpResponse response = FakeHttpResponse::json(answer);
            if (kept.fault == "stall")
                response.stall = true;
            else if (kept.fault == "cut")
                response.closeAfterBytes = 4;
            else if (kept.fault == "garbage")
                response = FakeHttpResponse::withStatus(200, "<html>proxy");
            else if (kept.fault == "409")
                response = FakeHttpResponse::json(R"({"message": "duplicate"})", 409);
            else if (kept.fault == "409 with id")
                response = FakeHttpResponse::json(answer, 409);
            // A repeated request would be answered properly and add a second activity, which the
            // tests then see in the size of the list.
            kept.fault.clear();
            return response;
        });
        service().setHandler("retrieveActivitiesForRide", [&kept](const FakeHttpRequest& request) {
            QJsonArray list;
            for (const QJsonObject& activity : std::as_const(kept.activities)) {
                // The ride is matched by the path and the rider by the userID of the query. Each
                // match goes back as it was sent, with the ActivityID added, so the client can
                // compare the other fields itself.
                if (request.path == QString("/api/ride/%1/activities").arg(activity.value("rideID").toInt())
                    && request.query.queryItemValue("userID").toInt() == activity.value("userID").toInt())
                    list.append(activity);
            }
            return FakeHttpResponse::json(QJsonDocument(QJsonObject{{"Activities", list}}).toJson());
        });
    }

    // A 200 answer sent in chunks as written, the connection closed after
    // them when the answer is cut.
    static FakeHttpResponse chunkedAnswer(const QByteArray& chunks, bool cut)
    {
        FakeHttpResponse response = FakeHttpResponse::json(chunks);
        // The bytes already contain the chunk sizes and line ends, which lets a caller write
        // framing that is wrong or incomplete.
        response.chunked = true;
        // The limit is the full length: everything written goes out, and the connection closes
        // where the next bytes would be due.
        if (cut)
            response.closeAfterBytes = chunks.size();
        return response;
    }

    static ActivityMetaData riderMetaData() { return velomira::model::ActivityMetaDataBuilder().userId(1234).build(); }

private slots:
    // The service starts once for the whole run. If it does not start, Qt Test runs none of the
    // test functions.
    void initTestCase() { QVERIFY(m_web.startService()); }

    void init()
    {
        // Answers, handlers and recorded requests outlast a test, so all three are reset; a
        // leftover fault or request would falsify the counts of the next test.
        service().restoreAnswers();
        service().clearHandlers();
        service().clearRequests();
        m_web.makeClient();
        m_store = std::make_unique<ActivityStore>();
        // Built last, as it is given the database of the store and the client made just above.
        m_uploader = std::make_unique<VmraUploader>(m_store->db(), m_web.client());
    }

    void cleanup()
    {
        // The uploader goes before the store, since it was built on the store's database.
        m_uploader.reset();
        m_store.reset();
    }

    void activitiesTheServiceDoesNotTakeFinishAtOnce_data()
    {
        QTest::addColumn<bool>("webRide");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("withRow");
        // Two separate grounds for not sending: the kind of the ride, here with a length that is
        // otherwise accepted, and below a web ride of only 5 s.
        QTest::newRow("local ride") << false << 30 << false;
        QTest::newRow("web ride of 5 s") << true << 5 << false;
        // The save stores a row for each target with the ride: it says the ride was not sent.
        QTest::newRow("local ride with its row") << false << 30 << true;
        QTest::newRow("web ride of 5 s with its row") << true << 5 << true;
    }

    void activitiesTheServiceDoesNotTakeFinishAtOnce()
    {
        QFETCH(bool, webRide);
        QFETCH(int, seconds);
        QFETCH(bool, withRow);
        ActivitySummary summary = m_store->save(7, "Alpe");
        // Only the summary handed to the uploader gets the type; nothing is written back to the
        // store here.
        summary = summary.toBuilder().type(webRide ? ActivitySummary::WEB_RIDE : ActivitySummary::LOCAL_RIDE).build();
        if (withRow)
            QVERIFY(
                m_store->db().saveActivityUploadStatus(summary.id(), UploadTarget::Velomira, ActivityDatabase::QUEUED));
        QSignalSpy metaFinished(m_uploader.get(), &VmraUploader::metaDataUploadFinished);
        QSignalSpy finished(m_uploader.get(), &VmraUploader::activityUploadFinished);
        m_uploader->uploadActivity(ActivityMetaData(), summary, activityWithLaps({seconds}));
        // Checked with no turn of the event loop since the call, so both signals have to come from
        // within uploadActivity().
        QCOMPARE(metaFinished.count(), 1);
        QCOMPARE(finished.count(), 1);
        // A ride without a row must not get one, while a row that was there stays and changes from
        // QUEUED to NOT_SENT.
        QCOMPARE(m_store->hasRow(summary.id(), UploadTarget::Velomira), withRow);
        if (withRow)
            QCOMPARE(m_store->db().activityUploadStatusForTarget(summary.id(), UploadTarget::Velomira),
                     ActivityDatabase::NOT_SENT);
        // Lets one round of events pass, so that a request put off to a later turn would still be
        // counted below.
        QTest::qWait(0);
        QCOMPARE(service().allRequests().size(), 0);
    }

    void rideIsCreatedThenSentAsFitWithItsStatistics()
    {
        const ActivitySummary summary = m_store->save(7, "Alpe");
        QSignalSpy metaFinished(m_uploader.get(), &VmraUploader::metaDataUploadFinished);
        QSignalSpy finished(m_uploader.get(), &VmraUploader::activityUploadFinished);
        runSession(summary);
        // runSession() waits for the end of the file upload only. The metadata signal carries the
        // statistics and may come later, so it gets a wait of its own.
        QTRY_COMPARE(metaFinished.count(), 1);

        QCOMPARE(finished.count(), 1);
        const auto withStats = metaFinished.first().first().value<ActivitySummary>();
        // The id from the answer of the fake service has to turn up in three places: this summary,
        // the stored activity and the path of the file request.
        QCOMPARE(withStats.vmraId(), 512);
        QCOMPARE(withStats.shareStats().value("kudos").toInt(), 3);
        QCOMPARE(m_store->db().findById(summary.id()).vmraId(), 512);
        QCOMPARE(m_store->db().activityUploadStatusForTarget(summary.id(), UploadTarget::Velomira),
                 ActivityDatabase::OK);
        QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Velomira), 0);
        const QList<FakeHttpRequest> fits = service().requests("saveActivityFileFit");
        QCOMPARE(fits.size(), 1);
        QCOMPARE(fits.first().path, QStringLiteral("/api/activity/512/fit"));
        // A FIT file carries the signature ".FIT" in bytes 8 to 11 of its header, so this tells
        // that the body is a FIT file without reading the rest.
        QCOMPARE(fits.first().body.mid(8, 4), QByteArray(".FIT"));
    }

    void failedStatisticsAreNoFailure()
    {
        service().setStatus("activityStats", 500);
        const ActivitySummary summary = m_store->save(7, "Alpe");
        QSignalSpy metaFinished(m_uploader.get(), &VmraUploader::metaDataUploadFinished);
        QSignalSpy finished(m_uploader.get(), &VmraUploader::activityUploadFinished);
        runSession(summary);
        QTRY_COMPARE(metaFinished.count(), 1);
        QCOMPARE(finished.count(), 1);
        // The signal comes even though the statistics request was answered with 500; the summary
        // just has no statistics in it.
        QVERIFY(metaFinished.first().first().value<ActivitySummary>().shareStats().isEmpty());
    }

    void refusedStepFailsTheSession_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("metaDataRequests");
        QTest::addColumn<int>("fitRequests");
        QTest::addColumn<int>("status");

        // A step is tried three times within a session. If the metadata fails, no file request
        // follows and the status stays INITIAL; 0 in the file column also tells the test which
        // failure signal to expect.
        QTest::newRow("metadata refused") << "saveActivityMetaData"
                                          << "500" << 3 << 0 << int(ActivityDatabase::INITIAL);
        QTest::newRow("metadata accepted without an id") << "saveActivityMetaData"
                                                         << "{}" << 3 << 0 << int(ActivityDatabase::INITIAL);
        // An id of 0 counts as no id at all, so the answer is handled like the one without the
        // field.
        QTest::newRow("metadata accepted with id 0")
            << "saveActivityMetaData"
            << R"({"ActivityID": 0})" << 3 << 0 << int(ActivityDatabase::INITIAL);
        // Once the metadata is accepted, only the file is repeated: one metadata request, three
        // file requests. PREPARED records that the activity exists at the service and its file is
        // still due.
        QTest::newRow("file refused") << "saveActivityFileFit"
                                      << "500" << 1 << 3 << int(ActivityDatabase::PREPARED);
        // The network layer sends a request again once when the connection closes unanswered.
        QTest::newRow("file connection reset") << "saveActivityFileFit"
                                               << "reset" << 1 << 6 << int(ActivityDatabase::PREPARED);
        QTest::newRow("file stalled") << "saveActivityFileFit"
                                      << "stall" << 1 << 3 << int(ActivityDatabase::PREPARED);
        // A 2xx without a whole answer leaves open whether the file arrived: it is sent again.
        QTest::newRow("file answer empty") << "saveActivityFileFit"
                                           << "" << 1 << 3 << int(ActivityDatabase::PREPARED);
        QTest::newRow("file answer does not read") << "saveActivityFileFit"
                                                   << "<html>proxy" << 1 << 3 << int(ActivityDatabase::PREPARED);
        // "zz" is no hexadecimal number, so the length of the chunk cannot be read although the
        // status line said 200.
        QTest::newRow("file answer with a malformed chunk size") << "saveActivityFileFit"
                                                                 << "chunked:zz\r\n{}\r\n0\r\n\r\n"
                                                                 << 1 << 3 << int(ActivityDatabase::PREPARED);
        // The chunk announces 5 bytes and {"a": is exactly 5 long, but the line end after it and
        // the closing zero chunk do not arrive, so the answer is incomplete.
        QTest::newRow("file answer cut mid-chunk") << "saveActivityFileFit"
                                                   << "cut:5\r\n{\"a\":" << 1 << 3 << int(ActivityDatabase::PREPARED);
    }

    void refusedStepFailsTheSession()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, fault);
        QFETCH(int, metaDataRequests);
        QFETCH(int, fitRequests);
        QFETCH(int, status);
        // A fault is a keyword, a text with a prefix, or else the literal body of the answer. The
        // text starts after the first colon, so in "cut:5..." the colon of the JSON itself stays
        // in.
        if (fault == "500")
            service().setStatus(endpoint, 500);
        else if (fault == "reset")
            service().setReset(endpoint);
        else if (fault == "stall")
            service().setStall(endpoint);
        else if (fault.startsWith("chunked:") || fault.startsWith("cut:"))
            service().setAnswer(endpoint,
                                chunkedAnswer(fault.mid(fault.indexOf(':') + 1).toUtf8(), fault.startsWith("cut:")));
        else
            service().setBody(endpoint, fault.toUtf8());
        // Kept short so that three stalled tries in a row still end within the time runSession()
        // waits.
        m_uploader->setContentIdleInterval(300);
        const ActivitySummary summary = m_store->save(7, "Alpe");
        QSignalSpy metaFailed(m_uploader.get(), &VmraUploader::metaDataUploadFailed);
        QSignalSpy failed(m_uploader.get(), &VmraUploader::activityUploadFailed);
        QSignalSpy finished(m_uploader.get(), &VmraUploader::activityUploadFinished);

        runSession(summary);

        QCOMPARE(finished.count(), 0);
        QCOMPARE(metaFailed.count(), fitRequests == 0 ? 1 : 0);
        QCOMPARE(failed.count(), fitRequests == 0 ? 0 : 1);
        QCOMPARE(service().requests("saveActivityMetaData").size(), metaDataRequests);
        QCOMPARE(service().requests("saveActivityFileFit").size(), fitRequests);
        QCOMPARE(int(m_store->db().activityUploadStatusForTarget(summary.id(), UploadTarget::Velomira)), status);
        // Attempts count sessions, not requests: three failed tries in one session, or six
        // requests after resets, add 1.
        QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Velomira), 1);
    }

    // A request whose network reply goes away unanswered is a failed attempt,
    // not a session that never ends.
    void abandonedRequestsAreFailedAttempts()
    {
        service().setStall("saveActivityMetaData");
        connect(&service().server(), &FakeHttpServer::requestReceived, this, [this](const FakeHttpRequest& request) {
            if (request.path != QStringLiteral("/api/user/ride/save"))
                return;
            // The replies are deleted on the next turn rather than inside the signal of the
            // server. This happens for each metadata request that arrives, so all three tries lose
            // their reply.
            QTimer::singleShot(0, this, [this] { qDeleteAll(m_web.client().findChildren<QNetworkReply*>()); });
        });
        const ActivitySummary summary = m_store->save(7, "Alpe");
        QSignalSpy metaFailed(m_uploader.get(), &VmraUploader::metaDataUploadFailed);
        // Well inside the request's own 5 s time-out.
        runSession(summary, 4000);
        QCOMPARE(metaFailed.count(), 1);
        QCOMPARE(service().requests("saveActivityMetaData").size(), 3);
        QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Velomira), 1);
        // The server lives on through the whole run; a connection left in place would delete the
        // replies of later tests that save a ride.
        service().server().disconnect(this);
    }

    // The third failed session gives up, unless the service holds the
    // activity: then its file goes again on a later start.
    void thirdFailedSessionGivesUp_data()
    {
        QTest::addColumn<bool>("serviceHoldsIt");
        QTest::newRow("the service lacks the ride") << false;
        QTest::newRow("the service holds the ride") << true;
    }

    void thirdFailedSessionGivesUp()
    {
        QFETCH(bool, serviceHoldsIt);
        KeptActivities kept;
        // With the handlers in place, the metadata request of this session puts the activity into
        // kept, and the service then lists it when asked.
        if (serviceHoldsIt)
            keepActivities(kept);
        service().setStatus("saveActivityFileFit", 503);
        const ActivitySummary summary = m_store->save(1234, "Alpe");
        // Sets up what two failed sessions leave behind, a row with two attempts, so the session
        // started below is the third.
        m_store->db().saveActivityUploadStatus(summary.id(), UploadTarget::Velomira, ActivityDatabase::INITIAL);
        m_store->db().incrementUploadAttempts(summary.id(), UploadTarget::Velomira);
        m_store->db().incrementUploadAttempts(summary.id(), UploadTarget::Velomira);
        QSignalSpy gaveUp(m_uploader.get(), &VmraUploader::activityUploadGivenUp);
        QSignalSpy failed(m_uploader.get(), &VmraUploader::activityUploadFailed);
        // The rider goes along where the service holds the ride, because the fake lists an
        // activity only for a matching userID.
        m_uploader->uploadActivity(serviceHoldsIt ? riderMetaData() : ActivityMetaData(), summary,
                                   activityWithLaps({30}));
        QVERIFY(failed.wait(10000));
        QCOMPARE(service().requests("saveActivityFileFit").size(), 3);
        // The failure signal comes in both cases; giving up is told by a further signal, and only
        // when the service does not have the activity.
        QCOMPARE(gaveUp.count(), serviceHoldsIt ? 0 : 1);
        if (!serviceHoldsIt) {
            QCOMPARE(gaveUp.first().at(1).toString(), QStringLiteral("Velomira"));
            QCOMPARE(gaveUp.first().at(2).toBool(), true);
        }
        // PREPARED keeps the ride open for a later start, FAIL ends it.
        QCOMPARE(m_store->db().activityUploadStatusForTarget(summary.id(), UploadTarget::Velomira),
                 serviceHoldsIt ? ActivityDatabase::PREPARED : ActivityDatabase::FAIL);
    }

    // The service may have made the activity although its answer did not
    // arrive whole: it is looked for, found and taken, never made twice.
    void lostMetaDataAnswerIsFoundNotRepeated_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("stalled") << "stall";
        QTest::newRow("cut mid-body") << "cut";
        QTest::newRow("2xx that does not read") << "garbage";
        // The answer 409 says that the activity exists but not under which id, so the id has to
        // come from a search.
        QTest::newRow("duplicate without the id") << "409";
        // Here the refusal itself names the id, which is taken from it: no search is expected in
        // this row.
        QTest::newRow("duplicate with the id") << "409 with id";
    }

    void lostMetaDataAnswerIsFoundNotRepeated()
    {
        QFETCH(QString, fault);
        KeptActivities kept{{}, fault};
        keepActivities(kept);
        // Ends the stalled request early. Without the short limit this row would spend much of its
        // waiting time on a single request.
        m_uploader->setRequestTimeLimit(300);
        const ActivitySummary summary = m_store->save(1234, "Alpe");
        QSignalSpy finished(m_uploader.get(), &VmraUploader::activityUploadFinished);
        m_uploader->uploadActivity(riderMetaData(), summary, activityWithLaps({30}));
        QVERIFY(finished.wait(10000));
        // One activity and one metadata request together show that the lost answer led to a search
        // and not to a second try, which would have made activity 901.
        QCOMPARE(kept.activities.size(), 1);
        QCOMPARE(service().requests("saveActivityMetaData").size(), 1);
        QCOMPARE(service().requests("retrieveActivitiesForRide").size(), fault == "409 with id" ? 0 : 1);
        QCOMPARE(service().requests("saveActivityFileFit").first().path, QStringLiteral("/api/activity/900/fit"));
        QCOMPARE(m_store->db().findById(summary.id()).vmraId(), 900);
        QCOMPARE(m_store->db().activityUploadStatusForTarget(summary.id(), UploadTarget::Velomira),
                 ActivityDatabase::OK);
        // An answer that was lost but made good by the search is no failed attempt.
        QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Velomira), 0);
    }

    // A ride left pending from an earlier run is looked for first: the
    // service made its activity before the application closed.
    void pendingRideTheServiceHoldsIsNotCreatedAgain()
    {
        KeptActivities kept;
        keepActivities(kept);
        const ActivitySummary summary = m_store->save(1234, "Alpe");
        m_uploader->setRequestTimeLimit(300);
        kept.fault = "stall";
        {
            // Stalls; the search finds the activity.
            QSignalSpy finished(m_uploader.get(), &VmraUploader::activityUploadFinished);
            // This first session only serves to get the activity into the service; its outcome is
            // undone in the database below.
            m_uploader->uploadActivity(riderMetaData(), summary, activityWithLaps({30}));
            QVERIFY(finished.wait(10000));
        }
        QCOMPARE(kept.activities.size(), 1);
        // Puts the ride back to the state before any answer was noted: status INITIAL and no
        // service id, while the service keeps its activity.
        m_store->db().saveActivityUploadStatus(summary.id(), UploadTarget::Velomira, ActivityDatabase::INITIAL);
        m_store->db().saveActivityVelomiraId(summary.id(), 0);
        // From here on only the requests of the second session are counted.
        service().clearRequests();

        QSignalSpy finished(m_uploader.get(), &VmraUploader::activityUploadFinished);
        // Read again from the database, so the summary has the id just set to 0, as it would after
        // a restart.
        m_uploader->uploadActivity(riderMetaData(), m_store->db().findById(summary.id()), activityWithLaps({30}));
        QVERIFY(finished.wait(10000));
        QCOMPARE(kept.activities.size(), 1);
        // No metadata request at all: the search came first and found the activity, so only the
        // file was left to send.
        QCOMPARE(service().requests("saveActivityMetaData").size(), 0);
        QCOMPARE(service().requests("saveActivityFileFit").size(), 1);
    }

    // Neither a search nor a request reaches a service that asked to wait,
    // before the time it named, and the waiting costs the ride nothing.
    void retryAfterHoldsTheService()
    {
        QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        // The uploader sees the time of the test, which stands still except where now is moved, so
        // two minutes pass without any waiting.
        m_uploader->setClock([&now] { return now; });
        FakeHttpResponse busy = FakeHttpResponse::withStatus(429);
        // Asked at 12:00:00, the service names 12:02:00 as the earliest time for the next request.
        busy.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "120"));
        service().setAnswer("saveActivityMetaData", busy);
        const ActivitySummary summary = m_store->save(1234, "Alpe");
        QSignalSpy metaFailed(m_uploader.get(), &VmraUploader::metaDataUploadFailed);
        QSignalSpy gaveUp(m_uploader.get(), &VmraUploader::activityUploadGivenUp);
        // The runs start at 12:00:00, 12:00:20, 12:00:40 and 12:01:00. Only the first reaches the
        // service; the others fail without a request. Four of them are one more than the three
        // failed sessions after which a ride is given up.
        for (int run = 0; run < 4; ++run) {
            m_uploader->uploadActivity(riderMetaData(), summary, activityWithLaps({30}));
            QTRY_COMPARE(metaFailed.count(), run + 1);
            now = now.addSecs(20);
        }
        QCOMPARE(service().requests("saveActivityMetaData").size(), 1);
        QCOMPARE(service().requests("retrieveActivitiesForRide").size(), 0);
        QCOMPARE(m_store->attempts(summary.id(), UploadTarget::Velomira), 0);
        QCOMPARE(gaveUp.count(), 0);

        service().restoreAnswers();
        // The loop left the clock at 12:01:20, so this makes it 12:02:00, exactly the time named:
        // the wait is over at that moment, not after it.
        now = now.addSecs(40);
        QSignalSpy finished(m_uploader.get(), &VmraUploader::activityUploadFinished);
        m_uploader->uploadActivity(riderMetaData(), summary, activityWithLaps({30}));
        QVERIFY(finished.wait(10000));
        // The requests were not cleared, so this is the refused one of the first run plus the one
        // just sent.
        QCOMPARE(service().requests("saveActivityMetaData").size(), 2);
    }

    void activityWithServiceIdSendsOnlyItsFile()
    {
        velomira::network::UploadsInFlight inFlight;
        m_uploader->setUploadsInFlight(&inFlight);
        // A summary that already has a service id skips the metadata step, and the file goes
        // straight to the path with 77.
        const ActivitySummary summary = m_store->save(7, "Alpe").withVmraId(77);
        QSignalSpy metaFinished(m_uploader.get(), &VmraUploader::metaDataUploadFinished);
        QSignalSpy finished(m_uploader.get(), &VmraUploader::activityUploadFinished);
        m_uploader->uploadActivity(ActivityMetaData(), summary, activityWithLaps({30}));
        // The ride has to be entered before uploadActivity() returns, with no event loop in
        // between, so that a second start can see it from the first moment.
        QVERIFY(inFlight.contains(summary.id(), UploadTarget::Velomira));
        QVERIFY(finished.wait(5000));
        // The entry is gone once the end of the session has been told; one left behind would make
        // the ride look busy from then on.
        QVERIFY(!inFlight.contains(summary.id(), UploadTarget::Velomira));
        // Without a metadata step there is no metadata signal either, and the statistics are not
        // asked for.
        QCOMPARE(metaFinished.count(), 0);
        QCOMPARE(service().requests("saveActivityMetaData").size(), 0);
        QCOMPARE(service().requests("activityStats").size(), 0);
        QCOMPARE(service().requests("saveActivityFileFit").first().path, QStringLiteral("/api/activity/77/fit"));
    }
};

QTEST_GUILESS_MAIN(TestVmraUploader)
#include "tst_vmrauploader.moc"
