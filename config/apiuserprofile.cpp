/*
 * Turns the web service's JSON user object into an ApiUserProfile, along with the login token it
 * carries. fromJson() reads the fields by key and hands the token text to parseLoginToken(), which
 * takes the expiry and issue times from the token's own payload. A malformed object is reported
 * but still gives a record, so callers tell a usable result by isValid() and by a token text that
 * is not empty.
 */
#include "config/apiuserprofile.h"

#include "util/errorreport.h"
#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

namespace velomira::config {

namespace {

const QString kUserId = QStringLiteral("userID");
const QString kUserName = QStringLiteral("userName");
const QString kJwtToken = QStringLiteral("jwt_token");
const QString kEnabled = QStringLiteral("enabled");
const QString kBid = QStringLiteral("BID");
const QString kRegion = QStringLiteral("region");
const QString kFtp = QStringLiteral("FTP");
const QString kAccessLevel = QStringLiteral("accessLevel");
const QString kFixedPower = QStringLiteral("fixed_power");
const QString kActivitySharing = QStringLiteral("activity_sharing");
const QString kExp = QStringLiteral("exp");
const QString kIat = QStringLiteral("iat");

// A JSON number with a whole value within 32 bits; anything else reads as 0.
int intOf(const QJsonObject& object, const QString& key)
{
    return velomira::util::json::wholeInt(object.value(key), 0, lcConfig, qPrintable(key));
}

} // namespace

// Decodes the middle one of the three dot-separated parts and keeps the full text as it came.
// Without a positive exp claim the result is an empty LoginToken.
LoginToken ApiUserProfile::parseLoginToken(const QString& jwt)
{
    // An empty text still splits into one part, so it fails the count check before at(1) is
    // reached.
    const QStringList parts = jwt.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() == 3) {
        const QByteArray payload = QByteArray::fromBase64(parts.at(1).toUtf8(),
                                                          QByteArray::Base64UrlEncoding);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
        if (error.error != QJsonParseError::NoError)
            qCWarning(lcConfig, "JWT parser error: %s", qPrintable(error.errorString()));
        // After a parse error the document is null and object() is empty, so both claims read as 0
        // and no token is returned.
        const QJsonObject claims = document.object();
        const int expiry = intOf(claims, kExp);
        const int issuedAt = intOf(claims, kIat);
        if (expiry > 0) {
            // Both claims are seconds in UTC: exp 7200 with iat 3600 means a lifetime of 3600
            // seconds.
            return LoginToken{jwt, QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC),
                              issuedAt > 0 ? QDateTime::fromSecsSinceEpoch(issuedAt, Qt::UTC) : QDateTime()};
        }
    }
    qCWarning(lcConfig) << "Unable to parse login token";
    return LoginToken{};
}

ApiUserProfile ApiUserProfile::fromJson(const QJsonObject& user)
{
    const int userId = intOf(user, kUserId);
    const bool wellFormed = user.contains(kUserId) && user.contains(kUserName) && user.contains(kJwtToken)
        && userId > 0;
    if (!wellFormed) {
        QStringList missing;
        // A key that is present with an unfit value is not listed here, which is why the message
        // also carries the number read and the keys present.
        for (const QString& key : {kUserId, kUserName, kJwtToken}) {
            if (!user.contains(key))
                missing.append(key);
        }
        const QString message =
            QStringLiteral("ApiUserProfile::fromJson got malformed user object -- missing/invalid keys: [%1] "
                           "(userID=%2 keysPresent=%3)")
                .arg(missing.join(QStringLiteral(", ")))
                .arg(userId)
                .arg(user.keys().join(QLatin1Char(',')));
        velomira::util::reportError(velomira::util::ApiContract, message, Q_FUNC_INFO, __LINE__, 1);
    }

    // Reading goes on after a report. A missing userID gives id 0 rather than the default -1;
    // isValid() is false for both.
    ApiUserProfile profile;
    profile.m_id = userId;
    profile.m_name = user.value(kUserName).toString();
    profile.m_loginToken = parseLoginToken(user.value(kJwtToken).toString());
    profile.m_enabled = user.value(kEnabled).toBool(false);
    // Exactly 1 sets this flag, while m_fixedPower and m_activitySharingEnabled accept any
    // positive number.
    profile.m_fromBadIpAddress = intOf(user, kBid) == 1;
    profile.m_downloadRegion = velomira::model::convertDownloadRegionFromInt(intOf(user, kRegion));
    profile.m_derivedFtp = intOf(user, kFtp);
    profile.m_accessLevel = intOf(user, kAccessLevel);
    profile.m_fixedPower = intOf(user, kFixedPower) > 0;
    profile.m_activitySharingEnabled = intOf(user, kActivitySharing) > 0;
    return profile;
}

ApiUserProfile ApiUserProfile::withActivitySharingEnabled(bool enabled) const
{
    ApiUserProfile copy = *this;
    copy.m_activitySharingEnabled = enabled;
    return copy;
}

} // namespace velomira::config
