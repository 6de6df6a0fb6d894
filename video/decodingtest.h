#pragma once

#include "video/downloadtest.h"
#include "video/genericvideoreader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>

class QMediaPlayer;
class QNetworkAccessManager;
class QThread;
class QTimer;
class QVideoSink;

namespace velomira::video {


// Plays a video at three times its speed on the thread it lives on and counts
// the frames delivered in the measurement window.
class DecodingTestVideoReader : public GenericVideoReader
{
    Q_OBJECT
public:
    explicit DecodingTestVideoReader(QObject* parent = nullptr);

    // Any thread.
    void startTest(const QUrl& videoUrl);

    static constexpr double PLAYBACK_RATE = 3.0;
    static constexpr int PROGRESS_INTERVAL_MS = 500;
    static constexpr int LONGEST_RUN_MS = 10000;

    // The frames per second of a count over a window; 0 without either.
    static int framesPerSecond(qint64 frames, qint64 elapsedMs);

signals:
    void framesPerSecondUpdate(int framesPerSecond, int percentage);
    void testReady(int framesPerSecond);

private slots:
    void runTest(QUrl videoUrl);
    void onVideoFrameChanged(QVideoFrame frame);
    void onMediaStatusChanged(int status);
    void onPlayerError(int error, QString message);
    void onProgressTick();

private:
    void concludeTest();
    void dropPlayer();

    qint64 m_frameCount = 0;
    QMediaPlayer* m_player = nullptr;
    QVideoSink* m_sink = nullptr;
    QTimer* m_progressTimer = nullptr;
    QElapsedTimer m_stopwatch;
    bool m_windowOpen = false;
    bool m_concluded = false;
    int m_run = 0;
};


// Measures how many frames per second this computer decodes from a reference
// video played at three times its speed. The video is fetched once from the
// download server and kept under "Velomira/DecodingTest" in the documents
// folder. One object serves one run.
class DecodingTest : public QObject
{
    Q_OBJECT
public:
    DecodingTest(const DownloadServer& server, QObject* parent = nullptr);
    ~DecodingTest() override;

    QString decodingTestFilePath() const;

public slots:
    void startTest();

signals:
    void testBusy(int framesPerSecond, int percentageReady);
    void testReady(int framesPerSecond);
    void testFailed(QString errorString);
    void downloadingTestFile();

private:
    bool decodingTestFileExists() const;
    void downloadTestFile();
    void doDecodingTest();
    void onReaderReady(int framesPerSecond);
    void startWorker();
    void stopWorker();

    QThread* m_thread = nullptr;
    QPointer<velomira::video::DecodingTestVideoReader> m_reader; // lives on m_thread
    QUrl m_testFileUrl;
    QNetworkAccessManager* m_network = nullptr;
    bool m_downloadedThisRun = false;
    bool m_finished = false;
};

} // namespace velomira::video
