#pragma once

#include "ble/blecontext.h"
#include "tests/support/ble/fakebleclock.h"

#include <QBluetoothDeviceInfo>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <set>

namespace velomira::ble::test {

class FakeController;
class FakeService;

struct FakeCharacteristic
{
    QBluetoothUuid uuid;
    QLowEnergyCharacteristic::PropertyTypes properties;
    bool hasCccd = true;
};

struct FakeWrite
{
    QBluetoothUuid service;
    QBluetoothUuid characteristic;
    QByteArray value;
    QLowEnergyService::WriteMode mode;
};

// A scripted Bluetooth LE device: its services speak real GATT frames, it
// answers Fitness Machine Control Point procedures, and it can fail on
// purpose (never connect, drop the link, refuse writes, lose the adapter).
class FakePeripheral : public QObject
{
    Q_OBJECT
public:
    // The address is a Bluetooth address or a UUID in braces.
    FakePeripheral(const QString& address, const QString& name, QObject* parent = nullptr);

    QString address() const { return m_address; }
    QString name() const { return m_name; }
    // What a scan reports of the device: its identity and advertised services.
    QBluetoothDeviceInfo advertisement() const;
    // A second identity a scan reports besides the address, as systems that
    // name devices by UUID do.
    QBluetoothUuid advertisedIdentifier;

    void addService(const QBluetoothUuid& service, const QList<FakeCharacteristic>& characteristics);
    void addHeartRateService();
    void addCyclingPowerService();
    void addCscService();
    void addFitnessMachineService(bool withStatus = true, bool withControlPoint = true);
    void addTacxFecService(QLowEnergyCharacteristic::PropertyTypes fec2 = QLowEnergyCharacteristic::Write,
                           QLowEnergyCharacteristic::PropertyTypes fec3 = QLowEnergyCharacteristic::Notify);
    QList<QBluetoothUuid> services() const;
    QList<FakeCharacteristic> characteristics(const QBluetoothUuid& service) const;

    // Faults.
    bool neverConnects = false;
    bool refuseWrites = false;
    bool failServiceOpen = false;
    void dropLink();
    void loseAdapter();

    // Fitness Machine Control Point answers: the result code per op code
    // (success when not set); op codes in silentOpCodes get no answer.
    std::map<quint8, quint8> controlPointResults;
    std::set<quint8> silentOpCodes;

    // Sends a notification or indication to every open service object of the
    // current connection, when its CCCD was written.
    void notify(const QBluetoothUuid& service, const QBluetoothUuid& characteristic, const QByteArray& value);
    void notifyAlways(const QBluetoothUuid& service, const QBluetoothUuid& characteristic, const QByteArray& value);

    bool isLinked() const;
    int connectAttempts() const { return m_connectAttempts; }
    QList<FakeWrite> writes;
    QList<FakeWrite> descriptorWrites;
    // Values written to characteristics of one service, oldest first.
    QList<QByteArray> writtenValues(const QBluetoothUuid& characteristic) const;
    bool notificationsEnabled(const QBluetoothUuid& characteristic) const;

private:
    friend class FakeController;
    friend class FakeService;
    void answerControlPoint(FakeService* service, const QByteArray& command);

    QString m_address;
    QString m_name;
    QList<std::pair<QBluetoothUuid, QList<FakeCharacteristic>>> m_services;
    QList<QPointer<FakeController>> m_controllers;
    QList<QPointer<FakeService>> m_serviceObjects;
    QMap<QBluetoothUuid, QByteArray> m_cccd;
    int m_connectAttempts = 0;
};

// A Bluetooth stack made of fake peripherals. Its scanner reports the
// peripherals that advertise and finishes at its time-out on the fake clock.
class FakeGattBackend : public GattBackend
{
public:
    explicit FakeGattBackend(FakeBleClock& clock);

    QList<QBluetoothHostInfo> localAdapters() const override { return adapters; }
    GattController* createCentral(const QBluetoothDeviceInfo& device, QObject* parent) override;
    GattScanner* createScanner(QObject* parent) override;

    void add(FakePeripheral* peripheral) { m_peripherals << peripheral; }
    FakePeripheral* find(const QBluetoothDeviceInfo& device) const;

    QList<QBluetoothHostInfo> adapters;
    // Peripherals a scan reports.
    QList<QPointer<FakePeripheral>> advertising;
    // The next scan fails with this error (NoError: it runs).
    QBluetoothDeviceDiscoveryAgent::Error nextScanError = QBluetoothDeviceDiscoveryAgent::NoError;
    int scansStarted = 0;
    QList<int> scanTimeouts;

private:
    FakeBleClock& m_clock;
    QList<QPointer<FakePeripheral>> m_peripherals;
};

// A permission gate that answers what the test says.
class FakePermissionGate : public BluetoothPermissionGate
{
public:
    Status status() const override { return current; }
    void request(QObject* context, Answer answer) override;

    Status current = Status::Granted;
    Status answerToRequest = Status::Granted;
    int requests = 0;
};

// Everything a test needs to build links on fakes.
class FakeBleEnvironment
{
public:
    FakeBleEnvironment();

    BleContext* context() { return &m_context; }
    FakeBleClock clock;
    FakeGattBackend backend;
    FakePermissionGate gate;

private:
    BleContext m_context;
};

} // namespace velomira::ble::test
