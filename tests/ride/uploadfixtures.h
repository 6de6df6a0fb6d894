#pragma once

// What the tests of saving and uploading rides share: an upload client that
// answers as it is told, and an activity database in a temporary folder.

#include "model/activitymetadata.h"
#include "network/upload/ridelookupreply.h"
#include "network/upload/thirdpartyactivityuploadreply.h"
#include "network/upload/uploadclient.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/databasemanager.h"
#include "tests/ride/ridetesthelpers.h"

#include <QList>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <QTimer>
#include <functional>

#include <memory>

namespace velomira::test {

// A reply whose way of failing is set by the script.
class ScriptedReply : public velomira::network::ThirdPartyActivityUploadReply
{
public:
    // A failure that leaves the ride pending, as a service that must be connected again answers.
    bool pending = false;
    bool duplicate = false;
    bool lost = false;
    velomira::network::RetryAfter wait;

    bool keepsRidePending() const override { return pending; }
    bool isDuplicate() const override { return duplicate; }
    bool answerLost() const override { return lost; }
    velomira::network::RetryAfter retryAfter() const override { return wait; }
};

// An outside service's upload client whose answers are scripted per call;
// calls beyond the script are accepted with 201.
class FakeUploadClient : public velomira::network::UploadClient
{
public:
    enum class Answer {
        Accepted,
        Refused,
        NotModified,
        Failed,
        Stalled,
        Abandoned,
        NeedsReconnection,
        Duplicate,
        // 429 with Retry-After: retryAt when it is set, else retryAfterSeconds.
        RateLimited,
        // The connection broke: the service may have taken the ride.
        Lost,
    };
    using Presence = velomira::network::RideLookupReply::Result;

    explicit FakeUploadClient(velomira::model::UploadTarget target, QObject* parent = nullptr)
        : UploadClient(parent)
        , m_target(target)
    {
    }

    velomira::model::UploadTarget uploadTarget() const override { return m_target; }
    bool hasToken() const override { return connected; }

    velomira::network::ThirdPartyActivityUploadReply* uploadRide(const velomira::model::ActivitySummary& summary,
                                                                 const QString& rlvDescription,
                                                                 const QByteArray& bytes) override
    {
        summaries << summary;
        descriptions << rlvDescription;
        bodies << bytes;
        const Answer answer = script.isEmpty() ? Answer::Accepted : script.takeFirst();
        auto* reply = new ScriptedReply;
        replies << reply;
        switch (answer) {
        case Answer::Accepted:
            reply->setStatusCode(201);
            break;
        case Answer::Refused:
            reply->setStatusCode(500);
            break;
        case Answer::NotModified:
            reply->setStatusCode(304);
            break;
        case Answer::Failed:
            reply->setFailed();
            break;
        case Answer::Stalled:
            break;
        case Answer::Abandoned:
            QTimer::singleShot(0, reply, [reply] { delete reply; });
            break;
        case Answer::NeedsReconnection:
            reply->pending = true;
            reply->setFailed();
            break;
        case Answer::Duplicate:
            reply->duplicate = true;
            reply->setFailed();
            break;
        case Answer::RateLimited:
            if (retryAt.isValid())
                reply->wait.at = retryAt;
            else
                reply->wait.delay = std::chrono::seconds(retryAfterSeconds);
            reply->setStatusCode(429);
            break;
        case Answer::Lost:
            reply->lost = true;
            reply->setFailed();
            break;
        }
        return reply;
    }

    // Whether the service holds a ride: by the script, Absent beyond it.
    velomira::network::RideLookupReply* findUploadedRide(const velomira::model::ActivitySummary& summary) override
    {
        looked << summary;
        auto* reply = new velomira::network::RideLookupReply;
        reply->setResult(lookups.isEmpty() ? Presence::Absent : lookups.takeFirst());
        return reply;
    }

    bool connected = true;
    QList<Answer> script;
    QList<Presence> lookups;
    int retryAfterSeconds = 30;
    QDateTime retryAt;
    QList<velomira::model::ActivitySummary> looked;
    QList<velomira::model::ActivitySummary> summaries;
    QList<QString> descriptions;
    QList<QByteArray> bodies;
    QList<QPointer<velomira::network::ThirdPartyActivityUploadReply>> replies;

private:
    velomira::model::UploadTarget m_target;
};

// One fake client per outside service.
struct FakeUploadClients
{
    FakeUploadClient strava{velomira::model::UploadTarget::Strava};
    FakeUploadClient trainingPeaks{velomira::model::UploadTarget::TrainingPeaks};
    FakeUploadClient intervalsIcu{velomira::model::UploadTarget::IntervalsIcu};

    QList<FakeUploadClient*> all() { return {&strava, &trainingPeaks, &intervalsIcu}; }
};

// An activity database of its own in a temporary folder.
class ActivityStore
{
public:
    ActivityStore()
        : m_manager(std::make_unique<velomira::util::DatabaseManager>(m_dir.filePath("velomira.db")))
        , m_db(std::make_unique<velomira::ride::ActivityDatabase>(*m_manager, m_dir.path()))
    {
    }

    // beforeOpening is handed the database file's path before the store opens it.
    explicit ActivityStore(const std::function<void(const QString& path)>& beforeOpening)
        : m_manager((beforeOpening(m_dir.filePath("velomira.db")),
                     std::make_unique<velomira::util::DatabaseManager>(m_dir.filePath("velomira.db"))))
        , m_db(std::make_unique<velomira::ride::ActivityDatabase>(*m_manager, m_dir.path()))
    {
    }

    ~ActivityStore()
    {
        m_db.reset();
        m_manager.reset();
        velomira::util::DatabaseManager::globalShutdownDatabase();
    }

    velomira::ride::ActivityDatabase& db() { return *m_db; }
    velomira::util::DatabaseManager& manager() { return *m_manager; }

    // A stored activity of the rider on a web ride, with the given number of one-second samples.
    velomira::model::ActivitySummary save(int riderId, const QString& rideName, int seconds = 30, int startOffset = 0)
    {
        velomira::model::ActivityFile activity(rideName, "Full", startTime().addSecs(startOffset), true);
        for (int i = 0; i < seconds; ++i)
            activity.addSample(rideSample(i));
        const velomira::model::ActivitySummary summary =
            m_db->saveActivity(webRide(1, rideName), velomira::model::Course(), activity, QString(),
                               velomira::model::ActivityMetaData(), riderId, QStringLiteral("Anna"), 70);
        // The tests set the upload rows they need; those the save queued go.
        QSqlQuery clear(m_manager->db());
        clear.prepare("DELETE FROM activity_upload WHERE activity_id = ?");
        clear.addBindValue(summary.id());
        clear.exec();
        return summary;
    }

    int attempts(int activityId, velomira::model::UploadTarget target)
    {
        QSqlQuery query(m_manager->db());
        query.prepare("SELECT attempts FROM activity_upload WHERE activity_id = ? AND target = ?");
        query.addBindValue(activityId);
        query.addBindValue(velomira::model::uploadTargetName(target));
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    }

    bool hasRow(int activityId, velomira::model::UploadTarget target) { return attempts(activityId, target) >= 0; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<velomira::util::DatabaseManager> m_manager;
    std::unique_ptr<velomira::ride::ActivityDatabase> m_db;
};

} // namespace velomira::test
