/*
 * Keeps the demo rider's state in memory as JSON and writes the whole of it to one file after a
 * change. The constructor loads that file, the changing methods alter the members and end in
 * save(), and the queries read the members alone. Uploaded files lie beside it, named by activity
 * id, and are taken only for an activity that is already recorded.
 */
#include "tests/support/web/demo/demorecords.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace velomira::test {

namespace {

const QString kRecordsFile = QStringLiteral("records.json");
// Demo activity ids stay clear of the canned answers' ids.
constexpr int kFirstActivityId = 500001;

// QSaveFile writes to a temporary file and replaces the target at commit(). A failed open or a
// short write skips the commit, so the earlier file stays whole.
bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

DemoRecords::DemoRecords(const QString& folder)
    : m_folder(folder)
{
    QDir().mkpath(m_folder);
    QFile file(QDir(m_folder).filePath(kRecordsFile));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Content that does not parse gives an empty object, so each field then starts from its empty
    // or zero value.
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    // A missing counter reads as 0 and is raised to 1, so that the first activity gets 500001 + 1
    // - 1 = 500001.
    m_nextActivityId = std::max(stored.value(QStringLiteral("nextActivityId")).toInt(), 1);
    m_activities = stored.value(QStringLiteral("activities")).toArray();
    m_ratings = stored.value(QStringLiteral("ratings")).toObject();
    m_flags = stored.value(QStringLiteral("flags")).toObject();
    m_training = stored.value(QStringLiteral("training")).toObject();
    m_plansStarted = stored.value(QStringLiteral("plansStarted")).toInt();
}

void DemoRecords::save() const
{
    // The constructor reads these same keys; one renamed here alone would come back empty at the
    // next start.
    const QJsonObject stored{{QStringLiteral("nextActivityId"), m_nextActivityId},
                             {QStringLiteral("activities"), m_activities},
                             {QStringLiteral("ratings"), m_ratings},
                             {QStringLiteral("flags"), m_flags},
                             {QStringLiteral("training"), m_training},
                             {QStringLiteral("plansStarted"), m_plansStarted}};
    writeAtomically(QDir(m_folder).filePath(kRecordsFile), QJsonDocument(stored).toJson());
}

int DemoRecords::addActivity(const QJsonObject& metaData)
{
    const int id = kFirstActivityId + m_nextActivityId - 1;
    ++m_nextActivityId;
    QJsonObject entry = metaData;
    entry.insert(QStringLiteral("ActivityID"), id);
    m_activities.prepend(entry);
    const int rideId = metaData.value(QStringLiteral("rideID")).toInt();
    // No stars, or none sent, leaves an earlier rating of the ride in place.
    if (const int stars = metaData.value(QStringLiteral("rideRating")).toInt(); stars > 0)
        m_ratings.insert(QString::number(rideId), stars);
    if (metaData.contains(QStringLiteral("favoriteFlag")))
        setFlag(favoriteFlag(), rideId, metaData.value(QStringLiteral("favoriteFlag")).toInt() != 0);
    // A ride broken off never takes back an earlier completion.
    if (metaData.value(QStringLiteral("fullRide")).toInt() > 0)
        setFlag(completedFlag(), rideId, true);
    save();
    return id;
}

QString DemoRecords::filePath(int activityId, const QString& suffix) const
{
    return QDir(m_folder).filePath(QStringLiteral("activity-%1.%2").arg(activityId).arg(suffix));
}

bool DemoRecords::attachFile(int activityId, const QString& suffix, const QByteArray& bytes)
{
    if (activity(activityId).isEmpty())
        return false;
    return writeAtomically(filePath(activityId, suffix), bytes);
}

QJsonObject DemoRecords::activity(int activityId) const
{
    for (const QJsonValue& value : m_activities) {
        if (value.toObject().value(QStringLiteral("ActivityID")).toInt() == activityId)
            return value.toObject();
    }
    return {};
}

QJsonArray DemoRecords::activitiesForRide(int rideId, int customCourseId) const
{
    QJsonArray entries;
    for (const QJsonValue& value : m_activities) {
        const QJsonObject activity = value.toObject();
        // Ride id 0 matches any ride, but the course is always compared, and a missing course
        // reads as 0. So (12, 0) gives ride 12 without custom courses, and (0, 7) gives course 7
        // on whichever ride.
        if ((rideId > 0 && activity.value(QStringLiteral("rideID")).toInt() != rideId)
            || activity.value(QStringLiteral("customCourseID")).toInt() != customCourseId)
            continue;
        // The answer names the rider and keeps the figures the list shows.
        QJsonObject entry;
        for (const char* key : {"ActivityID", "userID", "activityLocalTime", "rideTimeSec", "startDistance",
                                "rideDistance", "avgPwr", "weight"})
            entry.insert(QLatin1String(key), activity.value(QLatin1String(key)));
        entry.insert(QStringLiteral("userName"), activity.value(QStringLiteral("userName")).toString());
        entries.append(entry);
    }
    return entries;
}

void DemoRecords::setRating(int rideId, int rating)
{
    if (rating > 0)
        m_ratings.insert(QString::number(rideId), rating);
    else
        m_ratings.remove(QString::number(rideId));
    save();
}

void DemoRecords::setFlag(const QString& flag, int rideId, bool set)
{
    QJsonArray rides = m_flags.value(flag).toArray();
    // Backwards, because a removal shifts the entries after it. Clearing first and appending
    // afterwards keeps a ride in the list at most once.
    for (qsizetype i = rides.size() - 1; i >= 0; --i) {
        if (rides.at(i).toInt() == rideId)
            rides.removeAt(i);
    }
    if (set)
        rides.append(rideId);
    m_flags.insert(flag, rides);
    save();
}

bool DemoRecords::flag(const QString& flag, int rideId) const
{
    for (const QJsonValue& value : m_flags.value(flag).toArray()) {
        if (value.toInt() == rideId)
            return true;
    }
    return false;
}

int DemoRecords::startTraining(const std::function<QJsonObject(int userPlanId)>& make)
{
    // The number is offered before it is counted: an empty plan returns 0 and uses up no number.
    const QJsonObject training = make(m_plansStarted + 1);
    if (training.isEmpty())
        return 0;
    // Counted before setTraining(), whose save then writes the plan and its number together.
    ++m_plansStarted;
    setTraining(training);
    return m_plansStarted;
}

void DemoRecords::setTraining(const QJsonObject& training)
{
    m_training = training;
    save();
}

} // namespace velomira::test
