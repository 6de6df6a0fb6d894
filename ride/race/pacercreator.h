#pragma once

#include "model/raceposition.h"
#include "model/reallifevideo.h"
#include "util/timestamp.h"

#include <QObject>
#include <chrono>
#include <utility>

namespace velomira::util {

// Moves the constant-power pacer along the road with the cycling physics, in
// fixed 50 ms steps. Used on the race thread only.
class PacerCreator : public QObject
{
    Q_OBJECT

public:
    using DurationType = velomira::util::time::DurationType;
    static constexpr DurationType STEP = std::chrono::milliseconds(50);

    PacerCreator(double totalWeightKg, QObject* parent = nullptr);

    double totalWeightKg() const { return m_totalWeightKg; }

    // The new position and the part of elapsed that no whole step used.
    std::pair<velomira::model::RacePosition, DurationType>
    nextPosition(int powerWatts, const velomira::model::RacePosition& last, double slopePercent, DurationType elapsed,
                 const velomira::model::RealLifeVideo& ride) const;

private:
    double m_totalWeightKg;
};

} // namespace velomira::util
