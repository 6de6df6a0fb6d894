#pragma once

#include "model/activityfile.h"
#include "model/activitysummary.h"
#include "model/quantities.h"

#include <QObject>
#include <QString>

#include <map>
#include <set>
#include <vector>

namespace velomira::network {
class ThirdPartyUploader;
}

namespace velomira::util {

// Joins the held-back segments of a ride queue that meet on the road into
// one activity and uploads it once to each outside service under the first
// segment's record; when a service reports it finished, the other segments
// of the group are recorded as merged for that service. The uploaders are
// the application-wide ones and are not owned; everything collected is a
// copy. GUI thread only.
class QueueUploadMerger : public QObject
{
    Q_OBJECT

public:
    static constexpr double JOIN_TOLERANCE_METERS = 50.0;

    struct Part
    {
        int segmentIndex = 0;
        velomira::model::ActivitySummary summary;
        QString rlvDescription;
        velomira::model::ActivityFile activityFile;
    };

    QueueUploadMerger(velomira::network::ThirdPartyUploader& stravaUploader,
                      velomira::network::ThirdPartyUploader& trainingPeaksUploader,
                      velomira::network::ThirdPartyUploader& intervalsIcuUploader, QObject* parent = nullptr);

    void beginQueue(const std::vector<std::vector<int>>& runs);
    bool shouldDefer(int segmentIndex) const;
    void expectSegment(int segmentIndex);
    void addSegment(int segmentIndex, const velomira::model::ActivitySummary& summary, const QString& rlvDescription,
                    const velomira::model::ActivityFile& activityFile);
    void endQueue();

    static bool partsJoin(const Part& a, const Part& b);

private:
    struct PendingMerge
    {
        int carrierId = 0;
        std::vector<velomira::model::ActivitySummary> others;
    };

    void flush();
    void uploadGroup(const std::vector<Part>& group);
    void onUploadFinished(velomira::network::ThirdPartyUploader& uploader, velomira::model::UploadTarget target,
                          const velomira::model::ActivitySummary& summary);
    // The last index of the first run of two or more that holds the index; -1 for none.
    int runEnd(int segmentIndex) const;

    velomira::network::ThirdPartyUploader& m_stravaUploader;
    velomira::network::ThirdPartyUploader& m_trainingPeaksUploader;
    velomira::network::ThirdPartyUploader& m_intervalsIcuUploader;
    std::vector<std::vector<int>> m_runs;
    std::vector<Part> m_parts;
    bool m_queueEnded = false;
    std::set<int> m_inFlight;
    std::map<velomira::model::UploadTarget, std::vector<PendingMerge>> m_pending;
};

} // namespace velomira::util
