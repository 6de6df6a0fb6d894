#pragma once

#include <QString>
#include <QUrl>

namespace velomira::config {

// Where the upload services (Strava, TrainingPeaks, intervals.icu) answer and
// how this application identifies itself to them, all in the settings group
// "uploadServices". Every address defaults to the service's real one, so a
// test or another deployment can point any of them elsewhere. The client
// secrets are never built in and never logged.
class UploadServiceSettings
{
public:
    UploadServiceSettings() = default;

    QUrl stravaAuthorizeUrl() const;
    QUrl stravaTokenUrl() const;
    QUrl stravaUploadUrl() const;
    QUrl stravaRevokeUrl() const;
    // The rider's activities, where a ride sent before is looked for by its external id.
    QUrl stravaActivitiesUrl() const;
    QString stravaClientId() const;
    QString stravaClientSecret() const;

    QUrl trainingPeaksAuthorizeUrl() const;
    QUrl trainingPeaksTokenUrl() const;
    QUrl trainingPeaksUploadUrl() const;
    QUrl trainingPeaksRevokeUrl() const;
    // The rider's workouts by day ("/<first day>/<last day>" follows), where a
    // ride sent before is looked for by its external id.
    QUrl trainingPeaksWorkoutsUrl() const;
    QString trainingPeaksClientId() const;
    QString trainingPeaksClientSecret() const;

    // The intervals.icu API root; the upload and key-test addresses hang below it.
    QUrl intervalsIcuApiUrl() const;

    // The product website, whose activity and ride pages the Strava description links.
    QUrl websiteUrl() const;

    // The settings group of all the keys above.
    static const char* const kGroup;
};

} // namespace velomira::config
