#pragma once

#include "model/activityfile.h"
#include "model/activitymetadata.h"
#include "model/activitysummary.h"
#include "network/upload/ridelookupreply.h"
#include "network/upload/uploadsinflight.h"
#include "ride/storage/activitydatabase.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

namespace velomira::network {

class VelomiraApiClient;

// Uploads one saved activity to the product's own service: the metadata step
// creates it there and gives its id, the content step sends its FIT file
// under that id, and the activity's statistics are fetched beside it. Each
// step has up to three attempts in a row; a failed session is counted in the
// activity's upload row and the third one gives the activity up. Everything
// about one upload travels in the handlers' captures, so several may run at
// once. GUI thread only.
class VmraUploader : public QObject
{
    Q_OBJECT

public:
    static constexpr int ATTEMPTS_PER_STEP = 3;
    static constexpr int SESSIONS_BEFORE_GIVING_UP = 3;
    static constexpr int SHORTEST_RIDE_SECONDS = 6;
    static constexpr int STATS_TIMEOUT_MS = 5000;
    static constexpr int LOOKUP_TIMEOUT_MS = 10000;
    // The FIT request has no time limit of its own; an attempt that shows no
    // progress for this long is abandoned.
    static constexpr int CONTENT_IDLE_MS = 60000;

    VmraUploader(velomira::ride::ActivityDatabase& activityDatabase, VelomiraApiClient& apiClient,
                 QObject* parent = nullptr);

    // Whether the service takes a ride at all: one of its own rides with at
    // least SHORTEST_RIDE_SECONDS of its ride part (the milliseconds given).
    static bool takesRide(bool webRide, qint64 ridePartMilliseconds)
    {
        return webRide && ridePartMilliseconds / 1000 >= SHORTEST_RIDE_SECONDS;
    }

    void setUploadsInFlight(UploadsInFlight* uploadsInFlight) { m_uploadsInFlight = uploadsInFlight; }
    void setContentIdleInterval(int milliseconds) { m_contentIdleMs = milliseconds; }
    // A shorter bound than the client's own time-outs for the metadata, search
    // and statistics requests (0: the client's alone); tests shorten waits.
    void setRequestTimeLimit(int milliseconds) { m_requestLimitMs = milliseconds; }
    // The clock a service's Retry-After is held against (UTC); tests replace it.
    void setClock(std::function<QDateTime()> nowUtc) { m_nowUtc = std::move(nowUtc); }

public slots:
    void uploadActivity(const velomira::model::ActivityMetaData& activityMetaData,
                        const velomira::model::ActivitySummary& activitySummary,
                        const velomira::model::ActivityFile& activityFile);

signals:
    void metaDataUploadFinished(velomira::model::ActivitySummary summary);
    void metaDataUploadFailed(velomira::model::ActivitySummary summary);
    void activityUploadFinished(velomira::model::ActivitySummary summary);
    void activityUploadFailed(velomira::model::ActivitySummary summary);
    void activityUploadGivenUp(velomira::model::ActivitySummary summary, QString targetName, bool hasFile);
    void uploadProgress(int percentage);

private:
    using LookupResult = RideLookupReply::Result;
    // The result of a search for the activity, with its service id when found.
    using LookupDone = std::function<void(LookupResult, int)>;

    void uploadMetaDataToVelomiraApi(const velomira::model::ActivityMetaData& activityMetaData,
                                     const velomira::model::ActivitySummary& activitySummary,
                                     const velomira::model::ActivityFile& ridePart, int attempt);
    void onMetaDataUploadFinished(int vmraId, const velomira::model::ActivitySummary& activitySummary,
                                  const velomira::model::ActivityFile& ridePart);
    // Counts the failed session; the third is given up unless the service holds the activity.
    void onMetaDataUploadFailed(const velomira::model::ActivityMetaData& activityMetaData,
                                const velomira::model::ActivitySummary& activitySummary,
                                const velomira::model::ActivityFile& ridePart);
    // Ends the session without counting it: the ride stays pending.
    void onMetaDataPending(const velomira::model::ActivitySummary& activitySummary);
    void onContentPending(const velomira::model::ActivitySummary& activitySummary);
    // Searches the service's activities of the ride for this one.
    void findOnService(const velomira::model::ActivityMetaData& activityMetaData,
                       const velomira::model::ActivitySummary& activitySummary, LookupDone then);
    // After a metadata answer that did not succeed plainly: the search's
    // result decides between the activity found, the next attempt and pending.
    void afterUnclearMetaData(const velomira::model::ActivityMetaData& activityMetaData,
                              const velomira::model::ActivitySummary& activitySummary,
                              const velomira::model::ActivityFile& ridePart, int attempt);
    void failedMetaDataAttempt(const velomira::model::ActivityMetaData& activityMetaData,
                               const velomira::model::ActivitySummary& activitySummary,
                               const velomira::model::ActivityFile& ridePart, int attempt);
    void limitTime(QObject* reply, const std::function<void()>& abort);
    void hold(const QDateTime& notBefore);
    bool held();
    void requestStats(const velomira::model::ActivitySummary& activitySummary);
    void createTcxAndUpload(const velomira::model::ActivitySummary& activitySummary,
                            const velomira::model::ActivityFile& ridePart);
    void uploadToVelomiraApi(const velomira::model::ActivitySummary& activitySummary, const QByteArray& fitBytes,
                             int attempt);
    void onActivityUploadFailed(const velomira::model::ActivitySummary& activitySummary);
    void giveUpUnlessPresent(const velomira::model::ActivityMetaData& activityMetaData,
                             const velomira::model::ActivitySummary& activitySummary,
                             const velomira::model::ActivityFile& ridePart);
    void endSession(const velomira::model::ActivitySummary& activitySummary);

    velomira::ride::ActivityDatabase& m_activityDatabase;
    VelomiraApiClient& m_apiClient;
    QPointer<UploadsInFlight> m_uploadsInFlight;
    UploadHold m_ownHold;
    // What each running session was started with: the content step looks
    // its activity up by it before giving up.
    QHash<int, velomira::model::ActivityMetaData> m_sessionMetaData;
    int m_contentIdleMs = CONTENT_IDLE_MS;
    int m_requestLimitMs = 0;
    std::function<QDateTime()> m_nowUtc;
};

} // namespace velomira::network
