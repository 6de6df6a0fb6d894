/*
 * Turns trainer commands into lines of text in a string list owned by the test. Every line starts
 * with the link's prefix, "ant" or the name given to the Bluetooth link, so several links can
 * share one list and their calls stay in order. Answers from the trainer side are set or emitted
 * by the test itself.
 */
#pragma once

// Trainer links that write every call into one shared list, so a test sees
// which trainer got which command and in what order.

#include "ride/session/trainerlinks.h"

#include <QStringList>

namespace velomira::test {

class RecordingAntTrainerLink : public velomira::ride::AntTrainerLink
{
public:
    // Keeps a reference, not a copy, so the list must outlive the link.
    explicit RecordingAntTrainerLink(QStringList& calls) : m_calls(calls) {}

    void pairWithDevice(int deviceNumber) override { record(QStringLiteral("pair %1").arg(deviceNumber)); }
    void unpairFromDevice(int deviceNumber) override { record(QStringLiteral("unpair %1").arg(deviceNumber)); }
    void setWeight(int deviceNumber, double riderKg, double bikeKg) override
    {
        // Numbers are written in the shortest form with up to six significant digits: device 7
        // with 75.0 and 8.5 gives "ant weight 7 75 8.5".
        record(QStringLiteral("weight %1 %2 %3").arg(deviceNumber).arg(riderKg).arg(bikeKg));
    }
    void setSlope(int deviceNumber, double slope, velomira::model::crr crr, double frontalArea) override
    {
        record(QStringLiteral("slope %1 %2 %3 %4").arg(deviceNumber).arg(slope).arg(crr.value()).arg(frontalArea));
    }
    void setRoadSurface(int deviceNumber, velomira::model::RoadSurface surface) override
    {
        // The surface is logged as its enum number, so expected strings change if the enum is
        // reordered.
        record(QStringLiteral("surface %1 %2").arg(deviceNumber).arg(int(surface)));
    }
    void setTargetPower(int deviceNumber, double watts) override
    {
        record(QStringLiteral("power %1 %2").arg(deviceNumber).arg(watts));
    }
    bool hasSeenSmartTrainer(int deviceNumber) const override { return seenTrainers.contains(deviceNumber); }

    // Filled by the test; until a device number is in here, hasSeenSmartTrainer() returns false
    // for it.
    QList<int> seenTrainers;

private:
    void record(const QString& call) { m_calls.append(QStringLiteral("ant ") + call); }
    QStringList& m_calls;
};

class RecordingBleTrainerLink : public velomira::ride::BleTrainerLink
{
public:
    RecordingBleTrainerLink(const QString& name, QStringList& calls) : m_name(name), m_calls(calls) {}

    bool isAvailable() const override { return true; }
    // Only logs the request. Control is neither granted nor denied until the test calls
    // grantControl() or denyControl(), so the waiting time in between can be tested too.
    void requestControl() override { record(QStringLiteral("control")); }
    void setWeight(double riderKg, double bikeKg) override
    {
        record(QStringLiteral("weight %1 %2").arg(riderKg).arg(bikeKg));
    }
    void setTargetPower(int watts) override { record(QStringLiteral("power %1").arg(watts)); }
    void setSimulationParameters(double grade) override { record(QStringLiteral("slope %1").arg(grade)); }
    void setRoadSurface(velomira::model::RoadSurface surface) override
    {
        record(QStringLiteral("surface %1").arg(int(surface)));
    }
    void stopOrPause() override { record(QStringLiteral("stop")); }

    void grantControl() { emit controlGranted(); }
    void denyControl(const QString& reason) { emit controlDenied(reason); }
    // Goes through the base class instead of emitting here, so the base class's own handling of
    // the problem state takes part in the test.
    void setControlProblem(bool problem) { reportControlProblem(problem); }

private:
    void record(const QString& call) { m_calls.append(m_name + QLatin1Char(' ') + call); }
    QString m_name;
    QStringList& m_calls;
};

} // namespace velomira::test
