#include "maingui/ridehost.h"

#include "config/velomirasettings.h"
#include "fakerideservices.h"
#include "network/livesessionmanager.h"
#include "network/vmraliveclient.h"
#include "ride/session/ridecontext.h"
#include "ride/session/ridescreen.h"
#include "ride/storage/activityautosavemanager.h"
#include "ridesessiontesthelpers.h"
#include "tests/support/testenvironment.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using velomira::maingui::QueueRideToRate;
using velomira::maingui::QueueTotals;
using velomira::maingui::RideHost;
using velomira::model::RideStartModel;
using velomira::ride::QueueSegment;
using velomira::ride::RideContext;

namespace {

class FakeLiveClient : public velomira::network::VmraLiveClient
{
public:
    bool sendTextMessage(QJsonObject) override { return true; }
};

// The parts of the shell's ride screen the host talks to.
class FakeShellRideScreen : public velomira::ride::RideScreen
{
    Q_OBJECT

public:
    void setSimulation(velomira::model::Simulation&) override {}
    void setPositionForCompetitor(velomira::model::Competitor, velomira::model::RacePosition,
                                  velomira::model::RacePosition) override
    {
    }
    void setCompetitorRemoved(velomira::model::Competitor) override {}
    void setRanking(velomira::model::Ranking) override {}
    void setRoadSurface(velomira::model::RoadSurface) override {}
    void showPacerActivated(int) override {}
    void showPacerDeactivated() override {}
    void showPacerPowerChanged(int) override {}
    void displayPointOfInterest(velomira::model::PointOfInterest) override {}
    void showSensorNotResponding(QString) override {}
    void showTrainerNotSetUp(QString) override {}
    void showQueueBoundary(QString, QString, QString, int, bool) override {}
    void setQueueBoundaryCountdown(int) override {}
    void hideQueueBoundary() override {}
    void pauseVideo() override {}
    void restoreSceneKeyboardFocus() override {}
    void checkSaveRideViewSettings() override {}

    Q_INVOKABLE QUrl rideSceneUrl() const { return QUrl(QStringLiteral("qrc:/scene/RideGuiMain.qml")); }
    Q_INVOKABLE void setQueueBadgeText(const QString& text) { badge = text; }
    Q_INVOKABLE void setQueueProgress(int position, int count) { progress = QStringLiteral("%1/%2").arg(position).arg(count); }
    Q_INVOKABLE void setQueueTotalsShown(bool shown) { totalsShown = shown; }

    QString badge;
    QString progress;
    bool totalsShown = false;

signals:
    void toggleFullscreen();
    void queueTotalsShownChanged(bool shown);
};

struct Fixture
{
    explicit Fixture(bool storeGroup = true) : autoSave(QFileInfo(env.path())), liveSessions(liveClient)
    {
        settings.setWarmingUpEnabled(false);
        settings.setPoiEnabled(false);
        if (storeGroup)
            velomira::test::storedGroup(velomira::config::MEASURED_POWER);
        ride = velomira::test::writeAndReadGpxRide(env.path());
        services.settings = &settings;
        services.autoSaveManager = &autoSave;
        services.userProfile = [] { return velomira::config::FullUserProfile(); };
        services.dialogs = &dialogs;
        services.saverFactory = &savers;
        services.createRideScreen = [this](const velomira::ride::RideScreenArguments&) {
            screen = new FakeShellRideScreen;
            return screen.data();
        };
        host.setShellRoot(&shell);
        host.setRideModeListener([this](bool active) { rideModes << active; });
        shell.setProperty("normalPage", 1);
        shell.setProperty("originPage", 0);
    }

    RideStartModel model() const
    {
        return RideStartModel::forSimModeRide(ride, ride.courses().front(), {}, false, 0, false);
    }

    QList<QueueSegment> segments(int count) const
    {
        QList<QueueSegment> list;
        for (int i = 0; i < count; ++i)
            list.append(QueueSegment{ride, ride.courses().front()});
        return list;
    }

    // The ride ends as it would after the rider's stop; the teardown is posted.
    void stopRide()
    {
        emit host.rideContext()->rideStopped();
    }

    void turnEventLoop() { QCoreApplication::processEvents(); }

    velomira::test::TestEnvironment env;
    velomira::config::VelomiraSettings settings;
    velomira::ride::ActivityAutoSaveManager autoSave;
    FakeLiveClient liveClient;
    velomira::network::LiveSessionManager liveSessions;
    velomira::test::FakeRideDialogs dialogs;
    velomira::test::FakeSaverFactory savers;
    velomira::ride::RideServices services;
    velomira::model::RealLifeVideo ride;
    QPointer<FakeShellRideScreen> screen;
    QObject shell;
    QList<bool> rideModes;
    RideHost host{[this](const RideStartModel& m, QObject* parent) {
        return new RideContext(m, nullptr, nullptr, velomira::ride::TrainerLinks{}, liveSessions, services,
                               velomira::config::FullUserProfile(), parent, true);
    }};
};

} // namespace

class TestRideHost : public QObject
{
    Q_OBJECT

private slots:
    void singleRideReturnsToItsSection_data();
    void singleRideReturnsToItsSection();
    void secondStartIsIgnored();
    void noShellNoRide();
    void refusedRideLeavesTheWindowAlone();
    void sensorReloadWaitsForTheRideEnd();
    void fullScreenToggle();
    void queueRidesSegmentsInTurn();
    void queueSkipAndEnd_data();
    void queueSkipAndEnd();
    void queueTotalsAndRidesToRate();
};

void TestRideHost::singleRideReturnsToItsSection_data()
{
    QTest::addColumn<int>("origin");
    QTest::newRow("Rides") << 0;
    QTest::newRow("Home") << 3;
    QTest::newRow("Challenges") << 4;
}

void TestRideHost::singleRideReturnsToItsSection()
{
    QFETCH(int, origin);
    Fixture f;
    f.shell.setProperty("originPage", origin);
    f.shell.setProperty("rideFullScreen", false);
    QVERIFY(f.host.startSingleRide(f.model()));
    QVERIFY(f.host.rideMounted());
    QCOMPARE(f.shell.property("rideActive").toBool(), true);
    QCOMPARE(f.shell.property("rideSceneSource").toString(), QStringLiteral("qrc:/scene/RideGuiMain.qml"));
    QCOMPARE(f.shell.property("rideFullScreen").toBool(), true);
    QCOMPARE(f.shell.property("queueAdvancing").toBool(), false);
    QCOMPARE(f.screen->badge, QString());

    QPointer<RideContext> ride = f.host.rideContext();
    f.stopRide();
    // The scene is unloaded at once, the ride itself only on the next turn.
    QCOMPARE(f.shell.property("rideActive").toBool(), false);
    QCOMPARE(f.shell.property("rideSceneSource").toString(), QString());
    QCOMPARE(f.shell.property("normalPage").toInt(), origin);
    QVERIFY(ride);
    f.turnEventLoop();
    QVERIFY(!ride);
    QVERIFY(!f.host.rideMounted());
    QCOMPARE(f.rideModes, (QList<bool>{true, false}));
    // The window can take the next ride.
    QVERIFY(f.host.startSingleRide(f.model()));
}

void TestRideHost::secondStartIsIgnored()
{
    Fixture f;
    QVERIFY(f.host.startSingleRide(f.model()));
    RideContext* first = f.host.rideContext();
    QVERIFY(!f.host.startSingleRide(f.model()));
    QVERIFY(!f.host.startQueue(f.segments(2), false));
    QCOMPARE(f.host.rideContext(), first);
}

void TestRideHost::noShellNoRide()
{
    Fixture f;
    f.host.setShellRoot(nullptr);
    QVERIFY(!f.host.startSingleRide(f.model()));
    QVERIFY(!f.host.rideMounted());
    // A queue needs two segments.
    f.host.setShellRoot(&f.shell);
    QVERIFY(!f.host.startQueue(f.segments(1), false));
    QVERIFY(!f.host.queueRunning());
}

void TestRideHost::refusedRideLeavesTheWindowAlone()
{
    Fixture f(false);
    QSignalSpy reloads(&f.host, &RideHost::sensorReloadDue);
    QVERIFY(!f.host.startSingleRide(f.model()));
    QVERIFY(!f.host.rideMounted());
    QVERIFY(!f.shell.property("rideActive").isValid());
    QVERIFY(!f.shell.property("rideSceneSource").isValid());
    QCOMPARE(f.rideModes, QList<bool>());

    // A refused first segment ends the queue at once, with nothing ridden.
    QSignalSpy completed(&f.host, &RideHost::queueCompleted);
    QVERIFY(f.host.startQueue(f.segments(2), false));
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.first().at(0).value<QueueTotals>().segmentsRidden, 0);
    QVERIFY(!f.host.queueRunning());
    QCOMPARE(f.shell.property("normalPage").toInt(), 0);
    QCOMPARE(reloads.count(), 0);
}

void TestRideHost::sensorReloadWaitsForTheRideEnd()
{
    Fixture f;
    QSignalSpy reloads(&f.host, &RideHost::sensorReloadDue);
    f.host.requestSensorReload();
    QCOMPARE(reloads.count(), 1);
    QVERIFY(f.host.startSingleRide(f.model()));
    f.host.requestSensorReload();
    f.host.requestSensorReload();
    QCOMPARE(reloads.count(), 1);
    f.stopRide();
    QCOMPARE(reloads.count(), 1);
    f.turnEventLoop();
    QCOMPARE(reloads.count(), 2);
}

void TestRideHost::fullScreenToggle()
{
    Fixture f;
    QVERIFY(f.host.startQueue(f.segments(3), false));
    emit f.screen->toggleFullscreen();
    QCOMPARE(f.shell.property("rideFullScreen").toBool(), false);
    emit f.screen->queueTotalsShownChanged(true);
    f.stopRide();
    QCOMPARE(f.shell.property("queueAdvancing").toBool(), true);
    f.turnEventLoop();
    // The next segment keeps the rider's window mode and choice of totals.
    QVERIFY(f.host.rideMounted());
    QCOMPARE(f.shell.property("rideFullScreen").toBool(), false);
    QCOMPARE(f.screen->totalsShown, true);
    QCOMPARE(f.screen->progress, QStringLiteral("2/3"));
    QCOMPARE(f.screen->badge, QStringLiteral("Segment 2 of 3"));
}

void TestRideHost::queueRidesSegmentsInTurn()
{
    Fixture f;
    f.shell.setProperty("originPage", 3);
    QSignalSpy completed(&f.host, &RideHost::queueCompleted);
    QVERIFY(f.host.startQueue(f.segments(2), false));
    QCOMPARE(f.host.rideContext()->queueSegmentNumber, 1);
    QVERIFY(f.host.rideContext()->hasNextSegment);
    QVERIFY(f.host.rideContext()->queueBase.has_value());
    f.stopRide();
    QCOMPARE(f.shell.property("queueAdvancing").toBool(), true);
    QCOMPARE(f.rideModes, QList<bool>{true});
    f.turnEventLoop();
    QCOMPARE(f.host.rideContext()->queueSegmentNumber, 2);
    QVERIFY(!f.host.rideContext()->hasNextSegment);
    QVERIFY(f.host.rideContext()->run() != nullptr);
    f.stopRide();
    // At the last segment the window leaves ride mode at once and shows Rides.
    QCOMPARE(f.shell.property("queueAdvancing").toBool(), false);
    QCOMPARE(f.rideModes.last(), false);
    QCOMPARE(f.shell.property("normalPage").toInt(), 0);
    f.turnEventLoop();
    QCOMPARE(completed.count(), 1);
    QVERIFY(!f.host.queueRunning());
    QVERIFY(!f.host.rideMounted());
}

void TestRideHost::queueSkipAndEnd_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("end");
    QTest::addColumn<int>("segmentsMounted");
    QTest::newRow("skip from the second-to-last completes") << 3 << false << 2;
    QTest::newRow("end after the first") << 3 << true << 1;
    QTest::newRow("skip on a long queue") << 4 << false << 3;
}

void TestRideHost::queueSkipAndEnd()
{
    QFETCH(int, count);
    QFETCH(bool, end);
    QFETCH(int, segmentsMounted);
    Fixture f;
    QSignalSpy completed(&f.host, &RideHost::queueCompleted);
    QVERIFY(f.host.startQueue(f.segments(count), false));
    int mounted = 1;
    if (end) {
        emit f.host.rideContext()->segmentEnded(true);
    } else {
        f.stopRide();
        f.turnEventLoop();
        ++mounted;
        emit f.host.rideContext()->skipNextRequested();
    }
    while (f.host.rideMounted()) {
        f.stopRide();
        f.turnEventLoop();
        if (f.host.rideMounted())
            ++mounted;
    }
    QCOMPARE(mounted, segmentsMounted);
    QCOMPARE(completed.count(), 1);
}

void TestRideHost::queueTotalsAndRidesToRate()
{
    Fixture f;
    QSignalSpy completed(&f.host, &RideHost::queueCompleted);
    QVERIFY(f.host.startQueue(f.segments(3), false));
    for (int segment = 0; segment < 3; ++segment) {
        RideContext* ride = f.host.rideContext();
        emit ride->segmentTotals(1000.0, 10.0, 600, 200);
        emit ride->segmentRide(segment == 2 ? 0 : 77, QStringLiteral("Col"), true);
        emit ride->segmentRide(88, QStringLiteral("Local"), false);
        f.stopRide();
        f.turnEventLoop();
    }
    QCOMPARE(completed.count(), 1);
    const auto totals = completed.first().at(0).value<QueueTotals>();
    QCOMPARE(totals.segmentsRidden, 3);
    QCOMPARE(totals.distanceMeters, 3000.0);
    QCOMPARE(totals.durationSeconds, qint64(1800));
    QCOMPARE(totals.energyKilojoules, 360.0);
    const auto rides = completed.first().at(1).value<QList<QueueRideToRate>>();
    QCOMPARE(rides.size(), 1);
    QCOMPARE(rides.first().rideId, 77);

    // The next queue starts from zero.
    QVERIFY(f.host.startQueue(f.segments(2), false));
    QCOMPARE(f.host.queueTotals().segmentsRidden, 0);
    QVERIFY(f.host.ridesToRate().isEmpty());
}

QTEST_MAIN(TestRideHost)
#include "tst_ridehost.moc"
