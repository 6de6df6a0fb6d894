#pragma once

#include "ble/bletrainerlink.h"
#include "ble/gattdecoders.h"

#include <QList>

namespace velomira::ble {

// The link to a smart trainer that speaks the Fitness Machine Service: Indoor
// Bike Data in, ERG and SIM commands out through the Control Point. One
// control-point procedure is outstanding at a time; later commands wait, and a
// newer resistance command replaces a waiting one. A procedure the trainer
// does not answer within CONTROL_POINT_TIMEOUT_MS is given up without counting
// as a refusal. The link owns its service object.
class BleFitnessMachineSensor : public BleTrainerLink
{
    Q_OBJECT
public:
    static constexpr int CONTROL_POINT_TIMEOUT_MS = 3000;

    explicit BleFitnessMachineSensor(QObject* parent = nullptr, BleContext* context = nullptr);
    ~BleFitnessMachineSensor() override;

    void requestControl() override;
    void setTargetPower(int watts) override;
    void setSimulationParameters(double gradePercent) override;
    void stopOrPause() override;

protected:
    QString kindName() const override { return QStringLiteral("FTMS"); }
    GattService* primaryService() const override { return m_service; }
    void onServiceDiscovered(const QBluetoothUuid& uuid) override;
    QString missingServiceMessage() const override;
    void releaseServices() override;

private:
    void onServiceStateChanged(QLowEnergyService::ServiceState state);
    void onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value);
    void onServiceError(QLowEnergyService::ServiceError error);
    void enableNotificationsOrIndications(const GattCharacteristicInfo& characteristic, bool indicate);
    void parseIndoorBikeData(const QByteArray& payload);
    void parseControlPointResponse(const QByteArray& payload);
    void writeControlPoint(const QByteArray& command);
    void sendNextControlPointCommand();
    void finishControlPointProcedure();
    void forgetControlPointProcedures();
    void onControlPointTimeout();

    GattService* m_service = nullptr;
    bool m_controlWanted = false;

    // The procedure written and not yet answered (empty when none), and the
    // commands waiting for it, oldest first.
    QByteArray m_outstandingCommand;
    QList<QByteArray> m_waitingCommands;
    BleTimer* m_controlPointTimer;
};

} // namespace velomira::ble
