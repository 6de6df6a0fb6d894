#pragma once

#include "model/reallifevideo.h"
#include "model/videoinformation.h"

#include <QByteArray>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <vector>

namespace velomira::importer {

// One video file of a catalogue ride, as the search answer lists it.
struct WebRideVideoFile
{
    int fileId = -1;
    QString name;
    QString formatName;
    int effectiveBitRate = 0;
    int resolution = 0;
    qint64 size = 0;
};

// One ride of the catalogue search answer. Plain value; the control-file
// bytes share their data on copy.
struct WebRideRecord
{
    int rideId = 0;
    QString name;
    QString country;
    QDate releaseDate;
    int difficulty = 0;
    int estimatedRideTime = 0;
    bool favorite = false;
    int popularity = 0;
    float rating = 0.0f;
    bool completed = false;
    bool scheduled = false;
    QString previewUrl;
    bool loop = false;
    double videoFrameRate = 0.0;
    int rideType = 0;
    double maxSpeed = 0.0;
    QString controlFileUrl;
    QString thumbUrl;
    int videoSaturation = 120;
    QByteArray controlFileBytes;
    bool controlFileFromCache = false;
    bool cacheRefetchTried = false;
    std::vector<WebRideVideoFile> videoFiles;
};

// The description text of a ride id (empty when there is none).
using RideDescriptionLookup = std::function<QString(int rideId)>;

// Reading the catalogue search answer. The cached answer is the same
// document, so both go through here.
namespace webriderecords {

// The rides of an answer in answer order; anything but an array gives none.
std::vector<WebRideRecord> extractRides(const QJsonDocument& answer);
WebRideRecord parseRide(const QJsonObject& object);
velomira::model::RealLifeVideoDetails convertRideToDetails(const WebRideRecord& ride,
                                                           const RideDescriptionLookup& description);
std::vector<velomira::model::VideoInformation> createVideoInformationList(const WebRideRecord& ride);

// The file name of a control-file address (its last path component) and the
// name of its cached control file (complete base name + ".vmrt").
QString controlFileNameOf(const QString& controlFileUrl);
QString cachedControlFileName(const QString& controlFileUrl);

} // namespace webriderecords

} // namespace velomira::importer
