#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstddef>
#include <cstdint>

// What every fuzz target shares: one application object (timers, file
// engines and the logging categories want one), quiet logging so the run
// spends its time in the readers, and a scratch folder for readers that
// only take files.
namespace velomira::fuzz {

inline void quietMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // A fatal message is a finding like any crash.
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(message));
        abort();
    }
}

inline void initialise()
{
    static int argc = 1;
    static char name[] = "velomira-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    qInstallMessageHandler(quietMessageHandler);
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline const QTemporaryDir& scratchFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

// The input as an open, read-only device, for readers that take one.
class InputDevice : public QBuffer
{
public:
    InputDevice(const uint8_t* data, size_t size) : m_bytes(bytes(data, size))
    {
        setBuffer(&m_bytes);
        open(QIODevice::ReadOnly);
    }

private:
    QByteArray m_bytes;
};

// Writes the input to a file of the scratch folder, for readers that only
// take files; the path, or an empty text when it could not be written.
inline QString writeScratchFile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = scratchFolder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes(data, size)) != qint64(size))
        return QString();
    return path;
}

// Reads a parsed workout the way a ride does, so that its intervals are
// walked and not only built.
template<typename Workout>
void exerciseWorkout(const Workout& workout)
{
    (void)workout.maxPower(250);
    (void)workout.powerForTime(std::chrono::milliseconds(60'000), 250);
}

} // namespace velomira::fuzz

#define VELOMIRA_FUZZ_INITIALISE                                                                                  \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                           \
    {                                                                                                            \
        velomira::fuzz::initialise();                                                                            \
        return 0;                                                                                                \
    }
