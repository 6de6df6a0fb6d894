/*
 * Plays the web service for tests by matching each request's method and path to a named endpoint
 * and choosing an answer for it. That name ties everything together: overrides, handlers, answer
 * files and the search through recorded requests all use it. answer() tries an override first,
 * then the OAuth flow, then a handler and last the endpoint's answer file. The OAuth flow has
 * memory: the authorize step stores a grant under a new code, and the token step takes it out
 * again.
 */
#include "tests/support/web/fakewebservice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

// Resources of a static library are registered by hand, outside any namespace.
static void initFakeWebAnswers()
{
    Q_INIT_RESOURCE(fakewebanswers);
}

namespace velomira::test {

namespace {

// Anchors the pattern at both ends, so "/api/user" does not also match "/api/user/save". A pattern
// with alternatives needs its own brackets, as in "(ride|customcourse)", or each anchor would bind
// to one alternative only.
QRegularExpression exactly(const QString& pattern)
{
    return QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"));
}

// A file that cannot be opened gives an empty body, not an error.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

const QList<FakeWebEndpoint>& FakeWebService::endpoints()
{
    // Each row holds name, method, path pattern and answer file. The first row that fits wins, and
    // patterns are case-sensitive, as "/API/error/save" shows. Rows may share an answer file.
    // Names beginning with "oauth" are sent to oauthAnswer(), so other endpoints must not begin
    // that way. The table is static, which keeps the pointers returned by endpointFor() valid.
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
        {"oauthAuthorize", "GET", exactly("/o/oauth2/v2/auth"), QString()},
        {"oauthToken", "POST", exactly("/token"), "oauthtoken.json"},
        {"requestWorkoutsForUser", "GET", exactly("/api/workout/-?\\d+"), "workouts.json"},
        {"requestWorkout", "GET", exactly("/api/workout/-?\\d+/data"), "workoutdata.json"},
        {"requestTrainingLibrary", "GET", exactly("/api/training/workouts"), "traininglibrary.json"},
        {"requestHome", "GET", exactly("/api/user/home"), "home.json"},
        {"requestPost", "GET", exactly("/api/user/posts/[^/]+"), "post.json"},
        // The ride catalogue's files (FakeRideCatalogue answers them).
        {"controlFile", "GET", exactly("/controlfiles/[^/]+\\.vmrt"), ""},
        {"controlFilesArchive", "GET", exactly("/controlfiles/all_controlfiles_vmrt\\.zip"), ""},
        {"rideDescriptionsArchive", "GET", exactly("/static/desc_data\\.zip"), ""},
        // Rides saved after a ride queue: the rider's ratings.
        {"saveRating", "POST", exactly("/api/user/rating/save"), "rating.json"},
        // The catalogue's favourite and scheduled flags.
        {"saveFavorite", "POST", exactly("/api/user/favorite/save"), "rating.json"},
        {"saveScheduled", "POST", exactly("/api/user/scheduled/save"), "rating.json"},
        {"requestChallenges", "GET", exactly("/api/user/challenges"), "challenges.json"},
        {"requestChallenge", "GET", exactly("/api/user/challenges/-?\\d+"), "challenge.json"},
        // The Training section: the rider's plan, the plans catalogue, one plan and the plan actions.
        {"requestMyTraining", "GET", exactly("/api/user/training"), "mytraining.json"},
        {"requestTrainingPlans", "GET", exactly("/api/training/plans"), "trainingplans.json"},
        {"requestTrainingPlan", "GET", exactly("/api/training/plans/[^/]+"), "trainingplan.json"},
        {"startTrainingPlan", "POST", exactly("/api/user/training/start"), "trainingaction.json"},
        {"skipTrainingSession", "POST", exactly("/api/user/training/sessions/-?\\d+/skip"), "trainingaction.json"},
        {"outdoorsTrainingSession", "POST", exactly("/api/user/training/sessions/-?\\d+/outdoors"),
         "trainingaction.json"},
        {"unskipTrainingSession", "POST", exactly("/api/user/training/sessions/-?\\d+/unskip"), "trainingaction.json"},
        {"saveTrainingSettings", "PUT", exactly("/api/user/training/settings"), "trainingaction.json"},
        {"stopTrainingPlan", "POST", exactly("/api/user/training/stop"), "trainingaction.json"},
        // The General settings pane tells support about a log upload.
        {"sendSupportEmail", "POST", exactly("/api/user/sendemail"), "sendemail.json"},
    };
    return table;
}

FakeWebService::FakeWebService(const QString& answersFolder, QObject* parent)
    : QObject(parent)
    , m_folder(answersFolder)
{
    // answerBody() reads from these resources, so they are registered before the first request can
    // arrive.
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
    // Drops the trailing slash, so that callers can append paths such as "/static" without
    // doubling it.
    root.chop(1);
    return root;
}

// Method and path must both fit: a GET to a path listed only for POST finds nothing, and answer()
// turns that into a 404.
const FakeWebEndpoint* FakeWebService::endpointFor(const FakeHttpRequest& request) const
{
    for (const FakeWebEndpoint& endpoint : endpoints()) {
        if (endpoint.method == request.method && endpoint.path.match(request.path).hasMatch())
            return &endpoint;
    }
    return nullptr;
}

// A file in the answers folder takes the place of the built-in one for its endpoint alone, so the
// folder need hold only the answers that differ. The file is read at each call. An unknown name
// gives an empty body.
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
    // An override wins over everything, including the checks of the OAuth flow. An overridden
    // "oauthAuthorize" therefore hands out no code.
    if (chosen != m_overrides.cend())
        return *chosen;
    // Comes before the handlers: a handler for "oauthToken" is called from oauthAnswer() once the
    // grant has passed, and one for "oauthAuthorize" is not called at all.
    if (endpoint->name.startsWith(QStringLiteral("oauth")))
        return oauthAnswer(endpoint->name, request);
    const auto handler = m_handlers.constFind(endpoint->name);
    if (handler != m_handlers.cend())
        return (*handler)(request);
    return FakeHttpResponse::json(answerBody(endpoint->name));
}

// Gives the endpoint's stored override, creating it from the answer file if there is none.
// Repeated calls return the same response, so setStatus() followed by setDelay() gives an answer
// with both. A handler's answer is not taken over; it is hidden by the new override.
FakeHttpResponse& FakeWebService::overrideFor(const QString& endpoint)
{
    auto found = m_overrides.find(endpoint);
    if (found == m_overrides.end())
        found = m_overrides.insert(endpoint, FakeHttpResponse::json(answerBody(endpoint)));
    return *found;
}

// Replaces the whole override, along with a status or delay set earlier. Call setDelay() and the
// like after this, not before.
void FakeWebService::setAnswer(const QString& endpoint, const FakeHttpResponse& response)
{
    m_overrides.insert(endpoint, response);
}

// Brings back whatever the override was hiding, be it a handler or the answer file. Handlers
// themselves stay installed.
void FakeWebService::clearAnswer(const QString& endpoint)
{
    m_overrides.remove(endpoint);
}

void FakeWebService::setHandler(const QString& endpoint, FakeHttpServer::Handler handler)
{
    m_handlers.insert(endpoint, std::move(handler));
}

// Like setAnswer(), this starts afresh and drops an earlier delay, stall or reset.
void FakeWebService::setBody(const QString& endpoint, const QByteArray& body, int status)
{
    m_overrides.insert(endpoint, FakeHttpResponse::json(body, status));
}

// Changes the status alone, so an error set this way still carries the body of the normal answer.
void FakeWebService::setStatus(const QString& endpoint, int status)
{
    overrideFor(endpoint).status = status;
}

void FakeWebService::setDelay(const QString& endpoint, int delayMs)
{
    overrideFor(endpoint).delayMs = delayMs;
}

// Stays in force for later requests too, until the answer is cleared or replaced.
void FakeWebService::setStall(const QString& endpoint)
{
    overrideFor(endpoint).stall = true;
}

void FakeWebService::setReset(const QString& endpoint)
{
    overrideFor(endpoint).drop = true;
}

// Plays both ends of the authorization code flow: "oauthAuthorize" redirects back with a code, and
// the other endpoint exchanges that code for the token answer. It changes m_oauthCodes and
// m_oauthGrants although it is const, so the result depends on earlier requests.
FakeHttpResponse FakeWebService::oauthAnswer(const QString& endpoint, const FakeHttpRequest& request) const
{
    if (endpoint == QStringLiteral("oauthAuthorize")) {
        const QUrl redirect(request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        // Only the literal loopback address passes; the host name "localhost" is refused.
        if (!redirect.isValid() || redirect.host() != QStringLiteral("127.0.0.1"))
            return FakeHttpResponse::withStatus(400, "redirect_uri must be a loopback address");
        const QString code = QStringLiteral("fake-code-%1").arg(++m_oauthCodes);
        const QString challenge = request.query.queryItemValue(QStringLiteral("code_challenge"), QUrl::FullyDecoded);
        // A code challenge is optional, but if there is one its method must be named as S256;
        // leaving the method out is refused as well.
        if (!challenge.isEmpty()
            && request.query.queryItemValue(QStringLiteral("code_challenge_method")) != QStringLiteral("S256"))
            return FakeHttpResponse::withStatus(400, "only S256 code challenges");
        // Keeps what the token request has to repeat. The redirect address is stored as QUrl
        // writes it, and the later comparison is made on that text.
        m_oauthGrants.insert(code, {request.query.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded),
                                    redirect.toString(), challenge});
        QUrlQuery back;
        back.addQueryItem(QStringLiteral("code"), code);
        // The client's state goes back unchanged, so that it can match the redirect to its own
        // request.
        back.addQueryItem(QStringLiteral("state"),
                          request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
        QUrl location = redirect;
        // Replaces any query the redirect address already had.
        location.setQuery(back);
        FakeHttpResponse response = FakeHttpResponse::withStatus(302);
        response.headers.append({"Location", location.toEncoded()});
        return response;
    }

    const QUrlQuery form(QString::fromUtf8(request.body));
    const auto field = [&form](const char* name) {
        return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    // The description goes into the JSON text unescaped, so it must hold no quotes or backslashes.
    const auto refuse = [](const QByteArray& description) {
        return FakeHttpResponse::json("{\"error\":\"invalid_grant\",\"error_description\":\"" + description + "\"}",
                                      400);
    };
    // Checked before the code is taken, so a wrong grant type does not use the code up.
    if (field("grant_type") != QStringLiteral("authorization_code"))
        return FakeHttpResponse::json("{\"error\":\"unsupported_grant_type\"}", 400);
    // A code is good for one exchange, whatever its outcome.
    const std::optional<OAuthGrant> grant = m_oauthGrants.contains(field("code"))
                                                ? std::optional(m_oauthGrants.take(field("code")))
                                                : std::nullopt;
    if (!grant)
        return refuse("unknown or used code");
    // A mismatch is refused after the code is gone; the client has to authorize again.
    if (grant->clientId != field("client_id") || grant->redirectUri != field("redirect_uri"))
        return refuse("client or redirect_uri differ");
    if (!grant->codeChallenge.isEmpty()) {
        // The S256 method compares the SHA-256 hash of the verifier in URL-safe base64 without
        // padding. The 32 bytes give 43 characters; with the trailing "=" kept, no correct
        // verifier would match.
        const QByteArray digest = QCryptographicHash::hash(field("code_verifier").toLatin1(), QCryptographicHash::Sha256)
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (QString::fromLatin1(digest) != grant->codeChallenge)
            return refuse("code_verifier does not match");
    }
    // The checks above run even with a handler installed, so the handler sees only exchanges that
    // passed them.
    const auto handler = m_handlers.constFind(endpoint);
    return handler != m_handlers.cend() ? (*handler)(request) : FakeHttpResponse::json(answerBody(endpoint));
}

// Matches the recorded requests against the table again instead of noting the endpoint when
// answering. Requests served by a direct route, such as the catalogue's files, are therefore found
// as well, provided their path is in the table.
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
