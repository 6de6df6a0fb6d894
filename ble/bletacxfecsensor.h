#pragma once

#include "ble/bletrainerlink.h"
#include "ble/crankcadence.h"
#include "ble/gattdecoders.h"
#include "model/ridephysics.h"


namespace velomira::ble {

// The link to a trainer controlled with FE-C pages over Bluetooth: the pages
// travel in ANT serial frames over a vendor service, the current control page
// goes out at once and again every second, and power and cadence come from
// the trainer's Cycling Power service. The link owns its service objects.
class BleTacxFecSensor : public BleTrainerLink
{
    Q_OBJECT
public:
    static constexpr int RESEND_MS = 1000;
    static constexpr int COASTING_MS = CrankCadence::COASTING_MS;

    explicit BleTacxFecSensor(QObject* parent = nullptr, BleContext* context = nullptr);
    ~BleTacxFecSensor() override;

    void requestControl() override;
    void setTargetPower(int watts) override;
    void setSimulationParameters(double gradePercent) override;
    void setWeight(double riderKg, double bikeKg);
    void setRoadSurface(velomira::model::RoadSurface surface);
    void stopOrPause() override;

protected:
    QString kindName() const override { return QStringLiteral("Tacx-FEC"); }
    GattService* primaryService() const override { return m_controlService; }
    void onServiceDiscovered(const QBluetoothUuid& uuid) override;
    QString missingServiceMessage() const override;
    void releaseServices() override;
    void linkLost() override;

private:
    void sendCurrentControl();
    void sendUserConfiguration();
    void writeControlPage(const QByteArray& page);
    void enableNotifications(GattService* service, const GattCharacteristicInfo& characteristic);
    void parseCyclingPowerMeasurement(const QByteArray& payload);
    void resetCrankDecoder();
    void onServiceStateChanged(QLowEnergyService::ServiceState state);
    void onPowerServiceStateChanged(QLowEnergyService::ServiceState state);
    void onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value);
    void onControlCharacteristicWritten(const QBluetoothUuid& characteristic, const QByteArray& value);
    void onControlServiceError(QLowEnergyService::ServiceError error);

    GattService* m_controlService = nullptr;
    GattService* m_powerService = nullptr;
    QBluetoothUuid m_writeCharacteristic;
    CrankCadence m_crankCadence;
    bool m_controlWanted = false;
    BleTimer* m_resendTimer;
    int m_controlMode = 0;
    double m_gradePercent = 0.0;
    double m_targetWatts = 0.0;
    double m_riderWeightKg = 0.0;
    double m_bikeWeightKg = 8.0;
};

} // namespace velomira::ble
