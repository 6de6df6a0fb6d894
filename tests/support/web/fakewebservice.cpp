#include "tests/support/web/fakewebservice.h"

#include <QDir>
#include <QFile>

// Resources of a static library are registered by hand, outside any namespace.
static void initFakeWebAnswers()
{
    Q_INIT_RESOURCE(fakewebanswers);
}

namespace velomira::test {

namespace {

QRegularExpression exactly(const QString& pattern)
{
    return QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

const QList<FakeWebEndpoint>& FakeWebService::endpoints()
{
    static const QList<FakeWebEndpoint> table{
        {"login", "POST", exactly("/api/user"), "login.json"},
        {"saveUserInformation", "POST", exactly("/api/user/save"), "saveuser.json"},
        {"requestWebRides", "POST", exactly("/api/ride/search"), "ridesearch.json"},
        {"requestPreDownloads", "GET", exactly("/api/download/-?\\d+"), "downloads.json"},
        {"addDownload", "POST", exactly("/api/download"), "adddownload.json"},
        {"removeDownload", "POST", exactly("/api/download/-?\\d+/delete"), "removedownload.json"},
        {"saveActivityMetaData", "POST", exactly("/api/user/ride/save"), "saveactivity.json"},
        {"saveActivityFile", "POST", exactly("/api/activity/save"), "activityfile.json"},
        {"saveActivityFileFit", "POST", exactly("/api/activity/-?\\d+/fit"), "activityfit.json"},
        {"activityStats", "GET", exactly("/api/user/activity/-?\\d+/stats"), "activitystats.json"},
        {"retrieveDownloadServers", "GET", exactly("/api/ride/servers"), "servers.json"},
        {"retrieveControlFileUrls", "POST", exactly("/api/ride/controlfiles"), "controlfiles.json"},
        {"retrieveActivitiesForRide", "GET", exactly("/api/(ride|customcourse)/-?\\d+/activities"),
         "activities.json"},
        {"retrieveActivity", "POST", exactly("/api/activity"), "activity.json"},
        {"retrieveVideoFilesForVideo", "POST", exactly("/api/videofile"), "videofile.json"},
        {"logEvent", "POST", exactly("/api/user/log/save"), "log.json"},
        {"logError", "POST", exactly("/API/error/save"), "error.json"},
        {"logUploadUrls", "POST", exactly("/api/user/logupload-urls"), "logupload.json"},
        {"requestCustomCourses", "GET", exactly("/api/customcourse/-?\\d+"), "customcourses.json"},
        {"saveCustomCourse", "POST", exactly("/api/customcourse"), "savecustomcourse.json"},
        {"deleteCustomCourse", "POST", exactly("/api/customcourse/-?\\d+/delete"), "deletecustomcourse.json"},
        {"requestResumableRide", "GET", exactly("/api/user/checkride/-?\\d+/-?\\d+"), "checkride.json"},
        {"requestPoisForRide", "GET", exactly("/api/ride/-?\\d+/poi"), "poi.json"},
        // The ride catalogue's files (FakeRideCatalogue answers them).
        {"controlFile", "GET", exactly("/controlfiles/[^/]+\\.vmrt"), ""},
        {"controlFilesArchive", "GET", exactly("/controlfiles/all_controlfiles_vmrt\\.zip"), ""},
        {"rideDescriptionsArchive", "GET", exactly("/static/desc_data\\.zip"), ""},
    };
    return table;
}

FakeWebService::FakeWebService(const QString& answersFolder, QObject* parent)
    : QObject(parent)
    , m_folder(answersFolder)
{
    initFakeWebAnswers();
    m_server.setFallback([this](const FakeHttpRequest& request) { return answer(request); });
}

FakeWebService::~FakeWebService() = default;

bool FakeWebService::listen(const std::optional<FakeTlsIdentity>& tls)
{
    return m_server.listen(tls);
}

QString FakeWebService::rootUrl() const
{
    QString root = m_server.url(QStringLiteral("/")).toString();
    root.chop(1);
    return root;
}

const FakeWebEndpoint* FakeWebService::endpointFor(const FakeHttpRequest& request) const
{
    for (const FakeWebEndpoint& endpoint : endpoints()) {
        if (endpoint.method == request.method && endpoint.path.match(request.path).hasMatch())
            return &endpoint;
    }
    return nullptr;
}

QByteArray FakeWebService::answerBody(const QString& endpointName) const
{
    for (const FakeWebEndpoint& endpoint : endpoints()) {
        if (endpoint.name != endpointName)
            continue;
        if (!m_folder.isEmpty() && QFile::exists(QDir(m_folder).filePath(endpoint.answerFile)))
            return readFile(QDir(m_folder).filePath(endpoint.answerFile));
        return readFile(QStringLiteral(":/fakeweb/answers/") + endpoint.answerFile);
    }
    return {};
}

FakeHttpResponse FakeWebService::answer(const FakeHttpRequest& request) const
{
    const FakeWebEndpoint* endpoint = endpointFor(request);
    if (!endpoint)
        return FakeHttpResponse::withStatus(404, "no such endpoint");
    const auto chosen = m_overrides.constFind(endpoint->name);
    if (chosen != m_overrides.cend())
        return *chosen;
    return FakeHttpResponse::json(answerBody(endpoint->name));
}

FakeHttpResponse& FakeWebService::overrideFor(const QString& endpoint)
{
    auto found = m_overrides.find(endpoint);
    if (found == m_overrides.end())
        found = m_overrides.insert(endpoint, FakeHttpResponse::json(answerBody(endpoint)));
    return *found;
}

void FakeWebService::setAnswer(const QString& endpoint, const FakeHttpResponse& response)
{
    m_overrides.insert(endpoint, response);
}

void FakeWebService::setBody(const QString& endpoint, const QByteArray& body, int status)
{
    m_overrides.insert(endpoint, FakeHttpResponse::json(body, status));
}

void FakeWebService::setStatus(const QString& endpoint, int status)
{
    overrideFor(endpoint).status = status;
}

void FakeWebService::setDelay(const QString& endpoint, int delayMs)
{
    overrideFor(endpoint).delayMs = delayMs;
}

void FakeWebService::setStall(const QString& endpoint)
{
    overrideFor(endpoint).stall = true;
}

void FakeWebService::setReset(const QString& endpoint)
{
    overrideFor(endpoint).drop = true;
}

QList<FakeHttpRequest> FakeWebService::requests(const QString& endpointName) const
{
    QList<FakeHttpRequest> found;
    for (const FakeHttpRequest& request : m_server.requests()) {
        const FakeWebEndpoint* endpoint = endpointFor(request);
        if (endpoint && endpoint->name == endpointName)
            found.append(request);
    }
    return found;
}

} // namespace velomira::test
