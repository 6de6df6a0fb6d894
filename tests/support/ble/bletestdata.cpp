/*
 * Builds Bluetooth LE inputs for tests and turns recorded results into plain lists that are easy
 * to compare.
 */
#include "tests/support/ble/bletestdata.h"

#include <QBluetoothAddress>

namespace velomira::ble::test {

QBluetoothDeviceInfo leDevice(const QString& address, const QString& name)
{
    QBluetoothDeviceInfo info(QBluetoothAddress(address), name, 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return info;
}

QList<int> ints(const QSignalSpy& spy)
{
    QList<int> values;
    for (const auto& call : spy)
        values << call.at(0).toInt();
    return values;
}

QStringList hexList(const QList<QByteArray>& values)
{
    QStringList result;
    for (const auto& value : values)
        result << QString::fromLatin1(value.toHex(' '));
    return result;
}

QByteArray powerMeasurement(quint16 watts, int revolutions, int eventTime)
{
    // Multi-byte fields go low byte first: 300 watts is 0x012C and is stored as 2C 01. Revolutions
    // and event time keep only their low 16 bits, so 65536 is sent as 0.
    const char bytes[] = {0x20, 0x00, char(watts & 0xFF), char(watts >> 8), char(revolutions & 0xFF),
                          char(revolutions >> 8), char(eventTime & 0xFF), char(eventTime >> 8)};
    return QByteArray(bytes, sizeof bytes);
}

} // namespace velomira::ble::test
