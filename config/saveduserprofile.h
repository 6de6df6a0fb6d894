/*
 * Holds the identity and data of a rider as plain values in three layers: what Google sign-in
 * yields, what is saved on this computer, and the saved profile joined with the service record.
 * Getters return copies, so a change to a returned object does not reach the profile it came from.
 * Default-constructed saved and Google profiles are invalid, and callers test isValid() instead of
 * a null pointer.
 */
#pragma once

#include "config/apiuserprofile.h"
#include "config/usersimulationsettings.h"

#include <QImage>
#include <QString>
#include <QUrl>

namespace velomira::config {

// The profile saved on this computer: the identity used to sign in silently,
// plus what belongs to the rider here (picture, simulation settings, the
// credentials of the upload services).
class SavedUserProfile
{
public:
    // Leaves the identity empty, so isValid() is false until a profile with email and subject is
    // assigned.
    SavedUserProfile() = default;
    SavedUserProfile(const QString& email, const QString& subject, const QString& stravaRefreshToken,
                     const QImage& picture, const velomira::config::UserSimulationSettings& simulationSettings);

    QString email() const { return m_email; }
    QString subject() const { return m_subject; }
    QString stravaRefreshToken() const { return m_stravaRefreshToken; }
    QString trainingPeaksRefreshToken() const { return m_trainingPeaksRefreshToken; }
    QString intervalsIcuApiKey() const { return m_intervalsIcuApiKey; }
    QImage picture() const { return m_picture; }
    velomira::config::UserSimulationSettings simulationSettings() const { return m_simulationSettings; }

    // Tells only that a token is stored, not that the service still accepts it.
    bool hasStravaRefreshToken() const { return !m_stravaRefreshToken.isEmpty(); }
    bool hasTrainingPeaksRefreshToken() const { return !m_trainingPeaksRefreshToken.isEmpty(); }
    bool hasIntervalsIcuApiKey() const { return !m_intervalsIcuApiKey.isEmpty(); }
    // Both parts of the identity are required. Picture, simulation settings and upload credentials
    // do not count, so a profile without them is still valid.
    bool isValid() const { return !m_email.isEmpty() && !m_subject.isEmpty(); }

    // These methods leave the object unchanged; a call whose result is dropped has no effect.
    SavedUserProfile withPicture(const QImage& picture) const;
    SavedUserProfile withStravaRefreshToken(const QString& token) const;
    SavedUserProfile withTrainingPeaksRefreshToken(const QString& token) const;
    SavedUserProfile withIntervalsIcuApiKey(const QString& key) const;
    SavedUserProfile withUserSimulationSettings(const velomira::config::UserSimulationSettings& settings) const;
    SavedUserProfile withStravaTokensRemoved() const;
    SavedUserProfile withTrainingPeaksTokensRemoved() const;

private:
    QString m_email;
    QString m_subject;
    QString m_stravaRefreshToken;
    QString m_trainingPeaksRefreshToken;
    QString m_intervalsIcuApiKey;
    QImage m_picture;
    velomira::config::UserSimulationSettings m_simulationSettings;
};

// The identity that Google sign-in yields.
class GoogleUserProfile
{
public:
    GoogleUserProfile() = default;
    GoogleUserProfile(const QString& email, const QString& subject, const QUrl& pictureUrl);

    QString email() const { return m_email; }
    QString subject() const { return m_subject; }
    QUrl pictureUrl() const { return m_pictureUrl; }
    // The subject alone is enough here, while SavedUserProfile also needs the email. A Google
    // identity without an email is valid, but a saved profile made from it is not.
    bool isValid() const { return !m_subject.isEmpty(); }

private:
    QString m_email;
    QString m_subject;
    QUrl m_pictureUrl;
};

// The current rider: the service record and the saved profile together. The
// default value stands for "nobody signed in".
class FullUserProfile
{
public:
    FullUserProfile() = default;
    FullUserProfile(const ApiUserProfile& apiUserProfile, const SavedUserProfile& savedUserProfile);

    ApiUserProfile apiUserProfile() const { return m_api; }
    SavedUserProfile savedUserProfile() const { return m_saved; }
    // Can be true while isValid() is false: the saved identity is there, but the service record is
    // not valid.
    bool hasSavedUserProfile() const { return m_saved.isValid(); }

    int id() const { return m_api.id(); }
    QString name() const { return m_api.name(); }
    // Taken from the saved profile, unlike id and name, which come from the service record.
    QString email() const { return m_saved.email(); }
    bool hasFixedPowerPermission() const { return m_api.hasFixedPowerPermission(); }

    // Worked out at each call from the two parts, so no stored result can go out of date.
    int ftp() const;
    int ergModeTargetPower() const;
    int derivedErgModeTargetPower() const;

    // Both halves must be valid; a saved identity alone does not make a current rider.
    bool isValid() const { return m_saved.isValid() && m_api.isValid(); }

private:
    // Copies taken at construction: later changes to the source objects do not show here, and a
    // new FullUserProfile has to be built.
    ApiUserProfile m_api;
    SavedUserProfile m_saved;
};

} // namespace velomira::config
