#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

namespace velomira::util {

// Keeps the display awake through the desktop. inhibit() answers at once; the
// outcome may come later, a failure through failed().
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void inhibit() = 0;
    // Ends the inhibition; also when inhibit()'s answer has not arrived yet.
    virtual void release() = 0;

signals:
    void failed(bool couldNotStart);
};

// The desktop's screensaver inhibition over the session D-Bus
// (org.freedesktop.ScreenSaver); fails when there is no session bus or service.
class DBusScreenSaverInhibitor : public ScreenSaverInhibitor
{
    Q_OBJECT

public:
    using ScreenSaverInhibitor::ScreenSaverInhibitor;
    ~DBusScreenSaverInhibitor() override;
    void inhibit() override;
    void release() override;
    // The desktop confirmed the inhibition and it has not been released.
    bool isActive() const { return m_active; }

private:
    class PendingInhibit;
    QPointer<PendingInhibit> m_pending;
    quint32 m_cookie = 0;
    bool m_active = false;
};

// Keeps the display awake for as long as it exists; the ride screen's host
// owns one while a ride is shown. It starts blocking when constructed and
// never restarts after a failure.
class ScreenSaverBlocker : public QObject
{
    Q_OBJECT

public:
    explicit ScreenSaverBlocker(QObject* parent = nullptr);
    // Takes the inhibitor (for tests and other desktops).
    ScreenSaverBlocker(std::unique_ptr<ScreenSaverInhibitor> inhibitor, QObject* parent = nullptr);
    ~ScreenSaverBlocker() override;

    void blockScreenSaver();
    bool isBlocking() const { return !m_inhibitor.isNull(); }

private slots:
    void handleError(bool couldNotStart);

private:
    QPointer<ScreenSaverInhibitor> m_inhibitor;
};

} // namespace velomira::util
