#include "tests/support/fakehttpserver.h"
#include "tests/support/hostileservices.h"
#include "tests/support/knownfault.h"
#include "tests/support/peakmemory.h"
#include "tests/support/testenvironment.h"
#include "util/net/networkpolicy.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using velomira::test::HostileServices;
using velomira::test::peakKiB;
using velomira::test::resetPeakKiB;
using velomira::util::NetworkPolicy;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A reply that plays back an answer's head, its body and its end as the
// network layer would report them, however the connection really ended.
class ScriptedReply : public QNetworkReply
{
public:
    ScriptedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
    }

    void answer(int status, const Headers& headers)
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        for (const auto& [name, value] : headers)
            setRawHeader(name, value);
        emit metaDataChanged();
    }
    void deliver(const QByteArray& bytes)
    {
        m_body += bytes;
        emit downloadProgress(m_body.size() + m_read, -1);
        emit readyRead();
    }
    void redirect(const QUrl& to)
    {
        setAttribute(QNetworkRequest::RedirectionTargetAttribute, to);
        emit redirected(to);
        // The next hop brings a head of its own.
        setHeader(QNetworkRequest::ContentLengthHeader, QVariant());
        m_read = 0;
        m_body.clear();
    }
    void end(QNetworkReply::NetworkError error)
    {
        if (error != NoError)
            setError(error, QStringLiteral("ended"));
        const QVariant length = header(QNetworkRequest::ContentLengthHeader);
        emit downloadProgress(m_body.size() + m_read, length.isValid() ? length.toLongLong() : -1);
        setFinished(true);
        emit finished();
    }

    void abort() override {}
    qint64 bytesAvailable() const override { return m_body.size() + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_body.size());
        memcpy(data, m_body.constData(), size_t(n));
        m_body.remove(0, n);
        m_read += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

} // namespace

// The policy as the clients without an access manager of their own use it
// (update feed, map tiles, pictures): a plain network access manager.
class TestNetworkPolicy : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    HostileServices m_hostile;

private slots:
    void initTestCase()
    {
        QVERIFY(m_hostile.start());
    }

    void redirectDecisions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("credential");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("same origin") << "https://a.example/x" << "https://a.example:443/y" << QByteArray("Authorization") << true;
        QTest::newRow("named origin") << "https://a.example/x" << "https://b.example/y" << QByteArray() << true;
        QTest::newRow("named host, other port") << "https://a.example/x" << "https://b.example:8443/y" << QByteArray() << false;
        QTest::newRow("named origin, with token") << "https://a.example/x" << "https://b.example/y" << QByteArray("Authorization") << false;
        QTest::newRow("named origin, with cookie") << "https://a.example/x" << "https://b.example/y" << QByteArray("Cookie") << false;
        QTest::newRow("named origin, with API key") << "https://a.example/x" << "https://b.example/y" << QByteArray("X-Velomira-Api-Key") << false;
        QTest::newRow("unnamed origin") << "https://a.example/x" << "https://c.example/y" << QByteArray() << false;
        QTest::newRow("https to http, same host") << "https://a.example/x" << "http://a.example/y" << QByteArray() << false;
        QTest::newRow("https to loopback http") << "https://127.0.0.1:4000/x" << "http://127.0.0.1:4000/y" << QByteArray() << false;
        QTest::newRow("loopback http, same origin") << "http://127.0.0.1:4000/x" << "http://127.0.0.1:4000/y" << QByteArray("Authorization") << true;
        QTest::newRow("loopback http, another host") << "http://127.0.0.1:4000/x" << "http://127.0.0.2:4000/y" << QByteArray("Authorization") << false;
        QTest::newRow("http elsewhere") << "http://a.example/x" << "http://a.example/y" << QByteArray() << false;
        QTest::newRow("file") << "https://a.example/x" << "file:///etc/hostname" << QByteArray() << false;
        QTest::newRow("user information") << "https://rider:secret@a.example/x" << "https://b.example/y" << QByteArray() << false;
    }

    void redirectDecisions()
    {
        QFETCH(QString, from);
        QFETCH(QString, target);
        QFETCH(QByteArray, credential);
        QFETCH(bool, allowed);
        NetworkPolicy policy;
        policy.redirectOrigins = {QUrl(QStringLiteral("https://b.example"))};
        QNetworkRequest request{QUrl(from)};
        if (!credential.isEmpty())
            request.setRawHeader(credential, "secret");
        QCOMPARE(policy.allowsRedirect(request, QUrl(target)), allowed);
    }

    void hostileServices_data()
    {
        HostileServices::addCases();
    }

    void hostileServices()
    {
        QFETCH(int, hostile);
        const HostileServices::Case given = m_hostile.arm(hostile);
        if (given.endlessHead && !NetworkPolicy::watchesHeads())
            VELOMIRA_KNOWN_FAULT("only the deadline ends an answer whose head does not end");
        m_hostile.clearRequests();
        NetworkPolicy policy;
        policy.answerSizeLimit = 4 * 1024 * 1024;
        if (given.timed) {
            policy.progressInterval = std::chrono::milliseconds(300);
            policy.minimumBytesPerInterval = 64;
            policy.requestDeadline = std::chrono::milliseconds(1000);
        }
        QNetworkAccessManager manager;
        QNetworkRequest request(m_hostile.hostileUrl(given.origin));
        request.setRawHeader("Cookie", "session=secret");
        std::unique_ptr<QNetworkReply> reply(policy.get(manager, request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_hostile.strayRequests(), 0);
        switch (given.expect) {
        case HostileServices::Refused:
            QVERIFY(NetworkPolicy::isRefused(reply.get()));
            QVERIFY(NetworkPolicy::errorText(reply.get()).startsWith(QLatin1String("The answer ")));
            break;
        case HostileServices::Failed:
            QVERIFY(reply->error() != QNetworkReply::NoError);
            break;
        case HostileServices::Unreadable:
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            break;
        case HostileServices::Followed:
            QCOMPARE(reply->readAll(), QByteArray("{\"id\": 7}"));
            QCOMPARE(m_hostile.server(given.origin).requests(QStringLiteral("/landing")).first().header("cookie"),
                     QByteArray("session=secret"));
            break;
        }
    }

    // The network layer now and then ends a reply whose connection was
    // reset without an error, with only part of the announced body.
    void wholeAnswer_data()
    {
        QTest::addColumn<bool>("head");
        QTest::addColumn<int>("status");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("redirectBody");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("refusal");
        const Headers six{{"Content-Length", "6"}};
        const QString short2 = QStringLiteral("ended after 2 of the 6 bytes it announced");
        QTest::newRow("cut short") << false << 200 << six << QByteArray() << QByteArray("ab")
                                   << int(QNetworkReply::NoError) << short2;
        QTest::newRow("nothing of it") << false << 200 << six << QByteArray() << QByteArray()
                                       << int(QNetworkReply::NoError)
                                       << QStringLiteral("ended after 0 of the 6 bytes it announced");
        QTest::newRow("whole") << false << 200 << six << QByteArray() << QByteArray("abcdef")
                               << int(QNetworkReply::NoError) << QString();
        QTest::newRow("part, whole") << false << 206
                                     << Headers{{"Content-Length", "3"}, {"Content-Range", "bytes 2-4/10"}}
                                     << QByteArray() << QByteArray("cde") << int(QNetworkReply::NoError) << QString();
        QTest::newRow("part, cut short") << false << 206
                                         << Headers{{"Content-Length", "3"}, {"Content-Range", "bytes 2-4/10"}}
                                         << QByteArray() << QByteArray("c") << int(QNetworkReply::NoError)
                                         << QStringLiteral("ended after 1 of the 3 bytes it announced");
        QTest::newRow("after a redirect's longer body, cut short")
            << false << 200 << six << QByteArray("moved elsewhere") << QByteArray("ab") << int(QNetworkReply::NoError)
            << short2;
        QTest::newRow("after a redirect, whole") << false << 200 << six << QByteArray("moved") << QByteArray("abcdef")
                                                 << int(QNetworkReply::NoError) << QString();
        QTest::newRow("head") << true << 200 << six << QByteArray() << QByteArray() << int(QNetworkReply::NoError)
                              << QString();
        QTest::newRow("not modified") << false << 304 << six << QByteArray() << QByteArray()
                                      << int(QNetworkReply::NoError) << QString();
        QTest::newRow("no content") << false << 204 << six << QByteArray() << QByteArray()
                                    << int(QNetworkReply::NoError) << QString();
        QTest::newRow("chunked") << false << 200 << Headers{{"Transfer-Encoding", "chunked"}} << QByteArray()
                                 << QByteArray("ab") << int(QNetworkReply::NoError) << QString();
        // The length is of the encoded bytes; what arrives is decoded.
        QTest::newRow("gzip") << false << 200 << Headers{{"Content-Length", "40"}, {"Content-Encoding", "gzip"}}
                              << QByteArray() << QByteArray("ab") << int(QNetworkReply::NoError) << QString();
        QTest::newRow("aborted by the caller") << false << 200 << six << QByteArray() << QByteArray("ab")
                                               << int(QNetworkReply::OperationCanceledError) << QString();
    }

    void wholeAnswer()
    {
        QFETCH(bool, head);
        QFETCH(int, status);
        QFETCH(Headers, headers);
        QFETCH(QByteArray, redirectBody);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        QFETCH(QString, refusal);
        NetworkPolicy policy;
        const QUrl url(QStringLiteral("http://127.0.0.1:4000/ride"));
        QNetworkRequest request(url);
        // A part is the answer to a request for a part.
        if (status == 206)
            request.setRawHeader("Range", "bytes=2-4");
        policy.prepare(request);
        ScriptedReply reply(head ? QNetworkAccessManager::HeadOperation : QNetworkAccessManager::GetOperation, request);
        policy.guard(&reply);
        QByteArray read;
        connect(&reply, &QNetworkReply::readyRead, this, [&] { read += reply.readAll(); });
        if (!redirectBody.isEmpty()) {
            reply.answer(302, {{"Content-Length", QByteArray::number(redirectBody.size())}});
            reply.deliver(redirectBody);
            reply.redirect(url.resolved(QUrl(QStringLiteral("/elsewhere"))));
            read.clear();
        }
        reply.answer(status, headers);
        reply.deliver(body);
        reply.end(QNetworkReply::NetworkError(error));
        QCOMPARE(read, body);
        QCOMPARE(NetworkPolicy::refusal(&reply), refusal);
        QCOMPARE(NetworkPolicy::isRefused(&reply), !refusal.isEmpty());
        const auto expected =
            !refusal.isEmpty() ? QNetworkReply::RemoteHostClosedError : QNetworkReply::NetworkError(error);
        QCOMPARE(reply.error(), expected);
        if (!refusal.isEmpty())
            QCOMPARE(NetworkPolicy::errorText(&reply), QStringLiteral("The answer %1.").arg(refusal));
    }

    // Answers over a real connection: a whole chunked body, and a part to a
    // request for a part or for the whole.
    void answerEndsAsItShould_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<QByteArray>("extraHeader");
        QTest::addColumn<bool>("refused");
        const QByteArray json("{\"id\": 7}");
        QTest::newRow("chunked, whole") << QByteArray() << 200 << "9\r\n" + json + "\r\n0\r\n\r\n"
                                        << true << QByteArray() << false;
        QTest::newRow("part to a request for a part")
            << QByteArray("bytes=0-8") << 206 << json << false << QByteArray("bytes 0-8/20") << false;
        QTest::newRow("part to a request for the whole")
            << QByteArray() << 206 << json << false << QByteArray("bytes 0-8/20") << true;
    }

    void answerEndsAsItShould()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, chunked);
        QFETCH(QByteArray, extraHeader);
        QFETCH(bool, refused);
        velomira::test::FakeHttpServer server;
        QVERIFY(server.listen());
        velomira::test::FakeHttpResponse answer = velomira::test::FakeHttpResponse::withStatus(status, body);
        answer.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        if (!extraHeader.isEmpty())
            answer.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", extraHeader));
        answer.chunked = chunked;
        // The peer closes the connection after what it sent.
        answer.closeAfterBytes = body.size();
        server.route("GET", QStringLiteral("/answer"), answer);
        NetworkPolicy policy;
        QNetworkAccessManager manager;
        QNetworkRequest request(server.url(QStringLiteral("/answer")));
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        std::unique_ptr<QNetworkReply> reply(policy.get(manager, request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QVERIFY2(
            (reply->error() != QNetworkReply::NoError) == refused,
            qPrintable(QStringLiteral("%1 / %2").arg(int(reply->error())).arg(NetworkPolicy::errorText(reply.get()))));
        if (!refused)
            QCOMPARE(reply->readAll(), QByteArray("{\"id\": 7}"));
    }

    // A caller that reads the answer as it arrives and lifts the limit for
    // its request takes an answer of any size; without that it is refused
    // all the same.
    void streamedAnswer_data()
    {
        QTest::addColumn<bool>("limitLifted");
        QTest::newRow("limit lifted") << true;
        QTest::newRow("manager's limit") << false;
    }

    void streamedAnswer()
    {
        QFETCH(bool, limitLifted);
        constexpr qint64 size = 8 * 1024 * 1024;
        velomira::test::FakeHttpResponse large = velomira::test::FakeHttpResponse::ok({});
        large.generatedBodyBytes = size;
        m_hostile.server(HostileServices::Plain).route("GET", QStringLiteral("/large"), large);
        NetworkPolicy policy;
        policy.answerSizeLimit = 1024 * 1024;
        QNetworkAccessManager manager;
        QNetworkRequest request(m_hostile.server(HostileServices::Plain).url(QStringLiteral("/large")));
        if (limitLifted)
            request.setAttribute(NetworkPolicy::AnswerSizeLimitAttribute, qint64(0));
        std::unique_ptr<QNetworkReply> reply(policy.get(manager, request));
        qint64 read = 0;
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] { read += reply->readAll().size(); });
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(NetworkPolicy::isRefused(reply.get()), !limitLifted);
        if (limitLifted)
            QCOMPARE(read, size);
    }

    // A head that does not end is refused as it arrives, within a few
    // megabytes of the program's memory (the peak read from the kernel, reset
    // first), long before its server would stop by itself; a head as large
    // as the network layer reads is read as it was.
    void aHeadWithoutEndIsRefusedAsItArrives_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<int>("lines"); // of a head that ends; 0: one that does not
        QTest::newRow("a flood of header lines") << int(HostileServices::Plain) << false << 0;
        QTest::newRow("one header line without end") << int(HostileServices::Plain) << true << 0;
        QTest::newRow("a flood of header lines over https") << int(HostileServices::Secure) << false << 0;
        QTest::newRow("one header line without end over https") << int(HostileServices::Secure) << true << 0;
        QTest::newRow("a head of 250 KB that ends") << int(HostileServices::Plain) << false << 98;
        QTest::newRow("a head of 250 KB that ends, over https") << int(HostileServices::Secure) << false << 98;
    }

    void aHeadWithoutEndIsRefusedAsItArrives()
    {
        QFETCH(int, origin);
        QFETCH(bool, oneLine);
        QFETCH(int, lines);
        if (lines == 0 && !NetworkPolicy::watchesHeads())
            VELOMIRA_KNOWN_FAULT("only the deadline ends an answer whose head does not end");
        velomira::test::FakeHttpServer& server = m_hostile.server(HostileServices::Origin(origin));
        velomira::test::FakeHttpResponse answer = velomira::test::FakeHttpResponse::json("{\"id\": 9}");
        if (lines > 0) {
            for (int line = 0; line < lines; ++line)
                answer.headers.append({"X-Large-" + QByteArray::number(line), QByteArray(2500, 'a')});
        } else {
            answer.endlessHeadBytes = HostileServices::EndlessHeadBytes;
            answer.endlessHeadOneLine = oneLine;
        }
        server.route("GET", QStringLiteral("/head"), answer);
        const qint64 sentBefore = m_hostile.endlessHeadBytesSent();
        const qint64 peakBefore = resetPeakKiB();
        NetworkPolicy policy;
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(policy.get(manager, QNetworkRequest(server.url(QStringLiteral("/head")))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        if (lines > 0) {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll(), QByteArray("{\"id\": 9}"));
            QCOMPARE(reply->rawHeader("X-Large-0"), QByteArray(2500, 'a'));
            return;
        }
        QVERIFY2(NetworkPolicy::isRefused(reply.get()), qPrintable(reply->errorString()));
        QCOMPARE(NetworkPolicy::refusal(reply.get()),
                 QStringLiteral("sent a head of more than %1 bytes without ending it")
                     .arg(NetworkPolicy::DefaultHeadSizeLimit));
        // The server stopped where the client shut the connection, not at its own end.
        const qint64 sent = m_hostile.endlessHeadBytesSent() - sentBefore;
        QTRY_VERIFY_WITH_TIMEOUT(m_hostile.endlessHeadBytesSent() - sentBefore == sent, 1000);
        QVERIFY2(sent < HostileServices::EndlessHeadBytes / 4, qPrintable(QString::number(sent)));
        if (peakBefore >= 0) {
            const qint64 grownKiB = peakKiB() - peakBefore;
            QVERIFY2(grownKiB < 8 * 1024, qPrintable(QStringLiteral("the peak grew by %1 KiB").arg(grownKiB)));
        }
    }
};

QTEST_GUILESS_MAIN(TestNetworkPolicy)
#include "tst_networkpolicy.moc"
