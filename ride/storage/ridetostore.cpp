/*
 * Notes a ride that still has to be stored as a small JSON file, and keeps or clears the auto-save
 * copies that hold its samples. RideToStore turns into JSON and back, writeRideToStore and
 * readRideToStore move that JSON to and from disk, and keepEndedRide ties note and copies together
 * when a ride ends. A note and its copies share no identifier: they are matched by ride name and
 * by start times at most kCopyStartSlackMs apart. State lives in the folder, so functions that
 * need the copies read them again on each call.
 */
#include "ride/storage/ridetostore.h"

#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/wholefile.h"
#include "util/logging.h"
#include "util/plainfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cmath>

using velomira::model::ActivityFile;
using velomira::model::ActivityMetaData;
using velomira::model::ActivityMetaDataBuilder;
using velomira::model::ActivitySample;
using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoFileType;

namespace velomira::ride {

namespace {

// The stem and suffix are used both to name new notes and to find them again, so a changed value
// would leave notes already on disk unseen.
const QString kNoteStem = QStringLiteral("ride-to-store-");
const QString kNoteSuffix = QStringLiteral(".json");
// The copies of one ride start this close to the recording's start: the
// auto-save's header is written a moment after the recording began.
constexpr qint64 kCopyStartSlackMs = 10000;
// Far more than any note the saver writes.
constexpr qint64 kLongestNote = 1024 * 1024;

// The keys must stay the same as those metaDataFrom reads: a key renamed on one side alone would
// not fail but come back as zero, false or an empty text.
QJsonObject metaDataJson(const ActivityMetaData& meta)
{
    return {{QStringLiteral("userId"), meta.userId()},
            {QStringLiteral("courseId"), meta.courseId()},
            {QStringLiteral("favorite"), meta.isFavorite()},
            {QStringLiteral("rating"), meta.rating()},
            {QStringLiteral("virtualPower"), meta.isUsingVirtualPower()},
            {QStringLiteral("fixedPower"), meta.isUsingFixedPower()},
            {QStringLiteral("elevationCorrection"), meta.elevationCorrectionPercentage()},
            {QStringLiteral("vendorId"), meta.productInformation().vendorId()},
            {QStringLiteral("modelId"), meta.productInformation().modelId()},
            {QStringLiteral("videoCodec"), meta.videoCodec()},
            {QStringLiteral("resolution"), meta.resolution()},
            {QStringLiteral("serverId"), meta.serverId()},
            {QStringLiteral("trainingSessionId"), meta.trainingSessionId()},
            {QStringLiteral("workoutSeconds"), meta.workoutSeconds()}};
}

// A missing key or one of the wrong type falls back to 0, false or an empty text, so a note
// without any metadata still gives a usable object instead of being refused.
ActivityMetaData metaDataFrom(const QJsonObject& json)
{
    const auto number = [&json](const char* key) { return json.value(QLatin1String(key)).toInt(); };
    return ActivityMetaDataBuilder()
        .userId(number("userId"))
        .courseId(number("courseId"))
        .favorite(json.value(QStringLiteral("favorite")).toBool())
        .rating(number("rating"))
        .virtualPower(json.value(QStringLiteral("virtualPower")).toBool())
        .fixedPower(json.value(QStringLiteral("fixedPower")).toBool())
        .elevationCorrectionPercentage(number("elevationCorrection"))
        .productionInformation(velomira::ant::ProductInformation(number("vendorId"), number("modelId")))
        .videoCodec(json.value(QStringLiteral("videoCodec")).toString())
        .resolution(number("resolution"))
        .serverId(number("serverId"))
        .trainingSessionId(number("trainingSessionId"))
        .workoutSeconds(number("workoutSeconds"))
        .build();
}

double finiteOr(const QJsonValue& value, double fallback)
{
    const double number = value.toDouble(fallback);
    return std::isfinite(number) ? number : fallback;
}

// The ride time of the last sample a copy holds; the auto-save writes no
// sample taken while waiting.
qint64 lastRecordedMs(const ActivityFile& activity)
{
    // The -1 stands for a copy without recorded samples. It sorts below a sample at time 0, so a
    // copy holding just the first moment of a ride still counts as longer than an empty one.
    qint64 last = -1;
    for (const ActivitySample& sample : activity.samples()) {
        // Samples taken while waiting must not count for the recording in memory either: the
        // copies lack them, so a complete copy would look shorter than the ride and be written
        // again.
        if (sample.type() != ActivitySample::NOT_RECORDED)
            last = std::max<qint64>(last, sample.time().count());
    }
    return last;
}

} // namespace

// Only the id, the name and the file type are real here; the other details, the profile and the
// lists are blank fillers. Code that needs more of the video than these three can't get it from
// this object.
RealLifeVideo RideToStore::ride() const
{
    const velomira::model::RealLifeVideoDetails details(rideId, QString(), rideName, QString(), QString(), QDate(),
                                                        QUrl(), 0, 0, false, 0, 0.0f, false, false, rideFileType,
                                                        QUrl(), false, velomira::model::RideType::ROAD, 0.0);
    return RealLifeVideo(details, {}, {}, {}, velomira::model::Profile(), {}, {}, {});
}

// courseType is cast without a check, which relies on fromJson having put it in range or on the
// saver having taken it from a real course.
Course RideToStore::course() const
{
    return Course::fromParts(courseId, courseName, Course::Type(courseType), courseStart, courseEnd, coursePrivate);
}

// The start is written in UTC with its milliseconds, for example 2024-05-01T08:00:00.250Z, so a
// change of time zone before the next start does not move it away from the start times of the
// copies.
QJsonObject RideToStore::toJson() const
{
    return {{QStringLiteral("rideName"), rideName},
            {QStringLiteral("rideId"), rideId},
            {QStringLiteral("rideFileType"), int(rideFileType)},
            {QStringLiteral("courseId"), courseId},
            {QStringLiteral("courseName"), courseName},
            {QStringLiteral("courseType"), courseType},
            {QStringLiteral("courseStart"), courseStart},
            {QStringLiteral("courseEnd"), courseEnd},
            {QStringLiteral("coursePrivate"), coursePrivate},
            {QStringLiteral("workoutName"), workoutName},
            {QStringLiteral("metaData"), metaDataJson(metaData)},
            {QStringLiteral("riderId"), riderId},
            {QStringLiteral("riderName"), riderName},
            {QStringLiteral("riderWeight"), riderWeight},
            {QStringLiteral("startTime"), startTime.toUTC().toString(Qt::ISODateWithMs)}};
}

// Values are checked one by one: the two that identify the ride must be present, while the others
// fall back to a default, so that a damaged detail does not cost the rider the whole ride.
std::optional<RideToStore> RideToStore::fromJson(const QJsonObject& json)
{
    RideToStore ride;
    ride.rideName = json.value(QStringLiteral("rideName")).toString();
    ride.startTime = QDateTime::fromString(json.value(QStringLiteral("startTime")).toString(), Qt::ISODateWithMs);
    // Without a name and a valid start no copy could be matched to the note, so there would be no
    // samples to store.
    if (ride.rideName.isEmpty() || !ride.startTime.isValid())
        return std::nullopt;
    ride.rideId = json.value(QStringLiteral("rideId")).toInt();
    const int fileType = json.value(QStringLiteral("rideFileType")).toInt();
    // The number comes from a file, so it is compared with the first and last enumerator before
    // the cast; one outside that range becomes UNKNOWN.
    ride.rideFileType = fileType >= int(RealLifeVideoFileType::UNKNOWN) && fileType <= int(RealLifeVideoFileType::WEB)
                            ? RealLifeVideoFileType(fileType)
                            : RealLifeVideoFileType::UNKNOWN;
    // The fallback -1 equals the default of the field; toInt without an argument would give 0,
    // which could pass for a course id.
    ride.courseId = json.value(QStringLiteral("courseId")).toInt(-1);
    ride.courseName = json.value(QStringLiteral("courseName")).toString();
    const int courseType = json.value(QStringLiteral("courseType")).toInt();
    ride.courseType = courseType >= Course::COMPLETE_DISTANCE && courseType <= Course::RESUMABLE_RIDE ? courseType : 0;
    ride.courseStart = finiteOr(json.value(QStringLiteral("courseStart")), 0.0);
    ride.courseEnd = finiteOr(json.value(QStringLiteral("courseEnd")), 0.0);
    // A missing flag reads as private, so a course is not made public by a gap in the note.
    ride.coursePrivate = json.value(QStringLiteral("coursePrivate")).toBool(true);
    ride.workoutName = json.value(QStringLiteral("workoutName")).toString();
    ride.metaData = metaDataFrom(json.value(QStringLiteral("metaData")).toObject());
    ride.riderId = json.value(QStringLiteral("riderId")).toInt();
    ride.riderName = json.value(QStringLiteral("riderName")).toString();
    ride.riderWeight = finiteOr(json.value(QStringLiteral("riderWeight")), 0.0);
    return ride;
}

// The difference may go either way. For a ride started at 10:00:00, a copy stamped 10:00:09
// belongs to it and one stamped 10:00:11 does not. The validity check comes first because msecsTo
// answers 0 for an invalid time, which would look like a perfect match.
bool RideToStore::isCopy(const QString& copyRideName, const QDateTime& copyStart) const
{
    return copyRideName == rideName && copyStart.isValid()
           && std::abs(copyStart.msecsTo(startTime)) <= kCopyStartSlackMs;
}

// The relation works in both directions but does not chain: with starts at 0 s, 8 s and 16 s, the
// first two match and the last two match, yet the first and the third do not. Group copies against
// one fixed start, not against each other in turn.
bool copiesOfOneRide(const QString& rideName, const QDateTime& start, const QString& otherRideName,
                     const QDateTime& otherStart)
{
    return rideName == otherRideName && start.isValid() && otherStart.isValid()
           && std::abs(start.msecsTo(otherStart)) <= kCopyStartSlackMs;
}

// Sorting by name gives order in time because the stamp has a fixed width and runs from the year
// down to the millisecond.
QStringList rideToStoreNotes(const QString& folder)
{
    const QDir dir(folder);
    QStringList notes;
    for (const QString& name : dir.entryList({kNoteStem + QStringLiteral("*") + kNoteSuffix}, QDir::Files, QDir::Name))
        notes << dir.filePath(name);
    return notes;
}

// An empty answer covers a refused file, text that is not JSON, JSON that is not an object and a
// note that fromJson turns down; the caller can't tell these apart.
std::optional<RideToStore> readRideToStore(const QString& notePath)
{
    // Read as a plain file only: a link or a pipe in a note's place neither
    // holds the start nor feeds it without end.
    velomira::util::PlainFile::Refusal refusal = velomira::util::PlainFile::Refusal::None;
    const QByteArray bytes = velomira::util::PlainFile::read(notePath, kLongestNote, &refusal);
    if (refusal != velomira::util::PlainFile::Refusal::None)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? RideToStore::fromJson(document.object()) : std::nullopt;
}

QString writeRideToStore(const QString& folder, const RideToStore& ride, const QStringList& rooms)
{
    const QDir dir(folder);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = dir.filePath(kNoteStem + stamp + kNoteSuffix);
    // Two notes in the same millisecond must not overwrite each other, so the second gets "-2"
    // before the suffix, the next "-3", and so on until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(kNoteStem + stamp + QStringLiteral("-%1").arg(n) + kNoteSuffix);
    const QByteArray bytes = QJsonDocument(ride.toJson()).toJson(QJsonDocument::Compact);
    QString error;
    // The room held for it since the ride began takes it on a full disk too.
    for (const QString& room : rooms) {
        if (writeIntoHeldRoom(room, path, bytes, &error))
            return path;
        qCWarning(lcRide) << "Cannot note the ride" << ride.rideName << "in the room held for it" << room << ":"
                          << error;
        // A room that could not be used is removed before the next attempt, so it no longer takes
        // up space when writeWholeFile has to create the note as a new file.
        QFile::remove(room);
    }
    if (!writeWholeFile(path, bytes, &error)) {
        qCWarning(lcRide) << "Cannot note the ride" << ride.rideName << "to be stored at the next start:" << error;
        return {};
    }
    return path;
}

// The pattern must go on matching the names that keepEndedRide gives its copies, or those would be
// neither found nor removed.
QStringList autoSaveCopiesIn(const QString& folder)
{
    const QDir dir(folder);
    QStringList copies;
    for (const QString& name : dir.entryList({QStringLiteral("activity-autosave*.dat")}, QDir::Files, QDir::Name))
        copies << dir.filePath(name);
    return copies;
}

int removeCopiesOf(const QString& folder, const QString& rideName, const QDateTime& start)
{
    const ActivityAutoSaveManager reader((QFileInfo(folder)));
    int removed = 0;
    for (const QString& path : autoSaveCopiesIn(folder)) {
        // The file a running ride writes is recognised by its path as text, so the reader has to
        // be built from the same folder string as the listing.
        if (path == reader.autoSaveFilePath())
            continue;
        const ActivityFile copy = reader.savedActivityFile(path);
        if (copy.rideName() != rideName || !copy.startTime().isValid()
            || std::abs(copy.startTime().msecsTo(start)) > kCopyStartSlackMs)
            continue;
        // The room held beside a copy goes only after the copy itself is gone. If the removal
        // fails, both stay and the copy is not counted.
        if (QFile::remove(path)) {
            QFile::remove(ActivityAutoSaveManager::noteRoomOf(path));
            ++removed;
            qCInfo(lcRide) << "Copy" << path << "of the stored ride" << rideName << "removed";
        }
    }
    return removed;
}

// Measures the copies first, then writes the note, then a whole copy if one is needed. The note
// comes after the scan because the scan collects the rooms it can be written into. Passing the
// result of an earlier call as before makes a repeated call fill in only what failed the last
// time.
KeptRide keepEndedRide(const QString& folder, const ActivityFile& recording, const std::optional<RideToStore>& note,
                       const KeptRide& before)
{
    KeptRide kept = before;
    kept.rideUntilMs = lastRecordedMs(recording);
    QDir().mkpath(folder);

    // The longest copy of the ride on this computer, and the rooms held beside its copies.
    const ActivityAutoSaveManager reader((QFileInfo(folder)));
    // The reach is measured afresh instead of being taken from before, since the copies in the
    // folder may have changed in between.
    kept.keptUntilMs = -1;
    QStringList rooms;
    for (const QString& path : autoSaveCopiesIn(folder)) {
        const ActivityFile copy = reader.savedActivityFile(path);
        if (copy.rideName() != recording.rideName() || !copy.startTime().isValid()
            || std::abs(copy.startTime().msecsTo(recording.startTime())) > kCopyStartSlackMs)
            continue;
        kept.keptUntilMs = std::max(kept.keptUntilMs, lastRecordedMs(copy));
        if (QFileInfo::exists(ActivityAutoSaveManager::noteRoomOf(path)))
            rooms << ActivityAutoSaveManager::noteRoomOf(path);
    }
    if (note && kept.notePath.isEmpty())
        kept.notePath = writeRideToStore(folder, *note, rooms);
    // With a ride of 3600000 ms and a longest copy of 3598000 ms, whole() is false and a copy is
    // written. A recording without recorded samples has -1 on both sides, counts as whole and gets
    // no copy.
    if (kept.whole() || !kept.copyPath.isEmpty())
        return kept;

    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = QDir(folder).filePath(QStringLiteral("activity-autosave-%1.dat").arg(stamp));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("activity-autosave-%1-%2.dat").arg(stamp).arg(n));
    QString error;
    // Success makes the kept time equal to the ride time, so whole() turns true. On failure
    // copyPath stays empty, which lets a later call try again, and keptUntilMs still tells how far
    // the older copies reach.
    if (writeWholeFile(path, ActivityAutoSaveManager::fileBytes(recording), &error)) {
        kept.copyPath = path;
        kept.keptUntilMs = kept.rideUntilMs;
        qCInfo(lcRide) << "The whole ride" << recording.rideName() << "is kept in" << path;
    } else {
        qCWarning(lcRide) << "Cannot keep a whole copy of the ride" << recording.rideName() << "in" << path << ":"
                          << error;
    }
    return kept;
}

} // namespace velomira::ride
