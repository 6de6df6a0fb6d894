#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace velomira::app {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C in a
// terminal, the terminal closed) into a signal on the GUI thread, so that the
// program ends the way it does when the rider closes the window instead of at
// once. The handler only writes the signal's number into a socket pair, which
// is all a signal handler may do; the GUI thread reads it from there. One
// instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // The handlers are in place.
    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace velomira::app
