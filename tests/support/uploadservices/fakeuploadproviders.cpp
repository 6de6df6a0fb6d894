/*
 * Answers the HTTP requests an upload client sends to the three services, and keeps enough state
 * between them for a sign-in and an upload to work from end to end. start() opens the server,
 * routes the endpoints to answer() and then writes their addresses into the settings. answer()
 * asks the fault injector first and, unless a fault stops it there, goes on to standardAnswer(),
 * which prefers a set answer and otherwise calls grant(), keep() or list(). Codes, tokens and
 * rides are held per service, while the counters behind their numbers run across all three.
 */
#include "tests/support/uploadservices/fakeuploadproviders.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSettings>
#include <QUrlQuery>

namespace velomira::test {

namespace {

// Besides starting the paths, this gives grant() the name it puts into tokens, so a changed root
// changes the token texts too.
const char* serviceRoot(FakeUploadProviders::Service service)
{
    switch (service) {
    case FakeUploadProviders::Strava:
        return "/strava";
    case FakeUploadProviders::TrainingPeaks:
        return "/trainingpeaks";
    case FakeUploadProviders::IntervalsIcu:
        break;
    }
    return "/icu";
}

// Where each service lists the rider's rides (TrainingPeaks: the days follow).
QString lookupPath(FakeUploadProviders::Service service)
{
    switch (service) {
    case FakeUploadProviders::Strava:
        return QStringLiteral("/strava/api/v3/athlete/activities");
    case FakeUploadProviders::TrainingPeaks:
        return QStringLiteral("/trainingpeaks/v2/workouts");
    case FakeUploadProviders::IntervalsIcu:
        break;
    }
    return QStringLiteral("/icu/api/v1/athlete/0/activities");
}

// Packs the pair into one number for m_answers. The endpoints run from 0 to 5, below the factor of
// 10, so no two pairs collide: TrainingPeaks (1) with Upload (3) gives 13.
int key(FakeUploadProviders::Service service, FakeUploadProviders::Endpoint endpoint)
{
    return int(service) * 10 + int(endpoint);
}

// Reads the body as a URL-encoded form. Values stay percent-encoded until they are asked for with
// FullyDecoded, and QUrlQuery does not turn a plus sign into a space.
QUrlQuery formOf(const FakeHttpRequest& request)
{
    return QUrlQuery(QString::fromUtf8(request.body));
}

} // namespace

FakeUploadProviders::FakeUploadProviders() = default;
FakeUploadProviders::~FakeUploadProviders() = default;

QString FakeUploadProviders::path(Service service, Endpoint endpoint) const
{
    // Lookup is settled here for all services, so the Lookup labels in the switches below only
    // complete the list of cases.
    if (endpoint == Lookup)
        return lookupPath(service);
    const QString root = QLatin1String(serviceRoot(service));
    switch (service) {
    case Strava:
        switch (endpoint) {
        case Authorize:
            return root + QStringLiteral("/oauth/authorize");
        case Token:
            return root + QStringLiteral("/oauth/token");
        case Revoke:
            return root + QStringLiteral("/oauth/deauthorize");
        // Strava and TrainingPeaks have no key test of their own here; it shares the upload path
        // and differs only by method, GET against POST.
        case Upload:
        case KeyTest:
        case Lookup:
            return root + QStringLiteral("/api/v3/uploads");
        }
        break;
    case TrainingPeaks:
        switch (endpoint) {
        case Authorize:
            return root + QStringLiteral("/OAuth/Authorize");
        case Token:
            return root + QStringLiteral("/oauth/token");
        case Revoke:
            return root + QStringLiteral("/oauth/deauthorize");
        case Upload:
        case KeyTest:
        case Lookup:
            return root + QStringLiteral("/v3/file");
        }
        break;
    case IntervalsIcu:
        // Everything but the key test falls on the activities path, which is also the lookup path.
        // Uploads and lookups for this service are therefore told apart by method alone.
        return endpoint == KeyTest ? root + QStringLiteral("/api/v1/athlete/0")
                                   : root + QStringLiteral("/api/v1/athlete/0/activities");
    }
    return QString();
}

// Returns false before any route or setting is touched when the server cannot listen. The handlers
// capture this object, so it must stay alive while requests can arrive.
bool FakeUploadProviders::start()
{
    if (!m_server.listen())
        return false;
    for (Service service : {Strava, TrainingPeaks, IntervalsIcu}) {
        // For IntervalsIcu several endpoints give the same method and path: Token, Revoke and
        // Upload are all POST, Authorize and Lookup both GET. Upload and Lookup are registered
        // last of these, so keep the order of this list.
        for (Endpoint endpoint : {Authorize, Token, Revoke, Upload, KeyTest, Lookup}) {
            const QByteArray method = endpoint == Authorize || endpoint == KeyTest || endpoint == Lookup ? "GET" : "POST";
            m_server.route(method, path(service, endpoint), [this, service, endpoint](const FakeHttpRequest& request) {
                return answer(service, endpoint, request);
            });
        }
    }
    // TrainingPeaks names the days in the path.
    m_server.setFallback([this](const FakeHttpRequest& request) {
        // The slash belongs to the prefix, so only paths below the workouts address count as a
        // lookup, not a longer name that merely begins the same way. Other unrouted requests get a
        // 404.
        if (request.method == "GET" && request.path.startsWith(lookupPath(TrainingPeaks) + QLatin1Char('/')))
            return answer(TrainingPeaks, Lookup, request);
        return FakeHttpResponse::withStatus(404, "no such route");
    });
    // A default QSettings picks its store by the organization and application names, so a test has
    // to set these before it calls start().
    QSettings settings;
    settings.beginGroup(QStringLiteral("uploadServices"));
    // Builds the full address from the same path() that the routes were made with, so the settings
    // and the routes cannot drift apart.
    const auto url = [this](Service service, Endpoint endpoint) { return m_server.url(path(service, endpoint)).toString(); };
    settings.setValue(QStringLiteral("stravaAuthorizeUrl"), url(Strava, Authorize));
    settings.setValue(QStringLiteral("stravaTokenUrl"), url(Strava, Token));
    settings.setValue(QStringLiteral("stravaRevokeUrl"), url(Strava, Revoke));
    settings.setValue(QStringLiteral("stravaUploadUrl"), url(Strava, Upload));
    settings.setValue(QStringLiteral("stravaActivitiesUrl"), url(Strava, Lookup));
    settings.setValue(QStringLiteral("stravaClientId"), QStringLiteral("4711"));
    settings.setValue(QStringLiteral("stravaClientSecret"), QStringLiteral("strava-client-secret"));
    settings.setValue(QStringLiteral("trainingPeaksAuthorizeUrl"), url(TrainingPeaks, Authorize));
    settings.setValue(QStringLiteral("trainingPeaksTokenUrl"), url(TrainingPeaks, Token));
    settings.setValue(QStringLiteral("trainingPeaksRevokeUrl"), url(TrainingPeaks, Revoke));
    settings.setValue(QStringLiteral("trainingPeaksUploadUrl"), url(TrainingPeaks, Upload));
    settings.setValue(QStringLiteral("trainingPeaksWorkoutsUrl"), url(TrainingPeaks, Lookup));
    settings.setValue(QStringLiteral("trainingPeaksClientId"), QStringLiteral("velomira"));
    settings.setValue(QStringLiteral("trainingPeaksClientSecret"), QStringLiteral("trainingpeaks-client-secret"));
    settings.setValue(QStringLiteral("intervalsIcuApiUrl"), m_server.url(QStringLiteral("/icu/api/v1")).toString());
    settings.setValue(QStringLiteral("websiteUrl"), QStringLiteral("https://www.velomira.example"));
    return true;
}

QList<FakeHttpRequest> FakeUploadProviders::requests(Service service, Endpoint endpoint) const
{
    // The other endpoints have one fixed path, which is enough to find their requests.
    if (endpoint != Lookup)
        return m_server.requests(path(service, endpoint));
    QList<FakeHttpRequest> found;
    for (const FakeHttpRequest& request : m_server.requests()) {
        // The method check keeps uploads to the shared IntervalsIcu path out of the result, and
        // the prefix check lets in TrainingPeaks lookups, whose path goes on with the days.
        if (request.method == "GET" && (request.path == lookupPath(service)
                                        || request.path.startsWith(lookupPath(service) + QLatin1Char('/'))))
            found.append(request);
    }
    return found;
}

int FakeUploadProviders::copies(Service service, const QString& externalId) const
{
    // Both value() calls fall back to an empty default, so an unknown service or id gives 0 and
    // adds no entry.
    return m_kept.value(service).value(externalId);
}

// TrainingPeaks carries the id in a JSON body, the other two in a form part. The disposition is
// compared as a whole, so a part with further parameters or another spacing does not match. The
// result is an empty string when no id is found.
QString FakeUploadProviders::externalIdOf(Service service, const FakeHttpRequest& request)
{
    if (service == TrainingPeaks)
        return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("ExternalId")).toString();
    for (const FormPart& part : formParts(request)) {
        if (part.disposition == "form-data; name=\"external_id\"")
            return QString::fromUtf8(part.body);
    }
    return QString();
}

// The set answer replaces the standard one together with its effects: a set Upload answer keeps no
// ride, and a set Token answer grants no token. The fault injector still runs on top of it.
void FakeUploadProviders::setAnswer(Service service, Endpoint endpoint, const FakeHttpResponse& response)
{
    m_answers.insert(key(service, endpoint), response);
}

void FakeUploadProviders::clearAnswer(Service service, Endpoint endpoint)
{
    m_answers.remove(key(service, endpoint));
}

// The moment of the fault decides what the service remembers. With beforeStore the standard answer
// is never worked out, so no ride is kept, no code used up and no token granted; change starts
// from a default response. Without it the request takes full effect and change alters only what
// the client gets to see, as when an upload succeeds but its answer is lost.
FakeHttpResponse FakeUploadProviders::answer(Service service, Endpoint endpoint, const FakeHttpRequest& request)
{
    const std::optional<Fault> fault = m_injector ? m_injector(service, endpoint, request) : std::nullopt;
    if (fault && fault->beforeStore) {
        FakeHttpResponse spoiled;
        if (fault->change)
            fault->change(spoiled);
        return spoiled;
    }
    FakeHttpResponse response = standardAnswer(service, endpoint, request);
    if (fault && fault->change)
        fault->change(response);
    return response;
}

// Counts the ride under its external id, or refuses it as a duplicate when told to. Strava reports
// a duplicate with status 201 and an error text in the body, so a client cannot go by the status
// alone; the other two answer 409.
FakeHttpResponse FakeUploadProviders::keep(Service service, const FakeHttpRequest& request)
{
    const QString id = externalIdOf(service, request);
    // The number goes up for refused duplicates as well: a first upload gets 7001, and the next
    // request 7002 whether or not its ride is kept.
    const int activity = 7000 + ++m_uploads;
    // A reference into the hash, which creates the entry with 0 for a new id. The increment below
    // therefore changes the stored count, while a duplicate returns before it and leaves the count
    // alone.
    int& copies = m_kept[service][id];
    if (copies > 0 && m_recogniseDuplicates) {
        switch (service) {
        case Strava:
            return FakeHttpResponse::json(QStringLiteral(R"({"id": %1, "external_id": "%2", "error": "upload.fit.gz )"
                                                         R"(duplicate of activity %3", "status": "There was an error )"
                                                         R"(processing your activity."})")
                                              .arg(activity)
                                              .arg(id)
                                              .arg(activity - 1)
                                              .toUtf8(),
                                          201);
        case TrainingPeaks:
        case IntervalsIcu:
            return FakeHttpResponse::json(R"({"error": "duplicate"})", 409);
        }
    }
    ++copies;
    if (service == IntervalsIcu)
        return FakeHttpResponse::json(QStringLiteral(R"({"id": "i%1", "external_id": "%2"})").arg(activity).arg(id).toUtf8(),
                                      201);
    return FakeHttpResponse::json(
        QStringLiteral(R"({"id": %1, "status": "Your activity is still being processed."})").arg(activity).toUtf8(), 201);
}

// A ride kept twice is listed twice, so a test can see double uploads the way a client would. The
// ids are counted from 1 on each call and follow the order of the hash, so they are neither stable
// nor the activity numbers that keep() gave out.
FakeHttpResponse FakeUploadProviders::list(Service service) const
{
    QJsonArray entries;
    int n = 0;
    const QHash<QString, int> rides = m_kept.value(service);
    for (auto it = rides.cbegin(); it != rides.cend(); ++it) {
        for (int copy = 0; copy < it.value(); ++copy) {
            QJsonObject entry{{QStringLiteral("id"), ++n}};
            entry.insert(service == TrainingPeaks ? QStringLiteral("ExternalId") : QStringLiteral("external_id"),
                         it.key());
            entries.append(entry);
        }
    }
    return FakeHttpResponse::json(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

FakeHttpResponse FakeUploadProviders::standardAnswer(Service service, Endpoint endpoint, const FakeHttpRequest& request)
{
    if (m_answers.contains(key(service, endpoint)))
        return m_answers.value(key(service, endpoint));
    switch (endpoint) {
    case Authorize: {
        // Codes and tokens share this counter. After a fresh start the first consent gives code-1,
        // and exchanging it at Strava gives strava-access-2 and strava-refresh-2.
        const QString code = QStringLiteral("code-%1").arg(++m_granted);
        m_codes[service].append(code);
        // The address arrives percent-encoded inside another query, so it has to be decoded fully
        // before it can be parsed as a URL. setQuery() below replaces any query it already had.
        QUrl back(request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("code"), code);
        // The state goes back as it came, so that the client can match the redirect to its own
        // request.
        query.addQueryItem(QStringLiteral("state"), request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
        back.setQuery(query);
        FakeHttpResponse redirect = FakeHttpResponse::withStatus(302);
        redirect.headers.append({"Location", back.toEncoded()});
        return redirect;
    }
    case Token:
        return grant(service, request);
    case Revoke:
        // Leaves the codes and tokens as they are; a test sees the revocation through requests().
        return FakeHttpResponse::json("{}");
    case Upload:
        return keep(service, request);
    case KeyTest:
        return FakeHttpResponse::json(R"({"id": "i1"})");
    case Lookup:
        return list(service);
    }
    return FakeHttpResponse::withStatus(404);
}

// Exchanges a code or the latest refresh token for a new pair of tokens. Any grant type other than
// authorization_code is treated as a refresh.
FakeHttpResponse FakeUploadProviders::grant(Service service, const FakeHttpRequest& request)
{
    const QUrlQuery form = formOf(request);
    const QString grantType = form.queryItemValue(QStringLiteral("grant_type"));
    const QString code = form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // A code must have been handed out by the same service. A refresh token must equal the last
    // one granted, and the check for empty keeps a request without a token from matching a service
    // that has granted none.
    const bool known = grantType == QLatin1String("authorization_code")
        ? m_codes.value(service).contains(code)
        : form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded) == m_refresh.value(service)
            && !m_refresh.value(service).isEmpty();
    if (!known)
        return FakeHttpResponse::json(R"({"error": "invalid_grant", "error_description": "unknown grant"})", 400);
    // Using up the code makes a second exchange fail with invalid_grant. A refresh token is used
    // up too, since the insert below overwrites it.
    if (grantType == QLatin1String("authorization_code"))
        m_codes[service].removeAll(code);
    const int n = ++m_granted;
    const QString name = QLatin1String(serviceRoot(service)).mid(1);
    m_access.insert(service, QStringLiteral("%1-access-%2").arg(name).arg(n));
    m_refresh.insert(service, QStringLiteral("%1-refresh-%2").arg(name).arg(n));
    QJsonObject tokens{{"token_type", "Bearer"},
                       {"access_token", m_access.value(service)},
                       {"refresh_token", m_refresh.value(service)}};
    // Strava gets the moment of expiry in seconds since the epoch, the others the seconds left, so
    // a client has to handle both forms. A negative lifetime yields a Strava token that has
    // already expired.
    if (service == Strava)
        tokens.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + m_lifetime);
    else
        tokens.insert(QStringLiteral("expires_in"), m_lifetime);
    return FakeHttpResponse::json(QJsonDocument(tokens).toJson(QJsonDocument::Compact));
}

// The function returns true as soon as the request is started, so the event loop must run before
// the consent page is reached. It uses this object's network manager and must not be called after
// the object is gone.
std::function<bool(const QUrl&)> FakeUploadProviders::browser()
{
    return [this](const QUrl& address) {
        QNetworkReply* reply = m_browser.get(QNetworkRequest(address));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    };
}

// Splits the body at its boundary and returns the parts in order, with their bytes unchanged. The
// list is empty when the content type names no boundary.
QList<FormPart> FakeUploadProviders::formParts(const FakeHttpRequest& request)
{
    const QByteArray type = request.header("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return {};
    // Skips the 9 characters of "boundary=" and takes the rest of the header, so the boundary has
    // to be its last parameter. Quotes around it are not part of it.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    qsizetype position = request.body.indexOf(delimiter);
    while (position >= 0) {
        position += delimiter.size();
        // Two dashes right after a delimiter mark the closing one.
        if (request.body.mid(position, 2) == "--")
            break;
        position += 2; // CRLF after the delimiter
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and stays out of the part's body. A part with no delimiter after it is dropped.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, position);
        if (next < 0)
            break;
        const QByteArray chunk = request.body.mid(position, next - position);
        // The first blank line ends the part's headers; later ones belong to the body.
        const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
        FormPart part;
        for (const QByteArray& line : chunk.left(headEnd).split('\n')) {
            // Trimming also removes the carriage return that splitting at the newline leaves
            // behind.
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            const QByteArray name = trimmed.left(colon).toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (name == "content-disposition")
                part.disposition = value;
            else if (name == "content-type")
                part.contentType = value;
        }
        part.body = chunk.mid(headEnd + 4);
        parts.append(part);
        // Steps over the line break only, so the next round starts on the delimiter itself, as the
        // first one did.
        position = next + 2;
    }
    return parts;
}

} // namespace velomira::test
