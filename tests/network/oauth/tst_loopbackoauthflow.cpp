/*
 * Drives a loopback OAuth sign-in from start() to its succeeded or failed signal, with a fake web
 * service as the provider and a plain network manager as the rider's browser. The sign-in tests
 * take their settings from provider(), choose what the browser does with behave(), start the flow
 * and wait on signal spies; the queued browse() then signs in or forges a redirect, and page()
 * reads what the browser was shown. One fake service lives through the whole run and init() resets
 * its answers and recorded requests, so request counts belong to one test or data row. The parsers
 * readListenerRequest() and readTokenAnswer() are also fed directly, without any network.
 */
#include "network/networkaccessmanager.h"
#include "network/oauth/loopbackoauthflow.h"
#include "tests/support/web/fakewebservice.h"
#include "tests/support/web/messagelog.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace velomira::network;
using namespace velomira::network::oauth;
using velomira::test::FakeWebService;
using velomira::test::MessageLog;


namespace {

const QString CLIENT_ID = QStringLiteral("client-1");
// Goes out in the token form, and is distinct enough that the sign-in test can search the whole
// log for it.
const QString CLIENT_SECRET = QStringLiteral("secret-never-logged");

// What the rider's browser does with the authorization address.
enum class Browser {
    SignIn, // asks the provider, which redirects back with a code
    WrongState, // comes back with another attempt's state
    // Comes back with a code but no state item at all, which has to count as a mismatch just like
    // a wrong state.
    NoState,
    // Carries the right state, so the state check passes and the empty code itself is what gets
    // refused.
    EmptyCode,
    Declined, // the provider's error instead of a code
    Nothing, // the rider never finishes (closes the page)
};

} // namespace

// QTest::addColumn and QFETCH pass values through QVariant, which needs this for a custom type.
// The macro must stand at global scope, although the enum lives in the unnamed namespace.
Q_DECLARE_METATYPE(Browser)

class TestLoopbackOAuthFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    // Handed to the flows, while m_browser plays the rider, so the two sides share neither cookies
    // nor connections.
    NetworkAccessManager m_manager;
    QNetworkAccessManager m_browser;
    // The last address the flow opened, and the browser's final answer.
    QUrl m_opened;
    // m_browser owns its replies. The guarded pointer turns null if a reply is deleted, and page()
    // then treats it like a page that was never asked for.
    QPointer<QNetworkReply> m_page;

    // Needs m_service, so it works only after initTestCase(). The authorization address already
    // has a query here, so that a test can see the flow add its items to it instead of replacing
    // it. The time-out of 20 seconds is longer than the 10 seconds the spies wait, so a stuck
    // attempt fails at the spy and not through its own time-out.
    OAuthProvider provider(bool pkce = true) const
    {
        OAuthProvider p;
        p.authorizeUrl = m_service->server().url(FakeWebService::oauthAuthorizePath());
        p.authorizeUrl.setQuery(QStringLiteral("prompt=select_account"));
        p.tokenUrl = m_service->server().url(FakeWebService::oauthTokenPath());
        p.clientId = CLIENT_ID;
        p.clientSecret = CLIENT_SECRET;
        p.scope = QStringLiteral("openid email");
        p.usePkce = pkce;
        p.timeout = std::chrono::seconds(20);
        return p;
    }

    // Sets the opener for the next start(); a later call replaces it. The opener records the
    // address and reports success at once, whatever the browser does afterwards.
    void behave(LoopbackOAuthFlow& flow, Browser browser)
    {
        flow.setBrowserOpener([this, browser](const QUrl& address) {
            m_opened = address;
            // Queued because the opener is called from within start(): the redirect must not be on
            // its way before start() has returned to the test. The inner lambda copies the
            // address, since the reference may be gone by the time it runs.
            QMetaObject::invokeMethod(
                this, [this, browser, address] { browse(browser, address); }, Qt::QueuedConnection);
            return true;
        });
    }

    // SignIn fetches the address as it is and lets the network manager follow the provider's
    // redirect, so m_page ends up as the page served by the flow's listener. The other behaviours
    // skip the provider: they take redirect_uri and state out of the address and call the listener
    // themselves with a query of their own.
    void browse(Browser browser, const QUrl& address)
    {
        if (browser == Browser::Nothing)
            return;
        if (browser == Browser::SignIn) {
            m_page = m_browser.get(QNetworkRequest(address));
            return;
        }
        const QUrlQuery asked(address);
        QUrl back(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QUrlQuery query;
        const QString state = asked.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        // Only the last character is replaced, so a check of the length or of a prefix alone would
        // accept this state and fail the test.
        if (browser == Browser::WrongState)
            query.addQueryItem(QStringLiteral("state"), state.left(state.size() - 1) + QLatin1Char('x'));
        else if (browser != Browser::NoState)
            query.addQueryItem(QStringLiteral("state"), state);
        // Declined keeps the right state, so the flow gets as far as the error item. WrongState
        // and NoState do send a code, which makes the state the sole reason for their refusal.
        if (browser == Browser::Declined)
            query.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        else if (browser != Browser::EmptyCode)
            query.addQueryItem(QStringLiteral("code"), QStringLiteral("fake-code-unknown"));
        else
            query.addQueryItem(QStringLiteral("code"), QString());
        back.setQuery(query);
        m_page = m_browser.get(QNetworkRequest(back));
    }

    // The browser's last page once it arrived: status and body.
    std::pair<int, QByteArray> page()
    {
        // Status 0 means that the browser got no HTTP answer, either because it asked for nothing
        // or because the missing attribute converts to 0; -1 means that the reply did not finish
        // in ten seconds. readAll() drains the reply, so a second call gives the same status with
        // an empty body.
        if (!m_page)
            return {0, {}};
        // A finished reply does not emit finished again, so waiting for one would run into the
        // time-out.
        if (!m_page->isFinished()) {
            QSignalSpy done(m_page.data(), &QNetworkReply::finished);
            if (!done.wait(10000))
                return {-1, {}};
        }
        return {m_page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), m_page->readAll()};
    }

private slots:
    // States travel as int, which needs no metatype. Rows that are not complete expect an empty
    // method and target, so nothing half-read may leak out.
    void listenerRequestIsRead_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        const int incomplete = int(ListenerRequest::State::Incomplete);
        const int complete = int(ListenerRequest::State::Complete);
        const int unreadable = int(ListenerRequest::State::Unreadable);
        QTest::newRow("redirect") << QByteArray("GET /cb?code=a%20b&state=s HTTP/1.1\r\nHost: x\r\n\r\n") << complete
                                  << QByteArray("GET") << "/cb?code=a%20b&state=s";
        QTest::newRow("head not ended") << QByteArray("GET /cb HTTP/1.1\r\nHost: x\r\n") << incomplete << QByteArray()
                                        << QString();
        // 5 bytes of "GET /" plus 16384 make 16389 bytes without an end of the head. The row above
        // also lacks that end but is short, so it is still waiting for more, while this one has to
        // be given up.
        QTest::newRow("head past 16 KiB") << QByteArray("GET /") + QByteArray(16 * 1024, 'a')
                                          << int(ListenerRequest::State::TooLong) << QByteArray() << QString();
        // The head is complete here, so the refusal comes from the target: an absolute address
        // does not start with a slash.
        QTest::newRow("target not a path")
            << QByteArray("GET http://x/ HTTP/1.1\r\n\r\n") << unreadable << QByteArray() << QString();
        QTest::newRow("two words") << QByteArray("GET /\r\n\r\n") << unreadable << QByteArray() << QString();
    }

    void listenerRequestIsRead()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, state);
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        const ListenerRequest request = readListenerRequest(received);
        QCOMPARE(int(request.state), state);
        QCOMPARE(request.method, method);
        QCOMPARE(request.target.toString(QUrl::FullyEncoded), target);
    }

    // Runs once, before the first test. The metatypes have to be registered before a spy records
    // signals that carry them, and the service must be listening before provider() asks for its
    // addresses.
    void initTestCase()
    {
        qRegisterMetaType<OAuthTokens>();
        qRegisterMetaType<OAuthFailure>();
        m_service = std::make_unique<FakeWebService>();
        QVERIFY(m_service->listen());
    }

    // Runs before each test and each data row. A check that fails leaves its test function at
    // once, so answers changed by setBody() are restored here and not just at the end of the test
    // that changed them.
    void init()
    {
        m_service->restoreAnswers();
        m_service->clearRequests();
        m_opened.clear();
        m_page = nullptr;
    }

    void signsInWithPkceAndShowsSuccessAfterTheTokens()
    {
        MessageLog log("velomira.network.oauth");
        LoopbackOAuthFlow flow(m_manager, provider());
        behave(flow, Browser::SignIn);
        QSignalSpy succeeded(&flow, &LoopbackOAuthFlow::succeeded);
        QSignalSpy failed(&flow, &LoopbackOAuthFlow::failed);
        const QDateTime before = QDateTime::currentDateTimeUtc();

        QVERIFY(flow.start());
        // Read while the attempt is running, because the last check needs the number after the
        // listener has gone.
        const quint16 port = flow.port();
        QVERIFY(port != 0);
        QVERIFY(succeeded.wait(10000));
        QCOMPARE(failed.count(), 0);

        const auto tokens = succeeded.first().first().value<OAuthTokens>();
        QCOMPARE(tokens.accessToken, QStringLiteral("fake-access-token"));
        QCOMPARE(tokens.refreshToken, QStringLiteral("1//fake-refresh-token"));
        QVERIFY(tokens.idToken.count(QLatin1Char('.')) == 2);
        // The lifetime of 3599 seconds is counted from a moment between `before` and now, so the
        // expiry has to lie between these two, each moved on by 3599 seconds.
        QVERIFY(tokens.expiresAt >= before.addSecs(3599));
        QVERIFY(tokens.expiresAt <= QDateTime::currentDateTimeUtc().addSecs(3599));

        // The authorization address carries the provider's own query and the standard items.
        const QUrlQuery asked(m_opened);
        QCOMPARE(asked.queryItemValue("prompt"), QStringLiteral("select_account"));
        QCOMPARE(asked.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
        QCOMPARE(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded),
                 QStringLiteral("http://127.0.0.1:%1/").arg(port));
        // 43 is the length of 32 bytes in base64url without padding: 256 bits at 6 bits a
        // character, rounded up. The verifier below has the same length.
        QCOMPARE(asked.queryItemValue("state").size(), 43);

        // The exchange sent the verifier of that challenge and the secret.
        const auto exchanges = m_service->requests("oauthToken");
        // Exactly one exchange: a code is good for a single use, so a repeated request would be a
        // mistake even if the sign-in succeeded.
        QCOMPARE(exchanges.size(), 1);
        const QUrlQuery form(QString::fromUtf8(exchanges.first().body));
        const QString verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded);
        QCOMPARE(verifier.size(), 43);
        // Recomputes the challenge as a provider would: SHA-256 over the text of the verifier, not
        // over bytes decoded from it, then base64url without padding.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
                 asked.queryItemValue("code_challenge"));
        QCOMPARE(form.queryItemValue("client_secret", QUrl::FullyDecoded), CLIENT_SECRET);
        QCOMPARE(exchanges.first().header("content-type"), QByteArray("application/x-www-form-urlencoded"));

        // The signal can arrive before the browser has its page, so page() waits for the reply.
        // The browser is answered only once the exchange is over; that is why a failed token
        // request shows it 400 in the failure rows below.
        const auto [status, body] = page();
        QCOMPARE(status, 200);
        QVERIFY(body.contains("signed in"));

        // The authorization address is logged without its query; tokens and the secret never are.
        QVERIFY(log.has(m_service->server().url(FakeWebService::oauthAuthorizePath()).toString()));
        // The has() check before this proves that the log was captured at all; without it, an
        // empty log would pass each of these absence checks.
        QVERIFY(!log.all().contains(asked.queryItemValue("state")));
        QVERIFY(!log.all().contains(QStringLiteral("prompt=")));
        QVERIFY(!log.all().contains(QStringLiteral("fake-access-token")));
        QVERIFY(!log.all().contains(QStringLiteral("fake-refresh-token")));
        QVERIFY(!log.all().contains(CLIENT_SECRET));

        // The listener is gone with the attempt.
        QVERIFY(!flow.isRunning());
        // A fresh connection shows that the socket itself is closed, which isRunning() alone would
        // not prove.
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!late.waitForConnected(2000));
    }

    // Looks at both ends, the opened address and the posted form, because a challenge sent without
    // its verifier could not be redeemed.
    void withoutPkceSendsNoChallengeNorVerifier()
    {
        LoopbackOAuthFlow flow(m_manager, provider(false));
        behave(flow, Browser::SignIn);
        QSignalSpy succeeded(&flow, &LoopbackOAuthFlow::succeeded);
        QVERIFY(flow.start());
        QVERIFY(succeeded.wait(10000));
        QVERIFY(!QUrlQuery(m_opened).hasQueryItem("code_challenge"));
        const QUrlQuery form(QString::fromUtf8(m_service->requests("oauthToken").first().body));
        QVERIFY(!form.hasQueryItem("code_verifier"));
    }

    // Failures found in the redirect expect no token request, and those found at the token
    // endpoint expect one. The browser sees 400 in both groups, and gets no answer in the two rows
    // where it does nothing.
    void eachFailureEndsTheAttemptAndANewOneWorks_data()
    {
        QTest::addColumn<Browser>("browser");
        QTest::addColumn<QByteArray>("tokenAnswer"); // empty: the fake's own
        QTest::addColumn<int>("tokenStatus");
        QTest::addColumn<bool>("riderCancels");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<OAuthFailure>("failure");
        QTest::addColumn<QString>("reasonHolds");
        QTest::addColumn<int>("browserStatus"); // 0: the browser got no answer
        QTest::addColumn<int>("exchanges");

        // Rows with this value skip setBody(), so their token status of 200 has no effect.
        const QByteArray own;
        QTest::newRow("wrong state") << Browser::WrongState << own << 200 << false << 20000
                                     << OAuthFailure::StateMismatch << "did not belong" << 400 << 0;
        QTest::newRow("no state") << Browser::NoState << own << 200 << false << 20000 << OAuthFailure::StateMismatch
                                  << "did not belong" << 400 << 0;
        QTest::newRow("empty code") << Browser::EmptyCode << own << 200 << false << 20000 << OAuthFailure::EmptyCode
                                    << "no authorization code" << 400 << 0;
        QTest::newRow("rider declined") << Browser::Declined << own << 200 << false << 20000
                                        << OAuthFailure::ProviderRefused << "access_denied" << 400 << 0;
        QTest::newRow("invalid_grant") << Browser::SignIn
                                       << QByteArray(R"({"error":"invalid_grant","error_description":"Bad Request"})")
                                       << 400 << false << 20000 << OAuthFailure::TokenRequestFailed
                                       << "invalid_grant -- Bad Request" << 400 << 1;
        // With no JSON to take an error from, the reason has to fall back on the HTTP status.
        QTest::newRow("token endpoint fails without JSON")
            << Browser::SignIn << QByteArray("<html>oops</html>") << 500 << false << 20000
            << OAuthFailure::TokenRequestFailed << "HTTP 500" << 400 << 1;
        // Status 200 is not enough: an answer without an access token has a failure kind of its
        // own, apart from a refused request.
        QTest::newRow("token answer without access token")
            << Browser::SignIn << QByteArray(R"({"token_type":"Bearer"})") << 200 << false << 20000
            << OAuthFailure::TokenAnswerInvalid << "no access token" << 400 << 1;
        QTest::newRow("browser closed, rider cancels")
            << Browser::Nothing << own << 200 << true << 20000 << OAuthFailure::Cancelled << "cancelled" << 0 << 0;
        QTest::newRow("time-out") << Browser::Nothing << own << 200 << false << 100 << OAuthFailure::TimedOut
                                  << "not finished in time" << 0 << 0;
    }

    void eachFailureEndsTheAttemptAndANewOneWorks()
    {
        QFETCH(Browser, browser);
        QFETCH(QByteArray, tokenAnswer);
        QFETCH(int, tokenStatus);
        QFETCH(bool, riderCancels);
        QFETCH(int, timeoutMs);
        QFETCH(OAuthFailure, failure);
        QFETCH(QString, reasonHolds);
        QFETCH(int, browserStatus);
        QFETCH(int, exchanges);

        if (!tokenAnswer.isEmpty())
            m_service->setBody("oauthToken", tokenAnswer, tokenStatus);
        OAuthProvider p = provider();
        p.timeout = std::chrono::milliseconds(timeoutMs);
        LoopbackOAuthFlow flow(m_manager, p);
        behave(flow, browser);
        QSignalSpy succeeded(&flow, &LoopbackOAuthFlow::succeeded);
        QSignalSpy failed(&flow, &LoopbackOAuthFlow::failed);

        QVERIFY(flow.start());
        // One turn of the event loop runs the queued browse() first, so the cancel meets an
        // attempt that is already waiting for the rider.
        if (riderCancels) {
            QTest::qWait(0);
            flow.cancel();
        }
        // cancel() may have emitted failed already. wait() counts only emissions made after it is
        // called, so the count has to be looked at first.
        QVERIFY(failed.count() == 1 || failed.wait(10000));
        QCOMPARE(failed.first().at(0).value<OAuthFailure>(), failure);
        QVERIFY2(failed.first().at(1).toString().contains(reasonHolds), qPrintable(failed.first().at(1).toString()));
        QCOMPARE(page().first, browserStatus);
        QCOMPARE(m_service->requests("oauthToken").size(), exchanges);
        QVERIFY(!flow.isRunning());
        QCOMPARE(succeeded.count(), 0);

        // Nothing of the failed attempt lingers: a new one signs in.
        m_service->restoreAnswers();
        // The same flow object and spies go on, so an old state, listener or timer would show up
        // here, and failed must stay at 1. The row's time-out still applies: in the last row this
        // sign-in has 100 ms.
        behave(flow, Browser::SignIn);
        QVERIFY(flow.start());
        QVERIFY(succeeded.wait(10000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(page().first, 200);
    }

    void aPortThatCannotBeOpenedIsReported()
    {
        // listen() without a port takes a free one chosen by the system. Giving that number to the
        // flow makes its own listen fail on any machine.
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::LocalHost));
        OAuthProvider p = provider();
        p.listenPort = occupant.serverPort();
        LoopbackOAuthFlow flow(m_manager, p);
        behave(flow, Browser::SignIn);
        QSignalSpy failed(&flow, &LoopbackOAuthFlow::failed);
        QSignalSpy succeeded(&flow, &LoopbackOAuthFlow::succeeded);

        QVERIFY(!flow.start());
        // The failure is reported from within start(), before the event loop turns, so the count
        // is checked without waiting.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).value<OAuthFailure>(), OAuthFailure::PortUnavailable);
        // The browser must not be sent off when nothing could receive its redirect.
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!flow.isRunning());

        // With the port free again the same flow can start on it, so the failed start left nothing
        // behind.
        occupant.close();
        QVERIFY(flow.start());
        QVERIFY(succeeded.wait(10000));
    }

    void aBrowserThatCannotOpenEndsTheAttempt()
    {
        LoopbackOAuthFlow flow(m_manager, provider());
        // An opener that returns false makes start() itself fail. The listener is already open by
        // then, so isRunning() is checked as well.
        flow.setBrowserOpener([](const QUrl&) { return false; });
        QSignalSpy failed(&flow, &LoopbackOAuthFlow::failed);
        QVERIFY(!flow.start());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).value<OAuthFailure>(), OAuthFailure::BrowserUnavailable);
        QVERIFY(!flow.isRunning());
    }

    void otherRequestsOnTheListenerDoNotEndTheAttempt()
    {
        LoopbackOAuthFlow flow(m_manager, provider());
        behave(flow, Browser::Nothing);
        QSignalSpy succeeded(&flow, &LoopbackOAuthFlow::succeeded);
        QSignalSpy failed(&flow, &LoopbackOAuthFlow::failed);
        QVERIFY(flow.start());

        // Browsers ask for this icon on their own. The listener has to answer 404 and go on
        // waiting, or such a request would end a sign-in before its redirect arrives.
        QNetworkReply* icon =
            m_browser.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/favicon.ico").arg(flow.port()))));
        QSignalSpy iconDone(icon, &QNetworkReply::finished);
        QVERIFY(iconDone.wait(10000));
        QCOMPARE(icon->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        icon->deleteLater();

        // A connection that closes without a request is nothing either.
        {
            QTcpSocket idle;
            idle.connectToHost(QHostAddress::LocalHost, flow.port());
            QVERIFY(idle.waitForConnected(5000));
            idle.disconnectFromHost();
        }
        QVERIFY(flow.isRunning());
        QCOMPARE(failed.count(), 0);

        // The blocking socket calls above do not run the event loop, so the listener first meets
        // the idle connection during this wait. A sign-in that still succeeds shows that it did no
        // harm.
        browse(Browser::SignIn, m_opened);
        QVERIFY(succeeded.wait(10000));
    }

    void startingAgainReplacesTheRunningAttempt()
    {
        LoopbackOAuthFlow flow(m_manager, provider());
        behave(flow, Browser::Nothing);
        QSignalSpy succeeded(&flow, &LoopbackOAuthFlow::succeeded);
        QSignalSpy failed(&flow, &LoopbackOAuthFlow::failed);
        QVERIFY(flow.start());
        // Copied now, because the opener overwrites m_opened during the second start().
        const QUrl first = m_opened;

        behave(flow, Browser::Nothing);
        QVERIFY(flow.start());
        // The replaced attempt is reported as cancelled from within the second start(), so a
        // listener of the signals hears of its end before the new one goes on.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).value<OAuthFailure>(), OAuthFailure::Cancelled);

        // The first attempt's redirect reaches nothing that accepts it.
        browse(Browser::SignIn, first);
        // The old redirect may find a closed port, or a new listener that refuses its state. Both
        // are right, so the test asks only that it is not 200.
        QVERIFY(page().first != 200);
        QCOMPARE(succeeded.count(), 0);
        QVERIFY(flow.isRunning());
        browse(Browser::SignIn, m_opened);
        QVERIFY(succeeded.wait(10000));
    }

    void listensOnIPv6LoopbackWhenAsked()
    {
        {
            // The probe has a block of its own, so its socket is closed before the flow starts to
            // listen.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHostIPv6))
                QSKIP("this machine has no ::1");
        }
        OAuthProvider p = provider();
        p.listenIPv6 = true;
        p.redirectHost = QStringLiteral("localhost");
        LoopbackOAuthFlow flow(m_manager, p);
        behave(flow, Browser::Nothing);
        QVERIFY(flow.start());
        // The redirect address uses the configured host name with the actual port, although the
        // listener is bound to ::1. The connection below checks the binding itself.
        QCOMPARE(flow.redirectUri(), QUrl(QStringLiteral("http://localhost:%1/").arg(flow.port())));
        QTcpSocket v6;
        v6.connectToHost(QHostAddress::LocalHostIPv6, flow.port());
        QVERIFY(v6.waitForConnected(5000));
        flow.cancel();
    }

    // A missing lifetime is no error: such rows expect an empty message and an invalid expiry, so
    // the tokens stay usable.
    void tokenAnswersAreRead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("networkError");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<qint64>("expiresIn"); // -1: no expiry

        QTest::newRow("expires_in as text")
            << 200 << QString() << QByteArray(R"({"access_token":"a","expires_in":"60"})") << QString() << QString()
            << qint64(60);
        QTest::newRow("no expires_in") << 200 << QString() << QByteArray(R"({"access_token":"a"})") << QString()
                                       << QString() << qint64(-1);
        // A lifetime out of range or with a fraction is no lifetime at all, never a wrapped one.
        for (const char* refused : {"1e17", "-5", "1e300", "1.5", "9223372036854775807", "\"9223372036854775807\""}) {
            // The value is pasted into the JSON as it stands. The last one brings its own quotes
            // and so takes the path for numbers given as text.
            QTest::addRow("expires_in %s", refused)
                << 200 << QString() << QByteArray(R"({"access_token":"a","expires_in":)") + refused + "}" << QString()
                << QString() << qint64(-1);
        }
        // 2147483647 is the largest signed 32-bit number. It has to be accepted unchanged, so the
        // range check must not sit below it.
        QTest::newRow("expires_in of 68 years")
            << 200 << QString() << QByteArray(R"({"access_token":"a","expires_in":2147483647})") << QString()
            << QString() << qint64(2147483647);
        QTest::newRow("empty access token") << 200 << QString() << QByteArray(R"({"access_token":""})")
                                            << "the token answer held no access token" << QString() << qint64(-1);
        QTest::newRow("not JSON") << 200 << QString() << QByteArray("access_token=a")
                                  << "the token answer held no access token" << QString() << qint64(-1);
        // Without a description the code alone becomes the message, and it takes precedence over
        // the network error's text.
        QTest::newRow("error without description")
            << 401 << QStringLiteral("Unauthorized") << QByteArray(R"({"error":"invalid_client"})") << "invalid_client"
            << "invalid_client" << qint64(-1);
        // Status 0 stands for no HTTP answer. Only the network error's text is left to report, and
        // there is no error code.
        QTest::newRow("no answer") << 0 << QStringLiteral("Connection refused") << QByteArray() << "Connection refused"
                                   << QString() << qint64(-1);
    }

    void tokenAnswersAreRead()
    {
        QFETCH(int, status);
        QFETCH(QString, networkError);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, errorCode);
        QFETCH(qint64, expiresIn);
        // A fixed moment makes the expected expiry exact: a lifetime of 60 has to give 1800000060.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        // ignoreMessage() also makes the test fail if the warning does not come. The prefix
        // matches "expires_in as text" and "expires_in of 68 years" too, which is why the lifetime
        // is checked as well; a missing lifetime is not expected to warn.
        if (QByteArray(QTest::currentDataTag()).startsWith("expires_in ") && expiresIn < 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Refusing expires_in "));
        const OAuthTokenAnswer answer = readTokenAnswer(status, networkError, body, now);
        QCOMPARE(answer.errorMessage, error);
        QCOMPARE(answer.errorCode, errorCode);
        QCOMPARE(answer.tokens.expiresAt, expiresIn < 0 ? QDateTime() : now.addSecs(expiresIn));
    }

    void refusedTokenAnswersLogOnlyTheErrorFields()
    {
        MessageLog log("velomira.network.oauth");
        // The answer repeats a code in a field of its own, so logging the raw body instead of the
        // known fields would give it away.
        readTokenAnswer(400, QStringLiteral("Bad Request"),
                        R"({"error":"invalid_grant","error_description":"expired","echo":"code=secret-code"})");
        QVERIFY(log.has(QStringLiteral("invalid_grant")));
        QVERIFY(log.has(QStringLiteral("400")));
        QVERIFY(!log.all().contains(QStringLiteral("secret-code")));
    }
};

// Runs on QCoreApplication, which gives sockets and timers their event loop without a display. The
// moc include is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLoopbackOAuthFlow)
#include "tst_loopbackoauthflow.moc"
