/*
 * Declares the back-end that offers the rider's weights, FTP and pacer slope setting to QML.
 * Weights cross this interface in the display unit, whereas the private helpers deal in the stored
 * kilograms. The public setters go through those helpers, so that comparing, saving and clearing
 * the estimates happen the same way for each. No values are cached in the class: its members are
 * references to the services it reads from.
 */
#pragma once

#include "config/usersimulationsettings.h"
#include "ridudegui/settings/settingspane.h"

#include <QString>

namespace velomira::generalgui {
// Forward declarations are enough for this and the classes below, since the header uses them only
// by reference.
class QuantityPrinter;
}
namespace velomira::model {
class UnitConverter;
}
namespace velomira::network {
class VelomiraAccountHandler;
}
namespace velomira::util {
class RideEtaEstimator;
}

namespace velomira::ridudegui {

// The Rider Profile pane: the rider's weights in the display unit, the FTP that
// ride-time estimates use, and how the pacer follows the slope.
class RiderProfilePaneBackend : public velomira::ridudegui::SettingsPane
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings host makes the panes' back-ends")
    VELOMIRA_RIDER_PROFILE_SETTINGS(VELOMIRA_SIMULATION_FIELD)
    Q_PROPERTY(double userWeight READ userWeight WRITE setUserWeight NOTIFY userWeightChanged)
    Q_PROPERTY(double roadBikeWeight READ roadBikeWeight WRITE setRoadBikeWeight NOTIFY roadBikeWeightChanged)
    Q_PROPERTY(double gravelBikeWeight READ gravelBikeWeight WRITE setGravelBikeWeight NOTIFY gravelBikeWeightChanged)
    Q_PROPERTY(double mountainBikeWeight READ mountainBikeWeight WRITE setMountainBikeWeight NOTIFY
                   mountainBikeWeightChanged)
    Q_PROPERTY(double userWeightMin READ userWeightMin NOTIFY unitChanged)
    Q_PROPERTY(double roadBikeWeightMin READ roadBikeWeightMin NOTIFY unitChanged)
    Q_PROPERTY(double gravelBikeWeightMin READ gravelBikeWeightMin NOTIFY unitChanged)
    Q_PROPERTY(double mountainBikeWeightMin READ mountainBikeWeightMin NOTIFY unitChanged)
    // The boxes' upper ends, in the display unit too: one range whatever the unit.
    Q_PROPERTY(double userWeightMax READ userWeightMax NOTIFY unitChanged)
    Q_PROPERTY(double roadBikeWeightMax READ roadBikeWeightMax NOTIFY unitChanged)
    Q_PROPERTY(double gravelBikeWeightMax READ gravelBikeWeightMax NOTIFY unitChanged)
    Q_PROPERTY(double mountainBikeWeightMax READ mountainBikeWeightMax NOTIFY unitChanged)
    Q_PROPERTY(QString weightUnitSuffix READ weightUnitSuffix NOTIFY unitChanged)
    Q_PROPERTY(bool mountainBikeWeightVisible READ mountainBikeWeightVisible CONSTANT)
    Q_PROPERTY(int derivedFtp READ derivedFtp NOTIFY derivedFtpChanged)
    Q_PROPERTY(bool derivedFtpValid READ derivedFtpValid NOTIFY derivedFtpChanged)
    Q_PROPERTY(int pacerSlopeSliderValue READ pacerSlopeSliderValue WRITE setPacerSlopeSliderValue NOTIFY
                   pacerSlopeSliderValueChanged)
    Q_PROPERTY(QString pacerSlopeLabel READ pacerSlopeLabel NOTIFY pacerSlopeSliderValueChanged)

public:
    // All four objects are kept by reference and must outlive the pane.
    RiderProfilePaneBackend(velomira::network::VelomiraAccountHandler& accountHandler,
                            velomira::util::RideEtaEstimator& rideEtaEstimator, const velomira::model::UnitConverter& unitConverter,
                            const velomira::generalgui::QuantityPrinter& quantityPrinter, QObject* parent = nullptr);

    // Converted afresh on each read, so the number follows the display unit as soon as the view
    // reads it again.
    double userWeight() const;
    double roadBikeWeight() const;
    double gravelBikeWeight() const;
    double mountainBikeWeight() const;
    // Limits for the input boxes; the setters do not apply them themselves.
    double userWeightMin() const;
    double roadBikeWeightMin() const;
    double gravelBikeWeightMin() const;
    double mountainBikeWeightMin() const;
    double userWeightMax() const;
    double roadBikeWeightMax() const;
    double gravelBikeWeightMax() const;
    double mountainBikeWeightMax() const;
    QString weightUnitSuffix() const;
    // Fixed at false and CONSTANT, so a bound view keeps the box hidden, while the weight itself
    // can still be read and set.
    bool mountainBikeWeightVisible() const { return false; }
    int derivedFtp() const;
    // Check this before showing derivedFtp, whose 0 may mean that there is no valid profile.
    bool derivedFtpValid() const;
    // Twice the stored factor, as whole steps of 0.5; the label is derived from this number, so
    // the two always agree and share a change signal.
    int pacerSlopeSliderValue() const;
    QString pacerSlopeLabel() const;

    // Whether two stored doubles count as the same value.
    static bool sameValue(double stored, double changed);

public slots:
    // Takes the display unit, not kilograms. The signal follows only if the converted weight
    // differs from the stored one.
    void setUserWeight(double weight);
    void setRoadBikeWeight(double weight);
    void setGravelBikeWeight(double weight);
    void setMountainBikeWeight(double weight);
    void setPacerSlopeSliderValue(int sliderValue);
    // To be called after the display unit changes; the getters do not notice the change by
    // themselves.
    void refreshUnitDependent();

signals:
    void userWeightChanged();
    void roadBikeWeightChanged();
    void gravelBikeWeightChanged();
    void mountainBikeWeightChanged();
    void derivedFtpChanged();
    void pacerSlopeSliderValueChanged();
    // Concerns the limits and the suffix only. The weights have their own signals, so a unit
    // change has to emit those too.
    void unitChanged();

private:
    using Field = double (velomira::config::UserSimulationSettings::*)() const;
    using Replace = velomira::config::UserSimulationSettings (velomira::config::UserSimulationSettings::*)(double)
        const;

    // Returns a copy, so a caller can compare and derive new settings without touching the profile
    // until store is called.
    velomira::config::UserSimulationSettings simulation() const;
    // The single way edits reach the profile from this class; going round it would leave ride-time
    // estimates based on old values.
    void store(const velomira::config::UserSimulationSettings& changed);
    // The member pointers choose which weight is handled, and the result says whether a change
    // signal is due.
    bool setWeight(double displayed, Field field, Replace replace);

    velomira::network::VelomiraAccountHandler& m_accountHandler;
    velomira::util::RideEtaEstimator& m_rideEtaEstimator;
    // Const, as the pane only converts with it; the unit itself is chosen elsewhere.
    const velomira::model::UnitConverter& m_unitConverter;
    const velomira::generalgui::QuantityPrinter& m_quantityPrinter;
};

} // namespace velomira::ridudegui
