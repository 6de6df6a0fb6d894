#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace velomira::config {
class VelomiraSettings;
}
namespace velomira::network {
class VelomiraAccountHandler;
}
namespace velomira::util {
class RideEtaEstimator;
}

namespace velomira::ridudegui {

// Back-end of the six-page first-run wizard. It holds the unit system and the
// two weights until the Rider Profile page is left forward (or the run is
// finished), writes the ride-screen choices through at once, builds the
// Sensors and Network & Video result texts from the settings on every read,
// and on finish or cancel records onboarding as completed.
class FirstRunWizardBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The wizard's host makes its back-end")
    Q_PROPERTY(QString unitSystem READ unitSystem WRITE setUnitSystem NOTIFY unitSystemChanged)
    Q_PROPERTY(double riderWeight READ riderWeight WRITE setRiderWeight NOTIFY weightChanged)
    Q_PROPERTY(double bikeWeight READ bikeWeight WRITE setBikeWeight NOTIFY weightChanged)
    Q_PROPERTY(QString weightSuffix READ weightSuffix NOTIFY unitSystemChanged)
    Q_PROPERTY(double riderWeightMin READ riderWeightMin NOTIFY unitSystemChanged)
    Q_PROPERTY(double riderWeightMax READ riderWeightMax NOTIFY unitSystemChanged)
    Q_PROPERTY(double bikeWeightMin READ bikeWeightMin NOTIFY unitSystemChanged)
    Q_PROPERTY(double bikeWeightMax READ bikeWeightMax NOTIFY unitSystemChanged)
    Q_PROPERTY(QString sensorSummaryHtml READ sensorSummaryHtml NOTIFY sensorSummaryChanged)
    Q_PROPERTY(QString networkSummaryHtml READ networkSummaryHtml NOTIFY networkSummaryChanged)
    Q_PROPERTY(bool controlsBelowVideo READ controlsBelowVideo WRITE setControlsBelowVideo NOTIFY rideDisplayChanged)
    Q_PROPERTY(bool poiEnabled READ poiEnabled WRITE setPoiEnabled NOTIFY rideDisplayChanged)
    Q_PROPERTY(bool powerZoneEnabled READ powerZoneEnabled WRITE setPowerZoneEnabled NOTIFY rideDisplayChanged)
    Q_PROPERTY(int mapModeIndex READ mapModeIndex WRITE setMapModeIndex NOTIFY rideDisplayChanged)
    Q_PROPERTY(QStringList mapModeOptions READ mapModeOptions CONSTANT)

public:
    static constexpr double POUNDS_PER_KILOGRAM = 2.20462262;

    FirstRunWizardBackend(velomira::config::VelomiraSettings& settings,
                          velomira::network::VelomiraAccountHandler& accountHandler,
                          velomira::util::RideEtaEstimator& rideEtaEstimator, QObject* parent = nullptr);

    QString unitSystem() const { return m_unitSystem; }
    double riderWeight() const;
    double bikeWeight() const;
    QString weightSuffix() const;
    double riderWeightMin() const;
    double riderWeightMax() const;
    double bikeWeightMin() const;
    double bikeWeightMax() const;
    QString sensorSummaryHtml() const;
    QString networkSummaryHtml() const;
    bool controlsBelowVideo() const;
    bool poiEnabled() const;
    bool powerZoneEnabled() const;
    int mapModeIndex() const;
    QStringList mapModeOptions() const;

    // The one-line account of the rider's sensor set-up sent with the log
    // line at the end of a run.
    static QString sensorSetupSummary(bool fixedPowerAllowed);

public slots:
    void setUnitSystem(const QString& system);
    void setRiderWeight(double weight);
    void setBikeWeight(double weight);
    void setControlsBelowVideo(bool enabled);
    void setPoiEnabled(bool enabled);
    void setPowerZoneEnabled(bool enabled);
    void setMapModeIndex(int idx);
    void refreshSensorSummary();
    void refreshNetworkSummary();

public:
    Q_INVOKABLE void persistRiderProfile();
    Q_INVOKABLE void persistRideDisplay();
    Q_INVOKABLE void finishWizard();
    Q_INVOKABLE void cancelWizard();
    Q_INVOKABLE void requestConfigureSensors();
    Q_INVOKABLE void requestRunNetworkTest();

signals:
    void unitSystemChanged();
    void weightChanged();
    void sensorSummaryChanged();
    void networkSummaryChanged();
    void rideDisplayChanged();
    void shouldClose();
    void configureSensorsRequested();
    void runNetworkTestRequested();

private:
    bool imperial() const;
    double toShown(double kilograms) const;
    double fromShown(double shown) const;
    bool fixedPowerAllowed() const;
    void endRun(const QString& logText);

    velomira::config::VelomiraSettings& m_settings;
    velomira::network::VelomiraAccountHandler& m_accountHandler;
    velomira::util::RideEtaEstimator& m_rideEtaEstimator;
    QString m_unitSystem;
    double m_riderWeightKg = 0;
    double m_bikeWeightKg = 0;
};

} // namespace velomira::ridudegui
