/*
 * Drives NetworkAccessManager against a FakeHttpServer and checks three sides of each exchange:
 * what the server received, how the reply ended, and what MessageLog collected for
 * "velomira.network". Every test registers its routes first, builds its own manager, sends the
 * request and then runs the event loop until the reply has finished. A MessageLog is made before
 * the request, so that it sees all the lines the request causes. Timings, limits and port numbers
 * are picked so that just one of the manager's rules can decide the result. The server is the only
 * state the tests share, and init() replaces it before each run.
 */
#include "network/networkaccessmanager.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/web/messagelog.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using velomira::network::NetworkAccessManager;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::test::MessageLog;

namespace {

bool finishes(QNetworkReply* reply)
{
    // A finished reply does not emit its signal again. Without this check the spy would wait the
    // full 10 seconds and report failure for a reply that had already ended.
    if (reply->isFinished())
        return true;
    QSignalSpy spy(reply, &QNetworkReply::finished);
    return spy.wait(10000);
}

// A port on 127.0.0.1 where nothing listens.
quint16 refusingPort()
{
    // The system picks a free port for the probe. The number is read while the probe still
    // listens, and the probe closes when the function returns, so a later connection is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QNetworkRequest requestTo(const QUrl& url)
{
    return QNetworkRequest(url);
}

// Answers GET path with body after delayMs.
void routeSlow(FakeHttpServer& server, const QString& path, int delayMs, const QByteArray& body = "{}")
{
    // The delay belongs to the server's answer alone. The request is accepted at once, which
    // leaves the reply running for about delayMs.
    FakeHttpResponse slow = FakeHttpResponse::json(body);
    slow.delayMs = delayMs;
    server.route("GET", path, slow);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row.
class TestNetworkAccessManager : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Velomira"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3.4"));
    }

    // Runs before each test and before each row of a table. A new server has no routes and no
    // recorded requests, which the exact request counts below rely on.
    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
    }

    // Sends the same request object twice, as POST and then as PUT, to show that the manager's
    // additions hold for both and that the send time is renewed.
    void requestsCarryUserAgentSendTimeAndJson()
    {
        m_server->route("POST", "/p", FakeHttpResponse::json("{}"));
        m_server->route("PUT", "/p", FakeHttpResponse::json("{}"));
        NetworkAccessManager manager;
        QNetworkRequest request = requestTo(m_server->url("/p"));
        // The manager must replace this value, since the server may see only the application's own
        // name and version.
        request.setRawHeader("User-Agent", "caller/0");
        const QJsonDocument document(QJsonObject{{"a", 1}, {"b", "x y"}});

        // A reply is a child of the inner manager that made it. Declared after the manager, the
        // scoped pointer is destroyed first, so the reply is not deleted twice.
        QScopedPointer<QNetworkReply> post(manager.postJson(request, document, 0));
        QVERIFY(finishes(post.get()));
        // The stamp is read from the caller's own request, so the manager has to write its
        // attributes into the object it was given and not into a copy.
        const qint64 firstStamp = request.attribute(NetworkAccessManager::SendTimeAttribute).toLongLong();
        QVERIFY(firstStamp > 0);
        QCOMPARE(request.attribute(QNetworkRequest::Http2AllowedAttribute).toBool(), true);

        // Two sends within the same millisecond could carry equal stamps. The pause makes the
        // strict comparison below dependable.
        QTest::qWait(5);
        QScopedPointer<QNetworkReply> put(manager.putJson(request, document, 0));
        QVERIFY(finishes(put.get()));
        QVERIFY(request.attribute(NetworkAccessManager::SendTimeAttribute).toLongLong() > firstStamp);

        const auto requests = m_server->requests(QStringLiteral("/p"));
        QCOMPARE(requests.size(), 2);
        for (const auto& seen : requests) {
            QCOMPARE(seen.header("user-agent"), QByteArray("Velomira/1.2.3.4"));
            QCOMPARE(seen.header("content-type"), QByteArray("application/json"));
            // The compact form has no space between tokens, here {"a":1,"b":"x y"}. The space
            // inside the string has to survive.
            QCOMPARE(seen.body, document.toJson(QJsonDocument::Compact));
        }
        // The POST had finished before the PUT was sent, so the recorded order is fixed.
        QCOMPARE(requests.at(0).method, QByteArray("POST"));
        QCOMPARE(requests.at(1).method, QByteArray("PUT"));
    }

    // Only the JSON calls name a content type. A plain post leaves that to its caller, even when
    // the body is empty.
    void plainPostAddsNoContentType()
    {
        m_server->route("POST", "/raw", FakeHttpResponse::json("{}"));
        NetworkAccessManager manager;
        QNetworkRequest request = requestTo(m_server->url("/raw"));
        QScopedPointer<QNetworkReply> reply(manager.post(request, QByteArray(), 0));
        QVERIFY(finishes(reply.get()));
        QVERIFY(m_server->requests().at(0).header("content-type").isEmpty());
    }

    // Runs one request into its timeout and lets another finish well inside it, then checks that
    // neither leaves a timer behind.
    void timeoutAbortsSlowAnswerOnly()
    {
        routeSlow(*m_server, "/slow", 3000);
        m_server->route("GET", "/fast", FakeHttpResponse::json("{}"));
        MessageLog log("velomira.network");
        NetworkAccessManager manager;

        QNetworkRequest slowRequest = requestTo(m_server->url("/slow"));
        // The timeout is due after 100 ms and the answer after 3000 ms, so the reply can only end
        // through the abort.
        QScopedPointer<QNetworkReply> aborted(manager.get(slowRequest, std::chrono::milliseconds(100)));
        QVERIFY(finishes(aborted.get()));
        QCOMPARE(aborted->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(log.has(QStringLiteral("Error reply on")));
        // An abort is not a broken connection.
        QCOMPARE(log.count(QStringLiteral("RESETUP")), 0);

        QNetworkRequest fastRequest = requestTo(m_server->url("/fast"));
        QScopedPointer<QNetworkReply> answered(manager.get(fastRequest, 5000));
        QVERIFY(finishes(answered.get()));
        QCOMPARE(answered->error(), QNetworkReply::NoError);
        // The second timer was set for 5000 ms and would still be there if the answer did not
        // remove it. The check is repeated while events run, because objects released with
        // deleteLater go only then.
        QTRY_COMPARE(manager.findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size(), 0);
    }

    // A negative timeout means none, just as 0 does: the answer arrives after 200 ms without an
    // abort.
    void noTimeoutArmsNoTimer()
    {
        routeSlow(*m_server, "/slow", 200);
        NetworkAccessManager manager;
        QNetworkRequest request = requestTo(m_server->url("/slow"));
        QScopedPointer<QNetworkReply> reply(manager.get(request, -5));
        // Checked before the event loop runs again, while the request is still open, so a timer
        // armed by get() could not have gone yet.
        QCOMPARE(manager.findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size(), 0);
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
    }

    // Each row gives a status, the start of the log line it must produce and how many times
    // unauthorized must be emitted. 304 is logged as a normal reply, and 401 alone raises the
    // signal.
    void logLinesAndUnauthorized_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("unauthorized");
        QTest::newRow("200") << 200 << "Reply on" << 0;
        QTest::newRow("304") << 304 << "Reply on" << 0;
        QTest::newRow("404") << 404 << "Error reply on" << 0;
        QTest::newRow("500") << 500 << "Error reply on" << 0;
        QTest::newRow("401") << 401 << "Error reply on" << 1;
    }

    void logLinesAndUnauthorized()
    {
        QFETCH(int, status);
        QFETCH(QString, line);
        QFETCH(int, unauthorized);
        m_server->route("GET", "/s", FakeHttpResponse::withStatus(status));
        MessageLog log("velomira.network");
        NetworkAccessManager manager;
        QSignalSpy spy(&manager, &NetworkAccessManager::unauthorized);
        // The route is plain "/s", while the request carries a query whose value must not turn up
        // anywhere in the log.
        QNetworkRequest request = requestTo(m_server->url("/s?signature=secret"));
        QScopedPointer<QNetworkReply> reply(manager.get(request, 0));
        QVERIFY(finishes(reply.get()));
        // The closing quote stands directly after the path, so the line matches only if the query
        // was cut off. For 404 the text is: Error reply on "<server>/s".
        QCOMPARE(log.count(line + QStringLiteral(" \"") + m_server->url("/s").toString() + QLatin1Char('"')), 1);
        // The spaces are part of the match, as in "status= 404 ]".
        QVERIFY(log.has(QStringLiteral("status= %1 ]").arg(status)));
        QCOMPARE(spy.size(), unauthorized);
        QCOMPARE(log.count(QStringLiteral("Unauthorized (401) on")), unauthorized);
        QVERIFY(!log.all().contains(QStringLiteral("secret")));
    }

    // Two requests fail on the same inner manager, yet it may be replaced only once. The second
    // failure must be recognised as coming from a manager already retired.
    void refusedConnectionReplacesInnerManagerOnce()
    {
        MessageLog log("velomira.network");
        NetworkAccessManager manager;
        const QUrl refused(QStringLiteral("http://127.0.0.1:%1/x").arg(refusingPort()));
        QNetworkRequest first = requestTo(refused);
        QNetworkRequest second = requestTo(refused);
        // Both requests start before the event loop runs, so neither failure can come before the
        // other request is under way. Plain pointers are used because the retired manager deletes
        // these replies itself; a scoped pointer would delete them again.
        QNetworkReply* a = manager.get(first, 0);
        QNetworkReply* b = manager.get(second, 0);
        QNetworkAccessManager* oldInner = qobject_cast<QNetworkAccessManager*>(a->parent());
        // A QPointer turns null when its object is destroyed, which makes the end of the retired
        // manager visible without touching freed memory.
        QPointer<QNetworkAccessManager> watched(oldInner);
        QVERIFY(finishes(a));
        QVERIFY(finishes(b));
        QCOMPARE(a->error(), QNetworkReply::ConnectionRefusedError);
        QCOMPARE(log.count(QStringLiteral("RESETUP Networkmanager cause of")), 1);
        // The retired manager goes once its last request has ended, with its replies.
        QTRY_VERIFY(watched.isNull());

        m_server->route("GET", "/ok", FakeHttpResponse::json("{}"));
        QNetworkRequest later = requestTo(m_server->url("/ok"));
        // The replacement has to work at once: this request gets a parent of its own and ends
        // without an error.
        QScopedPointer<QNetworkReply> reply(manager.get(later, 0));
        QVERIFY(reply->parent() != nullptr);
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
    }

    // A refused connection retires the inner manager while a slow request still runs on it. The
    // slow request must end with its whole body before that manager may go.
    void resetWaitsForRunningRequests()
    {
        routeSlow(*m_server, "/slow", 300, "{\"slow\":1}");
        NetworkAccessManager manager;
        QNetworkRequest slowRequest = requestTo(m_server->url("/slow"));
        QNetworkReply* running = manager.get(slowRequest, 0);
        QPointer<QNetworkAccessManager> oldInner(qobject_cast<QNetworkAccessManager*>(running->parent()));
        QNetworkRequest refused = requestTo(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(refusingPort())));
        // Dies with the retired manager, like every reply still parented to it.
        QPointer<QNetworkReply> failed(manager.get(refused, 0));
        // The refusal comes well before the slow answer, which takes 300 ms, so the replacement
        // happens while that request is open.
        QVERIFY(finishes(failed));
        // Gives a deletion that comes too early the time to show itself, while the slow request is
        // still waiting for its answer.
        QTest::qWait(50);
        QVERIFY(!oldInner.isNull());
        QVERIFY(finishes(running));
        // Read before the event loop runs again, because the retired manager takes this reply with
        // it when it goes.
        QCOMPARE(NetworkAccessManager::extractReplyContent(running), QByteArray("{\"slow\":1}"));
        QTRY_VERIFY(oldInner.isNull());
        QVERIFY(failed.isNull());
    }

    // The same kind of failure that causes one RESETUP line above must cause none once the switch
    // is off. The switch is set before the request, since the failure is handled later, in the
    // event loop.
    void resetCanBeSwitchedOff()
    {
        MessageLog log("velomira.network");
        NetworkAccessManager manager;
        manager.resetOnNetworkError = false;
        QNetworkRequest refused = requestTo(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(refusingPort())));
        QScopedPointer<QNetworkReply> failed(manager.get(refused, 0));
        QVERIFY(finishes(failed.get()));
        QCOMPARE(log.count(QStringLiteral("RESETUP")), 0);
    }

    // A server whose certificate is not accepted must end the request. The manager passes the
    // errors on through its own sslErrors signal but does not continue the connection.
    void certificateErrorsFailTheRequest()
    {
        // Declared before the server, so the folder outlives it.
        QTemporaryDir folder;
        const auto identity = velomira::test::FakeTlsIdentity::create(folder.path());
        if (!identity)
            QSKIP("openssl is not available");
        FakeHttpServer tls;
        QVERIFY(tls.listen(identity));
        tls.route("GET", "/", FakeHttpResponse::json("{}"));
        NetworkAccessManager manager;
        QSignalSpy spy(&manager, &NetworkAccessManager::sslErrors);
        QNetworkRequest request = requestTo(tls.url("/"));
        QScopedPointer<QNetworkReply> reply(manager.get(request, 0));
        QVERIFY(finishes(reply.get()));
        // This is the code an abort leaves, not the one for a failed handshake, so it shows that
        // the manager itself stopped the request.
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(NetworkAccessManager::extractReplyContent(reply.get()), QByteArray());
    }

    // A 302 that names no target still yields its body, while a 404 yields nothing and logs a
    // line, although the server sends the same body in all rows.
    void extractReplyContent_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("errorLine");
        QTest::newRow("200") << 200 << QByteArray("body") << false;
        QTest::newRow("302 without location") << 302 << QByteArray("body") << false;
        QTest::newRow("404") << 404 << QByteArray() << true;
    }

    void extractReplyContent()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, expected);
        QFETCH(bool, errorLine);
        m_server->route("GET", "/c", FakeHttpResponse::withStatus(status, "body"));
        MessageLog log("velomira.network");
        NetworkAccessManager manager;
        QNetworkRequest request = requestTo(m_server->url("/c"));
        // Keeps the redirect status as the final one, so that the 302 row tests the extraction and
        // not the following of redirects.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QScopedPointer<QNetworkReply> reply(manager.get(request, 0));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(NetworkAccessManager::extractReplyContent(reply.get()), expected);
        QCOMPARE(log.has(QStringLiteral("occurred when trying to extract reply from")), errorLine);
    }

    // The manager refuses an answer that outgrows its limit, whether the
    // length is announced or only shows while it arrives.
    void answerSizeLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("refused");
        // The test sets the limit to 64 * 1024 = 65536 bytes. With the two bytes of "{}" the
        // bodies are 4002 and 400002 bytes long, clearly on either side of it.
        QTest::newRow("within, announced") << 4000 << true << false;
        QTest::newRow("over, announced") << 400000 << true << true;
        QTest::newRow("within, length unknown") << 4000 << false << false;
        QTest::newRow("over, length unknown") << 400000 << false << true;
    }

    void answerSizeLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, announced);
        QFETCH(bool, refused);
        // Spaces before a JSON value are allowed, so the body stays valid JSON at every size.
        FakeHttpResponse answer = FakeHttpResponse::json(QByteArray(size, ' ') + "{}");
        // With no length announced, the end of the body shows only when the connection closes. The
        // manager then has to count the bytes as they arrive.
        answer.lengthByClose = !announced;
        m_server->route("GET", "/big", answer);
        MessageLog log("velomira.network");
        NetworkAccessManager manager;
        velomira::util::NetworkPolicy policy;
        policy.answerSizeLimit = 64 * 1024;
        manager.setPolicy(policy);
        QNetworkRequest request = requestTo(m_server->url("/big"));
        QScopedPointer<QNetworkReply> reply(manager.get(request, 0));
        QVERIFY(finishes(reply.get()));
        // An answer that arrived whole before the abort took counts as refused all the same.
        QCOMPARE(NetworkAccessManager::isRefused(reply.get()), refused);
        QCOMPARE(log.count(QStringLiteral("bytes -- refused")), refused ? 1 : 0);
        // A refused answer reads as empty, even though part of it may have been received.
        QCOMPARE(NetworkAccessManager::extractReplyContent(reply.get()).size(), refused ? 0 : size + 2);
    }

    // A redirect is followed on the request's own origin and to the origins
    // the policy names; any other ends the request without a request to the target.
    void redirectsFollowThePolicy_data()
    {
        // Qt Test calls this slot before init() creates the server for a row, so the port is not
        // known yet. The %1 keeps its place until the test fills it in.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        QTest::newRow("same origin") << "/allowed" << true;
        QTest::newRow("named origin") << "http://localhost:%1/allowed" << true;
        QTest::newRow("another origin") << "http://127.0.0.2:%1/allowed" << false;
    }

    void redirectsFollowThePolicy()
    {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        // A target with a leading slash is a path on this server. The others are whole addresses
        // that differ only in the host: the policy names localhost but not 127.0.0.2.
        const QUrl to = target.startsWith(QLatin1Char('/')) ? m_server->url(target)
                                                            : QUrl(target.arg(m_server->port()));
        FakeHttpResponse redirect = FakeHttpResponse::withStatus(302);
        redirect.headers.append({"Location", to.toEncoded()});
        m_server->route("GET", "/start", redirect);
        m_server->route("GET", "/allowed", FakeHttpResponse::json("{\"at\": \"allowed\"}"));
        NetworkAccessManager manager;
        velomira::util::NetworkPolicy policy;
        policy.redirectOrigins = {QUrl(QStringLiteral("http://localhost:%1").arg(m_server->port()))};
        manager.setPolicy(policy);
        QNetworkRequest request = requestTo(m_server->url("/start"));
        QScopedPointer<QNetworkReply> reply(manager.get(request, 0));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error() == QNetworkReply::NoError, followed);
        QCOMPARE(NetworkAccessManager::isRefused(reply.get()), !followed);
        // The server's own record shows whether the target was asked, which the reply's error
        // alone could not prove.
        QCOMPARE(m_server->requests("/allowed").size(), followed ? 1 : 0);
        if (followed)
            QCOMPARE(reply->readAll(), QByteArray("{\"at\": \"allowed\"}"));
    }

    // A redirect loop, to the same address or through another, ends as a
    // refusal once it comes back, and a chain longer than the limit ends
    // within it; neither finishes as an answer. (The network layer gives up
    // on a chain of more than two redirects by itself, after sending its
    // last request again a few times, without an error but with no final
    // status either: that is refused as well.)
    void redirectLoopsEndWithinTheLimit_data()
    {
        QTest::addColumn<QStringList>("hops"); // each path redirects to the next, the last to the first
        QTest::addColumn<QString>("why");
        // Longer chains may be stopped by any of three rules, depending on which one takes effect
        // first, so these rows accept each of the three reasons.
        const QString anyEnd =
            QStringLiteral("^redirects in a loop|^redirects more than|^ended without a final status");
        QTest::newRow("to itself") << QStringList{"/a"} << "^redirects in a loop";
        QTest::newRow("through another address") << QStringList{"/a", "/b"} << "^redirects in a loop";
        QTest::newRow("through three") << QStringList{"/a", "/b", "/c"} << anyEnd;
        QTest::newRow("longer than the limit")
            << QStringList{"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i"} << anyEnd;
    }

    void redirectLoopsEndWithinTheLimit()
    {
        QFETCH(QStringList, hops);
        QFETCH(QString, why);
        for (qsizetype i = 0; i < hops.size(); ++i) {
            FakeHttpResponse redirect = FakeHttpResponse::withStatus(302);
            // Past the end of the list value() returns its default, the first path, and this
            // closes the ring. With /a and /b, index 0 leads to /b and index 1 back to /a; a
            // single path leads to itself.
            redirect.headers.append({"Location", m_server->url(hops.value(i + 1, hops.first())).toEncoded()});
            m_server->route("GET", hops.at(i), redirect);
        }
        MessageLog log("velomira.network");
        NetworkAccessManager manager;
        QNetworkRequest request = requestTo(m_server->url(hops.first()));
        QScopedPointer<QNetworkReply> reply(manager.get(request, 0));
        // The spy is attached before the event loop runs, so it counts every hop.
        QSignalSpy redirected(reply.get(), &QNetworkReply::redirected);
        QVERIFY(finishes(reply.get()));
        QVERIFY(NetworkAccessManager::isRefused(reply.get()));
        const QString refusal = velomira::util::NetworkPolicy::refusal(reply.get());
        QVERIFY2(refusal.contains(QRegularExpression(why)), qPrintable(refusal));
        QVERIFY(NetworkAccessManager::extractReplyContent(reply.get()).isEmpty());
        // The hop refused is the last one seen.
        QVERIFY(redirected.size() <= manager.policy().maxRedirects + 1);
        // However many hops there were, the refusal is logged once.
        QCOMPARE(log.count(QStringLiteral("-- refused")), 1);
    }

    // Besides the progress floor, every request has a deadline: a base, and
    // a second more for every so many bytes it moved. An answer dripping
    // just above the floor ends soon after the base, an upload whose answer
    // drips too; a steady transfer that takes longer than the base ends whole.
    void wholeRequestDeadline_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("uploadBytes");
        QTest::addColumn<int>("answerBytes");
        QTest::addColumn<int>("bytesPerStep"); // every 100 ms
        QTest::addColumn<bool>("refused");
        // Ten bytes every 100 ms would need 300 seconds for 30000 bytes. So few bytes add almost
        // nothing to the base of one second, so the request is refused shortly after it.
        QTest::newRow("JSON answer at 100 bytes a second") << QByteArray("GET") << 0 << 30000 << 10 << true;
        // The upload counts as moved bytes: 204800 / 262144 adds about 0.8 seconds, which puts the
        // end near 1.8 seconds.
        QTest::newRow("upload whose answer drips") << QByteArray("POST") << 200 * 1024 << 30000 << 10 << true;
        // 6144 KB in steps of 300 KB take 21 steps, about two seconds. Every second of transfer
        // earns more than ten further seconds, so the deadline stays out of reach.
        QTest::newRow("steady download longer than the base")
            << QByteArray("GET") << 0 << 6 * 1024 * 1024 << 300 * 1024 << false;
    }

    void wholeRequestDeadline()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, uploadBytes);
        QFETCH(int, answerBytes);
        QFETCH(int, bytesPerStep);
        QFETCH(bool, refused);
        // The "{}" takes two bytes, so the body is exactly answerBytes long.
        FakeHttpResponse answer = FakeHttpResponse::json(QByteArray(answerBytes - 2, ' ') + "{}");
        answer.trickleIntervalMs = 100;
        answer.trickleBytes = bytesPerStep;
        m_server->route(method, "/drip", answer);
        NetworkAccessManager manager;
        // The program's progress floor (which 100 bytes a second passes); a
        // short base and a high rate keep the test short.
        velomira::util::NetworkPolicy policy;
        policy.requestDeadline = std::chrono::milliseconds(1000);
        policy.deadlineBytesPerSecond = 256 * 1024;
        manager.setPolicy(policy);
        QNetworkRequest request = requestTo(m_server->url("/drip"));
        // No timeout is passed, so a refusal here can only come from the policy.
        QScopedPointer<QNetworkReply> reply(method == "GET" ? manager.get(request, 0)
                                                            : manager.post(request, QByteArray(uploadBytes, 'F'), 0));
        qint64 received = 0;
        // Takes the data out as it arrives. The sum therefore has to be kept here, since the reply
        // holds nothing more to read at the end.
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] { received += reply->readAll().size(); });
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(NetworkAccessManager::isRefused(reply.get()), refused);
        if (refused) {
            QVERIFY(
                velomira::util::NetworkPolicy::refusal(reply.get()).startsWith(QLatin1String("did not end within")));
            QVERIFY(received < answerBytes);
        } else {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(received, qint64(answerBytes));
        }
        // The upload reached the server whole, so the deadline struck while the answer was
        // dripping and not during the upload.
        if (uploadBytes > 0)
            QCOMPARE(m_server->requests("/drip").first().body.size(), uploadBytes);
    }

private:
    // Owned here and replaced by init(), so no test may keep a pointer to it beyond its own run.
    std::unique_ptr<FakeHttpServer> m_server;
};

QTEST_GUILESS_MAIN(TestNetworkAccessManager)
#include "tst_networkaccessmanager.moc"
