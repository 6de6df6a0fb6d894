#pragma once

#include "model/pointofinterest.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <vector>

namespace velomira::model {
class RealLifeVideo;
}

class QNetworkAccessManager;
class QNetworkReply;

namespace velomira::ride {

// The answer to one request for a ride's points of interest. Owns the
// network reply; emits finished() once, with the points parsed on success
// and none on any failure.
class PoiReply : public QObject
{
    Q_OBJECT

public:
    explicit PoiReply(QNetworkReply* reply, QObject* parent = nullptr);
    ~PoiReply() override;

    std::vector<velomira::model::PointOfInterest> pointsOfInterest() const { return m_pointsOfInterest; }
    // The HTTP status; 0 when no answer came.
    int statusCode() const { return m_statusCode; }

    static std::vector<velomira::model::PointOfInterest> parse(const QByteArray& body);

signals:
    void finished();

private:
    void onFinished();

    QPointer<QNetworkReply> m_reply;
    int m_statusCode = 0;
    std::vector<velomira::model::PointOfInterest> m_pointsOfInterest;
};

// What the points-of-interest manager needs of the web service.
class PoiApiClient
{
public:
    virtual ~PoiApiClient() = default;
    // A new reply, owned by the caller.
    virtual PoiReply* requestPoisForRide(const velomira::model::RealLifeVideo& ride) = 0;
};

// GET <api root>/api/ride/<ride id>/poi over HTTP.
class HttpPoiApiClient : public PoiApiClient
{
public:
    static constexpr std::chrono::milliseconds TIMEOUT{10000};

    HttpPoiApiClient(QNetworkAccessManager& network, const QUrl& apiRoot);

    PoiReply* requestPoisForRide(const velomira::model::RealLifeVideo& ride) override;

private:
    QNetworkAccessManager& m_network;
    QUrl m_apiRoot;
};

} // namespace velomira::ride
