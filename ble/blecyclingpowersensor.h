/*
 * Declares a power sensor on top of BleSensorBase: payloads handed to onPayload leave as Qt
 * signals, with crank state kept between payloads.
 */
#pragma once

#include "ble/blesensorbase.h"
#include "ble/crankcadence.h"
#include "ble/gattdecoders.h"

namespace velomira::ble {

// Cycling Power service 0x1818: power, cadence from crank data, pedal balance.
class BleCyclingPowerSensor : public BleSensorBase
{
    Q_OBJECT
public:
    // Taken from CrankCadence, so the limit named in the log is the decoder's own.
    static constexpr int COASTING_MS = CrankCadence::COASTING_MS;

    explicit BleCyclingPowerSensor(QObject* parent = nullptr, BleContext* context = nullptr);

signals:
    void powerWattsUpdated(int watts);
    void cadenceRpmUpdated(int rpm);
    void pedalBalanceUpdated(int leftPercent);

protected:
    void onPayload(const QByteArray& payload) override;
    QString kindName() const override { return QStringLiteral("Power"); }
    void resetDecoder() override;

private:
    CrankCadence m_crankCadence;
};

} // namespace velomira::ble
