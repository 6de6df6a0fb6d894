/*
 * Builds a ride from three files: the RLV file itself, a PGMF profile with the same base name, and
 * the video whose name the RLV file stores. The profile is read first, then one pass over the RLV
 * blocks collects video, frame mapping, information boxes and courses. Only after that are the
 * parts joined: the mapping is stretched to the profile's length, and the boxes are placed with
 * the stretched mapping. A ride that lacks a profile or a usable video comes back as a default
 * RealLifeVideo, while a block that is cut short merely ends the pass.
 */
#include "importer/rlvfileparser.h"

#include "importer/pgmffileparser.h"
#include "importer/ridefilehelpers.h"
#include "model/fuzzyequal.h"
#include "util/logging.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cmath>

using velomira::model::DistanceMappingEntry;
using velomira::model::Profile;
using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

namespace velomira::importer {

namespace {

// Each block header carries one of these numbers, which selects how the block is read. Other
// numbers up to kRlvLastBlockFingerprint are skipped by size, and a higher one ends the pass.
constexpr quint16 kRlvFingerprint = 2000;
constexpr quint16 kRlvGeneralBlock = 2010;
constexpr quint16 kMappingBlock = 2020;
constexpr quint16 kInformationBoxBlock = 2030;
constexpr quint16 kCourseBlock = 2040;
constexpr quint16 kRlvLastBlockFingerprint = 10000;

// Sizes in bytes as laid out in the file. They cover whole records, including parts that are not
// used: the general record has 534 bytes, of which the name takes 522 and the frame rate the next
// 4.
constexpr qsizetype kRlvGeneralRecordBytes = 534;
constexpr qsizetype kVideoNameBytes = 522;
constexpr qsizetype kMappingRecordBytes = 8;
constexpr qsizetype kInformationBoxBytes = 8;
constexpr qsizetype kCourseRecordBytes = 596;
constexpr qsizetype kSegmentNameBytes = 66;

// A count the file cannot hold (or a negative one) means the file is cut
// short or corrupt; only counts that fit are read.
qint64 recordsThatFit(const tacxfile::ByteReader& reader, qint32 count, qsizetype recordSize, bool* fits)
{
    const qint64 wanted = std::max<qint32>(count, 0);
    *fits = reader.holds(wanted, recordSize);
    return *fits ? wanted : 0;
}

} // namespace

RlvFileParser::RlvFileParser(const std::vector<QUrl>& pgmfFiles, const std::vector<QUrl>& videoFiles,
                             velomira::importer::VideoInformationProvider videoInformationProvider)
    : m_videoFiles(videoFiles), m_videoInformationProvider(std::move(videoInformationProvider))
{
    // The first file wins when several share a base name. QFileInfo::baseName stops at the first
    // dot, so "alps.v2.pgmf" is stored under "alps".
    for (const QUrl& url : pgmfFiles) {
        const QString baseName = QFileInfo(url.toLocalFile()).baseName();
        if (!m_pgmfFiles.contains(baseName))
            m_pgmfFiles.insert(baseName, url);
    }
}

RealLifeVideo RlvFileParser::parseRlvFile(const QUrl& rlvUrl) const
{
    QFile rlvFile(rlvUrl.toLocalFile());
    if (!rlvFile.open(QIODevice::ReadOnly))
        return RealLifeVideo();

    const QUrl pgmfUrl = findPgmfFile(rlvFile);
    QFile pgmfFile(pgmfUrl.toLocalFile());
    // An empty URL means that no profile shares the ride's base name.
    if (pgmfUrl.isEmpty() || !pgmfFile.open(QIODevice::ReadOnly)) {
        qCDebug(lcImport) << "No pgmf file found for" << rlvFile.fileName();
        return RealLifeVideo();
    }
    const Profile profile = PgmfFileParser().readProfile(pgmfFile);
    if (profile.entries().empty()) {
        qCDebug(lcImport) << "Empty profile, will not continue importing" << pgmfFile.fileName();
        return RealLifeVideo();
    }

    tacxfile::ByteReader reader(rlvFile.readAll());
    const auto header = reader.readFileHeader();
    if (!header || header->fingerprint != kRlvFingerprint) {
        qCDebug(lcImport) << "RLV file does not have valid signature" << rlvFile.fileName();
        return RealLifeVideo();
    }

    VideoInformation videoInformation;
    QUrl videoUrl;
    std::vector<DistanceMappingEntry> mappings;
    std::vector<tacxfile::informationBox> boxes;
    std::vector<velomira::model::Course> courses;
    // The block count comes from the file, so an unreadable header also ends the loop. A break
    // inside keeps what earlier blocks delivered, and the checks after the loop decide whether
    // that is enough for a ride.
    for (qint32 block = 0; block < header->blockCount; ++block) {
        const auto blockHeader = reader.readBlockHeader();
        if (!blockHeader || blockHeader->fingerprint > kRlvLastBlockFingerprint)
            break;
        bool fits = true;
        if (blockHeader->fingerprint == kRlvGeneralBlock) {
            // Known blocks are read with the fixed record sizes above, not with the size named in
            // their header; that one serves to skip unknown blocks.
            const char* record = reader.take(kRlvGeneralRecordBytes);
            if (!record)
                break;
            const tacxfile::generalRlvBlock general{tacxfile::fromUtf16(record, kVideoNameBytes),
                                                    tacxfile::floatFromLittleEndian(record + kVideoNameBytes)};
            videoUrl = findVideoFileInfo(m_videoFiles, general.videoFileName);
            // Asking about a video that is not there would only give a record
            // that names no file; the ride is refused below instead.
            videoInformation = videoUrl.isEmpty() ? VideoInformation() : extractVideoInformation(videoUrl, general);
        } else if (blockHeader->fingerprint == kMappingBlock) {
            const qint64 count = recordsThatFit(reader, blockHeader->recordCount, kMappingRecordBytes, &fits);
            if (!fits)
                break;
            // A later block of the same kind replaces the earlier one instead of adding to it; the
            // same holds for boxes and courses.
            mappings = readFrameDistanceMapping(reader, count);
        } else if (blockHeader->fingerprint == kInformationBoxBlock) {
            const qint64 count = recordsThatFit(reader, blockHeader->recordCount, kInformationBoxBytes, &fits);
            if (!fits)
                break;
            boxes.clear();
            boxes.reserve(static_cast<std::size_t>(count));
            for (qint64 i = 0; i < count; ++i) {
                const char* record = reader.take(kInformationBoxBytes);
                boxes.push_back({qFromLittleEndian<qint32>(record), qFromLittleEndian<qint32>(record + 4)});
            }
        } else if (blockHeader->fingerprint == kCourseBlock) {
            const qint64 count = recordsThatFit(reader, blockHeader->recordCount, kCourseRecordBytes, &fits);
            if (!fits)
                break;
            courses = readCourseInformation(reader, count);
        } else {
            // Both factors are widened before multiplying, because 70000 records of 70000 bytes
            // make 4.9 billion, more than 32 bits hold. A size of zero or less skips nothing, and
            // the next header is read right here.
            const qint64 size = qint64(blockHeader->recordCount) * qint64(blockHeader->recordSize);
            if (size > 0 && !reader.skip(size))
                break;
        }
    }

    // This also covers a file without a general block, which leaves the URL empty. Written as a
    // negated comparison, the test refuses a NaN frame rate as well as zero or a negative one.
    if (videoUrl.isEmpty() || !(videoInformation.frameRate() > 0.0)) {
        qCWarning(lcImport) << "RLV ride without a usable video, not imported:" << rlvFile.fileName();
        return RealLifeVideo();
    }

    const QDir videoFolder = QFileInfo(videoInformation.videoUrl().toLocalFile()).absoluteDir();
    // The stretching must come before the check for finite values, so that its results are checked
    // too, and before the boxes are converted, so that their distances match the profile.
    mappings = correctDistanceMappings(mappings, profile.totalDistance(), videoInformation.frameCount());
    if (!velomira::importer::detail::allFinite(profile.entries())
        || !velomira::importer::detail::allFinite(mappings)) {
        qCWarning(lcImport) << "RLV ride with a broken profile or frame mapping, not imported:" << rlvFile.fileName();
        return RealLifeVideo();
    }
    const QString baseName = QFileInfo(rlvFile.fileName()).baseName();
    const auto pointsOfInterest = convertInformationBoxes(boxes, mappings, videoFolder, baseName);

    const RealLifeVideoDetails details(rlvUrl.fileName(QUrl::FullyDecoded), baseName, QString(), RealLifeVideoFileType::TACX);
    return RealLifeVideo(details, {videoInformation}, courses, mappings, profile, pointsOfInterest, {}, {});
}

QUrl RlvFileParser::findPgmfFile(const QFile& rlvFile) const
{
    // The lookup respects letter case, unlike the search for the video. No match gives an empty
    // URL.
    return m_pgmfFiles.value(QFileInfo(rlvFile.fileName()).baseName());
}

QUrl RlvFileParser::findVideoFileInfo(const std::vector<QUrl>& videoFiles, const QString& videoFileName) const
{
    // The stored name may be a Windows path, so everything up to the last backslash is dropped.
    // Without one, lastIndexOf returns -1 and the whole name is kept.
    QString name = videoFileName.mid(videoFileName.lastIndexOf(QLatin1Char('\\')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    for (const QUrl& url : videoFiles) {
        // Folder, extension and letter case play no part: a stored "D:\Rides\Alps.avi" is reduced
        // to "Alps" and finds "alps.mp4". The first match in the list wins.
        if (QFileInfo(url.toLocalFile()).baseName().compare(name, Qt::CaseInsensitive) == 0)
            return url;
    }
    qCDebug(lcImport) << "video file" << videoFileName << "not found. Normalized file name = " << name;
    return QUrl();
}

VideoInformation RlvFileParser::extractVideoInformation(const QUrl& videoUrl,
                                                        const tacxfile::generalRlvBlock& general) const
{
    const VideoInformation information = m_videoInformationProvider ? m_videoInformationProvider(videoUrl)
                                                                    : VideoInformation();
    const double videoRate = information.frameRate();
    const double rlvRate = general.frameRate;
    // A difference is only logged. The rate reported by the provider is the one the ride uses, and
    // the one in the RLV file is not carried further.
    if (!velomira::model::fuzzyEqual(videoRate, rlvRate)) {
        qCDebug(lcImport) << "Extracted video information frame rate" << videoRate
                          << "is not the same as frame rate from rlv file" << rlvRate;
    }
    return information;
}

std::vector<DistanceMappingEntry> RlvFileParser::readFrameDistanceMapping(tacxfile::ByteReader& reader,
                                                                          qint64 count) const
{
    std::vector<DistanceMappingEntry> mappings;
    // The loop below uses each record without a null check, so the bytes for all of them must be
    // known to be there.
    if (!reader.holds(count, kMappingRecordBytes))
        return mappings;
    mappings.reserve(static_cast<std::size_t>(count));
    float distance = 0.0f;
    quint32 previousFrame = 0;
    float previousMetersPerFrame = 0.0f;
    for (qint64 k = 0; k < count; ++k) {
        const char* record = reader.take(kMappingRecordBytes);
        const quint32 frame = qFromLittleEndian<quint32>(record);
        const float metersPerFrame = tacxfile::floatFromLittleEndian(record + 4);
        // The file stores no distances, so they are summed up: the frames since the previous
        // record times that record's meters per frame. Records (0, 0.5), (100, 0.4) and (150, 0.3)
        // give 0, 50 and 70 m. The first entry is at 0 whatever its frame. Subtracting as signed
        // 64-bit numbers makes a falling frame number a step back instead of a huge unsigned jump.
        if (k > 0)
            distance += static_cast<float>(qint64(frame) - qint64(previousFrame)) * previousMetersPerFrame;
        mappings.emplace_back(distance, frame, metersPerFrame);
        previousFrame = frame;
        previousMetersPerFrame = metersPerFrame;
    }
    return mappings;
}

std::vector<velomira::model::Course> RlvFileParser::readCourseInformation(tacxfile::ByteReader& reader,
                                                                          qint64 count) const
{
    std::vector<velomira::model::Course> courses;
    if (!reader.holds(count, kCourseRecordBytes))
        return courses;
    courses.reserve(static_cast<std::size_t>(count));
    for (qint64 i = 0; i < count; ++i) {
        const char* record = reader.take(kCourseRecordBytes);
        // A record starts with two floats, and the name follows at byte 8. The bytes after the
        // name are not used, but they belong to the record and are taken with it.
        courses.push_back(velomira::model::Course::createLocalCourse(
            tacxfile::fromUtf16(record + 8, kSegmentNameBytes), tacxfile::floatFromLittleEndian(record),
            tacxfile::floatFromLittleEndian(record + 4)));
    }
    return courses;
}

// Stretches the mapping so that the video's full length covers the profile's total distance. Frame
// numbers stay as they are; distance and meters per frame get the same factor, which keeps the
// entries consistent with each other. Mappings of two entries or fewer are returned unchanged.
std::vector<DistanceMappingEntry> RlvFileParser::correctDistanceMappings(
    const std::vector<DistanceMappingEntry>& mappings, double totalDistance, long long totalFrames) const
{
    if (mappings.size() <= 2)
        return mappings;
    const DistanceMappingEntry& last = mappings.back();
    // Frames after the last entry still cover ground at that entry's rate. A video that ends at or
    // before the last mapped frame adds none, so the length cannot shrink.
    const long long extraFrames = totalFrames > static_cast<long long>(last.frameNumber())
                                    ? totalFrames - static_cast<long long>(last.frameNumber())
                                    : 0;
    // With the last entry at frame 900, 450 m and 0.5 m per frame, a video of 1000 frames maps 100
    // * 0.5 + 450 = 500 m. A profile of 1000 m then gives a factor of 2, and the last entry
    // becomes 900 m at 1 m per frame.
    const double mappedLength = static_cast<double>(extraFrames) * last.metersPerFrame() + last.distance();
    const double factor = totalDistance / mappedLength;
    // A mapping that covers no distance cannot be stretched onto the profile.
    if (mappedLength == 0.0 || !std::isfinite(factor))
        return mappings;
    std::vector<DistanceMappingEntry> scaled;
    scaled.reserve(mappings.size());
    for (const DistanceMappingEntry& entry : mappings)
        scaled.emplace_back(entry.distance() * factor, entry.frameNumber(), entry.metersPerFrame() * factor);
    return scaled;
}

QFileInfo RlvFileParser::findCommandListFileInfo(const QDir& informationBoxFolder) const
{
    // Both spellings are tried because some file systems distinguish letter case. The first folder
    // that exists decides: if it has no CmdList.txt, the other one is not searched.
    for (const char* language : {"EN", "en"}) {
        const QString folder = informationBoxFolder.filePath(QString::fromLatin1(language));
        if (QFileInfo(folder).isDir()) {
            const QFileInfo commandList(QDir(folder).filePath(QStringLiteral("CmdList.txt")));
            return commandList.exists() ? commandList : QFileInfo();
        }
    }
    return QFileInfo();
}

std::vector<tacxfile::Command> RlvFileParser::readInfoBoxCommands(const QFileInfo& commandList,
                                                                  const QDir& informationBoxFolder) const
{
    std::vector<tacxfile::Command> commands;
    QFile file(commandList.filePath());
    // The empty path stands for a command list that was not found and gives no commands, as does a
    // file that cannot be opened.
    if (commandList.filePath().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return commands;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        // Other lines are passed over without leaving a gap. The order of the commands matters,
        // since the caller pairs them with the boxes by position.
        if (tacxfile::isCommandLine(line))
            commands.push_back(tacxfile::extractCommandFromLine(line, informationBoxFolder));
    }
    return commands;
}

std::vector<velomira::model::PointOfInterest> RlvFileParser::convertInformationBoxes(
    const std::vector<tacxfile::informationBox>& boxes, const std::vector<DistanceMappingEntry>& mappings,
    const QDir& videoFolder, const QString& rlvBaseName) const
{
    std::vector<velomira::model::PointOfInterest> points;
    // The texts are expected in a folder beside the video that is named after the ride file. A
    // ride without that folder has no points of interest.
    const QString folderPath = videoFolder.filePath(rlvBaseName);
    // Without a mapping there is nothing to place a box by.
    if (mappings.empty() || !QFileInfo(folderPath).isDir())
        return points;
    const QDir informationBoxFolder(folderPath);
    const auto commands = readInfoBoxCommands(findCommandListFileInfo(informationBoxFolder), informationBoxFolder);
    // Command and box belong together by index, and the loop stops at the shorter list, so surplus
    // entries on either side are dropped.
    for (std::size_t i = 0; i < commands.size() && i < boxes.size(); ++i) {
        const qint64 frame = boxes[i].frameNumber;
        // The binary search needs mappings in ascending frame order. It finds the first entry at
        // or after the frame, and the one before it serves as the base.
        auto found = std::lower_bound(mappings.begin(), mappings.end(), frame,
                                      [](const DistanceMappingEntry& entry, qint64 f) {
                                          return qint64(entry.frameNumber()) < f;
                                      });
        // When the search stops at the first entry there is none before it, so that entry is the
        // base, and a box with an earlier frame gets a smaller distance. The list is not empty
        // here, so the end iterator is not dereferenced.
        const DistanceMappingEntry& entry = found == mappings.begin() ? *found : *std::prev(found);
        // With entries at frame 0 (0 m, 0.5 m per frame) and frame 100 (50 m, 0.4 m per frame), a
        // box at frame 120 lies at 50 + 0.4 * 20 = 58 m. Frames past the last entry are extended
        // at its rate in the same way.
        const double distance
            = entry.distance() + entry.metersPerFrame() * static_cast<double>(frame - qint64(entry.frameNumber()));
        points.emplace_back(velomira::model::PointOfInterest::Type::UNKNOWN, distance, QString(), commands[i].text,
                            std::chrono::seconds(6));
    }
    return points;
}

} // namespace velomira::importer
