/*
 * Declares the back-end through which QML reads and changes the ride screen's settings. The
 * writable properties pair a getter with a setter slot and a change signal, while the option lists
 * are CONSTANT, so bindings are not told to read them again. The settings object is the single
 * store behind theme and video fill.
 */
#pragma once

#include "config/velomirasettings.h"
#include "ridudegui/settings/settingspane.h"

#include <QString>
#include <QVariantList>

namespace velomira::ridudegui {

// The Ride Experience pane: how the ride screen is laid out and behaves.
class RideExperiencePaneBackend : public velomira::ridudegui::SettingsPane
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings host makes the panes' back-ends")
    VELOMIRA_RIDE_EXPERIENCE_SETTINGS(VELOMIRA_STORED_FIELD, VELOMIRA_STORED_FIELD)
    Q_PROPERTY(QString rideHudTheme READ rideHudTheme WRITE setRideHudTheme NOTIFY rideHudThemeChanged)
    Q_PROPERTY(bool videoFillScreen READ videoFillScreen WRITE setVideoFillScreen NOTIFY videoFillScreenChanged)
    Q_PROPERTY(QVariantList availableRideControlsPlacements READ availableRideControlsPlacements CONSTANT)
    Q_PROPERTY(QVariantList availableMetricsPresets READ availableMetricsPresets CONSTANT)
    Q_PROPERTY(QVariantList availableRideHudThemes READ availableRideHudThemes CONSTANT)
    Q_PROPERTY(QVariantList availableMetricsOrientations READ availableMetricsOrientations CONSTANT)
    Q_PROPERTY(QVariantList availableMetricsOpacities READ availableMetricsOpacities CONSTANT)
    Q_PROPERTY(QVariantList availableAltitudeDisplays READ availableAltitudeDisplays CONSTANT)
    Q_PROPERTY(QVariantList availablePowerAveragings READ availablePowerAveragings CONSTANT)
    Q_PROPERTY(QVariantList availableMapSizes READ availableMapSizes CONSTANT)

public:
    // The settings are held by reference and must outlive the pane.
    explicit RideExperiencePaneBackend(velomira::config::VelomiraSettings& settings, QObject* parent = nullptr);

    // Yields one of the three listed theme ids whatever text is stored, so the view can look it up
    // in the list.
    QString rideHudTheme() const;
    bool videoFillScreen() const;

    // These lists must not vary during the object's life, because a CONSTANT property has no
    // change signal.
    QVariantList availableRideControlsPlacements() const;
    QVariantList availableMetricsPresets() const;
    QVariantList availableRideHudThemes() const;
    QVariantList availableMetricsOrientations() const;
    QVariantList availableMetricsOpacities() const;
    QVariantList availableAltitudeDisplays() const;
    QVariantList availablePowerAveragings() const;
    QVariantList availableMapSizes() const;

public slots:
    // Setting the value already stored does nothing, which keeps a two-way binding from looping.
    void setRideHudTheme(const QString& themeId);
    void setVideoFillScreen(bool fillScreen);

signals:
    void rideHudThemeChanged();
    void videoFillScreenChanged();

private:
    velomira::config::VelomiraSettings& m_settings;
};

} // namespace velomira::ridudegui
