/*
 * Checks how video files are probed for frame rate, frame count and codec, and how files that
 * cannot be read are remembered in a JSON list on disk. One short numbered video, made once,
 * serves as the readable sample, and copies of a garbage file serve as unreadable ones. Before
 * each test both the list file and its in-memory state are cleared, so a test that needs a list
 * makes one through a failed lookup or writes the JSON by hand.
 */
#include "tests/support/testenvironment.h"
#include "tests/support/video/mediafixtures.h"
#include "video/videoinforeader.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

#include <thread>
#include <vector>

using velomira::model::VideoInformation;

using velomira::test::MediaFixtures;
using velomira::video::VideoInfoReader;

class TestVideoInfoReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void frameCount_data();
    void frameCount();
    void remoteAddressIsNotProbed();
    void readsFrameRateFrameCountAndCodec();
    void unreadableFileIsRememberedAndSkipped();
    void replacedFileIsProbedAgainAndUnlisted();
    void listOfAnotherVersionIsRead();
    void listNumbersOutOfRangeMatchNoFile_data();
    void listNumbersOutOfRangeMatchNoFile();
    void probesFromManyThreadsAtOnce();

private:
    static QString listPath();
    static QJsonObject listEntries();

    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    QString m_video;
};

void TestVideoInfoReader::initTestCase()
{
    m_env = std::make_unique<velomira::test::TestEnvironment>();
    m_video = MediaFixtures::numberedVideo(4, 25, QSize(160, 120));
    QVERIFY(!m_video.isEmpty());
}

void TestVideoInfoReader::init()
{
    // Both halves have to go: the file alone would leave remembered entries in memory, and the
    // memory alone would let the next lookup read an earlier test's file back.
    QFile::remove(listPath());
    VideoInfoReader::resetUnreadableListForTesting();
}

QString TestVideoInfoReader::listPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/cache/unreadable_videos.json");
}

QJsonObject TestVideoInfoReader::listEntries()
{
    // A missing file gives an empty object, and so does malformed JSON, so callers see "no
    // entries" in both cases. Tests that care about the file itself check its existence
    // separately.
    QFile file(listPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toObject();
}

void TestVideoInfoReader::frameCount_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("frames");
    // 25 × 10999 / 1000 is 274.975 and must give 274, not 275. The later rows expect -1 for an
    // unknown count; the 64-bit row would come to about 1.9e22 frames, beyond the 9.2e18 a qint64
    // can hold.
    QTest::newRow("cut toward zero") << 25.0 << qint64(10999) << qint64(274);
    QTest::newRow("29.97") << 29.97 << qint64(60000) << qint64(1798);
    QTest::newRow("no frame rate") << 0.0 << qint64(10000) << qint64(-1);
    QTest::newRow("no duration") << 25.0 << qint64(0) << qint64(-1);
    QTest::newRow("more frames than 64 bits count") << 2147483647.0 << qint64(9000000000000000) << qint64(-1);
    QTest::newRow("rate not a number") << std::nan("") << qint64(10000) << qint64(-1);
}

void TestVideoInfoReader::frameCount()
{
    QFETCH(double, fps);
    QFETCH(qint64, ms);
    QFETCH(qint64, frames);
    QCOMPARE(VideoInfoReader::frameCountFor(fps, ms), frames);
}

void TestVideoInfoReader::remoteAddressIsNotProbed()
{
    const QUrl url(QStringLiteral("https://cdn.example.org/video.mp4"));
    const VideoInformation info = VideoInfoReader::lookup(url);
    QCOMPARE(info, VideoInformation::createPartialVideoInformation(url));
    QVERIFY(!QFile::exists(listPath()));
}

void TestVideoInfoReader::readsFrameRateFrameCountAndCodec()
{
    const QUrl url = QUrl::fromLocalFile(m_video);
    const VideoInformation info = VideoInfoReader::lookup(url);
    QCOMPARE(info.videoUrl(), url);
    QCOMPARE(info.frameRate(), 25.0);
    QCOMPARE(info.frameCount(), 100);
    QCOMPARE(info.codec(), QStringLiteral("H264"));
    QCOMPARE(info.fileSize(), QFileInfo(m_video).size());
    QCOMPARE(info.source(), VideoInformation::LOCAL_FILE);
    QVERIFY(!QFile::exists(listPath())); // a readable file is never written down
}

void TestVideoInfoReader::unreadableFileIsRememberedAndSkipped()
{
    const QString broken = m_env->filePath(QStringLiteral("broken.mp4"));
    QVERIFY(QFile::copy(MediaFixtures::garbageFile(), broken));
    const QUrl url = QUrl::fromLocalFile(broken);

    QCOMPARE(VideoInfoReader::lookup(url), VideoInformation::createPartialVideoInformation(url));
    const QJsonObject entry = listEntries().value(broken).toObject();
    // JSON numbers are doubles here. File sizes and millisecond timestamps of this magnitude stay
    // far below 2^53, so the conversion back to qint64 is exact.
    QCOMPARE(qint64(entry.value(QStringLiteral("size")).toDouble()), QFileInfo(broken).size());
    QCOMPARE(qint64(entry.value(QStringLiteral("mtime")).toDouble()),
             QFileInfo(broken).lastModified().toMSecsSinceEpoch());

    // A fresh process reads the list back and skips the file.
    VideoInfoReader::resetUnreadableListForTesting();
    // The skipped file still gets its size filled in; just the values that need probing keep their
    // "unknown" defaults.
    const VideoInformation skipped = VideoInfoReader::lookup(url);
    QCOMPARE(skipped.frameRate(), 0.0);
    QCOMPARE(skipped.frameCount(), -1);
    QCOMPARE(skipped.codec(), VideoInformation::UNKNOWN_CODEC);
    QCOMPARE(skipped.fileSize(), QFileInfo(broken).size());
}

void TestVideoInfoReader::replacedFileIsProbedAgainAndUnlisted()
{
    const QString path = m_env->filePath(QStringLiteral("replaced.mp4"));
    // QFile::copy refuses to overwrite, so any earlier file has to be removed first. The same
    // holds for the swap below.
    QFile::remove(path);
    QVERIFY(QFile::copy(MediaFixtures::garbageFile(), path));
    const QUrl url = QUrl::fromLocalFile(path);
    QVERIFY(!VideoInfoReader::lookup(url).frameRate());
    QVERIFY(listEntries().contains(path));

    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(m_video, path));
    // The in-memory list is deliberately not reset here: the entry made for the garbage file is
    // still known, but no longer fits the file now at that path, so the lookup must probe again.
    const VideoInformation info = VideoInfoReader::lookup(url);
    QCOMPARE(info.frameRate(), 25.0);
    QVERIFY(QFile::exists(listPath()));
    QVERIFY(!listEntries().contains(path));
}

void TestVideoInfoReader::listOfAnotherVersionIsRead()
{
    const QUrl url = QUrl::fromLocalFile(m_video);
    const QFileInfo info(m_video);
    QDir().mkpath(QFileInfo(listPath()).absolutePath());
    QFile file(listPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The entry carries the real size and timestamp of a perfectly readable video. A frame count
    // of -1 can then only come from the list being honoured despite its version 7; a probe would
    // have given 100.
    const QJsonObject entry{{QStringLiteral("size"), double(info.size())},
                            {QStringLiteral("mtime"), double(info.lastModified().toMSecsSinceEpoch())}};
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), 7},
                                         {QStringLiteral("entries"), QJsonObject{{m_video, entry}}}})
                   .toJson());
    file.close();
    QCOMPARE(VideoInfoReader::lookup(url).frameCount(), -1);
}

void TestVideoInfoReader::listNumbersOutOfRangeMatchNoFile_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<bool>("refused");
    // The second column says whether reading the list must also log a warning that starts with
    // "Refusing size ".
    QTest::newRow("1e17") << QByteArray("1e17") << false;
    QTest::newRow("-5") << QByteArray("-5") << false;
    QTest::newRow("1e300") << QByteArray("1e300") << true;
    QTest::newRow("1.5") << QByteArray("1.5") << false;
    QTest::newRow("near the 64-bit limit") << QByteArray("9223372036854775807") << false;
    QTest::newRow("2^64") << QByteArray("18446744073709551616") << true;
}

// A listed size that is no file's size never makes a readable video skipped.
void TestVideoInfoReader::listNumbersOutOfRangeMatchNoFile()
{
    QFETCH(QByteArray, size);
    QFETCH(bool, refused);
    QDir().mkpath(QFileInfo(listPath()).absolutePath());
    QFile file(listPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    const qint64 mtime = QFileInfo(m_video).lastModified().toMSecsSinceEpoch();
    // Written as raw text so that forms such as 1e17 or 2^64 reach the parser exactly as given.
    // The timestamp is the video's true one, which leaves the size as the sole reason for the
    // entry not to match.
    file.write(R"({"version":1,"entries":{")" + m_video.toUtf8() + R"(":{"size":)" + size + R"(,"mtime":)"
               + QByteArray::number(mtime) + "}}}");
    file.close();
    // This must be set up before the lookup. It also acts as a check, since Qt Test fails a test
    // whose expected message does not arrive.
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Refusing size "));
    QCOMPARE(VideoInfoReader::lookup(QUrl::fromLocalFile(m_video)).frameCount(), 100);
}

void TestVideoInfoReader::probesFromManyThreadsAtOnce()
{
    const QUrl good = QUrl::fromLocalFile(m_video);
    const QString broken = m_env->filePath(QStringLiteral("threads-broken.mp4"));
    QFile::remove(broken);
    QVERIFY(QFile::copy(MediaFixtures::garbageFile(), broken));
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates; no lock is needed. Even indexes look up the good video, odd ones the broken
    // one.
    std::vector<VideoInformation> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, i, good, broken] {
            results[i] = VideoInfoReader::lookup(i % 2 ? QUrl::fromLocalFile(broken) : good);
        });
    for (auto& t : threads)
        t.join();
    // Results are read after all joins, on the test's own thread.
    for (int i = 0; i < 8; i += 2)
        QCOMPARE(results[i].frameCount(), 100);
    QVERIFY(listEntries().contains(broken));
}

QTEST_GUILESS_MAIN(TestVideoInfoReader)
#include "tst_videoinforeader.moc"
