/*
 * Runs the D-Bus inhibitor and the blocker against a private dbus-daemon, with a fake service in
 * the same process that records each cookie handed out and given back. initTestCase has to set the
 * session bus address before the inhibitor first uses that bus, then publishes the fake on a
 * second, named connection. The tests compare the two lists; init empties them before each test,
 * but the cookie counter runs on.
 */
#include "util/desktop/screensaverblocker.h"
#include "tests/support/setuprequirement.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using velomira::util::ScreenSaverBlocker;

#include <optional>

// Stands in for the desktop's screensaver service on a private session bus.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QList<uint> inhibited;
    QList<uint> released;

public slots:
    uint Inhibit(const QString&, const QString&)
    {
        // Recorded before the counter moves: the first call stores and returns 41, the next 42.
        inhibited.append(m_next);
        return m_next++;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }

private:
    uint m_next = 41;
};

class TestScreenSaverDBus : public QObject
{
    Q_OBJECT

private:
    QProcess m_daemon;
    FakeScreenSaver m_service;
    std::optional<QDBusConnection> m_serviceBus;

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        VELOMIRA_REQUIRE_SETUP(!daemon.isEmpty(), "dbus-daemon is not installed");
        m_daemon.start(daemon, {"--session", "--nofork", "--print-address"});
        QVERIFY(m_daemon.waitForStarted());
        QVERIFY(m_daemon.waitForReadyRead(20000));
        const QByteArray address = m_daemon.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Before the first use of the session bus in this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        m_serviceBus = QDBusConnection::connectToBus(QString::fromLatin1(address), "fake-screensaver");
        QVERIFY(m_serviceBus->isConnected());
        QVERIFY(m_serviceBus->registerService("org.freedesktop.ScreenSaver"));
        QVERIFY(m_serviceBus->registerObject("/org/freedesktop/ScreenSaver", &m_service, QDBusConnection::ExportAllSlots));
    }
    void cleanupTestCase()
    {
        if (m_serviceBus)
            QDBusConnection::disconnectFromBus("fake-screensaver");
        // Setup may have stopped before the daemon ran, so only a live process is killed.
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
    void init()
    {
        m_service.inhibited.clear();
        m_service.released.clear();
    }

    void inhibitsUntilReleased()
    {
        velomira::util::DBusScreenSaverInhibitor inhibitor;
        QSignalSpy failed(&inhibitor, &velomira::util::ScreenSaverInhibitor::failed);
        inhibitor.inhibit();
        QTRY_VERIFY(inhibitor.isActive());
        // Holds only while this is the first test to inhibit, since init does not reset the
        // counter.
        QCOMPARE(m_service.inhibited, QList<uint>({41}));
        QVERIFY(m_service.released.isEmpty());
        inhibitor.release();
        // The inhibitor turns inactive at once, while the service hears of it later, hence the
        // retrying compare below.
        QVERIFY(!inhibitor.isActive());
        QTRY_COMPARE(m_service.released, QList<uint>({41}));
        QCOMPARE(failed.count(), 0);
    }

    void blockerReleasesWhenDestroyed()
    {
        auto blocker = std::make_unique<ScreenSaverBlocker>();
        QTRY_COMPARE(m_service.inhibited.size(), 1);
        QVERIFY(blocker->isBlocking());
        blocker.reset();
        QTRY_COMPARE(m_service.released, m_service.inhibited);
    }

    void goneBeforeTheAnswerStillReleases()
    {
        {
            // Destroyed at once, without the test running the event loop; the cookie must still be
            // returned.
            ScreenSaverBlocker blocker;
        }
        QTRY_COMPARE(m_service.inhibited.size(), 1);
        QTRY_COMPARE(m_service.released, m_service.inhibited);
    }
};

QTEST_GUILESS_MAIN(TestScreenSaverDBus)
#include "tst_screensaverdbus.moc"
