#pragma once

#include "ble/blesensorbase.h"

namespace velomira::ble {

// Heart Rate service 0x180D: heart rate and RR intervals.
class BleHeartRateSensor : public BleSensorBase
{
    Q_OBJECT
public:
    explicit BleHeartRateSensor(QObject* parent = nullptr, BleContext* context = nullptr);

signals:
    void heartRateUpdated(int bpm);
    void rrIntervalUpdated(int rrMs);

protected:
    void onPayload(const QByteArray& payload) override;
    QString kindName() const override { return QStringLiteral("HR"); }
};

} // namespace velomira::ble
