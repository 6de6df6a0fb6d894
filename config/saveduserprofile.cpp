/*
 * Implements the profile values: changed copies of the saved profile, and the power figures of the
 * current rider. A saved profile has no setters; each with... method copies the whole object,
 * replaces one field and returns the copy, so the caller must keep the result. The power figures
 * build on each other: the rider's own entries win, otherwise the FTP comes from the service
 * record and the target power from the FTP.
 */
#include "config/saveduserprofile.h"

#include <cmath>

namespace velomira::config {

// The TrainingPeaks token and the Intervals.icu key are not parameters and start empty; they are
// added through their with... methods.
SavedUserProfile::SavedUserProfile(const QString& email, const QString& subject, const QString& stravaRefreshToken,
                                   const QImage& picture,
                                   const velomira::config::UserSimulationSettings& simulationSettings)
    : m_email(email)
    , m_subject(subject)
    , m_stravaRefreshToken(stravaRefreshToken)
    , m_picture(picture)
    , m_simulationSettings(simulationSettings)
{
}

SavedUserProfile SavedUserProfile::withPicture(const QImage& picture) const
{
    SavedUserProfile copy = *this;
    copy.m_picture = picture;
    return copy;
}

SavedUserProfile SavedUserProfile::withStravaRefreshToken(const QString& token) const
{
    SavedUserProfile copy = *this;
    copy.m_stravaRefreshToken = token;
    return copy;
}

SavedUserProfile SavedUserProfile::withTrainingPeaksRefreshToken(const QString& token) const
{
    SavedUserProfile copy = *this;
    copy.m_trainingPeaksRefreshToken = token;
    return copy;
}

SavedUserProfile SavedUserProfile::withIntervalsIcuApiKey(const QString& key) const
{
    SavedUserProfile copy = *this;
    copy.m_intervalsIcuApiKey = key;
    return copy;
}

SavedUserProfile SavedUserProfile::withUserSimulationSettings(
    const velomira::config::UserSimulationSettings& settings) const
{
    SavedUserProfile copy = *this;
    copy.m_simulationSettings = settings;
    return copy;
}

// An empty token is what hasStravaRefreshToken() reports as absent; the other credentials stay in
// the copy.
SavedUserProfile SavedUserProfile::withStravaTokensRemoved() const
{
    SavedUserProfile copy = *this;
    copy.m_stravaRefreshToken = QString();
    return copy;
}

SavedUserProfile SavedUserProfile::withTrainingPeaksTokensRemoved() const
{
    SavedUserProfile copy = *this;
    copy.m_trainingPeaksRefreshToken = QString();
    return copy;
}

GoogleUserProfile::GoogleUserProfile(const QString& email, const QString& subject, const QUrl& pictureUrl)
    : m_email(email)
    , m_subject(subject)
    , m_pictureUrl(pictureUrl)
{
}

FullUserProfile::FullUserProfile(const ApiUserProfile& apiUserProfile, const SavedUserProfile& savedUserProfile)
    : m_api(apiUserProfile)
    , m_saved(savedUserProfile)
{
}

int FullUserProfile::ftp() const
{
    // The rider's own FTP counts only while its switch is on, so a stored number has no effect
    // with the switch off.
    const auto settings = m_saved.simulationSettings();
    return settings.useUserSuppliedFtp() ? settings.userSuppliedFtp() : m_api.derivedFtp();
}

int FullUserProfile::derivedErgModeTargetPower() const
{
    // 80 % of the FTP to the nearest multiple of 5 W.
    return int(std::round(ftp() * 0.8 / 5.0)) * 5;
}

int FullUserProfile::ergModeTargetPower() const
{
    // The target power has its own switch, independent of the one for the FTP.
    const auto settings = m_saved.simulationSettings();
    return settings.useUserSuppliedDefaultTargetPower() ? settings.userSuppliedDefaultTargetPower()
                                                        : derivedErgModeTargetPower();
}

} // namespace velomira::config
