/*
 * Runs the Strava, TrainingPeaks and intervals.icu upload clients against fake providers, and the
 * Strava client also against a hostile server, then checks what went over the wire, what the reply
 * reports and what was stored. The servers live for the whole run, while settings, credentials,
 * account handler and clients are rebuilt around every data row. A usual test connects a client,
 * sets a prepared answer on a provider, uploads a ride and reads the outcome and the recorded
 * requests. Time is moved through a skew that the OAuth clients' clock reads, so tokens expire
 * without waiting. State set on the servers outlives a test and has to be put back.
 */
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/velomirasettings.h"
#include "network/networkaccessmanager.h"
#include "network/upload/ridelookupreply.h"
#include "network/uploadservices/intervalsicuclient.h"
#include "network/uploadservices/stravaapiclient.h"
#include "network/uploadservices/trainingpeaksclient.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "tests/support/gunzip.h"
#include "tests/support/hostileservices.h"
#include "tests/support/knownfault.h"
#include "tests/support/testenvironment.h"
#include "tests/support/uploadservices/fakeuploadproviders.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace velomira::network;
using velomira::config::ApiUserProfile;
using velomira::model::ActivitySummary;
using velomira::test::FakeHttpRequest;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeUploadProviders;
using Outcome = ServiceUploadReply::Outcome;

// The data tables carry Outcome values in columns, and Qt Test keeps columns by meta type, so the
// enum has to be declared as one before it can be used with addColumn and QFETCH.
Q_DECLARE_METATYPE(Outcome)

namespace {

const QString RIDER_A = QStringLiteral("a@example.com");
const QString RIDER_B = QStringLiteral("b@example.com");
// The literal is split because a hex escape takes in as many hex digits as follow: joined, the F
// of FIT would be read as part of \x10. QByteArrayLiteral takes the length from the array, so the
// zero byte near the end stays inside the data instead of ending it. That makes the comparisons
// also catch code that treats a ride as a C string.
const QByteArray FIT = QByteArrayLiteral("\x0e\x10"
                                         "FIT-ride-bytes\x00\x01\x02");

// The default start, 02:30 UTC, is chosen by its effect in wireForms(): in a zone five hours
// behind, the ride falls on the day before. Id and start together make up the external id, so two
// calls with the same arguments describe the same ride to a service, and another id is enough for
// a different one.
ActivitySummary webRide(int id = 42, const QDateTime& start = QDateTime(QDate(2026, 3, 2), QTime(2, 30), Qt::UTC))
{
    return ActivitySummary::builder()
        .id(id)
        .vmraId(9001)
        .type(ActivitySummary::WEB_RIDE)
        .rideId(77)
        .startTime(start)
        .rlvName(QStringLiteral("Alpe"))
        .rideDuration(std::chrono::seconds(3600))
        .build();
}

// The index is the provider's service number, so the order of names has to follow it: 0 Strava, 1
// TrainingPeaks, 2 intervals.icu. The argument must be in that range. The names are also the keys
// under which the tests look into the credential store, so they have to match what the clients
// write.
QString credentialName(int service)
{
    static const QString names[] = {QStringLiteral("stravaRefreshToken"), QStringLiteral("trainingPeaksRefreshToken"),
                                    QStringLiteral("intervalsIcuApiKey")};
    return names[service];
}

// Global because a Qt message handler is a plain function without a context to carry a target. The
// test that uses it clears it before installing the handler.
QStringList g_log;

// While installed, this takes the place of the normal output: messages go into the list and are
// not printed.
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log.append(message);
}

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot whose name ends in
// _data fills the table for the slot of the same name, and init() and cleanup() run around every
// row of it, not just once per test.
class TestUploadServices : public QObject
{
    Q_OBJECT

private:
    // Declared first, so it is constructed before the other members and destroyed after them.
    velomira::test::TestEnvironment m_environment;
    FakeUploadProviders m_providers;
    velomira::test::HostileServices m_hostile;
    // From here down to the clients the members stand in the order in which they depend on each
    // other: each is built from ones above it. cleanup() resets them from the bottom up, and the
    // implicit destructor would go the same way. A new member belongs below whatever it is built
    // from.
    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    std::unique_ptr<velomira::config::MemoryCredentialStore> m_credentials;
    std::unique_ptr<ProfileSettings> m_profiles;
    std::unique_ptr<VelomiraApiClient> m_api;
    std::unique_ptr<VelomiraAccountHandler> m_handler;
    std::unique_ptr<NetworkAccessManager> m_network;
    std::unique_ptr<StravaApiClient> m_strava;
    std::unique_ptr<TrainingPeaksClient> m_trainingPeaks;
    std::unique_ptr<IntervalsIcuClient> m_intervals;
    // Seconds the clients' clock runs ahead of the wall clock.
    qint64 m_skew = 0;

    // Any number but Strava's gives the TrainingPeaks client, so this must not be asked for
    // intervals.icu, which is no OAuth client; client() handles that case first. The cast gives
    // both branches of the conditional a common type, since pointers to two sibling classes do not
    // convert to each other.
    ThirdPartyUploadClient* oauthClient(int service) const
    {
        return service == FakeUploadProviders::Strava ? static_cast<ThirdPartyUploadClient*>(m_strava.get())
                                                      : m_trainingPeaks.get();
    }

    UploadClient* client(int service) const
    {
        return service == FakeUploadProviders::IntervalsIcu ? static_cast<UploadClient*>(m_intervals.get())
                                                            : oauthClient(service);
    }

    // Stands in for a login without any request: the profile is replaced first and the signal sent
    // second, so that its receivers already see the new rider. The saved profile is built from the
    // email alone, without a token or key. Some tests call this from a request handler to change
    // riders in the middle of an exchange.
    void signIn(const QString& email)
    {
        const SavedUserProfile saved(email, QStringLiteral("sub-") + email, QString(), QImage(),
                                     velomira::config::UserSimulationSettings());
        m_handler->replaceUserProfile(FullUserProfile(ApiUserProfile(), saved));
        emit m_handler->userLoginCompleted(m_handler->userProfile());
    }

    // Runs the whole authorization, with the opener set in init() playing the browser.
    // QSignalSpy::wait() counts only signals that arrive while it waits, so the success has to
    // come from the event loop and not from inside performAuthorization(). Gives false after ten
    // seconds without success, which includes a failed authorization.
    bool connectService(ThirdPartyUploadClient* client)
    {
        QSignalSpy succeeded(client, &ThirdPartyUploadClient::authorizationSucceeded);
        client->performAuthorization();
        return succeeded.wait(10000);
    }

    // Waits for the end of the upload, whatever its outcome, and gives null if it has not ended in
    // ten seconds. The finished signal has to come after uploadRide() returns, as the spy is
    // attached only then; this holds for uploads refused without a request too. The reply is given
    // to the test object as its child, so the caller can read it without deleting it.
    ServiceUploadReply* upload(UploadClient* client, const QByteArray& bytes = FIT,
                               const ActivitySummary& ride = webRide())
    {
        auto* reply = qobject_cast<ServiceUploadReply*>(client->uploadRide(ride, QStringLiteral("A climb"), bytes));
        reply->setParent(this);
        QSignalSpy finished(reply, &ThirdPartyActivityUploadReply::finished);
        return finished.wait(10000) ? reply : nullptr;
    }

    // sync() writes pending changes out first; without it the file could lag behind what the
    // clients have stored, and a check on its text would say little. A file that cannot be opened
    // gives an empty string.
    QString settingsText() const
    {
        m_settings->sync();
        QFile file(m_settings->fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The code exchange of a new connection goes to the same token endpoint, so requests are told
    // apart by the grant type in the body. Connecting once and uploading with a fresh token
    // therefore counts 0. The count starts again with each row because cleanup() clears the
    // recorded requests.
    int renewals(int service) const
    {
        int count = 0;
        for (const FakeHttpRequest& request :
             m_providers.requests(FakeUploadProviders::Service(service), FakeUploadProviders::Token))
            count += request.body.contains("grant_type=refresh_token") ? 1 : 0;
        return count;
    }

private slots:
    // The servers are started once for the whole run. If either does not start, Qt Test skips the
    // remaining tests, as none could give a meaningful result.
    void initTestCase()
    {
        qRegisterMetaType<Outcome>();
        QVERIFY(m_providers.start());
        QVERIFY(m_hostile.start());
    }

    // Builds a full set of objects for each row, in order of dependency. The credential store is
    // new and empty each time, so no token is carried over from an earlier row.
    void init()
    {
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
        m_credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        m_profiles = std::make_unique<ProfileSettings>(*m_credentials);
        // The API client needs the profile and the handler that owns the profile needs the API
        // client, so the client gets a callback that looks up m_handler when called. Before the
        // handler is built, and again once cleanup() has reset it, the callback returns an empty
        // profile. That one is static because the callback returns a reference, which must outlive
        // the call.
        m_api = std::make_unique<VelomiraApiClient>(false, *m_settings, [this]() -> const FullUserProfile& {
            static const FullUserProfile none;
            return m_handler ? m_handler->userProfile() : none;
        });
        m_handler = std::make_unique<VelomiraAccountHandler>(*m_api, *m_profiles, *m_settings);
        m_network = std::make_unique<NetworkAccessManager>();
        m_strava = std::make_unique<StravaApiClient>(*m_network, *m_handler);
        m_trainingPeaks = std::make_unique<TrainingPeaksClient>(*m_network, *m_handler);
        m_intervals = std::make_unique<IntervalsIcuClient>(*m_network, *m_handler);
        m_skew = 0;
        // Only the two OAuth clients have a browser step and a clock to replace.
        for (ThirdPartyUploadClient* oauth : {oauthClient(0), oauthClient(1)}) {
            oauth->setBrowserOpener(m_providers.browser());
            // The skew is read at each call, so a test moves time for a connected client by
            // assigning m_skew; nothing needs to be set again.
            oauth->setClock([this] { return QDateTime::currentDateTimeUtc().addSecs(m_skew); });
        }
        // The standard lifetime for tokens issued in a test. A skew of 7 * 3600 seconds puts the
        // client an hour past the end, which is how the tests below force a renewal.
        m_providers.setTokenLifetime(6 * 3600);
        // Comes last, so that the clients exist when the login signal is sent.
        signIn(RIDER_A);
    }

    // Also runs after a row that failed half way, so state that must not leak into the next row is
    // best put back here rather than at the end of a test.
    void cleanup()
    {
        // The providers outlive the row, and a prepared answer would otherwise go on replacing the
        // normal one. All pairs of the three services and six endpoints are cleared, so a test
        // need not undo its own setAnswer(). A new endpoint or service has to be added to these
        // lists.
        for (int service : {0, 1, 2})
            for (int endpoint : {0, 1, 2, 3, 4, 5})
                m_providers.clearAnswer(FakeUploadProviders::Service(service), FakeUploadProviders::Endpoint(endpoint));
        // Tests compare request counts with fixed numbers, such as 0 or 1, which holds only if the
        // list starts empty.
        m_providers.server().clearRequests();
        // Reverse order of init(): the clients go before the network manager and the handler they
        // were built with, and the handler before the API client, profiles and settings.
        m_intervals.reset();
        m_trainingPeaks.reset();
        m_strava.reset();
        m_network.reset();
        m_handler.reset();
        m_api.reset();
        m_profiles.reset();
        m_credentials.reset();
        // The signed-in riders use the same addresses in each test, so saved profiles left behind
        // would be found again by the next row.
        QSettings().remove(QStringLiteral("userProfiles"));
        m_settings.reset();
    }

    // Whatever the upload address does, the upload ends within a few
    // intervals of the policy, the access token never leaves the origin it
    // was sent to, and an answer past the size limit is cut off as it arrives.
    void hostileUploadServicesAreHeldToThePolicy_data() { velomira::test::HostileServices::addCases(); }

    // Only the upload address is turned to the hostile server. Authorization still goes to the
    // fake provider, so the client holds a valid token when it meets the hostile answer.
    void hostileUploadServicesAreHeldToThePolicy()
    {
        using velomira::test::HostileServices;
        using velomira::util::NetworkPolicy;
        QFETCH(int, hostile);
        const HostileServices::Case given = m_hostile.arm(hostile);
        if (given.endlessHead && !NetworkPolicy::watchesHeads())
            VELOMIRA_KNOWN_FAULT("only the deadline ends an answer whose head does not end");
        // The hostile server is shared by the rows. Its request list is emptied, but the byte
        // counters keep running, so their values are noted here and the checks at the end use the
        // difference.
        m_hostile.clearRequests();
        const qint64 headBytesBefore = m_hostile.endlessHeadBytesSent();
        const qint64 sentBefore = m_hostile.server(given.origin).bodyBytesSent();
        QSettings settings;
        const QString key = QStringLiteral("uploadServices/stravaUploadUrl");
        const QVariant standardUrl = settings.value(key);
        // Puts the address back however the test ends, since a failing QVERIFY returns at once.
        // Without it the later tests would send their Strava uploads to the hostile server.
        const auto restore = qScopeGuard([&] { QSettings().setValue(key, standardUrl); });
        settings.setValue(key, m_hostile.hostileUrl(given.origin).toString());
        // The client is replaced only after the setting has changed. The new one needs its browser
        // opener again, while the test clock is not set because no time is shifted here.
        m_strava = std::make_unique<StravaApiClient>(*m_network, *m_handler);
        m_strava->setBrowserOpener(m_providers.browser());
        QVERIFY(connectService(m_strava.get()));
        // The policy is tightened after connecting, so that the short limits apply to the upload
        // and cannot break off the authorization before it.
        NetworkPolicy quick = m_network->policy();
        quick.answerSizeLimit = 4 * 1024 * 1024;
        // The deadline of 1000 ms is a little over three intervals of 300 ms and far below the ten
        // seconds upload() waits. An upload the policy fails to end therefore shows up as a null
        // reply instead of passing late.
        if (given.timed) {
            quick.progressInterval = std::chrono::milliseconds(300);
            quick.minimumBytesPerInterval = 64;
            quick.requestDeadline = std::chrono::milliseconds(1000);
        }
        m_network->setPolicy(quick);

        ServiceUploadReply* reply = upload(m_strava.get());
        QVERIFY(reply);
        QCOMPARE(m_hostile.strayRequests(), 0);
        switch (given.expect) {
        // The exact outcome is left open for these cases; what matters is that the ride is not
        // taken as being with the service. Duplicate is ruled out as well as Uploaded, because it
        // too would say that the ride is there.
        case HostileServices::Refused:
        case HostileServices::Failed:
            QVERIFY(reply->outcome() != Outcome::Uploaded && reply->outcome() != Outcome::Duplicate);
            QVERIFY(!reply->statusOk());
            break;
        case HostileServices::Unreadable:
            QCOMPARE(reply->outcome(), Outcome::Unreadable);
            break;
        // A redirect that may be followed: the landing page on the same origin is asked exactly
        // once, and the access token goes along with it.
        case HostileServices::Followed: {
            QCOMPARE(reply->outcome(), Outcome::Uploaded);
            const auto landed = m_hostile.server(given.origin).requests(QStringLiteral("/landing"));
            QCOMPARE(landed.size(), 1);
            QCOMPARE(landed.first().header("authorization"),
                     "Bearer " + m_providers.accessToken(FakeUploadProviders::Strava).toUtf8());
            break;
        }
        }
        // Cut off before the whole answer (how far past the limit depends on
        // how busy the machine is).
        if (given.answer.generatedBodyBytes > 0)
            QVERIFY(m_hostile.server(given.origin).bodyBytesSent() - sentBefore < HostileServices::HugeAnswerBytes);
        // A head without end is cut off long before its server stops by itself.
        if (given.endlessHead)
            QVERIFY(m_hostile.endlessHeadBytesSent() - headBytesBefore < HostileServices::EndlessHeadBytes / 4);
    }

    // Rows for the services with a token grant; intervals.icu works with a key and is tested
    // apart. withoutABrowserTheRiderIsGivenTheAddress() uses this table too, so a change to the
    // rows changes both tests.
    void connectsUploadsRenewsAndDisconnects_data()
    {
        QTest::addColumn<int>("service");
        QTest::newRow("Strava") << int(FakeUploadProviders::Strava);
        QTest::newRow("TrainingPeaks") << int(FakeUploadProviders::TrainingPeaks);
    }

    // Follows one connection through its life: connect, upload with the fresh token, upload with a
    // token close to its end, disconnect. The steps build on each other, as the renewal is
    // recognised by a refresh token that differs from the first one.
    void connectsUploadsRenewsAndDisconnects()
    {
        QFETCH(int, service);
        const auto svc = FakeUploadProviders::Service(service);
        ThirdPartyUploadClient* client = oauthClient(service);
        QVERIFY(!client->hasToken());

        QVERIFY(connectService(client));
        QVERIFY(client->hasToken());
        const QString firstRefresh = m_providers.refreshToken(svc);
        // Polled because the token need not be in the store yet when the success signal arrives.
        QTRY_COMPARE(m_credentials->value(RIDER_A, credentialName(service)), firstRefresh);
        // The refresh token belongs in the credential store and must not appear in the settings
        // file as well.
        QVERIFY(!settingsText().contains(firstRefresh));

        ServiceUploadReply* reply = upload(client);
        QVERIFY(reply);
        QCOMPARE(reply->outcome(), Outcome::Uploaded);
        QVERIFY(reply->statusOk());
        QCOMPARE(m_providers.requests(svc, FakeUploadProviders::Upload).last().header("authorization"),
                 "Bearer " + m_providers.accessToken(svc).toUtf8());
        QCOMPARE(renewals(service), 0);

        // Ten minutes before its end the access token is renewed first.
        m_providers.setTokenLifetime(10 * 3600);
        // With a lifetime of 6 * 3600 = 21600 seconds and a skew of 21001, 599 seconds are left,
        // one less than ten minutes. The lifetime for the next token was raised to ten hours
        // before this: even if its end is counted from the wall clock, 36000 - 21001 = 14999
        // seconds remain on the shifted clock, so the new token is not close to its end again.
        m_skew = 6 * 3600 - 599;
        reply = upload(client);
        QVERIFY(reply);
        QCOMPARE(reply->outcome(), Outcome::Uploaded);
        QCOMPARE(renewals(service), 1);
        QCOMPARE(m_providers.requests(svc, FakeUploadProviders::Upload).last().header("authorization"),
                 "Bearer " + m_providers.accessToken(svc).toUtf8());
        // The service hands out a new refresh token with the renewal. The stored one has to
        // follow, or the next renewal would be tried with an outdated token.
        QVERIFY(m_providers.refreshToken(svc) != firstRefresh);
        QTRY_COMPARE(m_credentials->value(RIDER_A, credentialName(service)), m_providers.refreshToken(svc));
        m_skew = 0;

        // A disconnect tells the service while the token is still stored.
        bool storedAtRevoke = false;
        connect(&m_providers.server(), &velomira::test::FakeHttpServer::requestReceived, this,
                [&](const FakeHttpRequest& request) {
                    // Looked up at the moment the request arrives. Once the disconnected signal
                    // has been sent the token is going away in any case, and the order of the two
                    // steps could no longer be seen.
                    if (request.path == m_providers.path(svc, FakeUploadProviders::Revoke))
                        storedAtRevoke = m_credentials->contains(RIDER_A, credentialName(service));
                });
        QSignalSpy disconnected(client, &ThirdPartyUploadClient::disconnected);
        client->disconnectService();
        QVERIFY(disconnected.wait());
        QCOMPARE(m_providers.requests(svc, FakeUploadProviders::Revoke).size(), 1);
        QVERIFY(storedAtRevoke);
        // The client forgets the token at once, while its removal from the store may take a little
        // longer and is polled below.
        QVERIFY(!client->hasToken());
        QTRY_VERIFY(!m_credentials->contains(RIDER_A, credentialName(service)));
        // The server outlives this test and the handler refers to local variables, so the
        // connection has to be cut before they go out of scope.
        m_providers.server().disconnect(this);
    }

    void disconnectKeepsTokensWhenServiceCannotBeTold_data()
    {
        QTest::addColumn<int>("service");
        QTest::newRow("Strava") << int(FakeUploadProviders::Strava);
        QTest::newRow("TrainingPeaks") << int(FakeUploadProviders::TrainingPeaks);
    }

    // The revoke request is answered with 503, so the service may still hold the grant. The tokens
    // stay, in the client and in the store, so that the rider can try again; dropping them would
    // leave nothing to revoke the grant with.
    void disconnectKeepsTokensWhenServiceCannotBeTold()
    {
        QFETCH(int, service);
        const auto svc = FakeUploadProviders::Service(service);
        ThirdPartyUploadClient* client = oauthClient(service);
        QVERIFY(connectService(client));
        m_providers.setAnswer(svc, FakeUploadProviders::Revoke, FakeHttpResponse::withStatus(503));
        QSignalSpy failed(client, &ThirdPartyUploadClient::disconnectFailed);
        client->disconnectService();
        QVERIFY(failed.wait());
        QVERIFY(client->hasToken());
        QCOMPARE(m_credentials->value(RIDER_A, credentialName(service)), m_providers.refreshToken(svc));
    }

    void wireForms_data()
    {
        QTest::addColumn<int>("service");
        QTest::newRow("Strava") << int(FakeUploadProviders::Strava);
        QTest::newRow("TrainingPeaks") << int(FakeUploadProviders::TrainingPeaks);
        QTest::newRow("intervals.icu") << int(FakeUploadProviders::IntervalsIcu);
    }

    // Pins the exact form of an upload for each service. Form parts are compared by position, so a
    // reordered field fails here as well as a changed one.
    void wireForms()
    {
        QFETCH(int, service);
        const auto svc = FakeUploadProviders::Service(service);
        // The services get their credentials in two ways: intervals.icu from a key in the saved
        // profile, the others through the authorization.
        if (svc == FakeUploadProviders::IntervalsIcu)
            m_handler->replaceSavedUserProfile(
                m_handler->userProfile().savedUserProfile().withIntervalsIcuApiKey("k-1"));
        else
            QVERIFY(connectService(oauthClient(service)));
        ServiceUploadReply* reply = upload(client(service));
        QVERIFY(reply);
        QCOMPARE(reply->outcome(), Outcome::Uploaded);
        const FakeHttpRequest request = m_providers.requests(svc, FakeUploadProviders::Upload).last();
        const QList<velomira::test::FormPart> parts = FakeUploadProviders::formParts(request);

        if (svc == FakeUploadProviders::Strava) {
            QCOMPARE(parts.size(), 6);
            QCOMPARE(parts[0].disposition, "form-data; name=\"activity_type\"");
            QCOMPARE(parts[0].body, "virtualride");
            QCOMPARE(parts[1].body, "fit.gz");
            QCOMPARE(parts[2].disposition, "form-data; name=\"name\"");
            // The name is made from the route name of the ride, not from the title "A climb" that
            // upload() passes. That text is the third part of the intervals.icu form and must not
            // appear in the TrainingPeaks request.
            QCOMPARE(parts[2].body, "Velomira - Alpe");
            QCOMPARE(parts[3].disposition, "form-data; name=\"description\"");
            // The two links carry the ids set in webRide(), 9001 for the activity and 77 for the
            // ride.
            QCOMPARE(parts[3].body, "Activity: https://www.velomira.example/activity/9001\n"
                                    "Ride: https://www.velomira.example/ride/77");
            QCOMPARE(parts[4].disposition, "form-data; name=\"file\"; filename=\"upload.fit.gz\"");
            QCOMPARE(parts[4].contentType, "application/octet-stream");
            // Compared after unpacking, because the packed bytes may differ between zlib builds
            // for the same content.
            QCOMPARE(velomira::test::gunzip(parts[4].body), FIT);
            // The id by which the ride is found again after a lost answer.
            QCOMPARE(parts[5].disposition, "form-data; name=\"external_id\"");
            QCOMPARE(parts[5].body, "velomira-20260302T023000Z-42");
        } else if (svc == FakeUploadProviders::TrainingPeaks) {
            // Only the start is compared, since parameters such as a character set may follow the
            // media type.
            QVERIFY(request.header("content-type").startsWith("application/json"));
            const QJsonObject document = QJsonDocument::fromJson(request.body).object();
            QCOMPARE(document.value("UploadClient").toString(), QStringLiteral("Velomira"));
            QCOMPARE(document.value("Filename").toString(), QStringLiteral("upload.fit.gz"));
            QCOMPARE(document.value("Title").toString(), QStringLiteral("Velomira - Alpe"));
            // JSON cannot hold raw bytes, so the packed ride is carried as Base64: decoding gives
            // the gzip data, and unpacking that gives the ride.
            QCOMPARE(velomira::test::gunzip(QByteArray::fromBase64(document.value("Data").toString().toLatin1())), FIT);
            // Evening of 1 March in the rider's zone (TZ of this test), already 2 March in UTC.
            QCOMPARE(document.value("WorkoutDay").toString(), QStringLiteral("2026-03-01"));
            // Local time without a zone mark: 02:30 UTC less five hours is 21:30 on the evening
            // before. The day in WorkoutDay has to be taken from the same local time, or the two
            // fields would disagree.
            QCOMPARE(document.value("StartTime").toString(), QStringLiteral("2026-03-01T21:30:00"));
            QVERIFY(!request.body.contains("A climb"));
            QCOMPARE(document.value("ExternalId").toString(), QStringLiteral("velomira-20260302T023000Z-42"));
        } else {
            // Basic authentication with the fixed user name API_KEY and the rider's key as the
            // password.
            QCOMPARE(request.header("authorization"), "Basic " + QByteArray("API_KEY:k-1").toBase64());
            QCOMPARE(parts.size(), 4);
            QCOMPARE(parts[0].disposition, "form-data; name=\"file\"; filename=\"ride.fit\"");
            QCOMPARE(parts[0].contentType, "application/octet-stream");
            // Unlike the other two services, this one gets the ride unpacked, which the file name
            // without .gz also says.
            QCOMPARE(parts[0].body, FIT);
            QCOMPARE(parts[1].body, "Velomira - Alpe");
            QCOMPARE(parts[2].body, "A climb");
            QCOMPARE(parts[3].disposition, "form-data; name=\"external_id\"");
            QCOMPARE(parts[3].body, "velomira-20260302T023000Z-42");
            // A key changed in the settings applies to the next upload.
            m_handler->replaceSavedUserProfile(
                m_handler->userProfile().savedUserProfile().withIntervalsIcuApiKey("k-2"));
            QVERIFY(upload(client(service)));
            QCOMPARE(m_providers.requests(svc, FakeUploadProviders::Upload).last().header("authorization"),
                     "Basic " + QByteArray("API_KEY:k-2").toBase64());
        }
    }

    // The same status can mean different things to each service, which is why each has rows of its
    // own. The ok column is true only for a ride newly taken in: a duplicate is with the service
    // too, but its statusOk() is false.
    void uploadOutcomes_data()
    {
        QTest::addColumn<int>("service");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("ok");
        const int strava = FakeUploadProviders::Strava;
        const int tp = FakeUploadProviders::TrainingPeaks;
        const int icu = FakeUploadProviders::IntervalsIcu;
        QTest::newRow("Strava accepted") << strava << 201 << QByteArray("{}") << Outcome::Uploaded << true;
        // Strava's 304 counts as a duplicate, like its 409.
        QTest::newRow("Strava not modified") << strava << 304 << QByteArray() << Outcome::Duplicate << false;
        QTest::newRow("Strava refused file")
            << strava << 400 << QByteArray("{\"error\":\"bad file\"}") << Outcome::Refused << false;
        // Same status as the row above; only the error text tells a ride that is there already
        // from a file that was refused.
        QTest::newRow("Strava duplicate text")
            << strava << 400 << QByteArray("{\"error\":\"ride.fit duplicate of activity 1\"}") << Outcome::Duplicate
            << false;
        QTest::newRow("Strava conflict") << strava << 409 << QByteArray() << Outcome::Duplicate << false;
        QTest::newRow("Strava token expired") << strava << 401 << QByteArray() << Outcome::TokenRejected << false;
        QTest::newRow("TrainingPeaks accepted") << tp << 200 << QByteArray("{}") << Outcome::Uploaded << true;
        QTest::newRow("TrainingPeaks duplicate") << tp << 409 << QByteArray() << Outcome::Duplicate << false;
        QTest::newRow("TrainingPeaks token revoked") << tp << 401 << QByteArray() << Outcome::TokenRejected << false;
        QTest::newRow("TrainingPeaks server error") << tp << 500 << QByteArray() << Outcome::Refused << false;
        // The status -1 is never sent: it tells the test to let the answer stall until the client
        // gives up.
        QTest::newRow("TrainingPeaks time-out") << tp << -1 << QByteArray() << Outcome::TimedOut << false;
        QTest::newRow("intervals.icu created") << icu << 201 << QByteArray("{}") << Outcome::Uploaded << true;
        // A 2xx status is not enough for intervals.icu: 202 and 204 count as refused, and the row
        // with 201 is the one that is uploaded.
        QTest::newRow("intervals.icu accepted later") << icu << 202 << QByteArray() << Outcome::Refused << false;
        QTest::newRow("intervals.icu no content") << icu << 204 << QByteArray() << Outcome::Refused << false;
        QTest::newRow("intervals.icu duplicate") << icu << 409 << QByteArray() << Outcome::Duplicate << false;
        QTest::newRow("intervals.icu refused")
            << icu << 422 << QByteArray("not a FIT file") << Outcome::Refused << false;
        QTest::newRow("intervals.icu bad key") << icu << 401 << QByteArray() << Outcome::TokenRejected << false;
    }

    void uploadOutcomes()
    {
        QFETCH(int, service);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Outcome, outcome);
        QFETCH(bool, ok);
        const auto svc = FakeUploadProviders::Service(service);
        if (svc == FakeUploadProviders::IntervalsIcu)
            m_handler->replaceSavedUserProfile(m_handler->userProfile().savedUserProfile().withIntervalsIcuApiKey("k"));
        else
            QVERIFY(connectService(oauthClient(service)));
        FakeHttpResponse answer = FakeHttpResponse::json(body, status);
        // The short time-out is set on the TrainingPeaks client, so a negative status works only
        // in rows for that service. With 300 ms the upload ends well inside the ten seconds that
        // upload() waits.
        if (status < 0) {
            answer.stall = true;
            m_trainingPeaks->setUploadTimeoutMs(300);
        }
        // Set after connecting. The answer stays in place for each upload until cleanup() clears
        // it.
        m_providers.setAnswer(svc, FakeUploadProviders::Upload, answer);

        ServiceUploadReply* reply = upload(client(service));
        QVERIFY(reply);
        QCOMPARE(reply->outcome(), outcome);
        QCOMPARE(reply->statusOk(), ok);
        // None of these outcomes holds the ride back, not even a rejected token or a time-out.
        // That is kept for cases where no upload could be tried, such as a grant that needs
        // reconnecting or a credential store that is silent.
        QVERIFY(!reply->keepsRidePending());
    }

    // Answers that leave open whether the ride arrived, that ask to wait, or
    // that say the ride is there already: each is told apart.
    void unclearAnswers_data()
    {
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Outcome>("outcome");
        // True where the ride may have arrived although no usable answer says so. A 500 or 503 is
        // an answer, so it is not lost.
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("duplicate");
        // The wait the service asks for, with -1 for none. The values 30 and 90 also pick the
        // check in the test: 30 stands for the header given in seconds, 90 for the one given as a
        // date.
        QTest::addColumn<int>("waitSeconds");
        for (int service : {0, 1, 2}) {
            // The number in front keeps row names apart, as the same answers are tried on all
            // three services.
            const QByteArray name = QByteArray::number(service) + ": ";
            QTest::newRow(name + "2xx garbage") << service << "garbage" << Outcome::Unreadable << true << false << -1;
            // An empty answer is none; the network layer reads a chunk size
            // that is no number as the end of the answer, so it looks empty too.
            QTest::newRow(name + "2xx empty") << service << "empty" << Outcome::Unreadable << true << false << -1;
            QTest::newRow(name + "2xx malformed chunk size")
                << service << "badChunk" << Outcome::Unreadable << true << false << -1;
            // Outcome::None in this column means that the outcome is not compared; the test then
            // relies on the answer being lost.
            QTest::newRow(name + "2xx chunked, cut mid-chunk")
                << service << "cutChunk" << Outcome::None << true << false << -1;
            // The network layer reports a body cut short as a broken
            // connection or as a short body; either way the answer is lost.
            QTest::newRow(name + "cut mid-body") << service << "cut" << Outcome::None << true << false << -1;
            QTest::newRow(name + "connection closed")
                << service << "drop" << Outcome::NetworkError << true << false << -1;
            QTest::newRow(name + "429, seconds") << service << "429" << Outcome::RateLimited << false << false << 30;
            QTest::newRow(name + "503, date") << service << "503date" << Outcome::RateLimited << false << false << 90;
            // Without a Retry-After header, 503 is a plain refusal. It is the header that makes it
            // a rate limit.
            QTest::newRow(name + "503 without a time") << service << "503" << Outcome::Refused << false << false << -1;
            QTest::newRow(name + "500") << service << "500" << Outcome::Refused << false << false << -1;
        }
        // Strava may accept the request with 201 and name the problem in the body. The error text
        // then decides, so a status of 201 alone does not mean that the ride was taken in.
        QTest::newRow("Strava: upload status names a duplicate")
            << 0 << "stravaDuplicate" << Outcome::Duplicate << false << true << -1;
        QTest::newRow("Strava: upload status names an error")
            << 0 << "stravaError" << Outcome::Refused << false << false << -1;
    }

    void unclearAnswers()
    {
        QFETCH(int, service);
        QFETCH(QString, answer);
        QFETCH(Outcome, outcome);
        QFETCH(bool, lost);
        QFETCH(bool, duplicate);
        QFETCH(int, waitSeconds);
        const auto svc = FakeUploadProviders::Service(service);
        if (svc == FakeUploadProviders::IntervalsIcu)
            m_handler->replaceSavedUserProfile(m_handler->userProfile().savedUserProfile().withIntervalsIcuApiKey("k"));
        else
            QVERIFY(connectService(oauthClient(service)));
        // Read once and used both for the header and for the check, so that time passing during
        // the upload cannot make them differ.
        const QDateTime inNinety = QDateTime::currentDateTimeUtc().addSecs(90);
        FakeHttpResponse response = FakeHttpResponse::json(R"({"id": 1})", 201);
        if (answer == "garbage") {
            response = FakeHttpResponse::withStatus(201, "<html>Gateway says hello");
        } else if (answer == "cut") {
            response = FakeHttpResponse::json(R"({"id": 1, "external_id": "velomira-x"})", 201);
            // The client gets just the first five bytes, {"id", of a longer JSON body.
            response.closeAfterBytes = 5;
        } else if (answer == "empty") {
            response = FakeHttpResponse::withStatus(201);
        } else if (answer == "badChunk" || answer == "cutChunk") {
            response.chunked = true;
            // The body contains its own chunk framing. "zz" is no hexadecimal size. The other one
            // promises hexadecimal 20, which is 32 bytes, but only the 14 bytes of {"id": 1, "ext
            // follow before the connection closes.
            response.body = answer == "badChunk" ? QByteArray("zz\r\n{\"id\": 1}\r\n0\r\n\r\n")
                                                 : QByteArray("20\r\n{\"id\": 1, \"ext");
            if (answer == "cutChunk")
                response.closeAfterBytes = response.body.size();
        } else if (answer == "drop") {
            response.drop = true;
        } else if (answer == "429") {
            response = FakeHttpResponse::withStatus(429);
            response.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "30"));
        } else if (answer == "503date") {
            response = FakeHttpResponse::withStatus(503);
            // The C locale gives English day and month names whatever the system language is, as
            // the HTTP date format asks for. The time is in UTC, so the fixed GMT is right.
            response.headers.append(std::pair<QByteArray, QByteArray>(
                "Retry-After", QLocale::c().toString(inNinety, "ddd, dd MMM yyyy HH:mm:ss 'GMT'").toLatin1()));
        } else if (answer == "503" || answer == "500") {
            response = FakeHttpResponse::withStatus(answer.toInt());
        } else if (answer == "stravaDuplicate") {
            response = FakeHttpResponse::json(R"({"id": 9, "error": "upload.fit.gz duplicate of activity 5"})", 201);
        } else if (answer == "stravaError") {
            response = FakeHttpResponse::json(R"({"id": 9, "error": "Improperly formatted data."})", 201);
        }
        m_providers.setAnswer(svc, FakeUploadProviders::Upload, response);

        ServiceUploadReply* reply = upload(client(service));
        QVERIFY(reply);
        // Rows that cannot name one outcome skip this check; see the note on broken connections in
        // the table.
        if (outcome != Outcome::None)
            QCOMPARE(reply->outcome(), outcome);
        QCOMPARE(reply->answerLost(), lost);
        QCOMPARE(reply->isDuplicate(), duplicate);
        QCOMPARE(reply->retryAfter().isValid(), waitSeconds >= 0);
        // A wait in seconds is counted from the time passed in, here giving inNinety plus 30
        // seconds. A date stands by itself, so an invalid time can be passed in. It is compared in
        // whole seconds, because the header drops the milliseconds that inNinety still has.
        if (waitSeconds == 30)
            QCOMPARE(reply->retryAfter().notBefore(inNinety), inNinety.addSecs(30));
        else if (waitSeconds == 90)
            QCOMPARE(reply->retryAfter().notBefore(QDateTime()).toSecsSinceEpoch(), inNinety.toSecsSinceEpoch());
    }

    // After a lost answer a service is asked whether it holds the ride, by
    // the external id the ride went up with; a service that keeps rides by
    // that id answers a second upload as a duplicate.
    void servicesAreAskedForARideByItsExternalId_data()
    {
        QTest::addColumn<int>("service");
        QTest::newRow("Strava") << int(FakeUploadProviders::Strava);
        QTest::newRow("TrainingPeaks") << int(FakeUploadProviders::TrainingPeaks);
        QTest::newRow("intervals.icu") << int(FakeUploadProviders::IntervalsIcu);
    }

    // Asks for a ride before its upload, after it, and under another id, then uploads it a second
    // time and last tries lookups that fail.
    void servicesAreAskedForARideByItsExternalId()
    {
        QFETCH(int, service);
        const auto svc = FakeUploadProviders::Service(service);
        if (svc == FakeUploadProviders::IntervalsIcu)
            m_handler->replaceSavedUserProfile(m_handler->userProfile().savedUserProfile().withIntervalsIcuApiKey("k"));
        else
            QVERIFY(connectService(oauthClient(service)));
        // The provider keeps rides across rows and tests. Other tests upload webRide() with the
        // same id and start, so without this the first lookup would find the ride already there.
        m_providers.forgetRides();
        m_providers.setRecognisesDuplicates(true);
        // Starts a lookup and waits for its result. One that does not finish in ten seconds gives
        // Unknown, the same as an answer that cannot be read.
        const auto lookUp = [this, service](const ActivitySummary& ride) {
            RideLookupReply* reply = client(service)->findUploadedRide(ride);
            reply->setParent(this);
            QSignalSpy finished(reply, &RideLookupReply::finished);
            return finished.wait(10000) ? reply->result() : RideLookupReply::Result::Unknown;
        };
        const ActivitySummary ride = webRide(42);
        QCOMPARE(lookUp(ride), RideLookupReply::Result::Absent);
        QCOMPARE(upload(client(service), FIT, ride)->outcome(), Outcome::Uploaded);
        QCOMPARE(lookUp(ride), RideLookupReply::Result::Present);
        // Same start but another id, so another external id: the lookup must not match on the time
        // alone.
        QCOMPARE(lookUp(webRide(43)), RideLookupReply::Result::Absent);
        const FakeHttpRequest asked = m_providers.requests(svc, FakeUploadProviders::Lookup).last();
        // The lookup has to carry the same kind of credential as an upload: the key for
        // intervals.icu, the access token for the others.
        QVERIFY(
            asked.header("authorization").startsWith(svc == FakeUploadProviders::IntervalsIcu ? "Basic " : "Bearer "));

        ServiceUploadReply* again = upload(client(service), FIT, ride);
        QVERIFY(again);
        QCOMPARE(again->outcome(), Outcome::Duplicate);
        QVERIFY(again->isDuplicate());
        // The second upload must not leave a second copy, which is the reason for sending a fixed
        // external id.
        QCOMPARE(m_providers.copies(svc, UploadClient::externalId(ride)), 1);

        // An answer that does not read tells nothing.
        m_providers.setAnswer(svc, FakeUploadProviders::Lookup, FakeHttpResponse::withStatus(200, "<html>"));
        QCOMPARE(lookUp(ride), RideLookupReply::Result::Unknown);
        m_providers.setAnswer(svc, FakeUploadProviders::Lookup, FakeHttpResponse::withStatus(500));
        QCOMPARE(lookUp(ride), RideLookupReply::Result::Unknown);
        m_providers.setAnswer(svc, FakeUploadProviders::Lookup, FakeHttpResponse::withStatus(401));
        // A rejected credential says nothing about the ride, so the result must not be Absent,
        // which could lead to a second upload.
        QCOMPARE(lookUp(ride), RideLookupReply::Result::Unknown);
        // No right to read the list: the service will not tell, which differs from a failure that may pass.
        m_providers.setAnswer(svc, FakeUploadProviders::Lookup, FakeHttpResponse::withStatus(403));
        QCOMPARE(lookUp(ride), RideLookupReply::Result::Refused);
        // cleanup() does not touch this switch, so it is turned off here for the tests that
        // follow.
        m_providers.setRecognisesDuplicates(false);
    }

    // A 401 ends the upload as TokenRejected and is not retried within it. The token is then no
    // longer used although its time is not up: the next upload renews first and goes through, with
    // exactly one renewal in total.
    void rejectedAccessTokenIsRenewedByTheNextUpload()
    {
        QVERIFY(connectService(m_strava.get()));
        m_providers.setAnswer(FakeUploadProviders::Strava, FakeUploadProviders::Upload,
                              FakeHttpResponse::withStatus(401));
        QCOMPARE(upload(m_strava.get())->outcome(), Outcome::TokenRejected);
        m_providers.clearAnswer(FakeUploadProviders::Strava, FakeUploadProviders::Upload);
        QCOMPARE(upload(m_strava.get())->outcome(), Outcome::Uploaded);
        QCOMPARE(renewals(FakeUploadProviders::Strava), 1);
    }

    void revokedGrantKeepsRidePendingUntilReconnected_data()
    {
        QTest::addColumn<int>("service");
        QTest::newRow("Strava") << int(FakeUploadProviders::Strava);
        QTest::newRow("TrainingPeaks") << int(FakeUploadProviders::TrainingPeaks);
    }

    void revokedGrantKeepsRidePendingUntilReconnected()
    {
        QFETCH(int, service);
        const auto svc = FakeUploadProviders::Service(service);
        ThirdPartyUploadClient* client = oauthClient(service);
        QVERIFY(connectService(client));
        // Set after connecting, because the code exchange uses the same endpoint. From here on a
        // renewal is told that the grant is no longer valid.
        m_providers.setAnswer(
            svc, FakeUploadProviders::Token,
            FakeHttpResponse::json(R"({"error":"invalid_grant","error_description":"revoked"})", 400));
        // An hour past the end of the token, so the upload has to renew before it can send
        // anything.
        m_skew = 7 * 3600;
        QSignalSpy flagged(client, &ThirdPartyUploadClient::needsReconnectionChanged);

        ServiceUploadReply* reply = upload(client);
        QVERIFY(reply);
        QCOMPARE(reply->outcome(), Outcome::NeedsReconnection);
        QVERIFY(reply->keepsRidePending());
        QVERIFY(client->needsReconnection());
        // Signalled once, when the state changes.
        QCOMPARE(flagged.size(), 1);
        // The client still counts as connected, so that the rider is asked to reconnect rather
        // than shown a service that was never set up.
        QVERIFY(client->hasToken());

        // Until the rider reconnects, uploads wait without asking the service.
        const int requestsBefore = m_providers.server().requestCount();
        QCOMPARE(upload(client)->outcome(), Outcome::NeedsReconnection);
        QCOMPARE(m_providers.server().requestCount(), requestsBefore);

        // The refusal has to go before reconnecting, as the new authorization gets its tokens from
        // the same endpoint. The clock is set back as well, or the new token would be past its end
        // at once.
        m_providers.clearAnswer(svc, FakeUploadProviders::Token);
        m_skew = 0;
        QVERIFY(connectService(client));
        QVERIFY(!client->needsReconnection());
        QCOMPARE(upload(client)->outcome(), Outcome::Uploaded);
    }

    // Two rows per service: a store that answers and holds nothing, and a store that gives no
    // answer. The first means that the rider is not connected, the second that this cannot be
    // known yet.
    void credentialStoreSilenceIsNotAMissingCredential_data()
    {
        QTest::addColumn<int>("service");
        QTest::addColumn<bool>("storeAnswers");
        QTest::addColumn<Outcome>("outcome");
        for (int service : {0, 1, 2}) {
            const QByteArray name = QByteArray::number(service);
            QTest::newRow(("not connected " + name).constData()) << service << true << Outcome::NotConnected;
            QTest::newRow(("store silent " + name).constData()) << service << false << Outcome::CredentialsUnavailable;
        }
    }

    void credentialStoreSilenceIsNotAMissingCredential()
    {
        QFETCH(int, service);
        QFETCH(bool, storeAnswers);
        QFETCH(Outcome, outcome);
        // Set before the other rider signs in, so that the first question about that rider's
        // credentials already meets the store in this state.
        m_credentials->setAvailable(storeAnswers);
        signIn(RIDER_B);
        // The result is left unused, as the store need not have answered yet. If it does answer,
        // the test waits for that, so that the upload meets a known, missing credential. A silent
        // store would never satisfy the wait, so it is left out then.
        m_profiles->isCredentialKnown(RIDER_B, credentialName(service));
        if (storeAnswers)
            QTRY_VERIFY(m_profiles->isCredentialKnown(RIDER_B, credentialName(service)));

        ServiceUploadReply* reply = upload(client(service));
        QVERIFY(reply);
        QCOMPARE(reply->outcome(), outcome);
        // A ride is held back only while the store is silent, since the credential may still turn
        // up. A rider who is not connected has no upload to wait for.
        QCOMPARE(reply->keepsRidePending(), !storeAnswers);
        // No provider may be asked in either case, since there is no credential to send.
        QCOMPARE(m_providers.server().requestCount(), 0);
    }

    void withoutABrowserTheRiderIsGivenTheAddress_data() { connectsUploadsRenewsAndDisconnects_data(); }

    void withoutABrowserTheRiderIsGivenTheAddress()
    {
        QFETCH(int, service);
        ThirdPartyUploadClient* client = oauthClient(service);
        // A return value of false reports that no browser could be opened.
        client->setBrowserOpener([](const QUrl&) { return false; });
        QSignalSpy unavailable(client, &ThirdPartyUploadClient::browserUnavailable);
        QSignalSpy failed(client, &ThirdPartyUploadClient::authorizationFailed);
        QSignalSpy succeeded(client, &ThirdPartyUploadClient::authorizationSucceeded);
        QSignalSpy waiting(client, &ThirdPartyUploadClient::waitingForBrowser);
        client->performAuthorization();
        QVERIFY(unavailable.wait());
        const QUrl address = unavailable.at(0).at(0).toUrl();
        // The waiting state had the same address to show.
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.at(0).at(0).toUrl(), address);
        QCOMPARE(address.path(),
                 m_providers.path(FakeUploadProviders::Service(service), FakeUploadProviders::Authorize));
        // The rider opens the address by hand: the connection waited for it.
        QVERIFY(m_providers.browser()(address));
        QVERIFY(succeeded.wait());
        // A missing browser is not a failure of the authorization; the attempt stays open and ends
        // in success once the address is visited.
        QCOMPARE(failed.size(), 0);
        QVERIFY(client->hasToken());
    }

    void connectionIsBoundToTheRiderWhoStartedIt_data()
    {
        QTest::addColumn<bool>("duringTokenExchange");
        QTest::newRow("at the consent page") << false;
        QTest::newRow("during the token exchange") << true;
    }

    // Changes riders while an authorization is under way, either before the consent page is
    // visited or when the token request arrives. Either way the tokens belong to the first rider
    // and must not reach the second.
    void connectionIsBoundToTheRiderWhoStartedIt()
    {
        QFETCH(bool, duringTokenExchange);
        QUrl consent;
        // Keeps the address and reports success without visiting it, so the test itself decides
        // when consent is given.
        m_strava->setBrowserOpener([&](const QUrl& address) {
            consent = address;
            return true;
        });
        FakeHttpResponse slowToken;
        if (duringTokenExchange) {
            // Signs the other rider in when the token request arrives, at which point the consent
            // has already been given for the first rider.
            connect(&m_providers.server(), &velomira::test::FakeHttpServer::requestReceived, this,
                    [this](const FakeHttpRequest& request) {
                        if (request.path == m_providers.path(FakeUploadProviders::Strava, FakeUploadProviders::Token))
                            signIn(RIDER_B);
                    });
        }
        QSignalSpy failed(m_strava.get(), &ThirdPartyUploadClient::authorizationFailed);
        QSignalSpy succeeded(m_strava.get(), &ThirdPartyUploadClient::authorizationSucceeded);
        QSignalSpy abandoned(m_strava.get(), &ThirdPartyUploadClient::authorizationAbandoned);
        m_strava->performAuthorization();
        QVERIFY(consent.isValid());
        if (!duringTokenExchange)
            signIn(RIDER_B);
        m_providers.browser()(consent);
        QTRY_COMPARE(abandoned.size(), 1);
        // Gives late signals or store writes time to show up. The checks below expect nothing to
        // happen and would pass too early without it.
        QTest::qWait(200);
        m_providers.server().disconnect(this);

        // The new rider is not told of the earlier rider's attempt.
        QCOMPARE(failed.size(), 0);
        QCOMPARE(succeeded.size(), 0);
        // The tokens are dropped and not kept for either rider: the first is no longer signed in,
        // and the second did not ask for the connection.
        QVERIFY(!m_strava->hasToken());
        QVERIFY(!m_credentials->contains(RIDER_A, credentialName(0)));
        QVERIFY(!m_credentials->contains(RIDER_B, credentialName(0)));
    }

    // The rider changes while a renewal is under way. Its result must not be stored for the new
    // rider, and the waiting upload must not go out, because the ride would then be sent under the
    // wrong account.
    void renewalForAnEarlierRiderIsDropped()
    {
        QVERIFY(connectService(m_strava.get()));
        const QString riderAToken = m_providers.refreshToken(FakeUploadProviders::Strava);
        connect(&m_providers.server(), &velomira::test::FakeHttpServer::requestReceived, this,
                [this](const FakeHttpRequest& request) {
                    if (request.body.contains("grant_type=refresh_token"))
                        signIn(RIDER_B);
                });
        m_skew = 7 * 3600;
        ServiceUploadReply* reply = upload(m_strava.get());
        m_providers.server().disconnect(this);
        QVERIFY(reply);
        QVERIFY(!reply->statusOk());
        QTest::qWait(200);
        QVERIFY(!m_credentials->contains(RIDER_B, credentialName(0)));
        // The first rider keeps the refresh token from before the renewal, which is why it was
        // noted at the start.
        QCOMPARE(m_credentials->value(RIDER_A, credentialName(0)), riderAToken);
        QCOMPARE(m_providers.requests(FakeUploadProviders::Strava, FakeUploadProviders::Upload).size(), 0);
    }

    void parallelUploadsShareOneRenewal_data()
    {
        QTest::addColumn<int>("service");
        QTest::newRow("Strava") << int(FakeUploadProviders::Strava);
        QTest::newRow("TrainingPeaks") << int(FakeUploadProviders::TrainingPeaks);
    }

    // Three uploads are started without returning to the event loop, so each meets the expired
    // token before an answer to the first renewal can arrive. They have to wait for one common
    // renewal.
    void parallelUploadsShareOneRenewal()
    {
        QFETCH(int, service);
        ThirdPartyUploadClient* client = oauthClient(service);
        QVERIFY(connectService(client));
        m_skew = 7 * 3600;
        // Longer than the skew: with six hours, a token whose end is counted from the wall clock
        // would be expired on the client's clock as soon as it was issued. Ten hours leave 36000 -
        // 25200 = 10800 seconds.
        m_providers.setTokenLifetime(10 * 3600);
        QList<ThirdPartyActivityUploadReply*> replies;
        // A QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds
        // pointers. Each spy is attached before the event loop runs again, and so misses no signal
        // sent from there.
        std::vector<std::unique_ptr<QSignalSpy>> finished;
        for (int i = 0; i < 3; ++i) {
            replies.append(client->uploadRide(webRide(100 + i), QString(), FIT));
            replies.last()->setParent(this);
            finished.push_back(std::make_unique<QSignalSpy>(replies.last(), &ThirdPartyActivityUploadReply::finished));
        }
        for (const auto& spy : finished)
            QTRY_COMPARE_WITH_TIMEOUT(spy->size(), 1, 10000);
        for (ThirdPartyActivityUploadReply* reply : replies)
            QCOMPARE(qobject_cast<ServiceUploadReply*>(reply)->outcome(), Outcome::Uploaded);
        QCOMPARE(renewals(service), 1);
    }

    void stravaTokenExpiry_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // An invalid date marks an answer that must be refused.
        QTest::addColumn<QDateTime>("expiresAt");
        const QByteArray tokens = R"("access_token":"a","refresh_token":"r")";
        // 4102444800 is the first second of the year 2100. It is above 2147483647, the largest
        // signed 32-bit number, so it would come out wrong if it passed through an int.
        QTest::newRow("after 2038") << QByteArray("{" + tokens + R"(,"expires_at":4102444800})")
                                    << QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("today") << QByteArray("{" + tokens + R"(,"expires_at":1772323200})")
                               << QDateTime::fromSecsSinceEpoch(1772323200, Qt::UTC);
        QTest::newRow("zero") << QByteArray("{" + tokens + R"(,"expires_at":0})") << QDateTime();
        QTest::newRow("missing") << QByteArray("{" + tokens + "}") << QDateTime();
        QTest::newRow("text") << QByteArray("{" + tokens + R"(,"expires_at":"soon"})") << QDateTime();
        QTest::newRow("no refresh token")
            << QByteArray(R"({"access_token":"a","expires_at":4102444800})") << QDateTime();
        // Out of range or not whole: no expiry, never a wrapped one.
        for (const char* refused : {"1e17", "-5", "1e300", "1.5", "9223372036854775807"})
            QTest::addRow("expires_at %s", refused)
                << QByteArray("{" + tokens + R"(,"expires_at":)" + refused + "}") << QDateTime();
    }

    void stravaTokenExpiry()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QDateTime, expiresAt);
        const auto token = m_strava->parseToken(QJsonDocument::fromJson(answer).object());
        // The error message and the expected date have to agree in both directions: no message for
        // a usable answer, a message for a refused one. A refused expiry and a missing refresh
        // token share the same text.
        QCOMPARE(token.errorMessage.isEmpty(), expiresAt.isValid());
        if (expiresAt.isValid())
            QCOMPARE(token.expiresAt, expiresAt);
        else
            QCOMPARE(token.errorMessage, QStringLiteral("no valid refresh token received"));
    }

    void trainingPeaksTokenLifetime_data()
    {
        QTest::addColumn<QByteArray>("lifetime");
        QTest::addColumn<qint64>("seconds"); // 0: unusable
        QTest::newRow("an hour") << QByteArray("3600") << qint64(3600);
        for (const char* refused : {"1e17", "1e300", "1.5", "9223372036854775807"})
            QTest::addRow("%s", refused) << QByteArray(refused) << qint64(0);
    }

    void trainingPeaksTokenLifetime()
    {
        QFETCH(QByteArray, lifetime);
        QFETCH(qint64, seconds);
        // This does more than hide the warning: Qt Test fails the row if the announced message
        // does not come. The refusal therefore has to be logged too.
        if (seconds == 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Refusing expires_in "));
        // The lifetime is counted from the moment the answer is read, so the exact end is not
        // known beforehand. It has to lie between the times before and after the call, both moved
        // on by the lifetime. This works because m_skew is 0 and the client's clock is the wall
        // clock.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const auto token = m_trainingPeaks->parseToken(
            QJsonDocument::fromJson(R"({"access_token":"a","refresh_token":"r","expires_in":)" + lifetime + "}")
                .object());
        QCOMPARE(token.errorMessage.isEmpty(), seconds > 0);
        if (seconds > 0) {
            QVERIFY(token.expiresAt >= before.addSecs(seconds));
            QVERIFY(token.expiresAt <= QDateTime::currentDateTimeUtc().addSecs(seconds));
        }
    }

    void tokenAnswersAreNeverLoggedWhole_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("logged");
        // The tokens are there but no expiry is, so the answer is refused. Each value that must
        // stay out of the log contains the word SECRET, so a single search covers them all.
        QTest::newRow("unusable grant") << 200
                                        << QByteArray(
                                               R"({"access_token":"SECRET-ACCESS","refresh_token":"SECRET-REFRESH",)"
                                               R"("athlete":{"firstname":"SECRET-NAME"}})")
                                        << QStringLiteral("no valid refresh token received");
        QTest::newRow("refused") << 400
                                 << QByteArray(R"({"error":"invalid_grant","error_description":"revoked by rider",)"
                                               R"("refresh_token":"SECRET-REFRESH","echo":"SECRET-ECHO"})")
                                 << QStringLiteral("revoked by rider");
    }

    // Lets a renewal fail and reads what was logged: the reason has to be there, the values from
    // the answer must not.
    void tokenAnswersAreNeverLoggedWhole()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, logged);
        QVERIFY(connectService(m_strava.get()));
        m_providers.setAnswer(FakeUploadProviders::Strava, FakeUploadProviders::Token,
                              FakeHttpResponse::json(answer, status));
        m_skew = 7 * 3600;
        g_log.clear();
        // Switches on the debug and info output as well. Otherwise a secret could go unnoticed
        // just because its category was silent.
        QLoggingCategory::setFilterRules(QStringLiteral("velomira.*=true"));
        const QtMessageHandler previous = qInstallMessageHandler(keepLog);
        QSignalSpy failed(m_strava.get(), &ThirdPartyUploadClient::authorizationFailed);
        ServiceUploadReply* reply = upload(m_strava.get());
        // The handler and the filter are put back before the first check, because a failing check
        // returns at once and its report would go into the list instead of being printed.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(reply);
        QVERIFY(!reply->statusOk());
        QCOMPARE(failed.size(), 1);
        const QString all = g_log.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(logged), qPrintable(all));
        QVERIFY2(!all.contains(QLatin1String("SECRET")), qPrintable(all));
    }

    void stravaDescription_data()
    {
        QTest::addColumn<QByteArray>("stats");
        QTest::addColumn<int>("vmraId");
        QTest::addColumn<QString>("description");
        // The closing part that nearly all rows share. The test passes the base address with a
        // slash at its end, and the links must not show a double one.
        const QString links = QStringLiteral("Activity: https://w.example/activity/5\nRide: https://w.example/ride/77");
        // Two of five stars give two full and three empty ones, and 2.5 rings to go are shown as
        // 3.
        QTest::newRow("full block") << QByteArray(
            R"({"rings":3,"ringsTier":"Big","level":{"index":2,"stars":2,"starsPerLevel":5,"rings":40,"toNextStar":2.5}})")
                                    << 5
                                    << QStringLiteral("+3 Ring(s) \u00b7 Big ride\nRider level: Silver "
                                                      "\u2605\u2605\u2606\u2606\u2606 \u00b7 40 Ring(s)"
                                                      " \u00b7 3 to the next star\n\n")
                                           + links;
        // All stars of the level are filled, so the next step is named after the level that
        // follows, here Diamond.
        QTest::newRow("level full") << QByteArray(
            R"({"rings":1,"level":{"index":3,"stars":5,"starsPerLevel":5,"rings":9,"toNextStar":1}})")
                                    << 5
                                    << QStringLiteral("+1 Ring(s)\nRider level: Gold \u2605\u2605\u2605\u2605\u2605 "
                                                      "\u00b7 9 Ring(s) \u00b7 1 to Diamond\n\n")
                                           + links;
        // Index 9 is the last level. There is no following one to name, so the text speaks of the
        // next star again.
        QTest::newRow("top level full")
            << QByteArray(R"({"rings":1,"level":{"index":9,"stars":5,"starsPerLevel":5,"rings":9,"toNextStar":1}})")
            << 5
            << QStringLiteral("+1 Ring(s)\nRider level: Eternal \u2605\u2605\u2605\u2605\u2605 \u00b7 9 Ring(s) \u00b7 "
                              "1 to the next star\n\n")
                   + links;
        // The tier has to match in case, and toNextStar has to be a number: "big" and "2" are both
        // left out without harming the rest. With no stars the star row is left out as well.
        QTest::newRow("no stars, lower-case tier")
            << QByteArray(R"({"rings":2,"ringsTier":"big","level":{"index":0,"stars":0,"rings":0,"toNextStar":"2"}})")
            << 5 << QStringLiteral("+2 Ring(s)\nRider level: Grey \u00b7 0 Ring(s)\n\n") + links;
        QTest::newRow("rings to the next star beyond 64 bits")
            << QByteArray(R"({"rings":2,"level":{"index":0,"stars":0,"rings":0,"toNextStar":1e300}})") << 5
            << QStringLiteral("+2 Ring(s)\nRider level: Grey \u00b7 0 Ring(s)\n\n") + links;
        // Star rows are as long as a level has stars, whatever the counts say.
        const QString five = QString(5, QChar(0x2605));
        QTest::newRow("stars past the level")
            << QByteArray(R"({"rings":1,"level":{"index":0,"stars":200000000,"starsPerLevel":5}})") << 5
            << QStringLiteral("+1 Ring(s)\nRider level: Grey ") + five + QStringLiteral(" \u00b7 0 Ring(s)\n\n")
                   + links;
        // The length of the row is capped at ten: one full star and nine empty ones, not two
        // hundred million characters.
        QTest::newRow("stars per level in millions")
            << QByteArray(R"({"rings":1,"level":{"index":0,"stars":1,"starsPerLevel":200000000}})") << 5
            << QStringLiteral("+1 Ring(s)\nRider level: Grey \u2605") + QString(9, QChar(0x2606))
                   + QStringLiteral(" \u00b7 0 Ring(s)\n\n") + links;
        // 2147483647 minus -2147483648 is 4294967295, more than an int can hold, so the number of
        // empty stars must not be computed from the raw values.
        QTest::newRow("star counts that overflow a difference")
            << QByteArray(R"({"rings":1,"level":{"index":0,"stars":2147483647,"starsPerLevel":-2147483648}})") << 5
            << QStringLiteral("+1 Ring(s)\nRider level: Grey ") + five + QStringLiteral(" \u00b7 0 Ring(s)\n\n")
                   + links;
        // Without a usable ring count the whole block goes, the level line included, and just the
        // links remain.
        QTest::newRow("ring count past an int") << QByteArray(R"({"rings":3e9,"level":{"index":1}})") << 5 << links;
        // A star count that does not fit is left out together with its row, and a negative ring
        // count is shown as 0. The level name stays.
        QTest::newRow("level counts past an int")
            << QByteArray(R"({"rings":2,"level":{"index":1,"stars":3e9,"starsPerLevel":1e300,"rings":-5}})") << 5
            << QStringLiteral("+2 Ring(s)\nRider level: Bronze \u00b7 0 Ring(s)\n\n") + links;
        // An unusable level costs only its own line; the ring count above it remains.
        QTest::newRow("level index past an int") << QByteArray(R"({"rings":2,"level":{"index":1e300,"stars":1}})") << 5
                                                 << QStringLiteral("+2 Ring(s)\n\n") + links;
        QTest::newRow("level out of range")
            << QByteArray(R"({"rings":2,"level":{"index":10}})") << 5 << QStringLiteral("+2 Ring(s)\n\n") + links;
        QTest::newRow("no statistics") << QByteArray("{}") << 5 << links;
        // An id of 0 means that the service has not given the ride a number yet, so there is no
        // activity page to link to.
        QTest::newRow("no service id") << QByteArray("{}") << 0 << QStringLiteral("Ride: https://w.example/ride/77");
    }

    void stravaDescription()
    {
        QFETCH(QByteArray, stats);
        QFETCH(int, vmraId);
        QFETCH(QString, description);
        const ActivitySummary ride =
            webRide().withVmraId(vmraId).withShareStats(QJsonDocument::fromJson(stats).object());
        QCOMPARE(StravaApiClient::description(ride, QUrl(QStringLiteral("https://w.example/"))), description);
        // A ride with no ids and no statistics has nothing to link to or report, and falls back to
        // a fixed sentence. The row's data does not matter here, so this is simply repeated for
        // each one.
        const ActivitySummary local = ActivitySummary::builder().type(ActivitySummary::LOCAL_RIDE).build();
        QCOMPARE(StravaApiClient::description(local, QUrl()), QStringLiteral("A Ride on Velomira"));
    }

    // An empty ride ends in a failed reply without a request. The client is connected first, so
    // that the missing request cannot be put down to a missing token.
    void emptyFitIsNotSentToStrava()
    {
        QVERIFY(connectService(m_strava.get()));
        ServiceUploadReply* reply = upload(m_strava.get(), QByteArray());
        QVERIFY(reply);
        QVERIFY(!reply->statusOk());
        QCOMPARE(m_providers.requests(FakeUploadProviders::Strava, FakeUploadProviders::Upload).size(), 0);
    }

    void intervalsExternalIdIsUniqueAcrossInstallations_data()
    {
        QTest::addColumn<int>("localId");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("externalId");
        // 18:05:09 at one hour ahead of UTC is 17:05:09 UTC. The id has to use UTC, or the same
        // ride would get another id after a change of time zone.
        QTest::newRow("local zone") << 42 << QDateTime(QDate(2026, 3, 1), QTime(18, 5, 9), QTimeZone(3600))
                                    << QStringLiteral("velomira-20260301T170509Z-42");
        // Local ids are counted per installation and can repeat; the start time in the external id
        // keeps such rides apart.
        QTest::newRow("same local id elsewhere") << 42 << QDateTime(QDate(2025, 7, 4), QTime(6, 0), Qt::UTC)
                                                 << QStringLiteral("velomira-20250704T060000Z-42");
    }

    void intervalsExternalIdIsUniqueAcrossInstallations()
    {
        QFETCH(int, localId);
        QFETCH(QDateTime, start);
        QFETCH(QString, externalId);
        QCOMPARE(IntervalsIcuClient::externalId(webRide(localId, start)), externalId);
    }

    void intervalsKeyTest_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("succeeds");
        // An empty text means that the message is not compared.
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted") << QStringLiteral("k") << 200 << true << QString();
        // Only 200 accepts the key; another 2xx status fails the test and is named in the message.
        QTest::newRow("created") << QStringLiteral("k") << 201 << false << QStringLiteral("HTTP status 201");
        QTest::newRow("refused") << QStringLiteral("k") << 403 << false << QString();
        // An empty key is not held back: the request is still sent, with nothing after the colon
        // in the credentials, as the last check of the test shows.
        QTest::newRow("empty key") << QString() << 401 << false << QString();
    }

    void intervalsKeyTest()
    {
        QFETCH(QString, key);
        QFETCH(int, status);
        QFETCH(bool, succeeds);
        QFETCH(QString, message);
        m_handler->replaceSavedUserProfile(m_handler->userProfile().savedUserProfile().withIntervalsIcuApiKey(key));
        m_providers.setAnswer(FakeUploadProviders::IntervalsIcu, FakeUploadProviders::KeyTest,
                              FakeHttpResponse::json("{}", status));
        QSignalSpy succeeded(m_intervals.get(), &IntervalsIcuClient::testConnectionSucceeded);
        QSignalSpy failed(m_intervals.get(), &IntervalsIcuClient::testConnectionFailed);
        m_intervals->testConnection();
        // Waits for either signal, so an unexpected result is reported by the next check and not
        // as a time-out.
        QTRY_COMPARE(succeeded.size() + failed.size(), 1);
        QCOMPARE(succeeded.size(), succeeds ? 1 : 0);
        if (!message.isEmpty())
            QCOMPARE(failed.first().first().toString(), message);
        QCOMPARE(m_providers.requests(FakeUploadProviders::IntervalsIcu, FakeUploadProviders::KeyTest)
                     .last()
                     .header("authorization"),
                 "Basic " + QStringLiteral("API_KEY:%1").arg(key).toUtf8().toBase64());
    }

    void intervalsDisconnectForgetsTheKey()
    {
        m_handler->replaceSavedUserProfile(m_handler->userProfile().savedUserProfile().withIntervalsIcuApiKey("k-9"));
        // The key is saved through the profile but has to end up in the credential store, and the
        // settings file must not contain it.
        QTRY_COMPARE(m_credentials->value(RIDER_A, credentialName(2)), QStringLiteral("k-9"));
        QVERIFY(!settingsText().contains(QLatin1String("k-9")));
        QSignalSpy disconnected(m_intervals.get(), &IntervalsIcuClient::disconnected);
        m_intervals->disconnectService();
        // There is no grant to revoke, so the signal comes before disconnectService() returns and
        // is compared without waiting. The removal from the store is polled.
        QCOMPARE(disconnected.size(), 1);
        QVERIFY(!m_intervals->hasToken());
        QTRY_VERIFY(!m_credentials->contains(RIDER_A, credentialName(2)));
    }
};

// Provides main() with an application object, which the event loop and the network classes need.
// The .moc include after it is required because a class with Q_OBJECT is defined in a .cpp;
// without it the test would not link.
QTEST_MAIN(TestUploadServices)
#include "tst_uploadservices.moc"
