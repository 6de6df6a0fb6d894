#include "ridudegui/settings/rideexperiencepanebackend.h"

#include "config/metricspresets.h"
#include "config/settingsgroups.h"
#include "config/velomirasettings.h"

#include <QVariantMap>

#include <initializer_list>
#include <utility>

namespace velomira::ridudegui {

using velomira::config::VelomiraSettings;

namespace {

template <typename Id>
QVariantList choices(std::initializer_list<std::pair<Id, QString>> entries)
{
    QVariantList list;
    for (const auto& [id, name] : entries)
        list.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("displayName"), name}});
    return list;
}

} // namespace

#define VELOMIRA_WRITE_THROUGH(current, value, store, signal)                                                       \
    do {                                                                                                            \
        if ((current) == (value))                                                                                   \
            return;                                                                                                 \
        store;                                                                                                      \
        emit signal();                                                                                              \
    } while (false)

RideExperiencePaneBackend::RideExperiencePaneBackend(VelomiraSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
}

int RideExperiencePaneBackend::rideControlsPlacement() const { return int(m_settings.rideControlsPlacement()); }
QString RideExperiencePaneBackend::metricsPreset() const { return m_settings.metricsPreset(); }
int RideExperiencePaneBackend::metricsOrientation() const { return int(m_settings.orientationMetricsBar()); }
int RideExperiencePaneBackend::metricsOpacity() const { return int(m_settings.metricsOpacity()); }
bool RideExperiencePaneBackend::restoreRideView() const { return m_settings.rideViewDoRestore(); }
int RideExperiencePaneBackend::altitudeDisplay() const { return m_settings.elevationDisplay(); }
int RideExperiencePaneBackend::powerAveragingMs() const { return m_settings.powerAveragingForDisplayMilliseconds(); }
bool RideExperiencePaneBackend::poiEnabled() const { return m_settings.poiEnabled(); }
bool RideExperiencePaneBackend::powerZoneColorEnabled() const { return m_settings.powerZoneColorEnabled(); }
bool RideExperiencePaneBackend::pathOnMapEnabled() const { return m_settings.pathOnMapEnabled(); }
QString RideExperiencePaneBackend::mapSize() const { return m_settings.rideMapSize(); }
bool RideExperiencePaneBackend::warmingUpEnabled() const { return m_settings.warmingUpEnabled(); }
bool RideExperiencePaneBackend::rideLapsOnLoopRides() const { return m_settings.rideLapsOnLoopRides(); }

bool RideExperiencePaneBackend::includeWarmingUpAndCoolingDownInTcx() const
{
    return m_settings.includeWarmingUpAndCoolingDownInTcx();
}

bool RideExperiencePaneBackend::playBeepsForIntervalChanges() const
{
    return velomira::config::WorkoutSettings().playBeepsForIntervalChanges();
}

bool RideExperiencePaneBackend::showIntervalList() const
{
    return velomira::config::WorkoutSettings().showIntervalList();
}

QString RideExperiencePaneBackend::rideHudTheme() const
{
    const QString stored = m_settings.rideHudTheme();
    if (stored == QLatin1String("classic") || stored == QLatin1String("daylight"))
        return stored;
    return QStringLiteral("modern");
}

bool RideExperiencePaneBackend::videoFillScreen() const
{
    return m_settings.videoAspectRatio() != Qt::KeepAspectRatio;
}

QVariantList RideExperiencePaneBackend::availableRideControlsPlacements() const
{
    return choices<int>({{0, tr("Over the video")}, {1, tr("Below the video")}});
}

QVariantList RideExperiencePaneBackend::availableMetricsPresets() const
{
    return velomira::config::MetricsPresets::choices();
}

QVariantList RideExperiencePaneBackend::availableRideHudThemes() const
{
    return choices<QString>({{QStringLiteral("modern"), tr("Modern")},
                             {QStringLiteral("classic"), tr("Classic")},
                             {QStringLiteral("daylight"), tr("Daylight")}});
}

QVariantList RideExperiencePaneBackend::availableMetricsOrientations() const
{
    return choices<int>({{1, tr("Left side")}, {0, tr("Bottom")}});
}

QVariantList RideExperiencePaneBackend::availableMetricsOpacities() const
{
    return choices<int>({{0, tr("20% - Lightest")},
                         {1, tr("40% - Light")},
                         {2, tr("60% - Medium")},
                         {3, tr("80% - Strong")},
                         {4, tr("100% - Solid")}});
}

QVariantList RideExperiencePaneBackend::availableAltitudeDisplays() const
{
    return choices<int>({{0, tr("Elevation gain")}, {1, tr("Current altitude")}});
}

QVariantList RideExperiencePaneBackend::availablePowerAveragings() const
{
    return choices<int>({{0, tr("No Averaging")}, {1000, tr("1 Second")}, {3000, tr("3 Seconds")}, {10000, tr("10 Seconds")}});
}

QVariantList RideExperiencePaneBackend::availableMapSizes() const
{
    return choices<QString>({{QStringLiteral("small"), tr("Small")},
                             {QStringLiteral("medium"), tr("Medium")},
                             {QStringLiteral("large"), tr("Large")}});
}

void RideExperiencePaneBackend::setRideControlsPlacement(int placement)
{
    VELOMIRA_WRITE_THROUGH(rideControlsPlacement(), placement, m_settings.setRideControlsPlacement(placement),
                           rideControlsPlacementChanged);
}

void RideExperiencePaneBackend::setMetricsPreset(const QString& presetId)
{
    VELOMIRA_WRITE_THROUGH(m_settings.metricsPreset(), presetId, m_settings.setMetricsPreset(presetId),
                           metricsPresetChanged);
}

void RideExperiencePaneBackend::setRideHudTheme(const QString& themeId)
{
    // Compared with the stored text, so an unknown stored id gets replaced.
    VELOMIRA_WRITE_THROUGH(m_settings.rideHudTheme(), themeId, m_settings.setRideHudTheme(themeId),
                           rideHudThemeChanged);
}

void RideExperiencePaneBackend::setMetricsOrientation(int orientationAsInt)
{
    VELOMIRA_WRITE_THROUGH(metricsOrientation(), orientationAsInt, m_settings.setOrientationMetricsBar(orientationAsInt),
                           metricsOrientationChanged);
}

void RideExperiencePaneBackend::setMetricsOpacity(int opacityAsInt)
{
    VELOMIRA_WRITE_THROUGH(metricsOpacity(), opacityAsInt, m_settings.setMetricsOpacity(opacityAsInt),
                           metricsOpacityChanged);
}

void RideExperiencePaneBackend::setRestoreRideView(bool restore)
{
    VELOMIRA_WRITE_THROUGH(restoreRideView(), restore, m_settings.setRideViewDoRestore(restore), restoreRideViewChanged);
}

void RideExperiencePaneBackend::setAltitudeDisplay(int displayAsInt)
{
    VELOMIRA_WRITE_THROUGH(altitudeDisplay(), displayAsInt, m_settings.setElevationDisplay(displayAsInt),
                           altitudeDisplayChanged);
}

void RideExperiencePaneBackend::setPowerAveragingMs(int ms)
{
    VELOMIRA_WRITE_THROUGH(powerAveragingMs(), ms, m_settings.setPowerAveragingForDisplayMilliseconds(ms),
                           powerAveragingMsChanged);
}

void RideExperiencePaneBackend::setPoiEnabled(bool enabled)
{
    VELOMIRA_WRITE_THROUGH(poiEnabled(), enabled, m_settings.setPoiEnabled(enabled), poiEnabledChanged);
}

void RideExperiencePaneBackend::setPowerZoneColorEnabled(bool enabled)
{
    VELOMIRA_WRITE_THROUGH(powerZoneColorEnabled(), enabled, m_settings.setPowerZoneColorEnabled(enabled),
                           powerZoneColorEnabledChanged);
}

void RideExperiencePaneBackend::setVideoFillScreen(bool fillScreen)
{
    VELOMIRA_WRITE_THROUGH(videoFillScreen(), fillScreen,
                           m_settings.setVideoAspectRatio(fillScreen ? Qt::KeepAspectRatioByExpanding
                                                                     : Qt::KeepAspectRatio),
                           videoFillScreenChanged);
}

void RideExperiencePaneBackend::setPathOnMapEnabled(bool enabled)
{
    VELOMIRA_WRITE_THROUGH(pathOnMapEnabled(), enabled, m_settings.setPathOnMapEnabled(enabled),
                           pathOnMapEnabledChanged);
}

void RideExperiencePaneBackend::setMapSize(const QString& sizeId)
{
    VELOMIRA_WRITE_THROUGH(mapSize(), sizeId, m_settings.setRideMapSize(sizeId), mapSizeChanged);
}

void RideExperiencePaneBackend::setWarmingUpEnabled(bool enabled)
{
    VELOMIRA_WRITE_THROUGH(warmingUpEnabled(), enabled, m_settings.setWarmingUpEnabled(enabled),
                           warmingUpEnabledChanged);
}

void RideExperiencePaneBackend::setIncludeWarmingUpAndCoolingDownInTcx(bool include)
{
    VELOMIRA_WRITE_THROUGH(includeWarmingUpAndCoolingDownInTcx(), include,
                           m_settings.setIncludeWarmingUpAndCoolingDownInTcx(include),
                           includeWarmingUpAndCoolingDownInTcxChanged);
}

void RideExperiencePaneBackend::setRideLapsOnLoopRides(bool enabled)
{
    VELOMIRA_WRITE_THROUGH(rideLapsOnLoopRides(), enabled, m_settings.setRideLapsOnLoopRides(enabled),
                           rideLapsOnLoopRidesChanged);
}

void RideExperiencePaneBackend::setPlayBeepsForIntervalChanges(bool play)
{
    VELOMIRA_WRITE_THROUGH(playBeepsForIntervalChanges(), play,
                           velomira::config::WorkoutSettings().setPlayBeepsForIntervalChanges(play),
                           playBeepsForIntervalChangesChanged);
}

void RideExperiencePaneBackend::setShowIntervalList(bool show)
{
    VELOMIRA_WRITE_THROUGH(showIntervalList(), show, velomira::config::WorkoutSettings().setShowIntervalList(show),
                           showIntervalListChanged);
}

void RideExperiencePaneBackend::refreshAll()
{
    emit rideControlsPlacementChanged();
    emit metricsPresetChanged();
    emit rideHudThemeChanged();
    emit metricsOrientationChanged();
    emit metricsOpacityChanged();
    emit restoreRideViewChanged();
    emit altitudeDisplayChanged();
    emit powerAveragingMsChanged();
    emit poiEnabledChanged();
    emit powerZoneColorEnabledChanged();
    emit videoFillScreenChanged();
    emit pathOnMapEnabledChanged();
    emit mapSizeChanged();
    emit warmingUpEnabledChanged();
    emit includeWarmingUpAndCoolingDownInTcxChanged();
    emit rideLapsOnLoopRidesChanged();
    emit playBeepsForIntervalChangesChanged();
    emit showIntervalListChanged();
}

} // namespace velomira::ridudegui
