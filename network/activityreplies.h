#pragma once

#include "model/activitysample.h"
#include "model/activitysummary.h"
#include "model/course.h"
#include "model/reallifevideo.h"
#include "network/networkreply.h"

#include <QJsonObject>

#include <vector>

namespace velomira::network {

using velomira::model::ActivitySummary;
using velomira::model::RealLifeVideo;

// The answer to saving an activity's metadata: its id on the service.
class SaveActivityMetaDataReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit SaveActivityMetaDataReply(QNetworkReply* reply);
    // -1 until an answer object arrived.
    int activityId() const { return m_activityId; }

protected:
    void onSuccess() override;

private:
    int m_activityId = -1;
};

class ActivityStatsReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit ActivityStatsReply(QNetworkReply* reply);
    QJsonObject stats() const { return m_stats; }

protected:
    void onSuccess() override;

private:
    QJsonObject m_stats;
};

// An activity file upload. The service took the file only when it answered
// with a 2xx status and a whole JSON answer: a 2xx whose body is empty, cut
// short or unreadable (a broken chunked answer reads as an empty one) leaves
// open whether the file arrived, and the file is sent again.
class SaveActivityDataReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit SaveActivityDataReply(QNetworkReply* reply);
    // For an upload that could not be sent at all: fails on the next turn of the event loop.
    static SaveActivityDataReply* createErrorReply();

    // Meaningless before finished().
    bool accepted() const { return m_accepted; }

signals:
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

protected:
    void onSuccess() override;

private:
    bool m_accepted = false;
};

// The recorded activities on a ride or custom course that match the course.
class ActivitiesForRideReply : public NetworkReply
{
    Q_OBJECT

public:
    ActivitiesForRideReply(const RealLifeVideo& rlv, const velomira::model::Course& course, QNetworkReply* reply);
    const RealLifeVideo& rlv() const { return m_rlv; }
    std::vector<ActivitySummary> activitySummaries() const { return m_summaries; }
    ActivitySummary activitySummaryFromJson(const QJsonObject& entry) const;

protected:
    void onSuccess() override;

private:
    RealLifeVideo m_rlv;
    velomira::model::Course m_course;
    std::vector<ActivitySummary> m_summaries;
};

// One activity's recorded trace, as samples to replay.
class ActivityReply : public NetworkReply
{
    Q_OBJECT

public:
    ActivityReply(const ActivitySummary& summary, QNetworkReply* reply);
    const std::vector<velomira::model::ActivitySample>& samples() const { return m_samples; }

    // Speeds of a trace are capped at 64 km/h.
    static constexpr double MAXIMUM_SPEED = 17.777777778;

protected:
    void onSuccess() override;

private:
    ActivitySummary m_summary;
    std::vector<velomira::model::ActivitySample> m_samples;
};

} // namespace velomira::network
