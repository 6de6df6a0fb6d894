#pragma once

#include "model/workout.h"
#include "network/networkreply.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <vector>

namespace velomira::network {

class JsonReply;
class NetworkAccessManager;
class VelomiraApiClient;

// One entry of the rider's workout list.
struct WorkoutEntry
{
    int workoutId = 0;
    // Empty when the list names no file.
    QUrl workoutFile;
};

// The rider's workout list: one entry per non-empty object of "Workouts".
class WorkoutListReply : public NetworkReply
{
public:
    explicit WorkoutListReply(QNetworkReply* reply);
    const std::vector<WorkoutEntry>& workoutEntries() const { return m_entries; }

protected:
    void onSuccess() override;

private:
    std::vector<WorkoutEntry> m_entries;
};

// One workout in the service's JSON form; the empty workout until one arrived.
class WorkoutReply : public NetworkReply
{
public:
    explicit WorkoutReply(QNetworkReply* reply);
    const model::Workout& workout() const { return m_workout; }

protected:
    void onSuccess() override;

private:
    model::Workout m_workout;
};

// A ".zwo" workout file. Holds the cached workout from the start; a 200
// answer replaces it only when its body reads as a workout, and only such a
// body is kept as the content to cache.
class ZwoWorkoutReply : public NetworkReply
{
public:
    explicit ZwoWorkoutReply(QNetworkReply* reply);
    const model::Workout& workout() const { return m_workout; }
    // The body of a 200 answer that read as a workout; empty otherwise.
    const QByteArray& content() const { return m_content; }
    // Replaces the workout by the one read from the bytes; false (and the
    // workout unchanged) when they hold none.
    bool setWorkoutContent(const QByteArray& bytes);

protected:
    void onSuccess() override;

private:
    QByteArray m_content;
    model::Workout m_workout;
};

// The workout requests of the product's service. Each returns its answer at
// once; the caller reads it after finished() and deletes it with
// deleteLater(), except a ZwoWorkoutReply, which deletes itself after its
// finished() handlers ran.
class WorkoutApi
{
public:
    virtual ~WorkoutApi() = default;
    virtual WorkoutListReply* requestWorkoutsForUser() = 0;
    virtual WorkoutReply* requestWorkout(int workoutId) = 0;
    // A ".zwo" file from an absolute address, kept in cacheDirectory and
    // asked for again with If-Modified-Since.
    virtual ZwoWorkoutReply* requestWorkout(const QUrl& url, const QString& cacheDirectory) = 0;
    virtual JsonReply* requestTrainingLibrary() = 0;
};

class WorkoutApiImpl : public QObject, public WorkoutApi
{
    Q_OBJECT

public:
    static constexpr int ApiTimeoutMs = 10000;
    static constexpr int ZwoTimeoutMs = 5000;

    WorkoutApiImpl(NetworkAccessManager& network, VelomiraApiClient& apiClient, QObject* parent = nullptr);

    WorkoutListReply* requestWorkoutsForUser() override;
    WorkoutReply* requestWorkout(int workoutId) override;
    ZwoWorkoutReply* requestWorkout(const QUrl& url, const QString& cacheDirectory) override;
    JsonReply* requestTrainingLibrary() override;

    // Where the cache keeps a workout file: the address's last path segment
    // inside the cache directory; empty (no caching) for a suspicious name
    // or a path outside the directory.
    static QString determineCacheFilePath(const QUrl& url, const QString& cacheDirectory);

private:
    QDateTime determineCacheFileWriteTime(const QUrl& url, const QString& cacheDirectory) const;
    QByteArray cacheFileContent(const QUrl& url, const QString& cacheDirectory) const;
    void saveZwoToCache(const QByteArray& bytes, const QUrl& url, const QString& cacheDirectory);
    QNetworkReply* getFromApi(const QString& path);

    NetworkAccessManager& m_network;
    VelomiraApiClient& m_apiClient;
};

} // namespace velomira::network
