/*
 * Writes a ridden activity as a Training Center XML document and works out the path it can be
 * stored under. writeTcx drives the writing: it opens the root, writes a summary and track points
 * for each lap that has samples, then adds the creator inside the activity and the author after
 * the activities. The helpers append to one shared stream writer, so the order of the calls is the
 * order in the document, and the schema fixes that order. The caller brings the device;
 * determineFilePath creates the folder but opens no file.
 */
#include "ride/ridefilewriter.h"

#include "config/velomirasettings.h"
#include "config/version.h"
#include "util/logging.h"

#include <QDir>
#include <QIODevice>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>

using velomira::model::ActivitySample;
namespace tcx = velomira::ride::tcx;

namespace {

const QString kSchemaLocation = QStringLiteral("http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd");
const QString kWebsiteKey = QStringLiteral("productWebsite");
const QString kDefaultWebsite = QStringLiteral("https://www.velomira.com");

// Six significant digits, not six decimals: 12345.678 becomes 12345.7. The decimal separator is a
// dot whatever the user's locale, as XML numbers need.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Splits with integer arithmetic, so no millisecond is lost to rounding. The fraction is padded to
// three digits: 61005 ms gives 61.005, where unpadded it would read 61.5.
QString seconds(qint64 milliseconds)
{
    return QStringLiteral("%1.%2").arg(milliseconds / 1000).arg(milliseconds % 1000, 3, 10, QLatin1Char('0'));
}

// The patch number goes out as BuildMajor and the build number as BuildMinor. Creator and author
// both use this, so they carry the same version.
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

RideFileWriter::RideFileWriter(QObject* parent)
    : QObject(parent)
{
}

// The website is looked up at each call, and a value in the settings takes precedence over the
// default.
QString RideFileWriter::productName()
{
    const VelomiraSettings settings;
    return QStringLiteral("Velomira ") + settings.value(kWebsiteKey, kDefaultWebsite).toString();
}

// The format has no zone in it, so the Z that marks UTC is appended by hand. Without milliseconds
// the fraction is cut off, not rounded: 12:00:00.900 becomes 12:00:00Z.
QString RideFileWriter::dateTimeString(const QDateTime& dateTime, bool withMilliseconds) const
{
    // Activity times are UTC already; converting guards against a caller's local time.
    const QDateTime utc = dateTime.toUTC();
    return utc.toString(withMilliseconds ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")
                                         : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
        + QLatin1Char('Z');
}

// Has a side effect: it creates the folder when it is missing. If that fails it only logs and
// still returns the path, so the caller learns of it when opening the file. The start time counts
// to the second, so the same ride name started within the same second gives the same path.
QString RideFileWriter::determineFilePath(const QString& rideName, const QDateTime& startTime) const
{
    const VelomiraSettings settings;
    QDir folder(settings.tcxFolder());
    if (!folder.exists() && !folder.mkpath(QStringLiteral(".")))
        qCDebug(lcRide) << "Unable to create directory" << folder.absolutePath();

    // Runs of white space shrink to one blank before blanks turn into underscores, and slashes of
    // both kinds go too, as they would otherwise split the name into folders: "Col  du Nord/Sud"
    // becomes Col_du_Nord_Sud.
    QString namePart = rideName.simplified();
    namePart.replace(QLatin1Char(' '), QLatin1Char('_'));
    namePart.replace(QLatin1Char('/'), QLatin1Char('_'));
    namePart.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // Both values are passed in one arg call, so a ride name that itself contains %2 is not filled
    // in with the time.
    const QString fileName = QStringLiteral("Velomira-%1-%2.tcx")
                                 .arg(namePart, startTime.toUTC().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")));
    return folder.filePath(fileName);
}

// The device must already be open for writing and is left open. Errors are not checked along the
// way but collected by the writer, so the result covers the whole document; after false the device
// may hold part of one.
bool RideFileWriter::writeTcx(const ActivityFile& activity, QIODevice* device) const
{
    QXmlStreamWriter writer(device);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("TrainingCenterDatabase"));
    writer.writeDefaultNamespace(tcx::kTrainingCenterNamespace);
    // The prefix must be declared before the first attribute that uses this namespace, or the
    // writer makes up a prefix of its own.
    writer.writeNamespace(tcx::kSchemaInstanceNamespace, QStringLiteral("xsi"));
    // The value is a pair, the namespace and the place of its schema, separated by a blank.
    writer.writeAttribute(tcx::kSchemaInstanceNamespace, QStringLiteral("schemaLocation"),
                          tcx::kTrainingCenterNamespace + QLatin1Char(' ') + kSchemaLocation);

    writer.writeStartElement(QStringLiteral("Activities"));
    writer.writeStartElement(QStringLiteral("Activity"));
    writer.writeAttribute(QStringLiteral("Sport"), QStringLiteral("Biking"));
    writer.writeTextElement(QStringLiteral("Id"), dateTimeString(activity.startTime(), false));
    for (int lap = 0; lap < activity.nrOfLaps(); ++lap) {
        // An empty lap is left out, but the index still counts it, so the look-ups by index in
        // writeLapSummary keep matching their lap.
        if (!activity.lap(lap).samples.empty())
            writeLapSummary(writer, activity, lap);
    }
    writeCreatorElement(writer);
    writer.writeEndElement(); // Activity
    writer.writeEndElement(); // Activities
    writeAuthorElement(writer);
    writer.writeEndElement(); // TrainingCenterDatabase
    writer.writeEndDocument();
    return !writer.hasError();
}

// The totals come from the activity by lap index, the track points from the lap's own samples,
// which all go into a single track.
void RideFileWriter::writeLapSummary(QXmlStreamWriter& writer, const ActivityFile& activity, int lapIndex) const
{
    const ActivityFile::Lap& lap = activity.lap(lapIndex);
    writer.writeStartElement(QStringLiteral("Lap"));
    writer.writeAttribute(QStringLiteral("StartTime"), dateTimeString(activity.lapStartTime(lapIndex), false));
    writer.writeTextElement(QStringLiteral("TotalTimeSeconds"), seconds(activity.lapDurationInMilliSeconds(lapIndex)));
    writer.writeTextElement(QStringLiteral("DistanceMeters"), number(activity.lapDistance(lapIndex)));
    writer.writeTextElement(QStringLiteral("MaximumSpeed"), number(activity.maximumSpeedInMps(lapIndex)));
    // Calories and Intensity are required by the schema; strict readers refuse a lap without them.
    writer.writeTextElement(QStringLiteral("Calories"), QStringLiteral("0"));
    const int maximumHeartRate = activity.maximumHeartRate(lapIndex);
    // Without a measured heart rate the element is left out entirely, as a zero would break the
    // schema; values above 255 are written as 255.
    if (maximumHeartRate > 0) {
        // The schema's heart-rate values start at 1.
        writer.writeStartElement(QStringLiteral("MaximumHeartRateBpm"));
        writer.writeTextElement(QStringLiteral("Value"), QString::number(std::min(maximumHeartRate, 255)));
        writer.writeEndElement();
    }
    writer.writeTextElement(QStringLiteral("Intensity"), QStringLiteral("Active"));
    // Every trigger other than LOCATION is written as Manual.
    writer.writeTextElement(QStringLiteral("TriggerMethod"),
                            lap.triggerMethod == ActivityFile::Lap::LOCATION ? QStringLiteral("Location")
                                                                             : QStringLiteral("Manual"));
    writer.writeStartElement(QStringLiteral("Track"));
    for (const ActivitySample& sample : lap.samples)
        writeTrackPoint(writer, activity, sample);
    writer.writeEndElement(); // Track
    writer.writeEndElement(); // Lap
}

// Sample times count in milliseconds from the start of the activity, not of the lap. With a start
// at 10:00:00, a sample at 61500 is written as 10:01:01.500Z in whichever lap it lies.
void RideFileWriter::writeTrackPoint(QXmlStreamWriter& writer, const ActivityFile& activity,
                                     const ActivitySample& sample) const
{
    writer.writeStartElement(QStringLiteral("Trackpoint"));
    writer.writeTextElement(QStringLiteral("Time"),
                            dateTimeString(activity.startTime().addMSecs(sample.time().count()), true));
    const GeoPosition position = sample.geoPosition();
    // A sample without a valid location loses only this element; its time, distance and sensor
    // values are still written.
    if (position.isValid()) {
        writer.writeStartElement(QStringLiteral("Position"));
        // Fixed decimals instead of number(): six significant digits would turn 123.456789 into
        // 123.457, which is tens of metres off, while six decimals keep about a tenth of a metre.
        writer.writeTextElement(QStringLiteral("LatitudeDegrees"),
                                QString::number(position.coordinate().latitude(), 'f', 6));
        writer.writeTextElement(QStringLiteral("LongitudeDegrees"),
                                QString::number(position.coordinate().longitude(), 'f', 6));
        writer.writeEndElement();
    }
    writer.writeTextElement(QStringLiteral("AltitudeMeters"), number(sample.altitude()));
    writer.writeTextElement(QStringLiteral("DistanceMeters"), number(sample.distance()));
    // The schema orders heart rate before cadence; its heart rates start at 1
    // and cadences end at 254.
    if (sample.heartRate() > 0) {
        writer.writeStartElement(QStringLiteral("HeartRateBpm"));
        writer.writeAttribute(tcx::kSchemaInstanceNamespace, QStringLiteral("type"),
                              QStringLiteral("HeartRateInBeatsPerMinute_t"));
        writer.writeTextElement(QStringLiteral("Value"), QString::number(std::min(sample.heartRate(), 255)));
        writer.writeEndElement();
    }
    // Unlike heart rate, cadence is written even when it is zero; a negative value becomes 0 and
    // 255 becomes 254.
    writer.writeTextElement(QStringLiteral("Cadence"), QString::number(std::clamp(sample.cadence(), 0, 254)));
    writer.writeStartElement(QStringLiteral("Extensions"));
    writer.writeStartElement(QStringLiteral("TPX"));
    // Set after TPX is opened, so it covers TPX and its children; Extensions stays in the outer
    // namespace, which applies again once TPX is closed.
    writer.writeDefaultNamespace(tcx::kActivityExtensionNamespace);
    writer.writeTextElement(QStringLiteral("Speed"), number(sample.speed()));
    writer.writeTextElement(QStringLiteral("Watts"), QString::number(sample.power()));
    writer.writeEndElement(); // TPX
    writer.writeEndElement(); // Extensions
    writer.writeEndElement(); // Trackpoint
}

void RideFileWriter::writeCreatorElement(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("Creator"));
    // The type attribute tells readers which concrete kind of source this is, as the schema
    // declares the element with an abstract type.
    writer.writeAttribute(tcx::kSchemaInstanceNamespace, QStringLiteral("type"), QStringLiteral("Device_t"));
    writer.writeTextElement(QStringLiteral("Name"), productName());
    writer.writeTextElement(QStringLiteral("UnitId"), QStringLiteral("42"));
    writer.writeTextElement(QStringLiteral("ProductID"), QStringLiteral("42"));
    writeVersion(writer);
    writer.writeEndElement();
}

// The name is read once, so Name and Builder agree. The version sits inside Build here, while the
// creator holds it directly.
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
