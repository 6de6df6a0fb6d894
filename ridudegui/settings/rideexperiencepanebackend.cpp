/*
 * Supplies the ride screen's choices to the view and translates two settings whose stored form
 * differs from what the view needs. Option lists are built on request as id and displayName maps,
 * where the id is the value and the name the translated label. The theme and the video fill are
 * read straight from the shared settings object, with no copy kept here, and their setters write
 * back and signal only on a change.
 */
#include "ridudegui/settings/rideexperiencepanebackend.h"

#include "config/metricspresets.h"
#include "config/velomirasettings.h"

#include <QVariantMap>

#include <initializer_list>
#include <utility>

namespace velomira::ridudegui {

using velomira::config::VelomiraSettings;

namespace {

// Turns id and label pairs into maps the view can read by key, in the order given. Id is int or
// QString to match the setting's type.
template <typename Id>
QVariantList choices(std::initializer_list<std::pair<Id, QString>> entries)
{
    QVariantList list;
    for (const auto& [id, name] : entries)
        list.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("displayName"), name}});
    return list;
}

} // namespace

RideExperiencePaneBackend::RideExperiencePaneBackend(VelomiraSettings& settings, QObject* parent)
    : SettingsPane(parent)
    , m_settings(settings)
{
}

QString RideExperiencePaneBackend::rideHudTheme() const
{
    // Anything but the two known alternatives, an empty text included, reads as "modern"; a stored
    // "neon" therefore shows the Modern entry.
    const QString stored = m_settings.rideHudTheme();
    if (stored == QLatin1String("classic") || stored == QLatin1String("daylight"))
        return stored;
    return QStringLiteral("modern");
}

// Reduces the aspect mode to a yes or no: every mode except KeepAspectRatio counts as filling.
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

// List order is display order and is independent of the ids: here id 1 comes first.
QVariantList RideExperiencePaneBackend::availableMetricsOrientations() const
{
    return choices<int>({{1, tr("Left side")}, {0, tr("Bottom")}});
}

// The ids are step numbers, not percentages: id 2 stands for 60%, that is (id + 1) * 20.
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

// The ids are the averaging time in milliseconds, so 3000 goes with 3 Seconds and 0 turns
// averaging off.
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

// With "neon" stored, the getter already says "modern", yet choosing "modern" still writes it. The
// id is stored as given, without a check against the list.
void RideExperiencePaneBackend::setRideHudTheme(const QString& themeId)
{
    // Compared with the stored text, so an unknown stored id gets replaced.
    if (m_settings.rideHudTheme() == themeId)
        return;
    m_settings.setRideHudTheme(themeId);
    emit rideHudThemeChanged();
}

void RideExperiencePaneBackend::setVideoFillScreen(bool fillScreen)
{
    // Compared as yes or no, so asking for fill while another filling mode is stored leaves that
    // mode in place.
    if (videoFillScreen() == fillScreen)
        return;
    m_settings.setVideoAspectRatio(fillScreen ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    emit videoFillScreenChanged();
}

} // namespace velomira::ridudegui
