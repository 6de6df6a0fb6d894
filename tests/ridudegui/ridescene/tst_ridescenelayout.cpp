/*
 * Builds the ride screen in a real Qt Quick window for many combinations of settings and measures
 * what is drawn. Qt Test calls a slot ending in _data first and then runs the slot of the same
 * name once per row, and the tests build a fresh Scene for their row. A Scene writes its settings
 * and figures before it shows the view; the test then sends messages through the host's control,
 * waits for fades and loaders to finish, and only then measures. Layout goes through
 * TextLayoutCheck and legibility through contrastProblems, and both return lists of problem texts
 * that must be empty.
 */
#include "config/activitymetrics.h"
#include "config/velomirasettings.h"
#include "ride/session/actuators.h"
#include "ride/session/workoutplayer.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/ridescene/quickvideowidget.h"
#include "tests/ridudegui/ridescene/ridescenefixture.h"
#include "tests/support/layout/layoutcheck.h"
#include "tests/support/testenvironment.h"
#include "util/desktop/displayhelpers.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using velomira::config::VelomiraSettings;
using velomira::ridudegui::QuickVideoWidget;
using velomira::test::TextLayoutCheck;

// The ride screen read as a rider reads it: in each HUD theme, over the video
// and docked, with and without a workout, at the usual screen sizes and the
// shell's smallest window, no figure, label or message of the metrics bar,
// the workout texts and the top messages overlaps another, leaves its panel
// or the window, or is cut; and they stand out from their own ground, also
// over a white video frame.
class TestRideSceneLayout : public QObject
{
    Q_OBJECT

    struct Scene : velomira::test::RideSceneParts
    {
        // The whole state goes in here, before show(), so a test can only vary what it passes in
        // or what it changes afterwards through the host. The defaults give a filled picture,
        // normal opacity and a horizontal bar at the bottom, which lets most tests name only
        // theme, placement, workout, preset and size.
        Scene(const QString& theme, bool docked, bool withWorkout, const QString& preset, QSize size,
              Qt::AspectRatioMode aspect = Qt::KeepAspectRatioByExpanding,
              int metricsOpacity = VelomiraSettings::NORMAL, int barOrientation = VelomiraSettings::HORIZONTAL_BOTTOM)
        {
            settings.setVideoAspectRatio(aspect);
            settings.setMetricsOpacity(metricsOpacity);
            using namespace std::chrono_literals;
            using velomira::model::Interval;
            settings.setRideHudTheme(theme);
            // The value 0, with BELOW_VIDEO absent, leaves the controls lying over the video.
            settings.setRideControlsPlacement(docked ? VelomiraSettings::BELOW_VIDEO : 0);
            settings.setOrientationMetricsBar(barOrientation);
            settings.setMetricsPreset(preset);
            if (withWorkout) {
                // Builds the intervals that carry no cue: the empty last argument means no
                // messages, so only the first interval can put one on the screen.
                const auto steady = [](std::chrono::seconds duration, double power, int cadence) {
                    return Interval::createSteadyStateInterval(duration, power, Interval::RELATIVE, cadence, {});
                };
                // The cue begins at 0 s and is given 3600 s, far more than the 480 s of its
                // interval, so it cannot run out while a test is still measuring. Its text holds
                // markup, so the check also covers a message with a bold word.
                const auto cued = Interval::createSteadyStateInterval(
                    480s, 0.9, Interval::RELATIVE, 90, {{0s, 3600s, QStringLiteral("Hold it <b>steady</b>")}});
                // The three intervals add up to 480 + 600 + 120 = 1200 s. The activity time of
                // 5,000,000 microseconds set below is 5 s, well inside the first of them.
                workoutPlayer = std::make_unique<velomira::ride::WorkoutPlayer>(
                    velomira::model::Workout::createLocalWorkout(QStringLiteral("Sweet spot"), QString(), QString(), {},
                                                                 {cued, steady(600s, 0.55, 0), steady(120s, 0.5, 0)},
                                                                 {}),
                    250);
                // A few seconds into the first interval, whose cue is on.
                workoutPlayer->setActivityDuration(std::chrono::microseconds(5'000'000));
            }
            // Figures of two or more digits are used because empty or one-digit ones would take
            // less room and could let an overlap go unnoticed.
            metrics.speedMeasure()->setCurrentValue(9.2);
            metrics.powerMeasure()->setCurrentValue(214);
            metrics.cadenceMeasure()->setCurrentValue(88);
            metrics.heartRateMeasure()->setCurrentValue(142);
            metrics.balanceMeasure()->setCurrentValue(48);
            figures.setDistanceTravelled(12346);
            metrics.setSlope(4.3);
            metrics.setElevation(612);
            metrics.setRideDurationString(QStringLiteral("00:42:17"));
            metrics.setLapDurationString(QStringLiteral("00:12:05"));

            // The lookup answers with no information, so the scene needs no real video. It has to
            // be in place before show(), and the message is cleared after show(), because clearing
            // it earlier would leave nothing to clear.
            services.retrieveVideoInformation = [](const velomira::model::RealLifeVideo&) { return nullptr; };
            show(size);
            // The video's own notice is not part of these states.
            host->guiControl().clearMessageText();
        }
    };

    // Collects the panels whose texts and contrast are judged together. A name that find() does
    // not resolve is left out instead of failing, so a test that relies on one of these panels
    // must look it up itself, as textsReadAtAGlance does with the top message.
    static QList<QQuickItem*> checkedPanels(Scene& s)
    {
        QList<QQuickItem*> panels;
        for (const char* name : {"rideDialBar", "topMessage", "queueBadge", "workoutMessageLoader"})
            if (QQuickItem* item = s.find(name))
                panels << item;
        return panels;
    }

private slots:
    // The HUD draws in the faces a rider's screen has: the figures' segment
    // face stands taller than a fallback face and so must be checked as drawn.
    void initTestCase() { velomira::util::registerFonts(); }

    // Three themes, two placements, with and without a workout, and four sizes make 3 x 2 x 2 x 4
    // = 48 rows, and the presets add three more. A row is named after its values, for example
    // "modern docked workout 1280x720", so a failure tells which state to rebuild.
    void textsReadAtAGlance_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("docked");
        QTest::addColumn<bool>("workout");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QSize>("size");
        const QList<QSize> sizes{{1920, 1080}, {1600, 1000}, {1280, 720}, {1024, 700}};
        for (const QString theme : {"modern", "classic", "daylight"})
            for (const bool docked : {false, true})
                for (const bool workout : {false, true})
                    for (const QSize& size : sizes)
                        QTest::addRow("%s %s%s %dx%d", qPrintable(theme), docked ? "docked" : "over video",
                                      workout ? " workout" : "", size.width(), size.height())
                            << theme << docked << workout << QStringLiteral("full") << size;
        // The smaller presets are tried only at the smallest size and in one theme, over the video
        // and without a workout; the full preset carries the complete matrix above.
        for (const QString preset : {"essentials", "training", "route"})
            QTest::addRow("%s preset 1024x700", qPrintable(preset))
                << QStringLiteral("modern") << false << false << preset << QSize(1024, 700);
    }

    void textsReadAtAGlance()
    {
        QFETCH(QString, theme);
        QFETCH(bool, docked);
        QFETCH(bool, workout);
        QFETCH(QString, preset);
        QFETCH(QSize, size);
        using namespace std::chrono_literals;
        // The row values must be fetched before this line, since the scene is complete and shown
        // to its size once the constructor returns.
        Scene s(theme, docked, workout, preset, size);
        QCOMPARE(s.view.status(), QQuickView::Ready);
        // The timeout of one hour keeps the message up for the whole test. With a short one it
        // could fade away between the opacity check and the contrast check.
        s.host->guiControl().displayTopMessageWithTimeout(QStringLiteral("Coach activated at 200W"), 1h);
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        // The cue's item is loaded separately, so the test waits until its loader reports 1, which
        // is Ready for a Qt Quick Loader. Measuring earlier would miss the workout text
        // altogether.
        if (workout)
            QTRY_VERIFY(s.find("workoutMessageLoader")->property("status").toInt() == 1);
        // The message has faded in, and is never see-through.
        QQuickItem* messagePanel = s.find("topMessage")->findChild<QQuickItem*>(QStringLiteral("messagePanel"));
        QVERIFY(messagePanel);
        // Polls until the fade has ended. A panel that settled below full opacity would never
        // reach 1.0 and would fail here by timeout.
        QTRY_COMPARE(messagePanel->opacity(), 1.0);
        QVERIFY(velomira::test::visibleTexts(s.find("topMessage")).size() == 1);

        TextLayoutCheck check;
        // Only these panels are judged, but the whole view is passed along, as texts must also
        // stay inside the window.
        check.scopes = checkedPanels(s);
        const QStringList layout = check.problems(&s.view);
        QVERIFY2(layout.isEmpty(), qPrintable(layout.join(QLatin1Char('\n'))));

        QQuickItem* video = s.find("videoOutput");
        // Black and white are the two ends of what a video frame can show behind a panel, so a
        // panel that relies on the picture for its contrast fails on one of them.
        for (const QColor frame : {QColor(Qt::black), QColor(Qt::white)}) {
            const QStringList contrast = velomira::test::contrastProblems(checkedPanels(s), frame, video);
            QVERIFY2(contrast.isEmpty(), qPrintable(contrast.join(QLatin1Char('\n'))));
        }
    }

    // Over the video the bar and the profile keep to the picture: the profile
    // ends on its lower edge, the bar stands on the profile, or keeps 15 px
    // clear of the edge when it stands lowest (alone, or under the profile);
    // nothing is cut by the window.
    void barAndProfileKeepToThePicture_data()
    {
        // The strings streamed into the QString column are plain literals; Qt Test stores them as
        // QString, so QFETCH(QString, view) matches the column type.
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("wholeVideo");
        QTest::newRow("all, whole video") << "all" << true;
        QTest::newRow("all, filled") << "all" << false;
        QTest::newRow("profile on top, whole video") << "allProfileOnTop" << true;
        QTest::newRow("profile on top, filled") << "allProfileOnTop" << false;
        QTest::newRow("dials alone, whole video") << "dialsAndVideo" << true;
        QTest::newRow("dials alone, filled") << "dialsAndVideo" << false;
    }
    void barAndProfileKeepToThePicture()
    {
        QFETCH(QString, view);
        QFETCH(bool, wholeVideo);
        using namespace std::chrono_literals;
        // KeepAspectRatio shows the whole picture and may leave bars above and below it, while
        // KeepAspectRatioByExpanding fills the window and cuts the picture instead. The two cases
        // differ only in this argument.
        Scene s(QStringLiteral("modern"), false, false, QStringLiteral("full"), QSize(1280, 720),
                wholeVideo ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        s.host->guiControl().setMainViewModeAsString(view);
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        QQuickItem* bar = s.find("metricsBarPlace");
        QQuickItem* profile = s.find("profileRowPlace");
        // The scene's own margin is read and then used in the sums below, and the comparison that
        // follows first pins it to a known number, so a wrong margin cannot cancel itself out.
        // Width limits the whole picture: 624 x 1280 / 1288 is about 620.1, and (720 - 620.1) / 2
        // rounds to 50. Filled, nothing is left over and the margin is 0.
        const double letterbox = s.find("videoRect")->property("letterboxMargin").toDouble();
        // The reference picture (1288 x 624) shown whole in 1280 x 720 leaves 50 px above and below.
        QCOMPARE(qRound(letterbox), wholeVideo ? 50 : 0);
        const double frame = s.view.rootObject()->height();
        // y() counts from the parent item, so this is a position in the window only as long as the
        // parents of the bar and the profile start at the top of the scene.
        const auto bottom = [](QQuickItem* item) { return item->y() + item->height(); };
        if (view == "all") {
            // The profile takes the lowest place, flush with the picture. With the whole video
            // shown its bottom is at about 720 - 49.9 = 670.1, and the bar then ends exactly where
            // the profile begins.
            QCOMPARE(bottom(profile), frame - letterbox);
            QCOMPARE(bottom(bar), profile->y());
        } else if (view == "allProfileOnTop") {
            // The order is turned round: the bar is lowest and keeps its 15 px, so with the whole
            // video its bottom is at about 655.1, and the profile ends on the bar's top edge.
            QCOMPARE(bottom(bar), frame - letterbox - 15);
            QCOMPARE(bottom(profile), bar->y());
        } else {
            // The profile must really be hidden, not just moved, since the bar now takes the
            // lowest place as if it were alone.
            QVERIFY(!profile->isVisible());
            QCOMPARE(bottom(bar), frame - letterbox - 15);
        }
        TextLayoutCheck check;
        check.scopes = {s.find("rideDialBar")};
        const QStringList layout = check.problems(&s.view);
        QVERIFY2(layout.isEmpty(), qPrintable(layout.join(QLatin1Char('\n'))));
    }

    // The workout's cue stands above the workout strip and the bar, inside the window.
    void workoutCueStandsAboveTheStrip_data()
    {
        // The profile alone and the dials alone are separate rows because the cue has to follow
        // whichever control is topmost, not one fixed item.
        QTest::addColumn<bool>("docked");
        QTest::addColumn<QString>("view");
        QTest::newRow("over the video") << false << "all";
        QTest::newRow("over the video, profile alone") << false << "profileAndVideo";
        QTest::newRow("over the video, dials alone") << false << "dialsAndVideo";
        QTest::newRow("docked") << true << "all";
    }
    void workoutCueStandsAboveTheStrip()
    {
        QFETCH(bool, docked);
        QFETCH(QString, view);
        Scene s(QStringLiteral("modern"), docked, true, QStringLiteral("full"), QSize(1280, 720));
        s.host->guiControl().setMainViewModeAsString(view);
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        // The loader being ready only means the item exists; the next wait is for it to be shown.
        QTRY_COMPARE(s.find("workoutMessageLoader")->property("status").toInt(), 1);
        QQuickItem* cue = nullptr;
        // The item is looked up again on each try, because it may not exist at the first one. The
        // inner parentheses are needed: without them the result of the && would be assigned to the
        // pointer.
        QTRY_VERIFY((cue = s.find("workoutMessage")) && cue->isVisible());
        // The painted text is measured rather than the item, whose box may be larger than the
        // letters in it.
        const QRectF text = velomira::test::paintedTextRect(cue);
        // Starts at the bottom of the window and moves up to the top of the highest visible
        // control. A hidden control is skipped, as its position says nothing about the picture.
        // With controls starting at 560 and 640 the limit becomes 560, and a cue ending at exactly
        // 560 still passes.
        double controlsTop = s.view.rootObject()->height();
        for (const char* name : {"metricsBarPlace", "profileRowPlace"})
            if (QQuickItem* place = s.find(name); place->isVisible())
                controlsTop = std::min(controlsTop, place->mapToScene(QPointF(0, 0)).y());
        QVERIFY2(text.bottom() <= controlsTop && text.top() >= 0,
                 qPrintable(QStringLiteral("cue %1..%2, controls from %3").arg(text.top()).arg(text.bottom()).arg(controlsTop)));
    }

    // The shortcut keys stand clear of the ride's figures and of the profile
    // at every window size: beside a bar in a column, above a bar in a row
    // (under the profile too), smaller where the room asks for it.
    void helpKeepsClearOfTheFigures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("column");
        QTest::addColumn<QString>("view");
        // Four sizes with three arrangements of the bar give twelve rows. The column flag chooses
        // the bar's orientation, and the view decides whether the profile lies below or above a
        // bar in a row.
        for (const QSize& size : {QSize(1920, 1080), QSize(1600, 1000), QSize(1280, 720), QSize(1024, 700)}) {
            const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::addRow("bar in a column, %s", at.constData()) << size << true << "all";
            QTest::addRow("bar in a row, %s", at.constData()) << size << false << "all";
            QTest::addRow("bar under the profile, %s", at.constData()) << size << false << "allProfileOnTop";
        }
    }
    void helpKeepsClearOfTheFigures()
    {
        QFETCH(QSize, size);
        QFETCH(bool, column);
        QFETCH(QString, view);
        Scene s(QStringLiteral("modern"), false, false, QStringLiteral("full"), size, Qt::KeepAspectRatioByExpanding,
                VelomiraSettings::NORMAL,
                column ? VelomiraSettings::VERTICAL_LEFT : VelomiraSettings::HORIZONTAL_BOTTOM);
        s.host->guiControl().setMainViewModeAsString(view);
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        // The function is called by name on the root item. A name that does not resolve shows
        // nothing, which then surfaces as a timeout in the wait below.
        QMetaObject::invokeMethod(s.view.rootObject(), "showHelp");
        QQuickItem* help = s.find("helpMessage");
        QTRY_VERIFY(help->isVisible() && help->opacity() == 1.0);
        // Mapping the whole rectangle takes a scale on the item or its parents into account. The
        // bare width and height would give the unscaled size and report overlaps where the keys
        // have been made smaller.
        const QRectF keys = help->mapRectToScene(QRectF(0, 0, help->width(), help->height()));
        const QRectF window(QPointF(0, 0), QSizeF(size));
        // contains() accepts shared edges, so keys that reach exactly to the window's border still
        // count as inside.
        QVERIFY2(window.contains(keys), qPrintable(QStringLiteral("keys at %1,%2 %3x%4")
                                                       .arg(keys.x())
                                                       .arg(keys.y())
                                                       .arg(keys.width())
                                                       .arg(keys.height())));
        for (const char* name : {"dialBarPanel", "profileRowPlace"}) {
            QQuickItem* item = s.find(name);
            // A missing item must fail here; otherwise the visibility test that follows would
            // dereference a null pointer.
            QVERIFY(item);
            if (!item->isVisible())
                continue;
            const QRectF other = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // Rectangles that only touch do not intersect: keys ending at x = 400 beside a panel
            // starting at x = 400 pass, while an overlap of a fraction of a pixel fails. The
            // message gives both rectangles so the direction of the clash can be read from the
            // log.
            QVERIFY2(!keys.intersects(other), qPrintable(QStringLiteral("keys %1,%2 %3x%4 over %5 %6,%7 %8x%9")
                                                             .arg(keys.x())
                                                             .arg(keys.y())
                                                             .arg(keys.width())
                                                             .arg(keys.height())
                                                             .arg(QLatin1String(name))
                                                             .arg(other.x())
                                                             .arg(other.y())
                                                             .arg(other.width())
                                                             .arg(other.height())));
        }
        TextLayoutCheck check;
        check.scopes = {help};
        const QStringList layout = check.problems(&s.view);
        QVERIFY2(layout.isEmpty(), qPrintable(layout.join(QLatin1Char('\n'))));
    }

    // The shortcut keys and the centre message (with the buffering bar) read
    // on their own panel whatever metrics opacity the rider chose, over a
    // dark and over a white video frame, and stay inside the window.
    void helpAndCentreMessagesStandOut_data()
    {
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("buffering");
        // Three opacities, two sizes and two kinds of centre message make twelve rows. The largest
        // and the smallest size stand for the range between them.
        for (const int opacity : {VelomiraSettings::LIGHT, VelomiraSettings::NORMAL, VelomiraSettings::DARK})
            for (const QSize& size : {QSize(1920, 1080), QSize(1024, 700)})
                for (const bool buffering : {false, true})
                    QTest::addRow("opacity %d %dx%d%s", opacity, size.width(), size.height(),
                                  buffering ? " buffering" : "")
                        << opacity << size << buffering;
    }
    void helpAndCentreMessagesStandOut()
    {
        QFETCH(int, opacity);
        QFETCH(QSize, size);
        QFETCH(bool, buffering);
        Scene scene(QStringLiteral("modern"), false, false, QStringLiteral("full"), size,
                    Qt::KeepAspectRatioByExpanding, opacity);
        scene.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scene.view));
        auto& control = scene.host->guiControl();
        // The two branches fill the same centre message in different ways: the buffering one adds
        // a percentage of its own, the other a single text that a line break spreads over two
        // lines.
        if (buffering) {
            control.displayBufferingMessage(QStringLiteral("Buffering Video"));
            control.setInitialBufferingPercentage(45);
        } else {
            control.displayMessage(QStringLiteral("Ride Finished in 00:42:17<br>Your position: 4 of 27"));
        }
        QMetaObject::invokeMethod(scene.view.rootObject(), "showHelp");
        QQuickItem* centre = scene.find("centreMessage");
        QQuickItem* help = scene.find("helpMessage");
        // Both fades must be finished before anything is measured, since a half-transparent panel
        // would let the video through and spoil the contrast result.
        QTRY_COMPARE(centre->opacity(), 1.0);
        QTRY_VERIFY(help->isVisible() && help->opacity() == 1.0);
        // Counting the texts first guards the checks below, which would find no problems in a
        // panel that shows nothing. The two-line finish message still counts as one text.
        QCOMPARE(velomira::test::visibleTexts(help).size(), 1);
        // Buffering, the share stands under the message on its own plate.
        QCOMPARE(velomira::test::visibleTexts(centre).size(), buffering ? 2 : 1);

        // Each on its own: the centre message is drawn over the keys when both are up.
        for (QQuickItem* message : {help, centre}) {
            TextLayoutCheck check;
            check.scopes = {message};
            const QStringList layout = check.problems(&scene.view);
            QVERIFY2(layout.isEmpty(), qPrintable(layout.join(QLatin1Char('\n'))));
        }
        for (const QColor frame : {QColor(Qt::black), QColor(Qt::white)}) {
            const QStringList contrast = velomira::test::contrastProblems({help, centre}, frame, scene.find("videoOutput"));
            QVERIFY2(contrast.isEmpty(), qPrintable(contrast.join(QLatin1Char('\n'))));
        }
    }

    // The queue badge takes the top message's place between messages.
    void queueBadgeStandsOut_data()
    {
        QTest::addColumn<QColor>("frame");
        QTest::newRow("dark video") << QColor(Qt::black);
        QTest::newRow("white video") << QColor(Qt::white);
    }
    void queueBadgeStandsOut()
    {
        QFETCH(QColor, frame);
        Scene s(QStringLiteral("modern"), false, false, QStringLiteral("full"), QSize(1280, 720));
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        // No top message is sent in this test, because the badge shows only while that place is
        // free. The text is set before the badge is switched on, so it does not appear empty.
        s.host->guiControl().setQueueBadgeText(QStringLiteral("Segment 2 of 3"));
        s.host->guiControl().setQueueTotalsShown(true);
        QQuickItem* badge = s.find("queueBadge");
        QTRY_COMPARE(badge->opacity(), 1.0);
        const QStringList contrast = velomira::test::contrastProblems({badge}, frame, s.find("videoOutput"));
        QVERIFY2(contrast.isEmpty(), qPrintable(contrast.join(QLatin1Char('\n'))));
        TextLayoutCheck check;
        check.scopes = {badge};
        const QStringList layout = check.problems(&s.view);
        QVERIFY2(layout.isEmpty(), qPrintable(layout.join(QLatin1Char('\n'))));
    }

    // The rosette of a first place stands in the middle of the finish
    // message, under its line.
    void finishRosetteIsCentred()
    {
        // One size and theme are enough here, as the test concerns the inside of the message panel
        // and not its place among the others.
        Scene s(QStringLiteral("modern"), false, false, QStringLiteral("full"), QSize(1280, 720));
        s.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.view));
        s.host->guiControl().displayMessage(QStringLiteral(
            "Ride Finished in 00:04:55 <br>This is the fastest time!<br>"
            "<img src='qrc:/qt/qml/velomira/ridudegui/p1s.png'><br>Continue cycling to perform cooling down.<br>"));
        QQuickItem* panel = s.find("centrePanel");
        QVERIFY(panel);
        // The wait matters for the colour search as well: during the fade the ribbon would be
        // blended with what lies behind it and miss the expected blue.
        QTRY_COMPARE(s.find("centreMessage")->opacity(), 1.0);
        const QRectF area = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        const QImage frame = s.view.grabWindow();
        // The grabbed image is in device pixels and the item geometry in logical ones. On a screen
        // with a ratio of 2 the 1280 px window gives a 2560 px image, so a panel starting at 400
        // is searched from pixel 800.
        const qreal scale = frame.width() / qreal(s.view.width());
        // The rosette's ribbon is the only blue of its kind on the scene.
        const QColor ribbon(0x1f, 0x5f, 0xbf);
        // Grows to enclose the matching pixels. It starts as a null rectangle with width 0, and
        // uniting it with the first pixel gives just that pixel.
        QRect found;
        for (int y = int(area.top() * scale); y < int(area.bottom() * scale) && y < frame.height(); ++y) {
            for (int x = int(area.left() * scale); x < int(area.right() * scale) && x < frame.width(); ++x) {
                const QColor pixel = frame.pixelColor(x, y);
                // The differences of the three channels are added up and must stay below 30. A
                // pixel off by 10, 10 and 9 still matches with 29, while softened edges that mix
                // in much of another colour drop out.
                if (std::abs(pixel.red() - ribbon.red()) + std::abs(pixel.green() - ribbon.green())
                        + std::abs(pixel.blue() - ribbon.blue())
                    < 30)
                    found |= QRect(x, y, 1, 1);
            }
        }
        // At least 20 logical pixels of width are asked for, so a few stray pixels of a similar
        // blue do not pass as the rosette.
        QVERIFY2(found.width() > 20 * scale, "no rosette in the finish message");
        // Divided by the scale to return to logical pixels, where the panel's centre is given. The
        // allowance of 4 px absorbs whole-pixel rounding and lost edge pixels.
        const qreal rosetteCentre = found.center().x() / scale;
        QVERIFY2(std::abs(rosetteCentre - area.center().x()) < 4,
                 qPrintable(QStringLiteral("rosette centred at %1, message at %2").arg(rosetteCentre).arg(area.center().x())));
        // The panel is as wide as its widest line, not as wide as it may grow.
        QQuickItem* label = nullptr;
        // The label is found by its class name, as QQuickText has no public C++ header. Only
        // direct children of the panel are searched, and if several are visible the last one is
        // used.
        for (QQuickItem* text : panel->childItems()) {
            if (text->isVisible() && text->inherits("QQuickText"))
                label = text;
        }
        QVERIFY(label);
        // The item's width may exceed its widest line by less than 2 px: 401 for a line of 400
        // passes, 420 does not.
        QVERIFY2(label->width() - label->property("contentWidth").toDouble() < 2,
                 qPrintable(QStringLiteral("text %1 wide, its lines %2").arg(label->width()).arg(
                     label->property("contentWidth").toDouble())));
    }
};

// Supplies main() with an application object, which the window and fonts need. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRideSceneLayout)
#include "tst_ridescenelayout.moc"
