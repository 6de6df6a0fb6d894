#pragma once

#include "ble/blecontext.h"

#include <QBluetoothDeviceInfo>
#include <QList>
#include <QObject>

namespace velomira::ble {

// Bluetooth LE scans: asks for the Bluetooth permission first, then reports
// every Low Energy device that advertises one of the accepted services (every
// one when none are set). It keeps no list of devices. The discovery owns its
// scanner.
class BleDeviceDiscovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int DEFAULT_TIMEOUT_MS = 15000;

    explicit BleDeviceDiscovery(QObject* parent = nullptr, BleContext* context = nullptr);

    void start(int timeoutMs);
    void stop();
    bool isScanning() const;
    // Whether this computer has a Bluetooth adapter to scan with.
    bool hasAdapter() const;
    void setAcceptedServiceUuids(const QList<QBluetoothUuid>& services);

    static QString permissionDeniedText();

signals:
    void deviceDiscovered(QBluetoothDeviceInfo info);
    void scanFinished();
    void scanError(QString message);

private:
    void onDeviceDiscovered(const QBluetoothDeviceInfo& info);
    void onError(QBluetoothDeviceDiscoveryAgent::Error error);

    BleContext& m_context;
    GattScanner* m_agent;
    QList<QBluetoothUuid> m_acceptedServices;
};

} // namespace velomira::ble
