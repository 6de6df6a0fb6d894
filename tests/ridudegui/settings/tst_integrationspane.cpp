/*
 * Drives the integrations pane's backend with real upload clients that talk to fake providers, and
 * checks what the pane shows, what it announces and what reaches the rider's profile, the
 * credential store and the provider. Each test gets a fresh rider, network manager and set of
 * clients from init(), already signed in, and builds the pane itself with makePane() once the
 * stored state it needs is in place. The fake providers are started once and shared by the tests,
 * so cleanup() wipes their answers and recorded requests. The OAuth tests run the same steps for
 * two services picked by number, while the intervals.icu tests revolve around a stored key.
 */
#include "network/networkaccessmanager.h"
#include "network/uploadservices/intervalsicuclient.h"
#include "network/uploadservices/stravaapiclient.h"
#include "network/uploadservices/trainingpeaksclient.h"
#include "ridudegui/settings/integrationspanebackend.h"
#include "tests/ridudegui/settings/riderfixture.h"
#include "tests/support/uploadservices/fakeuploadproviders.h"

#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::IntegrationsPaneBackend;

using velomira::network::IntervalsIcuClient;
using velomira::network::ThirdPartyUploadClient;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeUploadProviders;
using velomira::test::RiderFixture;

namespace {
// The credential store is asked for the key by the rider's id and this name together.
const QString KEY_NAME = QStringLiteral("intervalsIcuApiKey");
}

class TestIntegrationsPane : public QObject
{
    Q_OBJECT

    FakeUploadProviders m_providers;
    // The rider, the network manager, the clients and the pane are declared in the order they
    // depend on each other. Members are destroyed in reverse, so the pane goes first even if
    // cleanup() has not run.
    std::unique_ptr<RiderFixture> m_rider;
    std::unique_ptr<velomira::network::NetworkAccessManager> m_network;
    std::unique_ptr<velomira::network::StravaApiClient> m_strava;
    std::unique_ptr<velomira::network::TrainingPeaksClient> m_trainingPeaks;
    std::unique_ptr<IntervalsIcuClient> m_intervals;
    std::unique_ptr<IntegrationsPaneBackend> m_pane;

    // Called by each test rather than by init(), so that a test can first store a key, set an
    // answer or sign the rider out and then see how a new pane starts from that state. The pane
    // gets plain pointers, and the clients stay owned by this class and have to outlive it.
    void makePane()
    {
        m_pane = std::make_unique<IntegrationsPaneBackend>(*m_rider->handler, m_strava.get(), m_trainingPeaks.get(),
                                                           m_intervals.get());
    }

    // Puts a key in the profile through the handler, without the pane, so a test can begin with a
    // key that was saved earlier. The saved profile is read, given the key and handed back as a
    // whole.
    void storeKey(const QString& key)
    {
        m_rider->handler->replaceSavedUserProfile(
            m_rider->handler->userProfile().savedUserProfile().withIntervalsIcuApiKey(key));
    }

    // Asks the handler and not the pane, because the pane's own getter gives the text being typed
    // and is empty once a key has been saved.
    QString storedKey() const
    {
        return m_rider->handler->userProfile().savedUserProfile().intervalsIcuApiKey();
    }

    // The cast gives both branches of the conditional one type; two pointers to different derived
    // classes would not compile. Any number other than Strava's yields the TrainingPeaks client,
    // so the intervals.icu number must not be passed in.
    ThirdPartyUploadClient* oauthClient(int service) const
    {
        return service == FakeUploadProviders::Strava ? static_cast<ThirdPartyUploadClient*>(m_strava.get())
                                                      : m_trainingPeaks.get();
    }

private slots:
    // If the fake providers cannot start, Qt Test runs none of the test functions, so they need no
    // check of their own.
    void initTestCase() { QVERIFY(m_providers.start()); }

    void init()
    {
        m_rider = std::make_unique<RiderFixture>();
        m_network = std::make_unique<velomira::network::NetworkAccessManager>();
        m_strava = std::make_unique<velomira::network::StravaApiClient>(*m_network, *m_rider->handler);
        m_trainingPeaks = std::make_unique<velomira::network::TrainingPeaksClient>(*m_network, *m_rider->handler);
        m_intervals = std::make_unique<IntervalsIcuClient>(*m_network, *m_rider->handler);
        // Both OAuth clients open their pages in the fake providers' browser, which lets
        // performAuthorization() run to its end with nobody at the screen.
        // aWaitingConnectionShowsItsAddress() puts its own opener in place of this one.
        for (int service : {0, 1})
            oauthClient(service)->setBrowserOpener(m_providers.browser());
        // Tests start with a signed-in rider; signedOutRiderConnectsNothing() undoes this with
        // logout() before it makes its pane.
        m_rider->signIn();
    }

    void cleanup()
    {
        // Three services times five endpoints, so fifteen answers are cleared. The numbers are
        // written out, so a service or endpoint outside these ranges has to be added here, or an
        // answer set for it would carry over into the next test, as the 503 for Strava's
        // revocation otherwise would.
        for (int service : {0, 1, 2})
            for (int endpoint : {0, 1, 2, 3, 4})
                m_providers.clearAnswer(FakeUploadProviders::Service(service), FakeUploadProviders::Endpoint(endpoint));
        // Several tests expect exactly one recorded request, which holds only if the requests of
        // earlier tests are gone.
        m_providers.server().clearRequests();
        // Tears down in the reverse order of init(): the pane points to the clients, and the
        // clients were built on references to the network manager and the rider's handler.
        m_pane.reset();
        m_intervals.reset();
        m_trainingPeaks.reset();
        m_strava.reset();
        m_network.reset();
        m_rider.reset();
    }

    // Once a key is stored the pane tells only that there is one. The key has to be stored before
    // makePane(), since the first checks are about the state a new pane starts in.
    void storedKeyIsShownAsSavedNeverAsText()
    {
        storeKey(QStringLiteral("secret-1"));
        makePane();
        QCOMPARE(m_pane->intervalsIcuStatusHtml(), IntegrationsPaneBackend::keySavedHtml());
        QVERIFY(m_pane->intervalsIcuConnected());
        QVERIFY(m_pane->intervalsIcuApiKey().isEmpty());
        // Reads the value through the property system as well, the way a bound view gets it. The
        // search is for a part of the key, so a shortened or decorated form of it would fail too.
        QVERIFY(!m_pane->property("intervalsIcuApiKey").toString().contains(QLatin1String("secret")));

        // Nor after a sign-in or a refresh.
        emit m_rider->handler->userLoginCompleted(m_rider->handler->userProfile());
        m_pane->refreshAll();
        QVERIFY(m_pane->intervalsIcuApiKey().isEmpty());
    }

    // Follows a key from the field to the profile and the credential store: the text typed with
    // blanks around it is stored as k-7, and the field is empty afterwards.
    void savingStoresTheTrimmedKeyAndEmptiesTheField()
    {
        makePane();
        QSignalSpy field(m_pane.get(), &IntegrationsPaneBackend::intervalsIcuApiKeyChanged);
        QSignalSpy state(m_pane.get(), &IntegrationsPaneBackend::stateChanged);
        m_pane->setIntervalsIcuApiKey(QStringLiteral("  k-7 "));
        QCOMPARE(field.size(), 1);
        // Being connected depends on the stored key, so typing alone does not change it.
        QVERIFY(!m_pane->intervalsIcuConnected());

        m_pane->saveIntervalsIcuApiKey();
        QCOMPARE(storedKey(), QStringLiteral("k-7"));
        // The profile has the key as soon as the save returns, while the credential store is
        // polled, which allows for a write that finishes later.
        QTRY_COMPARE(m_rider->credentials->value(QString::fromLatin1(RiderFixture::RIDER), KEY_NAME),
                     QStringLiteral("k-7"));
        QVERIFY(m_pane->intervalsIcuConnected());
        QVERIFY(m_pane->intervalsIcuApiKey().isEmpty());
        QCOMPARE(m_pane->intervalsIcuStatusHtml(), IntegrationsPaneBackend::keySavedHtml());
        // The spy was set before the typing, so this one signal covers both steps: typing
        // announces no new state and saving announces it once.
        QCOMPARE(state.size(), 1);
    }

    // The status depends on what is already stored. With no key a blank field gets the message
    // about an empty key, while with k-1 stored the pane goes on saying that a key is saved.
    void blankKeyStoresNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("status");
        QTest::newRow("empty, nothing stored") << QString() << QString() << IntegrationsPaneBackend::emptyKeyHtml();
        QTest::newRow("blank, nothing stored") << QStringLiteral("   ") << QString()
                                               << IntegrationsPaneBackend::emptyKeyHtml();
        // Saving an empty field is not a way to delete a key; that goes through
        // disconnectIntervalsIcu() and its confirmation.
        QTest::newRow("empty over a stored key") << QString() << QStringLiteral("k-1")
                                                 << IntegrationsPaneBackend::keySavedHtml();
    }

    void blankKeyStoresNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, status);
        if (!stored.isEmpty())
            storeKey(stored);
        makePane();
        m_pane->setIntervalsIcuApiKey(typed);
        m_pane->saveIntervalsIcuApiKey();
        QCOMPARE(storedKey(), stored);
        QCOMPARE(m_pane->intervalsIcuStatusHtml(), status);
    }

    // The row without an answer also carries status 200, but the stalled reply never delivers it,
    // so the time limit decides the outcome.
    void keyTestReportsItsOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("says");
        QTest::newRow("accepted") << 200 << false << true << QStringLiteral("Connection OK.");
        QTest::newRow("refused") << 401 << false << false << QStringLiteral("Connection failed:");
        QTest::newRow("no answer") << 200 << true << false << QStringLiteral("did not answer in time");
    }

    // Runs one key test from start to end. The in-flight flag is announced twice, once when the
    // test starts and once when it ends, and the checks are placed between those two signals.
    void keyTestReportsItsOutcome()
    {
        QFETCH(int, status);
        QFETCH(bool, stall);
        QFETCH(bool, passes);
        QFETCH(QString, says);
        storeKey(QStringLiteral("k-2"));
        FakeHttpResponse answer = FakeHttpResponse::json("{}", status);
        answer.stall = stall;
        m_providers.setAnswer(FakeUploadProviders::IntervalsIcu, FakeUploadProviders::KeyTest, answer);
        makePane();
        // Has to be set before the test starts. It lets the stalled row end after about 300 ms,
        // well inside the ten seconds the spy waits below.
        m_pane->setTestTimeout(std::chrono::milliseconds(300));
        QSignalSpy flag(m_pane.get(), &IntegrationsPaneBackend::intervalsIcuTestInFlightChanged);

        m_pane->testIntervalsIcuConnection();
        QVERIFY(m_pane->intervalsIcuTestInFlight());
        QCOMPARE(m_pane->intervalsIcuStatusHtml(), QStringLiteral("Testing connection..."));
        // A second call while the first is under way is ignored: the flag is not announced again,
        // and further down the provider has seen a single request.
        m_pane->testIntervalsIcuConnection();
        QCOMPARE(flag.size(), 1);

        // The start was announced inside the call above, so the signal awaited here is the one for
        // the end.
        QVERIFY(flag.wait(10000));
        QVERIFY(!m_pane->intervalsIcuTestInFlight());
        // Success has one fixed text and is compared whole. The fragment check after it runs for
        // each row and prints the full status if it fails.
        if (passes)
            QCOMPARE(m_pane->intervalsIcuStatusHtml(), IntegrationsPaneBackend::testPassedHtml());
        QVERIFY2(m_pane->intervalsIcuStatusHtml().contains(says), qPrintable(m_pane->intervalsIcuStatusHtml()));
        QCOMPARE(m_providers.requests(FakeUploadProviders::IntervalsIcu, FakeUploadProviders::KeyTest).size(), 1);
        // Neither outcome touches the key: a refused or unanswered test leaves k-2 stored.
        QCOMPARE(storedKey(), QStringLiteral("k-2"));
    }

    // The reason for a failure ends up in a status that is HTML, so markup inside it has to be
    // escaped, or it would be rendered as bold text or a link.
    void failureTextIsShownLiterally()
    {
        FakeHttpResponse answer;
        // The stalled answer keeps the provider from replying, so the test stays in flight and the
        // signals emitted by hand below are the ones that decide it.
        answer.stall = true;
        m_providers.setAnswer(FakeUploadProviders::IntervalsIcu, FakeUploadProviders::KeyTest, answer);
        storeKey(QStringLiteral("k-3"));
        makePane();
        m_pane->testIntervalsIcuConnection();
        emit m_intervals->testConnectionFailed(QStringLiteral("<b>bad</b> <a href=\"https://x.example\">x</a>"));
        const QString status = m_pane->intervalsIcuStatusHtml();
        // The opening bracket of each tag has become &lt; and the closing one &gt;, so the rider
        // reads the tags as text.
        QVERIFY(status.contains(QLatin1String("&lt;b&gt;bad&lt;/b&gt;")));
        QVERIFY(!status.contains(QLatin1String("<a ")));
        // A late second answer changes nothing.
        emit m_intervals->testConnectionSucceeded();
        QCOMPARE(m_pane->intervalsIcuStatusHtml(), status);
    }

    // Removing a key takes two steps: disconnectIntervalsIcu() only asks for a confirmation, and
    // confirmIntervalsIcuDisconnect() does the removal.
    void clearingTheKeyRemovesItFromTheCredentialStore()
    {
        storeKey(QStringLiteral("k-4"));
        // Waits until the key has really arrived in the credential store. Otherwise the check near
        // the end, that it is gone, could pass because it had not been written yet.
        QTRY_VERIFY(m_rider->credentials->contains(QString::fromLatin1(RiderFixture::RIDER), KEY_NAME));
        makePane();
        // Leaves unsaved text in the field, so that the confirmation has something to clear and
        // the field's signal can be counted.
        m_pane->setIntervalsIcuApiKey(QStringLiteral("typed"));
        QSignalSpy confirm(m_pane.get(), &IntegrationsPaneBackend::requestIntervalsIcuDisconnectConfirm);
        m_pane->disconnectIntervalsIcu();
        QCOMPARE(confirm.size(), 1);

        // These spies start after the question was asked, so their counts belong to the
        // confirmation alone: one signal each for the field, the status and the state.
        QSignalSpy field(m_pane.get(), &IntegrationsPaneBackend::intervalsIcuApiKeyChanged);
        QSignalSpy status(m_pane.get(), &IntegrationsPaneBackend::intervalsIcuStatusHtmlChanged);
        QSignalSpy state(m_pane.get(), &IntegrationsPaneBackend::stateChanged);
        m_pane->confirmIntervalsIcuDisconnect();
        QCOMPARE(state.size(), 1);
        QVERIFY(!m_pane->intervalsIcuConnected());
        QVERIFY(m_pane->intervalsIcuApiKey().isEmpty());
        QVERIFY(m_pane->intervalsIcuStatusHtml().isEmpty());
        QCOMPARE(field.size(), 1);
        QCOMPARE(status.size(), 1);
        QTRY_VERIFY(!m_rider->credentials->contains(QString::fromLatin1(RiderFixture::RIDER), KEY_NAME));

        // Nothing left: no question, and a stray confirmation does nothing.
        m_pane->disconnectIntervalsIcu();
        QCOMPARE(confirm.size(), 1);
        m_pane->confirmIntervalsIcuDisconnect();
        QCOMPARE(field.size(), 1);
    }

    // The service travels as an int because the enum would have to be registered with Qt's
    // meta-type system to serve as a column; the test casts it back.
    void oauthServicesAreDisconnectedThroughTheirClients_data()
    {
        QTest::addColumn<int>("service");
        QTest::newRow("Strava") << int(FakeUploadProviders::Strava);
        QTest::newRow("TrainingPeaks") << int(FakeUploadProviders::TrainingPeaks);
    }

    // Goes through the whole life of a connection: not connected, authorized, asked about,
    // withdrawn. The pane is built before the authorization, so it has to pick up the connection
    // from the client while it is running.
    void oauthServicesAreDisconnectedThroughTheirClients()
    {
        QFETCH(int, service);
        const auto svc = FakeUploadProviders::Service(service);
        const bool strava = svc == FakeUploadProviders::Strava;
        makePane();
        // Both signals are members of the same class with the same signature, which is what allows
        // one conditional to choose between them.
        QSignalSpy question(m_pane.get(), strava ? &IntegrationsPaneBackend::requestStravaDisconnectConfirm
                                                 : &IntegrationsPaneBackend::requestTrainingPeaksDisconnectConfirm);
        // With no connection there is nothing to confirm, so the pane does not ask.
        strava ? m_pane->disconnectStrava() : m_pane->disconnectTrainingPeaks();
        QCOMPARE(question.size(), 0);
        const QString notConnected = strava ? m_pane->stravaStatusHtml() : m_pane->trainingPeaksStatusHtml();
        QVERIFY(notConnected.contains(QLatin1String("Connect with")));

        // The spy has to exist before the authorization starts, or a quick success could be
        // missed.
        QSignalSpy authorized(oauthClient(service), &ThirdPartyUploadClient::authorizationSucceeded);
        oauthClient(service)->performAuthorization();
        QVERIFY(authorized.wait(10000));
        QVERIFY(strava ? m_pane->stravaConnected() : m_pane->trainingPeaksConnected());
        QVERIFY((strava ? m_pane->stravaStatusHtml() : m_pane->trainingPeaksStatusHtml())
                    .contains(QLatin1String("Connected with")));

        strava ? m_pane->disconnectStrava() : m_pane->disconnectTrainingPeaks();
        QCOMPARE(question.size(), 1);
        // Confirming starts a request to the provider and returns, so the end of the connection is
        // awaited as a state change and not read at once.
        QSignalSpy state(m_pane.get(), &IntegrationsPaneBackend::stateChanged);
        strava ? m_pane->confirmStravaDisconnect() : m_pane->confirmTrainingPeaksDisconnect();
        QVERIFY(state.wait(10000));
        QVERIFY(!(strava ? m_pane->stravaConnected() : m_pane->trainingPeaksConnected()));
        // The grant was withdrawn at the service, not only dropped here.
        QCOMPARE(m_providers.requests(svc, FakeUploadProviders::Revoke).size(), 1);
    }

    // While a connection waits in the browser the pane has its address to
    // show, whatever the opener reported; it goes once the connection ends.
    void aWaitingConnectionShowsItsAddress_data()
    {
        QTest::addColumn<int>("service");
        QTest::addColumn<bool>("browserOpens");
        QTest::newRow("Strava, no browser") << int(FakeUploadProviders::Strava) << false;
        QTest::newRow("Strava, a browser that says it opened") << int(FakeUploadProviders::Strava) << true;
        QTest::newRow("TrainingPeaks, no browser") << int(FakeUploadProviders::TrainingPeaks) << false;
    }

    void aWaitingConnectionShowsItsAddress()
    {
        QFETCH(int, service);
        QFETCH(bool, browserOpens);
        const bool strava = service == FakeUploadProviders::Strava;
        makePane();
        // Reads the pane anew on each call, which lets QTRY_VERIFY poll it until the address
        // appears.
        const auto waitingAddress = [&] {
            return strava ? m_pane->stravaWaitingAddress() : m_pane->trainingPeaksWaitingAddress();
        };
        // An opener that reports success and opens nothing, or one that fails.
        oauthClient(service)->setBrowserOpener([browserOpens](const QUrl&) { return browserOpens; });
        // Has to be announced before the warning is logged. Qt Test also fails if the expected
        // message never comes, so this checks that a failed opener is reported.
        if (!browserOpens)
            QTest::ignoreMessage(QtWarningMsg, "OAuth: no browser could be opened for the connection");
        QSignalSpy changed(m_pane.get(), &IntegrationsPaneBackend::waitingAddressChanged);
        QSignalSpy authorized(oauthClient(service), &ThirdPartyUploadClient::authorizationSucceeded);
        oauthClient(service)->performAuthorization();
        QTRY_VERIFY(!waitingAddress().isEmpty());
        const QUrl address(waitingAddress());
        // Only the path is compared, to show that the address leads to this service's
        // authorization page.
        QCOMPARE(address.path(),
                 m_providers.path(FakeUploadProviders::Service(service), FakeUploadProviders::Authorize));
        // The waiting address belongs to one service; the other one must not show it.
        QVERIFY((strava ? m_pane->trainingPeaksWaitingAddress() : m_pane->stravaWaitingAddress()).isEmpty());
        // The rider opens it by hand; the connection completes and the address goes.
        QVERIFY(m_providers.browser()(address));
        QVERIFY(authorized.wait(10000));
        QVERIFY(waitingAddress().isEmpty());
        // Two changes in all: the address appears and it goes away.
        QCOMPARE(changed.size(), 2);
    }

    // When the provider refuses the revocation, here with a 503, the pane has to say which service
    // failed and why. The answer is set after the authorization, and the confirmation is called
    // directly, without the question before it.
    void refusedWithdrawalIsReported()
    {
        makePane();
        QSignalSpy authorized(m_strava.get(), &ThirdPartyUploadClient::authorizationSucceeded);
        m_strava->performAuthorization();
        QVERIFY(authorized.wait(10000));
        m_providers.setAnswer(FakeUploadProviders::Strava, FakeUploadProviders::Revoke,
                              FakeHttpResponse::withStatus(503));
        QSignalSpy failed(m_pane.get(), &IntegrationsPaneBackend::disconnectFailed);
        m_pane->confirmStravaDisconnect();
        QVERIFY(failed.wait(10000));
        // The signal carries the service's name first and the reason last; the reason's wording is
        // left open as long as there is one.
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Strava"));
        QVERIFY(!failed.first().last().toString().isEmpty());
    }

    // Without a signed-in rider there is no profile to connect anything to, so connecting, saving
    // and testing are all ignored without a signal or a status text.
    void signedOutRiderConnectsNothing()
    {
        m_rider->handler->logout();
        makePane();
        QVERIFY(!m_pane->signedIn());
        QSignalSpy strava(m_pane.get(), &IntegrationsPaneBackend::requestStravaConnect);
        QSignalSpy trainingPeaks(m_pane.get(), &IntegrationsPaneBackend::requestTrainingPeaksConnect);
        QSignalSpy testing(m_pane.get(), &IntegrationsPaneBackend::intervalsIcuTestInFlightChanged);
        m_pane->connectStrava();
        m_pane->connectTrainingPeaks();
        m_pane->setIntervalsIcuApiKey(QStringLiteral("k-9"));
        m_pane->saveIntervalsIcuApiKey();
        m_pane->testIntervalsIcuConnection();
        QCOMPARE(strava.size(), 0);
        QCOMPARE(trainingPeaks.size(), 0);
        QCOMPARE(testing.size(), 0);
        QVERIFY(!m_pane->intervalsIcuConnected());
        QVERIFY(m_pane->intervalsIcuStatusHtml().isEmpty());
        // Saving k-9 must not have created a profile as a side effect.
        QVERIFY(m_rider->handler->allUserProfiles().empty());

        // Signing in makes the same actions work.
        m_rider->signIn();
        // The same pane follows the sign-in; it does not have to be built again.
        QVERIFY(m_pane->signedIn());
        m_pane->connectStrava();
        QCOMPARE(strava.size(), 1);
    }
};

// The include below brings in the generated meta-object code. A class with Q_OBJECT defined in a
// .cpp file needs it in the same file, or the build fails at the link step.
QTEST_MAIN(TestIntegrationsPane)
#include "tst_integrationspane.moc"
