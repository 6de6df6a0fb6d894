#pragma once

#include <QBluetoothDeviceInfo>
#include <QByteArray>
#include <QList>
#include <QSignalSpy>
#include <QStringList>

namespace velomira::ble::test {

// A Bluetooth LE device as a scan reports it.
QBluetoothDeviceInfo leDevice(const QString& address, const QString& name);

// The first argument of every call a spy caught, as integers.
QList<int> ints(const QSignalSpy& spy);

// Each value as spaced lower-case hex ("05 c8 00"), for readable comparisons.
QStringList hexList(const QList<QByteArray>& values);

// A Cycling Power Measurement with crank revolution data.
QByteArray powerMeasurement(quint16 watts, int revolutions, int eventTime);

} // namespace velomira::ble::test
