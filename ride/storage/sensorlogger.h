#pragma once

#include "ant/antsensorlog.h"

#include <QBluetoothUuid>
#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace velomira::util {

// Writes raw ANT+ and BLE frames to "sensor.log" in the data folder for
// support. Routine frames are thinned per source (the first 10, then one per
// 5 s); events, commands, manufacturer information and errors always pass.
// Process-wide and safe from any thread. The sensor layers reach it through
// their own seams (for ANT: velomira::ant::sensorlog::setSink(antSink())), so
// they do not depend on this library.
class SensorLogger
{
public:
    enum IO { IN = 0, OUT = 1 };
    enum FrameKind { EVENT = 0, COMMAND = 1, MANUFACTURER_INFO = 2, ERROR = 3, STEADY_STATE = 4 };

    static constexpr int kSteadyStateFramesBeforeThrottle = 10;
    static constexpr qint64 kSteadyStateIntervalMs = 5000;

    static SensorLogger* instance();
    ~SensorLogger();

    void logAnt(IO io, quint8 channel, FrameKind kind, const QByteArray& bytes);
    void logBle(IO io, const QBluetoothUuid& service, const QBluetoothUuid& characteristic, FrameKind kind,
                const QByteArray& bytes);

    // The ANT stack's frame sink, forwarding to the instance.
    static velomira::ant::sensorlog::Sink antSink();

    // "180D" for a 16-bit Bluetooth UUID, else the first eight hex digits, upper case.
    static QString shortUuid(const QBluetoothUuid& uuid);
    static QString hexDump(const QByteArray& bytes);

    // Tests: replaces the clock (milliseconds since the epoch; empty restores
    // it) and closes the file and forgets every source.
    void setClockForTesting(std::function<qint64()> clock);
    void resetForTesting();

private:
    SensorLogger() = default;

    bool open();
    QString timestamp() const;
    void writeLine(const QString& line);
    bool admit(const QString& source, FrameKind kind);
    qint64 now() const;

    struct Throttle
    {
        int logged = 0;
        qint64 lastMs = -1;
    };

    QMutex m_mutex;
    std::unique_ptr<QFile> m_file;
    std::map<QString, Throttle> m_throttles;
    std::function<qint64()> m_clock;
    bool m_missingFolderWarned = false;
};

} // namespace velomira::util
