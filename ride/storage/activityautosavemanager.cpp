#include "ride/storage/activityautosavemanager.h"

#include "ride/storage/wholefile.h"
#include "util/diskspace.h"
#include "util/logging.h"
#include "util/plainfile.h"

#include <QDateTime>
#include <QDir>
#include <QGeoCoordinate>

#include <algorithm>
#include <cmath>
#include <utility>

using velomira::model::ActivityFile;
using velomira::model::GeoPosition;
using velomira::model::RealLifeVideo;

using velomira::model::ActivitySample;

namespace velomira::ride {

namespace {
const QString kFileName = QStringLiteral("activity-autosave.dat");
const QString kAsideStem = QStringLiteral("activity-autosave-");
const QString kAsideSuffix = QStringLiteral(".dat");
// A copy of the longest ride the recording keeps, at a sample a second and
// with room to spare for each record: a larger file is no copy of a ride.
constexpr qint64 kLongestCopyBytes =
    std::chrono::duration_cast<std::chrono::seconds>(ActivitySample::kLongestRideTime).count() * 160;
const QString kRoomSuffix = QStringLiteral(".room");
} // namespace

QString ActivityAutoSaveManager::noteRoomOf(const QString& copyPath)
{
    QString room = copyPath;
    if (room.endsWith(kAsideSuffix))
        room.chop(kAsideSuffix.size());
    return room + kRoomSuffix;
}

void ActivityAutoSaveManager::holdNoteRoom() const
{
    const QDir dir = QFileInfo(m_path).dir();
    for (const QString& name : dir.entryList(
             {kAsideStem + QStringLiteral("*") + kRoomSuffix, QFileInfo(noteRoomOf(m_path)).fileName()}, QDir::Files)) {
        QString copy = dir.filePath(name);
        copy.chop(kRoomSuffix.size());
        if (!QFileInfo::exists(copy + kAsideSuffix))
            QFile::remove(dir.filePath(name));
    }
    // Made afresh for each ride: a room once written into is a note.
    const QString path = noteRoomOf(m_path);
    QFile::remove(path);
    QFile room(path);
    if (!room.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !holdRoom(room, 0, NOTE_ROOM)) {
        qCWarning(lcRide) << "No room held for the note of the ride in" << path << ":" << room.errorString()
                          << "-- a ride ended on a full disk may not be noted to be stored";
        room.close();
        room.remove();
    }
}

ActivityAutoSaveManager::ActivityAutoSaveManager(const QFileInfo& dataFolder, QObject* parent)
    : QObject(parent)
    , m_path(QDir(dataFolder.absoluteFilePath()).filePath(kFileName))
{
}

ActivityAutoSaveManager::~ActivityAutoSaveManager()
{
    m_file.reset();
}

bool ActivityAutoSaveManager::autoSaveFilePresent() const
{
    return QFileInfo::exists(m_path);
}

QStringList ActivityAutoSaveManager::pendingAutoSaveFiles() const
{
    QStringList files;
    const QFileInfo info(m_path);
    const QStringList aside = info.dir().entryList({kAsideStem + QStringLiteral("*") + kAsideSuffix},
                                                   QDir::Files, QDir::Name);
    for (const QString& name : aside)
        files.append(info.dir().filePath(name));
    if (!isRecording() && autoSaveFilePresent())
        files.append(m_path);
    return files;
}

void ActivityAutoSaveManager::moveLeftOverAside()
{
    if (!autoSaveFilePresent())
        return;
    // A file still here holds a ride whose recovery has not succeeded yet.
    const QFileInfo info(m_path);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = info.dir().filePath(kAsideStem + stamp + kAsideSuffix);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = info.dir().filePath(kAsideStem + stamp + QStringLiteral("-%1").arg(n) + kAsideSuffix);
    if (QFile::rename(m_path, target))
        qCInfo(lcRide) << "Unrecovered auto save file moved aside to" << target;
    else
        qCWarning(lcRide) << "Cannot move the unrecovered auto save file" << m_path << "aside to" << target;
}

namespace {

void writeHeader(QDataStream& stream, const QString& rideName, const QString& courseName, const QDateTime& start)
{
    stream << ActivityAutoSaveManager::MAGIC << ActivityAutoSaveManager::VERSION << rideName << courseName << start;
}

void writeRecord(QDataStream& stream, const ActivitySample& sample)
{
    const GeoPosition position = sample.geoPosition();
    stream << qint64(sample.time().count()) << sample.distance() << sample.speed() << sample.altitude()
           << qint32(sample.power()) << qint32(sample.cadence()) << qint32(sample.heartRate()) << position.coordinate()
           << position.bearing() << qint32(sample.type());
}

} // namespace

QByteArray ActivityAutoSaveManager::fileBytes(const ActivityFile& activity)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    writeHeader(stream, activity.rideName(), activity.courseName(), activity.startTime());
    for (const ActivitySample& sample : activity.samples()) {
        if (sample.type() != ActivitySample::NOT_RECORDED)
            writeRecord(stream, sample);
    }
    return bytes;
}

void ActivityAutoSaveManager::onActivityStarted(RealLifeVideo rlv, velomira::model::Course course)
{
    m_file.reset();
    m_writtenSize = 0;
    m_lostReason.clear();
    m_pending.clear();
    m_header.clear();
    m_recording = true;
    m_roomEnd = 0;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    moveLeftOverAside();

    QDataStream header(&m_header, QIODevice::WriteOnly);
    writeHeader(header, rlv.name(), course.name(), QDateTime::currentDateTimeUtc());
    writePending();
    holdNoteRoom();
}

QString ActivityAutoSaveManager::openToAppend()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::ReadWrite)) {
        const QString full = velomira::util::diskFullMessageIfLacking(m_path, m_header.size() + m_pending.size());
        const QString reason = !full.isEmpty() ? full : tr("%1 cannot be written: %2").arg(m_path, file->errorString());
        if (m_lostReason.isEmpty())
            qCWarning(lcRide) << "Cannot open auto save file" << m_path << "for writing:" << file->errorString()
                              << "-- ride will NOT be recoverable if the app crashes.";
        return reason;
    }
    if (m_writtenSize > 0 && file->size() < m_writtenSize) {
        // Not the file this ride wrote (it went meanwhile): it starts afresh
        // with what memory still holds.
        qCWarning(lcRide) << "Auto save file" << m_path << "lost the records written before -- writing it afresh";
        m_writtenSize = 0;
    }
    // Whatever a cut write left beyond the last whole record goes.
    if (file->size() != m_writtenSize && !file->resize(m_writtenSize))
        qCWarning(lcRide) << "Cannot cut the auto save file" << m_path << "back to its last whole record";
    file->seek(m_writtenSize);
    m_file = std::move(file);
    m_roomEnd = 0;
    return {};
}

bool ActivityAutoSaveManager::writePending()
{
    if (!m_recording)
        return false;
    if (m_writtenSize > 0 && m_pending.isEmpty() && m_file)
        return true;
    if (!m_file) {
        const QString cannotOpen = openToAppend();
        if (!cannotOpen.isEmpty()) {
            loseProtection(cannotOpen);
            return false;
        }
    }
    // Nothing of the file is on the disk yet: it begins with its header.
    const QByteArray bytes = m_writtenSize > 0 ? m_pending : m_header + m_pending;
    const qint64 written = m_file->write(bytes);
    const bool flushed = m_file->flush();
    if (written == bytes.size() && flushed && m_file->error() == QFileDevice::NoError) {
        m_writtenSize = m_file->pos();
        m_pending.clear();
        // The room ahead is taken up again once half of it is written into;
        // on a full disk what is left of it keeps the ride protected.
        if (m_roomEnd - m_writtenSize < ROOM_AHEAD / 2 && holdRoom(*m_file, m_writtenSize, ROOM_AHEAD))
            m_roomEnd = m_writtenSize + ROOM_AHEAD;
        if (!m_lostReason.isEmpty()) {
            m_lostReason.clear();
            qCInfo(lcRide) << "Auto save file" << m_path << "holds the whole ride again -- it is protected against a"
                           << "crash";
            emit crashProtectionRestored();
        }
        return true;
    }
    giveUpFile(bytes.size());
    return false;
}

void ActivityAutoSaveManager::giveBackRoomAhead()
{
    if (!m_file)
        return;
    releaseHeldRoom(*m_file);
    m_roomEnd = 0;
}

void ActivityAutoSaveManager::giveUpFile(qint64 unwritten)
{
    // A full disk or a vanished folder. What was written stays for a
    // recovery after a crash, cut back to the last whole record; without
    // even the header there is nothing worth keeping. The rest waits in
    // memory for the next sample's try.
    const bool first = m_lostReason.isEmpty();
    const QString reason = first ? writeFailureReason(*m_file, m_path, std::max<qint64>(1, unwritten)) : QString();
    if (first)
        qCWarning(lcRide) << "Auto save file" << m_path << "could not be written:" << m_file->errorString()
                          << "-- ride will NOT be recoverable if the app crashes.";
    m_notOpenWarned = true;
    m_file->close();
    if (m_writtenSize > 0) {
        if (!QFile::resize(m_path, m_writtenSize))
            qCWarning(lcRide) << "Cannot cut the auto save file" << m_path << "back to its last whole record";
        if (first)
            qCWarning(lcRide) << "Auto save file keeps the" << m_writtenSize << "bytes written so far";
    } else {
        m_file->remove();
    }
    m_file.reset();
    if (first)
        loseProtection(reason);
}

QString ActivityAutoSaveManager::writeFailureReason(QFileDevice& file, const QString& path, qint64 unwritten)
{
    // A write that the system cuts short (the disk fills in the middle of
    // it) leaves the device without a cause: "Unknown error". The bytes not
    // written are still in its buffer, and a second attempt fails at once
    // with the system's reason.
    if (file.error() != QFileDevice::ResourceError && file.isOpen())
        file.flush();
    QString full = velomira::util::diskFullMessageForFailedWrite(path, file.error(), unwritten);
    if (full.isEmpty())
        full = velomira::util::diskFullMessageIfLacking(path, unwritten);
    return !full.isEmpty() ? full : tr("%1 cannot be written: %2").arg(path, file.errorString());
}

void ActivityAutoSaveManager::loseProtection(const QString& reason)
{
    if (!m_lostReason.isEmpty())
        return;
    m_lostReason = reason;
    emit crashProtectionLost(reason);
}

void ActivityAutoSaveManager::onSampleTaken(ActivitySample sample)
{
    if (sample.type() == ActivitySample::NOT_RECORDED)
        return;
    if (!m_recording) {
        if (!m_notOpenWarned) {
            qCWarning(lcRide) << "Auto save file not open -- this ride will NOT be crash-recoverable. Save location:"
                              << m_path;
            m_notOpenWarned = true;
        }
        return;
    }
    QDataStream stream(&m_pending, QIODevice::WriteOnly | QIODevice::Append);
    writeRecord(stream, sample);
    const bool wasOpen = m_file != nullptr;
    if (!writePending() && !wasOpen && !m_notOpenWarned) {
        qCWarning(lcRide) << "Auto save file not open -- this ride will NOT be crash-recoverable. Save location:"
                          << m_path;
        m_notOpenWarned = true;
    }
}

void ActivityAutoSaveManager::onActivityFinished()
{
    const bool recorded = std::exchange(m_recording, false);
    m_writtenSize = 0;
    m_lostReason.clear();
    m_pending.clear();
    m_header.clear();
    m_roomEnd = 0;
    if (m_file) {
        // A file kept under another name keeps only what it holds.
        releaseHeldRoom(*m_file);
        m_file->close();
        m_file->remove();
        m_file.reset();
    } else if (recorded) {
        // Its writing had failed: whatever of it is there goes with it.
        QFile::remove(m_path);
    }
    if (recorded)
        QFile::remove(noteRoomOf(m_path));
}

void ActivityAutoSaveManager::removeAutoSaveFile() const
{
    if (autoSaveFilePresent() && !isRecording())
        QFile::remove(m_path);
}

void ActivityAutoSaveManager::removePendingFile(const QString& path) const
{
    if (path == m_path) {
        removeAutoSaveFile();
        if (!isRecording())
            QFile::remove(noteRoomOf(path));
    } else {
        QFile::remove(path);
        QFile::remove(noteRoomOf(path));
    }
}

ActivityFile ActivityAutoSaveManager::savedActivityFile() const
{
    return savedActivityFile(m_path);
}

ActivityFile ActivityAutoSaveManager::savedActivityFile(const QString& path) const
{
    qCDebug(lcRide) << "Reading activity from auto save file" << path;
    // Only a plain file, never through a link and within the size of the
    // longest ride: a pipe or a device in a copy's place would hold the start
    // or feed it without end.
    velomira::util::PlainFile plain(path);
    QString unread;
    if (!plain.isOpen())
        unread = plain.refusal() == velomira::util::PlainFile::Refusal::NotAFile ? QStringLiteral("not a plain file")
                                                                                 : qt_error_string(plain.error());
    else if (plain.status().st_size > kLongestCopyBytes)
        unread = QStringLiteral("larger than the copy of any ride");
    QFile file;
    if (unread.isEmpty() && !file.open(plain.descriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        unread = file.errorString();
    if (!unread.isEmpty()) {
        qCWarning(lcRide) << "Cannot read auto save file" << path << ":" << unread;
        return ActivityFile();
    }
    plain.release();
    QDataStream stream(&file);
    qint32 magic = 0;
    stream >> magic;
    if (magic != MAGIC) {
        qCDebug(lcRide) << path << "is not a valid Velomira auto save file";
        return ActivityFile();
    }
    qint32 version = 0;
    QString rideName;
    QString courseName;
    QDateTime startTime;
    stream >> version >> rideName >> courseName >> startTime;
    if (stream.status() != QDataStream::Ok) {
        qCWarning(lcRide) << "Cannot recover auto save. Header broken";
        return ActivityFile();
    }
    ActivityFile activity(rideName, courseName, startTime, true);
    std::optional<ActivitySample> last;
    while (stream.status() == QDataStream::Ok) {
        const std::optional<ActivitySample> sample = readSample(stream, last ? &*last : nullptr);
        if (stream.status() != QDataStream::Ok)
            break;
        if (!sample) {
            // Nothing after a damaged record can be told apart from noise.
            qCWarning(lcRide) << "Auto save file" << path << "is damaged after" << activity.samples().size()
                              << "samples -- recovering those";
            break;
        }
        // Ride time never runs back, nor leaps beyond any ride: such a record is damaged.
        if (sample->time().count() < 0 || sample->time() > ActivitySample::kLongestRideTime
            || (last && sample->time() < last->time()))
            continue;
        activity.addSample(*sample);
        last = sample;
    }
    return activity;
}

std::optional<ActivitySample> ActivityAutoSaveManager::readSample(QDataStream& stream, const ActivitySample* previous)
{
    qint64 time = 0;
    double distance = 0;
    double speed = 0;
    double altitude = 0;
    qint32 power = 0;
    qint32 cadence = 0;
    qint32 heartRate = 0;
    QGeoCoordinate coordinate;
    double bearing = -1;
    qint32 type = 1;
    stream >> time >> distance >> speed >> altitude >> power >> cadence >> heartRate >> coordinate >> bearing >> type;
    if (type < ActivitySample::WARM_UP || type > ActivitySample::NOT_RECORDED)
        return std::nullopt;
    if (!std::isfinite(distance))
        distance = previous ? previous->distance() : 0.0;
    if (!std::isfinite(altitude))
        altitude = previous ? previous->altitude() : 0.0;
    if (!std::isfinite(speed))
        speed = 0.0;
    if (!std::isfinite(coordinate.latitude()) || !std::isfinite(coordinate.longitude()))
        coordinate = QGeoCoordinate();
    else if (coordinate.type() == QGeoCoordinate::Coordinate3D && !std::isfinite(coordinate.altitude()))
        coordinate = QGeoCoordinate(coordinate.latitude(), coordinate.longitude());
    if (!std::isfinite(bearing))
        bearing = -1;
    return ActivitySample::builder(std::chrono::milliseconds(time))
        .type(static_cast<ActivitySample::Type>(type))
        .cadence(cadence)
        .heartRate(heartRate)
        .power(power)
        .distance(distance)
        .altitude(altitude)
        .speed(speed)
        .geoPosition(GeoPosition(distance, bearing, coordinate))
        .build();
}

} // namespace velomira::ride
