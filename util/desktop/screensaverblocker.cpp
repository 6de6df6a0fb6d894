/*
 * Asks the desktop's screen saver service over D-Bus to stay off and withdraws that request when
 * the blocker goes. ScreenSaverBlocker starts its inhibitor on construction and releases it on
 * destruction; a failure, reported through failed(), makes it drop the inhibitor for good. The
 * request is asynchronous: its answer carries a cookie, which UnInhibit must send back to end the
 * inhibition.
 */
#include "util/desktop/screensaverblocker.h"

#include "util/logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace velomira::util {

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";

void sendUnInhibit(quint32 cookie)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                          QLatin1String(kInterface), QStringLiteral("UnInhibit"));
    message << cookie;
    QDBusConnection::sessionBus().send(message);
}

} // namespace

// Outlives the inhibitor when it goes before the answer arrives, so a late
// cookie is still handed back.
class DBusScreenSaverInhibitor::PendingInhibit : public QDBusPendingCallWatcher
{
public:
    using QDBusPendingCallWatcher::QDBusPendingCallWatcher;
    // Set by release() while the answer is outstanding; the finished handler then hands the cookie
    // back instead of storing it.
    bool orphaned = false;
};

DBusScreenSaverInhibitor::~DBusScreenSaverInhibitor()
{
    release();
}

void DBusScreenSaverInhibitor::inhibit()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        emit failed(true);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                          QLatin1String(kInterface), QStringLiteral("Inhibit"));
    message << QCoreApplication::applicationName() << QStringLiteral("A ride is on screen");
    // Has no parent, so deleting the inhibitor leaves the watcher alive; it deletes itself once
    // the answer is in.
    auto* pending = new PendingInhibit(bus.asyncCall(message));
    m_pending = pending;
    QPointer<DBusScreenSaverInhibitor> self(this);
    connect(pending, &QDBusPendingCallWatcher::finished, pending, [self, pending] {
        pending->deleteLater();
        QDBusPendingReply<quint32> reply = *pending;
        if (pending->orphaned || !self) {
            if (!reply.isError())
                sendUnInhibit(reply.value());
            return;
        }
        if (reply.isError()) {
            emit self->failed(true);
            return;
        }
        self->m_cookie = reply.value();
        self->m_active = true;
    });
}

void DBusScreenSaverInhibitor::release()
{
    if (m_pending) {
        m_pending->orphaned = true;
        m_pending = nullptr;
    }
    if (m_active) {
        // m_active is cleared below, so a second release(), as from the destructor, does not send
        // the cookie again.
        sendUnInhibit(m_cookie);
        m_active = false;
    }
}

ScreenSaverBlocker::ScreenSaverBlocker(QObject* parent)
    : ScreenSaverBlocker(std::make_unique<DBusScreenSaverInhibitor>(), parent)
{
}

ScreenSaverBlocker::ScreenSaverBlocker(std::unique_ptr<ScreenSaverInhibitor> inhibitor, QObject* parent)
    : QObject(parent)
    , m_inhibitor(inhibitor.release())
{
    // The QObject parent now owns what the unique_ptr gave up.
    m_inhibitor->setParent(this);
    blockScreenSaver();
}

ScreenSaverBlocker::~ScreenSaverBlocker()
{
    if (m_inhibitor)
        m_inhibitor->release();
}

void ScreenSaverBlocker::blockScreenSaver()
{
    if (!m_inhibitor)
        return;
    // Connected first, because inhibit() emits failed() before it returns when there is no session
    // bus.
    connect(m_inhibitor, &ScreenSaverInhibitor::failed, this, &ScreenSaverBlocker::handleError,
            Qt::UniqueConnection);
    m_inhibitor->inhibit();
}

void ScreenSaverBlocker::handleError(bool couldNotStart)
{
    if (couldNotStart)
        qCDebug(lcUtil) << "screensaver blocker could not be started.";
    else
        qCDebug(lcUtil) << "screensaver blocker error.";
    if (m_inhibitor) {
        // The inhibitor may still be inside its own inhibit(), emitting failed(), so its deletion
        // waits for the event loop; the null pointer keeps the destructor and later calls away
        // from it.
        m_inhibitor->deleteLater();
        m_inhibitor = nullptr;
    }
}

} // namespace velomira::util
