#include "ridudegui/details/videodetailsbackend.h"

#include "config/velomirasettings.h"
#include "importer/customcoursemanager.h"
#include "ridudegui/controls/heroimageprovider.h"
#include "ridudegui/controls/messagebox.h"
#include "tests/ridudegui/details/detailsfixtures.h"
#include "tests/support/testenvironment.h"
#include "video/thumbnailer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>

#include <QSignalSpy>
#include <QTest>

using detailsfixtures::FakeDownloads;
using detailsfixtures::Ride;
using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::ridudegui::VideoDetailsBackend;
using velomira::ui::MessageBoxRequest;

// Test tables keep their cells as QVariant, so State must be a known metatype before addColumn and
// QFETCH can carry it.
Q_DECLARE_METATYPE(FakeDownloads::State)

namespace {

// Builds a ride whose courses stand at fixed indices the tests rely on: 0 is the whole ride, 1 is
// "Climb" from 2000 to 5000, and 2 is the custom "Mine" from 1000 to 3000. Only index 2 can be
// removed, so a change of order here would break the course tests.
Ride withCourses(int id, bool web)
{
    Ride r;
    r.id = id;
    r.name = QStringLiteral("Ride %1").arg(id);
    r.web = web;
    r.courses = {Course::createCompleteDistanceCourse(r.name, r.length),
                 Course::createLocalCourse(QStringLiteral("Climb"), 2000, 5000),
                 Course::createCustomLocalCourse(QStringLiteral("Mine"), 1000, 3000)};
    return r;
}

} // namespace

class TestVideoDetailsBackend : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    // The declaration order matters: members are destroyed in reverse, so the backend goes before
    // the downloads and courses it has raw pointers to, and the course manager before the settings
    // and requests it was built on.
    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    detailsfixtures::FakeCourseRequests m_requests;
    std::unique_ptr<velomira::util::CustomCourseManager> m_courses;
    std::unique_ptr<FakeDownloads> m_downloads;
    std::unique_ptr<VideoDetailsBackend> m_backend;
    QList<QUrl> m_opened;
    QList<MessageBoxRequest> m_boxes;
    // Gives the button a message box returns, as an int. A test may also use it to change the
    // backend while the question is open.
    std::function<int(const MessageBoxRequest&)> m_answer;
    // When this is empty the dialog service returns nullopt, so no new course comes back from it.
    std::function<std::optional<VideoDetailsBackend::NewCourse>(RealLifeVideo)> m_dialog;

private slots:
    void init()
    {
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
        // Assigned in place rather than allocated anew, and done before the manager is built on
        // it, so each test starts with an empty record of requests.
        m_requests = {};
        m_courses = std::make_unique<velomira::util::CustomCourseManager>(*m_settings, m_requests);
        m_downloads = std::make_unique<FakeDownloads>();
        m_opened.clear();
        m_boxes.clear();
        // Boxes that merely report something are closed with Ok. Tests that are asked a question
        // put Yes or No here instead.
        m_answer = [](const MessageBoxRequest&) { return int(velomira::ui::Ok); };
        m_dialog = nullptr;
        VideoDetailsBackend::Services services;
        services.courses = m_courses.get();
        services.downloads = m_downloads.get();
        services.openUrl = [this](const QUrl& url) {
            m_opened.append(url);
            return true;
        };
        // Looks up m_dialog when the dialog is opened, not when the backend is built, so a test
        // can set it after init().
        services.createCourseDialog = [this](RealLifeVideo ride) {
            return m_dialog ? m_dialog(ride) : std::nullopt;
        };
        m_backend = std::make_unique<VideoDetailsBackend>(services);
        // The request is recorded before the answer runs, and m_answer is read at that moment.
        // Without this handler a box would wait for a person to press a button.
        velomira::ui::setMessageBoxAutoAnswer([this](const MessageBoxRequest& request) {
            m_boxes.append(request);
            return m_answer(request);
        });
    }

    void cleanup()
    {
        // The handler captures this test object and is kept outside it, so it is taken away before
        // the objects it works with go.
        velomira::ui::setMessageBoxAutoAnswer({});
        // The backend holds a plain pointer to the course manager, so it has to go first. This
        // also means init() can replace the settings and downloads with nothing still using the
        // old ones.
        m_backend.reset();
        m_courses.reset();
    }

    // The rows pin both sides of two limits: 360 is still Easy and 361 is Moderate, 1440 is still
    // Very Hard and 1441 is Extreme. A negative figure falls in the lowest band and is shown as it
    // is.
    void figuresOfAWebRide_data()
    {
        QTest::addColumn<int>("difficulty");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        QTest::newRow("negative") << -5 << "Easy -5" << "#2fb344";
        QTest::newRow("360") << 360 << "Easy 360" << "#2fb344";
        QTest::newRow("361") << 361 << "Moderate 361" << "#f6ad00";
        QTest::newRow("850") << 850 << "Hard 850" << "#f76707";
        QTest::newRow("1440") << 1440 << "Very Hard 1440" << "#e63f3f";
        QTest::newRow("1441") << 1441 << "Extreme 1441" << "#7c3aed";
    }

    // Besides the table's difficulty, this fixes how metres are written: 8500 becomes 8.50 km,
    // with a leading space that is part of the expected text, and a gain of 120.4 is rounded to
    // 120 m.
    void figuresOfAWebRide()
    {
        QFETCH(int, difficulty);
        Ride r;
        r.difficulty = difficulty;
        r.length = 8500;
        r.gain = 120.4;
        m_backend->setRlv(detailsfixtures::make(r));
        QTEST(m_backend->difficultyText(), "text");
        QTEST(m_backend->difficultyColor(), "color");
        QVERIFY(m_backend->difficultyVisible());
        QCOMPARE(m_backend->distanceText(), QStringLiteral(" 8.50 km"));
        QCOMPARE(m_backend->elevationGainText(), QStringLiteral("120 m"));
    }

    // A ride that is not a web ride hides its difficulty, flags and download row, yet it can still
    // be selected to ride.
    void localRideHasNoDifficultyFlagsOrDownloadRow()
    {
        FakeDownloads::State downloaded;
        downloaded.present = downloaded.complete = true;
        // A finished download is recorded for this very ride, so the row stays hidden because of
        // the kind of ride and not because there is nothing to show.
        m_downloads->states.insert(3, downloaded);
        Ride r = withCourses(3, false);
        m_backend->setRlv(detailsfixtures::make(r));
        QVERIFY(m_backend->selectRideEnabled());
        QCOMPARE(m_backend->difficultyText(), QString());
        QCOMPARE(m_backend->difficultyColor(), QString());
        QVERIFY(!m_backend->difficultyVisible());
        QVERIFY(!m_backend->flagsVisible());
        QVERIFY(!m_backend->downloadRowVisible());
        QVERIFY(!m_backend->deleteDownloadVisible());
        QCOMPARE(m_backend->downloadStateText(), QString());
    }

    // The hero says why it shows no picture; the thumbnailer's stand-in is
    // never handed on as the ride's picture.
    void heroSaysWhyItShowsNoPicture_data()
    {
        QTest::addColumn<bool>("pictureOnDisk");
        QTest::addColumn<QString>("status");
        QTest::newRow("the course's frame is kept") << true << QString();
        QTest::newRow("the catalogue gives no picture") << false << QStringLiteral("failed");
    }

    // Builds its own backend with just the thumbnailer among its services, apart from the one
    // init() made. The backend is declared last, so it is destroyed before the thumbnailer and
    // provider it was given.
    void heroSaysWhyItShowsNoPicture()
    {
        QFETCH(bool, pictureOnDisk);
        QFETCH(QString, status);
        QNetworkAccessManager network;
        // The thumbnails go in the test environment's own directory, so a picture kept by a
        // rider's installation can't change the outcome.
        velomira::video::Thumbnailer thumbnailer(&network, nullptr, m_environment.filePath(QStringLiteral("thumbs")));
        velomira::ridudegui::HeroImageQmlProvider provider;
        VideoDetailsBackend::Services services;
        services.thumbnailer = &thumbnailer;
        VideoDetailsBackend backend(services);
        backend.setHeroImageProvider(&provider);
        // With a part of the ride chosen the hero shows the frame at its start,
        // stored on disk; a ride without one shows its title picture, which
        // the catalogue does not give.
        Ride r = pictureOnDisk ? withCourses(7, true) : Ride();
        const RealLifeVideo ride = detailsfixtures::make(r);
        if (pictureOnDisk) {
            // The path is asked of the thumbnailer for the course's start, 2000 for index 1, so
            // the file lies exactly where the backend's own look-up will search. The directory may
            // not exist yet and is made before saving.
            const QString path = thumbnailer.createPreviewFilePathFor(ride, ride.courses().at(1).start());
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QImage picture(32, 16, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            QVERIFY(picture.save(path, "PNG"));
        }
        backend.setRlv(ride);
        if (pictureOnDisk)
            backend.setCurrentCourseIndex(1);
        QCOMPARE(backend.heroStatus(), status);
        // Source and status exclude each other: a picture comes with an empty status, and "failed"
        // comes with an empty source.
        QCOMPARE(backend.heroImageSource().isEmpty(), !status.isEmpty());
        // Taking the ride away must also clear a "failed" left by the ride before it.
        backend.setRlv(RealLifeVideo());
        QCOMPARE(backend.heroStatus(), QString());
    }

    // With an empty RealLifeVideo the getters return empty values, and the actions can be called
    // without asking for a ride to be played.
    void noRideIsEmptyAndInert()
    {
        QSignalSpy play(m_backend.get(), &VideoDetailsBackend::playRequested);
        m_backend->setRlv(RealLifeVideo());
        QCOMPARE(m_backend->distanceText(), QString());
        QCOMPARE(m_backend->descriptionHtml(), QString());
        QCOMPARE(m_backend->coursesModel()->rowCount(), 0);
        // -1 stands for "no start distance". The whole-ride course gives the same value, so it
        // does not by itself tell that there is no ride.
        QCOMPARE(m_backend->currentCourseStartDistance(), -1.0);
        QVERIFY(!m_backend->removeCourseEnabled());
        m_backend->selectRide();
        m_backend->toggleFavorite();
        QCOMPARE(play.size(), 0);
    }

    // The plain text is handed on unchanged while the HTML form escapes it and wraps it in a span.
    // The view can then show a description as rich text without its tags taking effect: <b>
    // becomes &lt;b&gt;.
    void descriptionIsNeverMarkup()
    {
        Ride r;
        r.description = QStringLiteral("<img src=x onerror=alert(1)> & <b>bold</b>");
        m_backend->setRlv(detailsfixtures::make(r));
        QVERIFY(m_backend->hasDescription());
        QCOMPARE(m_backend->descriptionText(), r.description);
        QCOMPARE(m_backend->descriptionHtml(),
                 QStringLiteral("<span>&lt;img src=x onerror=alert(1)&gt; &amp; &lt;b&gt;bold&lt;/b&gt;</span>"));

        r.id = 2;
        // A description of nothing but white space counts as none, though the HTML form still
        // holds every space and line break.
        r.description = QStringLiteral("  \n \t");
        m_backend->setRlv(detailsfixtures::make(r));
        QVERIFY(!m_backend->hasDescription());
        QCOMPARE(m_backend->descriptionHtml(), QStringLiteral("<span>  \n \t</span>"));
    }

    // The backend compares what the rides hold, not whether they are one object: a second make()
    // with the same contents leaves the chosen course alone, and one differing flag is enough to
    // go back to index 0.
    void sameRideAgainKeepsTheCourseAndAChangedFlagResetsIt()
    {
        const RealLifeVideo first = detailsfixtures::make(withCourses(1, true));
        m_backend->setRlv(first);
        m_backend->setCurrentCourseIndex(2);
        // The spies start after the first ride and course are set, so the counts below cover just
        // the later calls.
        QSignalSpy index(m_backend.get(), &VideoDetailsBackend::currentCourseIndexChanged);
        QSignalSpy shown(m_backend.get(), &VideoDetailsBackend::rlvChanged);
        QSignalSpy download(m_backend.get(), &VideoDetailsBackend::downloadStateChanged);
        m_backend->setRlv(detailsfixtures::make(withCourses(1, true)));
        QCOMPARE(m_backend->currentCourseIndex(), 2);
        QCOMPARE(index.size(), 0);
        // An equal ride still announces itself and its download state once, so the page is drawn
        // again even though the course index did not move.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(download.size(), 1);

        RealLifeVideo flagged = detailsfixtures::make(withCourses(1, true));
        flagged.setFavorite(true);
        m_backend->setRlv(flagged);
        QCOMPARE(m_backend->currentCourseIndex(), 0);
        QCOMPARE(index.size(), 1);
        QVERIFY(m_backend->isFavorite());

        // A new ride starts on the whole ride and says so, even from index 0.
        m_backend->setRlv(detailsfixtures::make(withCourses(2, true)));
        QCOMPARE(index.size(), 2);
    }

    // Goes through the courses built by withCourses(): the whole ride reports -1 for its start,
    // "Climb" gives 2000 and 5000 and can't be removed, and "Mine" can.
    void currentCourseFallsBackToTheFirst()
    {
        m_backend->setRlv(detailsfixtures::make(withCourses(1, true)));
        QCOMPARE(m_backend->currentCourseStartDistance(), -1.0);
        m_backend->setCurrentCourseIndex(1);
        QCOMPARE(m_backend->currentCourseStartDistance(), 2000.0);
        QCOMPARE(m_backend->currentCourseEndDistance(), 5000.0);
        QVERIFY(!m_backend->removeCourseEnabled());
        m_backend->setCurrentCourseIndex(2);
        QVERIFY(m_backend->removeCourseEnabled());
        // An index past the list, 7 of 3 courses, is kept as given. currentCourse() falls back to
        // the first course, so its callers still get a course to work with.
        m_backend->setCurrentCourseIndex(7);
        QCOMPARE(m_backend->currentCourse().type(), Course::COMPLETE_DISTANCE);
        QSignalSpy play(m_backend.get(), &VideoDetailsBackend::playRequested);
        m_backend->selectRide();
        QCOMPARE(play.size(), 1);
        // The signal carries the raw index 7 and not the 0 it fell back to, so whoever receives it
        // has to cope with an index outside the list.
        QCOMPARE(play.at(0).at(1).toInt(), 7);
    }

    // One State is changed step by step, so each row inherits the flags set above it. "paused",
    // for example, is just present, since active and queued have been cleared again. Moving or
    // adding a row changes the rows below it.
    void downloadRow_data()
    {
        QTest::addColumn<FakeDownloads::State>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("deleteEnabled");
        QTest::addColumn<bool>("pauseVisible");
        QTest::addColumn<bool>("pauseEnabled");
        QTest::addColumn<QString>("pauseText");
        FakeDownloads::State s;
        QTest::newRow("not downloaded") << s << "" << true << false << false << false << "";
        // Active but not yet present: the text already says "Active", while the row still offers
        // the download button and nothing to delete or pause.
        s.active = true;
        QTest::newRow("just started") << s << "Active" << true << false << false << false << "";
        s.present = true;
        QTest::newRow("downloading") << s << "Active" << false << true << true << true << "‖  Pause";
        s.active = false;
        // A queued download keeps its pause button in view but disabled, and shares the text
        // "Paused" with one the rider has paused. The button's own text tells the two apart.
        s.queued = true;
        QTest::newRow("queued") << s << "Paused" << false << true << true << false << "…  Queued";
        s.queued = false;
        QTest::newRow("paused") << s << "Paused" << false << true << true << true << "▶  Resume";
        s.complete = true;
        QTest::newRow("downloaded") << s << "Downloaded" << false << true << false << false << "";
        // A shared file can't be deleted or paused from here, whether complete or not. The delete
        // button stays visible but disabled, and its tooltip speaks of the owner.
        s.shared = true;
        QTest::newRow("shared complete") << s << "Downloaded, shared with you" << false << false << false << false
                                         << "";
        s.complete = false;
        QTest::newRow("shared unfinished") << s << "Shared, not completed" << false << false << false << false << "";
    }

    // The state is stored under id 1, the id of a default Ride, before the ride is set, so the
    // backend finds it when it first looks. The delete button's visibility needs no column because
    // it follows state.present.
    void downloadRow()
    {
        QFETCH(FakeDownloads::State, state);
        QFETCH(QString, text);
        QFETCH(bool, download);
        QFETCH(bool, deleteEnabled);
        QFETCH(bool, pauseVisible);
        QFETCH(bool, pauseEnabled);
        QFETCH(QString, pauseText);
        m_downloads->states.insert(1, state);
        m_backend->setRlv(detailsfixtures::make(Ride()));
        QVERIFY(m_backend->downloadRowVisible());
        QCOMPARE(m_backend->downloadStateText(), text);
        QCOMPARE(m_backend->downloadButtonVisible(), download);
        QCOMPARE(m_backend->deleteDownloadVisible(), state.present);
        QCOMPARE(m_backend->deleteDownloadEnabled(), deleteEnabled);
        QCOMPARE(m_backend->pauseResumeVisible(), pauseVisible);
        QCOMPARE(m_backend->pauseResumeEnabled(), pauseEnabled);
        QCOMPARE(m_backend->pauseResumeText(), pauseText);
        if (state.shared)
            QVERIFY(m_backend->deleteDownloadTooltip().contains(QStringLiteral("owner")));
    }

    // The segment counts from zero, so 49 of 100 gives a value of 50 and the text "50%". With no
    // segments the bar stands at 0 of 100 instead of dividing by zero. 3725 seconds become
    // 1:02:05, and -1 means there is no estimate. In the capped row the value passes the maximum,
    // 13 of 10, but the text stops at 100%.
    void progressTexts_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::newRow("no segments") << 3 << 0 << 10 << 0 << 100 << "0 %";
        QTest::newRow("no estimate") << 49 << 100 << -1 << 50 << 100 << "50%";
        QTest::newRow("minutes") << 49 << 100 << 75 << 50 << 100 << "50%  1:15 remaining";
        QTest::newRow("hours") << 49 << 100 << 3725 << 50 << 100 << "50% 1:02:05 remaining";
        QTest::newRow("capped") << 12 << 10 << -1 << 13 << 10 << "100%";
    }

    // The fake emits the download manager's own signal, so the path tested runs from the manager's
    // report through the backend to the texts.
    void progressTexts()
    {
        QFETCH(int, segment);
        QFETCH(int, total);
        QFETCH(int, remaining);
        const RealLifeVideo shown = detailsfixtures::make(Ride());
        m_backend->setRlv(shown);
        QSignalSpy progress(m_backend.get(), &VideoDetailsBackend::progressChanged);
        emit m_downloads->progress(shown, segment, total, std::chrono::seconds(remaining));
        QCOMPARE(progress.size(), 1);
        QTEST(m_backend->progressValue(), "value");
        QTEST(m_backend->progressMaximum(), "maximum");
        QTEST(m_backend->progressText(), "text");

        // Reports about a ride that is not on show must not move the bar: the count of progress
        // signals stays at 1 after both emits.
        Ride other;
        other.id = 9;
        other.name = QStringLiteral("Other");
        emit m_downloads->progress(detailsfixtures::make(other), 1, 2, std::chrono::seconds(-1));
        emit m_downloads->finished(detailsfixtures::make(other), true);
        QCOMPARE(progress.size(), 1);
    }

    // Each click asks for the current list of downloads first. It is refused if the list does not
    // come, refused if there is no room, and starts the download once neither holds.
    void downloadButtonRefusals()
    {
        m_backend->setRlv(detailsfixtures::make(Ride()));
        QSignalSpy state(m_backend.get(), &VideoDetailsBackend::downloadStateChanged);

        m_downloads->received = false;
        m_backend->onDownloadButtonClicked();
        QCOMPARE(m_downloads->listRequests, 1);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.at(0).title, QStringLiteral("Couldn't check your downloads"));

        m_downloads->received = true;
        m_downloads->isFull = true;
        // Names from the service are text in the box, never markup.
        m_downloads->names = QStringLiteral("Lake, <i>Hill</i> & Coast");
        // The button is disabled when the downloads are full, but the handler is called directly
        // here and has to refuse by itself, since the list may fill up after the button was drawn.
        QVERIFY(!m_backend->downloadButtonEnabled());
        QCOMPARE(m_backend->downloadButtonTooltip(), QStringLiteral("Another video file is being downloaded"));
        m_backend->onDownloadButtonClicked();
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.at(1).title, QStringLiteral("Download busy"));
        QCOMPARE(m_boxes.at(1).text, QStringLiteral("Already downloading: <b>Lake, &lt;i&gt;Hill&lt;/i&gt; &amp; "
                                                    "Coast</b>. Wait for a download to finish, or pause or delete "
                                                    "one first."));
        // Neither refusal reached the downloader or announced a new state. The box is all the
        // rider gets.
        QVERIFY(m_downloads->calls.isEmpty());
        QCOMPARE(state.size(), 0);

        m_downloads->isFull = false;
        m_backend->onDownloadButtonClicked();
        QCOMPARE(m_downloads->calls, QStringList{QStringLiteral("start 1")});
        QCOMPARE(state.size(), 1);
    }

    // The downloader flag separates a download that is under way, paused or queued from files
    // merely left on disk. The first can be paused or resumed, while the second has to be started
    // again and so needs room among the current downloads.
    void pauseResumeActsOnTheDownloader_data()
    {
        QTest::addColumn<FakeDownloads::State>("state");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QStringList>("calls");
        FakeDownloads::State s;
        s.present = true;
        s.downloader = true;
        s.active = true;
        QTest::newRow("running pauses") << s << false << QStringList{"pause 1"};
        // A full list does not stand in the way of pausing, because that takes no new place.
        QTest::newRow("running pauses, three current") << s << true << QStringList{"pause 1"};
        s.active = false;
        s.paused = true;
        QTest::newRow("paused resumes") << s << false << QStringList{"resume 1"};
        s.paused = false;
        s.queued = true;
        QTest::newRow("queued only logs") << s << false << QStringList{};
        // Cleared completely, as the rows below must have no downloader. The flags set further up
        // would otherwise carry over.
        s = {};
        s.present = true;
        QTest::newRow("left on disk continues") << s << false << QStringList{"start 1"};
        QTest::newRow("left on disk, three current: the busy box") << s << true << QStringList{};
    }

    // The state change is announced once in every row, also where nothing was called, so the
    // button's text is read again after any click.
    void pauseResumeActsOnTheDownloader()
    {
        QFETCH(FakeDownloads::State, state);
        QFETCH(bool, full);
        m_downloads->states.insert(1, state);
        m_downloads->isFull = full;
        m_downloads->names = QStringLiteral("Lake, Hill, Coast");
        m_backend->setRlv(detailsfixtures::make(Ride()));
        QSignalSpy changed(m_backend.get(), &VideoDetailsBackend::downloadStateChanged);
        m_backend->onPauseResumeClicked();
        QTEST(m_downloads->calls, "calls");
        QCOMPARE(changed.size(), 1);
        // The busy box is due just when a new start is needed and there is no room for it. With a
        // downloader in place the full list is not consulted.
        const bool refused = full && state.downloader == false;
        QCOMPARE(m_boxes.size(), refused ? 1 : 0);
        if (refused)
            QVERIFY(m_boxes.at(0).text.startsWith(QStringLiteral("Already downloading: <b>Lake, Hill, Coast</b>.")));
    }

    // The question waits in a nested loop while the catalogue may move on.
    void deleteRemovesTheRideItWasAskedAbout()
    {
        FakeDownloads::State done;
        done.present = done.complete = true;
        m_downloads->states.insert(1, done);
        m_backend->setRlv(detailsfixtures::make(Ride()));
        QSignalSpy changed(m_backend.get(), &VideoDetailsBackend::downloadStateChanged);

        // With No, nothing is removed and no change is announced.
        m_answer = [](const MessageBoxRequest&) { return int(velomira::ui::No); };
        m_backend->onDeleteDownloadClicked();
        QVERIFY(m_downloads->calls.isEmpty());
        QCOMPARE(changed.size(), 0);

        Ride other;
        other.id = 5;
        other.name = QStringLiteral("Other");
        // Swaps the ride on show from inside the question, then says Yes. The backend has to hold
        // on to the ride it asked about: reading the current one after the answer would remove
        // ride 5 instead of ride 1.
        m_answer = [&](const MessageBoxRequest&) {
            m_backend->setRlv(detailsfixtures::make(other));
            return int(velomira::ui::Yes);
        };
        m_backend->onDeleteDownloadClicked();
        QCOMPARE(m_downloads->calls, QStringList{QStringLiteral("remove 1")});
    }

    // Reports come from the manager unasked and carry a ride or an id. Some concern the ride on
    // show, and others matter whichever ride that is.
    void managerReports()
    {
        m_backend->setRlv(detailsfixtures::make(Ride()));
        Ride other;
        other.id = 9;
        other.name = QStringLiteral("Far <away>");
        // Too little space is reported for ride 9 even though ride 1 is on show, and its started
        // download is removed. Sizes are cut down to whole units of 1048576 bytes: 3 * 1048576 + 5
        // reads 3 MB, and 1048575 reads 0 MB. The ride's name is escaped because the box's text is
        // markup.
        emit m_downloads->sizeTooBig(detailsfixtures::make(other), 3 * 1048576 + 5, 1048575);
        QCOMPARE(m_downloads->calls, QStringList{QStringLiteral("remove 9")});
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.at(0).text, QStringLiteral("There isn't enough space to download Far &lt;away&gt;.<br>It "
                                                    "needs 3 MB, but only 0 MB is free."));
        // A failed removal is told for the ride on show alone: id 9 opens no box, id 1 does.
        emit m_downloads->unableToRemoveDownload(9);
        QCOMPARE(m_boxes.size(), 1);
        emit m_downloads->unableToRemoveDownload(1);
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes.at(1).title, QStringLiteral("Unable to remove download"));
    }

    // The request for custom courses is put off until the event loop runs, so passing quickly over
    // ride 1 to ride 2 asks for ride 2 alone.
    void customCoursesAreAskedOnlyForTheRideKept()
    {
        m_backend->setRlv(detailsfixtures::make(withCourses(1, true)));
        m_backend->setRlv(detailsfixtures::make(withCourses(2, true)));
        QTRY_COMPARE(m_requests.requested, QList<int>{2});
        // Choosing the ride on show again asks nothing.
        m_backend->setRlv(detailsfixtures::make(withCourses(2, true)));
        // A repeated request would come late as well, so the loop has to run for a moment before
        // the list is compared. Checking at once would pass even with a request still on its way.
        QTest::qWait(30);
        QCOMPARE(m_requests.requested, QList<int>{2});
    }

    // The dialog's answer becomes a fourth course, and the backend makes it current and updates
    // the model, so list, index and model agree.
    void createdCourseBecomesCurrent()
    {
        m_backend->setRlv(detailsfixtures::make(withCourses(1, false)));
        m_dialog = [](RealLifeVideo) {
            return std::optional<VideoDetailsBackend::NewCourse>({500, 900, QStringLiteral("Mine")});
        };
        m_backend->createNewCourse();
        // Two courses named "Mine" now: the last in the list's order is chosen.
        const auto& courses = m_backend->rlv().courses();
        QCOMPARE(courses.size(), std::size_t(4));
        QCOMPARE(m_backend->currentCourse().name(), QStringLiteral("Mine"));
        QCOMPARE(m_backend->currentCourseIndex(), 3);
        QCOMPARE(m_backend->coursesModel()->rowCount(), 4);
    }

    // The dialog runs its own event loop: the course belongs to the ride it
    // was opened for, whatever is selected when it closes.
    void createdCourseGoesToTheRideThatOpenedTheDialog()
    {
        // Both rides are kept here as well as in the backend. A course the backend adds shows up
        // in `first`, so copies of a RealLifeVideo share their courses.
        const RealLifeVideo first = detailsfixtures::make(withCourses(1, false));
        const RealLifeVideo second = detailsfixtures::make(withCourses(2, false));
        m_backend->setRlv(first);
        // Changes the ride while the dialog is open. The result, 500 to 900, must still go to
        // `first`.
        m_dialog = [&](RealLifeVideo) {
            m_backend->setRlv(second);
            return std::optional<VideoDetailsBackend::NewCourse>({500, 900, QStringLiteral("Late")});
        };
        m_backend->createNewCourse();
        QCOMPARE(first.courses().size(), std::size_t(4));
        QCOMPARE(second.courses().size(), std::size_t(3));
        // The late course belongs to a ride no longer on show, so the choice made for the second
        // ride is left at its start.
        QCOMPARE(m_backend->currentCourseIndex(), 0);
    }

    // At index 0 the whole ride is current, which is not a custom course, so the call ends without
    // even asking.
    void removeCourseAsksFirst()
    {
        m_backend->setRlv(detailsfixtures::make(withCourses(1, false)));
        m_backend->removeCurrentCourse();
        QCOMPARE(m_boxes.size(), 0);

        m_backend->setCurrentCourseIndex(2);
        m_answer = [](const MessageBoxRequest&) { return int(velomira::ui::No); };
        m_backend->removeCurrentCourse();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.at(0).text, QStringLiteral("Are you sure you want to remove custom course <i>Mine</i>?"));
        QCOMPARE(m_backend->rlv().courses().size(), std::size_t(3));
        QCOMPARE(m_backend->currentCourseIndex(), 2);

        m_answer = [](const MessageBoxRequest&) { return int(velomira::ui::Yes); };
        // After Yes the removed course's index 2 no longer exists in a list of two, so the choice
        // returns to the whole ride and the model loses a row too.
        m_backend->removeCurrentCourse();
        QCOMPARE(m_backend->rlv().courses().size(), std::size_t(2));
        QCOMPARE(m_backend->currentCourseIndex(), 0);
        QCOMPARE(m_backend->coursesModel()->rowCount(), 2);
    }

    // An embed link is turned into a watch page from the path part after "embed/", up to the next
    // slash: "abc123/extra" gives abc123. A link with no id there, or with no embed part, is
    // opened as it stands.
    void previewLinks_data()
    {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("opened");
        QTest::newRow("embed with more") << "https://video.example/embed/abc123/extra"
                                         << "https://www.youtube.com/watch?v=abc123";
        QTest::newRow("embed without id") << "https://video.example/embed/" << "https://video.example/embed/";
        QTest::newRow("no embed") << "https://video.example/v/abc" << "https://video.example/v/abc";
    }

    void previewLinks()
    {
        QFETCH(QString, preview);
        Ride r;
        r.preview = QUrl(preview);
        m_backend->setRlv(detailsfixtures::make(r));
        QVERIFY(m_backend->videoPreviewEnabled());
        m_backend->openVideoPreview();
        QCOMPARE(m_opened.size(), 1);
        QTEST(m_opened.at(0).toString(), "opened");
    }

    // Two cases open nothing: a ride with id 0, and a ride that is not a web ride even with a
    // valid id of 4. For ride 42 the address holds the id, then country and name joined by an
    // underscore.
    void websiteOnlyForWebRidesWithAnId()
    {
        Ride r;
        r.id = 0;
        m_backend->setRlv(detailsfixtures::make(r));
        m_backend->openOnWebsite();
        m_backend->setRlv(detailsfixtures::make(withCourses(4, false)));
        m_backend->openOnWebsite();
        QVERIFY(m_opened.isEmpty());
        r.id = 42;
        r.name = QStringLiteral("Stelvio");
        m_backend->setRlv(detailsfixtures::make(r));
        m_backend->openOnWebsite();
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://www.velomira.com/ride/42/Italy_Stelvio"))});
    }

    // The backend does not set a flag itself. It asks through a signal with the ride's id and a
    // bool, false for favourite and true for scheduled, and waits to be told that the flags
    // changed.
    void flagsGoToTheCatalogue()
    {
        m_backend->setRlv(detailsfixtures::make(Ride()));
        QSignalSpy toggle(m_backend.get(), &VideoDetailsBackend::rideFlagToggleRequested);
        QSignalSpy flags(m_backend.get(), &VideoDetailsBackend::flagsChanged);
        m_backend->toggleFavorite();
        m_backend->toggleScheduled();
        QCOMPARE(toggle.size(), 2);
        QCOMPARE(toggle.at(0), (QVariantList{1, false}));
        QCOMPARE(toggle.at(1), (QVariantList{1, true}));
        // News of another ride's flags is dropped, so the page is not redrawn for ride 2 while
        // ride 1 is shown.
        m_backend->onRideFlagsChanged(2);
        QCOMPARE(flags.size(), 0);
        // Plays the catalogue's part: the flag is changed on the ride first, and the backend is
        // told afterwards, so that isScheduled() reads the new value when flagsChanged arrives.
        m_backend->rlv().setScheduled(true);
        m_backend->onRideFlagsChanged(1);
        QCOMPARE(flags.size(), 1);
        QVERIFY(m_backend->isScheduled());
    }
};

// Provides main() with an application object and runs the private slots. The .moc file is included
// after it because a class with Q_OBJECT declared in a .cpp file needs its generated code in the
// same unit.
QTEST_MAIN(TestVideoDetailsBackend)
#include "tst_videodetailsbackend.moc"
