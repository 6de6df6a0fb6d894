/*
 * Tests the live client end to end against a TLS WebSocket server running in the same process,
 * plus the clock offset calculation by itself. Each test gets a fresh server from init(), builds
 * its client through a factory, attaches signal spies and then calls connectToHost(). The client
 * works on its own thread, so results are awaited with spies or polled with QTRY macros. Where a
 * test must show that something did not happen, it sends a valid message afterwards and waits for
 * that one.
 */
#include "network/vmraliveclientimpl.h"
#include "tests/support/testenvironment.h"
#include "tests/support/websocket/fakewebsocketserver.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using velomira::network::LiveServerConfiguration;
using velomira::network::VmraLiveClientImpl;
using velomira::test::FakeTlsIdentity;
using velomira::test::FakeWebSocketServer;
using namespace std::chrono_literals;

namespace {

const QByteArray kToken = "c2VjcmV0LWxpdmUtdG9rZW4xMjM="; // 28 characters, like a real one

// Guards logLines, because the client logs from its own thread while the test thread clears and
// reads the list.
QMutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

// Stores each message, then hands it on so the normal test output stays complete. The lock is
// released before the hand-over: the mutex is not recursive, so a message logged while it was held
// would deadlock.
void recordingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&logMutex);
        logLines.append(message);
    }
    previousHandler(type, context, message);
}

} // namespace

// Qt Test calls initTestCase() once, and init() and cleanup() around each test, including each
// data row. Clients are locals of the tests, so they are gone before cleanup() destroys the
// server.
class TestVmraLiveClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        QVERIFY(m_folder.isValid());
        // Made once and shared by all tests; only the server is rebuilt each time.
        auto identity = FakeTlsIdentity::create(m_folder.path());
        QVERIFY2(identity, "openssl could not make a test certificate");
        m_identity = *identity;
    }

    void init()
    {
        m_server = std::make_unique<FakeWebSocketServer>(m_identity);
        QVERIFY(m_server->listen());
    }

    void cleanup()
    {
        m_server.reset();
    }

    void connectsWithTokenAndRunsOnItsOwnThread()
    {
        auto client = createClient();
        QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
        client->connectToHost();
        QVERIFY(connected.wait());

        QCOMPARE(client->thread()->objectName(), QStringLiteral("VmraLiveClientThread"));
        // Guards against a client that merely names a thread but still lives on the caller's.
        QVERIFY(client->thread() != QThread::currentThread());
        QCOMPARE(m_server->handshakeRequests().size(), 1);
        QCOMPARE(m_server->handshakeRequests().first().rawHeader("Authorization"), "Bearer " + kToken);
        QCOMPARE(m_server->handshakeRequests().first().url().path(), QStringLiteral("/live"));
    }

    void serverTimeOffsetFromTimeResponse()
    {
        m_server->setTimeResponseOffset(4000ms);
        auto client = createClient();
        QSignalSpy offsets(client.get(), &VmraLiveClientImpl::serverTimeOffsetChanged);
        client->connectToHost();
        QVERIFY(offsets.wait());
        const auto offset = offsets.first().first().value<std::chrono::milliseconds>();
        // The answer comes back at once, so half a round trip is all that is taken off.
        QVERIFY2(offset <= 4000ms && offset > 3900ms, qPrintable(QString::number(offset.count())));

        const auto request = m_server->receivedOfType(QStringLiteral("time-request"));
        QCOMPARE(request.size(), 1);
        QCOMPARE(request.first().value(QStringLiteral("clientId")).toString(), QStringLiteral("client-1"));
    }

    // The server time is compared with the midpoint between sending and receiving. Here the
    // midpoint is 1050 ms, so 5050 gives 4000 and 900 gives -150; a server clock that is behind
    // yields a negative offset.
    void offsetArithmetic()
    {
        // Asked at 1000 ms, answered 5050 ms by the server, back at 1100 ms.
        QCOMPARE(VmraLiveClientImpl::serverTimeOffset(1000ms, 5050ms, 1100ms), 4000ms);
        QCOMPARE(VmraLiveClientImpl::serverTimeOffset(1000ms, 900ms, 1100ms), -150ms);
    }

    void offsetFromTimeResponse_data()
    {
        QTest::addColumn<QString>("requestTimestamp");
        QTest::addColumn<QString>("responseTimestamp");
        // Since -1 stands for "no offset" and any negative value also makes the test expect a
        // warning, rows can only describe offsets of zero or more.
        QTest::addColumn<qint64>("offsetMs"); // -1: none
        // Received 100 ms after the request.
        QTest::newRow("four seconds ahead") << "2024-03-01T17:05:09.000Z" << "2024-03-01T17:05:13.050Z" << qint64(4000);
        QTest::newRow("missing answer") << "2024-03-01T17:05:09.000Z" << "" << qint64(-1);
        QTest::newRow("unreadable answer") << "2024-03-01T17:05:09.000Z" << "soon" << qint64(-1);
        // The system clock counts nanoseconds: years past 2262 or before 1678
        // would overflow it.
        QTest::newRow("year 9999") << "2024-03-01T17:05:09.000Z" << "9999-12-31T23:59:59.999Z" << qint64(-1);
        // Here the request time is the one out of range, while the row above has it in the
        // response, so both fields must be checked.
        QTest::newRow("year 1000") << "1000-01-01T00:00:00.000Z" << "2024-03-01T17:05:13.050Z" << qint64(-1);
    }

    void offsetFromTimeResponse()
    {
        QFETCH(QString, requestTimestamp);
        QFETCH(QString, responseTimestamp);
        QFETCH(qint64, offsetMs);
        // ignoreMessage() also fails the test if the warning never comes, so rejected input has to
        // be logged and not just skipped.
        if (offsetMs < 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("timeResponse"));
        // The receive time is passed in, which keeps the result independent of the real clock.
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::milliseconds(QDateTime::fromString("2024-03-01T17:05:09.100Z", Qt::ISODateWithMs)
                                          .toMSecsSinceEpoch()));
        const auto offset = VmraLiveClientImpl::offsetFromTimeResponse(
            {{"type", "time-response"}, {"requestTimestamp", requestTimestamp}, {"responseTimestamp", responseTimestamp}},
            now);
        QCOMPARE(offset ? offset->count() : qint64(-1), offsetMs);
    }

    void invalidTimeResponseKeepsOffset()
    {
        auto client = createClient();
        QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
        QSignalSpy offsets(client.get(), &VmraLiveClientImpl::serverTimeOffsetChanged);
        QSignalSpy live(client.get(), &VmraLiveClientImpl::liveMessageReceived);
        client->connectToHost();
        QVERIFY(connected.wait());
        m_server->sendJson({{"type", "time-response"}, {"requestTimestamp", "2024-03-01T17:05:09.042Z"},
                            {"responseTimestamp", ""}});
        // Messages on one connection arrive in order, so once the marker is reported the bad time
        // response has already been handled. Without it, a count of zero could just mean the
        // client had not got that far.
        m_server->sendLivePayload({{"type", "marker"}});
        QVERIFY(live.wait());
        QCOMPARE(offsets.size(), 0);
    }

    void onlyLiveMessagesWithPayloadArePassedOn()
    {
        auto client = createClient();
        QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
        QSignalSpy live(client.get(), &VmraLiveClientImpl::liveMessageReceived);
        client->connectToHost();
        QVERIFY(connected.wait());

        // Six messages that must be dropped: no payload, an empty payload, a payload that is not
        // an object, text that is not JSON, a JSON array, and a type that differs only in case.
        // The valid one at the end shows they have all been processed.
        m_server->sendJson({{"type", "live"}});
        m_server->sendJson({{"type", "live"}, {"payload", QJsonObject()}});
        m_server->sendJson({{"type", "live"}, {"payload", "text"}});
        m_server->sendText(QStringLiteral("not json at all"));
        m_server->sendText(QStringLiteral("[1, 2]"));
        m_server->sendJson({{"type", "Live"}, {"payload", QJsonObject{{"type", "x"}}}});
        m_server->sendLivePayload({{"type", "update"}, {"n", 7}});
        QVERIFY(live.wait());
        QCOMPARE(live.size(), 1);
        const auto payload = live.first().first().toJsonObject();
        QCOMPARE(payload, (QJsonObject{{"type", "update"}, {"n", 7}}));
    }

    void everyOutgoingObjectCarriesClientId()
    {
        auto client = createClient();
        QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
        QSignalSpy received(m_server.get(), &FakeWebSocketServer::objectReceived);
        client->connectToHost();
        QVERIFY(connected.wait());

        // The caller's own clientId must be replaced, not kept. The loop below checks all objects
        // the server got, not just this one.
        QVERIFY(client->sendTextMessage({{"type", "live"}, {"payload", QJsonObject{{"type", "sample"}}},
                                         {"clientId", "forged"}}));
        QTRY_COMPARE(m_server->receivedOfType(QStringLiteral("live")).size(), 1);
        for (const QJsonObject& object : m_server->receivedObjects())
            QCOMPARE(object.value(QStringLiteral("clientId")).toString(), QStringLiteral("client-1"));
    }

    void messagesWhileDisconnectedAreDropped()
    {
        auto client = createClient();
        // Returns true although the message is dropped, so the result does not tell the caller
        // that anything was delivered. Had it been queued, "lost" would arrive ahead of "kept" and
        // the type check would fail.
        QVERIFY(client->sendTextMessage({{"type", "live"}, {"payload", QJsonObject{{"type", "lost"}}}}));
        QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
        client->connectToHost();
        QVERIFY(connected.wait());
        QVERIFY(client->sendTextMessage({{"type", "live"}, {"payload", QJsonObject{{"type", "kept"}}}}));
        QTRY_COMPARE(m_server->receivedLivePayloads().size(), 1);
        QCOMPARE(m_server->receivedLivePayloads().first().value("type").toString(), QStringLiteral("kept"));
    }

    void connectingTwiceOpensOneConnection()
    {
        auto client = createClient();
        QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
        client->connectToHost();
        client->connectToHost();
        QVERIFY(connected.wait());
        // A message after the second request shows it has been handled.
        QVERIFY(client->sendTextMessage({{"type", "live"}, {"payload", QJsonObject{{"type", "x"}}}}));
        QTRY_COMPARE(m_server->receivedLivePayloads().size(), 1);
        QCOMPARE(m_server->connectionCount(), 1);
        QCOMPARE(connected.size(), 1);
    }

    void reconnectsAfterTheServerCloses()
    {
        auto client = createClient();
        QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
        QSignalSpy disconnected(client.get(), &VmraLiveClientImpl::disconnected);
        client->connectToHost();
        QVERIFY(connected.wait());
        m_server->closeClients();
        // The client thread may report the close and reconnect before this
        // thread looks, so count the signals rather than wait for a new one.
        QTRY_VERIFY_WITH_TIMEOUT(!disconnected.isEmpty(), 5000);
        // connectToHost() is called only once, so the second signal has to come from the client's
        // own reconnect.
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, 5000);
        QCOMPARE(m_server->connectionCount(), 2);
    }

    void untrustedCertificateIsNeverAccepted()
    {
        // Same server and token as in createClient(), but without the test CA certificate, so the
        // server's certificate cannot be verified.
        LiveServerConfiguration configuration{m_server->url(), kToken, {}};
        auto client = VmraLiveClientImpl::createLiveClient(configuration, QStringLiteral("client-1"));
        QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
        QSignalSpy disconnected(client.get(), &VmraLiveClientImpl::disconnected);
        client->connectToHost();
        // A failed attempt reports disconnected even though connected was never emitted.
        QVERIFY(disconnected.wait());
        QCOMPARE(connected.size(), 0);
        QCOMPARE(m_server->connectionCount(), 0);
    }

    void tokenNeverReachesTheLog()
    {
        {
            QMutexLocker lock(&logMutex);
            logLines.clear();
        }
        QLoggingCategory::setFilterRules(QStringLiteral("velomira.*=true"));
        previousHandler = qInstallMessageHandler(recordingHandler);
        {
            auto client = createClient();
            QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
            client->connectToHost();
            QVERIFY(connected.wait());
            m_server->closeClients();
            QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, 5000);
        }
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
        QMutexLocker lock(&logMutex);
        // One line for the first connection and one for the reconnect. This also proves that
        // recording worked; an empty log would pass the token check trivially.
        QVERIFY(logLines.filter(QStringLiteral("Connecting to live server at")).size() >= 2);
        for (const QString& line : logLines)
            QVERIFY2(!line.contains(QString::fromLatin1(kToken)), qPrintable(line));
    }

    void defaultClientReadsAddressAndTokenFromSettings()
    {
        QSettings settings;
        settings.setValue(QStringLiteral("live/serverUrl"), m_server->url().toString());
        settings.setValue(QStringLiteral("live/accessToken"), QString::fromLatin1(kToken));
        // The settings hold the path of the certificate file, whereas createClient() passes the
        // certificate itself.
        settings.setValue(QStringLiteral("live/caCertificateFile"), m_identity.caCertificatePath);
        settings.sync();
        auto client = VmraLiveClientImpl::createDefaultLiveClient(QStringLiteral("client-2"));
        QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
        client->connectToHost();
        QVERIFY(connected.wait());
        QCOMPARE(m_server->handshakeRequests().first().rawHeader("Authorization"), "Bearer " + kToken);
        // Removes the whole group, so no later default client picks up this server's address.
        settings.remove(QStringLiteral("live"));
    }

    void destroyingEndsTheThread()
    {
        auto client = createClient();
        QSignalSpy connected(client.get(), &VmraLiveClientImpl::connected);
        client->connectToHost();
        QVERIFY(connected.wait());
        // Becomes null if the thread object is deleted along with the client, so the check below
        // accepts either a deleted or a finished thread.
        QPointer<QThread> thread = client->thread();
        // Attached before the reset so the server's signal cannot be missed.
        QSignalSpy serverSide(m_server.get(), &FakeWebSocketServer::clientDisconnected);
        client.reset();
        QVERIFY(!thread || thread->isFinished());
        QVERIFY(serverSide.wait());
    }

private:
    // Needs the server from init(), whose URL it uses. Tests compare against the "client-1" given
    // here.
    std::unique_ptr<VmraLiveClientImpl> createClient()
    {
        LiveServerConfiguration configuration{m_server->url(), kToken, {m_identity.caCertificate}};
        return VmraLiveClientImpl::createLiveClient(configuration, QStringLiteral("client-1"));
    }

    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    QTemporaryDir m_folder;
    FakeTlsIdentity m_identity;
    std::unique_ptr<FakeWebSocketServer> m_server;
};

// Supplies a QCoreApplication without a GUI, which the spies' wait() needs for its event loop.
QTEST_GUILESS_MAIN(TestVmraLiveClient)
#include "tst_vmraliveclient.moc"
