#pragma once

#include "ble/blesensorbase.h"
#include "ble/gattdecoders.h"

namespace velomira::ble {

// Cycling Speed and Cadence service 0x1816: wheel and crank revolutions per
// minute. Its own timer reports a standstill even when notifications stop.
class BleCyclingSpeedCadenceSensor : public BleSensorBase
{
    Q_OBJECT
public:
    static constexpr int STANDSTILL_MS = 3000;

    explicit BleCyclingSpeedCadenceSensor(QObject* parent = nullptr, BleContext* context = nullptr);

signals:
    void cadenceRpmUpdated(int rpm);
    void wheelRpmUpdated(int rpm);

protected:
    void onPayload(const QByteArray& payload) override;
    QString kindName() const override { return QStringLiteral("CSC"); }
    void resetDecoder() override;

private:
    bool m_wheelSampleValid = false;
    decode::RevolutionSample m_previousWheel;
    bool m_crankSampleValid = false;
    decode::RevolutionSample m_previousCrank;
    BleTimer* m_crankStandstillTimer;
};

} // namespace velomira::ble
