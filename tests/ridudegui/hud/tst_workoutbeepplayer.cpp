/*
 * Tests workout beeps in three layers: reading WAVE files, feeding their samples to an audio
 * stream, and the player that drives both. The helpers build WAVE files byte by byte, innermost
 * part first, and write them to a temporary directory from which the reader and the feed load
 * them. The feed is read directly, without an audio device, so its bytes can be compared exactly.
 * The player does its work on another thread, so its tests wait for log lines instead of return
 * values.
 */
#include "ridudegui/hud/workoutbeepplayer.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using velomira::ridudegui::readWaveFile;
using velomira::ridudegui::WorkoutBeepFeed;
using velomira::ridudegui::WorkoutBeepPlayer;

namespace {
// Collects log lines from every thread, for lines that arrive later from the audio thread.
class LogCapture
{
public:
    LogCapture()
    {
        // Set before the handler is installed, so that the first message already finds its
        // capture. The destructor goes the other way round: it restores the old handler, then
        // clears the pointer.
        s_instance = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_instance = nullptr;
    }
    bool contains(const QString& start) const
    {
        // Lines are appended from other threads while a test polls here, so reading takes the same
        // lock; the mutex is mutable because this method is const.
        QMutexLocker lock(&m_mutex);
        return std::any_of(m_lines.begin(), m_lines.end(), [&](const QString& line) { return line.startsWith(start); });
    }

private:
    // Qt takes a plain function pointer as its message handler, so this is static and finds its
    // object through s_instance. Only one capture can therefore exist at a time. Messages are
    // stored and not passed on to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (LogCapture* capture = s_instance) {
            QMutexLocker lock(&capture->m_mutex);
            capture->m_lines << message;
        }
    }

    static inline LogCapture* s_instance = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

QByteArray le16(quint16 value)
{
    // The bytes are written low byte first whatever the host's order: 0xFFFE becomes FE FF.
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
QByteArray chunk(const QByteArray& id, const QByteArray& body, bool pad = true)
{
    // The size field counts the body alone, without its padding. A 3-byte body gives size 3 but
    // takes 12 bytes in the file: 4 for the id, 4 for the size, 3 of body and 1 of padding. The id
    // has to be four characters, hence the trailing space in "fmt ".
    QByteArray bytes = id + le32(quint32(body.size())) + body;
    if (pad && body.size() % 2)
        bytes += '\0';
    return bytes;
}
QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    // The two derived fields are bytes per second and bytes per frame. For 48000 Hz, stereo, 16
    // bits they are 192000 and 4; the whole body is 16 bytes.
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) + le16(channels * bits / 8)
           + le16(bits);
}
QByteArray riff(const QByteArray& chunks)
{
    // The RIFF size leaves out its own 8-byte header but includes the 4 bytes of "WAVE". With 48
    // bytes of chunks it is 52, in a file of 60 bytes.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}
} // namespace

class TestWorkoutBeepPlayer : public QObject
{
    Q_OBJECT

private slots:
    void builtInBeepsAreReadable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("bytes");
        // At 192000 bytes per second, 38400 bytes last 0.2 s and the 115200 of the high beep 0.6
        // s.
        QTest::newRow("low") << ":/qt/qml/velomira/ridudegui/low-beep.wav" << 38400;
        QTest::newRow("high") << ":/qt/qml/velomira/ridudegui/high-beep.wav" << 115200;
    }

    void builtInBeepsAreReadable()
    {
        QFETCH(QString, path);
        QFETCH(int, bytes);
        const auto clip = readWaveFile(path);
        QVERIFY(clip);
        QCOMPARE(clip->pcm.size(), bytes);
        QCOMPARE(clip->format.sampleRate(), 48000);
        QCOMPARE(clip->format.channelCount(), 2);
        QCOMPARE(clip->format.sampleFormat(), QAudioFormat::Int16);
    }

    void waveReader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("bytes"); // -1: rejected
        QTest::addColumn<QString>("warning");
        const QByteArray stereo = chunk("fmt ", fmtBody(1, 2, 48000, 16));
        QTest::newRow("plain") << riff(stereo + chunk("data", QByteArray(16, 'x'))) << 16 << "";
        QTest::newRow("mono 44.1 kHz") << riff(chunk("fmt ", fmtBody(1, 1, 44100, 16)) + chunk("data", QByteArray(6, 'x')))
                                       << 6 << "";
        // The extensible tag is accepted like plain PCM, here even with a 16-byte body that has no
        // extension.
        QTest::newRow("extensible") << riff(chunk("fmt ", fmtBody(0xFFFE, 2, 48000, 16)) + chunk("data", QByteArray(8, 'x')))
                                    << 8 << "";
        // A stereo 16-bit frame is 4 bytes, so 10 bytes hold two whole frames and the last 2 are
        // dropped.
        QTest::newRow("partial frame dropped") << riff(stereo + chunk("data", QByteArray(10, 'x'))) << 8 << "";
        // A reader that skipped only the 3 body bytes of the odd chunk would look for the next id
        // one byte early and miss the data.
        QTest::newRow("odd chunk padded") << riff(stereo + chunk("LIST", QByteArray(3, 'y')) + chunk("data", QByteArray(4, 'x')))
                                          << 4 << "";
        QTest::newRow("8 bit") << riff(chunk("fmt ", fmtBody(1, 2, 48000, 8)) + chunk("data", QByteArray(4, 'x')))
                               << -1 << "BEEP-SINK unsupported WAVE";
        QTest::newRow("float") << riff(chunk("fmt ", fmtBody(3, 2, 48000, 16)) + chunk("data", QByteArray(4, 'x')))
                               << -1 << "BEEP-SINK unsupported WAVE";
        // The chunk announces 400 bytes but only 8 follow. The file is rejected as a whole instead
        // of being cut to what is there.
        QTest::newRow("data runs past the end") << riff(stereo + "data" + le32(400) + QByteArray(8, 'x')) << -1
                                                << "BEEP-SINK unsupported WAVE";
        // Damage after the data does no harm: the samples are already found when the chunk
        // claiming 99 bytes turns out to have none.
        QTest::newRow("data before a broken chunk") << riff(stereo + chunk("data", QByteArray(4, 'x')) + "junk" + le32(99))
                                                    << 4 << "";
        // Eight bytes are too few for a format, so the chunk is passed over and the data is left
        // without one.
        QTest::newRow("short fmt skipped") << riff(chunk("fmt ", QByteArray(8, '\0')) + chunk("data", QByteArray(4, 'x')))
                                           << -1 << "BEEP-SINK unsupported WAVE";
        QTest::newRow("too short") << QByteArray("RIFF") << -1 << "BEEP-SINK not a WAVE file";
        // The explicit length is needed because the literal contains zero bytes; without it the
        // array would end after "RIFF" and repeat the row above.
        QTest::newRow("not wave") << QByteArray("RIFF\0\0\0\0AVI LIST", 16) << -1 << "BEEP-SINK not a WAVE file";
    }

    void waveReader()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, bytes);
        QFETCH(QString, warning);
        const QString path = writeFile("beep.wav", file);
        // The expectation must be registered before the read. It also works as a check, since
        // QTest fails a test whose ignored message never arrives.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + QRegularExpression::escape(warning)));
        const auto clip = readWaveFile(path);
        QCOMPARE(clip.has_value(), bytes >= 0);
        if (clip)
            QCOMPARE(clip->pcm.size(), bytes);
    }

    void missingFileIsReported()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^BEEP-SINK cannot open"));
        QVERIFY(!readWaveFile(m_dir.filePath("nothing.wav")));
    }

    void feedAnswersInWholeFramesThenSilence_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("answered");
        // Beeps here have 4-byte frames, so a request for 3 bytes cannot hold one and gets
        // nothing, and 10 is cut to 8.
        QTest::newRow("less than a frame") << 3 << 0;
        QTest::newRow("cut to whole frames") << 10 << 8;
        QTest::newRow("whole frames") << 8 << 8;
    }

    void feedAnswersInWholeFramesThenSilence()
    {
        QFETCH(int, request);
        QFETCH(int, answered);
        WorkoutBeepFeed feed(beepFile("low.wav", 4, '\x11'), beepFile("high.wav", 8, '\x22'));
        QVERIFY(feed.loadBeeps());
        // Unbuffered, so that the sizes requested below reach the feed as they are; QIODevice
        // would otherwise read ahead in blocks of its own.
        QVERIFY(feed.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        // The feed claims at least 1 MiB available before any beep has started, because it can go
        // on with silence.
        QVERIFY(feed.bytesAvailable() >= 1048576);
        feed.startLow();
        // The low beep is one 4-byte frame, so an answer of 8 bytes is already half beep and half
        // silence. Where nothing was answered the beep is still unread, and the silence check
        // below would not apply.
        QCOMPARE(feed.read(request).size(), answered);
        if (answered == 0)
            return;
        // After the beep has ended only silence follows, still in full.
        const QByteArray silence = feed.read(8);
        QCOMPARE(silence, QByteArray(8, '\0'));
    }

    void aNewBeepCutsOffTheOneBeforeIt()
    {
        WorkoutBeepFeed feed(beepFile("low.wav", 4, '\x11'), beepFile("high.wav", 8, '\x22'));
        QVERIFY(feed.loadBeeps());
        QVERIFY(feed.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        feed.startLow();
        QCOMPARE(feed.read(4), QByteArray(4, '\x11'));
        feed.startHigh();
        // The 12 bytes are the high beep's two frames followed by one frame of silence; nothing of
        // the low beep appears.
        QCOMPARE(feed.read(12), QByteArray(8, '\x22') + QByteArray(4, '\0'));
    }

    void beepsOfDifferentFormatsAreRefused()
    {
        // Both files are readable on their own and differ only in sample rate, 44100 against
        // 48000, which is enough for loading to fail.
        const QString low = writeFile("low.wav", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", QByteArray(4, 'x'))));
        WorkoutBeepFeed feed(low, beepFile("high.wav", 8, '\x22'));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^BEEP-SINK beeps have different formats:"));
        QVERIFY(!feed.loadBeeps());
    }

    void inactivePlayerPlaysAndLogsNothing()
    {
        WorkoutBeepPlayer player;
        // From here on, any warning containing "BEEP" fails the test.
        QTest::failOnWarning(QRegularExpression("BEEP"));
        QVERIFY(!player.active());
        player.playLow();
        player.playHigh();
    }

    void switchingOnWithOrWithoutAudioDeviceGoesOn()
    {
        // Whatever this machine offers, an output or none, the player opens
        // it off the GUI thread, says which in its log and goes on.
        LogCapture log;
        // Declared after the log, so it is destroyed first and lines written during its shutdown
        // still find the capture.
        WorkoutBeepPlayer player;
        QSignalSpy changed(&player, &WorkoutBeepPlayer::activeChanged);
        player.setActive(true);
        player.setActive(true);
        // The second switch to the same state is silent.
        QCOMPARE(changed.count(), 1);
        player.playHigh();
        // The device is opened on the audio thread, so the line may come later; the macro keeps
        // the event loop running while it polls.
        QTRY_VERIFY(log.contains("BEEP-SINK no audio output device") || log.contains("BEEP-SINK opened in"));
        QVERIFY(log.contains("BEEP high"));
        player.setActive(false);
        QCOMPARE(changed.count(), 2);
    }

    void brokenBeepsSilenceOnlyTheBeeps()
    {
        LogCapture log;
        WorkoutBeepPlayer player(m_dir.filePath("missing-low.wav"), m_dir.filePath("missing-high.wav"));
        player.setActive(true);
        player.playLow();
        QTRY_VERIFY(log.contains("BEEP-SINK beeps not loaded; workout beeps are off this ride"));
        // Needs no wait of its own: the reader's complaint is logged before the line that reports
        // the beeps as not loaded.
        QVERIFY(log.contains("BEEP-SINK cannot open"));
        QVERIFY(!log.contains("BEEP-SINK opened in"));
    }

private:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        // Opening for writing truncates, so rows that reuse a name such as "beep.wav" replace the
        // earlier content. The file is flushed and closed when this object goes out of scope,
        // before the caller reads it.
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return file.fileName();
    }

    // A stereo 16-bit beep of `bytes` bytes of one repeated value.
    QString beepFile(const QString& name, int bytes, char value)
    {
        // The byte count should be a multiple of the 4-byte frame: 4 gives one frame, 8 gives two.
        return writeFile(name, riff(chunk("fmt ", fmtBody(1, 2, 48000, 16)) + chunk("data", QByteArray(bytes, value))));
    }

    velomira::test::TestEnvironment m_env;
    // One directory serves all tests of this object and is removed with it.
    QTemporaryDir m_dir;
};

// No window is needed, but the core application this macro creates is, for the event loop behind
// the waits.
QTEST_GUILESS_MAIN(TestWorkoutBeepPlayer)
#include "tst_workoutbeepplayer.moc"
