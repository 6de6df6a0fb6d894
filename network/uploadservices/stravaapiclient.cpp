/*
 * Connects Strava to the shared token-based upload client: it supplies the service's addresses and
 * scopes, reads its token answers, and builds its upload and lookup requests. performUpload()
 * composes the ride's description from the share statistics and website links, adds the file and
 * an external id, and hands the running request to watchUpload(). acceptedAnswer() then judges the
 * body of an accepted upload, since Strava can report an error inside one. performLookup()
 * searches the rider's activities for the same external id, so both must use externalId().
 */
#include "network/uploadservices/stravaapiclient.h"

#include "config/uploadservicesettings.h"
#include "network/networkaccessmanager.h"
#include "network/networkreply.h"
#include "network/uploadutil.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QJsonValue>
#include <QLocale>
#include <QNetworkReply>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velomira::network {

using velomira::config::SavedUserProfile;
using velomira::model::ActivitySummary;

namespace {

// A free function, because the base class needs the result before any member of StravaApiClient
// exists.
ThirdPartyUploadClient::ProviderInformation stravaProvider()
{
    const velomira::config::UploadServiceSettings settings;
    ThirdPartyUploadClient::ProviderInformation provider;
    provider.uploadTarget = velomira::model::UploadTarget::Strava;
    provider.clientId = settings.stravaClientId();
    provider.clientSecret = settings.stravaClientSecret();
    // Uploading needs activity:write, and listing activities in performLookup() needs
    // activity:read.
    provider.scope = QStringLiteral("activity:write,activity:read,read,profile:read_all");
    provider.authorizeUrl = settings.stravaAuthorizeUrl();
    provider.tokenUrl = settings.stravaTokenUrl();
    provider.responsePagePath = QStringLiteral(":/network/strava_auth_ready.html");
    provider.revokeUrl = settings.stravaRevokeUrl();
    return provider;
}

QString translate(const char* text, int n = -1)
{
    // The number n only selects the plural form; the texts hold %1, which callers fill with a
    // number formatted for the locale. With -1 no plural form is selected.
    return QCoreApplication::translate("StravaDescription", text, nullptr, n);
}

QString levelName(int index)
{
    // QT_TRANSLATE_NOOP only marks the names for translation. The lookup happens in translate() at
    // each call, so the language then in use applies. The position in the table is the level
    // index: 0 is Grey, 9 is Eternal.
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("StravaDescription", "Grey"),    QT_TRANSLATE_NOOP("StravaDescription", "Bronze"),
        QT_TRANSLATE_NOOP("StravaDescription", "Silver"),  QT_TRANSLATE_NOOP("StravaDescription", "Gold"),
        QT_TRANSLATE_NOOP("StravaDescription", "Diamond"), QT_TRANSLATE_NOOP("StravaDescription", "Royal"),
        QT_TRANSLATE_NOOP("StravaDescription", "Legend"),  QT_TRANSLATE_NOOP("StravaDescription", "Immortal"),
        QT_TRANSLATE_NOOP("StravaDescription", "Transcendent"), QT_TRANSLATE_NOOP("StravaDescription", "Eternal"),
    };
    return index >= 0 && index < 10 ? translate(names[index]) : QString();
}

QString tierText(const QString& tier)
{
    if (tier == QLatin1String("Short"))
        return translate(QT_TRANSLATE_NOOP("StravaDescription", "Short ride"));
    if (tier == QLatin1String("Solid"))
        return translate(QT_TRANSLATE_NOOP("StravaDescription", "Solid ride"));
    if (tier == QLatin1String("Big"))
        return translate(QT_TRANSLATE_NOOP("StravaDescription", "Big ride"));
    if (tier == QLatin1String("Huge"))
        return translate(QT_TRANSLATE_NOOP("StravaDescription", "Huge ride"));
    if (tier == QLatin1String("Epic"))
        return translate(QT_TRANSLATE_NOOP("StravaDescription", "Epic ride"));
    // A missing or unknown tier gives an empty text, and statisticsBlock() then leaves the tier
    // out.
    return QString();
}

// A count from the statistics answer: a whole number from 0 within an int, or fallback.
int statisticsCount(const QJsonObject& object, const char* key, int fallback)
{
    return int(velomira::util::json::wholeNumber(object.value(QLatin1String(key)), 0, std::numeric_limits<int>::max(),
                                                  lcUpload, key)
                   .value_or(fallback));
}

QString statisticsBlock(const QJsonObject& stats)
{
    // Without a readable ring count there is no block at all.
    const int rings = statisticsCount(stats, "rings", -1);
    if (rings < 0)
        return QString();
    const QString dot = QStringLiteral(" \u00b7 ");
    const QLocale locale;
    // With 12 rings and the tier Big, the untranslated first line reads "+12 Ring(s) · Big ride".
    QString text = translate(QT_TRANSLATE_NOOP("StravaDescription", "+%1 Ring(s)"), rings).arg(locale.toString(rings));
    const QString tier = tierText(stats.value(QStringLiteral("ringsTier")).toString());
    if (!tier.isEmpty())
        text += dot + tier;
    text += QLatin1Char('\n');

    const QJsonObject level = stats.value(QStringLiteral("level")).toObject();
    const int index = statisticsCount(level, "index", -1);
    // The upper limit of 9 matches the table in levelName(). A missing or unreadable index became
    // -1 above, so the level line is skipped and the ring line stands alone.
    if (!level.isEmpty() && index >= 0 && index <= 9) {
        QString line = translate(QT_TRANSLATE_NOOP("StravaDescription", "Rider level: %1")).arg(levelName(index));
        // A level has a handful of stars (the Home page shows the same row);
        // more would only repeat a character to the answer's liking.
        const int starsPerLevel = std::clamp(statisticsCount(level, "starsPerLevel", 5), 1, 10);
        // Stars are limited to the row's length, so the number of empty stars below cannot go
        // negative: 7 stars in a row of 5 show as 5 full and 0 empty ones.
        const int stars = std::min(statisticsCount(level, "stars", 0), starsPerLevel);
        // With 0 stars the whole row is left out, including the empty ones.
        if (stars > 0)
            line += QLatin1Char(' ') + QString(stars, QChar(0x2605)) + QString(starsPerLevel - stars, QChar(0x2606));
        const int levelRings = statisticsCount(level, "rings", 0);
        line += dot + translate(QT_TRANSLATE_NOOP("StravaDescription", "%1 Ring(s)"), levelRings)
                          .arg(locale.toString(levelRings));
        const QJsonValue toNext = level.value(QStringLiteral("toNextStar"));
        // The value may be a fraction and is rounded to the nearest whole number, so 60.4 gives 60
        // and 12.5 gives 13. Anything that is not a number above 0 leaves this part out.
        const auto next = toNext.isDouble() && toNext.toDouble() > 0
            ? velomira::util::json::truncatedNumber(QJsonValue(std::floor(toNext.toDouble() + 0.5)), 0,
                                                    std::numeric_limits<qint64>::max(), lcUpload, "toNextStar")
            : std::nullopt;
        if (next) {
            const qint64 n = *next;
            // A full row means that the next step is a new level: at index 3 with 5 of 5 stars the
            // text is "60 to Diamond". Index 9 has no level after it, so it keeps the star wording
            // even when its row is full.
            if (starsPerLevel > stars || index == 9)
                line += dot + translate(QT_TRANSLATE_NOOP("StravaDescription", "%1 to the next star")).arg(locale.toString(n));
            else
                line += dot + translate(QT_TRANSLATE_NOOP("StravaDescription", "%1 to %2"))
                                  .arg(locale.toString(n), levelName(index + 1));
        }
        text += line + QLatin1Char('\n');
    }
    // The text already ends in a line break, so this second one puts an empty line between the
    // statistics and the links that description() adds.
    return text + QLatin1Char('\n');
}

QString pageAddress(const QUrl& websiteUrl, const QString& page, int id)
{
    QString base = websiteUrl.toString();
    // Slashes at the end of the website address are dropped so that exactly one stands before the
    // page: page "ride" with id 42 ends in /ride/42.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + page + QLatin1Char('/') + QString::number(id);
}

} // namespace

StravaApiClient::StravaApiClient(NetworkAccessManager& networkAccessManager, VelomiraAccountHandler& accountHandler,
                                 QObject* parent)
    : ThirdPartyUploadClient(networkAccessManager, accountHandler, stravaProvider(), parent)
{
    // These addresses are read once, so a later change in the settings does not reach an existing
    // client.
    const velomira::config::UploadServiceSettings settings;
    m_uploadUrl = settings.stravaUploadUrl();
    m_activitiesUrl = settings.stravaActivitiesUrl();
    m_websiteUrl = settings.websiteUrl();
}

QString StravaApiClient::description(const ActivitySummary& activitySummary, const QUrl& websiteUrl)
{
    // Other ride types get this fixed text, with neither statistics nor links.
    if (activitySummary.type() != ActivitySummary::WEB_RIDE)
        return QStringLiteral("A Ride on Velomira");
    QString text = statisticsBlock(activitySummary.shareStats());
    // An id of 0 or below means there is no activity to link, and only the ride line follows.
    if (activitySummary.vmraId() > 0)
        text += QStringLiteral("Activity: ") + pageAddress(websiteUrl, QStringLiteral("activity"), activitySummary.vmraId())
            + QLatin1Char('\n');
    return text + QStringLiteral("Ride: ") + pageAddress(websiteUrl, QStringLiteral("ride"), activitySummary.rideId());
}

ThirdPartyUploadClient::TokenResponse StravaApiClient::parseToken(const QJsonObject& json) const
{
    TokenResponse response;
    response.refreshToken = json.value(QStringLiteral("refresh_token")).toString();
    response.accessToken = json.value(QStringLiteral("access_token")).toString();
    // An absolute time in seconds; read as 64 bits so that times after 2038 stay right.
    const qint64 expiresAt = velomira::util::json::wholeNumber(json.value(QStringLiteral("expires_at")), 0,
                                                               velomira::util::json::LATEST_EPOCH_SECOND, lcUpload,
                                                               "expires_at")
                                 .value_or(0);
    // A missing or unusable expiry time became 0 above and is treated like a missing token. The
    // response may still hold one of the tokens in that case, so callers have to look at
    // errorMessage before using them.
    if (response.refreshToken.isEmpty() || response.accessToken.isEmpty() || expiresAt <= 0) {
        response.errorMessage = QStringLiteral("no valid refresh token received");
        return response;
    }
    response.expiresAt = QDateTime::fromSecsSinceEpoch(expiresAt, Qt::UTC);
    return response;
}

// The description passed in is left unnamed and unused, as description() composes the text for
// Strava.
void StravaApiClient::performUpload(ServiceUploadReply* reply, const ActivitySummary& activitySummary,
                                    const QString& uploadName, const QString&, const QByteArray& bytes)
{
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    uploadutil::addFormPart(multiPart, QStringLiteral("activity_type"), QStringLiteral("virtualride"));
    // This has to agree with the form in which the file part is sent; a change to its format or
    // compression needs a change here too.
    uploadutil::addFormPart(multiPart, QStringLiteral("data_type"), QStringLiteral("fit.gz"));
    uploadutil::addFormPart(multiPart, QStringLiteral("name"), uploadName);
    uploadutil::addFormPart(multiPart, QStringLiteral("description"), description(activitySummary, m_websiteUrl));
    if (!uploadutil::addFilePart(multiPart, bytes, QStringLiteral("upload.fit"),
                                 QStringLiteral("application/octet-stream"))) {
        qCWarning(lcUpload) << "Unable to create Strava upload body.";
        // The body has no parent until a request exists, so it must be deleted by hand on this way
        // out. The reply is still finished, or its caller would wait for an upload that was not
        // started.
        delete multiPart;
        reply->finishWith(ServiceUploadReply::Outcome::Refused);
        return;
    }
    // By this id the ride is found again after a lost answer.
    uploadutil::addFormPart(multiPart, QStringLiteral("external_id"), externalId(activitySummary));
    QNetworkRequest request(m_uploadUrl);
    applyAuthorizationHeader(request);
    QNetworkReply* networkReply = networkAccessManager().postMultiPart(request, multiPart, 0);
    // The body has to live as long as the request reads from it, so the network reply becomes its
    // owner.
    multiPart->setParent(networkReply);
    watchUpload(reply, networkReply, "Strava");
}

void StravaApiClient::performLookup(RideLookupReply* reply, const ActivitySummary& activitySummary)
{
    // The window is 86400 seconds, one day, on each side of the start. Epoch seconds do not depend
    // on a time zone, so no conversion is needed: a start of 1000000 is searched from 913600 to
    // 1086400.
    const qint64 start = activitySummary.startTime().toSecsSinceEpoch();
    QUrl url(m_activitiesUrl);
    url.setQuery(QUrlQuery{{QStringLiteral("after"), QString::number(start - 86400)},
                           {QStringLiteral("before"), QString::number(start + 86400)},
                           {QStringLiteral("per_page"), QStringLiteral("200")}});
    QNetworkRequest request(url);
    applyAuthorizationHeader(request);
    followLookup(reply, networkAccessManager().get(request, NetworkAccessManager::TransferTimeoutMs),
                 listsExternalId(QStringLiteral("external_id"), externalId(activitySummary)));
}

ServiceUploadReply::Outcome StravaApiClient::acceptedAnswer(const QByteArray& body) const
{
    const QJsonDocument document = parseServiceJson(body);
    if (!document.isObject())
        return ServiceUploadReply::Outcome::Unreadable;
    const QJsonValue error = document.object().value(QStringLiteral("error"));
    // A success may carry "error" as null or leave it out, and both count as uploaded.
    if (error.isNull() || error.isUndefined())
        return ServiceUploadReply::Outcome::Uploaded;
    // The text is compared without regard to case, so "Duplicate of activity 5" is a duplicate. An
    // error that is not a string reads as empty text here and counts as refused.
    return error.toString().contains(QLatin1String("duplicate"), Qt::CaseInsensitive)
               ? ServiceUploadReply::Outcome::Duplicate
               : ServiceUploadReply::Outcome::Refused;
}

QString StravaApiClient::getRefreshToken(const SavedUserProfile& profile) const
{
    // This must stay the same credential that credentialName() names and withNewRefreshToken()
    // replaces.
    return profile.stravaRefreshToken();
}

SavedUserProfile StravaApiClient::withNewRefreshToken(const SavedUserProfile& profile, const QString& token) const
{
    return profile.withStravaRefreshToken(token);
}

SavedUserProfile StravaApiClient::withTokensRemoved(const SavedUserProfile& profile) const
{
    return profile.withStravaTokensRemoved();
}

oauth::OAuthForm StravaApiClient::revocationForm() const
{
    // The form holds the access token as it is at the time of the call, so it has to be built
    // before that token is dropped.
    return {{QStringLiteral("access_token"), accessToken()}};
}

} // namespace velomira::network
