/*
 * Turns Bluetooth sensor payloads into typed records and builds the byte frames sent to trainers.
 * The measurement decoders read a flags field first and work out from it where the optional fields
 * lie, checking the payload's length as they go. The samples found by cyclingPower and csc are
 * running totals, so a rate needs two of them, given to crankRate or wheelRate in order of
 * arrival. No state is kept between calls.
 */
#include "ble/gattdecoders.h"

#include <QCoreApplication>

#include <cmath>

namespace velomira::ble::decode {

namespace {

// These readers do not check the length: the caller must have made sure that the whole field lies
// within the payload. The cast matters because char may be signed, and 0xFF has to read as 255.
quint8 u8(const QByteArray& bytes, int offset) { return quint8(bytes.at(offset)); }
quint16 u16(const QByteArray& bytes, int offset) { return quint16(u8(bytes, offset) | (u8(bytes, offset + 1) << 8)); }
quint32 u24(const QByteArray& bytes, int offset) { return u16(bytes, offset) | (quint32(u8(bytes, offset + 2)) << 16); }
quint32 u32(const QByteArray& bytes, int offset) { return u16(bytes, offset) | (quint32(u16(bytes, offset + 2)) << 16); }

} // namespace

std::optional<int> revolutionRate(const RevolutionSample& previous, const RevolutionSample& current,
                                  quint64 revolutionModulus, double maximumRpm)
{
    if (current.eventTime == previous.eventTime)
        return std::nullopt;
    if (current.revolutions == previous.revolutions)
        return 0;
    // The modulus is added before the subtraction so that the unsigned sum stays above zero. A
    // crank count going from 65535 to 1 gives (1 + 65536 - 65535) % 65536 = 2 turns.
    const quint64 dr = (quint64(current.revolutions) + revolutionModulus - previous.revolutions) % revolutionModulus;
    // A forward step of half the counter or more is the count going back.
    if (dr >= revolutionModulus / 2)
        return std::nullopt;
    // The cast to 16 bits undoes the wrap of the clock: 65000 to 488 is -64512, which becomes
    // 1024, or one second; 2 turns in it make 120 rpm. Equal times were refused above, so dt is at
    // least 1.
    const quint32 dt = quint16(current.eventTime - previous.eventTime);
    const double minutes = double(dt) / 1024.0 / 60.0;
    const double rate = double(dr) / minutes + 0.5;
    // Checked before the conversion: an int cannot hold every quotient.
    if (!(rate < maximumRpm))
        return std::nullopt;
    return int(rate);
}

std::optional<int> crankRate(const RevolutionSample& previous, const RevolutionSample& current)
{
    return revolutionRate(previous, current, quint64(1) << 16, MAXIMUM_CRANK_RPM);
}

std::optional<int> wheelRate(const RevolutionSample& previous, const RevolutionSample& current)
{
    return revolutionRate(previous, current, quint64(1) << 32, MAXIMUM_WHEEL_RPM);
}

std::optional<HeartRateMeasurement> heartRate(const QByteArray& payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    const quint8 flags = u8(payload, 0);
    const bool wide = flags & 0x01;
    if (payload.size() < (wide ? 3 : 2))
        return std::nullopt;
    HeartRateMeasurement result;
    result.bpm = wide ? u16(payload, 1) : u8(payload, 1);
    if (flags & 0x10) {
        // When bit 0x08 is set, a two-byte field before the intervals is stepped over: with flags
        // 0x19 they start at 3 + 2 = 5.
        int offset = (wide ? 3 : 2) + ((flags & 0x08) ? 2 : 0);
        for (; offset + 1 < payload.size(); offset += 2) {
            const quint32 value = u16(payload, offset);
            // Intervals come in 1/1024 s. Adding 512, half the divisor, rounds to the nearest: 800
            // gives 800512 >> 10 = 781 ms.
            if (value != 0)
                result.rrIntervalsMs << int((value * 1000 + 512) >> 10);
        }
    }
    return result;
}

std::optional<CyclingPowerMeasurement> cyclingPower(const QByteArray& payload)
{
    if (payload.size() < 4)
        return std::nullopt;
    const quint8 flags = u8(payload, 0);
    CyclingPowerMeasurement result;
    result.unsignedWatts = u16(payload, 2);
    result.watts = qint16(result.unsignedWatts);
    if ((flags & 0x01) && payload.size() > 4) {
        // The byte counts half percents: 101 is rounded to 51, while 201 becomes 101 and is kept
        // in rawBalance alone.
        const int balance = int(u8(payload, 4) * 0.5 + 0.5);
        result.rawBalance = balance;
        if (balance >= 0 && balance <= 100)
            result.pedalBalance = balance;
    }
    // Each optional field ahead of the crank data shifts it by its own width. With flags 0x35 the
    // offset is 4 + 1 + 2 + 6 = 13, so 17 bytes are needed; a shorter payload still yields the
    // watts.
    const int crankOffset = 4 + ((flags & 0x01) ? 1 : 0) + ((flags & 0x04) ? 2 : 0) + ((flags & 0x10) ? 6 : 0);
    if ((flags & 0x20) && payload.size() >= crankOffset + 4)
        result.crank = RevolutionSample {u16(payload, crankOffset), u16(payload, crankOffset + 2)};
    return result;
}

std::optional<CscMeasurement> csc(const QByteArray& payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    const quint8 flags = u8(payload, 0);
    CscMeasurement result;
    int offset = 1;
    if (flags & 0x01) {
        // Wheel data cut short rejects the whole payload, whereas crank data cut short only leaves
        // crank unset.
        if (payload.size() < 7)
            return std::nullopt;
        result.wheel = RevolutionSample {u32(payload, 1), u16(payload, 5)};
        offset = 7;
    }
    if ((flags & 0x02) && payload.size() >= offset + 4)
        result.crank = RevolutionSample {u16(payload, offset), u16(payload, offset + 2)};
    return result;
}

IndoorBikeData indoorBikeData(const QByteArray& payload)
{
    IndoorBikeData result;
    if (payload.size() < 2)
        return result;
    const quint16 flags = u16(payload, 0);
    int offset = 2;
    // Each field: present?, width; a present field that does not fit ends decoding.
    auto take = [&](bool present, int width) -> std::optional<int> {
        // Absent and cut-off fields both give no value, but only a cut-off one sets offset to -1,
        // which is why ended() is asked after each step. Fields nobody reads are taken too,
        // because later offsets depend on their widths.
        if (!present)
            return std::nullopt;
        if (offset < 0 || offset + width > payload.size()) {
            offset = -1;
            return std::nullopt;
        }
        const int at = offset;
        offset += width;
        return at;
    };
    auto ended = [&] { return offset < 0; };

    // Bit 0 works the other way round: clear means the speed is present. With flags 0x0044 the
    // speed lies at 2, the cadence at 4 and the power at 6.
    if (auto at = take(!(flags & 0x0001), 2))
        result.speedKmh = u16(payload, *at) * 0.01;
    if (ended()) return result;
    take(flags & 0x0002, 2);
    if (ended()) return result;
    if (auto at = take(flags & 0x0004, 2))
        result.cadenceRpm = int(u16(payload, *at) * 0.5 + 0.5);
    if (ended()) return result;
    take(flags & 0x0008, 2);
    if (ended()) return result;
    if (auto at = take(flags & 0x0010, 3))
        result.totalDistanceMetres = u24(payload, *at);
    if (ended()) return result;
    take(flags & 0x0020, 2);
    if (ended()) return result;
    if (auto at = take(flags & 0x0040, 2))
        result.powerWatts = qint16(u16(payload, *at));
    if (ended()) return result;
    take(flags & 0x0080, 2);
    if (ended()) return result;
    take(flags & 0x0100, 5);
    if (ended()) return result;
    if (auto at = take(flags & 0x0200, 1))
        result.heartRateBpm = u8(payload, *at);
    if (ended()) return result;
    take(flags & 0x0400, 1);
    if (ended()) return result;
    if (auto at = take(flags & 0x0800, 2))
        result.elapsedSeconds = u16(payload, *at);
    return result;
}

std::optional<ControlPointResponse> controlPointResponse(const QByteArray& payload)
{
    if (payload.size() < 3 || u8(payload, 0) != ftms::RESPONSE_CODE)
        return std::nullopt;
    return ControlPointResponse {u8(payload, 1), u8(payload, 2)};
}

QString controlPointResultText(quint8 resultCode)
{
    switch (resultCode) {
    case 1: return QCoreApplication::translate("BleFitnessMachineSensor", "success");
    case 2: return QCoreApplication::translate("BleFitnessMachineSensor", "op not supported");
    case 3: return QCoreApplication::translate("BleFitnessMachineSensor", "invalid parameter");
    case 4: return QCoreApplication::translate("BleFitnessMachineSensor", "operation failed");
    case 5: return QCoreApplication::translate("BleFitnessMachineSensor", "control not permitted");
    default: return QCoreApplication::translate("BleFitnessMachineSensor", "unknown result %1").arg(resultCode);
    }
}

} // namespace velomira::ble::decode

namespace velomira::ble::ftms {

QByteArray requestControlCommand()
{
    // The opcode is zero, so the array is made from a count and a fill byte; taken as a C string
    // it would be empty.
    return QByteArray(1, char(REQUEST_CONTROL));
}

QByteArray targetPowerCommand(int watts)
{
    const auto value = quint16(qint16(watts & 0xFFFF));
    const char bytes[] = {char(SET_TARGET_POWER), char(value & 0xFF), char(value >> 8)};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray simulationCommand(double gradePercent)
{
    // Rounded: 0.29 % times 100 is 28.999… in binary floating point.
    const auto grade = quint16(qint16(std::lround(gradePercent * 100)));
    // Low byte first: a grade of -2.5 gives -250, or 0xFF06, and goes out as 06 FF. The length is
    // passed explicitly because the frame contains zero bytes.
    const char bytes[] = {char(SET_SIMULATION), 0x00, 0x00, char(grade & 0xFF), char(grade >> 8), 0x32, 0x33};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray stopCommand()
{
    const char bytes[] = {char(STOP_OR_PAUSE), 0x01};
    return QByteArray(bytes, sizeof bytes);
}

} // namespace velomira::ble::ftms

namespace velomira::ble::fec {

QByteArray wrapAntMessage(const QByteArray& page)
{
    QByteArray frame;
    frame.reserve(page.size() + 5);
    frame.append(char(0xA4));
    // The length counts the page and the zero byte before it: a page of 8 bytes gives 9, in a
    // frame of 13.
    frame.append(char(page.size() + 1));
    frame.append(char(0x4F));
    frame.append(char(0x00));
    frame.append(page);
    // The XOR covers every byte before it, the first included, so it runs once the page is in
    // place. Eight zero bytes give A4 ^ 09 ^ 4F = E2.
    char checksum = 0;
    for (char byte : std::as_const(frame))
        checksum ^= byte;
    frame.append(checksum);
    return frame;
}

} // namespace velomira::ble::fec
