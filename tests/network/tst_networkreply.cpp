/*
 * Checks how NetworkReply turns the end of a QNetworkReply into one outcome: a success or error
 * handler followed by finished, or abandoned when the inner reply is destroyed early. The tests
 * wrap replies from a real NetworkAccessManager in a ProbeReply and let the event loop run until a
 * signal arrives. The limits on JSON nesting are tested both directly on parseServiceJson() and
 * through a reply. init() gives each run a new server and a new manager.
 */
#include "network/networkaccessmanager.h"
#include "network/networkreply.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/web/messagelog.h"

#include <QJsonObject>
#include <QJsonParseError>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using velomira::network::NetworkAccessManager;
using velomira::network::NetworkReply;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::test::MessageLog;

namespace {

// Notes which handler ran and what the JSON reading gave.
class ProbeReply : public NetworkReply
{
public:
    using NetworkReply::NetworkReply;
    // Stays empty as long as neither handler has run.
    QString handler;
    QJsonDocument document;
    // Starts with a recognisable value, so a test can tell whether reading the JSON wrote to it.
    QJsonParseError parseError{-1, QJsonParseError::MissingObject};

protected:
    void onSuccess() override
    {
        handler = QStringLiteral("success");
        // The body is read inside the handler, so the document is in place when finished reaches
        // the test.
        document = readJsonContent(&parseError);
    }
    void onError() override
    {
        handler = QStringLiteral("error");
        // The base handler still runs, so the probe adds its note without replacing the normal
        // error handling.
        NetworkReply::onError();
    }
};

} // namespace

class TestNetworkReply : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
        m_manager = std::make_unique<NetworkAccessManager>();
    }

    // Status 0 stands for a connection that is refused, and an empty logEnd means that the log is
    // not checked.
    void outcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("logEnd");
        QTest::newRow("200") << 200 << "success" << true << QString();
        QTest::newRow("201") << 201 << "success" << true << QString();
        // The handler and statusOk() answer different questions: a 304 is no failure, but it is
        // outside what statusOk() accepts.
        QTest::newRow("304 runs the success handler but is not ok") << 304 << "success" << false << QString();
        QTest::newRow("404") << 404 << "error" << false << "failed \"with status code 404\"";
        QTest::newRow("500") << 500 << "error" << false << "failed \"with status code 500\"";
        QTest::newRow("refused") << 0 << "error" << false << "failed \"\"";
    }

    void outcome()
    {
        QFETCH(int, status);
        QFETCH(QString, handler);
        QFETCH(bool, ok);
        QFETCH(QString, logEnd);
        QUrl url = m_server->url("/r");
        if (status == 0) {
            // The probe closes at the end of this block, before the request is sent, so nothing
            // listens on its port any more.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            url.setPort(probe.serverPort());
        } else {
            // A 304 answer has no body under HTTP, so only the other rows send one.
            m_server->route("GET", "/r", FakeHttpResponse::withStatus(status, status == 304 ? QByteArray() : "{}"));
        }
        MessageLog log("velomira.network");
        QNetworkRequest request(url);
        ProbeReply reply(m_manager->get(request, 0));
        QSignalSpy finished(&reply, &NetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply.handler, handler);
        QCOMPARE(reply.statusCode(), status);
        QCOMPARE(reply.statusOk(), ok);
        if (!logEnd.isEmpty())
            QVERIFY2(log.has(logEnd), qPrintable(log.all()));
        // Leaves time for a second finished signal, which would make the count below fail.
        QTest::qWait(20);
        QCOMPARE(finished.size(), 1);
    }

    // Brackets inside strings, escaped quotes and all, do not nest.
    void deeplyNestedAnswersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("parsed");
        // For a depth of 3 this gives [[[]]].
        const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
        QTest::newRow("64 levels") << nested(velomira::network::MaxJsonDepth) << true;
        QTest::newRow("65 levels") << nested(velomira::network::MaxJsonDepth + 1) << false;
        // 40 arrays, one object and 30 more arrays make 71 levels. Each run of arrays alone stays
        // below 64, so the count has to carry on through the object.
        QTest::newRow("objects and arrays count alike")
            << QByteArray(40, '[') + QByteArray("{\"a\":") + QByteArray(30, '[') + QByteArray(30, ']') + "}"
                   + QByteArray(40, ']')
            << false;
        // The string holds 200 brackets, an escaped quote and more brackets. Taking the escaped
        // quote for the end of the string would count what follows; the real depth is 1.
        QTest::newRow("brackets in strings")
            << QByteArray("{\"text\": \"") + QByteArray(200, '[') + QByteArray("\\\" [[{{\"}") << true;
    }

    void deeplyNestedAnswersAreRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, parsed);
        // Starts without an error, so DeepNesting can only have been set by the parser.
        QJsonParseError error{-1, QJsonParseError::NoError};
        const QJsonDocument document = velomira::network::parseServiceJson(body, &error);
        QCOMPARE(!document.isNull(), parsed);
        QCOMPARE(error.error == QJsonParseError::DeepNesting, !parsed);

        // Through a reply, such an answer reads as no document at all.
        m_server->route("GET", "/nested", FakeHttpResponse::json(body));
        QNetworkRequest request(m_server->url("/nested"));
        ProbeReply reply(m_manager->get(request, 0));
        QSignalSpy finished(&reply, &NetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(!reply.document.isNull(), parsed);
    }

    void emptyBodyGivesNullDocumentAndKeepsParseError()
    {
        m_server->route("GET", "/e", FakeHttpResponse::withStatus(200));
        QNetworkRequest request(m_server->url("/e"));
        ProbeReply reply(m_manager->get(request, 0));
        QSignalSpy finished(&reply, &NetworkReply::finished);
        QVERIFY(finished.wait());
        QVERIFY(reply.document.isNull());
        // The starting value is still there: with an empty body there is nothing to parse, and the
        // error is left untouched.
        QCOMPARE(reply.parseError.error, QJsonParseError::MissingObject);
    }

    // A reply built on nullptr still has to emit finished, but from the event loop, so that its
    // creator has time to connect. No handler runs, and the status stays 0.
    void errorReplyFinishesLater()
    {
        ProbeReply reply(nullptr);
        QSignalSpy finished(&reply, &NetworkReply::finished);
        QCOMPARE(finished.size(), 0);
        QVERIFY(finished.wait());
        QCOMPARE(finished.size(), 1);
        QVERIFY(reply.handler.isEmpty());
        QVERIFY(!reply.statusOk());
        QCOMPARE(reply.statusCode(), 0);
        // Must be callable although there is no inner reply to stop.
        reply.abort();
    }

    void destroyedWhileRunningIsAbandoned()
    {
        ProbeReply reply(stalledRequest());
        QSignalSpy finished(&reply, &NetworkReply::finished);
        QSignalSpy abandoned(&reply, &NetworkReply::abandoned);
        QTest::qWait(50);
        // The signal is sent during the deletion itself, as the count is checked before any event
        // runs.
        delete reply.reply();
        QCOMPARE(abandoned.size(), 1);
        QVERIFY(reply.reply() == nullptr);
        // Neither a late finished nor a second abandoned may follow.
        QTest::qWait(50);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(abandoned.size(), 1);
    }

    void destroyedAfterFinishedEmitsNothing()
    {
        m_server->route("GET", "/ok", FakeHttpResponse::json("{\"a\":1}"));
        QNetworkRequest request(m_server->url("/ok"));
        ProbeReply reply(m_manager->get(request, 0));
        QSignalSpy finished(&reply, &NetworkReply::finished);
        QSignalSpy abandoned(&reply, &NetworkReply::abandoned);
        QVERIFY(finished.wait());
        QCOMPARE(reply.document.object().value("a").toInt(), 1);
        // The outcome has already been reported, so losing the inner reply now must stay silent.
        delete reply.reply();
        QCOMPARE(abandoned.size(), 0);
        QCOMPARE(finished.size(), 1);
    }

    void abortTakesFailurePath()
    {
        ProbeReply reply(stalledRequest());
        QSignalSpy finished(&reply, &NetworkReply::finished);
        QTest::qWait(50);
        // An abort by the caller is treated like any other failure: the error handler runs and
        // finished follows once.
        reply.abort();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(reply.handler, QStringLiteral("error"));
    }

    void timingSummaryCountsBytes()
    {
        m_server->route("GET", "/body", FakeHttpResponse::ok(QByteArray(5000, 'x')));
        QNetworkRequest request(m_server->url("/body"));
        ProbeReply reply(m_manager->get(request, 0));
        // No event has run since get(), so no headers can have arrived and the time is still below
        // one second.
        QVERIFY(reply.timingSummary().startsWith(QStringLiteral("no response headers after 0.")));
        QSignalSpy finished(&reply, &NetworkReply::finished);
        QVERIFY(finished.wait());
        // Integer kilobytes: 5000 bytes are 4 KB.
        QVERIFY2(reply.timingSummary().startsWith(QStringLiteral("server ")), qPrintable(reply.timingSummary()));
        // 5000 / 1024 is 4.88, cut to 4. Counted in thousands it would be 5.
        QVERIFY2(reply.timingSummary().endsWith(QStringLiteral("s, 4 KB of 4 KB")), qPrintable(reply.timingSummary()));
    }

private:
    // A request the server never answers.
    QNetworkReply* stalledRequest()
    {
        FakeHttpResponse stall;
        stall.stall = true;
        m_server->route("GET", "/stall", stall);
        QNetworkRequest request(m_server->url("/stall"));
        // The local request may go out of scope here, because a QNetworkReply keeps its own copy.
        return m_manager->get(request, 0);
    }

    std::unique_ptr<FakeHttpServer> m_server;
    // Declared after the server and so destroyed before it, which ends open requests while their
    // server still exists.
    std::unique_ptr<NetworkAccessManager> m_manager;
};

QTEST_GUILESS_MAIN(TestNetworkReply)
#include "tst_networkreply.moc"
