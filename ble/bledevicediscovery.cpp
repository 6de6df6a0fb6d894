/*
 * Runs Low Energy scans behind a permission check and passes on the devices that match a service
 * filter. start asks the permission gate and then starts the scanner, either at once or from the
 * gate's answer. Scanner results go through onDeviceDiscovered, which applies the filter. Both a
 * finished and a canceled scan end in scanFinished, while a refused permission or a scanner error
 * ends in scanError.
 */
#include "ble/bledevicediscovery.h"

#include "ble/gattuuids.h"
#include "util/logging.h"

#include <QMetaEnum>
#include <QPointer>

namespace velomira::ble {

namespace {

// Comma-separated text for the log lines; an empty list gives an empty string.
QString uuidList(const QList<QBluetoothUuid>& uuids)
{
    QStringList texts;
    for (const auto& uuid : uuids)
        texts << gatt::text(uuid);
    return texts.join(QLatin1Char(','));
}

} // namespace

// m_agent is created from m_context, so m_context must stay declared before it in the class.
BleDeviceDiscovery::BleDeviceDiscovery(QObject* parent, BleContext* context)
    : QObject(parent), m_context(BleContext::orSystem(context)), m_agent(m_context.backend().createScanner(this))
{
    m_agent->setLowEnergyDiscoveryTimeout(DEFAULT_TIMEOUT_MS);
    const auto adapters = m_context.backend().localAdapters();
    qCDebug(lcBle).noquote() << "BLE-scan: local adapters found:" << adapters.size();
    for (const auto& adapter : adapters)
        qCDebug(lcBle).noquote() << "BLE-scan:   adapter address=" << adapter.address().toString() << "name="
                                 << adapter.name();
    connect(m_agent, &GattScanner::deviceDiscovered, this, &BleDeviceDiscovery::onDeviceDiscovered);
    connect(m_agent, &GattScanner::finished, this, [this] {
        qCDebug(lcBle).noquote() << "BLE-scan: finished normally";
        emit scanFinished();
    });
    connect(m_agent, &GattScanner::canceled, this, [this] {
        qCDebug(lcBle).noquote() << "BLE-scan: canceled";
        emit scanFinished();
    });
    connect(m_agent, &GattScanner::errorOccurred, this, &BleDeviceDiscovery::onError);
}

QString BleDeviceDiscovery::permissionDeniedText()
{
    return tr("Bluetooth permission denied. Open Settings > Bluetooth, switch Bluetooth on and allow Velomira to "
              "use it, then try again.");
}

// Returns without scanning when the permission is still undetermined; the scan then starts from
// the callback, if the answer is Granted. A denied permission is reported through scanError alone,
// without scanFinished.
void BleDeviceDiscovery::start(int timeoutMs)
{
    m_agent->setLowEnergyDiscoveryTimeout(timeoutMs);
    auto& gate = m_context.permissionGate();
    switch (gate.status()) {
    case BluetoothPermissionGate::Status::Granted:
        qCDebug(lcBle).noquote() << "BLE-scan: Bluetooth permission granted, starting LowEnergyMethod, timeout"
                                 << timeoutMs << "ms";
        m_agent->start();
        break;
    case BluetoothPermissionGate::Status::Undetermined: {
        qCInfo(lcBle).noquote() << "BLE-scan: Bluetooth permission undetermined, requesting...";
        // The answer may come after this object is gone, so the callback holds a guarded pointer
        // and does nothing once it is null.
        QPointer<BleDeviceDiscovery> self(this);
        gate.request(this, [self, timeoutMs](BluetoothPermissionGate::Status answer) {
            if (!self)
                return;
            if (answer == BluetoothPermissionGate::Status::Granted) {
                qCInfo(lcBle).noquote() << "BLE-scan: permission just granted, starting LowEnergyMethod, timeout"
                                        << timeoutMs << "ms";
                // Set again because another start call may have changed the scanner's timeout
                // while the answer was pending. After start(5000) and then start(15000), the first
                // answer still scans with 5000 ms.
                self->m_agent->setLowEnergyDiscoveryTimeout(timeoutMs);
                self->m_agent->start();
            } else {
                qCWarning(lcBle).noquote() << "BLE-scan: permission denied by user";
                emit self->scanError(permissionDeniedText());
            }
        });
        break;
    }
    case BluetoothPermissionGate::Status::Denied:
        qCWarning(lcBle).noquote() << "BLE-scan: Bluetooth permission denied at OS level";
        emit scanError(permissionDeniedText());
        break;
    }
}

// Emits nothing itself; scanFinished follows when the scanner signals canceled.
void BleDeviceDiscovery::stop()
{
    m_agent->stop();
}

bool BleDeviceDiscovery::isScanning() const
{
    return m_agent->isActive();
}

// Asks the backend on each call instead of keeping the list the constructor logged.
bool BleDeviceDiscovery::hasAdapter() const
{
    return !m_context.backend().localAdapters().isEmpty();
}

// Applies to devices reported from now on; those already passed on are not checked again.
void BleDeviceDiscovery::setAcceptedServiceUuids(const QList<QBluetoothUuid>& services)
{
    m_acceptedServices = services;
    qCDebug(lcBle).noquote() << "BLE-scan: service filter set to [" << uuidList(services) << "]";
}

// One matching service is enough. With 0x1818 and 0x1826 accepted, a device advertising 0x180D and
// 0x1826 passes, and one advertising no service at all is dropped. Every device is logged before
// the decision, so the log also shows why one was left out.
void BleDeviceDiscovery::onDeviceDiscovered(const QBluetoothDeviceInfo& info)
{
    const bool lowEnergy = info.coreConfigurations().testFlag(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    const auto advertised = info.serviceUuids();
    bool passes = m_acceptedServices.isEmpty();
    for (const auto& uuid : advertised) {
        if (passes)
            break;
        passes = m_acceptedServices.contains(uuid);
    }
    qCDebug(lcBle).noquote() << "BLE-scan: device discovered name=" << info.name()
                             << "address=" << info.address().toString() << "rssi=" << info.rssi()
                             << "LE=" << (lowEnergy ? "true" : "false") << "advertisedServices=["
                             << uuidList(advertised) << "]"
                             << "passesFilter=" << (passes ? "true" : "false");
    if (lowEnergy && passes)
        emit deviceDiscovered(info);
}

// The enum key goes only to the log; listeners get the scanner's own error text.
void BleDeviceDiscovery::onError(QBluetoothDeviceDiscoveryAgent::Error error)
{
    static const QMetaEnum errors = QMetaEnum::fromType<QBluetoothDeviceDiscoveryAgent::Error>();
    const QString text = m_agent->errorString();
    qCWarning(lcBle).noquote() << "BLE-scan: error" << errors.valueToKey(int(error)) << ":" << text;
    emit scanError(text);
}

} // namespace velomira::ble
