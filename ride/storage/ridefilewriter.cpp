#include "ride/storage/ridefilewriter.h"

#include "config/velomirasettings.h"
#include "config/version.h"
#include "util/logging.h"

#include <QDir>
#include <QIODevice>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

using velomira::model::ActivityFile;
using velomira::model::GeoPosition;
using velomira::config::VelomiraSettings;

using velomira::model::ActivitySample;
namespace tcx = velomira::ride::tcx;

namespace {

const QString kSchemaLocation = QStringLiteral("http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd");
const QString kWebsiteKey = QStringLiteral("productWebsite");
const QString kDefaultWebsite = QStringLiteral("https://www.velomira.com");

// Fixed decimals, without the trailing zeros unless asked: six significant
// digits wrote a distance at 100 km in steps of a metre. Appended as bytes: a
// track point a second made every figure's own string a large part of a long
// ride's file.
void appendFixed(QByteArray& text, double value, int decimals, bool trailingZeros = false)
{
    char digits[400];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return;
    const char* last = end;
    if (!trailingZeros && decimals > 0) {
        while (last[-1] == '0')
            --last;
        if (last[-1] == '.')
            --last;
    }
    if (last - digits == 2 && digits[0] == '-' && digits[1] == '0')
        text += '0';
    else
        text.append(digits, last - digits);
}

QString fixed(double value, int decimals)
{
    QByteArray text;
    appendFixed(text, value, decimals);
    return QString::fromLatin1(text);
}

void appendNumber(QByteArray& text, int value)
{
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    if (error == std::errc())
        text.append(digits, end - digits);
}

// The figures as the FIT file holds them too: centimetres of distance, millimetres a second of
// speed, altitudes within its range. A figure that is not a number is left out (nothing).
constexpr double kFarthestMeters = 42949672.95;
constexpr double kFastestMetersPerSecond = 65.534;
constexpr double kLowestMeters = -500.0;
constexpr double kHighestMeters = 12606.8;

QString distanceText(double meters)
{
    return std::isfinite(meters) ? fixed(std::clamp(meters, 0.0, kFarthestMeters), 2) : QString();
}

QString speedText(double metersPerSecond)
{
    return std::isfinite(metersPerSecond) ? fixed(std::clamp(metersPerSecond, 0.0, kFastestMetersPerSecond), 3)
                                          : QString();
}

// A damaged ride time is held inside what a ride can last: no sum overflows and no year runs away.
qint64 rideTimeMs(const ActivitySample& sample)
{
    return std::clamp<qint64>(sample.time().count(), 0, ActivitySample::kLongestRideTime.count());
}

// Formatted by hand: a track point a second makes QDateTime's pattern parser the slowest part of a file.
void appendDigits(QByteArray& text, long long value, int width)
{
    char digits[24];
    char* at = digits + sizeof digits;
    for (int i = 0; i < width || value > 0; ++i) {
        *--at = char('0' + value % 10);
        value /= 10;
    }
    text.append(at, digits + sizeof digits - at);
}

void appendUtc(QByteArray& text, qint64 msSinceEpoch, bool withMilliseconds)
{
    using namespace std::chrono;
    const sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds(msSinceEpoch)};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::milliseconds> clock{time - day};
    const int year = int(date.year());
    if (year < 0)
        text += '-';
    appendDigits(text, std::abs(year), 4);
    text += '-';
    appendDigits(text, unsigned(date.month()), 2);
    text += '-';
    appendDigits(text, unsigned(date.day()), 2);
    text += 'T';
    appendDigits(text, clock.hours().count(), 2);
    text += ':';
    appendDigits(text, clock.minutes().count(), 2);
    text += ':';
    appendDigits(text, clock.seconds().count(), 2);
    if (withMilliseconds) {
        text += '.';
        appendDigits(text, clock.subseconds().count(), 3);
    }
    text += 'Z';
}

QString utcText(qint64 msSinceEpoch, bool withMilliseconds)
{
    QByteArray text;
    appendUtc(text, msSinceEpoch, withMilliseconds);
    return QString::fromLatin1(text);
}

// A lap whose samples run backwards has no duration; a negative count would be written "-3.-500".
QString seconds(qint64 milliseconds)
{
    milliseconds = std::max<qint64>(milliseconds, 0);
    return QStringLiteral("%1.%2").arg(milliseconds / 1000).arg(milliseconds % 1000, 3, 10, QLatin1Char('0'));
}

// Collects what is written and hands it on to the target in chunks of a fixed size.
class ChunkedDevice : public QIODevice
{
public:
    static constexpr qsizetype kChunkBytes = 64 * 1024;

    explicit ChunkedDevice(QIODevice* target) : m_target(target) { m_chunk.reserve(kChunkBytes + 4096); }

    // Hands on what is left; false when the target took less than it was given at any time.
    bool finish()
    {
        flush();
        return !m_failed;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_failed)
            return -1;
        m_chunk.append(data, qsizetype(length));
        if (m_chunk.size() >= kChunkBytes)
            flush();
        return m_failed ? -1 : length;
    }

private:
    void flush()
    {
        if (!m_failed && !m_chunk.isEmpty() && m_target->write(m_chunk) != m_chunk.size())
            m_failed = true;
        m_chunk.resize(0);
    }

    QIODevice* m_target;
    QByteArray m_chunk;
    bool m_failed = false;
};

// The schema allows longitudes from -180 up to, not including, 180; both name the same meridian.
void appendLongitude(QByteArray& text, double longitude)
{
    const qsizetype at = text.size();
    appendFixed(text, longitude, 6, true);
    if (QByteArrayView(text).sliced(at) == "180.000000")
        text.insert(at, '-');
}

void writeVersion(QXmlStreamWriter& writer)
{
    const auto& version = velomira::config::currentApplicationVersion();
    writer.writeStartElement(QStringLiteral("Version"));
    writer.writeTextElement(QStringLiteral("VersionMajor"), QString::number(version.major()));
    writer.writeTextElement(QStringLiteral("VersionMinor"), QString::number(version.minor()));
    writer.writeTextElement(QStringLiteral("BuildMajor"), QString::number(version.patch()));
    writer.writeTextElement(QStringLiteral("BuildMinor"), QString::number(version.build()));
    writer.writeEndElement();
}

} // namespace

namespace velomira::ride {

RideFileWriter::RideFileWriter(QObject* parent)
    : QObject(parent)
{
}

QString RideFileWriter::productName()
{
    const VelomiraSettings settings;
    return QStringLiteral("Velomira ") + settings.value(kWebsiteKey, kDefaultWebsite).toString();
}

QString RideFileWriter::dateTimeString(const QDateTime& dateTime, bool withMilliseconds) const
{
    // Activity times are UTC already; counting from the epoch guards against a caller's local time.
    return utcText(dateTime.toMSecsSinceEpoch(), withMilliseconds);
}

QString RideFileWriter::determineFilePath(const QString& rideName, const QDateTime& startTime) const
{
    const VelomiraSettings settings;
    QDir folder(settings.tcxFolder());
    if (!folder.exists() && !folder.mkpath(QStringLiteral(".")))
        qCDebug(lcRide) << "Unable to create directory" << folder.absolutePath();

    // Ride names come from outside: only a plain, bounded file name may come of them.
    // 60 UTF-16 units stay below 200 bytes in UTF-8, well inside a file name's 255.
    static constexpr qsizetype kLongestNamePart = 60;
    QString namePart = rideName.simplified().left(kLongestNamePart);
    if (!namePart.isEmpty() && namePart.back().isHighSurrogate())
        namePart.chop(1);
    for (QChar& c : namePart) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || QStringView(u"/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    const QString fileName = QStringLiteral("Velomira-%1-%2.tcx")
                                 .arg(namePart, startTime.toUTC().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")));
    return folder.filePath(fileName);
}

bool RideFileWriter::writeTcx(const ActivityFile& activity, QIODevice* device) const
{
    // The XML writer is given bytes rather than a QString: towards a string it converts every piece of
    // markup and indentation into a temporary string of its own, and the whole text would then be
    // converted to UTF-8 again. The bytes go on to the device a chunk at a time, so a long ride never
    // sits in memory twice.
    ChunkedDevice chunks(device);
    chunks.open(QIODevice::WriteOnly);
    chunks.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    QXmlStreamWriter writer(&chunks);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("TrainingCenterDatabase"));
    writer.writeDefaultNamespace(tcx::kTrainingCenterNamespace);
    writer.writeNamespace(tcx::kSchemaInstanceNamespace, QStringLiteral("xsi"));
    writer.writeAttribute(tcx::kSchemaInstanceNamespace, QStringLiteral("schemaLocation"),
                          tcx::kTrainingCenterNamespace + QLatin1Char(' ') + kSchemaLocation);

    writer.writeStartElement(QStringLiteral("Activities"));
    writer.writeStartElement(QStringLiteral("Activity"));
    writer.writeAttribute(QStringLiteral("Sport"), QStringLiteral("Biking"));
    writer.writeTextElement(QStringLiteral("Id"), dateTimeString(activity.startTime(), false));
    for (int lap = 0; lap < activity.nrOfLaps(); ++lap) {
        if (!activity.lap(lap).samples.empty())
            writeLapSummary(writer, activity, lap);
    }
    writeCreatorElement(writer);
    writer.writeEndElement(); // Activity
    writer.writeEndElement(); // Activities
    writeAuthorElement(writer);
    writer.writeEndElement(); // TrainingCenterDatabase
    writer.writeEndDocument();
    return chunks.finish() && !writer.hasError();
}

void RideFileWriter::writeLapSummary(QXmlStreamWriter& writer, const ActivityFile& activity, int lapIndex) const
{
    const ActivityFile::Lap& lap = activity.lap(lapIndex);
    writer.writeStartElement(QStringLiteral("Lap"));
    writer.writeAttribute(QStringLiteral("StartTime"),
                          utcText(activity.startTime().toMSecsSinceEpoch() + rideTimeMs(lap.samples.front()), false));
    writer.writeTextElement(QStringLiteral("TotalTimeSeconds"),
                            seconds(rideTimeMs(lap.samples.back()) - rideTimeMs(lap.samples.front())));
    const QString distance = distanceText(activity.lapDistance(lapIndex));
    writer.writeTextElement(QStringLiteral("DistanceMeters"), distance.isEmpty() ? QStringLiteral("0") : distance);
    double maximumSpeed = 0.0;
    for (const ActivitySample& sample : lap.samples) {
        if (std::isfinite(sample.speed()))
            maximumSpeed = std::max(maximumSpeed, sample.speed());
    }
    writer.writeTextElement(QStringLiteral("MaximumSpeed"), speedText(maximumSpeed));
    // Calories and Intensity are required by the schema; strict readers refuse a lap without them.
    writer.writeTextElement(QStringLiteral("Calories"), QStringLiteral("0"));
    const int maximumHeartRate = activity.maximumHeartRate(lapIndex);
    if (maximumHeartRate > 0) {
        // The schema's heart-rate values start at 1.
        writer.writeStartElement(QStringLiteral("MaximumHeartRateBpm"));
        writer.writeTextElement(QStringLiteral("Value"), QString::number(std::min(maximumHeartRate, 255)));
        writer.writeEndElement();
    }
    writer.writeTextElement(QStringLiteral("Intensity"), QStringLiteral("Active"));
    writer.writeTextElement(QStringLiteral("TriggerMethod"),
                            lap.triggerMethod == ActivityFile::Lap::LOCATION ? QStringLiteral("Location")
                                                                             : QStringLiteral("Manual"));
    writeTrack(*writer.device(), activity, lap);
    writer.writeEndElement(); // Lap
}

void RideFileWriter::writeTrack(QIODevice& device, const ActivityFile& activity, const ActivityFile::Lap& lap) const
{
    // A track point a second made the XML writer's bookkeeping for every small piece the bulk of the
    // work, so tracks are laid out here exactly as the writer would with auto-formatting: four spaces
    // a level, one element a line, below Activities/Activity/Lap, with the root's "xsi" prefix. The
    // writer's state after the trigger method equals its state after a closed track, and a track is
    // never empty, so the writer carries on unaware. Every text here is a number or a time, which
    // XML never needs escaped.
    const qint64 startMs = activity.startTime().toMSecsSinceEpoch();
    const QByteArray extension = tcx::kActivityExtensionNamespace.toLatin1();
    QByteArray text;
    text.reserve(2048);
    device.write("\n                <Track>");
    for (const ActivitySample& sample : lap.samples) {
        text.resize(0);
        text += "\n                    <Trackpoint>"
                "\n                        <Time>";
        appendUtc(text, startMs + rideTimeMs(sample), true);
        text += "</Time>";
        const GeoPosition position = sample.geoPosition();
        if (position.isValid()) {
            text += "\n                        <Position>"
                    "\n                            <LatitudeDegrees>";
            appendFixed(text, position.coordinate().latitude(), 6, true);
            text += "</LatitudeDegrees>"
                    "\n                            <LongitudeDegrees>";
            appendLongitude(text, position.coordinate().longitude());
            text += "</LongitudeDegrees>"
                    "\n                        </Position>";
        }
        // A figure that is not a number is left out, as a reader takes a missing one.
        if (std::isfinite(sample.altitude())) {
            text += "\n                        <AltitudeMeters>";
            appendFixed(text, std::clamp(sample.altitude(), kLowestMeters, kHighestMeters), 2);
            text += "</AltitudeMeters>";
        }
        if (std::isfinite(sample.distance())) {
            text += "\n                        <DistanceMeters>";
            appendFixed(text, std::clamp(sample.distance(), 0.0, kFarthestMeters), 2);
            text += "</DistanceMeters>";
        }
        // The schema orders heart rate before cadence; its heart rates start at 1
        // and cadences end at 254.
        if (sample.heartRate() > 0) {
            text += "\n                        <HeartRateBpm xsi:type=\"HeartRateInBeatsPerMinute_t\">"
                    "\n                            <Value>";
            appendNumber(text, std::min(sample.heartRate(), 255));
            text += "</Value>"
                    "\n                        </HeartRateBpm>";
        }
        text += "\n                        <Cadence>";
        appendNumber(text, std::clamp(sample.cadence(), 0, 254));
        text += "</Cadence>"
                "\n                        <Extensions>"
                "\n                            <TPX xmlns=\"";
        text += extension;
        text += "\">";
        if (std::isfinite(sample.speed())) {
            text += "\n                                <Speed>";
            appendFixed(text, std::clamp(sample.speed(), 0.0, kFastestMetersPerSecond), 3);
            text += "</Speed>";
        }
        // Watts are an unsigned 16-bit number in the extension's schema.
        text += "\n                                <Watts>";
        appendNumber(text, std::clamp(sample.power(), 0, 65535));
        text += "</Watts>"
                "\n                            </TPX>"
                "\n                        </Extensions>"
                "\n                    </Trackpoint>";
        device.write(text);
    }
    device.write("\n                </Track>");
}

void RideFileWriter::writeCreatorElement(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("Creator"));
    writer.writeAttribute(tcx::kSchemaInstanceNamespace, QStringLiteral("type"), QStringLiteral("Device_t"));
    writer.writeTextElement(QStringLiteral("Name"), productName());
    writer.writeTextElement(QStringLiteral("UnitId"), QStringLiteral("42"));
    writer.writeTextElement(QStringLiteral("ProductID"), QStringLiteral("42"));
    writeVersion(writer);
    writer.writeEndElement();
}

void RideFileWriter::writeAuthorElement(QXmlStreamWriter& writer) const
{
    const QString name = productName();
    writer.writeStartElement(QStringLiteral("Author"));
    writer.writeAttribute(tcx::kSchemaInstanceNamespace, QStringLiteral("type"), QStringLiteral("Application_t"));
    writer.writeTextElement(QStringLiteral("Name"), name);
    writer.writeStartElement(QStringLiteral("Build"));
    writeVersion(writer);
    writer.writeTextElement(QStringLiteral("Type"), QStringLiteral("Release"));
    writer.writeTextElement(QStringLiteral("Builder"), name);
    writer.writeEndElement(); // Build
    // Both are required of an application by the schema.
    writer.writeTextElement(QStringLiteral("LangID"), QStringLiteral("EN"));
    writer.writeTextElement(QStringLiteral("PartNumber"), QStringLiteral("000-00000-00"));
    writer.writeEndElement();
}

} // namespace velomira::ride
