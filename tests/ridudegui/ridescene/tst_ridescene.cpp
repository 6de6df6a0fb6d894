/*
 * Drives the ride scene in a real Quick view and checks what a rider would see and what the ride's
 * host is told. Each test builds its own scene, changes state through the host's control object,
 * the metrics or simulated keys and mouse, and then reads items found by object name or pixels of
 * the grabbed window. Requests going the other way, from the scene to the ride, are caught with
 * signal spies. Tests that press keys must first show the view, wait for its exposure and give the
 * root item focus. Properties that change at once are compared directly, while those that depend
 * on loading, animation or timers are polled with the QTRY macros.
 */
#include "config/activitymetrics.h"
#include "config/velomirasettings.h"
#include "model/pointofinterest.h"
#include "ride/session/actuators.h"
#include "ride/session/workoutplayer.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/ridescene/quickvideowidget.h"
#include "tests/ridudegui/ridescene/ridescenefixture.h"
#include "tests/support/layout/layoutcheck.h"
#include "tests/support/testenvironment.h"
#include "tests/support/video/videoframes.h"
#include "video/videoplayer.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using velomira::config::VelomiraSettings;
using velomira::ridudegui::QuickVideoWidget;

namespace {

// The catalogue's ride pictures as the shell's provider hands them: one
// plain colour, and every address asked for.
class RidePictures : public QQuickImageProvider
{
public:
    // The list belongs to the caller and is only pointed to. Passing the Image type to the base
    // makes the engine fetch pictures through requestImage and not through the pixmap or texture
    // calls.
    explicit RidePictures(QStringList* asked)
        : QQuickImageProvider(QQuickImageProvider::Image)
        , m_asked(asked)
    {
    }
    QImage requestImage(const QString& id, QSize* size, const QSize&) override
    {
        // The id is the part of the image address after the provider's name, with the ride's own
        // address percent-encoded in it. Decoded, it can be compared directly with the URL the
        // test gave the ride.
        m_asked->append(QUrl::fromPercentEncoding(id.toUtf8()));
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(kPictureColour);
        // The size is an optional output, so it is written only when the caller passed a pointer.
        if (size)
            *size = picture.size();
        return picture;
    }
    // Fully opaque, as the first byte ff says. An RGB32 picture reads back with that same alpha,
    // so a grabbed pixel can be compared with this value as a whole number, without masking.
    static constexpr QRgb kPictureColour = 0xffd08020;

private:
    QStringList* m_asked;
};

} // namespace

// The scene as the shell loads it: the host's objects in the context, the
// scene file the host names.
class TestRideScene : public QObject
{
    Q_OBJECT

    struct Scene : velomira::test::RideSceneParts
    {
        // Everything the scene reads while it loads has to be in place before show() at the end:
        // the workout player, if wanted, and the video service. The start model goes to the base,
        // so a test can put a ride of its own behind the same scene.
        explicit Scene(bool withWorkout = false, const velomira::model::RideStartModel& startModel = {})
            : RideSceneParts(startModel)
        {
            if (withWorkout) {
                using velomira::model::Interval;
                // Powers are given as Interval::RELATIVE, so 0.5 and 0.75 are factors and not
                // watts. Two steady intervals of 60 seconds make a workout of two minutes, long
                // enough not to run out during a test.
                const auto interval = [](int seconds, double power) {
                    return Interval::createSteadyStateInterval(std::chrono::seconds(seconds), power, Interval::RELATIVE,
                                                               0, {});
                };
                workoutPlayer = std::make_unique<velomira::ride::WorkoutPlayer>(
                    velomira::model::Workout::createLocalWorkout(QStringLiteral("Test"), QString(), QString(), {},
                                                                 {interval(60, 0.5), interval(60, 0.75)}, {}),
                    200);
            }
            // Counts the request and answers with nothing, so the scene stays in its waiting state
            // until a test feeds it a frame. The lambda holds this, which ties it to the Scene
            // object's address.
            services.retrieveVideoInformation = [this](const velomira::model::RealLifeVideo&) {
                ++videoRequests;
                return nullptr;
            };
            show({1280, 720});
        }

        // Raised by the service lambda. It must be initialised here since the first request
        // already comes while the constructor runs.
        int videoRequests = 0;
    };

private slots:
    // Nothing is waited for: loading, the request for the video information and the message about
    // it have all happened by the time the Scene constructor returns.
    void loadingTheSceneAsksForTheVideoAndJoinsItsOutput()
    {
        Scene s;
        QCOMPARE(s.view.status(), QQuickView::Ready);
        // Exactly one request: a scene that asked twice, or asked again because the answer was
        // null, would fail here.
        QCOMPARE(s.videoRequests, 1);
        QCOMPARE(s.host->guiControl().messageText(), QStringLiteral("Getting Video Information"));
        QQuickItem* output = s.find("videoOutput");
        QVERIFY(output);
        // A null sink would mean the output item exists but has nowhere to receive frames, so the
        // object itself is checked and not just the item.
        QVERIFY(output->property("videoSink").value<QObject*>());
    }

    void messagesOfTheControllerAppearOnTheVideo()
    {
        // The view is not shown on screen here. An item's isVisible() follows its own and its
        // parents' visible properties, not the exposure of the window, so bindings can be tested
        // without it.
        Scene s;
        s.host->guiControl().displayTopMessage(QStringLiteral("Coach activated at 200W"));
        QCOMPARE(s.find("topMessage")->property("messageText").toString(), QStringLiteral("Coach activated at 200W"));
        s.host->guiControl().displayBufferingMessage(QStringLiteral("Buffering Video"));
        QVERIFY(s.find("bufferBar")->isVisible());
    }

    // No picture arrives here (the ride's video is never answered), as when
    // the first pictures of a streamed film take their time.
    void theVideoShowsItIsLoadingUntilItsFirstPicture()
    {
        Scene s;
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QQuickItem* loading = s.find("videoLoading");
        QVERIFY(loading);
        // The window must be exposed for the grab further down; the loading item itself is already
        // up because no frame has reached the output.
        QVERIFY(loading->isVisible());
        QCOMPARE(s.find("videoLoadingText")->property("text").toString(), QStringLiteral("Loading Video"));
        // Nothing is known yet: the busy sign, no figure.
        QVERIFY(s.find("videoLoadingBusy")->isVisible());
        QVERIFY(!s.find("videoLoadingPercentage")->isVisible());
        // The first drawn frame already shows it: the middle of the video is not black.
        const QImage shown = s.view.grabWindow();
        // A failed grab gives a null image, and reading a pixel of it would say nothing about the
        // scene, so this is ruled out first.
        QVERIFY(!shown.isNull());
        // The point is taken from the grabbed image's own size, which can differ from the view's
        // on a scaled display. For a grab of 1280 by 720 it is pixel (640, 180).
        QVERIFY(shown.pixelColor(shown.width() / 2, shown.height() / 4) != QColor(Qt::black));

        // Signals are public in Qt, so the test can emit the player's own signal and stand in for
        // a download. The 37 must come out as the text "37%", and the bar and figure take over
        // from the busy sign.
        emit s.host->currentPlayer()->downloadBufferFilledPercentageChanged(37);
        QTRY_VERIFY(s.find("videoLoadingPercentage")->isVisible());
        QCOMPARE(s.find("videoLoadingPercentage")->property("text").toString(), QStringLiteral("37%"));
        QVERIFY(s.find("videoLoadingBar")->isVisible());
        QVERIFY(!s.find("videoLoadingBusy")->isVisible());

        // While the centre message carries the buffering bar, the figure is not shown twice.
        s.host->guiControl().displayBufferingMessage(QStringLiteral("Buffering Video"));
        QTRY_VERIFY(!s.find("videoLoadingBar")->isVisible());
        // Only the bar gives way to the centre message. The loading state as a whole must stay
        // until a frame arrives.
        QVERIFY(loading->isVisible());

        // Puts a single grey frame into the output. That first frame, and not a full buffer, is
        // what ends the loading state.
        QVERIFY(velomira::test::showPlainVideoFrame(s.find("videoOutput"), QColor(0x80, 0x80, 0x80)));
        QTRY_VERIFY(!loading->isVisible());
        // Later buffering reports do not bring it back.
        emit s.host->currentPlayer()->downloadBufferFilledPercentageChanged(5);
        // The reported 5 is lower than the earlier 37, so a buffer that drains after playback has
        // begun is covered too.
        QVERIFY(!loading->isVisible());
    }

    // While the first pictures load, the ride's title picture stands behind
    // the message; a ride without one keeps the plain ground.
    void theRidesPictureStandsBehindTheLoadingMessage_data()
    {
        QTest::addColumn<QUrl>("picture");
        // Nothing has to answer at this address: RidePictures paints the picture itself and only
        // notes what was asked for.
        QTest::newRow("a catalogue ride's picture")
            << QUrl(QStringLiteral("http://127.0.0.1:1/pictures/ride-9101.jpg"));
        QTest::newRow("no picture") << QUrl();
    }
    void theRidesPictureStandsBehindTheLoadingMessage()
    {
        QFETCH(QUrl, picture);
        using namespace velomira::model;
        // No warning of a missing picture or provider: without one, nothing is asked.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("[Ii]mage")));
        // Only the picture address varies between the two rows. An empty QUrl is how a ride says
        // it has no title picture.
        const RealLifeVideoDetails details(9101, "lakeside.vmrt", "Demo Lakeside Loop", "", "", QDate(), picture, 0, 0,
                                           false, 0, 0.0f, false, false, RealLifeVideoFileType::WEB, QUrl(), false,
                                           RideType::ROAD, 25.0);
        const RealLifeVideo ride(details, {}, {}, {}, Profile(), {}, {}, {});
        // Uses the base parts directly, because Scene shows itself in its constructor and would
        // leave no moment to add the image provider before loading.
        velomira::test::RideSceneParts s(RideStartModel::forSimModeRide(
            ride, Course::createCompleteDistanceCourse("Full", 300), {}, false, 0, false));
        s.services.retrieveVideoInformation = [](const RealLifeVideo&) { return nullptr; };
        QStringList asked;
        // The engine takes ownership of the provider, hence the plain new. It is registered before
        // show(), since the scene may ask for the picture as soon as it loads. Without a picture
        // no provider exists, so a stray request would end in an image warning and fail the test.
        if (!picture.isEmpty())
            s.view.engine()->addImageProvider(QStringLiteral("rides"), new RidePictures(&asked));
        s.show({1280, 720});
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QQuickItem* loading = s.find("videoLoading");
        QQuickItem* shown = s.find("videoLoadingPicture");
        QVERIFY(loading && shown);
        QVERIFY(loading->isVisible());
        // A point near the top left, away from the message, where only the backdrop is seen: the
        // picture in one row and the plain ground in the other.
        const QPoint corner(40, 40);
        if (picture.isEmpty()) {
            QVERIFY(!shown->isVisible());
            // Being hidden is not enough: an empty source shows that no load was started for a
            // ride without a picture.
            QCOMPARE(shown->property("source").toUrl(), QUrl());
            QCOMPARE(s.view.grabWindow().pixelColor(corner), loading->property("color").value<QColor>());
        } else {
            // Polled because the picture may arrive some time after the window is exposed.
            QTRY_VERIFY(shown->isVisible());
            // Comparing whole lists checks two things at once: the address survived the encoding
            // on its way to the provider, and it was asked for only once.
            QCOMPARE(asked, QStringList{picture.toString()});
            // Each try grabs the window anew, since the item can be visible before a frame with
            // the picture has been drawn.
            QTRY_COMPARE(s.view.grabWindow().pixel(corner), RidePictures::kPictureColour);
        }
        // The message reads on its own plate over either.
        QQuickItem* panel = s.find("videoLoadingText");
        QVERIFY(panel->isVisible());
        QColor words;
        // The words are drawn by a child of the panel, so their colour is taken from the visible
        // child that carries the message text.
        for (const QQuickItem* child : panel->childItems()) {
            if (child->isVisible() && child->property("text").toString() == QStringLiteral("Loading Video"))
                words = child->property("color").value<QColor>();
        }
        // A default QColor is invalid, so this fails when no child matched, before a contrast is
        // worked out from a colour that was never found.
        QVERIFY(words.isValid());
        // Four pixels in from the panel's left edge at half its height, turned into scene
        // coordinates because the grab covers the whole window.
        const QPoint plate = panel->mapToScene(QPointF(4, panel->height() / 2)).toPoint();
        const double contrast = velomira::test::contrastRatio(s.view.grabWindow().pixelColor(plate), words);
        // The bound is a ratio of 4.5 to 1 between plate and words, held over the picture and over
        // the plain ground alike. On failure the measured ratio is printed.
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));

        // With the film's first picture the loading state and the picture go.
        QVERIFY(velomira::test::showPlainVideoFrame(s.find("videoOutput"), QColor(0x80, 0x80, 0x80)));
        QTRY_VERIFY(!loading->isVisible());
        // The source is emptied and not just hidden, so the item no longer refers to the picture
        // while the film plays.
        QCOMPARE(shown->property("source").toUrl(), QUrl());
    }

    void keysReachTheRide_data()
    {
        // Keys travel as int and signals as the text made by the SIGNAL macro, since both fit a
        // data table. The text must match the signal's signature exactly, or the spy stays invalid
        // and counts nothing.
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("Esc stops") << int(Qt::Key_Escape) << QByteArray(SIGNAL(activityStopRequested()));
        QTest::newRow("F full screen") << int(Qt::Key_F) << QByteArray(SIGNAL(toggleFullscreen()));
        QTest::newRow("C coach") << int(Qt::Key_C) << QByteArray(SIGNAL(coachToggled()));
        QTest::newRow("Q coach power") << int(Qt::Key_Q) << QByteArray(SIGNAL(increasePacerPower()));
    }

    void keysReachTheRide()
    {
        QFETCH(int, key);
        QFETCH(QByteArray, signal);
        Scene s;
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        // Key events go to the item with active focus. Without this the simulated key could end in
        // no item at all and the spy would stay empty.
        s.view.rootObject()->forceActiveFocus();
        // Made before the key press, as a spy records only what is emitted after it is connected.
        QSignalSpy spy(s.host.get(), signal.constData());
        QTest::keyClick(&s.view, Qt::Key(key));
        // Exactly one: a key handled both by an item and by a shortcut would be counted twice.
        QCOMPARE(spy.count(), 1);
    }

    void viewKeyCyclesTheViewsAndHidesThePlaces()
    {
        Scene s;
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.rootObject()->forceActiveFocus();
        // Sets a known starting point, so that one press of V has one right result: from
        // dialsAndVideo to onlyVideo.
        s.host->guiControl().setMainViewModeAsString(QStringLiteral("dialsAndVideo"));
        QVERIFY(s.find("metricsBarPlace")->isVisible());
        QVERIFY(!s.find("profileRowPlace")->isVisible());
        QTest::keyClick(&s.view, Qt::Key_V);
        QCOMPARE(s.host->guiControl().mainViewModeAsString(), QStringLiteral("onlyVideo"));
        QVERIFY(!s.find("metricsBarPlace")->isVisible());
    }

    // A hidden dial bar reads its own still figures, not the ride's: their
    // changes would ask the window for frames nobody sees. Shown again, it
    // reads the ride's.
    void aHiddenDialBarDoesNotReadTheRidesFigures()
    {
        Scene s;
        QQuickItem* bar = s.find("rideDialBar");
        QVERIFY(bar);
        // The objects are compared by address. The bar's other source may hold equal values, so
        // comparing figures would not tell the two apart.
        QObject* const ridesFigures = &s.metrics;
        // Reads the property afresh on each call, because the bar is rebound when the view mode
        // changes.
        const auto figuresRead = [bar] { return bar->property("activityMetrics").value<QObject*>(); };
        s.host->guiControl().setMainViewModeAsString(QStringLiteral("all"));
        QCOMPARE(figuresRead(), ridesFigures);
        // The view is never shown in this test: the mode alone decides which object the bar reads,
        // in both directions.
        s.host->guiControl().setMainViewModeAsString(QStringLiteral("onlyVideo"));
        QVERIFY(figuresRead() != ridesFigures);
        s.host->guiControl().setMainViewModeAsString(QStringLiteral("dialsAndVideo"));
        QCOMPARE(figuresRead(), ridesFigures);
    }

    void profileKeyCyclesTheProfilePanes()
    {
        Scene s;
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.rootObject()->forceActiveFocus();
        // Fixes the start of the cycle that the table below walks through.
        s.host->guiControl().setProfileModeAsString(QStringLiteral("default"));
        QQuickItem* complete = s.find("completeProfile");
        QQuickItem* moving = s.find("movingProfile");
        QQuickItem* row = s.find("profileRow");
        QVERIFY(complete && moving && row);
        QVERIFY(complete->isVisible() && moving->isVisible());
        // With both panes up they share the row evenly, so a row of 1280 px would give the
        // complete profile 640 px.
        QCOMPARE(complete->width(), row->width() / 2);

        // The rows stand in the order in which P steps from the default mode, ending back at it.
        // Moving a row breaks the test even if its values are right.
        const struct { const char* mode; bool complete; bool moving; } steps[] = {
            {"onlyZoomed", false, true}, {"onlyComplete", true, false}, {"default", true, true}};
        for (const auto& step : steps) {
            QTest::keyClick(&s.view, Qt::Key_P);
            QCOMPARE(s.host->guiControl().profileModeAsString(), QString::fromLatin1(step.mode));
            QCOMPARE(complete->isVisible(), step.complete);
            QCOMPARE(moving->isVisible(), step.moving);
            // The full width belongs to the complete profile only when it stands alone. In
            // onlyComplete that is true && !false, so true; in the default mode the moving pane is
            // there as well and it is false.
            QCOMPARE(complete->property("fullWidth").toBool(), step.complete && !step.moving);
        }
        // Without a workout the workout pane is never loaded.
        QCOMPARE(s.find("workoutProfileLoader")->property("status").toInt(), 0);
    }

    // The logo is stamped on the screenshot of a web ride, and only for the grab.
    void screenshotCarriesTheLogoOfAWebRide_data()
    {
        QTest::addColumn<bool>("webRide");
        QTest::newRow("web ride") << true;
        QTest::newRow("local ride") << false;
    }
    void screenshotCarriesTheLogoOfAWebRide()
    {
        QFETCH(bool, webRide);
        using namespace velomira::model;
        // The two rows differ in the file type alone, so a difference in the logo can come from
        // nothing else.
        const RealLifeVideoDetails details(42, "alpe.vmrt", "Alpe", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f, false,
                                           false, webRide ? RealLifeVideoFileType::WEB : RealLifeVideoFileType::TACX,
                                           QUrl(), false, RideType::ROAD, 25.0);
        const RealLifeVideo ride(details, {}, {}, {}, Profile(), {}, {}, {});
        Scene s(false, RideStartModel::forSimModeRide(ride, Course::createCompleteDistanceCourse("Full", 300), {},
                                                      false, 0, false));
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QQuickItem* logo = s.find("logoItem");
        QVERIFY(logo);
        QVERIFY(!logo->isVisible());
        // The logo must have loaded before the grab, or the screenshot could be taken while the
        // item is still empty.
        QTRY_COMPARE(logo->property("status").toInt(), 1); // the picture is there
        // Calls the function by name on the scene's root object. The returned bool is checked
        // because a missing function would otherwise pass unnoticed.
        QVERIFY(QMetaObject::invokeMethod(s.view.rootObject(), "takeScreenshot"));
        // The state turns on for local rides too; it marks that a grab is under way. Whether the
        // logo is really seen depends on the type of ride, which the next check covers.
        QCOMPARE(logo->property("state").toString(), QStringLiteral("on"));
        QCOMPARE(logo->isVisible(), webRide);
        // A twentieth of the picture's width, square, 15 px in from the picture's corner.
        QCOMPARE(logo->width(), s.view.width() / 20.0);
        // For a view 1280 px wide the logo is 64 by 64 px.
        QCOMPARE(logo->height(), logo->width());
        QCOMPARE(logo->x(), 15.0);
        // The scene returns to "off" by itself once the grab has finished, which happens later and
        // not within the call, so the test waits for it.
        QTRY_COMPARE(logo->property("state").toString(), QStringLiteral("off"));
        QVERIFY(!logo->isVisible());
    }

    void boundaryCardTakesItsKeysAndClicks_data()
    {
        // Each row names the key, whether skipping is allowed, the signal to watch and how often
        // it must come. An expected count of 0 makes a row that proves a key is ignored.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("canSkip");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("expected");
        QTest::newRow("Return continues") << int(Qt::Key_Return) << false << QByteArray(SIGNAL(boundaryContinueRequested())) << 1;
        QTest::newRow("Space continues, not pauses") << int(Qt::Key_Space) << false << QByteArray(SIGNAL(boundaryContinueRequested())) << 1;
        QTest::newRow("Esc ends the queue, not the ride") << int(Qt::Key_Escape) << false << QByteArray(SIGNAL(boundaryEndRequested())) << 1;
        QTest::newRow("S skips when it may") << int(Qt::Key_S) << true << QByteArray(SIGNAL(boundarySkipRequested())) << 1;
        QTest::newRow("S does not skip when it may not") << int(Qt::Key_S) << false << QByteArray(SIGNAL(boundarySkipRequested())) << 0;
    }
    void boundaryCardTakesItsKeysAndClicks()
    {
        QFETCH(int, key);
        QFETCH(bool, canSkip);
        QFETCH(QByteArray, signal);
        QFETCH(int, expected);
        Scene s;
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.rootObject()->forceActiveFocus();
        auto& control = s.host->guiControl();
        // Watches the ride's own stop signal next to the card's, because Esc also ends a ride when
        // no card is up.
        QSignalSpy stop(s.host.get(), SIGNAL(activityStopRequested()));
        control.showQueueBoundary("Segment 1 done", "12.4 km in 25:10", "", 5, canSkip);
        QVERIFY(s.find("queueBoundaryOverlay")->isVisible());
        QVERIFY(!s.find("boundaryNext")->isVisible());
        QCOMPARE(s.find("boundarySkip")->isVisible(), canSkip);
        // The test sets the remaining seconds itself, so the text can be checked without waiting
        // for a clock to run.
        control.setQueueBoundaryCountdown(3);
        QCOMPARE(s.find("boundaryCountdown")->property("text").toString(), QStringLiteral("Continuing in 3s\u2026"));

        QSignalSpy spy(&control, signal.constData());
        QTest::keyClick(&s.view, Qt::Key(key));
        QCOMPARE(spy.count(), expected);
        // Holds for every row: while the card is up, none of its keys may stop the ride.
        QCOMPARE(stop.count(), 0);

        // A left click on the card's button reaches it through the scene's pointer area.
        QSignalSpy proceed(&control, &velomira::ridudegui::RideGuiControl::boundaryContinueRequested);
        // The second spy was made after the key press, so in the rows where the key itself
        // continued, that signal is not counted again here.
        QQuickItem* button = s.find("boundaryContinue");
        // mouseClick takes window coordinates, hence the mapping from the button's own. The click
        // still finds the card after the key's request, which shows that a request alone does not
        // take it down.
        QTest::mouseClick(&s.view, Qt::LeftButton, {}, button->mapToScene(QPointF(10, 10)).toPoint());
        QCOMPARE(proceed.count(), 1);
        control.hideQueueBoundary();
        QVERIFY(!s.find("queueBoundaryOverlay")->isVisible());
    }

    // A ride not protected against a crash is said on the scene for as long
    // as it lasts: a point of interest's message that takes the notice
    // meanwhile leaves the sign, beside it; the ride protected again takes it away.
    void unprotectedRideIsSignedUntilProtectedAgain()
    {
        Scene s;
        QQuickItem* sign = s.find("unprotectedSign");
        QVERIFY(sign);
        QVERIFY(!sign->isVisible());
        // One call does two things: it raises the sign, which stays, and it puts up a notice that
        // a later message may replace.
        s.host->showCrashProtectionLost(QStringLiteral("The disk / is full."));
        QVERIFY(sign->isVisible());
        QVERIFY(s.host->guiControl().topMessageText().contains(QStringLiteral("not protected")));
        // Takes over the notice while the protection is still lost. The sign must not depend on
        // the notice's text, and the next checks hold the two apart.
        s.host->displayPointOfInterest(velomira::model::PointOfInterest(
            velomira::model::PointOfInterest::CLIMB_TOP, 1200.0, QStringLiteral("Col de la Croix"),
            QStringLiteral("The top"), std::chrono::seconds(5)));
        QVERIFY(s.host->guiControl().topMessageText().contains(QStringLiteral("Col de la Croix")));
        QVERIFY(sign->isVisible());
        QCOMPARE(s.find("unprotectedSignLabel")->property("text").toString(),
                 QStringLiteral("Not protected against a crash"));
        QQuickItem* top = s.find("topMessage");
        // The width matters: a rectangle without width intersects nothing, so the overlap check
        // below would pass before the notice had been laid out.
        QTRY_VERIFY(top->isVisible() && top->width() > 0);
        // Both boxes are mapped to the scene, since positions inside different parents cannot be
        // compared.
        const QRectF signBox = sign->mapRectToScene(QRectF(0, 0, sign->width(), sign->height()));
        const QRectF topBox = top->mapRectToScene(QRectF(0, 0, top->width(), top->height()));
        QVERIFY2(!signBox.intersects(topBox), "the sign and the notice overlap");
        s.host->showCrashProtectionRestored();
        // Only the restored call clears the sign. Neither time nor the message in between did.
        QVERIFY(!sign->isVisible());
        QVERIFY(s.host->guiControl().topMessageText().contains(QStringLiteral("protected against a crash again")));
    }

    void queueBadgeFlashesItsPlaceAndTheTotalsNote()
    {
        Scene s;
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.rootObject()->forceActiveFocus();
        QQuickItem* badge = s.find("queueBadge");
        QQuickItem* label = s.find("queueBadgeLabel");
        QVERIFY(!badge->property("flashOn").toBool()); // a single ride has no badge
        // Outside a queue T only says why nothing changes.
        QTest::keyClick(&s.view, Qt::Key_T);
        QVERIFY(!s.host->guiControl().queueTotalsShown());
        QCOMPARE(s.host->guiControl().topMessageText(), QStringLiteral("Queue totals are shown when you ride a queue"));
        s.host->guiControl().clearTopMessage();
        // Even an empty base marks the ride as part of a queue in the live figures. The notice
        // from the T key had to be cleared before this, because a top message makes the badge give
        // way.
        s.metrics.setQueueBase({});
        s.host->guiControl().setQueueBadgeText(QStringLiteral("Segment 2 of 3"));
        QVERIFY(badge->property("flashOn").toBool());
        // flashOn changes at once, but the opacity reaches 1 over time, so only the latter is
        // polled.
        QTRY_COMPARE(badge->opacity(), 1.0);
        // The totals start switched off, so the first T names the queue totals and the second goes
        // back to those of the segment.
        QTest::keyClick(&s.view, Qt::Key_T);
        QCOMPARE(label->property("text").toString(), QStringLiteral("Segment 2 of 3  \u00b7  Queue totals"));
        QTest::keyClick(&s.view, Qt::Key_T);
        QCOMPARE(label->property("text").toString(), QStringLiteral("Segment 2 of 3  \u00b7  Segment totals"));
        // A top message takes the same place: the badge gives way.
        s.host->guiControl().displayTopMessage(QStringLiteral("Coach activated at 200W"));
        QTRY_COMPARE(badge->isVisible(), false);
    }

    void rankingFollowsTheMapBoxAndTheRaceAndGivesWayToTheKey_data()
    {
        QTest::addColumn<QString>("mapMode");
        // The distance from the top of the map item down to the top of the ranking, so 0 means
        // that both start at the same height.
        QTest::addColumn<qreal>("belowMapTop");
        // A 1280 px wide video gives a small map box 128 px high.
        QTest::newRow("map off: the ranking takes the map's place") << "off" << 0.0;
        // The 143 is the 128 px of the box and 15 px of space below it.
        QTest::newRow("map on: the ranking hangs under the box, even without a track") << "street" << 143.0;
    }

    void rankingFollowsTheMapBoxAndTheRaceAndGivesWayToTheKey()
    {
        QFETCH(QString, mapMode);
        QFETCH(qreal, belowMapTop);
        Scene s;
        s.host->guiControl().setMapModeAsString(mapMode);
        QQuickItem* ranking = s.find("ranking");
        QQuickItem* map = s.find("map");
        // The map is hidden in both rows, in the second for want of a track. The ranking's place
        // therefore follows the chosen mode and not whether a map is seen.
        QVERIFY(!map->isVisible());
        QCOMPARE(ranking->y() - map->y(), belowMapTop);

        using namespace velomira::model;
        const Competitor me(1, QStringLiteral("Me"), 70, QDate(2024, 1, 1), Qt::red, Competitor::THIS_RIDER);
        const Competitor other(2, QStringLiteral("Ann"), 70, QDate(2024, 1, 1), Qt::blue, Competitor::LIVE);
        // The other rider leads with 100 against 90, and this rider is second. The ranking needs
        // lines to be shown, which is why it is checked for visibility and height only after this
        // call.
        s.host->setRanking(Ranking(me, {RankingLine::createWithoutTimeDifferenceWithRankingNr(1, other, 100, 8, 200),
                                        RankingLine::createWithoutTimeDifferenceWithRankingNr(2, me, 90, 8, 200)}));
        // Compares addresses: the scene must read the host's own list of competitors, so that
        // later rankings reach it without being handed over again.
        QCOMPARE(ranking->property("competitors").value<QObject*>(), &s.host->raceCompetitors());
        QVERIFY(ranking->isVisible());
        QVERIFY(ranking->height() > 0);

        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.rootObject()->forceActiveFocus();
        QTest::keyClick(&s.view, Qt::Key_R);
        // R hides the ranking although there is a race to show, and the second press brings it
        // back with the same lines.
        QVERIFY(!ranking->isVisible());
        QTest::keyClick(&s.view, Qt::Key_R);
        QVERIFY(ranking->isVisible());
        // A ride without a workout builds neither the cue sheet nor the workout texts.
        QVERIFY(!s.find("workoutCueSheetLoader")->property("item").value<QObject*>());
        QVERIFY(!s.find("workoutMessageLoader")->property("item").value<QObject*>());
    }

    void debugKeyShowsTheVideoFiguresOverThePanels()
    {
        Scene s;
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.view.rootObject()->forceActiveFocus();
        QQuickItem* debug = s.find("debugItem");
        QVERIFY(!debug->isVisible());
        // Remembered before the figures open, to show that they lie over the other panels and do
        // not push them aside.
        const QPointF topMessageAt = s.find("topMessage")->position();
        QTest::keyClick(&s.view, Qt::Key_D);
        QVERIFY(debug->isVisible());
        QCOMPARE(s.find("topMessage")->position(), topMessageAt);

        // The figures are set straight on the object behind the panel, with no video playing.
        // Fields that are not set here keep their starting values, such as 0 fps.
        auto* figures = s.host->guiControl().debugItemObject();
        figures->setDownloadBuffer(45);
        figures->setPlayingKbps(45000);
        QStringList texts;
        // Children are read in the order they were declared, so the comparison below checks the
        // order of the fields as well as their texts.
        for (QQuickItem* field : s.find("debugRow")->childItems())
            texts << field->property("text").toString();
        QCOMPARE(texts, (QStringList{QStringLiteral("unknown 1920x1080"), QStringLiteral("Velomira_XX_Y"),
                                     QStringLiteral("download buffer: 45 %"), QStringLiteral("playing buffer: 0 %"),
                                     QStringLiteral("download: 0 kb/s"), QStringLiteral("play (avg): 45000 kb/s"),
                                     QStringLiteral("fr: 0 fps"), QStringLiteral("rs: UNKNOWN")}));
        QTest::keyClick(&s.view, Qt::Key_D);
        QVERIFY(!debug->isVisible());
    }

    void pointerHidesASecondAfterItLastMovedSideways()
    {
        Scene s;
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QQuickItem* area = s.find("mouseArea");
        // With no movement at all the pointer goes blank by itself. Waiting for that gives the
        // next step a known start.
        QTRY_COMPARE(area->property("cursorShape").toInt(), int(Qt::BlankCursor));
        QTest::mouseMove(&s.view, QPoint(300, 200));
        // Checked at once: the arrow must be back with the movement itself and not after a delay.
        QCOMPARE(area->property("cursorShape").toInt(), int(Qt::ArrowCursor));
        QTRY_COMPARE(area->property("cursorShape").toInt(), int(Qt::BlankCursor));
        // Straight up or down does not bring it back.
        QTest::mouseMove(&s.view, QPoint(300, 260));
        // From (300, 200) to (300, 260) only y changes, so the pointer stays blank.
        QCOMPARE(area->property("cursorShape").toInt(), int(Qt::BlankCursor));
        // Now x goes from 300 to 310, which counts as a sideways move and shows the arrow.
        QTest::mouseMove(&s.view, QPoint(310, 260));
        QCOMPARE(area->property("cursorShape").toInt(), int(Qt::ArrowCursor));
    }

    void menuEndsTheRide()
    {
        Scene s;
        QSignalSpy stop(s.host.get(), SIGNAL(activityStopRequested()));
        QObject* menu = s.view.rootObject()->findChild<QObject*>("rideContextMenu");
        QVERIFY(menu);
        // Parameters of a QML function without declared types arrive as QVariant, so the numbers
        // have to be passed as such or the call would not be matched.
        QMetaObject::invokeMethod(s.view.rootObject(), "openContextMenu", Q_ARG(QVariant, 100), Q_ARG(QVariant, 100));
        QObject* endRide = nullptr;
        // Other objects in the menu may carry the same text, so the one that also has a
        // triggered() signal is picked.
        for (QObject* item : menu->findChildren<QObject*>())
            if (item->property("text").toString() == QLatin1String("Stop Ride  [Esc]")
                && item->metaObject()->indexOfSignal("triggered()") >= 0)
                endRide = item;
        QVERIFY(endRide);
        // Invoking a signal by name emits it, which runs the entry's handler without opening a
        // submenu or aiming a click.
        QVERIFY(QMetaObject::invokeMethod(endRide, "triggered"));
        QCOMPARE(stop.count(), 1);
    }

    void menuShowsTheEntriesOfTheRide_data()
    {
        QTest::addColumn<bool>("workout");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("absent");
        // The count covers visible entries without separators. Being on a queue adds one entry to
        // each kind of ride, 20 to 21 and 18 to 19, while a workout swaps the power entries for
        // its own.
        QTest::newRow("plain ride") << false << false << 20 << "Toggle ERG Mode  [E]" << "Toggle Queue Totals  [T]";
        QTest::newRow("plain ride on a queue") << false << true << 21 << "Toggle Queue Totals  [T]"
                                               << "Workout: Pause / Resume  [I]";
        QTest::newRow("workout ride") << true << false << 18 << "Workout: Increase FTP  [\u2191]"
                                      << "ERG: Increase Power  [\u2191]";
        QTest::newRow("workout ride on a queue") << true << true << 19 << "Workout: Skip Interval  [Tab]"
                                                 << "Coach: Decrease Power  [A]";
    }

    void menuShowsTheEntriesOfTheRide()
    {
        QFETCH(bool, workout);
        QFETCH(bool, queue);
        QFETCH(int, entries);
        QFETCH(QString, present);
        QFETCH(QString, absent);
        Scene s(workout);
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        // The queue entry follows the live figures, also after the scene is up.
        if (queue)
            s.metrics.setQueueBase({});
        QObject* menu = openMenu(s);

        QStringList shown;
        qreal rowsHeight = 0;
        // The list also holds hidden entries and separators. Both have to be handled: hidden ones
        // must take no height, and separators take height but are no entries.
        for (QQuickItem* item : menuItems(menu)) {
            if (!item->isVisible()) {
                QCOMPARE(item->height(), 0.0); // no blank row where an entry is hidden
                continue;
            }
            QVERIFY(item->height() > 0);
            rowsHeight += item->height();
            // Tells entries from separators by class name, as the menu item's C++ class is not
            // part of Qt's public headers.
            if (item->inherits("QQuickMenuItem"))
                shown << item->property("text").toString();
        }
        QCOMPARE(shown.size(), entries);
        QVERIFY(shown.contains(present));
        QVERIFY(!shown.contains(absent));
        QCOMPARE(shown.first(), QStringLiteral("Take Screenshot  [S]"));

        // Never taller than nine tenths of the scene; what does not fit scrolls.
        auto* list = menu->property("contentItem").value<QQuickItem*>();
        QVERIFY(list);
        // The list works out its content height when it lays itself out, so the sum of the rows is
        // awaited. Separators are in the sum, too.
        QTRY_COMPARE(list->property("contentHeight").toReal(), rowsHeight);
        // In a scene 720 px high the menu may grow to 648 px.
        QVERIFY(menu->property("height").toReal() <= 0.9 * s.view.rootObject()->height());
        // Scrolling is on exactly when the rows do not fit. A menu that fits must not be
        // draggable.
        QCOMPARE(list->property("interactive").toBool(), rowsHeight > list->height());
    }

    void mapSizeEntryShowsTheSizeInForce()
    {
        Scene s;
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QCOMPARE(s.host->guiControl().mapSize(), QStringLiteral("small"));
        // Each round reads the size in force and then triggers the entry, which moves on to the
        // next. Four triggers from small give medium, large, small and medium, hence the last
        // check.
        for (const char* size : {"Small", "Medium", "Large", "Small"}) {
            QObject* menu = openMenu(s);
            QQuickItem* entry = menuEntry(menu, QStringLiteral("Map Size: "));
            QVERIFY(entry);
            QCOMPARE(entry->property("text").toString(), QStringLiteral("Map Size: %1  [Z]").arg(QLatin1String(size)));
            QVERIFY(QMetaObject::invokeMethod(entry, "triggered"));
            // The menu must have closed before the next round opens it, or openMenu could find it
            // still open from this one.
            QTRY_VERIFY(!menu->property("opened").toBool());
        }
        QCOMPARE(s.host->guiControl().mapSize(), QStringLiteral("medium"));
    }

    void chosenEntryRunsItsActionAndCloses_data()
    {
        // The target column names the object expected to send the signal. It is resolved in the
        // test, because the objects exist only once the scene is built.
        QTest::addColumn<bool>("workout");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("mark lap") << false << "Mark Lap  [Space]" << "control" << QByteArray(SIGNAL(spacePressed()));
        QTest::newRow("fixed power") << false << "Increase Fixed Power  [.]" << "control"
                                     << QByteArray(SIGNAL(increaseFixedPowerRequested()));
        QTest::newRow("coach as the C key") << false << "Toggle Coach  [C]" << "host" << QByteArray(SIGNAL(coachToggled()));
        QTest::newRow("lap bar") << false << "Toggle Lap Bar  [L]" << "dialBar" << QByteArray(SIGNAL(showLapChanged()));
        QTest::newRow("workout pause") << true << "Workout: Pause / Resume  [I]" << "workout"
                                       << QByteArray(SIGNAL(pausedChanged(bool)));
        QTest::newRow("workout FTP") << true << "Workout: Increase FTP  [\u2191]" << "workout"
                                     << QByteArray(SIGNAL(ftpMultiplierChanged(double)));
    }

    void chosenEntryRunsItsActionAndCloses()
    {
        QFETCH(bool, workout);
        QFETCH(QString, entry);
        QFETCH(QString, target);
        QFETCH(QByteArray, signal);
        Scene s(workout);
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        // The casts give all branches the common type QObject*. A target that matches none of the
        // three names falls to the workout player, which exists only in rows with workout set.
        QObject* receiver = target == QLatin1String("control") ? &s.host->guiControl()
                            : target == QLatin1String("host")  ? static_cast<QObject*>(s.host.get())
                            : target == QLatin1String("dialBar") ? s.find("rideDialBar")
                                                               : static_cast<QObject*>(s.workoutPlayer.get());
        QSignalSpy spy(receiver, signal.constData());
        QObject* menu = openMenu(s);
        QQuickItem* item = menuEntry(menu, entry);
        QVERIFY(item);
        QVERIFY(QMetaObject::invokeMethod(item, "triggered"));
        // Counted right after the trigger: the action runs within the call, while the closing of
        // the menu below is waited for.
        QCOMPARE(spy.count(), 1);
        QTRY_VERIFY(!menu->property("opened").toBool());
        // pausedChanged comes for pausing and for resuming alike, so the player is asked which of
        // the two it was. The FTP row skips this.
        if (workout && signal.contains("paused"))
            QVERIFY(s.workoutPlayer->paused());
    }

private:
    // Opens the menu through the scene's own function and returns it only if it is really open.
    // Null stands both for a menu not found and for one that did not open.
    static QObject* openMenu(Scene& s)
    {
        QObject* menu = s.view.rootObject()->findChild<QObject*>("rideContextMenu");
        QMetaObject::invokeMethod(s.view.rootObject(), "openContextMenu", Q_ARG(QVariant, 100), Q_ARG(QVariant, 20));
        return menu && menu->property("opened").toBool() ? menu : nullptr;
    }

    // Returns every item of the menu in order, separators and hidden entries included; the callers
    // filter. The menu is reached through its count property and itemAt, so no private Qt header
    // is needed.
    static QList<QQuickItem*> menuItems(QObject* menu)
    {
        QList<QQuickItem*> items;
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem* item = nullptr;
            // The result type must be named as the method declares it. If the call fails, item
            // keeps its null value.
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            items << item;
        }
        return items;
    }

    // The visible entry whose text starts with the given one.
    static QQuickItem* menuEntry(QObject* menu, const QString& start)
    {
        // Passes on a null from openMenu, so a menu that did not open shows up as a failed QVERIFY
        // in the caller.
        if (!menu)
            return nullptr;
        // Hidden entries are passed over, as triggering one would test something the rider cannot
        // choose. Matching by the start of the text lets a caller find an entry whose ending
        // changes, such as the map size.
        for (QQuickItem* item : menuItems(menu))
            if (item->isVisible() && item->property("text").toString().startsWith(start))
                return item;
        return nullptr;
    }
};

// Creates the application object and runs the private slots as tests. A slot ending in _data fills
// the table for its namesake, which then runs once for each row. The class is declared in a source
// file, so the moc output has to be included below it.
QTEST_MAIN(TestRideScene)
#include "tst_ridescene.moc"
