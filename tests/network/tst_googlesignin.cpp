/*
 * Signs a rider in with Google through the account handler, against a fake web service that plays
 * both Google's endpoints and the Velomira login. init() points the settings at that service and
 * builds the stores, client and handler afresh for each test, with the clock fixed at NOW so that
 * token expiry does not depend on the day. A sign-in passes from the browser opener through the
 * token endpoint and the ID token checks to the service login, and spies on the handler's signals
 * show how far it came. The helpers at the top make ID tokens with single claims changed, which
 * are served by the token endpoint or given straight to readIdToken().
 */
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/velomirasettings.h"
#include "network/googleoauthhandler.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakewebservice.h"
#include "tests/support/web/messagelog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace velomira::network;
using velomira::config::GoogleUserProfile;
using velomira::test::FakeWebService;
using velomira::test::MessageLog;

namespace {

// The audience of the fake service's canned ID token.
const QString CLIENT_ID = QStringLiteral("123456789012-fakeclientfortestsonly0000000000.apps.example.com");
const QString EMAIL = QStringLiteral("rider@example.com");
const QString SUBJECT = QStringLiteral("109876543210987654321");
// The handler's clock returns this moment, and the claims are dated from it. The fake's canned ID
// token also has to be unexpired at this time, or the plain sign-in would be refused.
const QDateTime NOW(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC);

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// readIdToken() accepts this set as it stands. A row that changes one claim therefore knows which
// claim caused the rejection.
QJsonObject claims()
{
    return {{"iss", "https://accounts.google.com"},
            {"aud", CLIENT_ID},
            {"sub", SUBJECT},
            {"email", EMAIL},
            {"email_verified", true},
            {"picture", "https://example.com/rider.png"},
            {"exp", NOW.toSecsSinceEpoch() + 3600}};
}

// Header, payload and signature joined by dots. The third part is a constant, so changing a claim
// needs no new signature.
QString idToken(const QJsonObject& payload)
{
    return QString::fromLatin1(base64Url(R"({"alg":"RS256"})") + '.'
                               + base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + ".c2ln");
}

// Works on its own copy, so calls can be nested to change several claims. An undefined value
// removes the key, because a claim that is absent is a different case from one that is null.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

// An undefined token leaves id_token out altogether, while the rest stays a usable token answer.
// The failure then comes from the missing ID token and not from the exchange.
QByteArray tokenAnswer(const QJsonValue& token)
{
    QJsonObject answer{{"access_token", "fake-access"}, {"expires_in", 3599}, {"token_type", "Bearer"}};
    if (!token.isUndefined())
        answer.insert("id_token", token);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

enum class Browser { SignIn, WrongState, Nothing };

} // namespace

Q_DECLARE_METATYPE(Browser)

class TestGoogleSignIn : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<VelomiraSettings> m_settings;
    std::unique_ptr<velomira::config::MemoryCredentialStore> m_credentials;
    std::unique_ptr<ProfileSettings> m_profiles;
    // Asks the handler for the current profile through a callback, and the handler in turn is
    // built on the client. init() and cleanup() have to respect this circle.
    std::unique_ptr<VelomiraApiClient> m_client;
    std::unique_ptr<VelomiraAccountHandler> m_handler;
    QNetworkAccessManager m_browser;
    // Counts the calls of the opener, which shows whether a sign-in really began a new attempt.
    int m_browserOpened = 0;
    QUrl m_opened;
    QPointer<QNetworkReply> m_page;

    // Replaces the opener for the next sign-in. With Nothing, the address is recorded and the
    // attempt stays waiting until it is cancelled or times out.
    void browseWith(Browser browser)
    {
        m_handler->setGoogleBrowserOpener([this, browser](const QUrl& address) {
            ++m_browserOpened;
            m_opened = address;
            // Queued so that the browser acts only after signInWithGoogle() has returned. The
            // address is copied because the reference may not last until then.
            QMetaObject::invokeMethod(
                this,
                [this, browser, address] {
                    if (browser == Browser::SignIn) {
                        m_page = m_browser.get(QNetworkRequest(address));
                    } else if (browser == Browser::WrongState) {
                        const QUrlQuery asked(address);
                        QUrl back(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded));
                        // The code item is present, so the refusal can come only from a state that
                        // this attempt never issued.
                        back.setQuery(QStringLiteral("state=forged&code=c"));
                        m_page = m_browser.get(QNetworkRequest(back));
                    }
                },
                Qt::QueuedConnection);
            return true;
        });
    }

    int pageStatus()
    {
        // As a result, 0 means that no page was asked for or no HTTP answer came, and -1 that the
        // page did not finish in time. Neither can be mistaken for a success page.
        if (!m_page)
            return 0;
        if (!m_page->isFinished()) {
            QSignalSpy done(m_page.data(), &QNetworkReply::finished);
            if (!done.wait(10000))
                return -1;
        }
        return m_page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<GoogleUserProfile>();
        m_service = std::make_unique<FakeWebService>();
        QVERIFY(m_service->listen());
        // Set before init() makes the first client, so that no client is built without the fake's
        // address.
        qputenv("VELOMIRA_API_URL", m_service->rootUrl().toUtf8());
    }

    void init()
    {
        m_service->restoreAnswers();
        m_service->clearRequests();
        m_settings = std::make_unique<VelomiraSettings>();
        // Settings can outlast the object that wrote them, so values from an earlier test are
        // dropped before the new ones are written.
        m_settings->clear();
        m_settings->setValue("webApi/googleAuthorizationUrl",
                             m_service->server().url(FakeWebService::oauthAuthorizePath()).toString());
        m_settings->setValue("webApi/googleTokenUrl", m_service->server().url(FakeWebService::oauthTokenPath()).toString());
        m_settings->setValue("webApi/googleClientId", CLIENT_ID);
        m_settings->setValue("webApi/googleClientSecret", "fake-secret");
        m_credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        m_profiles = std::make_unique<ProfileSettings>(*m_credentials);
        // The client is built before the handler it asks, so the callback looks m_handler up on
        // each call and gives an empty profile until there is one. That profile is static because
        // the callback returns a reference, which must outlive the call.
        m_client = std::make_unique<VelomiraApiClient>(false, *m_settings, [this]() -> const FullUserProfile& {
            static const FullUserProfile none;
            return m_handler ? m_handler->userProfile() : none;
        });
        m_handler = std::make_unique<VelomiraAccountHandler>(*m_client, *m_profiles, *m_settings);
        // Has to be in place before a sign-in starts; with the real time, the claims dated from
        // NOW would sooner or later count as expired.
        m_handler->setClock([] { return NOW; });
        m_browserOpened = 0;
        m_page = nullptr;
        // The usual behaviour; a test that needs another one calls browseWith() again before it
        // signs in.
        browseWith(Browser::SignIn);
    }

    void cleanup()
    {
        // Users go before what they were given: the handler got the client, profiles and settings,
        // the client the settings, and the profiles the credentials. reset() empties the pointer
        // before it deletes, so the client's callback finds no handler from here on.
        m_handler.reset();
        m_client.reset();
        m_profiles.reset();
        m_credentials.reset();
        m_settings.reset();
    }

    void signInRunsEndToEnd()
    {
        MessageLog log("velomira.network.oauth");
        QSignalSpy identified(m_handler.get(), &VelomiraAccountHandler::googleSignInOAuthSucceeded);
        QSignalSpy signedIn(m_handler.get(), &VelomiraAccountHandler::userLoginCompleted);
        QSignalSpy failed(m_handler.get(), &VelomiraAccountHandler::googleSignInError);

        m_handler->signInWithGoogle();
        // This signal comes last, after Google's identity and the service login, so a single wait
        // covers the whole path. The identity signal is then simply counted.
        QVERIFY(signedIn.wait(15000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(identified.count(), 1);
        const auto identity = identified.first().first().value<GoogleUserProfile>();
        QCOMPARE(identity.email(), EMAIL);
        QCOMPARE(identity.subject(), SUBJECT);
        QCOMPARE(identity.pictureUrl(), QUrl("https://example.com/rider.png"));

        // The service login carried the identity, and the rider is saved and current.
        const auto sent = QJsonDocument::fromJson(m_service->requests("login").last().body).object();
        // The subject has to arrive at the service as well; the signal checked above shows only
        // what was read from the ID token.
        QCOMPARE(sent.value("sub").toString(), SUBJECT);
        QVERIFY(m_handler->isAccountVerified());
        QCOMPARE(m_handler->userProfile().email(), EMAIL);
        bool saved = false;
        // Goes through the stored profiles, because isAccountVerified() and userProfile() tell
        // only of the current rider and not of what was saved.
        for (const auto& profile : m_profiles->allUserProfiles())
            saved = saved || (profile.email() == EMAIL && profile.subject() == SUBJECT);
        QVERIFY(saved);

        QCOMPARE(pageStatus(), 200);
        QCOMPARE(QUrlQuery(m_opened).queryItemValue("scope", QUrl::FullyDecoded), QStringLiteral("openid email profile"));
        QVERIFY(!log.all().contains(QStringLiteral("fake-secret")));
        QVERIFY(!log.all().contains(QStringLiteral("fake-access-token")));
        QVERIFY(!m_handler->isGoogleSignInRunning());
    }

    // The address is told whatever the opener reports: with no browser to
    // open, the rider opens it by hand and the sign-in still completes.
    void theAddressIsToldWhetherOrNotABrowserOpened_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("a browser opened") << true;
        QTest::newRow("no browser") << false;
    }

    void theAddressIsToldWhetherOrNotABrowserOpened()
    {
        QFETCH(bool, opened);
        QUrl asked;
        // Notes the address and opens nothing, so the sign-in can finish only through the request
        // made further down.
        m_handler->setGoogleBrowserOpener([&asked, opened](const QUrl& address) {
            asked = address;
            return opened;
        });
        QSignalSpy waiting(m_handler.get(), &VelomiraAccountHandler::googleSignInWaitingForBrowser);
        QSignalSpy signedIn(m_handler.get(), &VelomiraAccountHandler::userLoginCompleted);
        QSignalSpy failed(m_handler.get(), &VelomiraAccountHandler::googleSignInError);
        m_handler->signInWithGoogle();
        // The signal is emitted within signInWithGoogle(), so it is counted without waiting.
        QCOMPARE(waiting.count(), 1);
        const QUrl address = waiting.first().first().toUrl();
        QCOMPARE(address, asked);
        QCOMPARE(address.path(), FakeWebService::oauthAuthorizePath());
        // Holds for the row without a browser too. A bare LoopbackOAuthFlow ends with
        // BrowserUnavailable when its opener returns false, but the handler has to keep the
        // attempt alive for a rider who opens the address by hand.
        QVERIFY(m_handler->isGoogleSignInRunning());
        // The rider opens the address by hand.
        m_page = m_browser.get(QNetworkRequest(address));
        QVERIFY(signedIn.wait(15000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(pageStatus(), 200);
    }

    void eachFailureEndsWithAClearReasonAndANewAttemptWorks_data()
    {
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<QByteArray>("answer"); // of the token endpoint; empty: the fake's own
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("riderCloses");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("reason");

        const QByteArray own;
        // Makes with() drop the claim and tokenAnswer() leave the token out.
        const QJsonValue gone = QJsonValue::Undefined;
        QTest::newRow("no id_token") << Browser::SignIn << tokenAnswer(gone) << 200 << false << 20000
                                     << "No id_token in response from Google";
        QTest::newRow("id_token without a dot") << Browser::SignIn << tokenAnswer("abc") << 200 << false << 20000
                                                << "Malformed id_token from Google";
        // This token has its three parts, so it gets past the split and fails on the payload. Both
        // kinds of damage give the same reason.
        QTest::newRow("id_token payload not JSON") << Browser::SignIn << tokenAnswer("a.bm90IGpzb24.c") << 200
                                                   << false << 20000 << "Malformed id_token from Google";
        // An hour before NOW, far beyond the leeway of 60 seconds that the token checks below pin
        // down.
        QTest::newRow("expired id_token")
            << Browser::SignIn << tokenAnswer(idToken(with(claims(), "exp", NOW.toSecsSinceEpoch() - 3600))) << 200
            << false << 20000 << "The id_token from Google has expired";
        // A token that names no expiry is treated as expired, not as valid for ever.
        QTest::newRow("id_token without exp") << Browser::SignIn << tokenAnswer(idToken(with(claims(), "exp", gone)))
                                              << 200 << false << 20000 << "The id_token from Google has expired";
        QTest::newRow("id_token for another client")
            << Browser::SignIn << tokenAnswer(idToken(with(claims(), "aud", "someone-else"))) << 200 << false << 20000
            << "The id_token from Google was not issued for this application";
        QTest::newRow("id_token from another issuer")
            << Browser::SignIn << tokenAnswer(idToken(with(claims(), "iss", "https://evil.example"))) << 200 << false
            << 20000 << "The id_token from Google has an unknown issuer";
        QTest::newRow("unverified e-mail")
            << Browser::SignIn << tokenAnswer(idToken(with(claims(), "email_verified", false))) << 200 << false
            << 20000 << "Google has not verified the e-mail address of this account";
        // Here the exchange itself fails, so no ID token is read; the handler has to pass on the
        // reason given by the token endpoint.
        QTest::newRow("invalid_grant") << Browser::SignIn
                                       << QByteArray(R"({"error":"invalid_grant","error_description":"Bad Request"})")
                                       << 400 << false << 20000 << "invalid_grant -- Bad Request";
        QTest::newRow("wrong state") << Browser::WrongState << own << 200 << false << 20000
                                     << "did not belong to this sign-in";
        QTest::newRow("browser closed") << Browser::Nothing << own << 200 << true << 20000 << "cancelled";
        // 100 ms is the handler's time-out for this row alone. The other rows keep 20 seconds,
        // longer than the 10 seconds the test waits for a failure.
        QTest::newRow("time-out") << Browser::Nothing << own << 200 << false << 100 << "not finished in time";
    }

    void eachFailureEndsWithAClearReasonAndANewAttemptWorks()
    {
        QFETCH(Browser, browser);
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(bool, riderCloses);
        QFETCH(int, timeoutMs);
        QFETCH(QString, reason);

        if (!answer.isEmpty())
            m_service->setBody("oauthToken", answer, status);
        browseWith(browser);
        m_handler->setGoogleSignInTimeout(std::chrono::milliseconds(timeoutMs));
        QSignalSpy identified(m_handler.get(), &VelomiraAccountHandler::googleSignInOAuthSucceeded);
        QSignalSpy failed(m_handler.get(), &VelomiraAccountHandler::googleSignInError);
        QSignalSpy signedIn(m_handler.get(), &VelomiraAccountHandler::userLoginCompleted);

        m_handler->signInWithGoogle();
        // Turning the event loop once puts the cancel after the browser was opened, as when a
        // rider closes the page.
        if (riderCloses) {
            QTest::qWait(0);
            m_handler->cancelGoogleSignIn();
        }
        // A cancel can emit the error before this line, and wait() would then see nothing new, so
        // the count comes first.
        QVERIFY(failed.count() == 1 || failed.wait(10000));
        QVERIFY2(failed.first().first().toString().contains(reason), qPrintable(failed.first().first().toString()));
        // A refused token must not be announced as an identity, and nothing may be sent to the
        // service login. The two checks together show that the attempt stopped before its result
        // was used.
        QCOMPARE(identified.count(), 0);
        QCOMPARE(m_service->requests("login").size(), 0);
        QVERIFY(!m_handler->isAccountVerified());
        QVERIFY(!m_handler->isGoogleSignInRunning());
        // The browser never saw success for a failed sign-in.
        QVERIFY(pageStatus() != 200);

        // The handler is kept for the second attempt, so the answer, the browser and the time-out
        // are all put back; a time-out of 100 ms would otherwise carry over from the last row.
        m_service->restoreAnswers();
        browseWith(Browser::SignIn);
        m_handler->setGoogleSignInTimeout(std::chrono::seconds(20));
        m_handler->signInWithGoogle();
        QVERIFY(signedIn.wait(15000));
        // Still the one failure from the first attempt: the second must not add an error of its
        // own or repeat the old one.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(m_handler->userProfile().email(), EMAIL);
    }

    void aSecondSignInWhileOneRunsIsIgnored()
    {
        browseWith(Browser::Nothing);
        m_handler->signInWithGoogle();
        m_handler->signInWithGoogle();
        // The opener is called within signInWithGoogle(), so a second attempt would already have
        // been counted here. One cancel is then enough to leave nothing running.
        QCOMPARE(m_browserOpened, 1);
        QVERIFY(m_handler->isGoogleSignInRunning());
        m_handler->cancelGoogleSignIn();
        QVERIFY(!m_handler->isGoogleSignInRunning());
    }

    void aLateResultOfAnEndedAttemptIsIgnored()
    {
        browseWith(Browser::Nothing);
        QSignalSpy identified(m_handler.get(), &VelomiraAccountHandler::googleSignInOAuthSucceeded);
        QSignalSpy failed(m_handler.get(), &VelomiraAccountHandler::googleSignInError);
        m_handler->signInWithGoogle();
        // Attempts are children of the handler, which lets the test reach the object without an
        // accessor. Exactly one must exist, or `first` might not be the attempt that is cancelled
        // below.
        const auto first = m_handler->findChildren<GoogleOAuthHandler*>();
        QCOMPARE(first.size(), 1);
        // A guarded pointer, so the check below can tell whether the object still exists before
        // its signals are emitted.
        QPointer<GoogleOAuthHandler> ended = first.first();
        m_handler->cancelGoogleSignIn();
        QCOMPARE(failed.count(), 1);
        m_handler->signInWithGoogle();
        QVERIFY(ended); // deleted only on the next turn of the event loop

        // Whatever the ended attempt still says reaches nobody.
        emit ended->loggedIn(GoogleUserProfile("intruder@example.com", "other-subject", QUrl()));
        emit ended->error(QStringLiteral("late"));
        QCOMPARE(identified.count(), 0);
        QCOMPARE(failed.count(), 1);
        // The late error must not end the new attempt either, which would happen if results were
        // not matched to the attempt they come from.
        QVERIFY(m_handler->isGoogleSignInRunning());
        // Lets queued work run before the logins are counted, so that a login wrongly set off by
        // the late identity can show itself.
        QTest::qWait(0);
        QCOMPARE(m_service->requests("login").size(), 0);
        m_handler->cancelGoogleSignIn();
    }

    void idTokensAreChecked_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("rejection");

        QTest::newRow("fine") << idToken(claims()) << EMAIL << QString();
        // Both claims are removed together: verification matters only where there is an address to
        // verify, and the subject alone is enough to name the account.
        QTest::newRow("no e-mail claim: the subject alone")
            << idToken(with(with(claims(), "email", QJsonValue::Undefined), "email_verified", QJsonValue::Undefined))
            << QString() << QString();
        QTest::newRow("two parts are enough") << idToken(claims()).section('.', 0, 1) << EMAIL << QString();
        // The audience may be one string or a list, and a list passes if the client is anywhere in
        // it. The last row has a list without it.
        QTest::newRow("audience in a list")
            << idToken(with(claims(), "aud", QJsonArray{"other", CLIENT_ID})) << EMAIL << QString();
        QTest::newRow("issuer without scheme") << idToken(with(claims(), "iss", "accounts.google.com")) << EMAIL
                                               << QString();
        QTest::newRow("verified as text") << idToken(with(claims(), "email_verified", "true")) << EMAIL << QString();
        // Together with the next row this fixes the edge of the leeway: 60 seconds past the expiry
        // is still accepted, 61 is not.
        QTest::newRow("expired within the leeway")
            << idToken(with(claims(), "exp", NOW.toSecsSinceEpoch() - 60)) << EMAIL << QString();
        QTest::newRow("expired beyond the leeway") << idToken(with(claims(), "exp", NOW.toSecsSinceEpoch() - 61))
                                                   << QString() << "The id_token from Google has expired";
        // An expiry out of range is no expiry, never a wrapped one; a fraction of a second is cut off.
        for (const QJsonValue& refused : {QJsonValue(1e17), QJsonValue(-5), QJsonValue(1e300), QJsonValue(1.5),
                                          QJsonValue(qint64(9223372036854775807))}) {
            // The value is wrapped in an array because QJsonDocument writes only arrays and
            // objects; the row name therefore shows it in brackets.
            QTest::addRow("exp %s", qPrintable(QJsonDocument(QJsonArray{refused}).toJson(QJsonDocument::Compact)))
                << idToken(with(claims(), "exp", refused)) << QString() << "The id_token from Google has expired";
        }
        // Cut down to NOW itself, which is not yet expired.
        QTest::newRow("exp with a fraction") << idToken(with(claims(), "exp", NOW.toSecsSinceEpoch() + 0.5)) << EMAIL
                                             << QString();
        QTest::newRow("no subject") << idToken(with(claims(), "sub", QJsonValue::Undefined)) << QString()
                                    << "The id_token from Google names no account";
        // Other than in the row without an e-mail claim, an address is present here, so silence
        // about its verification counts as not verified.
        QTest::newRow("e-mail not verified stated") << idToken(with(claims(), "email_verified", QJsonValue::Undefined))
                                                    << QString()
                                                    << "Google has not verified the e-mail address of this account";
        QTest::newRow("audience list without us") << idToken(with(claims(), "aud", QJsonArray{"other"})) << QString()
                                                  << "The id_token from Google was not issued for this application";
    }

    void idTokensAreChecked()
    {
        QFETCH(QString, token);
        QFETCH(QString, email);
        QFETCH(QString, rejection);
        // Called without a handler or network: client and time are passed in, so each row depends
        // only on its token. A rejected token gives an empty e-mail and an invalid identity along
        // with the reason.
        const auto [identity, refused] = GoogleOAuthHandler::readIdToken(token, CLIENT_ID, NOW);
        QCOMPARE(refused, rejection);
        QCOMPARE(identity.email(), email);
        // Valid exactly when nothing was refused, which includes the row that has a subject and no
        // e-mail.
        QCOMPARE(identity.isValid(), rejection.isEmpty());
    }

    void appleSignInReportsItIsUnavailableAtOnce()
    {
        QSignalSpy failed(m_handler.get(), &VelomiraAccountHandler::appleSignInError);
        m_handler->signInWithApple();
        // Reported within the call, without waiting. The second call has to report again, so the
        // first must not leave a sign-in marked as running.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Sign in with Apple is only available on iOS."));
        m_handler->signInWithApple();
        QCOMPARE(failed.count(), 2);
    }
};

// An event loop is needed for the sockets, but no display; QTest supplies a QCoreApplication here.
QTEST_GUILESS_MAIN(TestGoogleSignIn)
#include "tst_googlesignin.moc"
