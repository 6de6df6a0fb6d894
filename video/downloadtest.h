#pragma once

#include "model/videoinformation.h"
#include "network/downloadserver.h"

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class TestDownloadTest;

namespace velomira::video {

using velomira::network::DownloadServer;

// Measures how fast this computer downloads from one server: at most about
// 15 s of the test file. Used once; finished() comes exactly once.
class DownloadTest : public QObject
{
    Q_OBJECT
public:
    DownloadTest(const DownloadServer& server, QObject* parent = nullptr);

    // kbit/s from bytes and milliseconds, as the dialog shows them.
    static int speedInKbPerSecond(qint64 bytes, qint64 elapsedMs);

public slots:
    void startTest();

signals:
    void progress(velomira::model::DownloadRegion downloadRegion, int speedInKbPerSecond, int progressPercent);
    void finished(velomira::model::DownloadRegion downloadRegion, int speedInKbPerSecond);

private slots:
    void requestFinished();
    void requestDownloadProgress(qlonglong bytesReceived, qlonglong totalBytes);

private:
    friend class ::TestDownloadTest;
    void handleProgress(qint64 bytesReceived, qint64 totalBytes, qint64 elapsedMs);
    void endTest(int speed, const QString& error);
    qint64 getMillisecondsSinceStart(const QNetworkRequest& request) const;

    DownloadServer m_server;
    qint64 m_maxBytes = 0;
    int m_lastSpeed = 0;
    bool m_ended = false;
    QPointer<QNetworkReply> m_reply;
    QNetworkAccessManager* m_network;
};

} // namespace velomira::video

