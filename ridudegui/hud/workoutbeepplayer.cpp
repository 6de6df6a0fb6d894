/*
 * Plays two short beeps through an output that stays open and is fed silence between them, so a
 * beep does not wait for a device to start. The player posts activation to a worker on the audio
 * thread, which loads the WAVE data, opens a QAudioSink and lets it pull from the shared feed.
 * playLow and playHigh bypass the worker: they swap the feed's current sound under its mutex, and
 * do nothing while the player is inactive. A sink stopped by an error is reopened after a delay, a
 * limited number of times per activation.
 */
#include "ridudegui/hud/workoutbeepplayer.h"

#include "util/logging.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

#include <cstring>

namespace velomira::ridudegui {

namespace {
const QString LOW_BEEP = QStringLiteral(":/qt/qml/velomira/ridudegui/low-beep.wav");
const QString HIGH_BEEP = QStringLiteral(":/qt/qml/velomira/ridudegui/high-beep.wav");
constexpr qint64 BUFFER_US = 60000;
constexpr int MAX_REOPEN_ATTEMPTS = 3;
constexpr int REOPEN_DELAY_MS = 1000;
// So that the output in pull mode never runs dry and never falls idle.
constexpr qint64 ALWAYS_AVAILABLE = 1048576;

quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The format is invalid until the beeps are loaded; 1 then keeps the modulo in readData from
// dividing by zero.
int frameSize(const QAudioFormat& format)
{
    return format.isValid() ? format.bytesPerFrame() : 1;
}
} // namespace

std::optional<WaveClip> readWaveFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcQml) << "BEEP-SINK cannot open" << path;
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        qCWarning(lcQml) << "BEEP-SINK not a WAVE file" << path;
        return std::nullopt;
    }
    quint16 tag = 0, channels = 0, bits = 0;
    quint32 rate = 0;
    QByteArray samples;
    qint64 offset = 12;
    while (offset + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(offset, 4);
        const qint64 size = u32(bytes, offset + 4);
        const qint64 body = offset + 8;
        // A chunk that claims more bytes than remain ends the walk, so a file whose only data
        // chunk is cut off has no samples and is refused below.
        if (body + size > bytes.size())
            break;
        if (id == "fmt " && size >= 16) {
            tag = u16(bytes, body);
            channels = u16(bytes, body + 2);
            rate = u32(bytes, body + 4);
            bits = u16(bytes, body + 14);
        } else if (id == "data") {
            samples = bytes.mid(body, size);
        }
        // Chunks start at even offsets. With a body at 44 and a size of 5, the next chunk is at 44
        // + 5 + 1 = 50.
        offset = body + size + (size & 1);
    }
    if ((tag != 1 && tag != 0xFFFE) || bits != 16 || channels == 0 || rate == 0 || samples.isEmpty()) {
        qCWarning(lcQml) << "BEEP-SINK unsupported WAVE" << path << "tag" << tag << "bits" << bits << "channels"
                         << channels << "rate" << rate << "bytes" << samples.size();
        return std::nullopt;
    }
    WaveClip clip;
    clip.format.setSampleFormat(QAudioFormat::Int16);
    clip.format.setChannelCount(channels);
    clip.format.setSampleRate(int(rate));
    const int frame = 2 * channels;
    // A cut frame at the end is dropped: for stereo, 1003 bytes become 1000. The feed would
    // otherwise complete it with zero bytes into a false sample.
    clip.pcm = samples.left(samples.size() - samples.size() % frame);
    return clip;
}

WorkoutBeepFeed::WorkoutBeepFeed(QString lowPath, QString highPath)
    : m_lowPath(std::move(lowPath)), m_highPath(std::move(highPath))
{
}

qint64 WorkoutBeepFeed::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + ALWAYS_AVAILABLE;
}

// Members are set only after both files parse and agree, so a failure leaves the feed unloaded and
// the next opening of the sink tries again. The formats must match because one sink, opened with
// one format, plays both.
bool WorkoutBeepFeed::loadBeeps()
{
    QMutexLocker lock(&m_mutex);
    if (m_loaded)
        return true;
    const std::optional<WaveClip> low = readWaveFile(m_lowPath);
    if (!low)
        return false;
    const std::optional<WaveClip> high = readWaveFile(m_highPath);
    if (!high)
        return false;
    if (low->format.sampleRate() != high->format.sampleRate()
        || low->format.channelCount() != high->format.channelCount()
        || low->format.sampleFormat() != high->format.sampleFormat()) {
        qCWarning(lcQml) << "BEEP-SINK beeps have different formats:" << low->format << high->format;
        return false;
    }
    m_format = low->format;
    m_low = low->pcm;
    m_high = high->pcm;
    m_loaded = true;
    return true;
}

QAudioFormat WorkoutBeepFeed::format() const
{
    QMutexLocker lock(&m_mutex);
    return m_format;
}

// Cuts off a beep still sounding and starts from the first byte. The assignment shares the loaded
// bytes instead of copying them, so the lock is held briefly. Before loading, m_low is empty and
// the result is silence.
void WorkoutBeepFeed::startLow()
{
    QMutexLocker lock(&m_mutex);
    m_current = m_low;
    m_position = 0;
}

void WorkoutBeepFeed::startHigh()
{
    QMutexLocker lock(&m_mutex);
    m_current = m_high;
    m_position = 0;
}

// Fills the request with the rest of the beep and then zeros, which are silence in signed 16-bit
// PCM. With 4-byte frames, a request of 4098 and 1000 bytes left, it copies 1000, clears 3096 and
// returns 4096. Whole frames keep the channels in step from one pull to the next.
qint64 WorkoutBeepFeed::readData(char* data, qint64 maxSize)
{
    QMutexLocker lock(&m_mutex);
    const qint64 wanted = maxSize - maxSize % frameSize(m_format);
    if (wanted <= 0)
        return 0;
    const qint64 beep = std::clamp<qint64>(m_current.size() - m_position, 0, wanted);
    if (beep > 0)
        std::memcpy(data, m_current.constData() + m_position, size_t(beep));
    m_position += beep;
    std::memset(data + beep, 0, size_t(wanted - beep));
    return wanted;
}

// Lives on the audio thread and does all the audio work there.
class WorkoutBeepSinkWorker : public QObject
{
public:
    explicit WorkoutBeepSinkWorker(std::shared_ptr<WorkoutBeepFeed> feed) : m_feed(std::move(feed)) {}
    ~WorkoutBeepSinkWorker() override
    {
        m_active = false;
        closeSink();
    }

    void setActive(bool active)
    {
        m_active = active;
        if (active) {
            m_reopenAttempts = 0;
            openSink();
        } else {
            closeSink();
        }
    }

private:
    void openSink()
    {
        // The delayed reopen can fire after setActive(false); m_active then keeps the device
        // closed.
        if (m_sink || !m_active)
            return;
        QElapsedTimer elapsed;
        elapsed.start();
        if (!m_feed->loadBeeps()) {
            qCWarning(lcQml) << "BEEP-SINK beeps not loaded; workout beeps are off this ride";
            return;
        }
        const QAudioFormat format = m_feed->format();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            qCWarning(lcQml) << "BEEP-SINK no audio output device";
            return;
        }
        if (!device.isFormatSupported(format)) {
            qCWarning(lcQml) << "BEEP-SINK" << device.description() << "reports format unsupported, trying anyway:"
                             << format;
        }
        m_sink = new QAudioSink(device, format, this);
        // Has to precede start. A new beep waits behind what is already buffered, so the request
        // is for 60 ms only: 11520 bytes at 48000 Hz in stereo.
        m_sink->setBufferSize(format.bytesForDuration(BUFFER_US));
        connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) { onSinkStateChanged(state); });
        // Unbuffered, because QIODevice would otherwise read ahead and hold silence that delays a
        // beep swapped in meanwhile.
        if (!m_feed->isOpen())
            m_feed->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        m_sink->start(m_feed.get());
        qCInfo(lcQml) << "BEEP-SINK opened in" << elapsed.elapsed() << "ms on" << device.description() << "|"
                      << format.sampleRate() << "Hz" << format.channelCount() << "ch | buffer" << m_sink->bufferSize()
                      << "bytes | state" << m_sink->state() << "error" << m_sink->error();
    }

    void closeSink()
    {
        if (!m_sink)
            return;
        QElapsedTimer elapsed;
        elapsed.start();
        // Comes before stop, whose state change would otherwise call back into this worker while
        // the sink is being taken down.
        disconnect(m_sink, nullptr, this, nullptr);
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
        m_feed->close();
        qCInfo(lcQml) << "BEEP-SINK closed in" << elapsed.elapsed() << "ms";
    }

    void onSinkStateChanged(QAudio::State state)
    {
        const QAudio::Error error = m_sink ? m_sink->error() : QAudio::NoError;
        qCInfo(lcQml) << "BEEP-SINK state" << state << "error" << error;
        if (state != QAudio::StoppedState || error == QAudio::NoError || !m_active)
            return;
        if (m_reopenAttempts < MAX_REOPEN_ATTEMPTS) {
            ++m_reopenAttempts;
            // The delay also lets this signal return first: closeSink deletes the sink, which must
            // not happen inside the sink's own signal.
            QTimer::singleShot(REOPEN_DELAY_MS, this, [this] {
                closeSink();
                openSink();
            });
        } else {
            qCWarning(lcQml) << "BEEP-SINK giving up after" << m_reopenAttempts
                             << "reopen attempts; workout beeps are off this ride";
        }
    }

    // Shared with the player, so the feed stays alive when the player goes and leaves a hanging
    // audio thread behind.
    std::shared_ptr<WorkoutBeepFeed> m_feed;
    QAudioSink* m_sink = nullptr;
    bool m_active = false;
    int m_reopenAttempts = 0;
};

WorkoutBeepPlayer::WorkoutBeepPlayer(QObject* parent) : WorkoutBeepPlayer(LOW_BEEP, HIGH_BEEP, parent) {}

WorkoutBeepPlayer::WorkoutBeepPlayer(const QString& lowPath, const QString& highPath, QObject* parent)
    : QObject(parent)
    , m_feed(std::make_shared<WorkoutBeepFeed>(lowPath, highPath))
    , m_audioThread(std::make_unique<QThread>())
    , m_worker(new WorkoutBeepSinkWorker(m_feed))
{
    m_audioThread->setObjectName(QStringLiteral("WorkoutBeepAudio"));
    // moveToThread refuses an object with a parent, so the worker is made without one. Its
    // deletion hangs on finished instead, which runs the destructor, and closeSink with it, on the
    // audio thread.
    m_worker->moveToThread(m_audioThread.get());
    connect(m_audioThread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_audioThread->start(QThread::InheritPriority);
}

WorkoutBeepPlayer::~WorkoutBeepPlayer()
{
    m_audioThread->quit();
    // An audio system that hangs must not hold the application at exit: the
    // thread is then left to end on its own, its object with it.
    if (!m_audioThread->wait(THREAD_STOP_TIMEOUT_MS)) {
        qCWarning(lcQml) << "BEEP-SINK audio thread did not stop within" << THREAD_STOP_TIMEOUT_MS
                         << "ms; leaving it behind";
        // Destroying a QThread that still runs aborts the program, so the unique_ptr has to give
        // it up.
        QThread* thread = m_audioThread.release();
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
}

void WorkoutBeepPlayer::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    WorkoutBeepSinkWorker* worker = m_worker;
    // Returns before the device is open, so active means requested, not sounding. The worker keeps
    // its own m_active, which spares a lock between the threads.
    QMetaObject::invokeMethod(worker, [worker, active] { worker->setActive(active); }, Qt::QueuedConnection);
    emit activeChanged();
}

void WorkoutBeepPlayer::playLow()
{
    if (!m_active)
        return;
    m_feed->startLow();
    qCInfo(lcQml) << "BEEP low";
}

void WorkoutBeepPlayer::playHigh()
{
    if (!m_active)
        return;
    m_feed->startHigh();
    qCInfo(lcQml) << "BEEP high";
}

} // namespace velomira::ridudegui
