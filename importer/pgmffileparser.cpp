#include "importer/pgmffileparser.h"

#include "importer/tacxfile.h"
#include "util/logging.h"

#include <QFile>

using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;

namespace velomira::importer {

namespace {

constexpr quint16 kPgmfFingerprint = 1000;
constexpr quint16 kGeneralBlock = 1010;
constexpr quint16 kProgramBlock = 1020;
constexpr quint16 kLastBlockFingerprint = 10000;
constexpr qsizetype kGeneralRecordBytes = 70;
constexpr qsizetype kProgramRecordBytes = 12;
constexpr qint32 kSlopeProgram = 1;

struct ProgramRecord
{
    float length = 0.0f;
    float slope = 0.0f;
};

} // namespace

Profile PgmfFileParser::readProfile(QFile& file) const
{
    tacxfile::ByteReader reader(file.readAll());
    const auto header = reader.readFileHeader();
    if (!header || header->fingerprint != kPgmfFingerprint) {
        qCDebug(lcImport) << "File does not have a valid pgmf signature" << file.fileName();
        return Profile();
    }
    if (header->blockCount <= 0)
        return Profile(ProfileType::SLOPE, {});

    qint32 programType = kSlopeProgram;
    std::vector<ProgramRecord> program;
    for (qint32 block = 0; block < header->blockCount; ++block) {
        const auto blockHeader = reader.readBlockHeader();
        if (!blockHeader || blockHeader->fingerprint > kLastBlockFingerprint)
            break;
        if (blockHeader->fingerprint == kGeneralBlock) {
            const char* record = reader.take(kGeneralRecordBytes);
            if (!record)
                break;
            programType = qFromLittleEndian<qint32>(record + 38);
        } else if (blockHeader->fingerprint == kProgramBlock) {
            // A negative count is as good as none; a count the file cannot
            // hold means the file is cut short, and reading ends.
            const qint64 count = std::max<qint32>(blockHeader->recordCount, 0);
            if (!reader.holds(count, kProgramRecordBytes))
                break;
            program.clear();
            program.reserve(static_cast<std::size_t>(count));
            for (qint64 i = 0; i < count; ++i) {
                const char* record = reader.take(kProgramRecordBytes);
                program.push_back({tacxfile::floatFromLittleEndian(record),
                                   tacxfile::floatFromLittleEndian(record + 4)});
            }
        } else {
            const qint64 size = qint64(blockHeader->recordCount) * qint64(blockHeader->recordSize);
            if (size > 0 && !reader.skip(size))
                break;
        }
    }

    std::vector<ProfileEntry> entries;
    if (programType == kSlopeProgram) {
        entries.reserve(program.size());
        float distance = 0.0f;
        float altitude = 0.0f;
        for (const ProgramRecord& stretch : program) {
            entries.emplace_back(distance, stretch.slope, altitude);
            altitude += stretch.slope * 0.01f * stretch.length;
            distance += stretch.length;
        }
        // The format maker ends its programs with a copy of the last stretch, whose entry closes the
        // profile. A program without that copy ends with a stretch of its own, which needs an entry
        // at its end to be ridden.
        const bool lastRepeats = program.size() >= 2 && program.back().length == program[program.size() - 2].length
            && program.back().slope == program[program.size() - 2].slope;
        if (!program.empty() && !lastRepeats)
            entries.emplace_back(distance, program.back().slope, altitude);
    }
    return Profile(static_cast<ProfileType>(programType), entries);
}

} // namespace velomira::importer
