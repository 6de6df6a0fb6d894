/*
 * Builds the requests to the Velomira web service, sends them and hands the answers to callers as
 * typed reply objects. A request gets its URL from apiRootUrl(), then the API key and login token
 * as headers, goes through the shared access manager with a timeout and passes watched(), which
 * turns a 401 from the service itself into unauthorized(). The rider is asked from
 * m_profileProvider for each request and not kept here, so a renewed token counts from the next
 * call on. Both log methods move themselves to this object's thread before they send.
 */
#include "network/velomiraapiclient.h"

#include "config/velomirasettings.h"
#include "config/version.h"
#include "network/uploadutil.h"
#include "network/videofilereply.h"
#include "util/logging.h"

#include <QHostAddress>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QNetworkReply>
#include <QSysInfo>
#include <QThread>
#include <QUrlQuery>

namespace velomira::network {

using velomira::model::ActivitySummary;
using velomira::model::Course;
using velomira::config::FullUserProfile;
using velomira::model::RealLifeVideo;
using velomira::config::VelomiraSettings;
using velomira::model::VideoInformation;

using velomira::model::Course;
using namespace std::chrono_literals;

namespace {

constexpr auto kLoginTimeout = 10000ms;
constexpr auto kSaveUserTimeout = 2000ms;
constexpr auto kStandardTimeout = 10000ms;
constexpr auto kMetaDataTimeout = 5000ms;
constexpr auto kActivityTraceTimeout = 25000ms;
// Passed by the two file uploads and by the calls that add and remove a download.
constexpr auto kNoTimeout = 0ms;

const char* const kEnvironmentVariable = "VELOMIRA_API_URL";

// The environment value, read once per process.
QString environmentRootOverride()
{
    // A static local is set once, so this check logs a refusal at most once and a change of the
    // variable during the run has no effect.
    static const QString value =
        VelomiraApiClient::acceptedRootOverride(qEnvironmentVariable(kEnvironmentVariable));
    return value;
}

QString withoutTrailingSlash(QString root)
{
    // Request paths bring their own leading slash, so a root that kept its last one would give a
    // double slash when the two are joined.
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

int asInt(bool value)
{
    // Flags go into the request bodies as the numbers 0 and 1, not as JSON booleans.
    return value ? 1 : 0;
}

} // namespace

QString VelomiraApiClient::acceptedRootOverride(const QString& environmentValue)
{
    const QString value = environmentValue.trimmed();
    // An unset or blank variable is the normal case: it gives the empty string, which means no
    // override, and logs nothing.
    if (value.isEmpty())
        return {};
    // Strict mode makes a malformed address invalid, where the default mode would try to repair
    // it.
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Requests carry the API key and the login token in their headers, which plain http sends
    // unencrypted, so http passes only when the host is this computer. An address without a host,
    // such as a bare path, is refused too.
    const bool accepted = url.isValid() && !url.host().isEmpty()
                          && (scheme == QLatin1String("https")
                              || (scheme == QLatin1String("http") && isLoopbackHost(url.host())));
    if (!accepted) {
        qCWarning(lcNet).noquote() << "VELOMIRA_API_URL refused: only https addresses, or http on a loopback"
                                      " address, may replace the web service; the default address stays in use";
        return {};
    }
    // The trimmed text is returned as it was typed, less one trailing slash; the parsed URL served
    // only for the checks.
    return withoutTrailingSlash(value);
}

// Describes the system for the login request. Without a pretty name, type "windows", version "11"
// and architecture "x86_64" give "windows 11 x64". When an architecture of up to 48 characters is
// added, the whole text has at most 50 characters, and a long name is cut so that the architecture
// stays readable at the end.
QString VelomiraApiClient::operatingSystemText(const QString& prettyName, const QString& productType,
                                               const QString& productVersion, const QString& architecture)
{
    QString os = prettyName;
    if (os.isEmpty()) {
        os = productType;
        // A version that is empty or reads "unknown" in any letter case adds nothing, so the type
        // stands alone.
        if (!productVersion.isEmpty() && productVersion.compare(QLatin1String("unknown"), Qt::CaseInsensitive) != 0)
            os += QLatin1Char(' ') + productVersion;
    }
    QString arch = architecture;
    if (arch == QLatin1String("i386"))
        arch = QStringLiteral("x86");
    else if (arch == QLatin1String("x86_64"))
        arch = QStringLiteral("x64");
    // An empty or overlong architecture is left out, and the name then stays uncut. The upper
    // bound also keeps the limit below at 1 or more.
    if (!arch.isEmpty() && arch.size() < 49) {
        // For "x64" the name may have 49 - 3 = 46 characters; with the space and the architecture
        // that makes 50. Trimming after the cut avoids a double space when the cut falls behind a
        // word.
        const qsizetype limit = 49 - arch.size();
        if (os.size() > limit)
            os = os.left(limit).trimmed();
        os += QLatin1Char(' ') + arch;
    }
    return os;
}

VelomiraApiClient::VelomiraApiClient(bool staging, VelomiraSettings& settings, ProfileProvider profileProvider,
                                     QObject* parent)
    : QObject(parent)
    , m_staging(staging)
    , m_settings(settings)
    , m_profileProvider(std::move(profileProvider))
    , m_network(new NetworkAccessManager(this))
{
    velomira::util::NetworkPolicy policy;
    // The address in use is listed next to the configured ones because an override from the
    // environment may be none of them. The list is built once: a URL setting that changes later
    // enters it only through setNetworkPolicy().
    for (const QString& address : {apiRootUrl(), m_settings.webApiProductionUrl(), m_settings.webApiStagingUrl(),
                                   m_settings.staticFileHostUrl()})
        policy.redirectOrigins.append(QUrl(address));
    m_network->setPolicy(policy);
    qCInfo(lcNet).noquote() << "Velomira API endpoint:" << apiRootUrl();
    // The override is reported with each client that is created, so a log shows when requests do
    // not go to the configured service.
    if (!environmentRootOverride().isEmpty()) {
        qCWarning(lcNet).noquote() << "*** API ENDPOINT OVERRIDDEN by VELOMIRA_API_URL -- this is NOT the"
                                   << "normal endpoint. Unset the variable to return to default. ***";
    }
}

VelomiraApiClient::~VelomiraApiClient() = default;

QString VelomiraApiClient::apiRootUrl() const
{
    // The override wins over the staging and the production address alike. The settings are read
    // on each call, so without an override a changed address applies from the next request on.
    const QString override = environmentRootOverride();
    if (!override.isEmpty())
        return override;
    return withoutTrailingSlash(m_staging ? m_settings.webApiStagingUrl() : m_settings.webApiProductionUrl());
}

QNetworkRequest VelomiraApiClient::createRequest(const QString& pathAndQuery) const
{
    // The text is joined and then parsed as a whole, so the argument may carry a query and a path
    // in the root address stays in front of it.
    return QNetworkRequest(QUrl(apiRootUrl() + pathAndQuery));
}

QUrl VelomiraApiClient::createUrl(const QString& path) const
{
    QUrl url(apiRootUrl());
    // Sets the whole path, replacing one from the root address. In decoded mode the argument is
    // plain text, so a percent sign or question mark in it belongs to the path and starts no
    // escape or query.
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

const FullUserProfile& VelomiraApiClient::currentUserProfile() const
{
    // Asks for the rider at each call, so the provider must be callable before the first request,
    // and the profile it refers to must outlive the use of the returned reference.
    return m_profileProvider();
}

int VelomiraApiClient::profileId() const
{
    return currentUserProfile().id();
}

void VelomiraApiClient::addApiKeyHeader(QNetworkRequest& request) const
{
    request.setRawHeader("X-Velomira-Api-Key", m_settings.webApiKey().toLatin1());
    const FullUserProfile& profile = currentUserProfile();
    // Without a valid profile, as at a first sign-in, the request carries the API key alone.
    // During a silent renewal the login request still carries the old token.
    if (profile.isValid()) {
        request.setRawHeader("Authorization",
                             QStringLiteral("Bearer %1").arg(profile.apiUserProfile().loginToken().text).toLatin1());
    }
}

const velomira::util::NetworkPolicy& VelomiraApiClient::networkPolicy() const
{
    return m_network->policy();
}

void VelomiraApiClient::setNetworkPolicy(const velomira::util::NetworkPolicy& policy)
{
    m_network->setPolicy(policy);
}

bool VelomiraApiClient::isOwnHost(const QUrl& url) const
{
    const QUrl root(apiRootUrl());
    // Scheme, host and port must all agree with the root address, while the path plays no part.
    // Letter case is ignored for scheme and host.
    return url.scheme().compare(root.scheme(), Qt::CaseInsensitive) == 0
           && url.host().compare(root.host(), Qt::CaseInsensitive) == 0 && url.port() == root.port();
}

// Has to be applied before the reply is wrapped in its typed object: slots run in the order they
// were connected, so unauthorized() goes out before the wrapper reports the end. A 401 on a silent
// login therefore reaches the account handler while its renewal flag is still set and starts no
// second login.
QNetworkReply* VelomiraApiClient::watched(QNetworkReply* reply)
{
    // The access manager reports every 401; only the service's own answers
    // may make the rider sign in again.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // A request that ended without an HTTP answer, for example by a timeout, has no status
        // attribute; toInt() then gives 0, which is not taken for a rejected token.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The reply's URL is the one reached after any redirects, so a 401 from another host that
        // a request was sent on to leaves the rider's login alone.
        if (status == statusCodeToInt(HttpStatusCode::Unauthorized) && isOwnHost(reply->url()))
            emit unauthorized();
    });
    return reply;
}

QNetworkReply* VelomiraApiClient::get(QNetworkRequest& request, std::chrono::milliseconds timeout)
{
    // The headers go into the caller's own request object, which is why it is taken by non-const
    // reference; the two JSON methods below do the same.
    addApiKeyHeader(request);
    return watched(m_network->get(request, timeout));
}

QNetworkReply* VelomiraApiClient::postJsonRequest(QNetworkRequest& request, const QJsonDocument& document,
                                                  std::chrono::milliseconds timeout)
{
    addApiKeyHeader(request);
    return watched(m_network->postJson(request, document, int(timeout.count())));
}

QNetworkReply* VelomiraApiClient::putJsonRequest(QNetworkRequest& request, const QJsonDocument& document,
                                                 std::chrono::milliseconds timeout)
{
    addApiKeyHeader(request);
    return watched(m_network->putJson(request, document, int(timeout.count())));
}

UserReply* VelomiraApiClient::login(const QString& email, const QString& subject)
{
    const QString os = operatingSystemText(QSysInfo::prettyProductName(), QSysInfo::productType(),
                                           QSysInfo::productVersion(), QSysInfo::currentCpuArchitecture());
    qCInfo(lcNet) << "Login op_system:" << os << "(pretty=" << QSysInfo::prettyProductName()
                  << "type=" << QSysInfo::productType() << "ver=" << QSysInfo::productVersion()
                  << "arch=" << QSysInfo::currentCpuArchitecture() << ")";
    const QJsonObject body{
        {QStringLiteral("email"), email},
        {QStringLiteral("sub"), subject},
        {QStringLiteral("appVersion"), velomira::config::currentApplicationVersion().toString()},
        {QStringLiteral("computerID"), m_settings.clientId()},
        {QStringLiteral("op_system"), os},
    };
    QNetworkRequest request(createUrl(QStringLiteral("/api/user")));
    // The reply is returned before any answer has come. Its receiver has to delete it, as the
    // account handler does on finished() and on abandoned().
    return new UserReply(postJsonRequest(request, QJsonDocument(body), kLoginTimeout));
}

NetworkReply* VelomiraApiClient::saveUserInformation(int userId, bool activitySharing)
{
    qCDebug(lcNet) << "Sending API request: Change activity sharing to" << (activitySharing ? "true" : "false");
    // The user id is the caller's here, while many other calls take it from the current profile.
    const QJsonObject body{{QStringLiteral("userID"), userId},
                           {QStringLiteral("activity_sharing"), asInt(activitySharing)}};
    QNetworkRequest request(createUrl(QStringLiteral("/api/user/save")));
    return new NetworkReply(postJsonRequest(request, QJsonDocument(body), kSaveUserTimeout));
}

WebRidesReply* VelomiraApiClient::requestWebRides(QNetworkRequest::Attribute requestSequenceAttribute,
                                                  int requestSequenceNumber, int timeout)
{
    const QJsonObject resolution{{QStringLiteral("min"), 1280}, {QStringLiteral("max"), 3840}};
    qCDebug(lcNet) << "request rides from API with: " << resolution;
    const QJsonObject body{{QStringLiteral("userID"), profileId()}, {QStringLiteral("resolution"), resolution}};
    QNetworkRequest request(createUrl(QStringLiteral("/api/ride/search")));
    // The attribute stays on this computer and is not sent. It travels with the request object, so
    // the sequence number can be read back from the reply to tell a late answer from that of the
    // newest search.
    request.setAttribute(requestSequenceAttribute, requestSequenceNumber);
    return new WebRidesReply(postJsonRequest(request, QJsonDocument(body), std::chrono::milliseconds(timeout)));
}

DownloadsReply* VelomiraApiClient::requestPreDownloads()
{
    QNetworkRequest request = createRequest(QStringLiteral("/api/download/%1").arg(profileId()));
    return new DownloadsReply(get(request, kStandardTimeout));
}

NetworkReply* VelomiraApiClient::addDownload(int videoFileId)
{
    // The service reads the id under both spellings.
    const QJsonObject body{{QStringLiteral("userID"), profileId()},
                           {QStringLiteral("computerID"), m_settings.clientId()},
                           {QStringLiteral("videoFileID"), videoFileId},
                           {QStringLiteral("videFileID"), videoFileId}};
    QNetworkRequest request(createUrl(QStringLiteral("/api/download")));
    return new NetworkReply(postJsonRequest(request, QJsonDocument(body), kNoTimeout));
}

NetworkReply* VelomiraApiClient::removeDownload(int downloadId)
{
    QNetworkRequest request = createRequest(QStringLiteral("/api/download/%1/delete").arg(downloadId));
    // With no JSON body to send, this bypasses postJsonRequest(), so the headers and the watch for
    // a 401 have to be added here by hand. The other direct uses of m_network in this class follow
    // the same pattern.
    addApiKeyHeader(request);
    return new NetworkReply(watched(m_network->post(request, QByteArray(), int(kNoTimeout.count()))));
}

QJsonObject VelomiraApiClient::activityMetaDataJson(const velomira::model::ActivityMetaData& metaData,
                                                    const ActivitySummary& summary) const
{
    const ActivitySummary::Metrics metrics = summary.metrics();
    const qint64 seconds = summary.rideDurationSeconds().count();
    // Course ids below 1 are sent as 0. The start is given in this computer's local time without
    // an offset. rideTime holds whole minutes, rounded down, next to the exact seconds: 3725
    // seconds give 62 and 3725. realPower is 1 only when neither virtual nor fixed power was in
    // use.
    QJsonObject body{
        {QStringLiteral("userID"), metaData.userId()},
        {QStringLiteral("rideID"), summary.rideId()},
        {QStringLiteral("customCourseID"), metaData.courseId() >= 1 ? metaData.courseId() : 0},
        {QStringLiteral("activityLocalTime"),
         summary.startTime().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
        {QStringLiteral("rideRating"), metaData.rating()},
        {QStringLiteral("favoriteFlag"), asInt(metaData.isFavorite())},
        {QStringLiteral("eleCorrection"), metaData.elevationCorrectionPercentage()},
        {QStringLiteral("realPower"), asInt(!metaData.isUsingVirtualPower() && !metaData.isUsingFixedPower())},
        {QStringLiteral("rideTime"), qint64(seconds / 60)},
        {QStringLiteral("rideTimeSec"), seconds},
        {QStringLiteral("startDistance"), summary.startDistance()},
        {QStringLiteral("rideDistance"), summary.distanceRidden()},
        {QStringLiteral("fullRide"), int(summary.completionType())},
        {QStringLiteral("manufacturerID"), metaData.productInformation().vendorId()},
        {QStringLiteral("productID"), metaData.productInformation().modelId()},
        {QStringLiteral("avgHR"), metrics.averageHeartRate()},
        {QStringLiteral("avgPwr"), metrics.averagePower()},
        {QStringLiteral("avgCad"), metrics.averageCadence()},
        {QStringLiteral("maxHR"), metrics.maxHeartRate()},
        {QStringLiteral("maxPwr"), metrics.maxPower()},
        {QStringLiteral("maxCad"), metrics.maxCadence()},
        {QStringLiteral("eleGain"), metrics.elevationGain()},
        {QStringLiteral("eleLoss"), metrics.elevationLoss()},
        {QStringLiteral("weight"), metrics.riderWeight()},
        {QStringLiteral("videoCodec"), QString::number(metaData.resolution())},
        {QStringLiteral("serverID"), metaData.serverId()},
    };
    // The session id is sent only when positive, and the workout seconds only along with it, so a
    // body never holds a workout length without its session.
    if (metaData.trainingSessionId() > 0) {
        body.insert(QStringLiteral("trainingSessionID"), metaData.trainingSessionId());
        if (metaData.workoutSeconds() > 0)
            body.insert(QStringLiteral("workoutSec"), metaData.workoutSeconds());
    }
    return body;
}

// Sends the figures of a ride without the recorded file, which saveActivityFile() and
// saveActivityFileFit() send under an activity id. This reply does not lead to activitySaved();
// only those two uploads do.
SaveActivityMetaDataReply* VelomiraApiClient::saveActivityMetaData(
    const velomira::model::ActivityMetaData& activityMetaData, const ActivitySummary& activitySummary)
{
    QNetworkRequest request(createUrl(QStringLiteral("/api/user/ride/save")));
    return new SaveActivityMetaDataReply(postJsonRequest(
        request, QJsonDocument(activityMetaDataJson(activityMetaData, activitySummary)), kMetaDataTimeout));
}

// Returns the reply it was given, so a call can wrap the return expression. The Reply type must
// offer accepted() besides what NetworkReply has.
template<typename Reply>
Reply* VelomiraApiClient::emittingActivitySaved(Reply* reply)
{
    // Connected first, so listeners hear of the saved activity before the caller's handler runs.
    connect(reply, &NetworkReply::finished, this, [this, reply] {
        // The network reply must still exist, the transfer must have ended without an error and
        // the service must have accepted the file. An answer that arrives but turns the activity
        // down is not announced.
        if (reply->reply() && reply->reply()->error() == QNetworkReply::NoError && reply->accepted())
            emit activitySaved();
    });
    return reply;
}

SaveActivityDataReply* VelomiraApiClient::saveActivityFile(int vmraActivityId, const QString& fileName,
                                                           const QByteArray& tcxBytes)
{
    // Created without a parent, because the reply that will own it does not exist yet; the early
    // return below therefore has to delete it.
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    if (!uploadutil::addFilePart(multiPart, tcxBytes, fileName, QStringLiteral("application/x-gzip"))) {
        multiPart->deleteLater();
        // Empty activity data sends no request, yet the caller still gets a reply object of the
        // usual type instead of null.
        return SaveActivityDataReply::createErrorReply();
    }
    uploadutil::addFormPart(multiPart, QStringLiteral("activityID"),
                            QStringLiteral("\r\n") + QString::number(vmraActivityId));
    QNetworkRequest request(createUrl(QStringLiteral("/api/activity/save")));
    addApiKeyHeader(request);
    QNetworkReply* reply = watched(m_network->postMultiPart(request, multiPart, int(kNoTimeout.count())));
    // The body is read while the transfer runs, so it must live as long as the reply. As its child
    // it is freed together with it, along with the file buffer that the multipart object owns.
    multiPart->setParent(reply);
    return emittingActivitySaved(new SaveActivityDataReply(reply));
}

SaveActivityDataReply* VelomiraApiClient::saveActivityFileFit(int vmraActivityId, const QByteArray& fitBytes)
{
    // Same outcome as in saveActivityFile() for empty data: an error reply, and nothing is sent.
    if (fitBytes.isEmpty())
        return SaveActivityDataReply::createErrorReply();
    QNetworkRequest request(createUrl(QStringLiteral("/api/activity/%1/fit").arg(vmraActivityId)));
    // The FIT bytes are the whole request body, handed over as they are, and the activity id is
    // part of the path. saveActivityFile() instead packs a gzip-compressed file and the id into a
    // form.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    addApiKeyHeader(request);
    return emittingActivitySaved(
        new SaveActivityDataReply(watched(m_network->post(request, fitBytes, int(kNoTimeout.count())))));
}

DownloadsServerReply* VelomiraApiClient::retrieveDownloadServers()
{
    QNetworkRequest request = createRequest(QStringLiteral("/api/ride/servers"));
    return new DownloadsServerReply(get(request, kStandardTimeout));
}

ControlFilesReply* VelomiraApiClient::retrieveControlFileUrls(velomira::model::DownloadRegion downloadRegion)
{
    // This call and retrieveVideoFilesForVideo() put the API key into the body as well as into the
    // header.
    const QJsonObject body{{QStringLiteral("regionID"), velomira::model::convertDownloadRegionToInt(downloadRegion)},
                           {QStringLiteral("api_key"), m_settings.webApiKey()}};
    QNetworkRequest request = createRequest(QStringLiteral("/api/ride/controlfiles"));
    return new ControlFilesReply(postJsonRequest(request, QJsonDocument(body), kStandardTimeout));
}

ActivitiesForRideReply* VelomiraApiClient::retrieveActivitiesForRide(const RealLifeVideo& rlv, const Course& course,
                                                                    int userId)
{
    // A course id of 1 or more asks for the activities of that custom course; a lower one falls
    // back to the ride. With course 0 and ride 57 the path becomes "/api/ride/57/activities".
    const QString path = course.id() >= 1 ? QStringLiteral("/api/customcourse/%1/activities").arg(course.id())
                                          : QStringLiteral("/api/ride/%1/activities").arg(rlv.id());
    QNetworkRequest request = createRequest(path);
    QUrl url = request.url();
    // The query is set on the parsed URL, so the path built above must not bring one of its own:
    // setQuery() would replace it.
    url.setQuery(QUrlQuery{{QStringLiteral("userID"), QString::number(userId)}});
    request.setUrl(url);
    return new ActivitiesForRideReply(rlv, course, get(request, kStandardTimeout));
}

ActivityReply* VelomiraApiClient::retrieveActivity(const ActivitySummary& summary)
{
    qCDebug(lcNet) << "Retrieving activity trace for activity" << summary.vmraId();
    const QJsonObject body{{QStringLiteral("activityID"), summary.vmraId()},
                           {QStringLiteral("time_Data"), 1},
                           {QStringLiteral("dist_Data"), 1},
                           {QStringLiteral("pwr_Data"), 1}};
    QNetworkRequest request = createRequest(QStringLiteral("/api/activity"));
    // A trace may take 25 seconds, against 10 for the standard calls. The summary goes into the
    // reply object, so the receiver knows which activity the answer belongs to.
    return new ActivityReply(summary, postJsonRequest(request, QJsonDocument(body), kActivityTraceTimeout));
}

VideoFileReply* VelomiraApiClient::retrieveVideoFilesForVideo(const VideoInformation& videoInformation,
                                                              velomira::model::DownloadRegion downloadRegion)
{
    const QJsonObject body{{QStringLiteral("videofileID"), videoInformation.videoId()},
                           {QStringLiteral("regionID"), velomira::model::convertDownloadRegionToInt(downloadRegion)},
                           {QStringLiteral("userID"), profileId()},
                           {QStringLiteral("S3support"), 1},
                           {QStringLiteral("api_key"), m_settings.webApiKey()}};
    QNetworkRequest request = createRequest(QStringLiteral("/api/videofile"));
    return new VideoFileReply(videoInformation, postJsonRequest(request, QJsonDocument(body), kStandardTimeout));
}

CustomCourseGetReply* VelomiraApiClient::requestCustomCourses(const RealLifeVideo& rlv)
{
    QNetworkRequest request = createRequest(QStringLiteral("/api/customcourse/%1").arg(rlv.id()));
    QUrl url = request.url();
    url.setQuery(QUrlQuery{{QStringLiteral("userID"), QString::number(profileId())}});
    request.setUrl(url);
    // The ride id is handed to the reply object, since several requests can be under way and their
    // answers may come in another order.
    return new CustomCourseGetReply(rlv.id(), get(request, kStandardTimeout));
}

CustomCoursePostReply* VelomiraApiClient::saveCustomCourse(const RealLifeVideo& rlv, const Course& customCourse)
{
    QJsonObject body = customCourse.toJson();
    // Inserted after the course's own fields, so the ids of this ride and of the current rider
    // replace any values toJson() wrote under the same names.
    body.insert(QStringLiteral("rideID"), rlv.id());
    body.insert(QStringLiteral("userID"), profileId());
    QNetworkRequest request = createRequest(QStringLiteral("/api/customcourse"));
    return new CustomCoursePostReply(customCourse, postJsonRequest(request, QJsonDocument(body), kStandardTimeout));
}

CustomCourseDeleteReply* VelomiraApiClient::deleteCustomCourse(const Course& customCourse)
{
    // Deleting is a POST with an empty body to a path ending in "/delete", as in removeDownload(),
    // and not an HTTP DELETE.
    QNetworkRequest request = createRequest(QStringLiteral("/api/customcourse/%1/delete").arg(customCourse.id()));
    addApiKeyHeader(request);
    return new CustomCourseDeleteReply(
        customCourse, watched(m_network->post(request, QByteArray(), int(kStandardTimeout.count()))));
}

ResumeRideReply* VelomiraApiClient::requestResumableRide(const RealLifeVideo& rlv)
{
    // The first arg() fills %1 with the ride and the second fills %2 with the rider, so the order
    // of the two calls matters.
    QNetworkRequest request = createRequest(QStringLiteral("/api/user/checkride/%1/%2").arg(rlv.id()).arg(profileId()));
    return new ResumeRideReply(rlv, get(request, kStandardTimeout));
}

PoiReply* VelomiraApiClient::requestPoisForRide(const RealLifeVideo& rlv)
{
    QNetworkRequest request = createRequest(QStringLiteral("/api/ride/%1/poi").arg(rlv.id()));
    return new PoiReply(get(request, kStandardTimeout));
}

void VelomiraApiClient::logEvent(QJsonObject eventJson)
{
    // The access manager may be used only from the thread it lives in. A call from another thread
    // is queued with its own copy of the event and runs again there, so nothing below this block
    // touches the network from elsewhere; if this object is destroyed first, the queued call is
    // dropped.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, eventJson] { logEvent(eventJson); }, Qt::QueuedConnection);
        return;
    }
    // The two ids get 0 only where the caller gave none, whereas logSource is written over any
    // value already present.
    if (!eventJson.contains(QLatin1String("rideID")))
        eventJson.insert(QStringLiteral("rideID"), 0);
    if (!eventJson.contains(QLatin1String("videoFileID")))
        eventJson.insert(QStringLiteral("videoFileID"), 0);
    eventJson.insert(QStringLiteral("logSource"), 0);
    QNetworkRequest request = createRequest(QStringLiteral("/api/user/log/save"));
    QNetworkReply* reply = postJsonRequest(request, QJsonDocument(eventJson), kStandardTimeout);
    // The reply is not handed to anyone, so it is read out and deleted here. A failure to deliver
    // the event goes unreported at this point, unlike in logError().
    connect(reply, &QNetworkReply::finished, reply, [reply] {
        NetworkAccessManager::extractReplyContent(reply);
        reply->deleteLater();
    });
}

void VelomiraApiClient::logError(QJsonObject errorJson)
{
    // Same move to the owning thread as in logEvent(), so an error can be reported from a worker
    // thread without waiting for the request.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, errorJson] { logError(errorJson); }, Qt::QueuedConnection);
        return;
    }
    const QString path = QStringLiteral("/API/error/save");
    QNetworkRequest request = createRequest(path);
    QNetworkReply* reply = postJsonRequest(request, QJsonDocument(errorJson), kStandardTimeout);
    connect(reply, &QNetworkReply::finished, reply, [reply, path] {
        // A failed report goes to the local log only. Calling logError() from here would answer
        // each failure with another request, without end while the service cannot be reached.
        if (reply->error() != QNetworkReply::NoError) {
            qCWarning(lcNet).nospace() << "VelomiraApiClient::logError -- POST to " << path
                                       << " failed: " << reply->errorString();
        }
        NetworkAccessManager::extractReplyContent(reply);
        reply->deleteLater();
    });
}

} // namespace velomira::network
