#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace velomira::config {
class VelomiraSettings;
}

namespace velomira::ridudegui {

// The Ride Experience pane: how the ride screen is laid out and behaves.
class RideExperiencePaneBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int rideControlsPlacement READ rideControlsPlacement WRITE setRideControlsPlacement NOTIFY
                   rideControlsPlacementChanged)
    Q_PROPERTY(QString metricsPreset READ metricsPreset WRITE setMetricsPreset NOTIFY metricsPresetChanged)
    Q_PROPERTY(QString rideHudTheme READ rideHudTheme WRITE setRideHudTheme NOTIFY rideHudThemeChanged)
    Q_PROPERTY(int metricsOrientation READ metricsOrientation WRITE setMetricsOrientation NOTIFY
                   metricsOrientationChanged)
    Q_PROPERTY(int metricsOpacity READ metricsOpacity WRITE setMetricsOpacity NOTIFY metricsOpacityChanged)
    Q_PROPERTY(bool restoreRideView READ restoreRideView WRITE setRestoreRideView NOTIFY restoreRideViewChanged)
    Q_PROPERTY(int altitudeDisplay READ altitudeDisplay WRITE setAltitudeDisplay NOTIFY altitudeDisplayChanged)
    Q_PROPERTY(int powerAveragingMs READ powerAveragingMs WRITE setPowerAveragingMs NOTIFY powerAveragingMsChanged)
    Q_PROPERTY(bool poiEnabled READ poiEnabled WRITE setPoiEnabled NOTIFY poiEnabledChanged)
    Q_PROPERTY(bool powerZoneColorEnabled READ powerZoneColorEnabled WRITE setPowerZoneColorEnabled NOTIFY
                   powerZoneColorEnabledChanged)
    Q_PROPERTY(bool videoFillScreen READ videoFillScreen WRITE setVideoFillScreen NOTIFY videoFillScreenChanged)
    Q_PROPERTY(bool pathOnMapEnabled READ pathOnMapEnabled WRITE setPathOnMapEnabled NOTIFY pathOnMapEnabledChanged)
    Q_PROPERTY(QString mapSize READ mapSize WRITE setMapSize NOTIFY mapSizeChanged)
    Q_PROPERTY(bool warmingUpEnabled READ warmingUpEnabled WRITE setWarmingUpEnabled NOTIFY warmingUpEnabledChanged)
    Q_PROPERTY(bool includeWarmingUpAndCoolingDownInTcx READ includeWarmingUpAndCoolingDownInTcx WRITE
                   setIncludeWarmingUpAndCoolingDownInTcx NOTIFY includeWarmingUpAndCoolingDownInTcxChanged)
    Q_PROPERTY(bool rideLapsOnLoopRides READ rideLapsOnLoopRides WRITE setRideLapsOnLoopRides NOTIFY
                   rideLapsOnLoopRidesChanged)
    Q_PROPERTY(bool playBeepsForIntervalChanges READ playBeepsForIntervalChanges WRITE
                   setPlayBeepsForIntervalChanges NOTIFY playBeepsForIntervalChangesChanged)
    Q_PROPERTY(bool showIntervalList READ showIntervalList WRITE setShowIntervalList NOTIFY showIntervalListChanged)
    Q_PROPERTY(QVariantList availableRideControlsPlacements READ availableRideControlsPlacements CONSTANT)
    Q_PROPERTY(QVariantList availableMetricsPresets READ availableMetricsPresets CONSTANT)
    Q_PROPERTY(QVariantList availableRideHudThemes READ availableRideHudThemes CONSTANT)
    Q_PROPERTY(QVariantList availableMetricsOrientations READ availableMetricsOrientations CONSTANT)
    Q_PROPERTY(QVariantList availableMetricsOpacities READ availableMetricsOpacities CONSTANT)
    Q_PROPERTY(QVariantList availableAltitudeDisplays READ availableAltitudeDisplays CONSTANT)
    Q_PROPERTY(QVariantList availablePowerAveragings READ availablePowerAveragings CONSTANT)
    Q_PROPERTY(QVariantList availableMapSizes READ availableMapSizes CONSTANT)

public:
    explicit RideExperiencePaneBackend(velomira::config::VelomiraSettings& settings, QObject* parent = nullptr);

    int rideControlsPlacement() const;
    QString metricsPreset() const;
    QString rideHudTheme() const;
    int metricsOrientation() const;
    int metricsOpacity() const;
    bool restoreRideView() const;
    int altitudeDisplay() const;
    int powerAveragingMs() const;
    bool poiEnabled() const;
    bool powerZoneColorEnabled() const;
    bool videoFillScreen() const;
    bool pathOnMapEnabled() const;
    QString mapSize() const;
    bool warmingUpEnabled() const;
    bool includeWarmingUpAndCoolingDownInTcx() const;
    bool rideLapsOnLoopRides() const;
    bool playBeepsForIntervalChanges() const;
    bool showIntervalList() const;

    QVariantList availableRideControlsPlacements() const;
    QVariantList availableMetricsPresets() const;
    QVariantList availableRideHudThemes() const;
    QVariantList availableMetricsOrientations() const;
    QVariantList availableMetricsOpacities() const;
    QVariantList availableAltitudeDisplays() const;
    QVariantList availablePowerAveragings() const;
    QVariantList availableMapSizes() const;

public slots:
    void setRideControlsPlacement(int placement);
    void setMetricsPreset(const QString& presetId);
    void setRideHudTheme(const QString& themeId);
    void setMetricsOrientation(int orientationAsInt);
    void setMetricsOpacity(int opacityAsInt);
    void setRestoreRideView(bool restore);
    void setAltitudeDisplay(int displayAsInt);
    void setPowerAveragingMs(int ms);
    void setPoiEnabled(bool enabled);
    void setPowerZoneColorEnabled(bool enabled);
    void setVideoFillScreen(bool fillScreen);
    void setPathOnMapEnabled(bool enabled);
    void setMapSize(const QString& sizeId);
    void setWarmingUpEnabled(bool enabled);
    void setIncludeWarmingUpAndCoolingDownInTcx(bool include);
    void setRideLapsOnLoopRides(bool enabled);
    void setPlayBeepsForIntervalChanges(bool play);
    void setShowIntervalList(bool show);
    void refreshAll();

signals:
    void rideControlsPlacementChanged();
    void metricsPresetChanged();
    void rideHudThemeChanged();
    void metricsOrientationChanged();
    void metricsOpacityChanged();
    void restoreRideViewChanged();
    void altitudeDisplayChanged();
    void powerAveragingMsChanged();
    void poiEnabledChanged();
    void powerZoneColorEnabledChanged();
    void videoFillScreenChanged();
    void pathOnMapEnabledChanged();
    void mapSizeChanged();
    void warmingUpEnabledChanged();
    void includeWarmingUpAndCoolingDownInTcxChanged();
    void rideLapsOnLoopRidesChanged();
    void playBeepsForIntervalChangesChanged();
    void showIntervalListChanged();

private:
    velomira::config::VelomiraSettings& m_settings;
};

} // namespace velomira::ridudegui
