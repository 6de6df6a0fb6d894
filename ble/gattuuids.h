/*
 * Names the Bluetooth UUIDs in one place and formats UUIDs and bytes as text. Standard identifiers
 * are made from 16-bit numbers, the FE-C ones from full 128-bit strings.
 */
#pragma once

#include <QBluetoothUuid>
#include <QByteArray>
#include <QString>

// The GATT identifiers the links speak, and the text forms of their log lines.
namespace velomira::ble::gatt {

// The number is set into the Bluetooth base UUID, so the result compares equal to the full 128-bit
// form of the same identifier.
inline QBluetoothUuid uuid16(quint16 value) { return QBluetoothUuid(value); }

inline const QBluetoothUuid CCCD = uuid16(0x2902);
inline const QBluetoothUuid HEART_RATE_SERVICE = uuid16(0x180D);
inline const QBluetoothUuid HEART_RATE_MEASUREMENT = uuid16(0x2A37);
inline const QBluetoothUuid CYCLING_POWER_SERVICE = uuid16(0x1818);
inline const QBluetoothUuid CYCLING_POWER_MEASUREMENT = uuid16(0x2A63);
inline const QBluetoothUuid CSC_SERVICE = uuid16(0x1816);
inline const QBluetoothUuid CSC_MEASUREMENT = uuid16(0x2A5B);
inline const QBluetoothUuid FITNESS_MACHINE_SERVICE = uuid16(0x1826);
inline const QBluetoothUuid INDOOR_BIKE_DATA = uuid16(0x2AD2);
inline const QBluetoothUuid FITNESS_MACHINE_STATUS = uuid16(0x2ADA);
inline const QBluetoothUuid FITNESS_MACHINE_CONTROL_POINT = uuid16(0x2AD9);
// These three lie outside the Bluetooth base range, so uuid16 cannot make them. They differ only
// in the last digit of the first group.
inline const QBluetoothUuid TACX_FEC_SERVICE {QStringLiteral("{6e40fec1-b5a3-f393-e0a9-e50e24dcca9e}")};
inline const QBluetoothUuid TACX_FEC2 {QStringLiteral("{6e40fec2-b5a3-f393-e0a9-e50e24dcca9e}")};
inline const QBluetoothUuid TACX_FEC3 {QStringLiteral("{6e40fec3-b5a3-f393-e0a9-e50e24dcca9e}")};

inline QString text(const QBluetoothUuid& uuid) { return uuid.toString(); }
// Bytes as hexadecimal pairs separated by single blanks.
inline QString spacedHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

} // namespace velomira::ble::gatt
