#pragma once

#include "ble/blelinkbase.h"

#include <QBluetoothUuid>
#include <QObject>
#include <QPointer>

namespace velomira::ble {

// One Bluetooth LE link to one sensor: opens one service, enables
// notifications on its measurement characteristic and hands each notification
// to the subclass's decoder. After ten failed attempts it reports that the
// sensor no longer responds and retries only every few minutes.
class BleSensorBase : public BleLinkBase
{
    Q_OBJECT
public:
    BleSensorBase(const QBluetoothUuid& service, const QBluetoothUuid& measurement, QObject* parent,
                  BleContext* context = nullptr);
    ~BleSensorBase() override;

    bool isNotResponding() const { return m_notRespondingReported; }
    bool offersTrainerControl() const { return m_trainerControlSeen; }

signals:
    void notResponding();
    void trainerControlServiceSeen();

protected:
    virtual void onPayload(const QByteArray& payload) = 0;
    // Called at the start of every connection attempt.
    virtual void resetDecoder() {}

    GattService* primaryService() const override { return m_service; }
    void onServiceDiscovered(const QBluetoothUuid& uuid) override;
    QString missingServiceMessage() const override;
    void releaseServices() override;
    void linkRequested() override { m_notRespondingReported = false; }
    void linkStarting() override { resetDecoder(); }
    bool adoptionAllowed() const override { return !m_notRespondingReported; }
    int reconnectDelayMs(int attempt) override;

private:
    void onServiceStateChanged(QLowEnergyService::ServiceState state);
    void onCharacteristicChanged(const QBluetoothUuid& characteristic, const QByteArray& value);

    QBluetoothUuid m_serviceUuid;
    QBluetoothUuid m_measurementUuid;
    GattService* m_service = nullptr;
    bool m_everConnected = false;
    bool m_notRespondingReported = false;
    bool m_trainerControlSeen = false;
};

} // namespace velomira::ble
