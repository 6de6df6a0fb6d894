#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Pure decoders and encoders of the standard GATT sensor and fitness-machine
// frames. All multi-byte fields are little-endian; revolution event times
// count 1/1024 s and wrap at 16 bits.
namespace velomira::ble::decode {

// Cumulative revolutions and the time of the last revolution event.
struct RevolutionSample
{
    quint32 revolutions = 0;
    quint16 eventTime = 0;
    friend bool operator==(const RevolutionSample&, const RevolutionSample&) = default;
};

// Rates at or above these are no reading: a cadence of 256 rpm, a wheel
// turning 3000 times a minute (some 380 km/h).
inline constexpr double MAXIMUM_CRANK_RPM = 256.0;
inline constexpr double MAXIMUM_WHEEL_RPM = 3000.0;

// Revolutions per minute between two samples, the differences taken modulo
// the counters' widths (revolutionModulus is 2^16 for crank, 2^32 for wheel
// counts). No value when both samples carry the same event time, when the
// count stepped back (a sensor reset or a new battery) or when the rate,
// rounded, would reach maximumRpm.
std::optional<int> revolutionRate(const RevolutionSample& previous, const RevolutionSample& current,
                                  quint64 revolutionModulus, double maximumRpm);
std::optional<int> crankRate(const RevolutionSample& previous, const RevolutionSample& current);
std::optional<int> wheelRate(const RevolutionSample& previous, const RevolutionSample& current);

// Heart Rate Measurement (0x2A37).
struct HeartRateMeasurement
{
    int bpm = 0;
    QList<int> rrIntervalsMs; // zero intervals are left out
};
std::optional<HeartRateMeasurement> heartRate(const QByteArray& payload);

// Cycling Power Measurement (0x2A63).
struct CyclingPowerMeasurement
{
    int watts = 0;                    // signed 16 bits
    quint16 unsignedWatts = 0;        // the same field read unsigned
    std::optional<int> pedalBalance;  // left share in percent, 0 to 100
    std::optional<int> rawBalance;    // the balance field, also when out of range
    std::optional<RevolutionSample> crank;
};
std::optional<CyclingPowerMeasurement> cyclingPower(const QByteArray& payload);

// CSC Measurement (0x2A5B).
struct CscMeasurement
{
    std::optional<RevolutionSample> wheel;
    std::optional<RevolutionSample> crank;
};
std::optional<CscMeasurement> csc(const QByteArray& payload);

// Indoor Bike Data (0x2AD2). Fields after the first that does not fit are absent.
struct IndoorBikeData
{
    std::optional<double> speedKmh;
    std::optional<int> cadenceRpm;
    std::optional<uint> totalDistanceMetres;
    std::optional<int> powerWatts;
    std::optional<int> heartRateBpm;
    std::optional<int> elapsedSeconds;
};
IndoorBikeData indoorBikeData(const QByteArray& payload);

// The answer to a Fitness Machine Control Point procedure.
struct ControlPointResponse
{
    quint8 requestOpCode = 0;
    quint8 resultCode = 0;
    bool succeeded() const { return resultCode == 0x01; }
};
std::optional<ControlPointResponse> controlPointResponse(const QByteArray& payload);
QString controlPointResultText(quint8 resultCode);

} // namespace velomira::ble::decode

// The Fitness Machine Control Point procedures the trainer link writes.
namespace velomira::ble::ftms {

constexpr quint8 REQUEST_CONTROL = 0x00;
constexpr quint8 SET_TARGET_POWER = 0x05;
constexpr quint8 STOP_OR_PAUSE = 0x08;
constexpr quint8 SET_SIMULATION = 0x11;
constexpr quint8 RESPONSE_CODE = 0x80;

QByteArray requestControlCommand();
QByteArray targetPowerCommand(int watts);
QByteArray simulationCommand(double gradePercent);
QByteArray stopCommand();

} // namespace velomira::ble::ftms

// FE-C pages travel over Bluetooth inside ANT serial acknowledged-data frames.
namespace velomira::ble::fec {

QByteArray wrapAntMessage(const QByteArray& page);

} // namespace velomira::ble::fec
