#include "importer/webriderecords.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>
#include <QVariant>

using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

namespace velomira::importer::webriderecords {

namespace {

bool isSet(const QJsonObject& object, const QString& key)
{
    return object.value(key).toInt() > 0;
}

WebRideVideoFile parseVideoFile(const QJsonObject& object)
{
    WebRideVideoFile file;
    if (object.contains(QLatin1String("fileID")))
        file.fileId = object.value(QLatin1String("fileID")).toInt();
    file.name = object.value(QLatin1String("name")).toString();
    file.formatName = object.value(QLatin1String("formatName")).toString();
    file.effectiveBitRate = object.value(QLatin1String("effectiveBitRate")).toInt();
    file.size = object.value(QLatin1String("size")).toVariant().toLongLong() * 1000;
    file.resolution = object.value(QLatin1String("resolution")).toInt();
    return file;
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
        const QJsonObject object = element.toObject();
        if (!object.isEmpty())
            rides.push_back(parseRide(object));
    }
    return rides;
}

WebRideRecord parseRide(const QJsonObject& object)
{
    WebRideRecord ride;
    ride.rideId = object.value(QLatin1String("rideID")).toInt();
    ride.name = object.value(QLatin1String("name")).toString();
    ride.country = object.value(QLatin1String("rideLocation")).toObject().value(QLatin1String("country")).toString();
    ride.releaseDate = QDate::fromString(object.value(QLatin1String("releaseDate")).toString(), Qt::ISODate);
    const QJsonObject rideData = object.value(QLatin1String("rideData")).toObject();
    ride.difficulty = rideData.value(QLatin1String("vmDifficulty")).toInt();
    ride.estimatedRideTime = static_cast<int>(rideData.value(QLatin1String("estimatedRideTime")).toDouble());
    ride.favorite = isSet(object, QStringLiteral("favorite"));
    ride.scheduled = isSet(object, QStringLiteral("scheduled"));
    ride.popularity = object.value(QLatin1String("popularity")).toInt();
    ride.rating = static_cast<float>(object.value(QLatin1String("rating")).toDouble());
    ride.completed = isSet(object, QStringLiteral("completed"));
    ride.controlFileUrl = object.value(QLatin1String("controlFileUrl")).toString();
    ride.thumbUrl = object.value(QLatin1String("thumbURL")).toString();
    ride.previewUrl = object.value(QLatin1String("videoDemoUrl")).toString();
    ride.loop = isSet(object, QStringLiteral("loop"));
    ride.rideType = object.value(QLatin1String("ride_type")).toInt();
    ride.maxSpeed = object.value(QLatin1String("max_speed")).toDouble();
    ride.videoFrameRate = object.value(QLatin1String("videoFrameRate")).toDouble();
    ride.videoSaturation = object.value(QLatin1String("videoSaturation")).toInt(120);
    for (const QJsonValue& file : object.value(QLatin1String("videoFiles")).toArray())
        ride.videoFiles.push_back(parseVideoFile(file.toObject()));
    return ride;
}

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
    return QFileInfo(QUrl(controlFileUrl).path()).fileName();
}

QString cachedControlFileName(const QString& controlFileUrl)
{
    return QFileInfo(controlFileNameOf(controlFileUrl)).completeBaseName() + QStringLiteral(".vmrt");
}

} // namespace velomira::importer::webriderecords
