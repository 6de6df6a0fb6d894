/*
 * Checks the ride HUD's controller and theme values by calling setters and reading back state,
 * with signal spies counting what was announced. Each controller is built over a settings object
 * local to the test, so stored values such as placement or map size are written before the
 * controller exists. The message tests let real timers run, so their waits are chosen to fall
 * after one timeout and, where it matters, before another. Mode texts are checked in both
 * directions, including what an unknown text reads back as.
 */
#include "config/velomirasettings.h"
#include "ridudegui/hud/ridehudcontrol.h"
#include "ridudegui/hud/ridehudtheme.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>

using velomira::config::VelomiraSettings;
using velomira::ridudegui::RideGuiControl;
using velomira::ridudegui::RideHudTheme;
using namespace std::chrono_literals;

namespace {

// A controller over settings of the test's own.
struct Controller
{
    // Member order matters here: the environment is set up before the settings are constructed,
    // and the controller, which is handed the settings, comes last. Destruction runs in reverse,
    // so the settings outlive the controller.
    velomira::test::TestEnvironment env;
    VelomiraSettings settings;
    RideGuiControl control{settings};
};

} // namespace

class TestRideHudControl : public QObject
{
    Q_OBJECT

private slots:
    void placementFollowsTheSettings_data()
    {
        QTest::addColumn<bool>("below");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<bool>("horizontal");
        // Controls below the video win over the stored orientation: vertical is stored, yet the
        // metrics read as horizontal. Only the rows that lay the controls over the video expect
        // the transparent profile.
        QTest::newRow("below, vertical stored") << true << int(VelomiraSettings::VERTICAL_LEFT) << false << true;
        QTest::newRow("over, vertical") << false << int(VelomiraSettings::VERTICAL_LEFT) << true << false;
        QTest::newRow("over, horizontal") << false << int(VelomiraSettings::HORIZONTAL_BOTTOM) << true << true;
    }

    void placementFollowsTheSettings()
    {
        QFETCH(bool, below);
        QFETCH(int, orientation);
        // The shared Controller struct is not used, because it constructs the controller together
        // with its settings and would leave no moment to store values first.
        velomira::test::TestEnvironment env;
        VelomiraSettings settings;
        settings.setRideControlsPlacement(below ? VelomiraSettings::BELOW_VIDEO : 0);
        settings.setOrientationMetricsBar(orientation);
        RideGuiControl control(settings);
        QCOMPARE(control.rideControlsBelowVideo(), below);
        // QTEST compares with the named column of the current row, so these two expectations need
        // no QFETCH.
        QTEST(control.showTransparentProfile(), "transparent");
        QTEST(control.metricsHorizontally(), "horizontal");
    }

    void modeTextsMapBothWays_data()
    {
        QTest::addColumn<bool>("workout");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("read");
        QTest::newRow("known profile") << false << "onlyZoomed"
                                       << "onlyZoomed";
        // An unknown text is not refused but falls back: "bogus" reads back as "default".
        QTest::newRow("unknown profile") << false << "bogus"
                                         << "default";
        // With a workout present the same text reads differently: "onlyZoomed" gives "workout"
        // here but stays "onlyZoomed" in the first row.
        QTest::newRow("zoomed on a workout") << true << "onlyZoomed"
                                             << "workout";
        QTest::newRow("workout and complete") << true << "workoutAndCompleteProfile"
                                              << "workoutAndCompleteProfile";
    }

    void modeTextsMapBothWays()
    {
        QFETCH(bool, workout);
        QFETCH(QString, given);
        Controller c;
        RideGuiControl& control = c.control;
        control.setWorkoutPlayerPresent(workout);
        // Kept to show that choosing a mode during a workout leaves the mode used without one
        // untouched.
        const auto plainBefore = control.profileMode();
        QSignalSpy changed(&control, &RideGuiControl::profileModeAsStringChanged);
        control.setProfileModeAsString(given);
        QTEST(control.profileModeAsString(), "read");
        // The signal carries the text as it was given, not as it reads back: for "bogus" the
        // argument is "bogus" while the getter returns "default". A handler that wants the
        // effective mode has to ask the getter.
        QCOMPARE(changed.takeFirst().at(0).toString(), given);
        if (workout)
            QCOMPARE(control.profileMode(), plainBefore);
    }

    void unknownViewAndMapTextsFallBack()
    {
        Controller c;
        RideGuiControl& control = c.control;
        QSignalSpy view(&control, &RideGuiControl::mainViewModeAsStringChanged);
        control.setMainViewModeAsString(QStringLiteral("Everything"));
        QCOMPARE(control.mainViewModeAsString(), QStringLiteral("all"));
        // As with the profile mode, the signal repeats the unknown text although the getter
        // already answers "all".
        QCOMPARE(view.takeFirst().at(0).toString(), QStringLiteral("Everything"));
        control.setMapModeAsString(QStringLiteral("satellite"));
        QCOMPARE(control.mapModeAsString(), QStringLiteral("street"));
        // A known text after the fallback shows that "street" was the answer to an unknown name
        // and not a fixed value.
        control.setMapModeAsString(QStringLiteral("off"));
        QCOMPARE(control.mapModeAsString(), QStringLiteral("off"));
    }

    void mapSizeCyclesBackToSmall()
    {
        velomira::test::TestEnvironment env;
        VelomiraSettings settings;
        // Storing the size first fixes the starting point; the expected sequence holds only when
        // the cycle begins at "small".
        settings.setRideMapSize(QStringLiteral("small"));
        RideGuiControl control(settings);
        QSignalSpy changed(&control, &RideGuiControl::mapSizeChanged);
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            control.cycleMapSize();
            seen << control.mapSize();
        }
        // Three steps from "small" visit the other two sizes and wrap round to the start, with one
        // signal for each step.
        QCOMPARE(seen, QStringList({"medium", "large", "small"}));
        QCOMPARE(changed.count(), 3);
    }

    void centreMessageFadesByItsOwnTimers()
    {
        Controller c;
        RideGuiControl& control = c.control;
        QSignalSpy opacity(&control, &RideGuiControl::messageOpacityChanged);

        // The third argument is the time until the message dims to half. The zero before it does
        // not hide the message: opacity starts at 1.0 and settles at 0.5.
        control.displayMessage(QStringLiteral("A"), 0ms, 50ms);
        QCOMPARE(control.messageOpacity(), 1.0);
        QTRY_COMPARE(control.messageOpacity(), 0.5);

        // Here the second argument is given, the time until the message disappears. The new
        // message must be back at full opacity at once, although the one before it had dimmed to
        // 0.5.
        control.displayMessage(QStringLiteral("B"), 60ms);
        QCOMPARE(control.messageOpacity(), 1.0);
        QTRY_COMPARE(control.messageOpacity(), 0.0);
        // Fading out changes the opacity only; the text is still there at 0.0.
        QCOMPARE(control.messageText(), QStringLiteral("B"));

        // A newer message is never touched by the timers of an older one.
        control.displayMessage(QStringLiteral("C"), 30ms);
        control.displayMessage(QStringLiteral("D"));
        // 80 ms is well past the 30 ms given to "C", so a timer left over from it would have
        // hidden "D" by now.
        QTest::qWait(80);
        QCOMPARE(control.messageOpacity(), 1.0);

        // An empty text hides the message at once. Its 10 ms dimming time must then do nothing,
        // since a late step to 0.5 would bring an empty message back into view.
        control.displayMessage(QString(), 0ms, 10ms);
        QCOMPARE(control.messageOpacity(), 0.0);
        // Drops the changes recorded so far, so the count after the 40 ms wait covers only what a
        // leftover timer might emit.
        opacity.clear();
        QTest::qWait(40);
        QCOMPARE(opacity.count(), 0);
    }

    void bufferingFlagGoesWithTheBufferingMessage()
    {
        Controller c;
        RideGuiControl& control = c.control;
        QSignalSpy flag(&control, &RideGuiControl::showVideoBufferPercentageChanged);
        control.displayBufferingMessage(QStringLiteral("Buffering Video"));
        QVERIFY(control.showVideoBufferPercentage());
        control.displayMessage(QStringLiteral("Loading Video"));
        QVERIFY(!control.showVideoBufferPercentage());
        // One change for switching on and one for switching off; an ordinary message ends the
        // buffering state without a separate call.
        QCOMPARE(flag.count(), 2);
    }

    void topMessageTimerClearsOnlyItsOwnText()
    {
        Controller c;
        RideGuiControl& control = c.control;
        control.displayTopMessageWithTimeout(QStringLiteral("A"), 40ms);
        control.displayTopMessageWithTimeout(QStringLiteral("B"), 150ms);
        // The wait has to lie between the two timeouts: at 80 ms the 40 ms of "A" have run out,
        // while "B" still has time left from its 150 ms.
        QTest::qWait(80);
        QCOMPARE(control.topMessageText(), QStringLiteral("B"));
        QTRY_COMPARE(control.topMessageText(), QString());
    }

    void clearingOwnTopMessageLeavesAnotherOne()
    {
        Controller c;
        RideGuiControl& control = c.control;
        QSignalSpy changed(&control, &RideGuiControl::topMessageTextChanged);
        control.displayTopMessage(QStringLiteral("Download buffer is low"));
        // Ten seconds is far longer than the test runs, so the message can only go through the
        // calls below and not through its timeout.
        control.displayTopMessageWithTimeout(QStringLiteral("Sensor isn't responding"), 10s);
        // The text no longer matches what is shown, so this call must change nothing. A caller can
        // thus withdraw its own message without knowing whether another has replaced it.
        control.clearTopMessageIfShowing(QStringLiteral("Download buffer is low"));
        QCOMPARE(control.topMessageText(), QStringLiteral("Sensor isn't responding"));
        control.clearTopMessageIfShowing(QStringLiteral("Sensor isn't responding"));
        QCOMPARE(control.topMessageText(), QString());
        changed.clear();
        // Clearing when nothing is shown emits no change.
        control.clearTopMessage();
        QCOMPARE(changed.count(), 0);
    }

    void queueStateEmitsOnChangesOnly()
    {
        Controller c;
        RideGuiControl& control = c.control;
        QSignalSpy badge(&control, &RideGuiControl::queueBadgeTextChanged);
        QSignalSpy boundary(&control, &RideGuiControl::queueBoundaryChanged);
        control.setQueueProgress(2, 3);
        QCOMPARE(control.queueShortText(), QStringLiteral("2/3"));
        control.setQueueProgress(2, 3);
        // A total of zero means no queue to show, so the short text becomes empty instead of
        // "2/0".
        control.setQueueProgress(2, 0);
        QCOMPARE(control.queueShortText(), QString());
        // Three calls, two signals: the first sets "2/3", the repeat is silent and the third
        // empties the text.
        QCOMPARE(badge.count(), 2);
        control.hideQueueBoundary();
        QCOMPARE(boundary.count(), 0);
        control.showQueueBoundary("t", "s", "n", 10, true);
        control.showQueueBoundary("t", "s", "n", 10, true);
        // Unlike the badge, the boundary is announced on every show, even with equal arguments.
        // Only hiding one that is not shown stays silent.
        QCOMPARE(boundary.count(), 2);
        control.hideQueueBoundary();
        QVERIFY(!control.queueBoundaryActive());
    }

    void themesResolveTheirValues()
    {
        QCOMPARE(RideHudTheme::resolveId(QString()), QStringLiteral("modern"));
        // Ids are matched by case: "Classic" is unknown and resolves to "modern", while "classic"
        // below is a theme of its own.
        QCOMPARE(RideHudTheme::resolveId(QStringLiteral("Classic")), QStringLiteral("modern"));
        RideHudTheme daylight(QStringLiteral("daylight"), nullptr);
        QCOMPARE(daylight.metricsPanelRadius(), 25);
        QCOMPARE(daylight.metricsLabelInset(), 15);
        // QColor reads eight hex digits as alpha first, so this is white at alpha 0x30, or 48 of
        // 255.
        QCOMPARE(daylight.metricsSeparatorColor(), QColor(QStringLiteral("#30FFFFFF")));
        QCOMPARE(daylight.metricsTextColor(), QColor(QStringLiteral("#14171A")));
        RideHudTheme classic(QStringLiteral("classic"), nullptr);
        QVERIFY(!classic.metricsPanelOpaqueWhenDocked());
        QCOMPARE(classic.profileLabelFontScale(), 1.0);
        QCOMPARE(classic.metricsCellBorderWidth(), 3);
    }
};

QTEST_MAIN(TestRideHudControl)
#include "tst_ridehudcontrol.moc"
