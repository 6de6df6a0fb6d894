#include "ride/storage/fitridereader.h"

#include "ride/storage/fitfilewriter.h"
#include "ride/storage/ridefilephases.h"
#include "util/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QGeoCoordinate>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <optional>

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::GeoPosition;

using velomira::model::ActivitySample;

namespace velomira::ride {

namespace {

constexpr qint64 kFitReaderEpochUnixSeconds = 631065600;
constexpr double kDegreesPerSemicircle = 8.381903171539307e-8;
// Below this a FIT date_time is no date but a device's system time (seconds since it was
// switched on), as the FIT profile defines it.
constexpr qint64 kFitFirstDate = 0x10000000;

struct FieldDefinition
{
    quint8 number = 0;
    quint8 size = 0;
};

struct MessageDefinition
{
    bool littleEndian = true;
    quint16 globalNumber = 0;
    std::vector<FieldDefinition> fields;
    qsizetype totalSize = 0;
};

struct LapTimes
{
    qint64 start = -1;
    qint64 end = -1;
    qint64 elapsedMs = -1;
};

struct Point
{
    qint64 timestamp = -1;
    bool hasPosition = false;
    double latitude = 0.0;
    double longitude = 0.0;
    // Head units leave it out of records now and then; see fillMissingAltitudes.
    std::optional<double> altitude;
    // Left out of some records too; see fillMissingDistances.
    std::optional<double> distance;
    double speed = 0.0;
    // Newer devices write only these wider fields; where both are written they agree.
    std::optional<double> enhancedAltitude;
    std::optional<double> enhancedSpeed;
    int cadence = 0;
    int heartRate = 0;
    int power = 0;
    int balance = -1;

    std::optional<double> anyAltitude() const { return enhancedAltitude ? enhancedAltitude : altitude; }
};

// Reads an unsigned value of 1, 2 or 4 bytes at a place the caller has bounds-checked.
quint32 readUnsigned(const uchar* data, int size, bool littleEndian)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i) {
        const int shift = littleEndian ? 8 * i : 8 * (size - 1 - i);
        value |= quint32(data[i]) << shift;
    }
    return value;
}

class Decoder
{
public:
    Decoder(const QByteArray& data, qsizetype begin, qsizetype end)
        : m_data(reinterpret_cast<const uchar*>(data.constData()))
        , m_pos(begin)
        , m_end(end)
    {
    }

    void run()
    {
        while (m_pos < m_end) {
            const quint8 header = m_data[m_pos];
            if (header & 0x80) {
                const int local = (header >> 5) & 0x03;
                if (!m_definitions[local] || m_pos + 1 + m_definitions[local]->totalSize > m_end)
                    return;
                m_pos += 1 + m_definitions[local]->totalSize;
            } else if (header & 0x40) {
                if (!readDefinition(header))
                    return;
            } else {
                const int local = header & 0x0F;
                if (!m_definitions[local] || m_pos + 1 + m_definitions[local]->totalSize > m_end)
                    return;
                decodeData(*m_definitions[local], m_pos + 1);
                m_pos += 1 + m_definitions[local]->totalSize;
            }
        }
    }

    qint64 creationTime = -1;
    // The earliest start_time of the file's sessions (a multi-sport file has several) that is a
    // date, -1 without one.
    qint64 sessionStart = -1;
    std::vector<LapTimes> laps;
    std::vector<Point> points;

private:
    bool readDefinition(quint8 header)
    {
        const qsizetype fixedEnd = m_pos + 6; // header, reserved, architecture, global (2), field count
        if (fixedEnd > m_end)
            return false;
        MessageDefinition definition;
        definition.littleEndian = m_data[m_pos + 2] == 0;
        definition.globalNumber = quint16(readUnsigned(m_data + m_pos + 3, 2, definition.littleEndian));
        const int fieldCount = m_data[m_pos + 5];
        qsizetype p = fixedEnd;
        if (p + 3 * fieldCount > m_end)
            return false;
        for (int i = 0; i < fieldCount; ++i, p += 3) {
            const FieldDefinition field{m_data[p], m_data[p + 1]};
            definition.fields.push_back(field);
            definition.totalSize += field.size;
        }
        if (header & 0x20) {
            if (p + 1 > m_end)
                return false;
            const int developerCount = m_data[p++];
            if (p + 3 * developerCount > m_end)
                return false;
            for (int i = 0; i < developerCount; ++i, p += 3)
                definition.totalSize += m_data[p + 1];
        }
        m_definitions[header & 0x0F] = std::move(definition);
        m_pos = p;
        return true;
    }

    void decodeData(const MessageDefinition& definition, qsizetype start)
    {
        switch (definition.globalNumber) {
        case 0:
        case 18:
        case 19:
        case 20:
            break;
        default:
            return;
        }
        LapTimes lap;
        Point point;
        qsizetype offset = start;
        for (const FieldDefinition& field : definition.fields) {
            const uchar* bytes = m_data + offset;
            offset += field.size;
            // Only the sizes these fields have in the profile are read; another
            // size would mean another meaning (or a read past the field).
            auto value = [&](int expectedSize, quint32 invalid) -> std::optional<quint32> {
                if (field.size != expectedSize)
                    return std::nullopt;
                const quint32 v = readUnsigned(bytes, expectedSize, definition.littleEndian);
                if (v == invalid)
                    return std::nullopt;
                return v;
            };
            if (definition.globalNumber == 0) {
                if (field.number == 4) {
                    if (const auto v = value(4, 0xFFFFFFFF))
                        creationTime = *v;
                }
            } else if (definition.globalNumber == 18) {
                if (field.number == 2) {
                    if (const auto v = value(4, 0xFFFFFFFF); v && *v >= kFitFirstDate)
                        sessionStart = sessionStart < 0 ? qint64(*v) : std::min(sessionStart, qint64(*v));
                }
            } else if (definition.globalNumber == 19) {
                if (field.number == 253) {
                    if (const auto v = value(4, 0xFFFFFFFF))
                        lap.end = *v;
                } else if (field.number == 2) {
                    if (const auto v = value(4, 0xFFFFFFFF))
                        lap.start = *v;
                } else if (field.number == 7) {
                    if (const auto v = value(4, 0xFFFFFFFF))
                        lap.elapsedMs = *v;
                }
            } else {
                decodeRecordField(field.number, value, point);
            }
        }
        if (definition.globalNumber == 19)
            laps.push_back(lap);
        else if (definition.globalNumber == 20)
            points.push_back(point);
    }

    template <typename ValueFunction>
    void decodeRecordField(quint8 number, ValueFunction& value, Point& point)
    {
        switch (number) {
        case 253:
            if (const auto v = value(4, 0xFFFFFFFF))
                point.timestamp = *v;
            break;
        case 0:
            if (const auto v = value(4, 0x7FFFFFFF)) {
                point.latitude = qint32(*v) * kDegreesPerSemicircle;
                point.hasPosition = true;
            }
            break;
        case 1:
            if (const auto v = value(4, 0x7FFFFFFF))
                point.longitude = qint32(*v) * kDegreesPerSemicircle;
            break;
        case 2:
            if (const auto v = value(2, 0xFFFF))
                point.altitude = *v / 5.0 - 500.0;
            break;
        case 3:
            if (const auto v = value(1, 0xFF))
                point.heartRate = int(*v);
            break;
        case 4:
            if (const auto v = value(1, 0xFF))
                point.cadence = int(*v);
            break;
        case 5:
            if (const auto v = value(4, 0xFFFFFFFF))
                point.distance = *v / 100.0;
            break;
        case 6:
            if (const auto v = value(2, 0xFFFF))
                point.speed = *v / 1000.0;
            break;
        case 7:
            if (const auto v = value(2, 0xFFFF))
                point.power = int(*v);
            break;
        case 30:
            if (const auto v = value(1, 0xFF))
                point.balance = 100 - int(*v & 0x7F);
            break;
        case 73:
            if (const auto v = value(4, 0xFFFFFFFF))
                point.enhancedSpeed = *v / 1000.0;
            break;
        case 78:
            if (const auto v = value(4, 0xFFFFFFFF))
                point.enhancedAltitude = *v / 5.0 - 500.0;
            break;
        default:
            break;
        }
    }

    const uchar* m_data;
    qsizetype m_pos;
    qsizetype m_end;
    std::array<std::optional<MessageDefinition>, 16> m_definitions;
};

// FIT times are whole seconds; a record that repeats the second of the one
// before it (two samples in one second) is placed after it within that
// second: half way to the next, then half of what is left, and so on.
ActivitySample sampleFromPoint(const Point& point, qint64 timeBase, double courseStartDistance, int repeat = 0)
{
    const qint64 withinSecond = repeat > 0 ? 1000 - (1000 >> std::min(repeat, 9)) : 0;
    auto builder =
        ActivitySample::builder(std::chrono::milliseconds((point.timestamp - timeBase) * 1000 + withinSecond));
    builder.type(ActivitySample::RIDE)
        .altitude(point.anyAltitude().value_or(0.0))
        .distance(point.distance.value_or(0.0))
        .distanceOnTrack(courseStartDistance + point.distance.value_or(0.0))
        .cadence(point.cadence)
        .heartRate(point.heartRate)
        .power(point.power)
        .speed(point.enhancedSpeed.value_or(point.speed))
        .pedalBalance(point.balance);
    if (point.hasPosition)
        builder.geoPosition(GeoPosition(0, -1, QGeoCoordinate(point.latitude, point.longitude)));
    return builder.build();
}

// Read as 0 m, a record without an altitude would count as a drop to sea level and a climb back
// in the ride's elevation figures. Such a record keeps the last altitude read before it, as the TCX
// reader does; those before the first altitude take that one. Without any altitude all stay 0 m.
void fillMissingAltitudes(std::vector<Point>& points)
{
    const auto first = std::find_if(points.begin(), points.end(), [](const Point& p) { return p.anyAltitude(); });
    if (first == points.end())
        return;
    double last = *first->anyAltitude();
    for (Point& point : points) {
        if (const std::optional<double> altitude = point.anyAltitude())
            last = *altitude;
        else
            point.altitude = last;
    }
}

// Read as 0 m, a record without a distance would send the rider back to the start of the course
// for a moment. It keeps the last distance read, as the TCX reader does; before the first, 0 m.
void fillMissingDistances(std::vector<Point>& points)
{
    double last = 0.0;
    for (Point& point : points) {
        if (point.distance)
            last = *point.distance;
        else
            point.distance = last;
    }
}

void appendIfLater(ActivityFile::Lap& lap, const ActivitySample& sample)
{
    if (!lap.samples.empty() && sample.time() <= lap.samples.back().time())
        return;
    lap.samples.push_back(sample);
}

// The seconds a lap message covers, both ends included; a missing side is open. Some watches
// write an end time stamp equal to the start, so the end is the later of the time stamp and the
// start plus the elapsed time.
struct LapSpan
{
    qint64 start = std::numeric_limits<qint64>::min();
    qint64 end = std::numeric_limits<qint64>::max();
};

LapSpan spanOf(const LapTimes& times)
{
    LapSpan span;
    if (times.start >= 0)
        span.start = times.start;
    const qint64 byElapsed = times.start >= 0 && times.elapsedMs >= 0 ? times.start + times.elapsedMs / 1000 : -1;
    const qint64 end = std::max(times.end, byElapsed);
    if (end >= 0)
        span.end = end;
    return span;
}

// One pass over the seconds of the points: a sweep keeps the laps that cover the current second (a
// point on the boundary of two laps goes to both). A point that no lap covers goes to the nearest
// lap, the one before on a tie, so that no record of the file is lost.
std::vector<ActivityFile::Lap> assignToLaps(const std::vector<LapTimes>& lapTimes, const std::vector<Point>& points,
                                            qint64 timeBase, double courseStartDistance)
{
    std::vector<ActivityFile::Lap> laps(std::max<std::size_t>(lapTimes.size(), 1));
    std::vector<LapSpan> spans;
    spans.reserve(lapTimes.size());
    for (const LapTimes& times : lapTimes)
        spans.push_back(spanOf(times));
    // By start; laps of one start by end, so that a lap of under a second
    // comes before the one that begins with it; otherwise in file order.
    std::vector<std::size_t> byStart(spans.size());
    std::iota(byStart.begin(), byStart.end(), std::size_t(0));
    std::stable_sort(byStart.begin(), byStart.end(), [&](std::size_t a, std::size_t b) {
        return spans[a].start != spans[b].start ? spans[a].start < spans[b].start : spans[a].end < spans[b].end;
    });

    std::vector<std::size_t> active;
    std::size_t next = 0;
    std::optional<std::size_t> lastEnded;
    std::vector<ActivitySample> second;
    for (std::size_t i = 0; i < points.size();) {
        if (points[i].timestamp < timeBase) {
            ++i;
            continue;
        }
        // The records of one second, in file order.
        const qint64 t = points[i].timestamp;
        second.clear();
        for (; i < points.size() && (points[i].timestamp == t || points[i].timestamp < timeBase); ++i) {
            if (points[i].timestamp == t)
                second.push_back(sampleFromPoint(points[i], timeBase, courseStartDistance, int(second.size())));
        }
        const auto appendAll = [&](std::size_t lap) {
            for (const ActivitySample& sample : second)
                appendIfLater(laps[lap], sample);
        };
        if (spans.empty()) {
            appendAll(0);
            continue;
        }
        while (next < byStart.size() && spans[byStart[next]].start <= t)
            active.push_back(byStart[next++]);
        std::erase_if(active, [&](std::size_t lap) {
            if (spans[lap].end >= t)
                return false;
            if (!lastEnded || spans[lap].end >= spans[*lastEnded].end)
                lastEnded = lap;
            return true;
        });
        if (!active.empty()) {
            const bool ending =
                std::any_of(active.begin(), active.end(), [&](std::size_t lap) { return spans[lap].end == t; });
            const bool beginning =
                std::any_of(active.begin(), active.end(), [&](std::size_t lap) { return spans[lap].start == t; });
            if (second.size() < 2 || !ending || !beginning) {
                for (const std::size_t lap : active)
                    appendAll(lap);
                continue;
            }
            // Several records in a second where laps end and begin (a lap of
            // under a second among them): they were written lap after lap, so
            // each lap but the last (active keeps them in order) takes the next
            // record, and the last takes the rest. With fewer records than
            // laps, the later laps share the last record, as laps share a
            // boundary record.
            for (std::size_t n = 0; n < active.size(); ++n) {
                const std::size_t from = std::min(n, second.size() - 1);
                const std::size_t to = n + 1 < active.size() ? from + 1 : second.size();
                for (std::size_t k = from; k < to; ++k)
                    appendIfLater(laps[active[n]], second[k]);
            }
            continue;
        }
        const std::optional<std::size_t> following =
            next < byStart.size() ? std::optional<std::size_t>(byStart[next]) : std::nullopt;
        const bool toEarlier = lastEnded
            && (!following || t - spans[*lastEnded].end <= spans[*following].start - t);
        // One of the two is there: a lap has either begun (and ended) or is still to come.
        appendAll(toEarlier ? *lastEnded : following.value_or(lastEnded.value_or(0)));
    }

    std::erase_if(laps, [](const ActivityFile::Lap& lap) { return lap.samples.empty(); });
    if (laps.empty())
        laps.emplace_back();
    return laps;
}

// The ride began when its recording did: at the first session's start, or at the first record if
// that is earlier or there is no session. Many head units write time_created when they close the
// file, hours or days after the ride; a creation time after the recording's start is taken for
// that and passed over. One at or before it (this program writes the ride's start there, a second
// or so before its first record, and the database knows the ride by it) stays the start. A time
// that is no date counts for nothing; when none is a date, the first record stays the start.
qint64 rideStart(qint64 creationTime, qint64 sessionStart, qint64 firstRecord)
{
    std::optional<qint64> recording;
    if (sessionStart >= kFitFirstDate)
        recording = sessionStart;
    if (firstRecord >= kFitFirstDate)
        recording = recording ? std::min(*recording, firstRecord) : firstRecord;
    if (creationTime >= kFitFirstDate && (!recording || creationTime <= *recording))
        return creationTime;
    return recording ? *recording : firstRecord;
}

} // namespace

ActivityFile FitRideReader::readFitFile(const QString& path, double courseStartDistance, const QString& rideName,
                                        const QString& courseName) const
{
    qCDebug(lcRide) << "Trying to open FIT file" << path;
    QFile file(path);
    if (!file.exists()) {
        qCWarning(lcRide, "FIT file [%s] does not exist.", path.toLocal8Bit().constData());
        return ActivityFile();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcRide, "Cannot open FIT file [%s] for reading.", path.toLocal8Bit().constData());
        return ActivityFile();
    }
    return decode(file.readAll(), courseStartDistance, rideName, courseName, path);
}

QString FitRideReader::damage(const QByteArray& data)
{
    if (data.size() < 14)
        return QStringLiteral("shorter than a FIT header");
    if (data.mid(8, 4) != QByteArrayLiteral(".FIT"))
        return QStringLiteral("missing .FIT signature");
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint8 headerSize = bytes[0];
    if (headerSize != 12 && headerSize != 14)
        return QStringLiteral("header size %1 is not a FIT header size").arg(headerSize);
    // A header CRC of 0 means that the writer did not compute one.
    const quint16 headerCrc = headerSize == 14 ? quint16(readUnsigned(bytes + 12, 2, true)) : 0;
    if (headerCrc != 0 && headerCrc != FitFileWriter::crc(data.left(12)))
        return QStringLiteral("header CRC does not match");
    const qint64 dataSize = readUnsigned(bytes + 4, 4, true);
    const qint64 expected = headerSize + dataSize + 2;
    // A longer file may hold more FIT files after this one; a shorter one was cut.
    if (data.size() < expected)
        return QStringLiteral("%1 bytes where the header announces %2").arg(data.size()).arg(expected);
    const qsizetype crcAt = qsizetype(headerSize + dataSize);
    if (readUnsigned(bytes + crcAt, 2, true) != FitFileWriter::crc(data.left(crcAt)))
        return QStringLiteral("file CRC does not match");
    return QString();
}

ActivityFile FitRideReader::decode(const QByteArray& data, double courseStartDistance, const QString& rideName,
                                   const QString& courseName, const QString& pathForLog) const
{
    // A cut or damaged file would otherwise read as a shorter ride.
    const QString fault = damage(data);
    if (!fault.isEmpty()) {
        qCWarning(lcRide, "FIT file [%s] is damaged or incomplete (%s) -- not read.",
                  pathForLog.toLocal8Bit().constData(), qUtf8Printable(fault));
        return ActivityFile();
    }
    const quint8 headerSize = quint8(data.at(0));
    const quint32 dataSize = readUnsigned(reinterpret_cast<const uchar*>(data.constData()) + 4, 4, true);
    Decoder decoder(data, headerSize, qsizetype(headerSize) + dataSize);
    decoder.run();
    const std::vector<LapTimes> laps = std::move(decoder.laps);
    std::vector<Point> points = std::move(decoder.points);
    if (points.empty()) {
        qCWarning(lcRide, "FIT file [%s] contained no records.", pathForLog.toLocal8Bit().constData());
        return ActivityFile();
    }

    const qint64 startSeconds = rideStart(decoder.creationTime, decoder.sessionStart, points.front().timestamp);
    const QDateTime startTime = QDateTime::fromSecsSinceEpoch(startSeconds + kFitReaderEpochUnixSeconds, Qt::UTC);
    const qint64 timeBase = points.front().timestamp;
    fillMissingAltitudes(points);
    fillMissingDistances(points);

    std::vector<ActivityFile::Lap> builtLaps = assignToLaps(laps, points, timeBase, courseStartDistance);
    return ActivityFile(rideName, courseName, startTime, true)
        .toBuilder()
        .laps(markStationaryLaps(std::move(builtLaps)))
        .build();
}

RideFileTrack FitRideReader::readRideFromFit(const QString& path, double courseStartDistance) const
{
    const ActivityFile activity = readFitFile(path, courseStartDistance, QString(), QString());
    if (activity.samples().empty())
        return RideFileTrack{};
    return RideFileTrack{activity.startTime(), activity.samples().toVector()};
}

ActivityFile FitRideReader::readActivityFromFit(const ActivitySummary& summary) const
{
    QString path = summary.rideFilePath();
    if (path.endsWith(QLatin1String(".tcx"), Qt::CaseInsensitive))
        path = path.left(path.size() - 4) + QStringLiteral(".fit");
    return readFitFile(path, summary.startDistance(), summary.rlvName(), summary.courseName());
}

} // namespace velomira::ride
