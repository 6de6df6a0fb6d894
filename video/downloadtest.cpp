#include "video/downloadtest.h"

#include "util/logging.h"
#include "network/videofilereply.h"
#include "util/net/networkpolicy.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace velomira::video {

namespace {
constexpr auto TEST_FILE_PATH = "/downloadvideotest/100MB.bin";
constexpr qint64 MEASURE_MS = 15000;
constexpr int NO_ANSWER_SECONDS = 20;
} // namespace

DownloadTest::DownloadTest(const DownloadServer& server, QObject* parent)
    : QObject(parent)
    , m_server(server)
    , m_network(new QNetworkAccessManager(this))
{
}

int DownloadTest::speedInKbPerSecond(qint64 bytes, qint64 elapsedMs)
{
    const float kbits = float(bytes / 128);
    const float seconds = float(double(std::max<qint64>(elapsedMs, 1)) / 1000.0);
    return int(kbits / seconds);
}

void DownloadTest::startTest()
{
    QNetworkRequest request(m_server.urlWithPath(QString::fromLatin1(TEST_FILE_PATH)));
    request.setAttribute(QNetworkRequest::User, QDateTime::currentDateTime());
    // Only the speed counts: the bytes are dropped as they arrive, so the
    // large test file needs no answer size limit.
    request.setAttribute(velomira::util::NetworkPolicy::AnswerSizeLimitAttribute, qint64(0));
    QNetworkReply* reply = velomira::util::NetworkPolicy().get(*m_network, request);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->skip(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::finished, this, &DownloadTest::requestFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, &DownloadTest::requestDownloadProgress);
    connect(reply, &QObject::destroyed, this,
            [this] { endTest(m_lastSpeed, QStringLiteral("the connection was closed")); });
    QTimer::singleShot(NO_ANSWER_SECONDS * 1000, Qt::CoarseTimer, this, [this] {
        endTest(m_lastSpeed, QStringLiteral("no answer within %1 s").arg(NO_ANSWER_SECONDS));
    });
}

qint64 DownloadTest::getMillisecondsSinceStart(const QNetworkRequest& request) const
{
    const QDateTime start = request.attribute(QNetworkRequest::User).toDateTime();
    return start.msecsTo(QDateTime::currentDateTime());
}

void DownloadTest::requestDownloadProgress(qlonglong bytesReceived, qlonglong totalBytes)
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || bytesReceived <= m_maxBytes)
        return;
    handleProgress(bytesReceived, totalBytes, getMillisecondsSinceStart(reply->request()));
}

void DownloadTest::handleProgress(qint64 bytesReceived, qint64 totalBytes, qint64 elapsedMs)
{
    if (m_ended || bytesReceived <= m_maxBytes)
        return;
    m_maxBytes = bytesReceived;
    const int speed = speedInKbPerSecond(bytesReceived, elapsedMs);
    m_lastSpeed = speed;
    qCDebug(lcNet) << elapsedMs << bytesReceived << speed;
    if (elapsedMs > MEASURE_MS) {
        endTest(speed, {});
        return;
    }
    const int byteShare = totalBytes > 0 ? int(bytesReceived * 100 / totalBytes) : 0;
    const int timeShare = int(elapsedMs / 150);
    emit progress(m_server.region(), speed, std::min(100, std::max(timeShare, byteShare)));
}

void DownloadTest::requestFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        endTest(0, velomira::util::NetworkPolicy::errorText(reply));
        return;
    }
    endTest(speedInKbPerSecond(std::max(m_maxBytes, reply->bytesAvailable()), getMillisecondsSinceStart(reply->request())),
            {});
}

void DownloadTest::endTest(int speed, const QString& error)
{
    if (m_ended)
        return;
    m_ended = true;
    if (!error.isEmpty())
        qCWarning(lcNet).noquote() << "Download test for" << velomira::model::downloadRegionName(m_server.region())
                                   << "ended early:" << error;
    if (m_reply)
        m_reply->abort();
    emit finished(m_server.region(), speed);
}

} // namespace velomira::video
