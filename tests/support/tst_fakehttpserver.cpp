#include "tests/support/fakehttpserver.h"
#include "tests/support/setuprequirement.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

using namespace velomira::test;

class TestFakeHttpServer : public QObject
{
    Q_OBJECT

private:
    QNetworkAccessManager m_manager;

    QNetworkReply* finished(QNetworkReply* reply)
    {
        if (!reply->isFinished()) {
            QSignalSpy spy(reply, &QNetworkReply::finished);
            spy.wait(20000);
        }
        return reply;
    }

private slots:
    void routesAndRecording()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.route("GET", "/a", FakeHttpResponse::json(R"({"x":1})"));
        server.route("PUT", "/b", [](const FakeHttpRequest& request) {
            return FakeHttpResponse::withStatus(201, "got " + request.body);
        });

        std::unique_ptr<QNetworkReply> a(finished(m_manager.get(QNetworkRequest(server.url("/a?k=v%20w")))));
        QCOMPARE(a->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(a->readAll(), QByteArray(R"({"x":1})"));

        QNetworkRequest put(server.url("/b"));
        put.setRawHeader("X-Test", "yes");
        std::unique_ptr<QNetworkReply> b(finished(m_manager.put(put, QByteArray("payload"))));
        QCOMPARE(b->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(b->readAll(), QByteArray("got payload"));

        std::unique_ptr<QNetworkReply> c(finished(m_manager.get(QNetworkRequest(server.url("/missing")))));
        QCOMPARE(c->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

        QCOMPARE(server.requestCount(), 3);
        const FakeHttpRequest first = server.requests().first();
        QCOMPARE(first.method, QByteArray("GET"));
        QCOMPARE(first.path, QStringLiteral("/a"));
        QCOMPARE(first.query.queryItemValue("k"), QStringLiteral("v w"));
        QCOMPARE(server.requests("/b").first().header("X-TEST"), QByteArray("yes"));
        QCOMPARE(server.requests("/b").first().body, QByteArray("payload"));
    }

    void ranges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::newRow("none") << QByteArray() << 200 << QByteArray("0123456789") << QByteArray();
        QTest::newRow("middle") << QByteArray("bytes=2-4") << 206 << QByteArray("234") << QByteArray("bytes 2-4/10");
        QTest::newRow("open end") << QByteArray("bytes=7-") << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
        QTest::newRow("suffix") << QByteArray("bytes=-2") << 206 << QByteArray("89") << QByteArray("bytes 8-9/10");
        QTest::newRow("past end") << QByteArray("bytes=10-") << 416 << QByteArray() << QByteArray("bytes */10");
    }
    void ranges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeHttpResponse video = FakeHttpResponse::ok("0123456789");
        video.acceptRanges = true;
        server.route("GET", "/video.mp4", video);
        QNetworkRequest request(server.url("/video.mp4"));
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        std::unique_ptr<QNetworkReply> reply(finished(m_manager.get(request)));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->readAll(), body);
        QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
    }

    void stallAndDelay()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeHttpResponse stalled;
        stalled.stall = true;
        server.route("GET", "/stall", stalled);
        FakeHttpResponse partial = FakeHttpResponse::ok("abcdef");
        partial.stallAfterBytes = 2;
        server.route("GET", "/partial", partial);
        FakeHttpResponse late = FakeHttpResponse::ok("late");
        late.delayMs = 50;
        server.route("GET", "/late", late);

        QNetworkRequest stallRequest(server.url("/stall"));
        stallRequest.setTransferTimeout(200);
        std::unique_ptr<QNetworkReply> s(finished(m_manager.get(stallRequest)));
        QCOMPARE(s->error(), QNetworkReply::OperationCanceledError);

        std::unique_ptr<QNetworkReply> p(m_manager.get(QNetworkRequest(server.url("/partial"))));
        QSignalSpy readyRead(p.get(), &QNetworkReply::readyRead);
        QVERIFY(readyRead.wait(10000));
        QCOMPARE(p->readAll(), QByteArray("ab"));
        QVERIFY(!p->isFinished());
        server.close();
        finished(p.get());
        // Whether the network layer calls the cut an error varies by run; that the rest never comes does not.
        QVERIFY(p->isFinished());
        QCOMPARE(p->readAll(), QByteArray());

        FakeHttpServer second;
        QVERIFY(second.listen());
        second.route("GET", "/late", late);
        std::unique_ptr<QNetworkReply> l(finished(m_manager.get(QNetworkRequest(second.url("/late")))));
        QCOMPARE(l->readAll(), QByteArray("late"));
    }

    // A trickle in steps of several bytes, and a chunked body sent as
    // written, arrive whole.
    void trickleAndChunks()
    {
        FakeHttpServer server;
        QVERIFY(server.listen());
        FakeHttpResponse trickle = FakeHttpResponse::ok("0123456789");
        trickle.trickleIntervalMs = 10;
        trickle.trickleBytes = 4;
        server.route("GET", "/trickle", trickle);
        FakeHttpResponse chunked = FakeHttpResponse::json("2\r\n{}\r\n3\r\n[1]\r\n0\r\n\r\n");
        chunked.chunked = true;
        server.route("GET", "/chunked", chunked);

        std::unique_ptr<QNetworkReply> t(m_manager.get(QNetworkRequest(server.url("/trickle"))));
        QByteArray received;
        connect(t.get(), &QNetworkReply::readyRead, this, [&] { received += t->readAll(); });
        finished(t.get());
        QCOMPARE(received, QByteArray("0123456789"));

        std::unique_ptr<QNetworkReply> c(finished(m_manager.get(QNetworkRequest(server.url("/chunked")))));
        QCOMPARE(c->error(), QNetworkReply::NoError);
        QCOMPARE(c->rawHeader("Transfer-Encoding"), QByteArray("chunked"));
        QCOMPARE(c->readAll(), QByteArray("{}[1]"));
    }

    void tls()
    {
        QTemporaryDir dir;
        const auto identity = FakeTlsIdentity::create(dir.path());
        VELOMIRA_REQUIRE_SETUP(identity, "openssl is not available");
        FakeHttpServer server;
        QVERIFY(server.listen(identity));
        server.route("GET", "/secure", FakeHttpResponse::ok("secret"));
        QCOMPARE(server.url("/secure").scheme(), QStringLiteral("https"));

        // Without the test CA the client refuses the server. (Its own manager:
        // a manager keeps the failed connection's state for the host.)
        QNetworkAccessManager strict;
        std::unique_ptr<QNetworkReply> refused(finished(strict.get(QNetworkRequest(server.url("/secure")))));
        QCOMPARE(refused->error(), QNetworkReply::SslHandshakeFailedError);

        QNetworkRequest request(server.url("/secure"));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(identity->caCertificate);
        request.setSslConfiguration(configuration);
        std::unique_ptr<QNetworkReply> reply(finished(m_manager.get(request)));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("secret"));
    }
};

QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "tst_fakehttpserver.moc"
