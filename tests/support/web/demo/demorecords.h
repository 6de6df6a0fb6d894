#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>

namespace velomira::test {

// What the demo rider does during the demo run: saved activities with their
// uploaded files, ratings, the catalogue's flags and the training plan. Kept as files in one
// folder, written at each change, so a later start of the demo service answers
// with them again. The demo service's canned answers stay as they are; these
// records are merged into them.
class DemoRecords
{
public:
    // Reads what an earlier run left in the folder (created when missing).
    explicit DemoRecords(const QString& folder);

    QString folder() const { return m_folder; }

    // Takes a saved ride's metadata as the client sends it; returns its new
    // activity id. Its rating and favourite flag are kept with the ride, and
    // a ride ridden to its end counts as completed.
    int addActivity(const QJsonObject& metaData);
    // The upload of an activity's files; false for an unknown activity.
    bool attachFile(int activityId, const QString& suffix, const QByteArray& bytes);
    QString filePath(int activityId, const QString& suffix) const;

    // The rider's activities, newest first.
    QJsonArray activities() const { return m_activities; }
    QJsonObject activity(int activityId) const;
    // Entries of the "Activities" answer for a ride, or for a custom course of
    // any ride (rideId 0).
    QJsonArray activitiesForRide(int rideId, int customCourseId) const;

    void setRating(int rideId, int rating);
    int rating(int rideId) const { return m_ratings.value(QString::number(rideId)).toInt(); }
    void setFlag(const QString& flag, int rideId, bool set);
    bool flag(const QString& flag, int rideId) const;

    // The rider's training plan; empty when the rider is on none.
    QJsonObject training() const { return m_training; }
    // Starts a plan with the next plan number, which it returns.
    int startTraining(const std::function<QJsonObject(int userPlanId)>& make);
    void setTraining(const QJsonObject& training);

    static QString favoriteFlag() { return QStringLiteral("favorite"); }
    static QString scheduledFlag() { return QStringLiteral("scheduled"); }
    static QString completedFlag() { return QStringLiteral("completed"); }

private:
    void save() const;

    QString m_folder;
    int m_nextActivityId = 1;
    QJsonArray m_activities;
    QJsonObject m_ratings;
    QJsonObject m_flags; // flag name -> array of ride ids
    QJsonObject m_training;
    int m_plansStarted = 0;
};

} // namespace velomira::test
