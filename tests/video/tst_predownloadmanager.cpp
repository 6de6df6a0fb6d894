/*
 * Drives the download manager through whole scenarios against fake web, video and list services
 * and real folders on disk. A test typically fills the fake list, signs a rider in so that the
 * manager fetches it, hands over the known rides with setRides, and then checks signals, requests
 * and folders. What the manager does depends on both the list and the rides, so records must be
 * added before signIn or be fetched again with reloadList. Signals and answers arrive through the
 * event loop, hence the spies made ahead of a call and the QTRY checks after it. The last tests
 * run the mover that renames old folders to video file numbers.
 */
#include "config/apiuserprofile.h"
#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "importer/webridesource.h"
#include "tests/support/video/predownloadfixture.h"
#include "tests/support/video/segmentsize.h"
#include "tests/support/web/fakedownloadlist.h"
#include "video/predownloader.h"
#include "video/predownloadmanager.h"
#include "video/predownloadprompts.h"
#include "video/predownloadtovideofileidmover.h"
#include "video/videourlchooser.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using velomira::config::ApiUserProfile;
using velomira::config::FullUserProfile;
using velomira::config::SavedUserProfile;
using velomira::model::PreDownload;
using velomira::model::RealLifeVideo;
using velomira::model::VideoInformation;
using velomira::test::FakeDownloadList;
using velomira::test::FakeHttpResponse;
using velomira::test::PreDownloadFixture;
using velomira::util::PreDownloadManager;
using velomira::util::PredownloadToVideoFileIdMover;
using velomira::util::RideManager;
using velomira::video::PreDownloader;
namespace detail = velomira::util::detail;

namespace {


// Imports nothing by itself: rides reach the RideManager when a test emits allRlvsImported through
// setRides.
class FakeWebRideSource : public velomira::importer::WebRideSource
{
public:
    void startImport() override {}
    void markRideCompletedInCache(int) const override {}
    void setRideFlagInCache(int, const QString&, bool) const override {}
};

// Stands in for the rider. Questions are recorded and answered inside the call, so a test must set
// answer beforehand and can check the result on the next line.
class FakePrompts : public velomira::video::PreDownloadPrompts
{
public:
    bool answer = true;
    QStringList asked;
    void askToContinueUnfinishedDownloads(const QString& text, Answer reply) override
    {
        asked.append(text);
        reply(answer);
    }
    void askToQuitDuringDownloads(const QString& text, Answer reply) override
    {
        asked.append(text);
        reply(answer);
    }
    // This is a message, not a question, so there is no reply; it lands in the same list, which
    // lets tests count both together.
    void tellDownloadsBusy(const QString& text) override { asked.append(text); }
};

// Riders made here differ in their id alone, which is what tells one account from another in these
// tests.
FullUserProfile rider(int id)
{
    return FullUserProfile(ApiUserProfile::fromJson(QJsonObject{{"userID", id},
                                                                {"userName", "rider"},
                                                                {"jwt_token", "token"}}),
                           SavedUserProfile());
}

// Creates the parent folders as well, and leaves an empty file: WriteOnly truncates one that is
// already there.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

} // namespace

class TestPreDownloadManager : public QObject
{
    Q_OBJECT

    PreDownloadFixture f;
    // Records carrying this id belong to this computer; a record with another id stands for a
    // download made elsewhere.
    QString clientId;
    std::unique_ptr<QTemporaryDir> cacheFolder;
    std::unique_ptr<FakeWebRideSource> source;
    // Holds a reference to source, and manager holds one to rides, so they must be created in that
    // order and destroyed in reverse.
    std::unique_ptr<RideManager> rides;
    std::unique_ptr<FakeDownloadList> list;
    std::unique_ptr<PreDownloadManager> manager;

    PreDownloadManager& m() { return *manager; }
    void setRides(const std::vector<RealLifeVideo>& web) { emit source->allRlvsImported(web); }
    // Signs the rider in and waits for the account's list.
    void signIn(int id)
    {
        f.web.profile = rider(id);
        QSignalSpy changed(manager.get(), &PreDownloadManager::preDownloadsChanged);
        m().onUserLoggedIn();
        QVERIFY(changed.wait(5000));
        QTRY_VERIFY(m().downloadListOk());
    }
    // Waits for the change signal but not for downloadListOk(), since the signal also comes after
    // a failed request, as failedListKeepsTheOldOneAndRetries needs.
    void reloadList()
    {
        QSignalSpy changed(manager.get(), &PreDownloadManager::preDownloadsChanged);
        m().requestCurrentDownloadsFromApi();
        QVERIFY(changed.wait(5000));
    }
    // Segment files named as downloads name them; their content is not read by counting.
    void segmentFiles(int videoFileId, QList<int> numbers)
    {
        for (int n : numbers)
            touch(f.segmentPath(n, videoFileId));
    }

private slots:
    void initTestCase()
    {
        // Skipping here leaves out the whole class, not just this step.
        if (!f.start())
            QSKIP("the fake services could not start (openssl missing?)");
        clientId = f.web.settings().clientId();
    }

    void init()
    {
        // Three full segments and one of 99 bytes: a complete download of this video is four
        // files.
        f.reset(3 * kSeg + 99);
        // The service is shared by the tests, so handlers of the previous one must go before the
        // new list is attached.
        f.web.service().clearHandlers();
        list = std::make_unique<FakeDownloadList>(f.web.service());
        source = std::make_unique<FakeWebRideSource>();
        cacheFolder = std::make_unique<QTemporaryDir>();
        rides = std::make_unique<RideManager>(cacheFolder->path(), *source,
                                              f.web.settings(), [](const QUrl&) { return VideoInformation(); });
        // The profile goes in as a callback returning a reference, so a test can switch riders by
        // assigning f.web.profile without building a new manager.
        manager = std::make_unique<PreDownloadManager>(
            f.web.client(), [this]() -> const FullUserProfile& { return f.web.profile; }, *rides, f.web.settings(),
            *f.network);
        // Settings outlive a test, and an entry left here would make the next manager remove a
        // download.
        QSettings().remove("PreDownloads/unreadable");
    }

    // The reverse of the order in init: the manager uses rides, and rides uses source, so the user
    // goes before what it refers to.
    void cleanup()
    {
        manager.reset();
        rides.reset();
        source.reset();
    }

    void segmentsOnDiskCountFromTheStartWithoutGaps_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<int>>("files");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("complete");
        // Counting stops at the first gap: files 0 to 4 give 5, and file 6 behind the gap adds
        // nothing.
        QTest::newRow("gap at 5") << 7 * kSeg << QList<int>{0, 1, 2, 3, 4, 6} << 5 << false;
        // 7 * kSeg - 3 bytes still need seven segments. File 9 lies beyond the end and must not
        // raise the count to 8.
        QTest::newRow("all, and one beyond") << 7 * kSeg - 3 << QList<int>{0, 1, 2, 3, 4, 5, 6, 9} << 7 << true;
        QTest::newRow("no folder") << 7 * kSeg << QList<int>{} << 0 << false;
        // An unknown size still counts as one segment, so a total of 0 cannot make an empty
        // download look complete.
        QTest::newRow("size 0 is one segment") << qint64(0) << QList<int>{0} << 1 << true;
    }
    void segmentsOnDiskCountFromTheStartWithoutGaps()
    {
        QFETCH(qint64, size);
        QFETCH(QList<int>, files);
        QFETCH(int, count);
        QFETCH(bool, complete);
        // Without a record for this computer the count would be -1, whatever lies on disk.
        list->add(7, 31, "ride", 500, clientId);
        signIn(7);
        segmentFiles(500, files);
        const RealLifeVideo ride = f.ride(31, "ride", 500, size);
        QCOMPARE(m().countNrOfSegmentsDownloaded(ride), count);
        QCOMPARE(m().isDownloadComplete(ride), complete);
        // Rounds up: 7 * kSeg - 3 becomes (8 * kSeg - 4) / kSeg = 7. Size 0 would give 0 and is
        // raised to 1.
        QCOMPARE(m().totalNumberOfSegmentsForDownload(ride), std::max(1, int((size + kSeg - 1) / kSeg)));
    }

    void recordsOfThisComputerDecide()
    {
        list->add(7, 31, "ride", 500, "another computer");
        list->add(7, 32, "shared", 501, clientId, true);
        list->add(7, 33, "twice", 502, clientId);
        list->add(7, 33, "twice", 503, clientId);
        signIn(7);
        QVERIFY(!m().isPreDownloadPresentOnThisComputer(f.ride(31, "ride", 500)));
        // -1 says that there is no download here at all, apart from the 0 of a registered download
        // without files.
        QCOMPARE(m().countNrOfSegmentsDownloaded(f.ride(31, "ride", 500)), -1);
        QVERIFY(m().isDownloadSharedFromOtherUser(f.ride(32, "shared", 501)));
        // Of two records for the same ride the first one listed decides, so 502 and not 503.
        QCOMPARE(m().findPreDownloadForRlvOnThisComputer(f.ride(33, "twice", 502)).videoFileId(), 502);
        // Of the five records listed under four rides' worth of names, the one from the other
        // computer drops out and both records of the double ride count: 501, 502 and 503.
        QCOMPARE(int(m().findDownloadedVideosForThisComputer().size()), 3);
    }

    // Checks three things at once: which records are left out, that at most three come back, and
    // their order. Unknown, shared and complete downloads are left out and must not use up one of
    // the three places.
    void unfinishedDownloadsForStartUp()
    {
        for (int i = 1; i <= 5; ++i)
            list->add(7, 40 + i, QStringLiteral("r%1").arg(i), 600 + i, clientId);
        list->add(7, 50, "unknown ride", 650, clientId);
        list->add(7, 51, "shared", 651, clientId, true);
        list->add(7, 52, "complete", 652, clientId);
        std::vector<RealLifeVideo> web;
        for (int i = 1; i <= 5; ++i)
            web.push_back(f.ride(40 + i, QStringLiteral("r%1").arg(i), 600 + i, 2 * kSeg));
        web.push_back(f.ride(51, "shared", 651, 2 * kSeg));
        web.push_back(f.ride(52, "complete", 652, 2 * kSeg));
        // Both segments of the 2 * kSeg video are there, which makes this one complete.
        segmentFiles(652, {0, 1});
        // The indexes of each move count from the result of the one before. The list ends up as
        // 50, 51, 52, 41, 42, 43, 44, 45.
        list->records.move(5, 0); // the unknown ride comes first
        list->records.move(6, 1);
        list->records.move(7, 2);
        signIn(7);
        setRides(web);
        const auto unfinished = m().getUnfinishedDownloadsForAppStart();
        QCOMPARE(int(unfinished.size()), 3);
        // The first three that qualify are 41, 42 and 43, and they come back in reverse; 44 and 45
        // find no place.
        QCOMPARE(unfinished[0].rlvId(), 43);
        QCOMPARE(unfinished[1].rlvId(), 42);
        QCOMPARE(unfinished[2].rlvId(), 41);
    }

    void secondsRemaining_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("kbps");
        QTest::addColumn<qint64>("seconds");
        // Segments count from 0, so 89 remain after number 10. 729 seconds is about 8.2 for each
        // of them.
        QTest::newRow("segment 10 of 100") << 10 << 1000 << qint64(729);
        QTest::newRow("last segment") << 99 << 1000 << qint64(0);
        // A speed of 0 has no finite answer. It gives -1, so that it cannot be mistaken for the 0
        // of a download on its last segment.
        QTest::newRow("no speed") << 10 << 0 << qint64(-1);
    }
    void secondsRemaining()
    {
        QFETCH(int, segment);
        QFETCH(int, kbps);
        QFETCH(qint64, seconds);
        QCOMPARE(PreDownloadManager::secondsRemaining(segment, 100, kbps).count(), seconds);
    }

    // The whole road: download, registration, the player's choice of source.
    void downloadIsRegisteredMarkedAndChosenForPlaying()
    {
        signIn(7);
        const RealLifeVideo ride = f.ride();
        // Tells the fake list which ride the video file belongs to; this has to be in place before
        // the download starts and gets registered.
        list->rideOfVideoFile.insert(PreDownloadFixture::kVideoFileId, {ride.id(), ride.name()});
        setRides({ride});
        QSignalSpy started(manager.get(), &PreDownloadManager::downloadStarted);
        QSignalSpy progress(manager.get(), &PreDownloadManager::progress);
        QSignalSpy finished(manager.get(), &PreDownloadManager::finished);
        m().startPreDownloadForRlv(ride);
        // Checked without waiting: downloadStarted is emitted inside startPreDownloadForRlv.
        QCOMPARE(started.count(), 1);
        QVERIFY(m().isDownloadBusy(ride));
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().at(1).toBool(), true);
        QCOMPARE(finished.count(), 1);
        QVERIFY(progress.count() >= 2);
        QVERIFY(!m().anyCurrentDownloads());
        // The record comes from the service and may arrive after finished, so this has to wait.
        QTRY_VERIFY(m().isPreDownloadPresentOnThisComputer(ride));
        QVERIFY(m().isDownloadComplete(ride));
        // The folder is marked with the rider's id. The clean-up goes by this mark, see
        // cleanupKeepsOtherAccountsAndStopsWhenTheServiceListsNothing.
        QCOMPARE(detail::readOwners(f.videoFolder()), QSet<int>{7});

        velomira::network::VideoUrlChooser chooser(f.web.client(), m(), f.web.settings());
        auto* reply = chooser.retrieveDefinitiveVideoInformation(ride);
        // The spy is made after the request, which works because the reply finishes later, from
        // the event loop.
        QSignalSpy chosen(reply, &velomira::network::VideoUrlChooserReply::finished);
        QVERIFY(chosen.wait(5000));
        QCOMPARE(reply->completeVideoInformation().source(), VideoInformation::PRE_DOWNLOADED);
        // The test disposes of the reply itself, after the last use of its result.
        delete reply;
    }

    void oneDownloadRunsAndTheOthersWait()
    {
        signIn(7);
        // Different video file numbers give the two rides separate folders, so their files can be
        // counted apart.
        const RealLifeVideo first = f.ride(31, "first", 4242);
        const RealLifeVideo second = f.ride(32, "second", 4243);
        QSignalSpy finished(manager.get(), &PreDownloadManager::finished);
        m().startPreDownloadForRlv(first);
        m().startPreDownloadForRlv(second);
        QVERIFY(m().isDownloadBusy(first));
        QVERIFY(m().isDownloadQueued(second));
        m().startPreDownloadForRlv(second); // never two downloaders for one ride
        QVERIFY(finished.wait(20000));
        // The ride started first must also end first; the second one becomes busy after that.
        QCOMPARE(finished.first().first().value<RealLifeVideo>().id(), 31);
        QTRY_VERIFY(m().isDownloadBusy(second));
        QTRY_COMPARE(finished.count(), 2);
        // Four files in each folder: three full segments and the one of 99 bytes.
        QCOMPARE(f.segmentFilesOnDisk(), 4);
        QCOMPARE(QDir(f.videoFolder(4243)).entryList({"*.dat"}).size(), 4);
    }

    void abortEndsTheDownloadOnceAndTheRideThrottles()
    {
        // Segment 0 completes, which gives the progress signal awaited below, while the later ones
        // hang. The download is thus surely unfinished when it is aborted.
        f.video->fault = [](int segment, int, FakeHttpResponse& response) {
            if (segment >= 1)
                response.stall = true;
        };
        signIn(7);
        const RealLifeVideo ride = f.ride();
        QSignalSpy progress(manager.get(), &PreDownloadManager::progress);
        QSignalSpy finished(manager.get(), &PreDownloadManager::finished);
        m().startPreDownloadForRlv(ride);
        // A QPointer turns null when the downloader is deleted, which shows below that the abort
        // does not leave it behind.
        QPointer<PreDownloader> downloader = m().getCurrentDownload(ride);
        QCOMPARE(downloader->maxConcurrentSegments(), 4);
        m().setRideActive(true);
        // During a ride the running downloader drops from four segments at a time to one, and it
        // gets the four back afterwards; no restart is needed.
        QCOMPARE(downloader->maxConcurrentSegments(), 1);
        m().setRideActive(false);
        QCOMPARE(downloader->maxConcurrentSegments(), 4);
        QVERIFY(progress.wait(10000));
        m().abortPreDownloadForRlvId(ride.id());
        // The manager forgets the download at once, while the finished signal and the deletion may
        // follow later.
        QVERIFY(!m().anyCurrentDownloads());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(1).toBool(), false);
        QTRY_VERIFY(downloader.isNull());
        // Gives a second finished signal time to show up; without this wait the last check could
        // pass too early.
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
    }

    void removalWaitsForTheService_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("confirmed") << false;
        QTest::newRow("refused") << true;
    }
    void removalWaitsForTheService()
    {
        QFETCH(bool, refused);
        list->add(7, 31, "ride", PreDownloadFixture::kVideoFileId, clientId);
        list->refuseRemovals = refused;
        segmentFiles(PreDownloadFixture::kVideoFileId, {0, 1});
        signIn(7);
        QSignalSpy removed(manager.get(), &PreDownloadManager::preDownloadRemoved);
        QSignalSpy unable(manager.get(), &PreDownloadManager::unableToRemoveDownload);
        m().removePreDownloadForRlv(f.ride());
        // Checked straight after the call, before the service can have answered: the files must
        // stay until it confirms.
        QVERIFY(QDir(f.videoFolder()).exists());
        // Exactly one of the two signals comes, whichever way the service decides.
        QTRY_COMPARE(removed.count() + unable.count(), 1);
        QCOMPARE(unable.count(), refused ? 1 : 0);
        // A refusal leaves both the folder and the record as they were, so that disk and list keep
        // agreeing.
        QTRY_COMPARE(QDir(f.videoFolder()).exists(), refused);
        QTRY_COMPARE(m().isPreDownloadPresentOnThisComputer(f.ride()), refused);
    }

    void failedListKeepsTheOldOneAndRetries()
    {
        list->add(7, 31, "ride", 500, clientId);
        signIn(7);
        f.web.service().setStatus("requestPreDownloads", 500);
        reloadList();
        QVERIFY(!m().downloadListOk());
        QCOMPARE(int(m().downloadList().size()), 1);
        // Counted after the failed request, so the + 1 below stands for the single retry the
        // manager makes by itself.
        const int requests = f.web.service().requests("requestPreDownloads").size();
        // The service has to answer properly again before the retry goes out.
        f.web.service().restoreAnswers();
        QTRY_VERIFY_WITH_TIMEOUT(m().downloadListOk(), 8000);
        QCOMPARE(f.web.service().requests("requestPreDownloads").size(), requests + 1);
    }

    // A new rider's list decides; the previous rider's list, and a late
    // answer for the previous rider, decide nothing.
    void anotherRiderWaitsForOwnListBeforeRemovingAnything()
    {
        // Neither list's ride is among those given to setRides later, so both records would be
        // candidates for removal.
        list->add(7, 31, "gone ride of rider 7", 500, clientId);
        list->add(8, 31, "gone ride of rider 8", 500, clientId);
        list->listDelayMs = 1000;
        // Rider 7's answer is still on its way when rider 8 signs in.
        f.web.profile = rider(7);
        m().onUserLoggedIn();
        QTest::qWait(300);
        f.web.profile = rider(8);
        m().onUserLoggedIn();
        QVERIFY(m().downloadList().empty());
        setRides({f.ride(99, "other", 1)});
        // Rider 7 asked at 0 ms and rider 8 at about 300, with answers 1000 ms later. This wait
        // ends near 1200: the first answer has come in and must be ignored, the second is still
        // due at about 1300.
        QTest::qWait(900);
        QVERIFY(m().downloadList().empty());
        QCOMPARE(f.web.service().requests("removeDownload").size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m().downloadListOk(), 5000);
        QCOMPARE(m().downloadList().front().rlvName(), QStringLiteral("gone ride of rider 8"));
        setRides({f.ride(99, "other", 1), f.ride(98, "another", 2)});
        // One removal in all, for the record of rider 8; the record of rider 7 must not cause one.
        QTRY_COMPARE(f.web.service().requests("removeDownload").size(), 1);
    }

    void tokenRenewalOfTheSameRiderChangesNothing()
    {
        // Keeps the download running for the length of the test, so that a restart or an abort
        // would be noticed.
        f.video->fault = [](int segment, int, FakeHttpResponse& response) {
            if (segment >= 1)
                response.stall = true;
        };
        signIn(7);
        list->rideOfVideoFile.insert(PreDownloadFixture::kVideoFileId, {f.ride().id(), f.ride().name()});
        m().startPreDownloadForRlv(f.ride());
        // Waits for the registration first, so that list requests belonging to it are not counted
        // as caused by the renewal.
        QTRY_VERIFY(m().isPreDownloadPresentOnThisComputer(f.ride()));
        const int listRequests = f.web.service().requests("requestPreDownloads").size();
        // The profile still holds rider 7, so this is the same account signing in again.
        m().onUserLoggedIn();
        QTest::qWait(200);
        QVERIFY(m().isDownloadBusy(f.ride()));
        QCOMPARE(f.web.service().requests("requestPreDownloads").size(), listRequests);
        f.video->server.close();
    }

    void riderQuestions()
    {
        FakePrompts prompts;
        signIn(7);
        QList<bool> quit;
        m().confirmQuitDuringDownloads(prompts, [&quit](bool yes) { quit.append(yes); });
        // With nothing to download the answer is yes at once, and the rider is not asked.
        QCOMPARE(quit, QList<bool>{true});
        QVERIFY(prompts.asked.isEmpty());

        f.video->fault = [](int, int, FakeHttpResponse& response) { response.stall = true; };
        // One download runs and two wait, which fills the three places; a fourth request is
        // refused with a message.
        for (int i = 0; i < 3; ++i)
            QVERIFY(m().requestPreDownloadForRlv(f.ride(31 + i, QStringLiteral("<i>ride</i> %1").arg(i), 700 + i),
                                                 prompts));
        QVERIFY(m().isDownloadBusy());
        QVERIFY(!m().requestPreDownloadForRlv(f.ride(40, "fourth", 740), prompts));
        QCOMPARE(prompts.asked.size(), 1);
        // Ride names are put into rich text, so their markup has to be escaped. The name of the
        // second ride, number 1, is the one looked for.
        QVERIFY(prompts.asked.last().contains("&lt;i&gt;ride&lt;/i&gt; 1"));
        QVERIFY(!prompts.asked.last().contains("<i>"));

        prompts.answer = false;
        m().confirmQuitDuringDownloads(prompts, [&quit](bool yes) { quit.append(yes); });
        QCOMPARE(quit.last(), false);
        // Answering no leaves the downloads going; a yes below stops them before the reply is
        // checked.
        QVERIFY(m().anyCurrentDownloads());
        prompts.answer = true;
        m().confirmQuitDuringDownloads(prompts, [&quit](bool yes) { quit.append(yes); });
        QCOMPARE(quit.last(), true);
        QVERIFY(!m().anyCurrentDownloads());
        // Markup written by the manager itself must stay unescaped, in contrast to the names
        // inside it.
        QVERIFY(prompts.asked.last().contains("<b><ul><li>"));
        f.video->server.close();
    }

    void continuingUnfinishedDownloadsAfterStartUp()
    {
        const RealLifeVideo ride = f.ride();
        list->add(7, ride.id(), ride.name(), PreDownloadFixture::kVideoFileId, clientId);
        // Real content is needed here, unlike the empty files of segmentFiles, because the
        // download goes on from this segment.
        f.writeSegment(0, f.video->content.left(kSeg));
        signIn(7);
        setRides({ride});
        FakePrompts prompts;
        QSignalSpy finished(manager.get(), &PreDownloadManager::finished);
        m().offerToContinueUnfinishedDownloads(prompts);
        QCOMPARE(prompts.asked.size(), 1);
        QVERIFY(prompts.asked.first().contains("Col &lt;b&gt;&amp;&lt;/b&gt; Lake"));
        QVERIFY(finished.wait(20000));
        QVERIFY(finished.first().at(1).toBool());
        // Segment 0 is kept and not asked for again, so three of the four segments are requested.
        QCOMPARE(f.video->segmentRequests.value(0), 0);
        QCOMPARE(f.video->totalSegmentRequests(), 3);
    }

    void cleanupKeepsOtherAccountsAndStopsWhenTheServiceListsNothing_data()
    {
        QTest::addColumn<int>("stale");
        QTest::addColumn<int>("removed");
        // The service lists nothing for the rider. Up to four folders may go on that evidence;
        // five look more like a faulty answer than like real removals, so they all stay.
        QTest::newRow("four stale folders go") << 4 << 4;
        QTest::newRow("five stale and nothing listed: kept") << 5 << 0;
    }
    void cleanupKeepsOtherAccountsAndStopsWhenTheServiceListsNothing()
    {
        QFETCH(int, stale);
        QFETCH(int, removed);
        const QString root = f.downloadFolder();
        for (int i = 0; i < stale; ++i)
            detail::addOwner(root + QStringLiteral("/%1").arg(100 + i), 7);
        // Folder 200 has rider 9 as a second owner, so rider 7's list alone may not decide about
        // it.
        detail::addOwner(root + "/200", 7);
        detail::addOwner(root + "/200", 9);
        // Folder 201 has no owner mark, and 12a is not a plain number, so neither is known to be a
        // download of this rider.
        QDir().mkpath(root + "/201");
        QDir().mkpath(root + "/12a");
        setRides({f.ride(99, "other", 1)});
        signIn(7);
        // The pattern takes in the stale folders 100 to 104 and none of the three that must stay.
        QTRY_COMPARE(int(QDir(root).entryList({"10?"}, QDir::Dirs).size()), stale - removed);
        QVERIFY(QDir(root + "/200").exists());
        QVERIFY(QDir(root + "/201").exists());
        QVERIFY(QDir(root + "/12a").exists());
    }

    void listedFolderIsMarkedAsOurs()
    {
        list->add(7, 31, "ride", 500, clientId);
        // The folder starts without an owner mark. Being on the rider's list is enough to get one,
        // which later lets the clean-up recognise it.
        QDir().mkpath(f.downloadFolder() + "/500");
        setRides({f.ride(31, "ride", 500)});
        signIn(7);
        QTRY_COMPARE(detail::readOwners(f.downloadFolder() + "/500"), QSet<int>{7});
    }

    void unreadableDownloadGoesAfterTheRide()
    {
        list->add(7, 31, "ride", 500, clientId);
        segmentFiles(500, {0});
        signIn(7);
        m().setRideActive(true);
        // The report is static and goes through the settings, so the reader needs no manager.
        // Reporting the same download twice leaves a single entry of ride id and video file id.
        PreDownloadManager::reportUnreadableDownload(31, 500);
        PreDownloadManager::reportUnreadableDownload(31, 500);
        QCOMPARE(QSettings().value("PreDownloads/unreadable").toStringList(), QStringList{"31:500"});
        // Even a fresh list must not trigger the removal while the ride is active, as its files
        // may be in use.
        reloadList();
        QVERIFY(QDir(f.downloadFolder() + "/500").exists());
        QSignalSpy removed(manager.get(), &PreDownloadManager::preDownloadRemoved);
        m().setRideActive(false);
        QVERIFY(removed.wait(5000));
        // The entry is cleared along with the removal, so the download is not removed again the
        // next time.
        QVERIFY(QSettings().value("PreDownloads/unreadable").toStringList().isEmpty());
        QTRY_VERIFY(!QDir(f.downloadFolder() + "/500").exists());
        QCOMPARE(f.web.service().requests("removeDownload").size(), 1);
    }

    void moveTakesEveryDownloadOfThisComputerWithProgress()
    {
        list->add(7, 31, "a", 500, clientId);
        // Two records share video file 500, so its folder must be moved and counted once.
        list->add(7, 32, "a again", 500, clientId);
        list->add(7, 33, "b", 501, clientId);
        list->add(7, 34, "elsewhere", 502, "another computer");
        for (int id : {500, 501, 502})
            segmentFiles(id, {0, 1});
        signIn(7);
        QTemporaryDir target;
        // Neither folder of this path exists yet; the move has to create them.
        const QString to = target.filePath("new/place");
        QSignalSpy progress(manager.get(), &PreDownloadManager::downloadsMoveProgress);
        QSignalSpy done(manager.get(), &PreDownloadManager::downloadsMoveFinished);
        QVERIFY(m().moveDownloadsTo(to));
        // The first move is still running, so a second one is refused.
        QVERIFY(!m().moveDownloadsTo(to));
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().at(0).toBool(), true);
        // Four records make two folders: 500 counts once, 501 once, and 502 belongs to another
        // computer and stays behind.
        QCOMPARE(done.first().at(1).toInt(), 2);
        QTRY_COMPARE(progress.count(), 2);
        QCOMPARE(progress.last().at(0).toInt(), 2);
        QCOMPARE(QDir(to + "/500").entryList({"*.dat"}).size(), 2);
        QCOMPARE(QDir(to + "/501").entryList({"*.dat"}).size(), 2);
        QVERIFY(!QDir(f.downloadFolder() + "/500").exists());
        QVERIFY(QDir(f.downloadFolder() + "/502").exists());
    }

    // Copies fail at the second folder: everything is back where it was.
    void failedMoveLosesNothing()
    {
        list->add(7, 31, "a", 500, clientId);
        list->add(7, 32, "b", 501, clientId);
        list->add(7, 33, "c", 502, clientId);
        for (int id : {500, 501, 502})
            segmentFiles(id, {0, 1});
        signIn(7);
        QTemporaryDir target;
        // Folder 500 can be copied, but the file named 501 blocks the next one, so the move fails
        // with work already done that has to be undone.
        touch(target.filePath("501")); // a file where the folder must go
        auto fileSystem = PreDownloadManager::realFileSystem();
        // A refused rename forces the slower way of copying. The other functions still act on the
        // real disk.
        fileSystem.rename = [](const QString&, const QString&) { return false; };
        m().setFileSystemForTesting(fileSystem);
        QSignalSpy done(manager.get(), &PreDownloadManager::downloadsMoveFinished);
        QVERIFY(m().moveDownloadsTo(target.path()));
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().at(0).toBool(), false);
        // The number of folders the move was meant to take, also when it fails.
        QCOMPARE(done.first().at(1).toInt(), 3);
        QCOMPARE(done.first().at(2).toString(), QStringLiteral("Copying the downloaded rides failed, so nothing was "
                                                               "changed. Check the new folder and try again."));
        for (int id : {500, 501, 502})
            QCOMPARE(QDir(f.downloadFolder() + QStringLiteral("/%1").arg(id)).entryList({"*.dat"}).size(), 2);
        QVERIFY(!QDir(target.filePath("500")).exists());
        QVERIFY(!QDir(target.filePath("502")).exists());
    }

    void moveNeedsRoomOnAnotherVolume_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<QString>("refusal");
        // Free space equal to the margin leaves nothing for the files themselves. The 300000 bytes
        // needed show as 0.0 GB, so the margin is not part of the figure in the text.
        QTest::newRow("too little") << qint64(PreDownloadManager::kMoveMarginBytes)
                                    << QStringLiteral("Not enough free space in the new folder (0.0 GB needed, "
                                                      "0.2 GB free).");
        // The mount table does not name the disk: the copy goes ahead.
        QTest::newRow("cannot be read") << qint64(-1) << QString();
    }
    void moveNeedsRoomOnAnotherVolume()
    {
        QFETCH(qint64, available);
        QFETCH(QString, refusal);
        list->add(7, 31, "a", 500, clientId);
        segmentFiles(500, {0});
        QFile big(f.segmentPath(0, 500));
        big.open(QIODevice::WriteOnly);
        // segmentFiles makes empty files, which need no room, so this one gets a real size.
        big.write(QByteArray(300000, 'x'));
        big.close();
        signIn(7);
        QTemporaryDir target;
        auto fileSystem = PreDownloadManager::realFileSystem();
        // Places the target on another volume than the downloads, since free space matters when
        // files must be copied across.
        fileSystem.volumeRoot = [&target](const QString& folder) {
            return folder.startsWith(target.path()) ? QStringLiteral("/other") : QStringLiteral("/");
        };
        fileSystem.bytesAvailable = [available](const QString&) { return available; };
        m().setFileSystemForTesting(fileSystem);
        QSignalSpy done(manager.get(), &PreDownloadManager::downloadsMoveFinished);
        QVERIFY(m().moveDownloadsTo(target.path()));
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().at(0).toBool(), refusal.isEmpty());
        QCOMPARE(done.first().at(2).toString(), refusal);
        // A refused move leaves the source folder in place, a successful one takes it away.
        QCOMPARE(QDir(f.downloadFolder() + "/500").exists(), !refusal.isEmpty());
        QCOMPARE(QDir(target.filePath("500")).entryList({"*.dat"}).size(), refusal.isEmpty() ? 1 : 0);
    }

    void moveIsRefusedWhileSomethingUsesTheFolder()
    {
        signIn(7);
        QTemporaryDir target;
        QVERIFY(!m().moveDownloadsTo(f.downloadFolder()));
        m().setRideActive(true);
        QVERIFY(!m().moveDownloadsTo(target.path()));
        m().setRideActive(false);
        QDir().mkpath(f.downloadFolder() + "/4242");
        list->add(7, 31, "a", 4242, clientId);
        reloadList();
        // The target lies inside a folder that would itself be moved, so it would end up within
        // its own copy.
        QVERIFY(!m().moveDownloadsTo(f.downloadFolder() + "/4242/inside"));
    }

    void legacyMoverFinishesAtOnceWithoutOldFolders()
    {
        QDir().mkpath(f.downloadFolder() + "/4242");
        PredownloadToVideoFileIdMover mover(velomira::model::DownloadRegion::EUROPE,
                                            f.web.settings().preDownloadSettings(), f.web.client(), *rides);
        QSignalSpy finished(&mover, &PredownloadToVideoFileIdMover::finished);
        // The one folder present already has a number for a name, so nothing can be an old folder.
        // The mover finishes inside this call and asks the service nothing, hence the check
        // without a wait.
        mover.movePredownloads({PreDownload(1, 31, "ride", 4243, false, clientId)});
        QCOMPARE(finished.count(), 1);
        QCOMPARE(f.web.service().requests("retrieveVideoFilesForVideo").size(), 0);
    }

    // The old folder is named after the video's folder on the server ("rides").
    void legacyMoverRenamesOldFoldersAndSkipsWhatItCannot()
    {
        const QString root = f.downloadFolder();
        touch(root + "/rides/video.mp4_0.dat");
        QDir().mkpath(root + "/4242");
        setRides({f.ride(31, "has numbered folder", 4242), f.ride(32, "old folder", 4300),
                  f.ride(33, "no such file", 4301)});
        PredownloadToVideoFileIdMover mover(velomira::model::DownloadRegion::EUROPE,
                                            f.web.settings().preDownloadSettings(), f.web.client(), *rides);
        QSignalSpy finished(&mover, &PredownloadToVideoFileIdMover::finished);
        // The first three are passed over: one has its numbered folder, one has no known ride, and
        // one names file 4999 while its ride has 4301. The last one must still be reached and
        // renamed.
        mover.movePredownloads({PreDownload(1, 31, "has numbered folder", 4242, false, clientId),
                                PreDownload(2, 77, "unknown ride", 4400, false, clientId),
                                PreDownload(3, 33, "no such file", 4999, false, clientId),
                                PreDownload(4, 32, "old folder", 4300, false, clientId)});
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        // One request for four records: those passed over cost none.
        QCOMPARE(f.web.service().requests("retrieveVideoFilesForVideo").size(), 1);
        QVERIFY(QFile::exists(root + "/4300/video.mp4_0.dat"));
        QVERIFY(!QDir(root + "/rides").exists());
    }

    void legacyMoverGoesOnAfterAFailedRequest()
    {
        const QString root = f.downloadFolder();
        touch(root + "/rides/video.mp4_0.dat");
        f.web.service().setStatus("retrieveVideoFilesForVideo", 500);
        setRides({f.ride(32, "old folder", 4300)});
        PredownloadToVideoFileIdMover mover(velomira::model::DownloadRegion::EUROPE,
                                            f.web.settings().preDownloadSettings(), f.web.client(), *rides);
        QSignalSpy finished(&mover, &PredownloadToVideoFileIdMover::finished);
        // Two records for the same folder: the failure of the first request must not end the run,
        // so a second request goes out and finished still comes.
        mover.movePredownloads({PreDownload(4, 32, "old folder", 4300, false, clientId),
                                PreDownload(5, 32, "old folder", 4300, false, clientId)});
        QVERIFY(finished.wait(5000));
        QCOMPARE(f.web.service().requests("retrieveVideoFilesForVideo").size(), 2);
        // Without an answer the new name cannot be settled, so the old folder stays untouched.
        QVERIFY(QDir(root + "/rides").exists());
    }
};

// Runs with a QCoreApplication and no GUI. The include after it brings in the moc output, which a
// Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(TestPreDownloadManager)
#include "tst_predownloadmanager.moc"
