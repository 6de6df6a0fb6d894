/*
 * Turns an in-memory ride into FIT bytes by building the messages in one Buffer and putting the
 * header in front last, since the header holds their length. Each message kind is described once
 * by Buffer::definition under a local number, and data written later under that number must follow
 * its field order and sizes exactly. summarise condenses a run of samples for both laps and
 * session, while writeRecord and writeTimerEvent produce the time line. Figures are clamped below
 * FIT's invalid markers on the way, so that an extreme reading is not taken for a missing one.
 */
#include "ride/storage/fitfilewriter.h"

#include "model/averagespeed.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

using velomira::model::ActivityFile;
using velomira::model::GeoPosition;

using velomira::model::ActivitySample;

namespace {

// Seconds from the Unix epoch to the FIT epoch: FIT time 0 is Unix time 631065600. FitRideReader
// adds the same number back, so the two constants must stay equal or rides read back would shift
// in time.
constexpr qint64 kFitWriterEpochUnixSeconds = 631065600;
// 2^31 / 180, so that half a turn spans the positive range of a signed 32-bit integer.
constexpr double kSemicirclesPerDegree = 11930464.711111112;

// FIT base type codes, written into definitions so that a reader knows how to interpret each
// field. The type also fixes the value that means "no data": 0xFF for UInt8, 0xFFFF for UInt16,
// 0x7FFFFFFF for SInt32, 0xFFFFFFFF for UInt32, and 0 for UInt32z.
enum BaseType : quint8 {
    Enum = 0x00,
    UInt8 = 0x02,
    UInt16 = 0x84,
    SInt32 = 0x85,
    UInt32 = 0x86,
    UInt32z = 0x8C,
};

struct Field
{
    // The field's number within its global message; the same number means something else in
    // another message.
    quint8 number;
    // Size in bytes, not in elements: the five UInt16 values of an hrv message make 10.
    quint8 size;
    quint8 baseType;
};

// Appends integers low byte first, whatever the byte order of the machine: u32(0x01020304) gives
// 04 03 02 01.
class Buffer
{
public:
    // Higher bits are dropped silently, so 256 would become 0; callers have to clamp before they
    // write.
    void u8(quint32 v) { m_bytes.append(char(v & 0xFF)); }
    void u16(quint32 v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(v);
        u16(v >> 16);
    }
    // Declares the layout for a local number from 0 to 15. It stays in force until that number is
    // defined again, which lets timer events and records alternate without repeating their
    // definitions. Nothing checks the data against it: one byte too many or too few shifts
    // everything a reader decodes after it.
    void definition(quint8 local, quint16 global, std::initializer_list<Field> fields)
    {
        u8(0x40 | local);
        u8(0);
        u8(0); // little-endian
        u16(global);
        u8(quint8(fields.size()));
        for (const Field& field : fields) {
            u8(field.number);
            u8(field.size);
            u8(field.baseType);
        }
    }
    void dataHeader(quint8 local) { u8(local); }
    QByteArray& bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Ties go away from zero: 2.5 gives 3 and -2.5 gives -3. The value must be finite and fit a
// qint64.
qint64 roundHalfAway(double value)
{
    return std::llround(value);
}

// Negative values become 0. Callers pass 254 or 65534 as the maximum to stay one below the field's
// invalid marker.
quint32 clampTo(qint64 value, qint64 maximum)
{
    return quint32(std::clamp<qint64>(value, 0, maximum));
}

// A figure scaled to a whole number from 0 to `maximum`, cut (or rounded) toward it; compared
// while still a double, since converting one beyond the integer's range (or a NaN) is undefined.
// Nothing for a figure that is not a number.
std::optional<quint32> scaled(double value, double scale, qint64 maximum, bool rounded = false)
{
    const double units = value * scale;
    if (std::isnan(units))
        return std::nullopt;
    if (units <= 0)
        return 0;
    if (units >= double(maximum))
        return quint32(maximum);
    // With a speed of 8.3456 and a scale of 1000, units is 8345.6: cut it gives 8345, rounded
    // 8346.
    return quint32(rounded ? roundHalfAway(units) : qint64(units));
}

// A damaged ride time is held inside what a ride can last.
qint64 rideMs(const ActivitySample& sample)
{
    return std::clamp<qint64>(sample.time().count(), 0, ActivitySample::kLongestRideTime.count());
}

quint32 fitTime(const ActivityFile& activity, const ActivitySample& sample)
{
    // The ride time is added before the milliseconds are cut, so a start at .600 plus 500 ms lands
    // in the next second. Two samples can share a FIT second; the reader spreads such records out
    // again.
    const qint64 unixSeconds = activity.startTime().toUTC().addMSecs(rideMs(sample)).toMSecsSinceEpoch() / 1000;
    return quint32(unixSeconds - kFitWriterEpochUnixSeconds);
}

qint32 semicircles(double degrees)
{
    // +180 degrees would land on the invalid marker 0x7FFFFFFF.
    const qint64 value = roundHalfAway(degrees * kSemicirclesPerDegree);
    // The clamp turns +180 degrees, which is 2147483648 semicircles, into 0x7FFFFFFE.
    return qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max() - 1));
}

// Samples come once a second; a late timer tick makes two, never more than three. A longer
// step in ride time is a pause (a ride resumed later, the parts of a ride queue).
constexpr qint64 kLongestStepMs = 3000;

// Used for both the timer events and the timer time, so that the two agree on what a pause is. A
// step of exactly 3000 ms still counts as riding, and so does a step backwards.
bool pausedBetween(const ActivitySample& before, const ActivitySample& after)
{
    return rideMs(after) - rideMs(before) > kLongestStepMs;
}

// Totals of a lap or of the whole ride, already in the units and ranges of the FIT fields, so that
// they can be written without further conversion.
struct Summary
{
    quint32 startTime = 0;
    quint32 endTime = 0;
    quint32 elapsedMs = 0;
    // The elapsed time without the pauses, as FIT readers count time on the move.
    quint32 timerMs = 0;
    quint32 distanceCm = 0;
    quint16 avgSpeed = 0;
    quint16 maxSpeed = 0;
    quint16 avgPower = 0;
    quint16 maxPower = 0;
    // Stays at the invalid marker when no sample has a heart rate, so that readers show none
    // instead of 0.
    quint8 avgHeartRate = 0xFF;
    quint8 maxHeartRate = 0xFF;
    quint8 avgCadence = 0;
    quint8 maxCadence = 0;
    quint16 ascent = 0;
    quint16 descent = 0;
    std::optional<int> averageLeftBalance;
};

// Takes a lap's samples or the view of the whole ride, which must not be empty: front() and the
// divisions by count rely on it. Steps are compared only within the samples given, so a lap knows
// nothing of the gap before its first sample.
template <typename Samples>
Summary summarise(const ActivityFile& activity, const Samples& samples)
{
    Summary s;
    const ActivitySample& first = samples.front();
    const ActivitySample& last = samples.back();
    s.startTime = fitTime(activity, first);
    s.endTime = fitTime(activity, last);
    const qint64 elapsed = std::max<qint64>(0, rideMs(last) - rideMs(first));
    s.elapsedMs = quint32(std::min<qint64>(elapsed, std::numeric_limits<quint32>::max()));
    // The difference, not the last reading, because distance runs on through the ride: a lap from
    // 5000 m to 8000 m is 3000 m long. A distance that goes backwards or is not finite counts as
    // 0.
    const double distance =
        std::isfinite(last.distance() - first.distance()) ? std::max(0.0, last.distance() - first.distance()) : 0.0;
    s.distanceCm = scaled(distance, 100, std::numeric_limits<quint32>::max(), true).value_or(0);

    double maxSpeed = 0.0;
    qint64 powerSum = 0;
    int maxPower = 0;
    qint64 heartRateSum = 0;
    int heartRateCount = 0;
    int maxHeartRate = 0;
    qint64 cadenceSum = 0;
    int maxCadence = 0;
    double ascent = 0.0;
    double descent = 0.0;
    qint64 balanceSum = 0;
    int balanceCount = 0;
    qint64 pausedMs = 0;
    qint64 count = 0;
    const ActivitySample* previous = nullptr;
    for (const ActivitySample& sample : samples) {
        ++count;
        if (std::isfinite(sample.speed()))
            maxSpeed = std::max(maxSpeed, sample.speed());
        // Negative power counts as 0 but the sample still counts in the average: 200, -1 and 100 W
        // give 300 / 3 = 100 W. Cadence is treated the same way.
        powerSum += std::max(0, sample.power());
        maxPower = std::max(maxPower, sample.power());
        // A heart rate of 0 means no reading and is left out of sum and count: 120, 0 and 140
        // average to 130, not 87.
        if (sample.heartRate() > 0) {
            heartRateSum += sample.heartRate();
            ++heartRateCount;
            maxHeartRate = std::max(maxHeartRate, sample.heartRate());
        }
        cadenceSum += std::max(0, sample.cadence());
        maxCadence = std::max(maxCadence, sample.cadence());
        if (previous) {
            const double difference = sample.altitude() - previous->altitude();
            // Neither for a difference that is not a number.
            if (difference > 0)
                ascent += difference;
            else if (difference < 0)
                descent -= difference;
            // The whole step is taken off. Samples at 0, 1, 2, 62 and 63 s give 63 s elapsed, 60 s
            // paused and 3 s of timer time.
            if (pausedBetween(*previous, sample))
                pausedMs += rideMs(sample) - rideMs(*previous);
        }
        previous = &sample;
        if (sample.pedalBalance() >= 0) {
            balanceSum += sample.pedalBalance();
            ++balanceCount;
        }
    }
    s.timerMs = quint32(std::clamp<qint64>(elapsed - pausedMs, 0, std::numeric_limits<quint32>::max()));
    // Over the time on the move, as the timer time counts it: readers take the
    // average as distance over timer time, and a pause must not lower it.
    if (s.timerMs > 0)
        s.avgSpeed = quint16(scaled(velomira::model::averageSpeed(distance, s.timerMs), 1000, 65534).value_or(0));
    s.maxSpeed = quint16(scaled(maxSpeed, 1000, 65534).value_or(0));
    s.avgPower = quint16(clampTo(roundHalfAway(double(powerSum) / double(count)), 65534));
    s.maxPower = quint16(clampTo(maxPower, 65534));
    if (heartRateCount > 0) {
        s.avgHeartRate = quint8(clampTo(roundHalfAway(double(heartRateSum) / heartRateCount), 254));
        s.maxHeartRate = quint8(clampTo(maxHeartRate, 254));
    }
    s.avgCadence = quint8(clampTo(roundHalfAway(double(cadenceSum) / double(count)), 254));
    s.maxCadence = quint8(clampTo(maxCadence, 254));
    s.ascent = quint16(scaled(ascent, 1, 65534, true).value_or(0));
    s.descent = quint16(scaled(descent, 1, 65534, true).value_or(0));
    if (balanceCount > 0)
        s.averageLeftBalance = int(roundHalfAway(double(balanceSum) / balanceCount));
    return s;
}

// The fields must keep the order and sizes of definition 2 in encode, and a missing reading still
// takes up its bytes as an invalid value.
void writeRecord(Buffer& out, const ActivityFile& activity, const ActivitySample& sample)
{
    out.dataHeader(2);
    out.u32(fitTime(activity, sample));
    const GeoPosition position = sample.geoPosition();
    if (position.isValid()) {
        out.u32(quint32(semicircles(position.coordinate().latitude())));
        out.u32(quint32(semicircles(position.coordinate().longitude())));
    } else {
        out.u32(0x7FFFFFFF);
        out.u32(0x7FFFFFFF);
    }
    // A figure that is not a number is written as the field's invalid value, as a missing one.
    out.u16(scaled(sample.altitude() + 500.0, 5.0, 65534, true).value_or(0xFFFF));
    // Unlike heart rate, where 0 means no reading, a cadence or power of 0 is a real value and is
    // written as such.
    out.u8(sample.heartRate() > 0 ? std::min(sample.heartRate(), 254) : 0xFF);
    out.u8(sample.cadence() >= 0 ? std::min(sample.cadence(), 254) : 0xFF);
    out.u32(scaled(sample.distance(), 100, std::numeric_limits<quint32>::max() - 1, true).value_or(0xFFFFFFFF));
    out.u16(scaled(sample.speed(), 1000, 65534).value_or(0xFFFF));
    out.u16(sample.power() >= 0 ? std::min(sample.power(), 65534) : 0xFFFF);
    const int balance = sample.pedalBalance();
    // The sample holds the left share, FIT the right one with the top bit set to say so. Left 48
    // becomes 52 | 0x80 = 0xB4, and the reader gets 48 back as 100 - 52.
    out.u8(balance >= 0 && balance <= 100 ? quint8((100 - balance) | 0x80) : 0xFF);
}

constexpr quint8 kTimerStart = 0;
constexpr quint8 kTimerStopAll = 4;

// Relies on definition 1 having been written before the first call.
void writeTimerEvent(Buffer& out, quint32 time, quint8 eventType)
{
    out.dataHeader(1);
    out.u32(time);
    out.u8(0); // timer
    out.u8(eventType);
}

// Follows the field order of definition 3, which is not ascending: the message's time stamp is the
// lap's end and comes before its start.
void writeLap(Buffer& out, const Summary& s)
{
    out.dataHeader(3);
    out.u32(s.endTime);
    out.u32(s.startTime);
    out.u32(s.elapsedMs);
    out.u32(s.timerMs);
    out.u32(s.distanceCm);
    out.u16(s.avgSpeed);
    out.u16(s.maxSpeed);
    out.u16(s.avgPower);
    out.u16(s.maxPower);
    out.u8(s.avgHeartRate);
    out.u8(s.maxHeartRate);
    out.u8(s.avgCadence);
    out.u8(s.maxCadence);
    out.u16(s.ascent);
    out.u16(s.descent);
}

} // namespace

namespace velomira::ride {

quint16 FitFileWriter::crc(const QByteArray& bytes, quint16 crc)
{
    // One entry per 4-bit value, so each byte takes two steps, low half first.
    static constexpr quint16 table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                          0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};
    for (const char c : bytes) {
        const quint8 byte = quint8(c);
        quint16 tmp = table[crc & 0xF];
        crc = (crc >> 4) & 0x0FFF;
        crc = crc ^ tmp ^ table[byte & 0xF];
        tmp = table[crc & 0xF];
        crc = (crc >> 4) & 0x0FFF;
        crc = crc ^ tmp ^ table[(byte >> 4) & 0xF];
    }
    return crc;
}

QByteArray FitFileWriter::encode(const ActivityFile& activity)
{
    const ActivityFile::SampleView samples = activity.samples();
    if (samples.empty())
        return QByteArray();

    Buffer out;
    out.bytes().reserve(qsizetype(samples.size()) * 25 + 512);

    out.definition(0, 0, {{0, 1, Enum}, {1, 2, UInt16}, {2, 2, UInt16}, {3, 4, UInt32z}, {4, 4, UInt32}});
    out.dataHeader(0);
    out.u8(4);
    out.u16(255);
    out.u16(0);
    out.u32(1);
    // The activity's own start, not the first sample's time. FitRideReader keeps a creation time
    // as the ride's start when it is not after the recording's start.
    out.u32(quint32(activity.startTime().toUTC().toSecsSinceEpoch() - kFitWriterEpochUnixSeconds));

    out.definition(1, 21, {{253, 4, UInt32}, {0, 1, Enum}, {1, 1, Enum}});
    writeTimerEvent(out, fitTime(activity, samples.front()), kTimerStart);

    out.definition(2, 20,
                   {{253, 4, UInt32}, {0, 4, SInt32}, {1, 4, SInt32}, {2, 2, UInt16}, {3, 1, UInt8},
                    {4, 1, UInt8}, {5, 4, UInt32}, {6, 2, UInt16}, {7, 2, UInt16}, {30, 1, UInt8}});
    const ActivitySample* previous = nullptr;
    for (const ActivitySample& sample : samples) {
        // The stop carries the time of the last sample before the gap and the start that of the
        // first one after it, both ahead of the new record, so events and records stay in time
        // order.
        if (previous && pausedBetween(*previous, sample)) {
            writeTimerEvent(out, fitTime(activity, *previous), kTimerStopAll);
            writeTimerEvent(out, fitTime(activity, sample), kTimerStart);
        }
        writeRecord(out, activity, sample);
        previous = &sample;
    }

    writeTimerEvent(out, fitTime(activity, samples.back()), kTimerStopAll);

    const std::vector<quint16>& rr = activity.rrIntervalsMs();
    if (!rr.empty()) {
        out.definition(6, 78, {{0, 10, UInt16}});
        // Five intervals per message, the last one filled up with invalid values: 7 intervals make
        // two messages, the second with 2 intervals and three 0xFFFF.
        for (std::size_t i = 0; i < rr.size(); i += 5) {
            out.dataHeader(6);
            for (std::size_t j = i; j < i + 5; ++j)
                out.u16(j < rr.size() ? rr[j] : 0xFFFF);
        }
    }

    out.definition(3, 19,
                   {{253, 4, UInt32}, {2, 4, UInt32}, {7, 4, UInt32}, {8, 4, UInt32}, {9, 4, UInt32},
                    {13, 2, UInt16}, {14, 2, UInt16}, {19, 2, UInt16}, {20, 2, UInt16}, {15, 1, UInt8},
                    {16, 1, UInt8}, {17, 1, UInt8}, {18, 1, UInt8}, {21, 2, UInt16}, {22, 2, UInt16}});
    int lapCount = 0;
    for (const ActivityFile::Lap& lap : activity.laps()) {
        if (lap.samples.empty())
            continue;
        writeLap(out, summarise(activity, lap.samples));
        ++lapCount;
    }

    // Computed from all samples, not by adding up the laps, so steps between two laps count here
    // too.
    const Summary session = summarise(activity, samples);
    // The session's left_right_balance is field 37 in the profile (field 30 of
    // the record message has the same name).
    out.definition(4, 18,
                   {{253, 4, UInt32}, {2, 4, UInt32}, {5, 1, Enum}, {6, 1, Enum}, {7, 4, UInt32},
                    {8, 4, UInt32}, {9, 4, UInt32}, {14, 2, UInt16}, {15, 2, UInt16}, {20, 2, UInt16},
                    {21, 2, UInt16}, {16, 1, UInt8}, {17, 1, UInt8}, {18, 1, UInt8}, {19, 1, UInt8},
                    {22, 2, UInt16}, {23, 2, UInt16}, {37, 2, UInt16}, {26, 2, UInt16}, {25, 2, UInt16}});
    out.dataHeader(4);
    out.u32(session.endTime);
    out.u32(session.startTime);
    out.u8(2);
    out.u8(0);
    out.u32(session.elapsedMs);
    out.u32(session.timerMs);
    out.u32(session.distanceCm);
    out.u16(session.avgSpeed);
    out.u16(session.maxSpeed);
    out.u16(session.avgPower);
    out.u16(session.maxPower);
    out.u8(session.avgHeartRate);
    out.u8(session.maxHeartRate);
    out.u8(session.avgCadence);
    out.u8(session.maxCadence);
    out.u16(session.ascent);
    out.u16(session.descent);
    if (session.averageLeftBalance) {
        // Here the right share is in hundredths of a percent with the flag in the top bit: left 48
        // gives 5200, written as 5200 | 0x8000 = 0x9450.
        const qint64 right = roundHalfAway((100 - *session.averageLeftBalance) * 100.0);
        out.u16(quint16((right & 0x3FFF) | 0x8000));
    } else {
        out.u16(0xFFFF);
    }
    out.u16(std::max(1, lapCount));
    out.u16(0);

    out.definition(5, 34, {{253, 4, UInt32}, {0, 4, UInt32}, {1, 2, UInt16}, {2, 1, Enum}, {3, 1, Enum}, {4, 1, Enum}});
    out.dataHeader(5);
    out.u32(session.endTime);
    out.u32(session.timerMs);
    out.u16(1);
    out.u8(0);
    out.u8(26);
    out.u8(1);

    const QByteArray& messages = out.bytes();
    Buffer header;
    header.u8(14);
    header.u8(0x20);
    header.u16(2140);
    // Counts the messages only, without the header and the closing CRC; the reader finds that CRC
    // by this length.
    header.u32(quint32(messages.size()));
    header.bytes().append(".FIT", 4);
    // The argument is evaluated before u16 appends, so this CRC covers exactly the 12 bytes
    // written so far.
    header.u16(crc(header.bytes()));

    QByteArray file = header.bytes();
    file.reserve(file.size() + messages.size() + 2);
    file.append(messages);
    // Covers the header, its own CRC included, and the messages. It is stored low byte first, as
    // the reader expects.
    const quint16 fileCrc = crc(file);
    file.append(char(fileCrc & 0xFF));
    file.append(char(fileCrc >> 8));
    return file;
}

bool FitFileWriter::writeFit(const ActivityFile& activity, QIODevice* device)
{
    const QByteArray file = encode(activity);
    if (file.isEmpty())
        return false;
    // A write error returns -1 and so gives false too. After a short write the bytes already taken
    // stay on the device, for the caller to deal with.
    return device->write(file) == file.size();
}

} // namespace velomira::ride
