/*
 * Supplies the addresses and client identification for the upload services, taking a stored value
 * first and a built-in one otherwise. The getters differ in key and fallback and share one lookup,
 * which readUrl() wraps for addresses. Nothing is cached, so a changed key takes effect at the
 * next call.
 */
#include "config/uploadservicesettings.h"

#include <QSettings>

namespace velomira::config {

// A pointer to a literal is initialised at compile time, so other static initialisers can use it
// as well.
const char* const UploadServiceSettings::kGroup = "uploadServices";

namespace {

QString read(const char* key, const QString& fallback)
{
    // The default constructor finds the store by the application and organisation names, which
    // must be set before the first call. The group needs no endGroup(), because the object ends
    // with this function.
    QSettings settings;
    settings.beginGroup(QLatin1String(UploadServiceSettings::kGroup));
    // The fallback stands in for a missing key; a key stored with an empty text yields that empty
    // text.
    return settings.value(QLatin1String(key), fallback).toString();
}

QUrl readUrl(const char* key, const char* fallback)
{
    // The text is not checked here: one that cannot be parsed gives an invalid QUrl.
    return QUrl(read(key, QString::fromLatin1(fallback)));
}

} // namespace

QUrl UploadServiceSettings::stravaAuthorizeUrl() const
{
    return readUrl("stravaAuthorizeUrl", "https://www.strava.com/oauth/authorize");
}

QUrl UploadServiceSettings::stravaTokenUrl() const
{
    return readUrl("stravaTokenUrl", "https://www.strava.com/oauth/token");
}

QUrl UploadServiceSettings::stravaUploadUrl() const
{
    return readUrl("stravaUploadUrl", "https://www.strava.com/api/v3/uploads");
}

QUrl UploadServiceSettings::stravaRevokeUrl() const
{
    return readUrl("stravaRevokeUrl", "https://www.strava.com/oauth/deauthorize");
}

QUrl UploadServiceSettings::stravaActivitiesUrl() const
{
    return readUrl("stravaActivitiesUrl", "https://www.strava.com/api/v3/athlete/activities");
}

QString UploadServiceSettings::stravaClientId() const
{
    // The fallback macro must expand to a string literal, as QStringLiteral requires.
    return read("stravaClientId", QStringLiteral(VELOMIRA_STRAVA_CLIENT_ID));
}

QString UploadServiceSettings::stravaClientSecret() const
{
    return read("stravaClientSecret", QStringLiteral(VELOMIRA_STRAVA_CLIENT_SECRET));
}

QUrl UploadServiceSettings::trainingPeaksAuthorizeUrl() const
{
    return readUrl("trainingPeaksAuthorizeUrl", "https://oauth.trainingpeaks.com/OAuth/Authorize");
}

QUrl UploadServiceSettings::trainingPeaksTokenUrl() const
{
    return readUrl("trainingPeaksTokenUrl", "https://oauth.trainingpeaks.com/oauth/token");
}

QUrl UploadServiceSettings::trainingPeaksUploadUrl() const
{
    return readUrl("trainingPeaksUploadUrl", "https://api.trainingpeaks.com/v3/file");
}

QUrl UploadServiceSettings::trainingPeaksRevokeUrl() const
{
    return readUrl("trainingPeaksRevokeUrl", "https://oauth.trainingpeaks.com/oauth/deauthorize");
}

QUrl UploadServiceSettings::trainingPeaksWorkoutsUrl() const
{
    return readUrl("trainingPeaksWorkoutsUrl", "https://api.trainingpeaks.com/v2/workouts");
}

QString UploadServiceSettings::trainingPeaksClientId() const
{
    return read("trainingPeaksClientId", QStringLiteral(VELOMIRA_TRAININGPEAKS_CLIENT_ID));
}

QString UploadServiceSettings::trainingPeaksClientSecret() const
{
    return read("trainingPeaksClientSecret", QStringLiteral(VELOMIRA_TRAININGPEAKS_CLIENT_SECRET));
}

QUrl UploadServiceSettings::intervalsIcuApiUrl() const
{
    // The root has no trailing slash, so a path appended to it must bring its own.
    return readUrl("intervalsIcuApiUrl", "https://intervals.icu/api/v1");
}

QUrl UploadServiceSettings::websiteUrl() const
{
    return readUrl("websiteUrl", "https://www.velomira.com");
}

} // namespace velomira::config
