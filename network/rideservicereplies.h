#pragma once

#include "model/pointofinterest.h"
#include "model/videoinformation.h"
#include "network/downloadserver.h"
#include "network/networkreply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <vector>

namespace velomira::model {
class RealLifeVideo;
}

namespace velomira::network {

using velomira::model::RealLifeVideo;

// The video download servers of every region.
class DownloadsServerReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit DownloadsServerReply(QNetworkReply* reply);
    const std::vector<DownloadServer>& downloadServers() const { return m_servers; }

protected:
    void onSuccess() override;

private:
    std::vector<DownloadServer> m_servers;
};

// The raw ride search answer (a top-level array) with the sequence number the
// request carried in QNetworkRequest::User.
class WebRidesReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit WebRidesReply(QNetworkReply* reply);
    const QJsonDocument& jsonContent() const { return m_jsonContent; }
    // -1 until an answer arrived.
    int requestImportSequenceNumber() const { return m_sequenceNumber; }

protected:
    void onSuccess() override;

private:
    QJsonDocument m_jsonContent;
    int m_sequenceNumber = -1;
};

// Where the control-file containers are, each with its access grant as query.
class ControlFilesReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit ControlFilesReply(QNetworkReply* reply);
    std::vector<QUrl> controlFileContainerUrls() const { return m_urls; }

protected:
    void onSuccess() override;

private:
    std::vector<QUrl> m_urls;
};

class PoiReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit PoiReply(QNetworkReply* reply);
    std::vector<velomira::model::PointOfInterest> pointsOfInterest() const { return m_pointsOfInterest; }

protected:
    void onSuccess() override;

private:
    std::vector<velomira::model::PointOfInterest> m_pointsOfInterest;
};

// Whether the rider's last ride of a video can be resumed, and where.
class ResumeRideReply : public NetworkReply
{
    Q_OBJECT

public:
    ResumeRideReply(const RealLifeVideo& rlv, QNetworkReply* reply);
    bool resumeAvailable() const { return m_resumeAvailable; }
    double resumeDistance() const { return m_resumeDistance; }

protected:
    void onSuccess() override;

private:
    double m_totalDistance;
    bool m_resumeAvailable = false;
    double m_resumeDistance = -1.0;
};

// The pre-downloads registered for the rider.
class DownloadsReply : public NetworkReply
{
    Q_OBJECT

public:
    explicit DownloadsReply(QNetworkReply* reply);
    std::vector<velomira::model::PreDownload> preDownloads() const { return m_preDownloads; }
    velomira::model::PreDownload parsePreDownloadVideo(const QJsonObject& entry) const;

protected:
    void onSuccess() override;

private:
    std::vector<velomira::model::PreDownload> m_preDownloads;
};

} // namespace velomira::network
