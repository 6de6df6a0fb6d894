#pragma once

#include "ble/blelinkbase.h"

namespace velomira::ble {

// What both Bluetooth trainer links share: the readings they report, whether
// the trainer has given this app control, and the watch on refused resistance
// commands that tells the rider when resistance is not being applied.
class BleTrainerLink : public BleLinkBase
{
    Q_OBJECT
public:
    virtual void requestControl() = 0;
    virtual void setTargetPower(int watts) = 0;
    virtual void setSimulationParameters(double gradePercent) = 0;
    virtual void stopOrPause() = 0;

    bool isInControl() const { return m_inControl; }

signals:
    void controlGranted();
    void controlDenied(QString reason);
    void controlProblemChanged(bool problem);
    void instantaneousPowerUpdated(int watts);
    void cadenceRpmUpdated(int rpm);
    void speedKmhUpdated(double kmh);
    void heartRateBpmUpdated(int bpm);
    void totalDistanceMetresUpdated(uint metres);
    void elapsedTimeUpdated(int seconds);

protected:
    BleTrainerLink(const QBluetoothUuid& primaryService, QObject* parent, BleContext* context);

    void linkStarting() override { m_inControl = false; }
    void linkLost() override { m_inControl = false; }

    // The trainer took a resistance command: a reported problem is over.
    void noteCommandAccepted(const QString& what);
    // Three refusals in a row over ten seconds warn the rider.
    void noteCommandRefused(const QString& what);
    void noteCommandResult(bool accepted, const QString& what)
    {
        accepted ? noteCommandAccepted(what) : noteCommandRefused(what);
    }
    // A denial warns the rider at once.
    void noteControlDenied(const QString& reason);

    bool m_inControl = false;

private:
    int m_refusedCount = 0;
    BleStopwatch m_refusalTimer;
    bool m_controlProblemReported = false;
};

} // namespace velomira::ble
