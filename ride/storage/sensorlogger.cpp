/*
 * Appends sensor frames as text lines to one log file that is opened when the first frame arrives.
 * logAnt and logBle follow the same path: take the mutex, make sure the file is open, ask the
 * throttle whether the frame may pass, then write and flush one line. The file, the throttle table
 * and the clock are shared by all threads, and the private helpers take no lock themselves, so
 * they must be called with m_mutex held.
 */
#include "ride/storage/sensorlogger.h"

#include "util/logging.h"

#include <QDateTime>
#include <QDir>
#include <QMutexLocker>
#include <QStandardPaths>

namespace velomira::util {

namespace {

// "IN " is padded to the width of "OUT" to keep the columns after it aligned.
QString directionText(SensorLogger::IO io)
{
    return io == SensorLogger::OUT ? QStringLiteral("OUT") : QStringLiteral("IN ");
}

// Each result is four characters wide; routine frames get blanks, so the bytes start in the same
// column for every kind.
QString kindText(SensorLogger::FrameKind kind)
{
    switch (kind) {
    case SensorLogger::EVENT:
        return QStringLiteral("EVT ");
    case SensorLogger::COMMAND:
        return QStringLiteral("CMD ");
    case SensorLogger::MANUFACTURER_INFO:
        return QStringLiteral("MFR ");
    case SensorLogger::ERROR:
        return QStringLiteral("ERR ");
    default:
        return QStringLiteral("    ");
    }
}

} // namespace

// A local static is built on the first call, and the language makes that safe when several threads
// call at once.
SensorLogger* SensorLogger::instance()
{
    static SensorLogger logger;
    return &logger;
}

SensorLogger::~SensorLogger()
{
    QMutexLocker lock(&m_mutex);
    if (m_file)
        m_file->close();
    m_file.reset();
    m_throttles.clear();
}

// The enum values are cast by number, so IO and FrameKind must keep the same numbering as their
// counterparts in the ANT layer; a reordering on one side would mislabel frames and throttle the
// wrong ones.
velomira::ant::sensorlog::Sink SensorLogger::antSink()
{
    return [](velomira::ant::sensorlog::Direction direction, quint8 channel,
              velomira::ant::sensorlog::FrameKind kind, const QByteArray& frame) {
        instance()->logAnt(static_cast<IO>(direction), channel, static_cast<FrameKind>(kind), frame);
    };
}

// The value is padded to four digits, so 0x180D gives "180D" and 0x2A gives "002A".
QString SensorLogger::shortUuid(const QBluetoothUuid& uuid)
{
    bool ok = false;
    const quint16 value = uuid.toUInt16(&ok);
    if (ok)
        return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
    return uuid.toString(QUuid::WithoutBraces).left(8).toUpper();
}

// The bytes 0x0A 0xFF become "[0a ff]", and an empty frame becomes "[]".
QString SensorLogger::hexDump(const QByteArray& bytes)
{
    return QStringLiteral("[%1]").arg(QString::fromLatin1(bytes.toHex(' ')));
}

qint64 SensorLogger::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QString SensorLogger::timestamp() const
{
    return QDateTime::fromMSecsSinceEpoch(now(), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// The lock is needed because logging threads read m_clock through now().
void SensorLogger::setClockForTesting(std::function<qint64()> clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

// The clock is left as it is. With m_file empty, the next frame opens the log again, which
// truncates it and writes a new header.
void SensorLogger::resetForTesting()
{
    QMutexLocker lock(&m_mutex);
    if (m_file)
        m_file->close();
    m_file.reset();
    m_throttles.clear();
    m_missingFolderWarned = false;
}

// Runs for every frame and returns at once while the file is open. The folder is not created here:
// its absence switches logging off, and since it is looked for again on each frame, logging begins
// once it appears.
bool SensorLogger::open()
{
    if (m_file && m_file->isOpen())
        return true;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira");
    if (!QDir(folder).exists()) {
        // Frames arrive many times a second; one line says it all.
        if (!m_missingFolderWarned) {
            qCWarning(lcAnt) << "SensorLogger: Documents/Velomira dir missing; sensor log disabled";
            m_missingFolderWarned = true;
        }
        return false;
    }
    m_file = std::make_unique<QFile>(QDir(folder).filePath(QStringLiteral("sensor.log")));
    // Truncating means that each run of the program starts a new log. After a failure m_file is
    // emptied, so the next frame tries again.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcAnt, "SensorLogger: unable to open sensor.log: %s", qPrintable(m_file->errorString()));
        m_file.reset();
        return false;
    }
    const QString header =
        QStringLiteral("# Velomira sensor.log -- raw ANT+ + BLE frames.  Filter: events / commands /\n"
                       "# manufacturer-info / errors always logged; routine STEADY_STATE throttled to\n"
                       "# first %1 frames per source + one per %2 ms heartbeat.  Generated %3.\n"
                       "# Format: <ISO timestamp>  <protocol>  <IO>  <addressing>  <kind?>  <bytes>\n")
            .arg(kSteadyStateFramesBeforeThrottle)
            .arg(kSteadyStateIntervalMs)
            .arg(QDateTime::fromMSecsSinceEpoch(now(), Qt::UTC).toString(Qt::ISODateWithMs));
    m_file->write(header.toUtf8());
    m_file->flush();
    return true;
}

// The interval counts from the last frame that passed, not from the last one seen. If the tenth
// routine frame of a source passes at 9000 ms, later ones are dropped until one arrives at 14000
// ms or after.
bool SensorLogger::admit(const QString& source, FrameKind kind)
{
    if (kind != STEADY_STATE)
        return true;
    // An unknown source gets a new entry here with its full allowance of first frames.
    Throttle& throttle = m_throttles[source];
    const qint64 time = now();
    if (throttle.logged < kSteadyStateFramesBeforeThrottle) {
        ++throttle.logged;
        throttle.lastMs = time;
        return true;
    }
    if (throttle.lastMs < 0 || time - throttle.lastMs >= kSteadyStateIntervalMs) {
        throttle.lastMs = time;
        return true;
    }
    return false;
}

// Needs an open file. Flushing each line hands it to the system at once, so the last frames before
// a crash of the program are in the log.
void SensorLogger::writeLine(const QString& line)
{
    m_file->write(line.toUtf8());
    m_file->write("\n", 1);
    m_file->flush();
}

// The file is opened before the throttle is asked, so frames that arrive while there is no file do
// not use up the first ten. Incoming and outgoing frames of a channel share one allowance, as the
// source key holds only the channel.
void SensorLogger::logAnt(IO io, quint8 channel, FrameKind kind, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    if (!open())
        return;
    if (!admit(QStringLiteral("ANT/ch=%1").arg(channel), kind))
        return;
    writeLine(QStringLiteral("%1  ANT  %2  ch=%3      %4 %5")
                  .arg(timestamp(), directionText(io), QString::number(channel), kindText(kind), hexDump(bytes)));
}

// The short form, such as "180D:2A37", is both the printed address and the throttle key. Frames
// from two devices with the same service and characteristic therefore share one allowance.
void SensorLogger::logBle(IO io, const QBluetoothUuid& service, const QBluetoothUuid& characteristic, FrameKind kind,
                          const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    if (!open())
        return;
    const QString address = shortUuid(service) + QLatin1Char(':') + shortUuid(characteristic);
    if (!admit(QStringLiteral("BLE/%1").arg(address), kind))
        return;
    writeLine(QStringLiteral("%1  BLE  %2  %3  %4 %5")
                  .arg(timestamp(), directionText(io), address, kindText(kind), hexDump(bytes)));
}

} // namespace velomira::util
