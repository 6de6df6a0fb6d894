/*
 * Carries termination signals from the handler to the GUI thread through a process-wide socket
 * pair. The constructor makes the pair, attaches a notifier to its reading end and then installs
 * the handlers; the destructor undoes this in reverse. A signal number travels as one byte, and
 * readSignal turns each byte into terminationRequested.
 */
#include "app/terminationsignals.h"

#include "util/logging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace velomira::app {

namespace {

// A logout or shutdown (SIGTERM), Ctrl+C (SIGINT), the terminal closed (SIGHUP).
constexpr int kWatched[] = {SIGTERM, SIGINT, SIGHUP};

const char* signalName(int number)
{
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    }
    return "a signal";
}

// [0] is read on the GUI thread, [1] written by the handler.
int signalPipe[2] = {-1, -1};

extern "C" void writeSignalNumber(int number)
{
    // The handler can interrupt any code, even between a failed call and its look at errno, so the
    // value that write() may change is put back.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

bool installHandler(int number)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(number, &action, nullptr) == 0;
}

void restoreDefault(int number)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // A second instance stays without a notifier, so its destructor returns early and leaves the
    // first one's handlers and sockets alone.
    if (signalPipe[0] >= 0) {
        qCWarning(lcUtil) << "The termination signals are already watched";
        return;
    }
    // Non-blocking matters at both ends: the handler cannot hang on a full buffer, and the read
    // loop ends once the buffer is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        qCWarning(lcUtil) << "No socket pair for the termination signals:" << std::strerror(errno)
                          << "-- SIGTERM, SIGINT and SIGHUP end the program at once";
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    for (const int number : kWatched) {
        if (!installHandler(number))
            qCWarning(lcUtil).noquote() << "Cannot watch" << signalName(number) << ":" << std::strerror(errno);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Handlers go before the sockets close, or a late signal would write to a closed descriptor.
    for (const int number : kWatched)
        restoreDefault(number);
    m_notifier.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    // Reads until nothing is left, as several signals may have arrived by one activation: two
    // bytes give two emissions.
    while (::read(signalPipe[0], &byte, 1) == 1) {
        const int number = byte;
        qCInfo(lcUtil).noquote() << "Received" << signalName(number) << "-- ending as when the window is closed";
        emit terminationRequested(number);
    }
}

} // namespace velomira::app
