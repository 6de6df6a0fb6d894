#pragma once

#include "config/saveduserprofile.h"
#include "model/activitymetadata.h"
#include "model/activitysummary.h"
#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/videoinformation.h"
#include "network/activityreplies.h"
#include "network/customcoursereplies.h"
#include "network/networkaccessmanager.h"
#include "network/rideservicereplies.h"
#include "network/userreply.h"
#include "network/videofilereply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>


namespace velomira::config {
class VelomiraSettings;
}

namespace velomira::network {

using velomira::model::ActivitySummary;
using velomira::config::FullUserProfile;
using velomira::model::RealLifeVideo;
using velomira::config::VelomiraSettings;
using velomira::model::VideoInformation;

// The client of the product's own web service: one operation per endpoint,
// each returning its answer object at once (owned by the caller), plus three
// generic operations for the screens. Every request carries the API key and,
// for a signed-in rider, the login token. It sends through an access manager
// of its own; only 401 answers of the service's own host are reported. A
// broken or hostile service is held in bounds by the network policy, whose
// redirect origins are the service's configured hosts; as every request
// carries the API key, no redirect leaves the origin it was sent to. Lives
// on the GUI thread.
class VelomiraApiClient : public QObject
{
    Q_OBJECT

public:
    using ProfileProvider = std::function<const FullUserProfile&()>;

    VelomiraApiClient(bool staging, VelomiraSettings& settings, ProfileProvider profileProvider,
                      QObject* parent = nullptr);
    ~VelomiraApiClient() override;

    // The root address in force: a valid VELOMIRA_API_URL (read once per
    // process), else the staging or production address of the settings.
    QString apiRootUrl() const;
    QNetworkRequest createRequest(const QString& pathAndQuery) const;
    const FullUserProfile& currentUserProfile() const;

    QNetworkReply* get(QNetworkRequest& request, std::chrono::milliseconds timeout);
    QNetworkReply* postJsonRequest(QNetworkRequest& request, const QJsonDocument& document,
                                   std::chrono::milliseconds timeout);
    QNetworkReply* putJsonRequest(QNetworkRequest& request, const QJsonDocument& document,
                                  std::chrono::milliseconds timeout);

    // The address VELOMIRA_API_URL stands for, or empty when it is unset or
    // refused: only https, or http on a loopback address, is accepted.
    static QString acceptedRootOverride(const QString& environmentValue);
    // What the client's requests are held to; tests shorten its intervals.
    const velomira::util::NetworkPolicy& networkPolicy() const;
    void setNetworkPolicy(const velomira::util::NetworkPolicy& policy);
    // The "op_system" text of the login: at most 50 characters when an
    // architecture is appended.
    static QString operatingSystemText(const QString& prettyName, const QString& productType,
                                       const QString& productVersion, const QString& architecture);

public slots:
    UserReply* login(const QString& email, const QString& subject);
    NetworkReply* saveUserInformation(int userId, bool activitySharing);
    WebRidesReply* requestWebRides(QNetworkRequest::Attribute requestSequenceAttribute, int requestSequenceNumber,
                                   int timeout);
    DownloadsReply* requestPreDownloads();
    NetworkReply* addDownload(int videoFileId);
    NetworkReply* removeDownload(int downloadId);
    SaveActivityMetaDataReply* saveActivityMetaData(const velomira::model::ActivityMetaData& activityMetaData,
                                                    const ActivitySummary& activitySummary);
    SaveActivityDataReply* saveActivityFile(int vmraActivityId, const QString& fileName, const QByteArray& tcxBytes);
    SaveActivityDataReply* saveActivityFileFit(int vmraActivityId, const QByteArray& fitBytes);
    DownloadsServerReply* retrieveDownloadServers();
    ControlFilesReply* retrieveControlFileUrls(velomira::model::DownloadRegion downloadRegion);
    ActivitiesForRideReply* retrieveActivitiesForRide(const RealLifeVideo& rlv, const velomira::model::Course& course,
                                                      int userId);
    ActivityReply* retrieveActivity(const ActivitySummary& summary);
    VideoFileReply* retrieveVideoFilesForVideo(const VideoInformation& videoInformation,
                                               velomira::model::DownloadRegion downloadRegion);
    CustomCourseGetReply* requestCustomCourses(const RealLifeVideo& rlv);
    CustomCoursePostReply* saveCustomCourse(const RealLifeVideo& rlv, const velomira::model::Course& customCourse);
    CustomCourseDeleteReply* deleteCustomCourse(const velomira::model::Course& customCourse);
    ResumeRideReply* requestResumableRide(const RealLifeVideo& rlv);
    PoiReply* requestPoisForRide(const RealLifeVideo& rlv);

    // The remote log-line sink and the error reporter; callable from any thread.
    void logEvent(QJsonObject eventJson);
    void logError(QJsonObject errorJson);

signals:
    // A 401 answer of the service's own host.
    void unauthorized();
    void activitySaved();

private:
    QUrl createUrl(const QString& path) const;
    void addApiKeyHeader(QNetworkRequest& request) const;
    QNetworkReply* watched(QNetworkReply* reply);
    bool isOwnHost(const QUrl& url) const;
    int profileId() const;
    QJsonObject activityMetaDataJson(const velomira::model::ActivityMetaData& metaData,
                                     const ActivitySummary& summary) const;
    template<typename Reply>
    Reply* emittingActivitySaved(Reply* reply);

    bool m_staging;
    VelomiraSettings& m_settings;
    ProfileProvider m_profileProvider;
    NetworkAccessManager* m_network;
};

} // namespace velomira::network
