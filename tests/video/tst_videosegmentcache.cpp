/*
 * Exercises the on-disk segment cache against a real folder: how a URL becomes a file name, how
 * the space budget is worked out, how segments are stored encrypted and read back, and what
 * happens on damage, bad keys, eviction and a held lock. Tests build a VideoInformation with the
 * video() helper, store through saveToDiskCache and then check either the returned bytes or the
 * files themselves. A refused read shows up as an empty byte array, not as an error. The cache
 * folder is wiped before and after each test run, so no test can lean on files from another.
 */
#include "tests/support/testenvironment.h"
#include "tests/support/video/segmentdamage.h"
#include "video/cryptfileiodevice.h"
#include "video/videosegmentcache.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using velomira::model::VideoInformation;

using velomira::video::CryptFileIODevice;
using velomira::video::VideoSegmentCache;

namespace {

// The LL suffix makes the products 64-bit; a row such as 100 * kGiB would overflow a 32-bit int.
constexpr qint64 kGiB = 1024LL * 1024 * 1024;
constexpr qint64 kMiB = 1024LL * 1024;

// The default key is 32 bytes, a length the cache accepts. The URL carries a query, so tests that
// find the file again also rely on the query staying out of its name.
VideoInformation video(const QString& path, const QByteArray& key = QByteArray(32, 'k'))
{
    return VideoInformation().withWebVideoData(QUrl(QStringLiteral("https://cdn.example.com") + path
                                                    + QStringLiteral("?sig=abc")),
                                               1080, QUrl(), 1, QStringLiteral("eu"), key);
}

} // namespace

// Qt Test fills each test from the slot of the same name ending in _data, and QFETCH looks columns
// up by name, so a variable and its column must be spelled alike.
class TestVideoSegmentCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_env;

private slots:
    // Qt Test calls this before each test function and again before each data row.
    void init()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        QDir(VideoSegmentCache::cacheDir()).removeRecursively();
    }
    void cleanup()
    {
        // Wiped while m_env still exists, so cacheDir() is asked under the same environment the
        // test ran in.
        QDir(VideoSegmentCache::cacheDir()).removeRecursively();
        m_env.reset();
    }

    void readableNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "https://a.b/rides/alps/climb_1080.mp4" << "/rides/alps/climb_1080.mp4";
        // Decoding comes before replacement: the two brackets give one underscore each, and %C3%A9
        // decodes to a single letter that gives one more, not two.
        QTest::newRow("odd characters") << "https://a.b/Tour(2019)%C3%A9.mp4" << "/Tour_2019__.mp4";
        QTest::newRow("kept characters") << "https://a.b/a b-c.d_e" << "/a b-c.d_e";
        // Parts made only of dots and spaces are dropped, not resolved: ".." does not climb, so
        // "x" stays in the result.
        QTest::newRow("dot parts") << "https://a.b/x/./../. . /y" << "/x/y";
        QTest::newRow("trailing dot space") << "https://a.b/name. " << "/name";
        // The encoded slashes must be decoded before the path is split. Otherwise "../../etc"
        // would count as one part and its dots would not be dropped.
        QTest::newRow("encoded slash and dots") << "https://a.b/%2E%2E%2F%2E%2E%2Fetc" << "/etc";
        QTest::newRow("host and query ignored") << "https://other:8443/x/y.mp4?q=1#f" << "/x/y.mp4";
        // An empty name means the path left nothing to build a readable file name from.
        QTest::newRow("nothing usable") << "https://a.b/../." << "";
    }

    void readableNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(VideoSegmentCache::readableCacheName(QUrl(url)), name);
    }

    void pathsStayInsideTheFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("parent parts") << "/../../../etc/passwd";
        QTest::newRow("encoded parent parts") << "/%2E%2E/%2E%2E/outside";
        QTest::newRow("empty") << "/";
    }

    void pathsStayInsideTheFolder()
    {
        QFETCH(QString, path);
        VideoSegmentCache cache;
        const QUrl url(QStringLiteral("https://a.b") + path);
        // The trailing slash matters: without it a sibling folder whose name merely begins the
        // same way would pass the startsWith check.
        const QString folder = VideoSegmentCache::createVideoSegmentCacheDirectory().path() + QLatin1Char('/');
        // cleanPath resolves any ".." first; a raw path could start with the folder and still lead
        // out of it.
        QVERIFY(QDir::cleanPath(cache.cacheFilePath(url, 3)).startsWith(folder));
        QVERIFY(QDir::cleanPath(VideoSegmentCache::metadataFilePath(url)).startsWith(folder));
    }

    void longPathsUseTheHashedLayout()
    {
        VideoSegmentCache cache;
        const QString folder = VideoSegmentCache::createVideoSegmentCacheDirectory().path();
        const QString suffix = QStringLiteral("_7.cache");
        // Room left for the name when the whole path is 240 characters: the folder, one slash and
        // the "_7.cache" suffix are taken off. A name of exactly this length stays readable, and
        // one more character switches to the hash.
        const int room = 240 - int(folder.size()) - 1 - int(suffix.size());
        // Guards against a temporary folder so deep that the boundary could not be tested
        // sensibly.
        QVERIFY(room > 10);
        const QUrl exact(QStringLiteral("https://a.b/") + QString(room, QLatin1Char('v')));
        QCOMPARE(cache.cacheFilePath(exact, 7).size(), 240);
        const QUrl longer(QStringLiteral("https://a.b/") + QString(room + 1, QLatin1Char('v')));
        const QString hashed = cache.cacheFilePath(longer, 7);
        QCOMPARE(hashed, folder + QLatin1Char('/') + VideoSegmentCache::hashedCacheName(longer) + suffix);
        QCOMPARE(VideoSegmentCache::hashedCacheName(longer).size(), 40);
    }

    void budget_data()
    {
        QTest::addColumn<qint64>("space");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("2 GiB") << 2 * kGiB << 512 * kMiB;
        // The rows fit space minus 2 GiB, held between 512 MiB and 8 GiB. Here 2.5 - 2 gives
        // exactly the lower bound, 6 GiB gives 4, and 10 GiB just reaches the upper one.
        QTest::newRow("2.5 GiB") << 5 * kGiB / 2 << 512 * kMiB;
        QTest::newRow("6 GiB") << 6 * kGiB << 4 * kGiB;
        QTest::newRow("10 GiB") << 10 * kGiB << 8 * kGiB;
        QTest::newRow("100 GiB") << 100 * kGiB << 8 * kGiB;
    }

    void budget()
    {
        QFETCH(qint64, space);
        QFETCH(qint64, budget);
        QCOMPARE(VideoSegmentCache::budgetForSpace(space), budget);
    }

    void storedSegmentsReadBackEncrypted()
    {
        VideoSegmentCache cache;
        cache.initialize();
        const VideoInformation info = video(QStringLiteral("/rides/climb.mp4"));
        const QByteArray bytes(1048576, 's');
        cache.saveToDiskCache(info, 4, bytes);
        QCOMPARE(cache.readFromDiskCache(info, 4), bytes);
        QFile file(cache.cacheFilePath(info.videoUrl(), 4));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The plain data is one long run of 's', so a run of 64 in the file would mean it was
        // written unencrypted.
        QVERIFY(!file.readAll().contains(QByteArray(64, 's')));
        // The same path from another server shares the copy.
        VideoInformation other = video(QStringLiteral("/rides/climb.mp4"));
        // Host, query and region differ but the path and key are the same; the key has to match
        // because the stored copy is encrypted with it.
        other = other.withWebVideoData(QUrl("https://elsewhere.example.org/rides/climb.mp4"), 1080, QUrl(), 2,
                                       QStringLiteral("us"), QByteArray(32, 'k'));
        QCOMPARE(cache.readFromDiskCache(other, 4), bytes);
        // Storing it again counts it once.
        const qint64 held = cache.heldBytes();
        cache.saveToDiskCache(info, 4, bytes);
        // Replacing a file must take its old size off the total, or repeated saves would inflate
        // it and trigger early eviction.
        QCOMPARE(cache.heldBytes(), held);
    }

    // Without digests the cache alone refuses a file that is damaged, cut or
    // was written for another segment or video; it reads as a miss.
    void aBadFileReadsAsAMiss_data()
    {
        QTest::addColumn<int>("damage");
        for (const auto& [damage, name] : velomira::test::allSegmentDamages()) {
            // Damage that only a digest can reveal is left out, since this test gives the cache
            // none. The enum travels as an int column and is cast back below.
            if (velomira::test::damageShowsWithoutDigest(damage))
                QTest::addRow("%s", name) << int(damage);
        }
    }
    void aBadFileReadsAsAMiss()
    {
        QFETCH(int, damage);
        VideoSegmentCache cache;
        cache.initialize();
        const VideoInformation info = video(QStringLiteral("/rides/climb.mp4"));
        cache.saveToDiskCache(info, 4, QByteArray(1000, '4'));
        // Segment 5 serves as the other file handed to the damage helper and as a control. Its
        // different content would expose a swap, and it must still read after segment 4 is
        // refused.
        cache.saveToDiskCache(info, 5, QByteArray(1000, '5'));
        velomira::test::damageSegmentFile(velomira::test::SegmentDamage(damage), cache.cacheFilePath(info.videoUrl(), 4),
                                          info.encryptionKey(), VideoSegmentCache::segmentBinding(info.videoUrl(), 4),
                                          QByteArray(1000, '4'), cache.cacheFilePath(info.videoUrl(), 5));
        QCOMPARE(cache.readFromDiskCache(info, 4), QByteArray());
        QCOMPARE(cache.readFromDiskCache(info, 5), QByteArray(1000, '5'));
    }

    void unusableKeysStoreAndReadNothing_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("short") << QByteArray(16, 'k');
    }

    void unusableKeysStoreAndReadNothing()
    {
        QFETCH(QByteArray, key);
        VideoSegmentCache cache;
        cache.initialize();
        const VideoInformation info = video(QStringLiteral("/v.mp4"), key);
        cache.saveToDiskCache(info, 0, "bytes");
        QVERIFY(!QFile::exists(cache.cacheFilePath(info.videoUrl(), 0)));
        QCOMPARE(cache.heldBytes(), 0);
        // A copy stored with a good key is not read without one.
        cache.saveToDiskCache(video(QStringLiteral("/v.mp4")), 0, "bytes");
        // The file exists now, so the empty result comes from the key and not from a missing copy.
        QCOMPARE(cache.readFromDiskCache(info, 0), QByteArray());
    }

    void aMissStillAnswers()
    {
        VideoSegmentCache cache;
        cache.setVideoInformation(video(QStringLiteral("/v.mp4")));
        cache.initialize();
        QSignalSpy ready(&cache, &VideoSegmentCache::segmentReady);
        cache.requestSegment(9);
        // There is no wait or event loop here, so the signal must be emitted before requestSegment
        // returns. An empty payload tells the receiver it was a miss.
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.at(0).at(0).toInt(), 9);
        QVERIFY(ready.at(0).at(1).toByteArray().isEmpty());
    }

    void evictionTakesTheLeastRecentlyUsedFirst()
    {
        const VideoInformation info = video(QStringLiteral("/e.mp4"));
        {
            // This cache goes out of scope before the next one starts, so the second must learn
            // about the four files from disk.
            VideoSegmentCache writer;
            writer.initialize();
            for (int n = 0; n < 4; ++n)
                writer.saveToDiskCache(info, n, QByteArray(1000, char('a' + n)));
        }
        VideoSegmentCache cache;
        // Written long ago, in reverse order: segment 3 is the oldest.
        for (int n = 0; n < 4; ++n) {
            QFile file(cache.cacheFilePath(info.videoUrl(), n));
            // setFileTime needs an open file, and ReadWrite keeps the content where WriteOnly
            // alone would truncate it.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Segment 0 becomes 10 days old and segment 3 becomes 13. This has to precede
            // initialize(), which picks up the existing files.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-10 + n * -1),
                                     QFileDevice::FileModificationTime));
        }
        cache.initialize();
        // The four payloads have equal length, so a quarter of the total is the size of one stored
        // file, encryption overhead included.
        const qint64 one = cache.heldBytes() / 4;
        QVERIFY(!cache.readFromDiskCache(info, 3).isEmpty()); // used now: goes last
        // After the read the order from oldest is 2, 1, 0, 3. Room for two files therefore removes
        // 2 and then 1.
        cache.setBudgetForTesting(2 * one);
        QVERIFY(QFile::exists(cache.cacheFilePath(info.videoUrl(), 3)));
        QVERIFY(QFile::exists(cache.cacheFilePath(info.videoUrl(), 0)));
        QVERIFY(!QFile::exists(cache.cacheFilePath(info.videoUrl(), 1)));
        QVERIFY(!QFile::exists(cache.cacheFilePath(info.videoUrl(), 2)));
        QCOMPARE(cache.heldBytes(), 2 * one);
    }

    void metadataOfUpTo8MiBIsRead_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // The limit is inclusive: exactly 8 MiB comes back whole, while one byte more reads as
        // empty rather than cut short.
        QTest::newRow("8 MiB") << 8 * kMiB << true;
        QTest::newRow("one byte more") << 8 * kMiB + 1 << false;
    }

    void metadataOfUpTo8MiBIsRead()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        VideoSegmentCache cache;
        const VideoInformation info = video(QStringLiteral("/m/video.mp4"));
        cache.setVideoInformation(info);
        // No URL is passed; the metadata belongs to the video set just before, so
        // setVideoInformation must come first.
        cache.storeVideoMetadata(QByteArray(size, ' '));
        QCOMPARE(VideoSegmentCache::readVideoMetadata(info.videoUrl()).size(), read ? size : 0);
    }

    void metadataRoundTripsAndIsNeverEvicted()
    {
        VideoSegmentCache cache;
        const VideoInformation info = video(QStringLiteral("/m/video.mp4"));
        cache.setVideoInformation(info);
        cache.initialize();
        cache.storeVideoMetadata(R"({"hashes":["a"],"size":5})");
        cache.saveToDiskCache(info, 0, "bytes");
        // A budget of zero pushes out the segment, yet the metadata survives and is not counted in
        // heldBytes().
        cache.setBudgetForTesting(0);
        QCOMPARE(VideoSegmentCache::readVideoMetadata(info.videoUrl()), QByteArray(R"({"hashes":["a"],"size":5})"));
        QCOMPARE(cache.heldBytes(), 0);
    }

    void theOldFolderGoes()
    {
        // The nested "sub" makes the folder non-empty, so a plain rmdir would not be enough to
        // remove it.
        const QString old = VideoSegmentCache::cacheDir() + QStringLiteral("/videoCache/sub");
        QVERIFY(QDir().mkpath(old));
        VideoSegmentCache cache;
        cache.initialize();
        QVERIFY(!QDir(VideoSegmentCache::cacheDir() + QStringLiteral("/videoCache")).exists());
    }

    void aHeldLockSkipsTheRead()
    {
        VideoSegmentCache cache;
        cache.initialize();
        const VideoInformation info = video(QStringLiteral("/l.mp4"));
        cache.saveToDiskCache(info, 0, "bytes");
        QLockFile other(VideoSegmentCache::createVideoSegmentCacheDirectory().filePath("lock"));
        // A zero timeout means no waiting, so this also fails if the save above still held the
        // lock.
        QVERIFY(other.tryLock(0));
        QCOMPARE(cache.readFromDiskCache(info, 0), QByteArray());
        other.unlock();
        // The same read now succeeds, which shows the earlier miss left the stored file in place.
        QCOMPARE(cache.readFromDiskCache(info, 0), QByteArray("bytes"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestVideoSegmentCache)
#include "tst_videosegmentcache.moc"

