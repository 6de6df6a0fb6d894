#pragma once

#include "config/rlvsettings.h"
#include "config/settingsfilecheck.h"
#include "config/settingsgroups.h"

#include <QByteArray>
#include <QDateTime>
#include <QSettings>
#include <QStringList>

// The installation's settings that a pane shows, one row each. A setting kept
// in the store as it is declares itself in full:
//   KEYED(Type, pane property, pane setter, getter, setter, "group", "key", default)
// and the typed getter and setter of VelomiraSettings are made from the row
// ("" is the top group); the key and default stay as riders' files hold them.
// A setting kept in a form of its own (a text for a number, a guard against
// an empty value) names the getter and setter written by hand below:
//   OWN(Type, pane property, pane setter, getter, setter)
// A pane shows its rows as properties (ridudegui/settings/settingspane.h).

#define VELOMIRA_TRAINER_STORED_SETTINGS(KEYED, OWN)                                                                   \
    OWN(bool, wattbikeAirbrakeIndicator, setWattbikeAirbrakeIndicator, vazeZuziduSettings().showWattbikeIndicator,     \
        vazeZuziduSettings().setShowWattbikeIndicator)

#define VELOMIRA_GENERAL_SETTINGS(KEYED, OWN)                                                                          \
    OWN(QString, currentLanguageCode, setCurrentLanguageCode, language, setLanguage)                                   \
    OWN(QString, startScreen, setStartScreen, startScreen, setStartScreen)                                             \
    OWN(QString, tcxFolder, setTcxFolder, tcxFolder, setTcxFolder)                                                     \
    KEYED(bool, saveTcxAlongsideFit, setSaveTcxAlongsideFit, saveTcxAlongsideFit, setSaveTcxAlongsideFit, "ride",      \
          "saveTcxAlongsideFit", false)

#define VELOMIRA_VIDEOS_SETTINGS(KEYED, OWN)                                                                           \
    KEYED(int, currentDownloadRegion, setCurrentDownloadRegion, downloadRegion, setDownloadRegion, "",                 \
          "downloadRegion", 0)

#define VELOMIRA_RIDE_EXPERIENCE_SETTINGS(KEYED, OWN)                                                                  \
    OWN(int, rideControlsPlacement, setRideControlsPlacement, rideControlsPlacement, setRideControlsPlacement)         \
    KEYED(QString, metricsPreset, setMetricsPreset, metricsPreset, setMetricsPreset, "display", "metricsPreset",       \
          QStringLiteral("full"))                                                                                      \
    OWN(int, metricsOrientation, setMetricsOrientation, orientationMetricsBar, setOrientationMetricsBar)               \
    OWN(int, metricsOpacity, setMetricsOpacity, metricsOpacity, setMetricsOpacity)                                     \
    KEYED(bool, restoreRideView, setRestoreRideView, rideViewDoRestore, setRideViewDoRestore, "display",               \
          "restoreRideView", true)                                                                                     \
    KEYED(int, altitudeDisplay, setAltitudeDisplay, elevationDisplay, setElevationDisplay, "display",                  \
          "elevationDisplay", 0)                                                                                       \
    KEYED(int, powerAveragingMs, setPowerAveragingMs, powerAveragingForDisplayMilliseconds,                            \
          setPowerAveragingForDisplayMilliseconds, "display", "powerAveragingMilliseconds", 3000)                      \
    KEYED(bool, poiEnabled, setPoiEnabled, poiEnabled, setPoiEnabled, "display", "poiEnabled", true)                   \
    KEYED(bool, powerZoneColorEnabled, setPowerZoneColorEnabled, powerZoneColorEnabled, setPowerZoneColorEnabled,      \
          "display", "powerZoneColorEnabled", true)                                                                    \
    KEYED(bool, pathOnMapEnabled, setPathOnMapEnabled, pathOnMapEnabled, setPathOnMapEnabled, "display",               \
          "pathOnMapEnabled", true)                                                                                    \
    OWN(QString, mapSize, setMapSize, rideMapSize, setRideMapSize)                                                     \
    KEYED(bool, warmingUpEnabled, setWarmingUpEnabled, warmingUpEnabled, setWarmingUpEnabled, "ride",                  \
          "warmingUpEnabled", true)                                                                                    \
    KEYED(bool, includeWarmingUpAndCoolingDownInTcx, setIncludeWarmingUpAndCoolingDownInTcx,                           \
          includeWarmingUpAndCoolingDownInTcx, setIncludeWarmingUpAndCoolingDownInTcx, "ride",                         \
          "includeWarmingUpAndCoolingDownInTcx", true)                                                                 \
    KEYED(bool, rideLapsOnLoopRides, setRideLapsOnLoopRides, rideLapsOnLoopRides, setRideLapsOnLoopRides, "ride",      \
          "rideLapsOnLoopRides", true)                                                                                 \
    OWN(bool, playBeepsForIntervalChanges, setPlayBeepsForIntervalChanges,                                             \
        workoutSettings().playBeepsForIntervalChanges, workoutSettings().setPlayBeepsForIntervalChanges)               \
    OWN(bool, showIntervalList, setShowIntervalList, workoutSettings().showIntervalList,                               \
        workoutSettings().setShowIntervalList)

// Every pane's rows, for the store's own getters and setters.
#define VELOMIRA_PANE_STORED_SETTINGS(KEYED, OWN)                                                                      \
    VELOMIRA_TRAINER_STORED_SETTINGS(KEYED, OWN)                                                                       \
    VELOMIRA_GENERAL_SETTINGS(KEYED, OWN)                                                                              \
    VELOMIRA_VIDEOS_SETTINGS(KEYED, OWN) VELOMIRA_RIDE_EXPERIENCE_SETTINGS(KEYED, OWN)

namespace velomira::config {

// The typed face of the application's one settings store. Nothing is cached:
// each getter reads the store and carries its default, each setter writes at once.
class VelomiraSettings : public QSettings
{
    Q_OBJECT

public:
    enum ElevationDisplay {
        ELEVATION_GAIN = 0,
        CURRENT_ALTITUDE = 1,
    };
    Q_ENUM(ElevationDisplay)

    enum RideControlsPlacement {
        OVER_VIDEO = 0,
        BELOW_VIDEO = 1,
    };
    Q_ENUM(RideControlsPlacement)

    enum MainViewMode {
        ALL = 0,
        ALL_PROFILE_ON_TOP = 1,
        VIDEO_AND_PROFILE = 2,
        VIDEO_AND_METRICS = 3,
        VIDEO_ONLY = 4,
    };
    Q_ENUM(MainViewMode)

    enum ProfileMode {
        BOTH = 0,
        FULL = 1,
        SHORT = 2,
        WORKOUT = 3,
        WORKOUT_AND_FULL = 4,
    };
    Q_ENUM(ProfileMode)

    enum MapMode {
        OFF = 0,
        STREET = 1,
    };
    Q_ENUM(MapMode)

    enum LayoutOrientation {
        HORIZONTAL_BOTTOM = 0,
        VERTICAL_LEFT = 1,
    };
    Q_ENUM(LayoutOrientation)

    enum MetricsOpacity {
        LIGHT = 0,
        LIGHTER = 1,
        NORMAL = 2,
        DARKER = 3,
        DARK = 4,
    };
    Q_ENUM(MetricsOpacity)

    VelomiraSettings();
    ~VelomiraSettings() override;
    VelomiraSettings(const VelomiraSettings&) = delete;
    VelomiraSettings& operator=(const VelomiraSettings&) = delete;

    // Start-up calls this once, right after the organisation and application
    // names are set and before anything writes a key: later writes (the
    // client id, the start screen) would otherwise make a fresh installation
    // look set up and the setup wizard would never open.
    // It also checks the store's file first (see checkSettingsFile()); what
    // it found is handed out once by takeStartupReport().
    static void noteStoreStateAtStartup();
    static SettingsFileReport takeStartupReport();

    VazeZuziduSettings& vazeZuziduSettings() { return m_vazeZuziduSettings; }
    const VazeZuziduSettings& vazeZuziduSettings() const { return m_vazeZuziduSettings; }
    PreDownloadSettings& preDownloadSettings() { return m_preDownloadSettings; }
    RlvSettings& rlvSettings() { return m_rlvSettings; }
    const RlvSettings& rlvSettings() const { return m_rlvSettings; }
    WorkoutSettings& workoutSettings() { return m_workoutSettings; }
    AntChannelSettings& antChannelSettings() { return m_antChannelSettings; }

    QDateTime termsAndConditionsAcceptedDateTime() const;
    void setTermsAndConditionsAcceptedDateTime(const QDateTime& when);

    QStringList videoFolders() const;
    bool addVideoFolder(const QString& folder);
    void removeVideoFolder(const QString& folder);

    QString tcxFolder() const;
    void setTcxFolder(const QString& folder);
    QString screenshotFolder() const;


    bool hdVideoEnabled() const;
    void setHdVideoEnabled(bool enabled);
    bool fourkVideoEnabled() const;
    void set4kVideoEnabled(bool enabled);

    QByteArray themeId() const;
    void setThemeId(const QByteArray& id);

    bool onboardingCompleted() const;
    void setOnboardingCompleted(bool completed);

    QString startScreen() const;
    void setStartScreen(const QString& screen);
    void decideStartScreen();

    bool cloudSyncedDataFolderWarningShown() const;
    void setCloudSyncedDataFolderWarningShown(bool shown);
    // The rider was told that the sign-in is kept in a file, there being no keyring.
    bool credentialFileNoticeShown() const;
    void setCredentialFileNoticeShown(bool shown);

    QString language() const;
    void setLanguage(const QString& language);


    Qt::AspectRatioMode videoAspectRatio() const;
    void setVideoAspectRatio(Qt::AspectRatioMode mode);

    QString clientId();

    // What the deployment supplies for the product's web service and for
    // Google sign-in. The built-in values are only defaults; a deployment
    // may store its own. These are secrets: never log them.
    QString webApiKey() const;
    QString webApiProductionUrl() const;
    QString webApiStagingUrl() const;
    // The product's static file host (ride descriptions archive).
    QString staticFileHostUrl() const;
    QString googleClientId() const;
    QString googleClientSecret() const;
    // Google's OAuth 2 endpoints, settings so that a test or a deployment can point elsewhere.
    QString googleAuthorizationUrl() const;
    QString googleTokenUrl() const;

    // Ride-view layout, all in the group "display".
    RideControlsPlacement rideControlsPlacement() const;
    void setRideControlsPlacement(int placement);
    bool rideControlsBelowVideo() const;
    QString rideHudTheme() const;
    void setRideHudTheme(const QString& theme);
    MainViewMode rideViewMainViewMode() const;
    void setRideViewMainViewMode(int mode);
    ProfileMode rideViewProfileMode() const;
    void setRideViewProfileMode(int mode);
    ProfileMode rideViewWorkoutProfileMode() const;
    void setRideViewWorkoutProfileMode(int mode);
    MapMode rideViewMapMode() const;
    void setRideViewMapMode(int mode);
    QString rideMapSize() const;
    void setRideMapSize(const QString& size);
    LayoutOrientation orientationMetricsBar() const;
    void setOrientationMetricsBar(int orientation);
    MetricsOpacity metricsOpacity() const;
    void setMetricsOpacity(int opacity);

    void sync();

    // The getters and setters of the panes' settings kept as they are.
#define VELOMIRA_KEYED_ACCESSORS(Type, name, paneSetter, getter, setter, group, key, fallback)                         \
    Type getter() const                                                                                                \
    {                                                                                                                  \
        return read(QStringLiteral(group), QStringLiteral(key), Type(fallback)).value<Type>();                         \
    }                                                                                                                  \
    void setter(const Type& value)                                                                                     \
    {                                                                                                                  \
        write(QStringLiteral(group), QStringLiteral(key), value);                                                      \
    }
#define VELOMIRA_OWN_ACCESSORS(...)
    VELOMIRA_PANE_STORED_SETTINGS(VELOMIRA_KEYED_ACCESSORS, VELOMIRA_OWN_ACCESSORS)
#undef VELOMIRA_OWN_ACCESSORS
#undef VELOMIRA_KEYED_ACCESSORS

private:
    QVariant read(const QString& group, const QString& key, const QVariant& fallback) const;
    bool hasKey(const QString& group, const QString& key) const;
    void write(const QString& group, const QString& key, const QVariant& value);
    QString defaultVideoFolder() const;

    VazeZuziduSettings m_vazeZuziduSettings;
    PreDownloadSettings m_preDownloadSettings;
    RlvSettings m_rlvSettings{*this};
    WorkoutSettings m_workoutSettings;
    AntChannelSettings m_antChannelSettings;
};

} // namespace velomira::config
