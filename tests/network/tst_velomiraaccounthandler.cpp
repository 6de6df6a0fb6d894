/*
 * Drives the account handler through sign-in, token renewal, logout and reset, using a real API
 * client, profile settings over an in-memory credential store, and a fake web service. The service
 * lives for the whole run, while init rebuilds the settings, store, profiles, client and handler
 * for each test. The helpers build login answers around tokens whose issue and expiry times the
 * test picks. The handler reads the time from m_now, so renewal is tested by moving that value and
 * calling checkTokenExpired instead of waiting.
 */
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/velomirasettings.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakewebservice.h"

#include <QFile>
#include <QNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velomira::network;
using velomira::test::FakeWebService;

namespace {

// The email is also the key under which the credential store keeps the subject.
const QString ACCOUNT_EMAIL = QStringLiteral("rider@example.com");
const QString ACCOUNT_SUBJECT = QStringLiteral("google-sub-1");

// Encodes one part of a token as compact JSON in URL-safe Base64 without the trailing padding, the
// form a JWT uses.
QByteArray tokenPart(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding
                                                                         | QByteArray::OmitTrailingEquals);
}

// A login token issued at issuedAt (seconds since the epoch) for lifetime seconds.
QString token(qint64 issuedAt, qint64 lifetime)
{
    // Header and payload are followed by a constant third part, so tokens with equal times are
    // equal strings. A test that must tell a renewed token from the old one has to give it another
    // issue time. For example, token(1767000000, 3600) expires at 1767003600.
    return QString::fromLatin1(tokenPart({{"alg", "HS256"}}) + '.'
                               + tokenPart({{"iat", issuedAt}, {"exp", issuedAt + lifetime}}) + ".c2ln");
}

// Builds a login answer with one user, who is enabled and has BID 0 and region 2. Text in extra
// lands behind the region, so it must bring its own leading comma. Tests make variants by
// replacing pieces of the result, which ties them to the exact spelling and spacing used here.
QByteArray loginAnswer(int userId, const QString& jwt, const QString& extra = QString())
{
    return QStringLiteral("{\"user\": [{\"userID\": %1, \"userName\": \"Rider\", \"jwt_token\": \"%2\", \"enabled\": true,"
                          " \"BID\": 0, \"region\": 2 %3}]}")
        .arg(userId)
        .arg(jwt, extra)
        .toUtf8();
}

SavedUserProfile savedProfile()
{
    return SavedUserProfile(ACCOUNT_EMAIL, ACCOUNT_SUBJECT, QString(), QImage(),
                            velomira::config::UserSimulationSettings());
}

// Waits up to 15 seconds for the result. The spy sees only signals sent after it was made, so call
// this straight after starting the login, before the event loop runs again.
bool waitFor(UserLoginResult* result)
{
    QSignalSpy finished(result, &UserLoginResult::finished);
    return finished.wait(15000);
}

} // namespace

class TestVelomiraAccountHandler : public QObject
{
    Q_OBJECT

private:
    velomira::test::TestEnvironment m_environment;
    // The pointers below are declared in the order of their dependencies: the handler refers to
    // the client, profiles and settings, and the profiles refer to the credential store.
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<VelomiraSettings> m_settings;
    std::unique_ptr<velomira::config::MemoryCredentialStore> m_credentials;
    std::unique_ptr<ProfileSettings> m_profiles;
    std::unique_ptr<VelomiraApiClient> m_client;
    std::unique_ptr<VelomiraAccountHandler> m_handler;
    // The current time as the handler sees it; tests move it forward by hand.
    QDateTime m_now;

    QString settingsText() const
    {
        // Pending changes are written out first, so the text read from the file matches the
        // settings in memory. The result is empty when the file cannot be opened.
        m_settings->sync();
        QFile file(m_settings->fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<FakeWebService>();
        QVERIFY(m_service->listen());
        // The root address is taken once the service listens and is exported before init makes the
        // first client.
        qputenv("VELOMIRA_API_URL", m_service->rootUrl().toUtf8());
    }

    void init()
    {
        m_service->restoreAnswers();
        m_service->clearRequests();
        m_settings = std::make_unique<VelomiraSettings>();
        // Settings outlive the object that wrote them, so a region or profile stored by one test
        // would otherwise reach the next.
        m_settings->clear();
        m_credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        m_profiles = std::make_unique<ProfileSettings>(*m_credentials);
        // The client is built before the handler but needs the handler's profile, so the lambda
        // looks the handler up on each call. While there is none, it returns an empty profile,
        // which is static because the lambda hands out a reference.
        m_client = std::make_unique<VelomiraApiClient>(false, *m_settings, [this]() -> const FullUserProfile& {
            static const FullUserProfile none;
            return m_handler ? m_handler->userProfile() : none;
        });
        m_handler = std::make_unique<VelomiraAccountHandler>(*m_client, *m_profiles, *m_settings);
        m_now = QDateTime(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC);
        // The lambda reads m_now on every call, so a later change to it takes effect without
        // setting the clock again.
        m_handler->setClock([this] { return m_now; });
    }

    void cleanup()
    {
        // Taken down in the reverse order of init, so no object outlives one it holds a reference
        // to.
        m_handler.reset();
        m_client.reset();
        m_profiles.reset();
        m_credentials.reset();
        m_settings.reset();
    }

    void loginOutcomes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("signal");

        // This issue time is 29 December 2025, 09:20 UTC, so by its expiry the token is already
        // over at the test clock's 10 January 2026. The sign-in is still expected to complete.
        const QString jwt = token(1767000000, 3600);
        QTest::newRow("completed") << loginAnswer(1234, jwt) << 200 << 0 << "userLoginCompleted";
        // The standard BID is removed and another is added at the end, so the answer holds the key
        // just once. Together with the rows around it this shows that 0 and 2 let the rider in and
        // 1 does not.
        QTest::newRow("BID 2 completes") << loginAnswer(1234, jwt, ", \"BID\": 2").replace("\"BID\": 0,", "")
                                         << 200 << 0 << "userLoginCompleted";
        QTest::newRow("empty user list") << QByteArray("{\"user\": []}") << 200 << 4 << "accountUnknown";
        QTest::newRow("not an object") << QByteArray("[]") << 200 << 4 << "accountUnknown";
        // Only a JSON true enables the account; the number 1 is treated as disabled.
        QTest::newRow("enabled as a number") << loginAnswer(1234, jwt).replace("true", "1") << 200 << 2
                                             << "accountDisabled";
        QTest::newRow("blocked address") << loginAnswer(1234, jwt).replace("\"BID\": 0", "\"BID\": 1") << 200 << 3
                                         << "loginFromBadIpAddress";
        QTest::newRow("server error") << QByteArray("{}") << 500 << 5 << "error";
    }

    void loginOutcomes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(int, code);
        QFETCH(QString, signal);
        m_service->setBody("login", answer, status);
        QStringList events;
        // The checks inside the handler show that profile and region are already stored when
        // listeners hear of the login. A failed QCOMPARE leaves only the lambda, so the event is
        // then missing from the list as well.
        connect(m_handler.get(), &VelomiraAccountHandler::userLoginCompleted, this, [&] {
            QCOMPARE(m_profiles->currentUserProfile().email(), ACCOUNT_EMAIL);
            QCOMPARE(m_settings->downloadRegion(), 2);
            events << "userLoginCompleted";
        });
        connect(m_handler.get(), &VelomiraAccountHandler::accountUnknown, this, [&](const SavedUserProfile& p) {
            QCOMPARE(p.email(), ACCOUNT_EMAIL);
            events << "accountUnknown";
        });
        connect(m_handler.get(), &VelomiraAccountHandler::accountDisabled, this, [&] { events << "accountDisabled"; });
        connect(m_handler.get(), &VelomiraAccountHandler::loginFromBadIpAddress, this,
                [&] { events << "loginFromBadIpAddress"; });
        connect(m_handler.get(), &VelomiraAccountHandler::error, this, [&](const QString& text) {
            QCOMPARE(text, QStringLiteral("Unable to get user profile from API"));
            events << "error";
        });
        std::unique_ptr<UserLoginResult> result(m_handler->login(savedProfile()));
        connect(result.get(), &UserLoginResult::finished, this, [&] { events << "finished"; });
        // Before the answer arrives the result already reads 4, the same code as an unknown
        // account, so the code means something only after finished.
        QCOMPARE(result->result(), 4);
        // Each outcome gives two events, its own signal and the result's finished.
        QTRY_COMPARE(events.size(), 2);
        QCOMPARE(result->result(), code);
        QCOMPARE(result->isSuccess(), code == 0);
        // The result finishes last, except that a failed request reports its error after it.
        const QStringList expected = code == 5 ? QStringList{"finished", signal} : QStringList{signal, "finished"};
        QCOMPARE(events, expected);
        QCOMPARE(m_handler->isAccountVerified(), code == 0);
        if (code == 0) {
            // The token lives only in memory and the subject in the credential
            // store, neither in the settings file.
            QVERIFY(!m_handler->userProfile().apiUserProfile().loginToken().text.isEmpty());
            QVERIFY(!settingsText().contains(m_handler->userProfile().apiUserProfile().loginToken().text));
            // The store is written asynchronously, so the subject may appear a little after the
            // login has finished.
            QTRY_COMPARE(m_credentials->value(ACCOUNT_EMAIL, "subject"), ACCOUNT_SUBJECT);
            QVERIFY(!settingsText().contains(ACCOUNT_SUBJECT));
        } else {
            // A sign-in that did not succeed must not leave its profile behind as the current one.
            QVERIFY(!m_profiles->isProfileSet());
        }
    }

    void savedProfileSignsInOnceTheStoreAnswered()
    {
        m_service->setBody("login", loginAnswer(1234, token(1767000000, 3600)));
        m_profiles->saveUserProfile(savedProfile());
        // The subject has to reach the store before the profile settings are replaced, because the
        // new ones can only read it from there.
        QTRY_COMPARE(m_credentials->value(ACCOUNT_EMAIL, "subject"), ACCOUNT_SUBJECT);
        // The handler refers to the profile settings, so it goes first. Building both again over
        // the same store and settings acts out a restart of the program.
        m_handler.reset();
        m_profiles = std::make_unique<ProfileSettings>(*m_credentials);
        // Answers are held back before the handler is made, which keeps its read of the subject
        // open for the checks that follow.
        m_credentials->holdAnswers(true);
        m_handler = std::make_unique<VelomiraAccountHandler>(*m_client, *m_profiles, *m_settings);
        // The email is there at once, while the subject stays empty until the store answers.
        QCOMPARE(m_handler->userProfile().email(), ACCOUNT_EMAIL);
        QVERIFY(m_handler->userProfile().savedUserProfile().subject().isEmpty());
        QVERIFY(m_handler->isSavedProfileLoading());
        QSignalSpy loaded(m_handler.get(), &VelomiraAccountHandler::savedProfileLoaded);
        m_credentials->releaseAnswers();
        QTRY_COMPARE(m_handler->userProfile().savedUserProfile().subject(), ACCOUNT_SUBJECT);
        QTRY_COMPARE(loaded.size(), 1);
        QVERIFY(!m_handler->isSavedProfileLoading());
        std::unique_ptr<UserLoginResult> result(m_handler->loginForCurrentProfile());
        QVERIFY(waitFor(result.get()));
        QCOMPARE(result->result(), 0);
        // The login must send the subject that came from the store; sending it empty would mean
        // that the late answer had not reached the profile in use.
        const auto sent = QJsonDocument::fromJson(m_service->requests("login").last().body).object();
        QCOMPARE(sent.value("sub").toString(), ACCOUNT_SUBJECT);
        QVERIFY(m_handler->isAccountVerified());
    }

    void storedRegionIsKept()
    {
        // The login answer carries region 2, which is taken over only when no region has been
        // stored; the 3 set here has to win.
        m_settings->setDownloadRegion(3);
        m_service->setBody("login", loginAnswer(1234, token(1767000000, 3600)));
        std::unique_ptr<UserLoginResult> result(m_handler->login(savedProfile()));
        QVERIFY(waitFor(result.get()));
        QCOMPARE(m_settings->downloadRegion(), 3);
    }

    void bareProfileKeepsStoredOne()
    {
        const SavedUserProfile stored = savedProfile().withUserSimulationSettings(
            velomira::config::UserSimulationSettings().withUserWeight(91.0));
        m_profiles->saveUserProfile(stored);
        m_service->setBody("login", loginAnswer(1234, token(1767000000, 3600)));
        // Only email and subject are given, so the weight of 91 can only come from the profile
        // stored before.
        std::unique_ptr<UserLoginResult> result(m_handler->verifyUserProfile(ACCOUNT_EMAIL, ACCOUNT_SUBJECT));
        QVERIFY(waitFor(result.get()));
        QCOMPARE(m_handler->userProfile().savedUserProfile().simulationSettings().userWeight(), 91.0);
    }

    // The rider's weight set on this computer survives a sign-in whose
    // subject the computer cannot read (a refusing store): the service's
    // answer carries no weight to overwrite it with.
    void signInWithUnreadableSubjectKeepsLocalSettings()
    {
        m_profiles->saveUserProfile(savedProfile().withUserSimulationSettings(
            velomira::config::UserSimulationSettings().withUserWeight(77.0)));
        QTRY_COMPARE(m_credentials->value(ACCOUNT_EMAIL, "subject"), ACCOUNT_SUBJECT);
        m_handler.reset();
        // The store stops answering before the new settings and handler are made, so they find the
        // stored profile but cannot read its subject.
        m_credentials->setAvailable(false);
        m_profiles = std::make_unique<ProfileSettings>(*m_credentials);
        m_handler = std::make_unique<VelomiraAccountHandler>(*m_client, *m_profiles, *m_settings);
        m_service->setBody("login", loginAnswer(1234, token(1767000000, 3600)));
        std::unique_ptr<UserLoginResult> result(m_handler->verifyUserProfile(ACCOUNT_EMAIL, ACCOUNT_SUBJECT));
        QVERIFY(waitFor(result.get()));
        QCOMPARE(result->result(), 0);
        QCOMPARE(m_handler->userProfile().savedUserProfile().simulationSettings().userWeight(), 77.0);
        // Read back from the profile settings as well, to show that the sign-in did not overwrite
        // the stored weight while keeping the right one in memory.
        QCOMPARE(m_profiles->readUserProfile(ACCOUNT_EMAIL).simulationSettings().userWeight(), 77.0);
    }

    // The computer's clock runs two hours ahead of the service's: the token
    // looks expired at once by its "exp", yet lives its full hour here.
    void renewalFollowsTheTokensOwnLifetime()
    {
        // Issued two hours ago for one hour, so the token's own expiry lies an hour before the
        // test clock.
        const qint64 issued = m_now.addSecs(-2 * 3600).toSecsSinceEpoch();
        m_service->setBody("login", loginAnswer(1234, token(issued, 3600)));
        std::unique_ptr<UserLoginResult> first(m_handler->login(savedProfile()));
        QVERIFY(waitFor(first.get()));
        // Renewal is due ten minutes before the end of the token's lifetime, counted from the
        // sign-in: 3600 - 600 = 3000 seconds.
        QCOMPARE(m_handler->tokenRenewalDue(), m_now.addSecs(3000));
        QSignalSpy completed(m_handler.get(), &VelomiraAccountHandler::userLoginCompleted);
        m_service->clearRequests();

        // 49 minutes are 2940 seconds, still short of the 3000, so the check must send nothing.
        m_now = m_now.addSecs(49 * 60);
        m_handler->checkTokenExpired();
        QTest::qWait(50);
        QCOMPARE(m_service->requests("login").size(), 0);

        const QString renewed = token(issued + 3000, 3600);
        m_service->setBody("login", loginAnswer(1234, renewed));
        // The slow answer keeps the renewal running while the second check below is made, which
        // must not start another login.
        m_service->setDelay("login", 200);
        // Now 51 minutes or 3060 seconds after the sign-in, past the point where renewal is due.
        m_now = m_now.addSecs(2 * 60);
        m_handler->checkTokenExpired();
        m_handler->checkTokenExpired();
        QTRY_COMPARE(m_handler->userProfile().apiUserProfile().loginToken().text, renewed);
        QCOMPARE(m_service->requests("login").size(), 1);
        // The same rider renewed: no account change for listeners.
        QCOMPARE(completed.size(), 0);
        // The new token's lifetime counts from the moment of renewal, not from the first sign-in.
        QCOMPARE(m_handler->tokenRenewalDue(), m_now.addSecs(3000));

        m_handler->checkTokenExpired();
        QTest::qWait(50);
        QCOMPARE(m_service->requests("login").size(), 1);
    }

    void tokenWithoutIssueTimeRenewsByItsExpiry()
    {
        // Without an issue time the lifetime is unknown, so the expiry itself is compared with the
        // clock. It lies 660 seconds ahead, and with the ten-minute margin renewal is due after
        // 60: nothing is sent now, and one login is sent after 61.
        const QString jwt =
            QString::fromLatin1(tokenPart({{"alg", "HS256"}}) + '.'
                                + tokenPart({{"exp", m_now.addSecs(11 * 60).toSecsSinceEpoch()}}) + ".c2ln");
        m_service->setBody("login", loginAnswer(1234, jwt));
        std::unique_ptr<UserLoginResult> first(m_handler->login(savedProfile()));
        QVERIFY(waitFor(first.get()));
        m_service->clearRequests();
        m_handler->checkTokenExpired();
        QTest::qWait(50);
        QCOMPARE(m_service->requests("login").size(), 0);
        m_now = m_now.addSecs(61);
        m_handler->checkTokenExpired();
        QTRY_COMPARE(m_service->requests("login").size(), 1);
    }

    void signInOfAnotherRiderIsAnAccountChange()
    {
        m_service->setBody("login", loginAnswer(1234, token(1767000000, 3600)));
        std::unique_ptr<UserLoginResult> first(m_handler->login(savedProfile()));
        QVERIFY(waitFor(first.get()));
        // Attached after the first login, so it counts only the signal caused by the second rider.
        QSignalSpy completed(m_handler.get(), &VelomiraAccountHandler::userLoginCompleted);
        m_service->setBody("login", loginAnswer(5678, token(1767000000, 3600)));
        std::unique_ptr<UserLoginResult> second(m_handler->verifyUserProfile("other@example.com", "sub-2"));
        QVERIFY(waitFor(second.get()));
        QCOMPARE(completed.size(), 1);
        QCOMPARE(m_handler->userProfile().id(), 5678);
    }

    void unauthorizedTriggersOneSilentLogin()
    {
        m_service->setBody("login", loginAnswer(1234, token(1767000000, 3600)));
        std::unique_ptr<UserLoginResult> first(m_handler->login(savedProfile()));
        QVERIFY(waitFor(first.get()));
        m_service->clearRequests();
        // The login is held for 300 ms so that both rejected requests fall into the time of a
        // single login.
        m_service->setDelay("login", 300);
        m_service->setStatus("requestPoisForRide", 401);
        std::unique_ptr<PoiReply> a(m_client->requestPoisForRide(RealLifeVideo()));
        std::unique_ptr<PoiReply> b(m_client->requestPoisForRide(RealLifeVideo()));
        QSignalSpy bFinished(b.get(), &NetworkReply::finished);
        QTRY_COMPARE(m_service->requests("requestPoisForRide").size(), 2);
        QTRY_COMPARE(m_service->requests("login").size(), 1);
        // Waits past the login's delay, so a second login queued behind the first would show up
        // too.
        QTest::qWait(500);
        QCOMPARE(m_service->requests("login").size(), 1);
        // The rejected requests are not sent again.
        QCOMPARE(m_service->requests("requestPoisForRide").size(), 2);
        QCOMPARE(a->statusCode(), 401);
    }

    void unauthorizedWithoutSavedProfileDoesNothing()
    {
        // No one has signed in during this test, so the handler has no profile to log in with
        // after the 401.
        m_service->setStatus("requestPoisForRide", 401);
        std::unique_ptr<PoiReply> a(m_client->requestPoisForRide(RealLifeVideo()));
        QSignalSpy finished(a.get(), &NetworkReply::finished);
        QVERIFY(finished.wait());
        QTest::qWait(100);
        QCOMPARE(m_service->requests("login").size(), 0);
    }

    void abandonedSilentLoginReleasesItsTurn()
    {
        m_service->setBody("login", loginAnswer(1234, token(1767000000, 3600)));
        std::unique_ptr<UserLoginResult> first(m_handler->login(savedProfile()));
        QVERIFY(waitFor(first.get()));
        m_service->clearRequests();
        // The login request is received but not answered, which leaves the silent login running.
        m_service->setStall("login");
        // Sent by hand in place of a rejected request, so the login is the only network reply the
        // client has open.
        emit m_client->unauthorized();
        QTRY_COMPARE(m_service->requests("login").size(), 1);
        // The network reply of the login goes away before it finished.
        const auto running = m_client->findChildren<QNetworkReply*>();
        QCOMPARE(running.size(), 1);
        // Deleting the reply means its finished signal never comes, so the handler has to notice
        // the loss in some other way.
        delete running.first();
        QTest::qWait(50);
        m_service->restoreAnswers();
        // This starts a new login only if the abandoned one no longer counts as running; otherwise
        // later rejections would never lead to a sign-in again.
        emit m_client->unauthorized();
        QTRY_COMPARE(m_service->requests("login").size(), 2);
    }

    void logoutForgetsTheRider()
    {
        m_service->setBody("login", loginAnswer(1234, token(1767000000, 3600)));
        std::unique_ptr<UserLoginResult> first(m_handler->login(savedProfile()));
        QVERIFY(waitFor(first.get()));
        QVERIFY(m_profiles->isProfileSet());
        QSignalSpy completed(m_handler.get(), &VelomiraAccountHandler::userLoginCompleted);
        m_handler->logout();
        QVERIFY(!m_handler->isAccountVerified());
        QVERIFY(!m_profiles->isProfileSet());
        // Logout also removes the stored profile, unlike the reset tested below, and it does not
        // announce itself through userLoginCompleted.
        QCOMPARE(m_profiles->allUserProfiles().size(), size_t(0));
        QCOMPARE(completed.size(), 0);
    }

    void resetKeepsStoredProfiles()
    {
        m_service->setBody("login", loginAnswer(1234, token(1767000000, 3600)));
        std::unique_ptr<UserLoginResult> first(m_handler->login(savedProfile()));
        QVERIFY(waitFor(first.get()));
        // Reset hands back an empty profile for use from now on, but the rider's stored profile
        // stays in the list.
        const FullUserProfile empty = m_handler->resetUserProfile();
        QVERIFY(!empty.isValid());
        QCOMPARE(m_profiles->allUserProfiles().size(), size_t(1));
    }
};

// No GUI application is needed, as the QImage in the saved profile works without one.
QTEST_GUILESS_MAIN(TestVelomiraAccountHandler)
#include "tst_velomiraaccounthandler.moc"
