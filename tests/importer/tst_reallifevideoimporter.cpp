/*
 * Runs the importer over ride folders written into a test environment and checks the rides, counts
 * and refusals that its signals report. A test writes files with the fixtures, adds their folder
 * to the settings and makes an importer. scan() then starts one import, waits in the event loop
 * for its end and gathers the signals into a Scan. The tests for overlapping scans and for
 * destruction drive the importer directly, because scan() would let each import finish first.
 */
#include "importer/reallifevideoimporter.h"

#include "localridefixtures.h"
#include "xmlridefixtures.h"

#include "config/velomirasettings.h"
#include "importer/reallifevideocache.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QtTest>

using velomira::model::Profile;
using velomira::model::RealLifeVideo;
using velomira::importer::RealLifeVideoCache;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::importer::RealLifeVideoImporter;
using velomira::model::RealLifeVideoList;
using velomira::config::VelomiraSettings;

using velomira::model::Course;

namespace {

// Keeps the order of the rides, so a comparison with a list checks the sorting as well as the
// contents.
QStringList names(const RealLifeVideoList& rides)
{
    QStringList result;
    for (const RealLifeVideo& ride : rides)
        result << ride.name();
    return result;
}

} // namespace

class TestRealLifeVideoImporter : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    std::unique_ptr<VelomiraSettings> m_settings;

    QString folder(const QString& name) const { return m_environment->filePath(name); }
    // The importer and the direct cache read in customCoursesAreAddedOnEveryImport() have to use
    // the same path, or that test would look into an empty cache.
    QString cacheRoot() const { return m_environment->filePath(QStringLiteral("cache")); }
    // The importer works with the test's own settings object, so a folder added or removed later
    // is seen by its next scan. overlappingScansDeliverTheNewestOnly() depends on that.
    std::unique_ptr<RealLifeVideoImporter> makeImporter()
    {
        return std::make_unique<RealLifeVideoImporter>(cacheRoot(), *m_settings, &fixtures::localVideo);
    }
    // The signals of one scan.
    struct Scan
    {
        // One entry for each rlvFilesFound, holding the number of files announced.
        QList<int> found;
        // One name for each file looked at, empty where the file gave no ride.
        QStringList imported;
        RealLifeVideoList rides;
    };
    // Returns an empty Scan if importFinished does not come within ten seconds. Its found list is
    // then empty, while a scan of a folder without rides gives {0}, so comparing found tells the
    // two apart.
    Scan scan(RealLifeVideoImporter& importer)
    {
        // A QSignalSpy records only what is emitted after its creation, so the spies have to be
        // attached before the import starts. They are local, so a second scan() on the same
        // importer begins with empty lists.
        QSignalSpy found(&importer, &RealLifeVideoImporter::rlvFilesFound);
        QSignalSpy imported(&importer, &RealLifeVideoImporter::rlvImported);
        QSignalSpy finished(&importer, &RealLifeVideoImporter::importFinished);
        importer.importRealLiveVideoFilesFromDir();
        Scan result;
        // wait() runs the event loop and returns true only for a signal that arrives during the
        // wait. importFinished therefore has to come from the event loop and not from inside the
        // call above.
        if (!finished.wait(10000))
            return result;
        for (const auto& arguments : found)
            result.found << arguments.at(0).toInt();
        for (const auto& arguments : imported)
            result.imported << arguments.at(0).toString();
        result.rides = finished.at(0).at(0).value<RealLifeVideoList>();
        return result;
    }

private slots:
    void init()
    {
        // The environment is made first and cleanup() goes in the reverse order, so a settings
        // object exists only while its environment does.
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        m_settings = std::make_unique<VelomiraSettings>();
    }

    void cleanup()
    {
        m_settings.reset();
        m_environment.reset();
    }

    // Eight files count as candidates: beta, Alpha, alpha2 and broken as GPX, Lake and junk as
    // XML, Alpe and Flat as RLV. The .pgmf, .avi and .mp4 files are not counted themselves, and
    // the ride in the hidden folder is left out.
    void importsEveryKindOfRide()
    {
        const QString rides = folder(QStringLiteral("rides"));
        QVERIFY(fixtures::gpxRideWithVideo(rides, QStringLiteral("beta")));
        // The upper-case extensions here and in Alpe.RLV check that a file type is recognised
        // whatever its case.
        QVERIFY(fixtures::gpxRideWithVideo(rides + QStringLiteral("/sub"), QStringLiteral("Alpha"), QStringLiteral("GPX")));
        QVERIFY(fixtures::gpxRideWithVideo(rides, QStringLiteral("alpha2")));
        QVERIFY(fixtures::writeAt(rides + QStringLiteral("/broken.gpx"), "<gpx/>"));
        QVERIFY(fixtures::writeAt(rides + QStringLiteral("/Lake.xml"), fixtures::rouvyRide().toUtf8()));
        QVERIFY(fixtures::writeAt(rides + QStringLiteral("/LOOP.mp4"), QByteArray()));
        QVERIFY(fixtures::writeAt(rides + QStringLiteral("/junk.xml"), "<other/>"));
        const std::vector<fixtures::Stretch> program{{100, 2}, {200, -1}};
        const std::vector<fixtures::MappingRecord> mapping{{0, 0.5f}, {300, 0.5f}};
        QVERIFY(fixtures::writeAt(rides + QStringLiteral("/Alpe.RLV"), fixtures::rlv(QStringLiteral("Alpe.avi"), 25.0f, mapping)));
        QVERIFY(fixtures::writeAt(rides + QStringLiteral("/Alpe.pgmf"), fixtures::pgmf(program)));
        QVERIFY(fixtures::writeAt(rides + QStringLiteral("/Alpe.avi"), QByteArray()));
        // Apart from its name, Flat differs from Alpe only in the second argument of pgmf() below,
        // and that is enough to leave it without a ride.
        QVERIFY(fixtures::writeAt(rides + QStringLiteral("/Flat.rlv"), fixtures::rlv(QStringLiteral("Alpe.avi"), 25.0f, mapping)));
        QVERIFY(fixtures::writeAt(rides + QStringLiteral("/Flat.pgmf"), fixtures::pgmf(program, 2)));
        QVERIFY(fixtures::gpxRideWithVideo(rides + QStringLiteral("/.hidden"), QStringLiteral("secret")));
        // The folder and one inside it: a ride there is still read once.
        m_settings->addVideoFolder(rides);
        m_settings->addVideoFolder(rides + QStringLiteral("/sub"));

        auto importer = makeImporter();
        const Scan result = scan(*importer);
        QCOMPARE(result.found, QList<int>{8});
        QCOMPARE(result.imported.size(), 8);
        // broken.gpx, junk.xml and Flat.rlv give no ride but are still reported, with an empty
        // name. A listener can thus count up to the number announced: 5 rides and 3 empty names
        // make 8.
        QCOMPARE(result.imported.count(QString()), 3);
        // The rides are sorted by name, not by folder or type: Alpha from the subfolder stands
        // between Alpe and alpha2. The last name is filled in from the result itself, and the
        // check after this one looks at its first letter.
        QCOMPARE(names(result.rides),
                 (QStringList{"Alpe", "Alpha", "alpha2", "beta", result.rides.last().name()}));
        QVERIFY(result.rides.last().name().startsWith(QLatin1String("L"), Qt::CaseInsensitive));
        QCOMPARE(result.rides.first().fileType(), RealLifeVideoFileType::TACX);
        QCOMPARE(result.rides.last().fileType(), RealLifeVideoFileType::ROUVY);
    }

    void customCoursesAreAddedOnEveryImport()
    {
        const QString rides = folder(QStringLiteral("rides"));
        QVERIFY(fixtures::gpxRideWithVideo(rides, QStringLiteral("beta")));
        m_settings->addVideoFolder(rides);
        // This ride serves only as the key under which the settings keep the course. Its name and
        // file type agree with those of the imported beta.gpx, so the import finds the course
        // although the profile and lists here are empty.
        RealLifeVideo keyed(RealLifeVideoDetails(QStringLiteral("beta.gpx"), QStringLiteral("beta"), QString(),
                                                 RealLifeVideoFileType::GPX),
                            {}, {}, {}, Profile(), {}, {}, {});
        m_settings->rlvSettings().addCustomCourse(keyed, Course::createCustomLocalCourse(QStringLiteral("Climb"), 50, 150));

        auto importer = makeImporter();
        // The second round runs when the ride is already in the cache. If the first round had
        // stored the course with the ride, adding it again would give two, so the count has to be
        // 1 both times.
        for (int round = 0; round < 2; ++round) {
            const Scan result = scan(*importer);
            QCOMPARE(result.rides.size(), 1);
            const auto& courses = result.rides.first().courses();
            QCOMPARE(std::count_if(courses.begin(), courses.end(),
                                   [](const Course& course) { return course.isCustomLocalCourse(); }),
                     1);
            // The cache holds the ride without the rider's courses.
            const RealLifeVideo cached = RealLifeVideoCache(cacheRoot()).load(
                QUrl::fromLocalFile(rides + QStringLiteral("/beta.gpx")));
            // none_of() is true for an empty list, so the check for custom courses means something
            // only if the cache really returned a ride.
            QVERIFY(cached.isValid());
            QVERIFY(std::none_of(cached.courses().begin(), cached.courses().end(),
                                 [](const Course& course) { return course.isCustomLocalCourse(); }));
        }
    }

    // A file its reader refuses is missing from the rides; the scan says which and why, so that
    // the rider is told where the rides were imported, and a later scan without it says none.
    void refusedFilesComeWithTheScan()
    {
        const QString rides = folder(QStringLiteral("rides"));
        QVERIFY(fixtures::gpxRideWithVideo(rides, QStringLiteral("kept")));
        QVERIFY(fixtures::untimedGpxRideWithVideo(rides, QStringLiteral("Untimed")));
        QVERIFY(
            fixtures::writeAt(rides + QStringLiteral("/route.gpx"),
                              "<gpx><rte><rtept lat=\"45\" lon=\"6\"/><rtept lat=\"45.1\" lon=\"6\"/></rte></gpx>"));
        QVERIFY(fixtures::writeAt(rides + QStringLiteral("/route.mp4"), QByteArray()));
        // No ride in them either: no track point, a single one, and waypoints without a track.
        const QList<std::pair<QString, QByteArray>> noRide{
            {QStringLiteral("empty"), fixtures::gpx({}).toUtf8()},
            {QStringLiteral("point"), fixtures::gpx({{45.0, 6.0, 100.0, 0}}).toUtf8()},
            {QStringLiteral("waypoints"), "<gpx><wpt lat=\"45\" lon=\"6\"/><wpt lat=\"45.1\" lon=\"6\"/></gpx>"}};
        for (const auto& [name, document] : noRide) {
            // Each document gets a video beside it, so a missing video cannot be the reason for
            // the refusal.
            QVERIFY(fixtures::writeAt(rides + QLatin1Char('/') + name + QStringLiteral(".gpx"), document));
            QVERIFY(fixtures::writeAt(rides + QLatin1Char('/') + name + QStringLiteral(".mp4"), QByteArray()));
            // ignoreMessage() also fails the test if the message does not come, so these calls
            // check that each refusal is logged. They have to be made before the scan.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^GPX file \\[%1.gpx\\] refused").arg(name)));
        }
        // One call accounts for one message, and this one is expected twice.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^buildRealLifeVideo: No trackpoints")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^buildRealLifeVideo: No trackpoints")));
        m_settings->addVideoFolder(rides);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^GPX file \\[Untimed.gpx\\] refused")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^GPX file \\[route.gpx\\] refused")));

        auto importer = makeImporter();
        // This spy is kept outside scan() because it has to see both scans of the test.
        QSignalSpy refused(importer.get(), &RealLifeVideoImporter::filesRefused);
        const Scan result = scan(*importer);
        QCOMPARE(names(result.rides), QStringList{"kept"});
        QCOMPARE(refused.count(), 1);
        // Five of the six GPX files are listed, sorted by name without regard to case: Untimed
        // stands between route and waypoints, where a case-sensitive order would put it first.
        QCOMPARE(
            refused.at(0).at(0).toStringList(),
            (QStringList{QStringLiteral("empty.gpx: it holds no track point (trkpt), so there is no ride along the "
                                        "video"),
                         QStringLiteral("point.gpx: it holds one track point, so the ride has no length"),
                         QStringLiteral("route.gpx: it holds a route (rte) of a course, not a track (trk) recorded "
                                        "along the video, so nothing tells where the video is at each moment"),
                         QStringLiteral("Untimed.gpx: 1 of its 10 track points have no time stamp, and the video "
                                        "can follow the ride only by the time of every point"),
                         QStringLiteral("waypoints.gpx: it holds waypoints (wpt) only, not a track (trk) recorded "
                                        "along the video, so nothing tells where the video is at each moment")}));

        QVERIFY(QFile::remove(rides + QStringLiteral("/Untimed.gpx")));
        QVERIFY(QFile::remove(rides + QStringLiteral("/route.gpx")));
        for (const auto& file : noRide)
            QVERIFY(QFile::remove(rides + QLatin1Char('/') + file.first + QStringLiteral(".gpx")));
        scan(*importer);
        // filesRefused comes for a scan that refuses nothing as well, with an empty list, so a
        // listener can drop the refusals of the scan before. The videos left without their GPX
        // files cause no refusal.
        QCOMPARE(refused.count(), 2);
        QVERIFY(refused.at(1).at(0).toStringList().isEmpty());
    }

    // A folder without ride files must still bring rlvFilesFound, with 0, and importFinished, or
    // whoever waits for the end of the scan would wait in vain.
    void folderWithoutRides()
    {
        m_settings->addVideoFolder(folder(QStringLiteral("nothing here")));
        auto importer = makeImporter();
        const Scan result = scan(*importer);
        QCOMPARE(result.found, QList<int>{0});
        QVERIFY(result.imported.isEmpty());
        QVERIFY(result.rides.isEmpty());
    }

    // Three imports are started without returning to the event loop, and the folders change before
    // the third. The first importFinished to arrive has to hold the one new ride and not the
    // twelve old ones.
    void overlappingScansDeliverTheNewestOnly()
    {
        const QString first = folder(QStringLiteral("first"));
        const QString second = folder(QStringLiteral("second"));
        for (int i = 0; i < 12; ++i)
            QVERIFY(fixtures::gpxRideWithVideo(first, QStringLiteral("old%1").arg(i)));
        QVERIFY(fixtures::gpxRideWithVideo(second, QStringLiteral("new")));
        m_settings->addVideoFolder(first);

        auto importer = makeImporter();
        QSignalSpy found(importer.get(), &RealLifeVideoImporter::rlvFilesFound);
        QSignalSpy finished(importer.get(), &RealLifeVideoImporter::importFinished);
        importer->importRealLiveVideoFilesFromDir();
        importer->importRealLiveVideoFilesFromDir();
        m_settings->removeVideoFolder(first);
        m_settings->addVideoFolder(second);
        importer->importRealLiveVideoFilesFromDir();
        QVERIFY(finished.wait(10000));
        QCOMPARE(names(finished.at(0).at(0).value<RealLifeVideoList>()), QStringList{"new"});

        // A later scan comes after it; nothing of the superseded ones arrives.
        importer->importRealLiveVideoFilesFromDir();
        QVERIFY(finished.wait(10000));
        // Four imports were started but only the third and the fourth are delivered. A late signal
        // from either of the first two would raise one of these counts above 2.
        QCOMPARE(finished.count(), 2);
        QCOMPARE(found.count(), 2);
        QCOMPARE(names(finished.at(1).at(0).value<RealLifeVideoList>()), QStringList{"new"});
    }

    // There is nothing to compare: the test passes if destroying the importer just after a scan of
    // twelve rides was started neither crashes nor hangs. cleanup() then releases the settings and
    // the environment, so the scan must not need them after reset().
    void destroyedWhileScanning()
    {
        const QString rides = folder(QStringLiteral("rides"));
        for (int i = 0; i < 12; ++i)
            QVERIFY(fixtures::gpxRideWithVideo(rides, QStringLiteral("ride%1").arg(i)));
        m_settings->addVideoFolder(rides);
        auto importer = makeImporter();
        importer->importRealLiveVideoFilesFromDir();
        importer.reset();
    }
};

// Runs the tests on a QCoreApplication, which provides the event loop that QSignalSpy::wait()
// needs without a GUI.
QTEST_GUILESS_MAIN(TestRealLifeVideoImporter)
#include "tst_reallifevideoimporter.moc"
