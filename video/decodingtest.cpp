#include "video/decodingtest.h"

#include "util/logging.h"
#include "util/net/networkpolicy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVideoSink>

#include <algorithm>

namespace velomira::video {

namespace {
constexpr auto TEST_VIDEO_PATH = "/downloadvideotest/decodingtest.mp4";
} // namespace


DecodingTestVideoReader::DecodingTestVideoReader(QObject* parent)
    : GenericVideoReader(false, parent)
{
}

int DecodingTestVideoReader::framesPerSecond(qint64 frames, qint64 elapsedMs)
{
    if (elapsedMs <= 0 || frames <= 0)
        return 0;
    return int(frames * 1000 / elapsedMs);
}

void DecodingTestVideoReader::startTest(const QUrl& videoUrl)
{
    QMetaObject::invokeMethod(this, "runTest", Qt::QueuedConnection, Q_ARG(QUrl, videoUrl));
}

void DecodingTestVideoReader::dropPlayer()
{
    if (m_progressTimer) {
        m_progressTimer->stop();
        m_progressTimer->deleteLater();
        m_progressTimer = nullptr;
    }
    if (m_player) {
        m_player->stop();
        m_player->deleteLater();
        m_player = nullptr;
    }
    if (m_sink) {
        m_sink->deleteLater();
        m_sink = nullptr;
    }
}

void DecodingTestVideoReader::runTest(QUrl videoUrl)
{
    qCDebug(lcVideo) << "[decoding-test] starting test for" << videoUrl;
    dropPlayer();
    m_windowOpen = false;
    m_frameCount = 0;
    m_concluded = false;
    m_stopwatch.invalidate();
    const int run = ++m_run;

    m_sink = new QVideoSink(this);
    m_player = new QMediaPlayer(this);
    m_player->setVideoSink(m_sink);
    m_player->setPlaybackRate(PLAYBACK_RATE);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &DecodingTestVideoReader::onVideoFrameChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) { onMediaStatusChanged(int(status)); });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) { onPlayerError(int(error), text); });
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(PROGRESS_INTERVAL_MS);
    connect(m_progressTimer, &QTimer::timeout, this, &DecodingTestVideoReader::onProgressTick);

    m_player->setSource(videoUrl);
    // A source that fails at once concludes the run inside setSource().
    if (m_concluded)
        return;
    m_player->play();
    // The back-end keeps a rate set before the media loaded without passing
    // it on; setting it anew reaches the playing media.
    m_player->setPlaybackRate(1.0);
    m_player->setPlaybackRate(PLAYBACK_RATE);
    QTimer::singleShot(LONGEST_RUN_MS, Qt::CoarseTimer, this, [this, run] {
        // A later run has its own limit.
        if (run != m_run || m_concluded)
            return;
        qCDebug(lcVideo) << "[decoding-test] max duration reached -- concluding";
        concludeTest();
    });
}

void DecodingTestVideoReader::onMediaStatusChanged(int status)
{
    const auto mediaStatus = QMediaPlayer::MediaStatus(status);
    qCDebug(lcVideo) << "[decoding-test] media status:" << mediaStatus;
    switch (mediaStatus) {
    case QMediaPlayer::BufferedMedia:
        if (!m_windowOpen) {
            m_windowOpen = true;
            m_frameCount = 0;
            m_stopwatch.start();
            if (m_progressTimer)
                m_progressTimer->start();
            qCDebug(lcVideo) << "[decoding-test] measurement window opened";
        }
        break;
    case QMediaPlayer::EndOfMedia:
        if (!m_concluded) {
            qCDebug(lcVideo) << "[decoding-test] end of media -- concluding";
            concludeTest();
        }
        break;
    case QMediaPlayer::InvalidMedia:
        qCWarning(lcVideo) << "[decoding-test] invalid media -- concluding with 0 fps";
        if (!m_concluded)
            concludeTest();
        break;
    default:
        break;
    }
}

void DecodingTestVideoReader::onVideoFrameChanged(QVideoFrame frame)
{
    if (m_windowOpen && frame.isValid())
        ++m_frameCount;
}

void DecodingTestVideoReader::onProgressTick()
{
    if (!m_windowOpen || m_concluded || !m_player)
        return;
    const qint64 elapsed = m_stopwatch.elapsed();
    if (elapsed <= 0)
        return;
    const int fps = int(m_frameCount * 1000 / elapsed);
    const qint64 duration = m_player->duration();
    if (duration <= 0) {
        emit framesPerSecondUpdate(fps, 0);
        return;
    }
    emit framesPerSecondUpdate(fps, int(std::clamp<qint64>(m_player->position() * 100 / duration, 0, 100)));
}

void DecodingTestVideoReader::onPlayerError(int error, QString message)
{
    qCWarning(lcVideo) << "[decoding-test] player error" << error << ":" << message;
    if (!m_concluded)
        concludeTest();
}

void DecodingTestVideoReader::concludeTest()
{
    if (m_concluded)
        return;
    m_concluded = true;
    int result = 0;
    if (m_windowOpen) {
        const qint64 elapsed = m_stopwatch.elapsed();
        result = framesPerSecond(m_frameCount, elapsed);
        qCDebug(lcVideo) << "[decoding-test] result:" << m_frameCount << "frames in" << elapsed << "ms ->" << result
                         << "fps" << "(playback rate" << PLAYBACK_RATE << ")";
    } else {
        qCDebug(lcVideo) << "[decoding-test] concluded without ever reaching BufferedMedia" << "-- reporting 0 fps";
    }
    dropPlayer();
    emit testReady(result);
}


using velomira::video::DecodingTestVideoReader;

DecodingTest::DecodingTest(const DownloadServer& server, QObject* parent)
    : QObject(parent)
    , m_testFileUrl(server.urlWithPath(QString::fromLatin1(TEST_VIDEO_PATH)))
{
    startWorker();
}

void DecodingTest::startWorker()
{
    m_thread = new QThread;
    m_reader = new DecodingTestVideoReader;
    m_thread->start();
    m_reader->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    connect(m_reader, &DecodingTestVideoReader::testReady, this, &DecodingTest::onReaderReady);
    connect(m_reader, &DecodingTestVideoReader::framesPerSecondUpdate, this, &DecodingTest::testBusy);
}

void DecodingTest::stopWorker()
{
    // The thread flushes deferred deletes as it ends.
    connect(m_thread, &QThread::finished, m_reader.data(), &QObject::deleteLater);
    m_reader = nullptr;
    m_thread->quit();
    m_thread = nullptr;
}

DecodingTest::~DecodingTest()
{
    // A run that never reached its result still has a reader and a thread.
    if (m_reader && !m_finished)
        stopWorker();
}

void DecodingTest::onReaderReady(int framesPerSecond)
{
    if (framesPerSecond == 0 && !m_downloadedThisRun && !m_testFileUrl.isEmpty()) {
        // A file left by an earlier run may be damaged; a fresh copy gets one more try.
        qCDebug(lcVideo) << "Decoding test gave 0 fps on a kept file; downloading it again";
        QFile::remove(decodingTestFilePath());
        downloadTestFile();
        return;
    }
    m_finished = true;
    stopWorker();
    emit testReady(framesPerSecond);
}

QString DecodingTest::decodingTestFilePath() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
        + QStringLiteral("Velomira/DecodingTest");
    if (!QDir().mkpath(folder))
        qCDebug(lcVideo) << "Unable to create directory" << QFileInfo(folder).absoluteFilePath();
    return QDir(folder).filePath(QFileInfo(QString::fromLatin1(TEST_VIDEO_PATH)).fileName());
}

bool DecodingTest::decodingTestFileExists() const
{
    return QFileInfo::exists(decodingTestFilePath());
}

void DecodingTest::startTest()
{
    if (decodingTestFileExists())
        doDecodingTest();
    else
        downloadTestFile();
}

void DecodingTest::downloadTestFile()
{
    m_downloadedThisRun = true;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    if (m_testFileUrl.isEmpty()) {
        emit testFailed(QStringLiteral("Unable to download test file"));
        return;
    }
    QNetworkReply* reply = velomira::util::NetworkPolicy().get(*m_network, QNetworkRequest(m_testFileUrl));
    qCDebug(lcVideo) << "Downloading decoding test file";
    emit downloadingTestFile();
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 399)
            ? reply->readAll()
            : QByteArray();
        if (body.isEmpty()) {
            emit testFailed(QStringLiteral("Unable to download test file"));
            return;
        }
        // A length the server announced must match: a cut-off transfer is not a test video.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() != body.size()) {
            qCWarning(lcVideo) << "Decoding test file arrived with" << body.size() << "of" << announced.toLongLong()
                               << "bytes";
            emit testFailed(QStringLiteral("Unable to download test file"));
            return;
        }
        qCDebug(lcVideo) << "Download decoding test file successful";
        const QString path = decodingTestFilePath();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            qCWarning(lcVideo) << "Cannot open decoding test file" << path << "for writing:" << file.errorString();
            emit testFailed(QStringLiteral("Unable to save downloaded test file"));
            return;
        }
        const qint64 written = file.write(body);
        if (written != body.size() || !file.commit() || QFileInfo(path).size() != body.size()) {
            qCWarning(lcVideo) << "Cannot write decoding test file" << path << ":" << file.errorString();
            file.cancelWriting();
            QFile::remove(path);
            emit testFailed(QStringLiteral("Unable to save downloaded test file"));
            return;
        }
        QTimer::singleShot(0, this, &DecodingTest::doDecodingTest);
    });
}

void DecodingTest::doDecodingTest()
{
    if (m_reader)
        m_reader->startTest(QUrl::fromLocalFile(decodingTestFilePath()));
}

} // namespace velomira::video
