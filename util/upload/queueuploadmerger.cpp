/*
 * Collects the ridden segments of a queue, cuts them into groups at gaps on the road and sends
 * each group to the services as one activity. beginQueue comes first, then expectSegment and
 * addSegment for a held-back segment, and endQueue last. A flush happens at the end of a run, or
 * once the queue has ended with nothing in flight. uploadGroup leaves an entry per service in
 * m_pending, where onUploadFinished finds the segments to mark as merged.
 */
#include "util/upload/queueuploadmerger.h"

#include "network/upload/thirdpartyuploader.h"
#include "util/logging.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velomira::util {

using velomira::model::ActivityFile;
using velomira::model::ActivitySummary;
using velomira::model::GeoPosition;
using velomira::model::UploadTarget;
using velomira::network::ThirdPartyUploader;

namespace {

// Skips samples without a valid position, so a recording whose position comes late still yields a
// start; nullopt when no sample has one.
std::optional<GeoPosition> firstValidPosition(const ActivityFile& activity)
{
    for (const auto& sample : activity.samples())
        if (sample.geoPosition().isValid())
            return sample.geoPosition();
    return std::nullopt;
}

std::optional<GeoPosition> lastValidPosition(const ActivityFile& activity)
{
    std::optional<GeoPosition> last;
    for (const auto& sample : activity.samples())
        if (sample.geoPosition().isValid())
            last = sample.geoPosition();
    return last;
}

} // namespace

QueueUploadMerger::QueueUploadMerger(ThirdPartyUploader& stravaUploader, ThirdPartyUploader& trainingPeaksUploader,
                                     ThirdPartyUploader& intervalsIcuUploader, QObject* parent)
    : QObject(parent)
    , m_stravaUploader(stravaUploader)
    , m_trainingPeaksUploader(trainingPeaksUploader)
    , m_intervalsIcuUploader(intervalsIcuUploader)
{
    const std::pair<ThirdPartyUploader*, UploadTarget> uploaders[] = {
        {&m_stravaUploader, UploadTarget::Strava},
        {&m_trainingPeaksUploader, UploadTarget::TrainingPeaks},
        {&m_intervalsIcuUploader, UploadTarget::IntervalsIcu},
    };
    // Named copies, not structured bindings: lambdas capture them with every compiler.
    for (const auto& entry : uploaders) {
        ThirdPartyUploader* uploader = entry.first;
        const UploadTarget target = entry.second;
        // Uploader and target are bound to the connection, so one handler serves the three
        // services and knows which m_pending list to search. With this as context the connection
        // ends with the merger, while the uploaders live on.
        connect(uploader, &ThirdPartyUploader::activityUploadFinished, this,
                [this, uploader, target](const ActivitySummary& summary, bool) {
                    onUploadFinished(*uploader, target, summary);
                });
    }
}

void QueueUploadMerger::beginQueue(const std::vector<std::vector<int>>& runs)
{
    m_runs = runs;
    // m_pending is left alone: merged uploads of an earlier queue may still be running, and their
    // other segments must still be marked.
    m_parts.clear();
    m_inFlight.clear();
    m_queueEnded = false;
    QStringList written;
    for (const auto& run : m_runs) {
        QStringList indices;
        for (int index : run)
            indices << QString::number(index);
        written << QStringLiteral("[%1]").arg(indices.join(QLatin1Char(',')));
    }
    qCInfo(lcUtil).noquote() << "Queue merge: armed with runs" << written.join(QLatin1Char(' '));
}

int QueueUploadMerger::runEnd(int segmentIndex) const
{
    // With runs {0} and {1,2,3}, index 2 gives 3 and index 0 gives -1: a run of one has nothing to
    // join, so shouldDefer is false for it.
    for (const auto& run : m_runs)
        if (run.size() >= 2 && std::find(run.begin(), run.end(), segmentIndex) != run.end())
            return run.back();
    return -1;
}

bool QueueUploadMerger::shouldDefer(int segmentIndex) const
{
    return runEnd(segmentIndex) >= 0;
}

void QueueUploadMerger::expectSegment(int segmentIndex)
{
    m_inFlight.insert(segmentIndex);
}

void QueueUploadMerger::addSegment(int segmentIndex, const ActivitySummary& summary, const QString& rlvDescription,
                                   const ActivityFile& activityFile)
{
    m_parts.push_back(Part{segmentIndex, summary, rlvDescription, activityFile});
    // Taken out before the test below, or the last segment to arrive after endQueue would still
    // count as in flight and nothing would be flushed.
    m_inFlight.erase(segmentIndex);
    qCInfo(lcUtil).noquote() << QStringLiteral("Queue merge: collected segment %1 (%2 so far, %3 still in flight)")
                                    .arg(segmentIndex)
                                    .arg(m_parts.size())
                                    .arg(m_inFlight.size());
    // With run {1,2,3}, segment 3 flushes at once. If the queue ended after 2, the flush comes
    // when the last segment in flight has arrived.
    if (runEnd(segmentIndex) == segmentIndex || (m_queueEnded && m_inFlight.empty()))
        flush();
}

void QueueUploadMerger::endQueue()
{
    m_queueEnded = true;
    // For a queue ended before the last segment of its run: what is collected goes out now or,
    // with a segment still in flight, from addSegment.
    if (!m_parts.empty() && m_inFlight.empty())
        flush();
}

void QueueUploadMerger::flush()
{
    if (m_parts.empty())
        return;
    std::vector<Part> parts = std::exchange(m_parts, {});
    // m_parts is in order of arrival, but partsJoin compares the end of one part with the start of
    // the next and so needs riding order.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.segmentIndex < b.segmentIndex; });
    std::vector<std::vector<Part>> groups;
    for (Part& part : parts) {
        // Each part is held against the last one of the newest group. Gaps of 10 m, 80 m and 5 m
        // between segments 0 to 3 give the groups 0,1 and 2,3.
        if (groups.empty() || !partsJoin(groups.back().back(), part))
            groups.emplace_back();
        groups.back().push_back(std::move(part));
    }
    for (const auto& group : groups)
        uploadGroup(group);
}

bool QueueUploadMerger::partsJoin(const Part& a, const Part& b)
{
    const std::optional<GeoPosition> end = lastValidPosition(a.activityFile);
    const std::optional<GeoPosition> start = firstValidPosition(b.activityFile);
    // Without a position on both sides a gap cannot be ruled out, so the parts stay apart.
    if (!end || !start)
        return false;
    const double distance = end->coordinate().distanceTo(start->coordinate());
    // A distance of exactly the tolerance still joins. The log rounds: 50.4 m is shown as 50 m,
    // yet is not joined.
    const bool joined = distance <= JOIN_TOLERANCE_METERS;
    qCInfo(lcUtil).noquote() << QStringLiteral("Queue merge: segments %1 and %2 are %3 m apart as ridden -- %4")
                                    .arg(a.segmentIndex)
                                    .arg(b.segmentIndex)
                                    .arg(qlonglong(std::round(distance)))
                                    .arg(joined ? QStringLiteral("joined")
                                                : QStringLiteral("NOT joined, splitting here"));
    return joined;
}

void QueueUploadMerger::uploadGroup(const std::vector<Part>& group)
{
    // Sent under its own record and without an m_pending entry, so onUploadFinished has nothing to
    // mark for it.
    if (group.size() == 1) {
        const Part& part = group.front();
        qCInfo(lcUtil).noquote() << QStringLiteral("Queue merge: segment %1 has nothing to merge with; uploading it alone")
                                        .arg(part.segmentIndex);
        m_stravaUploader.upload(part.summary, part.rlvDescription, part.activityFile);
        m_trainingPeaksUploader.upload(part.summary, part.rlvDescription, part.activityFile);
        m_intervalsIcuUploader.upload(part.summary, part.rlvDescription, part.activityFile);
        return;
    }
    std::vector<ActivityFile> activities;
    std::vector<ActivitySummary> others;
    for (const Part& part : group) {
        activities.push_back(part.activityFile);
        if (&part != &group.front())
            others.push_back(part.summary);
    }
    const ActivityFile joined = velomira::model::mergeContiguousActivities(activities);
    // The segment with the lowest index; its id is what onUploadFinished matches later.
    const Part& carrier = group.front();
    qCInfo(lcUtil).noquote() << QStringLiteral("Queue merge: uploading %1 segments as ONE activity named %2 (carrier activity %3)")
                                    .arg(group.size())
                                    .arg(carrier.summary.rlvName())
                                    .arg(carrier.summary.id());
    // In place before the first upload: a service that is not connected
    // reports finished during the call.
    for (UploadTarget target : {UploadTarget::Strava, UploadTarget::TrainingPeaks, UploadTarget::IntervalsIcu})
        m_pending[target].push_back(PendingMerge{carrier.summary.id(), others});
    m_stravaUploader.upload(carrier.summary, carrier.rlvDescription, joined);
    m_trainingPeaksUploader.upload(carrier.summary, carrier.rlvDescription, joined);
    m_intervalsIcuUploader.upload(carrier.summary, carrier.rlvDescription, joined);
}

void QueueUploadMerger::onUploadFinished(ThirdPartyUploader& uploader, UploadTarget target,
                                         const ActivitySummary& summary)
{
    const auto list = m_pending.find(target);
    if (list == m_pending.end())
        return;
    auto& entries = list->second;
    // The shared uploaders report other rides too; one whose id is no carrier in this list is
    // passed over.
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&summary](const PendingMerge& e) { return e.carrierId == summary.id(); });
    if (entry == entries.end())
        return;
    for (const ActivitySummary& other : entry->others)
        uploader.markUploadMerged(other);
    qCInfo(lcUtil).noquote() << QStringLiteral("Queue merge: %1 accepted the merged activity; %2 segment(s) marked MERGED")
                                    .arg(velomira::model::uploadTargetName(target))
                                    .arg(entry->others.size());
    // The last use of the entry, as erasing it invalidates the iterator. A second finish for this
    // carrier then marks nothing more.
    entries.erase(entry);
    if (entries.empty())
        m_pending.erase(list);
}

} // namespace velomira::util
