#pragma once

#include "ble/blelinkbase.h"
#include "ble/gattdecoders.h"

#include <QList>

namespace velomira::ble {

// The link to a smart trainer that speaks the Fitness Machine Service: Indoor
// Bike Data in, ERG and SIM commands out through the Control Point. One
// control-point procedure is outstanding at a time; later commands wait, and a
// newer resistance command replaces a waiting one. A procedure the trainer
// does not answer within CONTROL_POINT_TIMEOUT_MS is given up without counting
// as a refusal. The link owns its service object.
class BleFitnessMachineSensor : public BleLinkBase
{
    Q_OBJECT
public:
    static constexpr int CONTROL_POINT_TIMEOUT_MS = 3000;

    explicit BleFitnessMachineSensor(QObject* parent = nullptr, BleContext* context = nullptr);
    ~BleFitnessMachineSensor() override;

    void requestControl();
    void setTargetPower(int watts);
    void setSimulationParameters(double gradePercent);
    void stopOrPause();

    bool isInControl() const { return m_inControl; }

signals:
    void controlGranted();
    void controlDenied(QString reason);
    void controlProblemChanged(bool problem);
    void instantaneousPowerUpdated(int watts);
    void cadenceRpmUpdated(int rpm);
    void speedKmhUpdated(double kmh);
    void heartRateBpmUpdated(int bpm);
    void totalDistanceMetresUpdated(uint metres);
    void elapsedTimeUpdated(int seconds);

protected:
    QString kindName() const override { return QStringLiteral("FTMS"); }
    GattService* primaryService() const override { return m_service; }
    void onServiceDiscovered(const QBluetoothUuid& uuid) override;
    QString missingServiceMessage() const override;
    void releaseServices() override;
    void linkStarting() override { m_inControl = false; }
    void linkLost() override { m_inControl = false; }

private:
    void onServiceStateChanged(QLowEnergyService::ServiceState state);
    void onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value);
    void onServiceError(QLowEnergyService::ServiceError error);
    void enableNotificationsOrIndications(const GattCharacteristicInfo& characteristic, bool indicate);
    void parseIndoorBikeData(const QByteArray& payload);
    void parseControlPointResponse(const QByteArray& payload);
    void noteControlResult(bool ok, const char* what);
    void writeControlPoint(const QByteArray& command);
    void sendNextControlPointCommand();
    void finishControlPointProcedure();
    void forgetControlPointProcedures();
    void onControlPointTimeout();

    GattService* m_service = nullptr;
    bool m_inControl = false;
    int m_refusedCount = 0;
    BleStopwatch m_refusalTimer;
    bool m_controlProblemReported = false;
    bool m_controlWanted = false;

    // The procedure written and not yet answered (empty when none), and the
    // commands waiting for it, oldest first.
    QByteArray m_outstandingCommand;
    QList<QByteArray> m_waitingCommands;
    BleTimer* m_controlPointTimer;
};

} // namespace velomira::ble
