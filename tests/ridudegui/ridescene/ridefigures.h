#pragma once

#include "config/activitymetrics.h"
#include "config/measure.h"
#include "config/velomirasettings.h"
#include "model/cyclist.h"
#include "model/ridestartmodel.h"
#include "model/simulation.h"

#include <QObject>

#include <chrono>

namespace velomira::test {

// A ride's figures as the ride screen has them: the metrics follow a rider and
// a simulation that never ticks, so the distances read what a state sets.
// Metrics without a simulation are the designer's preview, whose distances are
// fixed (10 m ridden, 5 m in the lap) whatever is set.
class RideFigures : public QObject
{
public:
    explicit RideFigures(QObject* parent = nullptr)
        : RideFigures(velomira::model::RideStartModel(), parent)
    {
    }

    // Over a ride and its course, whose length gives the distance to go.
    RideFigures(const velomira::model::RideStartModel& startModel, QObject* parent)
        : QObject(parent)
        , m_startModel(startModel)
        , m_cyclist(75, 8)
        , m_simulation(m_cyclist, velomira::model::Simulation::SimulationConfig(), m_startModel,
                       [] { return velomira::model::Simulation::TimestampType{}; })
        , m_metrics(new velomira::config::ActivityMetrics(m_startModel, &m_simulation,
                                                          velomira::config::VelomiraSettings(), 250.0, this))
    {
        // The rider's first values are already shown; each later reading is
        // seconds on, so a value a state sets is the current one at once.
        using namespace std::chrono_literals;
        for (velomira::config::Measure* measure :
             {m_metrics->speedMeasure(), m_metrics->powerMeasure(), m_metrics->cadenceMeasure(),
              m_metrics->heartRateMeasure(), m_metrics->balanceMeasure()})
            measure->setClock([this] { return m_moment += 2s; });
    }

    velomira::config::ActivityMetrics* metrics() const { return m_metrics; }

    // The rider's distance since the start; set the ride time first, as the
    // average speed is this distance over it.
    void setDistanceTravelled(double metres)
    {
        m_cyclist.increaseDistanceTravelled(metres - m_cyclist.distanceTravelled());
    }

private:
    velomira::model::RideStartModel m_startModel;
    velomira::model::Cyclist m_cyclist;
    velomira::model::Simulation m_simulation;
    velomira::config::ActivityMetrics* m_metrics;
    std::chrono::steady_clock::time_point m_moment = std::chrono::steady_clock::now();
};

} // namespace velomira::test
