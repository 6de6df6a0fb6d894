/*
 * Turns the catalogue search answer into plain ride records, and those records into the details
 * and video lists the ride model takes. extractRides walks the array and hands each object to
 * parseRide, which fills one record field by field; a missing field falls back to a default and
 * does not drop the ride. The two converters then read finished records only, never the JSON. The
 * last two functions derive file names from a control-file address. Nothing here keeps state
 * between calls.
 */
#include "importer/webriderecords.h"

#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>

#include <cmath>
#include <limits>

using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

namespace velomira::importer::webriderecords {

namespace {

using velomira::util::json::wholeInt;

// The answer gives video sizes in kilobytes.
constexpr qint64 BYTES_PER_SIZE_UNIT = 1000;

int intOf(const QJsonObject& object, const char* key, int fallback = 0)
{
    // The key also labels the value for the number reader. A missing key arrives there as an
    // undefined value, which is why every caller needs a fallback that makes sense for its field.
    return wholeInt(object.value(QLatin1String(key)), fallback, lcImport, key);
}

// Flags come as numbers: 1 is set, while 0, a negative number or a missing key is not.
bool isSet(const QJsonObject& object, const char* key)
{
    return intOf(object, key) > 0;
}

// A size the service also sends as text; a negative one, or one whose bytes
// do not fit 64 bits, is unknown (0).
qint64 sizeInBytes(const QJsonValue& value)
{
    // Text is turned into a number first, so "1500" and 1500 take the same path below. Text that
    // is not entirely a number, such as "12 MB", becomes null and ends as 0.
    QJsonValue number = value;
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().toLongLong(&ok);
        number = ok ? QJsonValue(parsed) : QJsonValue();
    }
    // The upper bound is the 64-bit maximum divided by 1000, so the multiplication that follows
    // cannot overflow. A size of 1500 gives 1500000 bytes.
    return velomira::util::json::wholeNumber(number, 0, std::numeric_limits<qint64>::max() / BYTES_PER_SIZE_UNIT,
                                             lcImport, "video size")
               .value_or(0)
        * BYTES_PER_SIZE_UNIT;
}

WebRideVideoFile parseVideoFile(const QJsonObject& object)
{
    WebRideVideoFile file;
    // Without this check a missing id would read as 0 and replace the record's default of -1.
    if (object.contains(QLatin1String("fileID")))
        file.fileId = intOf(object, "fileID");
    file.name = object.value(QLatin1String("name")).toString();
    file.formatName = object.value(QLatin1String("formatName")).toString();
    file.effectiveBitRate = intOf(object, "effectiveBitRate");
    file.size = sizeInBytes(object.value(QLatin1String("size")));
    file.resolution = intOf(object, "resolution");
    return file;
}

// Narrowed to single precision; a number beyond it is no rating (0).
float ratingOf(const QJsonValue& value)
{
    // A missing rating or one sent as text reads as 0 here and passes without a warning.
    const double rating = value.toDouble();
    // The range is checked before the cast because converting a double that float cannot hold is
    // undefined behaviour.
    if (std::abs(rating) <= double(std::numeric_limits<float>::max()))
        return static_cast<float>(rating);
    qCWarning(lcImport) << "Refusing rating" << rating << ": beyond single precision";
    return 0.0f;
}

} // namespace

std::vector<WebRideRecord> extractRides(const QJsonDocument& answer)
{
    std::vector<WebRideRecord> rides;
    if (!answer.isArray())
        return rides;
    const QJsonArray array = answer.array();
    rides.reserve(array.size());
    for (const QJsonValue& element : array) {
        // An element that is no object converts to an empty one, so null, numbers and {} are all
        // skipped, and the result can be shorter than the array. Rides that share an id are all
        // kept.
        const QJsonObject object = element.toObject();
        if (!object.isEmpty())
            rides.push_back(parseRide(object));
    }
    return rides;
}

WebRideRecord parseRide(const QJsonObject& object)
{
    WebRideRecord ride;
    ride.rideId = intOf(object, "rideID");
    ride.name = object.value(QLatin1String("name")).toString();
    // A missing inner object reads as an empty one, so each step of the chain is valid and the
    // country ends up empty.
    ride.country = object.value(QLatin1String("rideLocation")).toObject().value(QLatin1String("country")).toString();
    ride.releaseDate = QDate::fromString(object.value(QLatin1String("releaseDate")).toString(), Qt::ISODate);
    const QJsonObject rideData = object.value(QLatin1String("rideData")).toObject();
    ride.difficulty = intOf(rideData, "vmDifficulty");
    // A fraction is cut off, so 3599.7 becomes 3599. The bounds keep the value within int, which
    // makes the cast exact.
    ride.estimatedRideTime = int(velomira::util::json::truncatedNumber(rideData.value(QLatin1String("estimatedRideTime")),
                                                                       0, std::numeric_limits<int>::max(), lcImport,
                                                                       "estimatedRideTime")
                                     .value_or(0));
    ride.favorite = isSet(object, "favorite");
    ride.scheduled = isSet(object, "scheduled");
    ride.popularity = intOf(object, "popularity");
    ride.rating = ratingOf(object.value(QLatin1String("rating")));
    ride.completed = isSet(object, "completed");
    ride.controlFileUrl = object.value(QLatin1String("controlFileUrl")).toString();
    ride.thumbUrl = object.value(QLatin1String("thumbURL")).toString();
    ride.previewUrl = object.value(QLatin1String("videoDemoUrl")).toString();
    ride.loop = isSet(object, "loop");
    ride.rideType = intOf(object, "ride_type");
    ride.maxSpeed = object.value(QLatin1String("max_speed")).toDouble();
    ride.videoFrameRate = object.value(QLatin1String("videoFrameRate")).toDouble();
    // The fallback repeats the record's own default; with the usual 0, a ride without this field
    // would lose it.
    ride.videoSaturation = intOf(object, "videoSaturation", 120);
    // Files keep the answer's order. An element that is no object still adds an entry, with file
    // id -1.
    for (const QJsonValue& file : object.value(QLatin1String("videoFiles")).toArray())
        ride.videoFiles.push_back(parseVideoFile(file.toObject()));
    return ride;
}

// The description is not part of the record and comes from the lookup. An empty lookup is allowed
// and tested first, since calling an empty std::function throws.
RealLifeVideoDetails convertRideToDetails(const WebRideRecord& ride, const RideDescriptionLookup& description)
{
    return RealLifeVideoDetails(ride.rideId, ride.controlFileUrl, ride.name,
                                description ? description(ride.rideId) : QString(), ride.country,
                                ride.releaseDate, QUrl(ride.thumbUrl, QUrl::TolerantMode), ride.difficulty,
                                ride.estimatedRideTime, ride.favorite, ride.popularity, ride.rating,
                                ride.completed, ride.scheduled, RealLifeVideoFileType::WEB,
                                QUrl(ride.previewUrl, QUrl::TolerantMode), ride.loop,
                                static_cast<velomira::model::RideType>(ride.rideType), ride.maxSpeed);
}

// Frame rate and saturation belong to the ride and are repeated for each of its files.
std::vector<VideoInformation> createVideoInformationList(const WebRideRecord& ride)
{
    std::vector<VideoInformation> list;
    list.reserve(ride.videoFiles.size());
    for (const WebRideVideoFile& file : ride.videoFiles)
        list.push_back(VideoInformation::createForWebVideo(file.fileId, file.resolution, file.formatName,
                                                           ride.videoFrameRate, file.effectiveBitRate, file.size,
                                                           ride.videoSaturation));
    return list;
}

QString controlFileNameOf(const QString& controlFileUrl)
{
    // Going through QUrl drops a query or fragment: "a/ride12.xml?v=3" gives "ride12.xml".
    return QFileInfo(QUrl(controlFileUrl).path()).fileName();
}

QString cachedControlFileName(const QString& controlFileUrl)
{
    // Only the last suffix is replaced, so "ride.v2.xml" becomes "ride.v2.vmrt". Host and folders
    // play no part in the name.
    return QFileInfo(controlFileNameOf(controlFileUrl)).completeBaseName() + QStringLiteral(".vmrt");
}

} // namespace velomira::importer::webriderecords
