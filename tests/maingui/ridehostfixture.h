#pragma once

// A ride host on the real ride engine, with a shell root made of plain
// properties and a ride screen that records what the host tells it.

#include "maingui/ridehost.h"

#include "config/velomirasettings.h"
#include "network/livesessionmanager.h"
#include "network/vmraliveclient.h"
#include "ride/session/ridecontext.h"
#include "ride/session/ridescreen.h"
#include "ride/storage/activityautosavemanager.h"
#include "tests/ride/fakerideservices.h"
#include "tests/ride/ridesessiontesthelpers.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

namespace velomira::test {

using velomira::maingui::RideHost;
using velomira::model::RideStartModel;
using velomira::ride::QueueSegment;
using velomira::ride::RideContext;


class FakeLiveClient : public velomira::network::VmraLiveClient
{
public:
    bool sendTextMessage(QJsonObject) override { return true; }
};

// The parts of the shell's ride screen the host talks to.
class FakeShellRideScreen : public SilentRideScreen
{
    Q_OBJECT

public:
    Q_INVOKABLE QUrl rideSceneUrl() const { return sceneUrl(); }
    // Where the scene is; a test that loads it points this at a file of its own.
    static QUrl& sceneUrl()
    {
        static QUrl url(QStringLiteral("qrc:/scene/RideGuiMain.qml"));
        return url;
    }
    // The scene is made with the screen itself, so a test sees the scene got its objects.
    Q_INVOKABLE QVariantMap rideSceneProperties()
    {
        return {{QStringLiteral("screen"), QVariant::fromValue<QObject*>(this)}};
    }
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

struct RideHostFixture
{
    explicit RideHostFixture(bool storeGroup = true) : autoSave(QFileInfo(env.path())), liveSessions(liveClient)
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
    RideHost::RideFactory rideFactory()
    {
        return [this](const RideStartModel& m, QObject* parent) {
            return new RideContext(m, nullptr, nullptr, velomira::ride::TrainerLinks{}, liveSessions, services,
                                   velomira::config::FullUserProfile(), parent, true);
        };
    }

    RideHost host{rideFactory()};
};


} // namespace velomira::test
