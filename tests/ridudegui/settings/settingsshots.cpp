// The Settings page on each of its panes, over the panes' real back-ends and
// a demo rider.
#include "screenshots/shotfiles.h"
#include "screenshots/shotregistry.h"

#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/saveduserprofile.h"
#include "config/themes.h"
#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/settings/settingspanes.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using velomira::config::VelomiraSettings;

// Stands in for the settings host: nothing to refresh, no update check to run.
class DemoHost : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates CONSTANT)

public:
    bool canCheckForUpdates() const { return true; }
    Q_INVOKABLE void refreshPanes() {}
    Q_INVOKABLE void flushSettings() {}
    Q_INVOKABLE void checkForUpdates() {}
};

// The catalogue shows no web rides here.
class SettingsShotsNoWebRides : public velomira::importer::WebRideSource
{
public:
    void startImport() override {}
    void markRideCompletedInCache(int) const override {}
    void setRideFlagInCache(int, const QString&, bool) const override {}
};

// A rider on a settings store of the catalogue's own, with every pane's back-end.
struct SettingsDemo
{
    explicit SettingsDemo(bool signedIn)
    {
        settings = std::make_unique<VelomiraSettings>();
        credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        profiles = std::make_unique<velomira::config::ProfileSettings>(*credentials);
        api = std::make_unique<velomira::network::VelomiraApiClient>(
            false, *settings, [this]() -> const velomira::config::FullUserProfile& { return handler->userProfile(); });
        handler = std::make_unique<velomira::network::VelomiraAccountHandler>(*api, *profiles, *settings);
        if (signedIn) {
            const velomira::config::SavedUserProfile saved(QStringLiteral("a.very.long.address.of.a.rider@example.com"),
                                                           QStringLiteral("sub-1"), QString(), QImage(), {});
            const auto record = velomira::config::ApiUserProfile::fromJson(
                QJsonObject{{QStringLiteral("userID"), 1234}, {QStringLiteral("userName"), QStringLiteral("Rider <b>Bold</b>")},
                            {QStringLiteral("jwt_token"), QString()}, {QStringLiteral("FTP"), 245},
                            {QStringLiteral("accessLevel"), 0}, {QStringLiteral("fixed_power"), 1}});
            handler->replaceUserProfile(velomira::config::FullUserProfile(record, saved.withIntervalsIcuApiKey(QStringLiteral("k"))));
        }
        rides = std::make_unique<velomira::util::RideManager>(
            rideFolders.filePath(QStringLiteral("cache")), webRides, *settings,
            [](const QUrl&) { return velomira::model::VideoInformation(); });
        panes = std::make_unique<velomira::test::SettingsPanes>(*handler, *api, *settings, rides.get());
    }

    // What the window hands the page: each pane's back-end and the host.
    QVariantMap pageProperties()
    {
        QVariantMap properties = panes->properties();
        properties.insert(QStringLiteral("host"), QVariant::fromValue<QObject*>(&host));
        return properties;
    }

    std::unique_ptr<VelomiraSettings> settings;
    std::unique_ptr<velomira::config::MemoryCredentialStore> credentials;
    std::unique_ptr<velomira::config::ProfileSettings> profiles;
    std::unique_ptr<velomira::network::VelomiraApiClient> api;
    std::unique_ptr<velomira::network::VelomiraAccountHandler> handler;
    QTemporaryDir rideFolders;
    SettingsShotsNoWebRides webRides;
    std::unique_ptr<velomira::util::RideManager> rides;
    std::unique_ptr<velomira::test::SettingsPanes> panes;
    DemoHost host;
};

struct SettingsState
{
    QString name;
    QString pane;
    bool themed = false;
    bool signedIn = true;
    bool backEnds = true;
    QSize size{1280, 800};
    // Run on the page once it is shown, to bring a pane into a state.
    std::function<void(QQuickItem* page, SettingsDemo& demo)> after;
    // The texts are checked as laid out too (checkTextLayout in shotfiles.h);
    // their contrast is read in every state (checkTextContrast).
    bool layoutChecked = false;
};

// Scrolls a pane to its end, to show what lies below the first screen.
// Types `text` over the rider's weight as a rider does, then leaves the box with Tab.
void typeIntoWeightBox(QQuickItem* page, const QString& text)
{
    auto* box = page->findChild<QQuickItem*>(QStringLiteral("userWeightSb"));
    auto* input = box ? box->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!input)
        return;
    input->forceActiveFocus();
    QMetaObject::invokeMethod(input, "selectAll");
    const auto press = [input](int key, const QString& typed) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(input->window(), &down);
        QCoreApplication::sendEvent(input->window(), &up);
    };
    for (const QChar character : text)
        press(character.isDigit() ? Qt::Key_0 + character.digitValue() : Qt::Key_unknown, QString(character));
    press(Qt::Key_Tab, QString());
}

void scrollToEnd(QQuickItem* page, const QString& pane)
{
    auto* item = page->findChild<QQuickItem*>(pane);
    auto* scroll = item ? item->findChild<QQuickItem*>(QStringLiteral("paneScroll")) : nullptr;
    auto* flick = scroll ? scroll->property("contentItem").value<QQuickItem*>() : nullptr;
    if (flick)
        flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toReal() - flick->height()));
}

int drawSettingsStates(QApplication& app, const QString& outDir)
{
    static QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    const QList<SettingsState> states{
        {"general", "general", true},
        {"general-logs-not-saved",
         "general",
         false,
         true,
         true,
         {1280, 800},
         [](QQuickItem* page, SettingsDemo& demo) {
             // No log folder in the catalogue's own documents: the save fails and says so.
             demo.panes->general.saveLogsToFile(QStringLiteral("HR <b>dropped</b> after 10 min"));
             scrollToEnd(page, QStringLiteral("generalPane"));
         }},
        // Tab has reached the note for support at the foot of the pane: the
        // pane has scrolled to it, and its ring shows where the keys go.
        {"general-tabbed-to-the-support-note",
         "general",
         false,
         true,
         true,
         {1280, 720},
         [](QQuickItem* page, SettingsDemo&) {
             if (auto* note = page->findChild<QQuickItem*>(QStringLiteral("issueDescription")))
                 note->forceActiveFocus(Qt::TabFocusReason);
         }},
        {"ride-experience", "rideExperience", true},
        {"account-signed-in", "account", true},
        {"account-signed-out", "account", false, false},
        {"account-narrow", "account", false, true, true, {760, 700}},
        {"rider-profile", "rider", false},
        {"rider-profile-weight-out-of-range",
         "rider",
         false,
         true,
         true,
         {1280, 800},
         [](QQuickItem* page, SettingsDemo&) {
             // Typed past the highest weight: the box takes its end and says so.
             typeIntoWeightBox(page, QStringLiteral("450"));
         }},
        {"rider-profile-weight-in-another-unit",
         "rider",
         false,
         true,
         true,
         {1280, 800},
         [](QQuickItem* page, SettingsDemo&) {
             // Typed in watts: the weight box keeps its weight and says why.
             typeIntoWeightBox(page, QStringLiteral("80 W"));
         }},
        {"rider-profile-weight-not-a-number",
         "rider",
         false,
         true,
         true,
         {1280, 800},
         [](QQuickItem* page, SettingsDemo&) {
             // No number at all: the weight box keeps its weight and says so.
             typeIntoWeightBox(page, QStringLiteral("abc"));
         }},
        {"videos", "videos", true},
        {"videos-file-not-imported",
         "videos",
         true,
         true,
         true,
         {1280, 800},
         [](QQuickItem* page, SettingsDemo& demo) {
             // A track whose points after the first carry no time: the import refuses it and says why.
             // The store outlives the state: the folder of the state drawn in the theme before goes.
             for (const QString& earlier : demo.settings->videoFolders()) {
                 if (earlier.endsWith(QLatin1String("/My Rides")))
                     demo.settings->removeVideoFolder(earlier);
             }
             const QString folder = demo.rideFolders.filePath(QStringLiteral("My Rides"));
             QDir().mkpath(folder);
             QFile gpx(folder + QStringLiteral("/Passo dello Stelvio.gpx"));
             QFile video(folder + QStringLiteral("/Passo dello Stelvio.mp4"));
             if (!gpx.open(QIODevice::WriteOnly) || !video.open(QIODevice::WriteOnly))
                 return;
             gpx.write("<gpx><trk><trkseg><trkpt lat=\"46.5\" lon=\"10.4\"><time>2024-05-01T08:00:00Z</time>"
                       "</trkpt><trkpt lat=\"46.5003\" lon=\"10.4\"/><trkpt lat=\"46.5006\" lon=\"10.4\"/>"
                       "<trkpt lat=\"46.5009\" lon=\"10.4\"/></trkseg></trk></gpx>");
             gpx.close();
             // And waypoints without a track beside it: refused too, with its own reason.
             QFile waypoints(folder + QStringLiteral("/Lago di Como.gpx"));
             QFile waypointsVideo(folder + QStringLiteral("/Lago di Como.mp4"));
             if (!waypoints.open(QIODevice::WriteOnly) || !waypointsVideo.open(QIODevice::WriteOnly))
                 return;
             waypoints.write("<gpx><wpt lat=\"45.81\" lon=\"9.08\"/><wpt lat=\"45.99\" lon=\"9.26\"/></gpx>");
             waypoints.close();
             QEventLoop loop;
             QObject::connect(&demo.panes->videos, &velomira::ridudegui::VideosPaneBackend::refusedFilesMessageChanged,
                              &loop, &QEventLoop::quit);
             QTimer::singleShot(10000, &loop, &QEventLoop::quit);
             demo.panes->videos.tryAddVideoFolder(folder);
             loop.exec();
             scrollToEnd(page, QStringLiteral("videosPane"));
         }},
        {"sensors", "sensors", false},
        {"sensors-without-back-end", "sensors", false, true, false},
        {"trainer", "trainer", true},
        {"trainer-end",
         "trainer",
         false,
         true,
         true,
         {1280, 800},
         [](QQuickItem* page, SettingsDemo&) { scrollToEnd(page, QStringLiteral("trainerPane")); }},
        {"integrations", "integrations", true},
        {"integrations-signed-out", "integrations", false, false},
        {"integrations-narrow", "integrations", false, true, true, {740, 800}},
        {"about", "about", true, true, true, {1280, 800}, {}, true},
        {"about-narrow", "about", true, true, true, {900, 700}, {}, true},
        {"short-window", "general", false, true, true, {1000, 420}},
    };
    int failures = 0;
    const auto& themes = velomira::config::availableThemes();
    for (const SettingsState& state : states) {
        const int themeCount = state.themed ? int(themes.size()) : 1;
        for (int t = 0; t < themeCount; ++t) {
            const QByteArray themeId = state.themed ? themes.at(t).id : velomira::config::defaultThemeId();
            velomira::config::applyTheme(app, themeId);
            SettingsDemo demo(state.signedIn);
            // Stored as the application stores the theme it applies, so the theme box names it.
            demo.settings->setThemeId(themeId);
            QQuickView view;
            velomira::ridudegui::prepareQmlEngine(*view.engine());
            if (state.backEnds)
                view.setInitialProperties(demo.pageProperties());
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            view.resize(state.size);
            view.setSource(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("SettingsPage.qml"))));
            auto* page = qobject_cast<QQuickItem*>(view.rootObject());
            if (view.status() != QQuickView::Ready || !page) {
                for (const QQmlError& error : view.errors())
                    std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
                ++failures;
                continue;
            }
            QMetaObject::invokeMethod(page, "openPane", Q_ARG(QVariant, state.pane));
            page->setProperty("active", true);
            view.show();
            wait(300);
            if (state.after)
                state.after(page, demo);
            wait(200);
            const QString name = shotName(QStringLiteral("settings--") + state.name, state.themed, themeId);
            failures += saveShot(view, outDir, name);
            failures +=
                state.layoutChecked ? checkTextLayout(view, outDir, name) : checkTextContrast(view, outDir, name);
        }
    }
    return failures;
}

[[maybe_unused]] const bool settingsShotsRegistered = addShots({QStringLiteral("settings"), {}, drawSettingsStates});

} // namespace

#include "settingsshots.moc"
