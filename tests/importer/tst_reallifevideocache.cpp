/*
 * Exercises a disk cache of rides by saving a ride, loading it back under the same address and
 * checking what survives, or by altering the cache file, its age or the reader's version in
 * between and expecting a miss. A miss shows as a ride whose isValid() is false, and several tests
 * also look for the logged reason, so that a miss for another cause does not pass. The tests share
 * one cache root and one folder of pretend rides, so they mostly keep apart by using their own
 * file names. For local rides the modification times matter: a ride is aged before the save, so
 * that the cache file is the newer one.
 */
#include "importer/reallifevideocache.h"

#include "ridefixtures.h"

#include "config/version.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <limits>

using velomira::model::DistanceMappingEntry;
using velomira::model::GeoPosition;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideo;
using velomira::importer::RealLifeVideoCache;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::model::VideoInformation;

using namespace velomira;
using model::Course;
using model::PointOfInterest;
using model::RoadSurface;
using model::SectionEntry;

namespace {

// Passed to the cache in place of the running version, so the tests do not depend on the
// application's version. Its length of 7 characters goes into the byte offsets of
// cutAnywhereIsAMiss().
const QString kVersion = QStringLiteral("1.2.3.4");

// Collects the lines of the importer's category while it lives.
class LogCatcher
{
public:
    // Clearing here lets a catcher made inside a loop see only the lines of its own pass. The
    // filter rule is needed for the debug lines to reach the handler at all; it is not undone by
    // the destructor, which puts back just the previous handler.
    LogCatcher()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("velomira.importer.debug=true"));
        m_previous = qInstallMessageHandler(&LogCatcher::handle);
    }
    ~LogCatcher() { qInstallMessageHandler(m_previous); }

    // Substring match, since the messages may carry file names or other details around the
    // expected text.
    bool contains(const QString& text) const
    {
        for (const QString& line : s_lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    // Lines are kept and not passed on to the previous handler, so Qt Test does not see them while
    // a catcher lives.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines.append(message); }
    // Static because a Qt message handler is a plain function pointer without an object to carry
    // state. Two catchers alive at once would therefore share, and the later one would clear, the
    // same list.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Builds a ride with something in every part, mostly values that differ from a plain default, so
// that a field dropped or swapped on the way through the file shows up. Only the mappings and the
// slope of the middle profile entry can be replaced, which is what brokenMappingIsACorruptMiss()
// uses to plant bad numbers.
RealLifeVideo richRide(const std::vector<DistanceMappingEntry>& mappings = {{0.0, 0, 0.2}, {100.5, 500, 0.25},
                                                                            {13800.25, 54000, 0.25}},
                       double slope = 8.25)
{
    const RealLifeVideoDetails details(
        77, QStringLiteral("Alpe.vmrt"), QStringLiteral("Alpe d'Huez"), QStringLiteral("21 bends"),
        QStringLiteral("France"), QDate(2023, 7, 14), QUrl(QStringLiteral("https://img.example/alpe thumb.jpg")), 4,
        5400, true, 321, 4.7f, true, false, RealLifeVideoFileType::WEB,
        QUrl(QStringLiteral("https://video.example/watch?v=abc")), true, model::RideType::MOUNTAIN_BIKE, 13.5);
    // The first video sets the server, hash address, key and pre-downloaded flag on purpose:
    // compareParts() expects them to be gone after loading. 161838 is 29.97 frames per second
    // times the 5400 seconds of ride time. The second video has an empty address, which must
    // survive as well.
    const std::vector<VideoInformation> videos{
        VideoInformation(QUrl(QStringLiteral("https://cdn.example/alpe-1080.mp4")),
                         QUrl(QStringLiteral("https://cdn.example/alpe.hash")), 3, QStringLiteral("eu-1"), 29.97,
                         QStringLiteral("h264"), 11, 161838, 6000000, 987654321, 110, QByteArray("secret"), true, 1080),
        VideoInformation::createForLocalVideo(QUrl(), 25.0, 0)};
    // The custom course starts at 6900.123456789 so that a value narrowed to float would no longer
    // compare equal: floats of that size are about 0.0005 apart.
    const std::vector<Course> courses{Course::createCompleteDistanceCourse(QStringLiteral("Complete Distance"), 13800.25),
                                      Course::createCustomWebCourseWithId(9, QStringLiteral("Top half"),
                                                                          6900.123456789, 13800.25, false)};
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0, 7.5, 720), ProfileEntry(6900, slope, 1237.5),
                                               ProfileEntry(13800.25, 8.25, 1806.77)});
    const std::vector<PointOfInterest> points{
        PointOfInterest(PointOfInterest::CLIMB_TOP, 13000, QStringLiteral("Summit"), QStringLiteral("<b>1850 m</b>"),
                        std::chrono::seconds(8))};
    const std::vector<GeoPosition> positions{GeoPosition(0, 12.5, QGeoCoordinate(45.05, 6.03)),
                                             GeoPosition(50, 20, QGeoCoordinate(45.0504, 6.0302)),
                                             GeoPosition(100, 33.25, QGeoCoordinate(45.0508, 6.0305))};
    const std::vector<SectionEntry> sections{
        SectionEntry(0, RoadSurface::ASPHALT, model::crr(0.004), model::speed(22.0)),
        SectionEntry(2000, RoadSurface::COBBLESTONES_SOFT, model::crr(0.011), model::speed(8.5))};
    return RealLifeVideo(details, videos, courses, mappings, profile, points, positions, sections);
}

// Covers the fields that must come back the same for local and web rides alike. A failing QCOMPARE
// returns from this helper only; the calling test goes on, though it is already marked as failed.
void compareDetails(const RealLifeVideo& a, const RealLifeVideo& b)
{
    QCOMPARE(a.id(), b.id());
    QCOMPARE(a.controlFilename(), b.controlFilename());
    QCOMPARE(a.name(), b.name());
    QCOMPARE(a.description(), b.description());
    QCOMPARE(a.country(), b.country());
    QCOMPARE(a.releaseDate(), b.releaseDate());
    QCOMPARE(a.imageUrl(), b.imageUrl());
    QCOMPARE(a.difficulty(), b.difficulty());
    QCOMPARE(a.estimatedRideTimeSeconds(), b.estimatedRideTimeSeconds());
    QCOMPARE(a.isFavorite(), b.isFavorite());
    QCOMPARE(a.popularity(), b.popularity());
    QCOMPARE(a.rating(), b.rating()); // a float travels as a double and comes back the same
    QCOMPARE(a.alreadyCompleted(), b.alreadyCompleted());
    QCOMPARE(a.scheduled(), b.scheduled());
    QCOMPARE(a.fileType(), b.fileType());
    QCOMPARE(a.youtubePreviewUrl(), b.youtubePreviewUrl());
    QCOMPARE(a.isLoop(), b.isLoop());
    QCOMPARE(a.rideType(), b.rideType());
    QCOMPARE(a.maximumSpeed(), b.maximumSpeed());
}

// Checks the lists and the profile that both kinds of ride keep. Positions and road sections are
// left to the callers, because a web ride loses them. Each size is compared before its loop, so a
// shorter loaded list ends the helper instead of being indexed past its end.
void compareParts(const RealLifeVideo& loaded, const RealLifeVideo& saved)
{
    QCOMPARE(loaded.videoInformationItems().size(), saved.videoInformationItems().size());
    for (std::size_t i = 0; i < saved.videoInformationItems().size(); ++i) {
        const VideoInformation& a = loaded.videoInformationItems()[i];
        const VideoInformation& b = saved.videoInformationItems()[i];
        QCOMPARE(a.videoUrl(), b.videoUrl());
        QCOMPARE(a.videoId(), b.videoId());
        QCOMPARE(a.resolution(), b.resolution());
        QCOMPARE(a.frameRate(), b.frameRate());
        QCOMPARE(a.codec(), b.codec());
        QCOMPARE(a.frameCount(), b.frameCount());
        QCOMPARE(a.bitRate(), b.bitRate());
        QCOMPARE(a.fileSize(), b.fileSize());
        QCOMPARE(a.saturation(), b.saturation());
        // Not carried by the file.
        QVERIFY(a.hashFileUrl().isEmpty());
        // The defaults are expected here, not the saved values: the first video of richRide() went
        // in with server 3 and "eu-1" and must come out with 0 and the unknown name.
        QCOMPARE(a.serverId(), 0);
        QCOMPARE(a.serverName(), VideoInformation::UNKNOWN_SERVER_NAME);
        QVERIFY(a.encryptionKey().isEmpty());
        QVERIFY(!a.isPreDownloaded());
    }
    QCOMPARE(loaded.courses().size(), saved.courses().size());
    for (std::size_t i = 0; i < saved.courses().size(); ++i) {
        const Course& a = loaded.courses()[i];
        const Course& b = saved.courses()[i];
        QCOMPARE(a.name(), b.name());
        QCOMPARE(a.type(), b.type());
        QCOMPARE(a.start(), b.start());
        QCOMPARE(a.end(), b.end());
        // Neither the id nor the visibility of a course is restored. The custom course was created
        // with id 9, yet each loaded course has -1 and is private.
        QCOMPARE(a.id(), -1);
        QVERIFY(a.isPrivate());
    }
    QCOMPARE(loaded.distanceMappings().size(), saved.distanceMappings().size());
    for (std::size_t i = 0; i < saved.distanceMappings().size(); ++i) {
        QCOMPARE(loaded.distanceMappings()[i].distance(), saved.distanceMappings()[i].distance());
        QCOMPARE(loaded.distanceMappings()[i].frameNumber(), saved.distanceMappings()[i].frameNumber());
        QCOMPARE(loaded.distanceMappings()[i].metersPerFrame(), saved.distanceMappings()[i].metersPerFrame());
    }
    QCOMPARE(loaded.profile().type(), saved.profile().type());
    QCOMPARE(loaded.profile().entries().size(), saved.profile().entries().size());
    for (std::size_t i = 0; i < saved.profile().entries().size(); ++i) {
        QCOMPARE(loaded.profile().entries()[i].distance(), saved.profile().entries()[i].distance());
        QCOMPARE(loaded.profile().entries()[i].altitude(), saved.profile().entries()[i].altitude());
        QCOMPARE(loaded.profile().entries()[i].slope(), saved.profile().entries()[i].slope());
    }
    QCOMPARE(loaded.pointsOfInterest().size(), saved.pointsOfInterest().size());
    for (std::size_t i = 0; i < saved.pointsOfInterest().size(); ++i) {
        QVERIFY(loaded.pointsOfInterest()[i] == saved.pointsOfInterest()[i]);
        QCOMPARE(loaded.pointsOfInterest()[i].displayDuration(), saved.pointsOfInterest()[i].displayDuration());
    }
}

} // namespace

// Qt Test runs the private slots in the order of their declaration on a single object, and calls a
// slot ending in _data first to get the rows for its namesake. The helpers above the slots section
// are ordinary methods and are not run as tests.
class TestRealLifeVideoCache : public QObject
{
    Q_OBJECT

private:
    // Cache root shared by nearly all tests. It lives as long as the test object, so cache files
    // of earlier tests are still there when later ones run.
    QTemporaryDir m_root;
    // Holds the pretend ride files, apart from the cache root, so that cache files and rides
    // cannot mix.
    QTemporaryDir m_rides;

    // Returns the address of a ride file, creating the folder and the file on demand. An existing
    // file is not written again and so keeps the modification time that makeOlder() gave it. The
    // content is just a placeholder; the tests use the file's path and age.
    QUrl localRide(const QString& name, const QString& folder = QString())
    {
        const QString dir = folder.isEmpty() ? m_rides.path() : m_rides.filePath(folder);
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(name);
        if (!QFile::exists(path))
            fixtures::writeFile(path, QByteArray("ride"));
        return QUrl::fromLocalFile(path);
    }

    // Sets the modification time to the given number of seconds before now, regardless of the time
    // the file had. A smaller number than in an earlier call thus makes the file newer again, as
    // newerInputFileMakesItStale() does by going from 600 to 10.
    static void makeOlder(const QString& path, int seconds)
    {
        QFile file(path);
        // setFileTime() needs an open file, and ReadWrite opens it without truncating the content.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime));
    }

private slots:
    void localRideRoundTrips()
    {
        RealLifeVideoCache cache(m_root.path(), kVersion);
        const QUrl url = localRide(QStringLiteral("Alpe.rlv"));
        // Dates the ride a minute back, so the cache file written next is clearly newer and the
        // load does not hinge on two nearly equal timestamps.
        makeOlder(url.toLocalFile(), 60);
        const RealLifeVideo saved = richRide();
        cache.save(url, saved);
        const RealLifeVideo loaded = cache.load(url);
        QVERIFY(loaded.isValid());
        compareDetails(loaded, saved);
        compareParts(loaded, saved);
        // A local ride keeps its own positions and sections, unlike the web ride further down. The
        // sizes are checked first because the loops index with fixed bounds.
        QCOMPARE(loaded.positions().size(), std::size_t(3));
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(loaded.positions()[i].distance(), saved.positions()[i].distance());
            QCOMPARE(loaded.positions()[i].bearing(), saved.positions()[i].bearing());
            QCOMPARE(loaded.positions()[i].coordinate().latitude(), saved.positions()[i].coordinate().latitude());
            QCOMPARE(loaded.positions()[i].coordinate().longitude(), saved.positions()[i].coordinate().longitude());
        }
        QCOMPARE(loaded.roadSections().size(), std::size_t(2));
        for (std::size_t i = 0; i < 2; ++i) {
            QCOMPARE(loaded.roadSections()[i].distance(), saved.roadSections()[i].distance());
            QCOMPARE(loaded.roadSections()[i].roadSurface(), saved.roadSections()[i].roadSurface());
            QCOMPARE(loaded.roadSections()[i].crr().value(), saved.roadSections()[i].crr().value());
            QCOMPARE(loaded.roadSections()[i].maxSpeed().value(), saved.roadSections()[i].maxSpeed().value());
        }
    }

    void coordinatesAreNotInTheClear()
    {
        RealLifeVideoCache cache(m_root.path(), kVersion);
        // The ride has to be a local one: a web ride stores no positions, so the search below
        // would succeed without proving anything.
        const QUrl url = localRide(QStringLiteral("Clear.rlv"));
        makeOlder(url.toLocalFile(), 60);
        cache.save(url, richRide());
        QFile file(cache.absoluteFilenameForRlv(url));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // These are the 8 bytes that a QDataStream writes for a double in its default big-endian
        // order. 45.05 is the latitude of the first position in richRide(), so unaltered storage
        // would leave exactly this sequence somewhere in the file.
        QByteArray latitude(8, '\0');
        qToBigEndian<double>(45.05, latitude.data());
        QVERIFY(!file.readAll().contains(latitude));
    }

    void webRideKeepsNoPositionsOrSections()
    {
        RealLifeVideoCache cache(m_root.path(), kVersion);
        // There is no local file behind a web address whose age could be compared, so no
        // makeOlder() is needed before the save.
        const QUrl url(QStringLiteral("https://cdn.example/control/Alpe.vmrt"));
        const RealLifeVideo saved = richRide();
        cache.save(url, saved);
        const RealLifeVideo loaded = cache.load(url);
        QVERIFY(loaded.isValid());
        compareDetails(loaded, saved);
        compareParts(loaded, saved);
        QVERIFY(loaded.positions().empty());
        // Without sections of its own a ride rolls on the default one.
        QCOMPARE(loaded.roadSections().size(), std::size_t(1));
        QVERIFY(!(loaded.roadSections()[0] != model::RoadSectionLookup::defaultSection()));
    }

    void fileNames()
    {
        RealLifeVideoCache cache(m_root.path(), kVersion);
        const QString local = QFileInfo(cache.absoluteFilenameForRlv(localRide(QStringLiteral("Alpe.rlv")))).fileName();
        // The name is made of a prefix for the kind of ride, the ride's own file name, 16
        // lowercase hex digits and the suffix. The digits are what tells apart rides with equal
        // file names, as sameFileNameInTwoFoldersDoesNotShare() shows.
        QVERIFY2(QRegularExpression(QStringLiteral("^local-Alpe\\.rlv-[0-9a-f]{16}\\.rlvdat$")).match(local).hasMatch(),
                 qPrintable(local));
        const QString web = QFileInfo(cache.absoluteFilenameForRlv(
                                          QUrl(QStringLiteral("https://cdn.example/c/Alpe.vmrt?sig=1"))))
                                .fileName();
        QVERIFY(web.startsWith(QStringLiteral("vm-Alpe.vmrt-")));
        // A signed address's query changes with every request; the file does not.
        QCOMPARE(cache.absoluteFilenameForRlv(QUrl(QStringLiteral("https://cdn.example/c/Alpe.vmrt?sig=2"))),
                 cache.absoluteFilenameForRlv(QUrl(QStringLiteral("https://cdn.example/c/Alpe.vmrt?sig=1"))));
        // Nothing is saved in this test, so when it runs alone the folder must already come from
        // creating the cache or asking for a name. In a full run the saves of earlier tests have
        // created it too.
        QVERIFY(QFileInfo(QDir(m_root.path()).filePath(QStringLiteral("rlv"))).isDir());
    }

    void sameFileNameInTwoFoldersDoesNotShare()
    {
        RealLifeVideoCache cache(m_root.path(), kVersion);
        const QUrl first = localRide(QStringLiteral("x.rlv"), QStringLiteral("one"));
        const QUrl second = localRide(QStringLiteral("x.rlv"), QStringLiteral("two"));
        makeOlder(first.toLocalFile(), 60);
        makeOlder(second.toLocalFile(), 60);
        QVERIFY(cache.absoluteFilenameForRlv(first) != cache.absoluteFilenameForRlv(second));
        // A small ride that still loads as valid: one video and one mapping, with the other parts
        // empty. The two rides differ only in their name, which is enough to see whose cache file
        // a load has read.
        const RealLifeVideo one(RealLifeVideoDetails(QStringLiteral("x.rlv"), QStringLiteral("one"), QString(),
                                                     RealLifeVideoFileType::TACX),
                                {VideoInformation::createForLocalVideo(QUrl(), 25, 0)}, {}, {{0, 0, 1}}, Profile(), {},
                                {}, {});
        const RealLifeVideo two(RealLifeVideoDetails(QStringLiteral("x.rlv"), QStringLiteral("two"), QString(),
                                                     RealLifeVideoFileType::TACX),
                                {VideoInformation::createForLocalVideo(QUrl(), 25, 0)}, {}, {{0, 0, 1}}, Profile(), {},
                                {}, {});
        cache.save(first, one);
        cache.save(second, two);
        QCOMPARE(cache.load(first).name(), QStringLiteral("one"));
        QCOMPARE(cache.load(second).name(), QStringLiteral("two"));
    }

    void otherVersionIsAMiss_data()
    {
        QTest::addColumn<QString>("readerVersion");
        QTest::newRow("newer reader") << "1.2.3.5";
        QTest::newRow("older reader") << "1.2.3.3";
        QTest::newRow("one more character") << "1.2.3.40";
    }
    void otherVersionIsAMiss()
    {
        QFETCH(QString, readerVersion);
        const QUrl url(QStringLiteral("https://cdn.example/control/Version.vmrt"));
        RealLifeVideoCache(m_root.path(), kVersion).save(url, richRide());
        LogCatcher log;
        QVERIFY(!RealLifeVideoCache(m_root.path(), readerVersion).load(url).isValid());
        // The message speaks of an older version in each row, also when the reader is the older
        // side.
        QVERIFY(log.contains(QStringLiteral("is for an older version of Velomira, ignoring.")));
        // The refused load must leave the file in place, so a reader with the matching version
        // still gets its hit.
        QVERIFY(RealLifeVideoCache(m_root.path(), kVersion).load(url).isValid());
    }

    void runningVersionIsTheDefault()
    {
        const QUrl url(QStringLiteral("https://cdn.example/control/Running.vmrt"));
        // Saves without naming a version and reads with the application's version spelled out, so
        // a hit proves that the default is the same string.
        RealLifeVideoCache(m_root.path()).save(url, richRide());
        QVERIFY(RealLifeVideoCache(m_root.path(), config::currentApplicationVersion().toString()).load(url).isValid());
    }

    void cutAnywhereIsAMiss()
    {
        RealLifeVideoCache cache(m_root.path(), kVersion);
        const QUrl url(QStringLiteral("https://cdn.example/control/Cut.vmrt"));
        cache.save(url, richRide());
        const QString path = cache.absoluteFilenameForRlv(url);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        const int versionEnd = 4 + 4 + 2 * kVersion.size();
        // Tries every shorter length, from an empty file to one lacking just its last byte. The
        // full length is left out because it must load, which is checked after the loop.
        for (int cut = 0; cut < whole.size(); ++cut) {
            QVERIFY(fixtures::writeFile(path, whole.left(cut)));
            LogCatcher log;
            QVERIFY2(!cache.load(url).isValid(), qPrintable(QString::number(cut)));
            // The expected reason follows from how far the reader gets. Cuts 0 to 3 break the
            // identifying bytes, 4 to 21 leave an incomplete version that cannot match, and from
            // 22 on the header is whole and the data behind it runs out.
            const QString expected = cut < 4 ? QStringLiteral("is not a valid Velomira cache file")
                                   : cut < versionEnd ? QStringLiteral("is for an older version")
                                                      : QStringLiteral("Cache load failed -- corrupt or truncated");
            QVERIFY2(log.contains(expected), qPrintable(QStringLiteral("%1: %2").arg(cut).arg(expected)));
        }
        QVERIFY(fixtures::writeFile(path, whole));
        QVERIFY(cache.load(url).isValid());
    }

    void hugeCountIsACorruptMiss_data()
    {
        QTest::addColumn<int>("fromEnd");
        // Each empty list is just its 4 byte count, so the last 4 bytes of the file count the road
        // sections and the 4 before them the positions.
        QTest::newRow("road sections") << 4;
        QTest::newRow("positions") << 8;
    }
    void hugeCountIsACorruptMiss()
    {
        QFETCH(int, fromEnd);
        RealLifeVideoCache cache(m_root.path(), kVersion);
        // A web ride ends with two empty lists: positions, then road sections.
        const QUrl url(QStringLiteral("https://cdn.example/control/Count.vmrt"));
        cache.save(url, richRide());
        const QString path = cache.absoluteFilenameForRlv(url);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // ReadWrite keeps the rest of the file, so just the 4 bytes at this place are overwritten
        // and the length stays the same.
        QVERIFY(file.seek(file.size() - fromEnd));
        // Read as a big-endian integer this is 2147483647, the largest signed 32 bit value. The
        // load has to fail when the entries are not there, and must not take the count at its word
        // and reserve room for that many.
        QVERIFY(file.write(QByteArray("\x7f\xff\xff\xff", 4)) == 4);
        file.close();
        LogCatcher log;
        QVERIFY(!cache.load(url).isValid());
        QVERIFY(log.contains(QStringLiteral("Cache load failed -- corrupt or truncated")));
    }

    void brokenMappingIsACorruptMiss_data()
    {
        // The second mapping's distance and metres per frame, a profile slope.
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("metersPerFrame");
        QTest::addColumn<double>("slope");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("distance not a number") << nan << 0.25 << 8.25;
        QTest::newRow("infinite metres per frame") << 100.0 << inf << 8.25;
        QTest::newRow("negative metres per frame") << 100.0 << -0.25 << 8.25;
        QTest::newRow("negative distance") << -100.0 << 0.25 << 8.25;
        QTest::newRow("slope not a number") << 100.0 << 0.25 << nan;
    }
    void brokenMappingIsACorruptMiss()
    {
        QFETCH(double, distance);
        QFETCH(double, metersPerFrame);
        QFETCH(double, slope);
        RealLifeVideoCache cache(m_root.path(), kVersion);
        const QUrl url(QStringLiteral("https://cdn.example/control/Broken.vmrt"));
        // The save writes the odd values as they are; refusing them is up to the load. The log
        // check below confirms that a file was there and was rejected, since a plain absence of
        // the file would also be a miss.
        cache.save(url, richRide({{0.0, 0, 0.2}, {distance, 500, metersPerFrame}}, slope));
        LogCatcher log;
        QVERIFY(!cache.load(url).isValid());
        QVERIFY(log.contains(QStringLiteral("Cache load failed -- corrupt or truncated")));
    }

    void garbledBytesNeverCrash()
    {
        RealLifeVideoCache cache(m_root.path(), kVersion);
        const QUrl url(QStringLiteral("https://cdn.example/control/Garbled.vmrt"));
        cache.save(url, richRide());
        const QString path = cache.absoluteFilenameForRlv(url);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        // Moves a 4 byte window through the file one byte at a time, so counts, lengths and
        // numbers are hit at every alignment. The replacement is as long as what it replaces, so
        // the file keeps its size.
        for (int offset = 0; offset + 4 <= whole.size(); ++offset) {
            QByteArray garbled = whole;
            // As a big-endian integer these bytes are -129, a negative count or length; at the
            // start of a double they make it not a number.
            garbled.replace(offset, 4, QByteArray("\xff\xff\xff\x7f", 4));
            QVERIFY(fixtures::writeFile(path, garbled));
            // Keeps the many load messages out of the test output.
            LogCatcher log;
            cache.load(url); // may hit or miss, but must come back
        }
    }

    void touchedRideIsStale()
    {
        RealLifeVideoCache cache(m_root.path(), kVersion);
        const QUrl url = localRide(QStringLiteral("Touched.rlv"));
        // The ages in seconds tell the story: with the ride at 60 and the cache just written, the
        // load hits. Once the cache file is set to 120 it is older than the ride and counts as
        // stale.
        makeOlder(url.toLocalFile(), 60);
        cache.save(url, richRide());
        QVERIFY(cache.load(url).isValid());

        makeOlder(cache.absoluteFilenameForRlv(url), 120); // the ride changed after the cache was written
        LogCatcher log;
        QVERIFY(!cache.load(url).isValid());
        QVERIFY(log.contains(QStringLiteral("Cache file is stale for")));

        // Saving again replaces the stale file and gives it a current time, so the same address
        // hits once more.
        cache.save(url, richRide());
        QVERIFY(cache.load(url).isValid());
    }

    void newerInputFileMakesItStale()
    {
        RealLifeVideoCache cache(m_root.path(), kVersion);
        const QUrl url = localRide(QStringLiteral("Inputs.rlv"));
        const QUrl program = localRide(QStringLiteral("Inputs.pgmf"));
        makeOlder(url.toLocalFile(), 600);
        makeOlder(program.toLocalFile(), 600);
        cache.save(url, richRide());
        makeOlder(cache.absoluteFilenameForRlv(url), 300);
        // Ride and program are 600 seconds old and the cache 300, so it is newer than both and may
        // be used.
        QVERIFY(cache.load(url, {program}).isValid());

        makeOlder(program.toLocalFile(), 10); // the program was edited after the cache was written
        // The program is now 10 seconds old against 300 for the cache. The ride itself is still at
        // 600, so the miss can only come from the additional input.
        QVERIFY(!cache.load(url, {program}).isValid());
        // A nonexistent input listed ahead of the edited one must not keep the newer program from
        // being noticed.
        QVERIFY(!cache.load(url, {QUrl::fromLocalFile(m_rides.filePath(QStringLiteral("missing"))), program}).isValid());
    }

    void missingFileIsASilentMiss()
    {
        RealLifeVideoCache cache(m_root.path(), kVersion);
        // Turns any warning into a test failure. A LogCatcher would be wrong here, as it would
        // take the messages before Qt Test sees them.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QVERIFY(!cache.load(QUrl(QStringLiteral("https://cdn.example/never-saved.vmrt"))).isValid());
    }

    void unknownBearings_data()
    {
        QTest::addColumn<std::vector<double>>("bearings");
        QTest::addColumn<std::vector<double>>("expected");
        // Positions 1 north of 0, 2 east of 1: azimuths about 0 and 90.
        QTest::newRow("towards the next") << std::vector<double>{-1, -1, 45} << std::vector<double>{0, 90, 45};
        // The last position has no next one to point to, so it takes the bearing of the one
        // before.
        QTest::newRow("last repeats the previous") << std::vector<double>{10, 20, -1} << std::vector<double>{10, 20, 20};
        // The last value is 90 because it repeats the bearing worked out for position 1, not the
        // stored -1. The bearings must therefore be filled in from front to back.
        QTest::newRow("all unknown") << std::vector<double>{-1, -1, -1} << std::vector<double>{0, 90, 90};
        // With neither a next nor a previous position the bearing falls back to 0.
        QTest::newRow("single") << std::vector<double>{-1} << std::vector<double>{0};
    }
    void unknownBearings()
    {
        QFETCH(std::vector<double>, bearings);
        QFETCH(std::vector<double>, expected);
        // The number of bearings decides how many of these are used; the single row takes just the
        // first.
        const std::vector<QGeoCoordinate> coordinates{QGeoCoordinate(45.0, 6.0), QGeoCoordinate(45.001, 6.0),
                                                      QGeoCoordinate(45.001, 6.001)};
        std::vector<GeoPosition> positions;
        for (std::size_t i = 0; i < bearings.size(); ++i)
            positions.emplace_back(i * 100.0, bearings[i], coordinates[i]);
        const RealLifeVideo ride(RealLifeVideoDetails(QStringLiteral("b.gpx"), QStringLiteral("b"), QString(),
                                                      RealLifeVideoFileType::GPX),
                                 {VideoInformation::createForLocalVideo(QUrl(), 25, 0)}, {}, {{0, 0, 1}}, Profile(), {},
                                 positions, {});
        RealLifeVideoCache cache(m_root.path(), kVersion);
        const QUrl url = localRide(QStringLiteral("b.gpx"));
        makeOlder(url.toLocalFile(), 60);
        cache.save(url, ride);
        const RealLifeVideo loaded = cache.load(url);
        QCOMPARE(loaded.positions().size(), expected.size());
        // The tolerance is needed because the azimuth between two points on the same latitude is
        // not exactly 90 degrees: it falls short by a small fraction of a degree.
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(qAbs(loaded.positions()[i].bearing() - expected[i]) < 0.1,
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(loaded.positions()[i].bearing())));
    }

    void invalidCoordinateIsSkipped()
    {
        // A latitude of 95 is beyond the 90 degree limit, which makes the middle coordinate
        // invalid. Unlike a broken mapping, this costs only the one position and not the whole
        // ride.
        const RealLifeVideo ride(RealLifeVideoDetails(QStringLiteral("c.gpx"), QStringLiteral("c"), QString(),
                                                      RealLifeVideoFileType::GPX),
                                 {VideoInformation::createForLocalVideo(QUrl(), 25, 0)}, {}, {{0, 0, 1}}, Profile(), {},
                                 {GeoPosition(0, 5, QGeoCoordinate(45, 6)), GeoPosition(10, 5, QGeoCoordinate(95, 6)),
                                  GeoPosition(20, 5, QGeoCoordinate(45.1, 6))},
                                 {});
        RealLifeVideoCache cache(m_root.path(), kVersion);
        const QUrl url = localRide(QStringLiteral("c.gpx"));
        makeOlder(url.toLocalFile(), 60);
        cache.save(url, ride);
        LogCatcher log;
        const RealLifeVideo loaded = cache.load(url);
        QVERIFY(loaded.isValid());
        QCOMPARE(loaded.positions().size(), std::size_t(2));
        QCOMPARE(loaded.positions()[0].distance(), 0.0);
        QCOMPARE(loaded.positions()[1].distance(), 20.0);
        // The message counts from one: the second of three positions was dropped.
        QVERIFY(log.contains(QStringLiteral("Invalid coordinate in cache file! - skipping it! 2 / 3")));
    }

    void removeAllCacheFiles()
    {
        // Uses a root of its own, since emptying m_root would also delete the cache files of the
        // other tests, and the first call needs a root without the cache folder.
        QTemporaryDir root;
        RealLifeVideoCache cache(root.path(), kVersion);
        cache.removeAllCacheFiles(); // no folder yet: nothing happens
        cache.save(QUrl(QStringLiteral("https://cdn.example/a.vmrt")), richRide());
        cache.save(QUrl(QStringLiteral("https://cdn.example/b.vmrt")), richRide());
        // A foreign file in the cache folder. It must survive, so the removal has to pick out the
        // cache's own files and may not clear the folder as a whole.
        QVERIFY(fixtures::writeFile(root.filePath(QStringLiteral("rlv/keep.txt")), QByteArray("x")));
        cache.removeAllCacheFiles();
        QCOMPARE(QDir(root.filePath(QStringLiteral("rlv"))).entryList(QDir::Files), QStringList{"keep.txt"});
        QVERIFY(!cache.load(QUrl(QStringLiteral("https://cdn.example/a.vmrt"))).isValid());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRealLifeVideoCache)
#include "tst_reallifevideocache.moc"
