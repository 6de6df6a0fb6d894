/*
 * Exercises a VideosPaneBackend over real ride and pre-download managers that work in a temporary
 * folder, with a web ride source that delivers nothing. Calls on the pane change the settings or
 * start work in the managers, and the tests watch the pane's signals, the managers' import signals
 * and the stored settings. Imports that read files and moves of the download folder end later, so
 * those tests wait on the event loop. The objects hold references to one another, which fixes the
 * order in which init() builds them and cleanup() takes them down.
 */
#include "importer/ridemanager.h"
#include "network/networkaccessmanager.h"
#include "ridudegui/settings/videospanebackend.h"
#include "tests/ridudegui/settings/riderfixture.h"
#include "video/predownloadmanager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using velomira::ridudegui::VideosPaneBackend;

using velomira::test::RiderFixture;

namespace {

// Starting an import returns at once with no rides, so the tests can count that the ride manager
// began a web import without any traffic.
class NoWebRides : public velomira::importer::WebRideSource
{
public:
    void startImport() override {}
    void markRideCompletedInCache(int) const override {}
    void setRideFlagInCache(int, const QString&, bool) const override {}
};

} // namespace

class TestVideosPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<RiderFixture> m_rider;
    std::unique_ptr<QTemporaryDir> m_folder;
    NoWebRides m_source;
    std::unique_ptr<velomira::network::NetworkAccessManager> m_network;
    std::unique_ptr<velomira::util::RideManager> m_rides;
    std::unique_ptr<velomira::util::PreDownloadManager> m_downloads;
    std::unique_ptr<VideosPaneBackend> m_pane;

    QString folder(const QString& name) const
    {
        // Creates the folder as well as naming it, so a path from here exists on disk. Asking for
        // a folder that is already there does no harm.
        QDir(m_folder->path()).mkpath(name);
        return m_folder->filePath(name);
    }

private slots:
    void init()
    {
        m_rider = std::make_unique<RiderFixture>();
        m_folder = std::make_unique<QTemporaryDir>();
        // Set before the download manager and the pane are made, so both start from a download
        // folder inside the temporary one.
        m_rider->settings->preDownloadSettings().setDownloadFolder(folder(QStringLiteral("Downloads")));
        m_network = std::make_unique<velomira::network::NetworkAccessManager>();
        // The last argument stands in for reading a video file: it answers with empty information
        // for any address, so the test's video need not be playable.
        m_rides = std::make_unique<velomira::util::RideManager>(
            folder(QStringLiteral("cache")), m_source, *m_rider->settings,
            [](const QUrl&) { return velomira::model::VideoInformation(); });
        // The spelled-out return type keeps the profile a reference; a deduced one would make the
        // lambda return a copy.
        m_downloads = std::make_unique<velomira::util::PreDownloadManager>(
            *m_rider->api, [this]() -> const velomira::config::FullUserProfile& { return m_rider->handler->userProfile(); },
            *m_rides, *m_rider->settings, *m_network);
        m_pane = std::make_unique<VideosPaneBackend>(*m_rider->settings, *m_rider->handler, m_rides.get(),
                                                     m_downloads.get());
    }

    void cleanup()
    {
        // The pane goes before the managers it points to, and the managers before the network,
        // settings and folder they use. The settings are reached through m_rider, so it goes last.
        m_pane.reset();
        m_downloads.reset();
        m_rides.reset();
        m_network.reset();
        m_rider->settings->preDownloadSettings().remove(QString());
        m_folder.reset();
        m_rider.reset();
    }

    void regionsOfferNorthAmericaThenEurope()
    {
        const QVariantList regions = m_pane->availableRegions();
        QCOMPARE(regions.size(), 2);
        // The ids are not list positions: the first entry has id 2 and the second id 1. The setter
        // takes the id, and the starting value 0 matches neither entry.
        QCOMPARE(regions.at(0).toMap().value(QStringLiteral("id")).toInt(), 2);
        QCOMPARE(regions.at(1).toMap().value(QStringLiteral("id")).toInt(), 1);
        QCOMPARE(m_pane->currentDownloadRegion(), 0);
        QSignalSpy changed(m_pane.get(), &VideosPaneBackend::currentDownloadRegionChanged);
        m_pane->setCurrentDownloadRegion(1);
        m_pane->setCurrentDownloadRegion(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_rider->settings->downloadRegion(), 1);
    }

    void qualitySetsBothFlagsAndReimports_data()
    {
        QTest::addColumn<bool>("hd");
        QTest::addColumn<bool>("fourK");
        QTest::addColumn<QString>("reads");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("hdAfter");
        QTest::addColumn<bool>("fourKAfter");
        // 4K counts only together with HD, so the 4K flag alone reads "sd". Choosing "hd" then has
        // to clear that flag as well as set HD; otherwise the pane would read "4k".
        QTest::newRow("4K without HD reads sd, then hd") << false << true << "sd" << "hd" << true << false;
        QTest::newRow("hd to 4k") << true << false << "hd" << "4k" << true << true;
        QTest::newRow("4k to sd") << true << true << "4k" << "sd" << false << false;
        QTest::newRow("the same again") << true << false << "hd" << "hd" << true << false;
    }

    void qualitySetsBothFlagsAndReimports()
    {
        QFETCH(bool, hd);
        QFETCH(bool, fourK);
        QFETCH(QString, reads);
        QFETCH(QString, choice);
        QFETCH(bool, hdAfter);
        QFETCH(bool, fourKAfter);
        m_rider->settings->setHdVideoEnabled(hd);
        m_rider->settings->set4kVideoEnabled(fourK);
        QCOMPARE(m_pane->videoQuality(), reads);
        QSignalSpy changed(m_pane.get(), &VideosPaneBackend::videoQualityChanged);
        QSignalSpy imported(m_rides.get(), &velomira::util::RideManager::webImportStarted);
        m_pane->setVideoQuality(choice);
        QCOMPARE(m_rider->settings->hdVideoEnabled(), hdAfter);
        QCOMPARE(m_rider->settings->fourkVideoEnabled(), fourKAfter);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(imported.size(), 1);

        // The choices are matched by letter case: "HD" is not "hd", so nothing changes. The row
        // that picks "hd" again does notify and import, so the count staying at 1 comes from the
        // spelling.
        m_pane->setVideoQuality(QStringLiteral("HD"));
        QCOMPARE(changed.size(), 1);
    }

    void videoFoldersAreAddedOnceAndRemovedByIndex()
    {
        const QString rides = folder(QStringLiteral("Rides"));
        QSignalSpy changed(m_pane.get(), &VideosPaneBackend::localVideoFoldersChanged);
        QSignalSpy exists(m_pane.get(), &VideosPaneBackend::videoFolderAlreadyExists);
        QSignalSpy imported(m_rides.get(), &velomira::util::RideManager::localImportStarted);
        m_pane->tryAddVideoFolder(rides);
        QVERIFY(m_pane->localVideoFolders().contains(rides));
        m_pane->tryAddVideoFolder(rides);
        // The second add of the folder reports that it exists, and the empty path is dropped
        // without a word. Three calls thus leave one change and one such report.
        m_pane->tryAddVideoFolder(QString());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(exists.size(), 1);
        QVERIFY(imported.size() >= 1);

        // The two indexes just outside the list, before its first entry and after its last, are
        // ignored.
        for (int outside : {-1, int(m_pane->localVideoFolders().size())})
            m_pane->removeVideoFolderAt(outside);
        QCOMPARE(changed.size(), 1);
        m_pane->removeVideoFolderAt(int(m_pane->localVideoFolders().indexOf(rides)));
        QCOMPARE(changed.size(), 2);
        QVERIFY(!m_pane->localVideoFolders().contains(rides));
    }

    // A ride file of the folders that its reader refused is named, with the reason, where the
    // rider added the folder; the message goes once no file is refused.
    void refusedFilesAreNamedWithTheirReason()
    {
        const QString rides = folder(QStringLiteral("Rides"));
        const auto write = [&rides](const QString& name, const QByteArray& bytes) {
            QFile file(rides + QLatin1Char('/') + name);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        // Four points, the first of them timed: none lacks a time before it and three do after it,
        // which are the 3, 4 and 0 in the message expected below.
        QVERIFY(write(QStringLiteral("Col.gpx"),
                      "<gpx><trk><trkseg><trkpt lat=\"45\" lon=\"6\"><time>2024-05-01T08:00:00Z</time></trkpt>"
                      "<trkpt lat=\"45.0003\" lon=\"6\"/>"
                      "<trkpt lat=\"45.0006\" lon=\"6\"/>"
                      "<trkpt lat=\"45.0009\" lon=\"6\"/></trkseg></trk></gpx>"));
        QVERIFY(write(QStringLiteral("Col.mp4"), QByteArray()));
        // Keeps the expected warning out of the log and also requires it: Qt Test fails the test
        // if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^GPX file \\[Col.gpx\\] refused")));
        QSignalSpy changed(m_pane.get(), &VideosPaneBackend::refusedFilesMessageChanged);
        QCOMPARE(m_pane->refusedFilesMessage(), QString());
        m_pane->tryAddVideoFolder(rides);
        QVERIFY(changed.wait(10000));
        QCOMPARE(m_pane->refusedFilesMessage(),
                 QStringLiteral("Could not import:\nCol.gpx: 3 of its 4 track points have no time stamp, 0 before the "
                                "first timed one and 3 after the last, too many to leave out, and the video can follow "
                                "the ride only by the time of every point"));

        // With the file gone, taking the folder out and adding it again starts a new import, and
        // its outcome replaces the message.
        QVERIFY(QFile::remove(rides + QStringLiteral("/Col.gpx")));
        m_pane->removeVideoFolderAt(int(m_pane->localVideoFolders().indexOf(rides)));
        m_pane->tryAddVideoFolder(rides);
        QVERIFY(changed.wait(10000));
        QCOMPARE(m_pane->refusedFilesMessage(), QString());
    }

    void sameFolderFollowsTheFileSystem_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // Nothing here creates these folders, so the paths themselves must decide: the second one
        // cleans up to /data/rides.
        QTest::newRow("dot and double slash") << "/data/rides" << "/data//x/../rides/." << true;
        QTest::newRow("trailing slash") << "/data/rides/" << "/data/rides" << true;
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
        QTest::newRow("letter case") << "/data/Rides" << "/data/rides" << true;
#else
        QTest::newRow("letter case") << "/data/Rides" << "/data/rides" << false;
#endif
        QTest::newRow("other folder") << "/data/rides" << "/data/rides2" << false;
    }

    void sameFolderFollowsTheFileSystem()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(VideosPaneBackend::sameFolder(a, b), same);
    }

    void downloadsMoveToAFolderThatDiffersOnlyInCase()
    {
        // Where the file system ignores letter case this is the same directory as "Downloads";
        // elsewhere it is a second, empty one. The move has to succeed in both cases.
        const QString target = folder(QStringLiteral("downloads"));
        QSignalSpy move(m_pane.get(), &VideosPaneBackend::downloadMoveChanged);
        QSignalSpy path(m_pane.get(), &VideosPaneBackend::downloadLocationPathChanged);
        // The same folder written differently, so no move starts.
        m_pane->setDownloadLocation(m_pane->downloadLocationPath() + QStringLiteral("/."));
        QCOMPARE(move.size(), 0);

        m_pane->setDownloadLocation(target);
        QVERIFY(m_pane->downloadMoveBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->downloadMoveBusy(), 10000);
        QVERIFY(!m_pane->downloadMoveFailed());
        QCOMPARE(m_pane->downloadMoveMessage(), QStringLiteral("Download location changed."));
        QCOMPARE(m_rider->settings->preDownloadSettings().downloadFolder(), target);
        QCOMPARE(path.size(), 1);

        // The outcome stays until the page is shown again.
        m_pane->refreshAll();
        QVERIFY(m_pane->downloadMoveMessage().isEmpty());
    }

    void moveFinishedElsewhereChangesNothing()
    {
        const QString before = m_pane->downloadLocationPath();
        QSignalSpy move(m_pane.get(), &VideosPaneBackend::downloadMoveChanged);
        // The manager reports a finished move that this pane did not ask for. The pane must not
        // take the result as its own, even though it says success.
        emit m_downloads->downloadsMoveFinished(true, 3, QString());
        QCOMPARE(move.size(), 0);
        QCOMPARE(m_pane->downloadLocationPath(), before);
    }
};

QTEST_MAIN(TestVideosPane)
#include "tst_videospane.moc"
