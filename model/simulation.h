#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/ridephysics.h"
#include "model/ridestartmodel.h"
#include "util/timestamp.h"

#include <QObject>
#include <QString>
#include <QTime>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace velomira::model {

class Cyclist;

enum class SimulationState : int {
    INITIAL = 0,
    WARMING_UP = 1,
    WAITING_FOR_VIDEO = 2,
    WAITING_FOR_START = 3,
    RIDING = 4,
    WAITING_FOR_COOLING_DOWN = 5,
    COOLING_DOWN = 6,
    FINISHED = 7,
};

enum class ActivityPhase : int {
    WARM_UP = 0, // every state before RIDING
    RIDE = 1,
    COOL_DOWN = 2, // every state after RIDING
};

// One ride's state machine and clock. A 20 ms timer drives it; the rider is
// moved in fixed 10 ms physics steps whatever the timer's jitter, the
// remainder carried over to the next tick. While nothing moves (the rider
// standing, or a state that waits for the rider) the clock rests: it ticks
// only when a figure it sends turns over (a whole second of ride time, a
// second of the idle count-down), at most a second apart, and anything that
// can move the rider again wakes it at once. GUI thread only.
class Simulation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(velomira::model::SimulationState simulationState READ simulationState NOTIFY simulationStateChanged)
    Q_PROPERTY(velomira::model::RoadSurface currentRoadSurface READ currentRoadSurface NOTIFY currentRoadSurfaceChanged)
    Q_PROPERTY(velomira::model::crr currentCrr READ currentCrr NOTIFY currentCrrChanged)

public:
    using TimestampType = velomira::util::time::TimestampType;
    // The simulation reads time only through this, so tests can drive it.
    using Clock = std::function<TimestampType()>;

    struct SimulationConfig
    {
        bool virtualPower = false;
        bool cadenceSensor = false;
        double elevationCorrection = 0.0; // fraction added to the rider's power
        bool skipWarmingUp = false;
        bool hasWorkout = false; // a cool-down then never ends by itself

        QString toString() const;
    };

    // Runs on the system clock with its own precise 20 ms timer. The parent owns it.
    static Simulation* createSimulationWithTimer(Cyclist& cyclist, const SimulationConfig& config,
                                                 const RideStartModel& startModel, QObject* parent);

    // The rider is not owned and must outlive the simulation.
    Simulation(Cyclist& cyclist, const SimulationConfig& config, const RideStartModel& startModel,
               Clock clock, QObject* parent = nullptr);

    SimulationState simulationState() const { return m_state; }
    RoadSurface currentRoadSurface() const { return m_currentSection.roadSurface(); }
    crr currentCrr() const { return m_currentSection.crr(); }
    const Cyclist& cyclist() const { return m_cyclist; }

    bool isActive() const;
    // The time of the last tick.
    TimestampType simulationTime() const { return m_lastTick; }
    // The ride's times are up to now even while the clock rests.
    std::chrono::microseconds totalRideDuration() const;
    int totalRideTime() const;
    std::chrono::milliseconds onlyRidePartDuration() const;
    // Milliseconds of riding without the warm-up at the finish; -1 before it.
    int finishTime() const;
    ActivityPhase activityPhase() const;
    bool hasReceivedPowerData() const { return m_receivedPowerData; }
    // When the next tick is due while the clock rests; empty at the usual pace.
    std::optional<TimestampType> restingUntil() const;

    void endWarmUp();
    // The rider ended the ride part at an earlier moment of ride time (the stop
    // key, before reading the end-of-ride dialog): it goes into its cool-down
    // as finishRide(false) does, its finish time that moment.
    void finishRideAt(std::chrono::microseconds totalRideDuration);

public slots:
    void setConfig(const velomira::model::Simulation::SimulationConfig& config);
    void simulationStep();
    void setVideoReady();
    void finishRide(bool riddenToEnd);
    void setPower(int power);
    void setCadence(int cadenceRpm);
    void setHeartRate(int heartRate);
    void setBalance(int leftPercent);
    void setUsingVirtualSpeed(bool usingVirtualSpeed);
    void markInterval();
    // For a listener whose figures move with time even while the rider stands
    // (competitors riding on, a workout playing): called from
    // simulationTimeChanged it keeps the next tick at the usual pace; called
    // while the clock rests it brings the ride up to now and wakes it.
    void keepTicking();

signals:
    void rideTimeChanged(QTime totalRideTime);
    void currentLapTimeChanged(std::chrono::milliseconds lapTime);
    void simulationTimeChanged(velomira::util::time::TimestampType simulationTime);
    void remainingIdleDurationSecondsChanged(std::chrono::seconds seconds,
                                             velomira::model::SimulationState simulationState);
    void simulationStateChanged(velomira::model::SimulationState newState);
    void currentRoadSurfaceChanged(velomira::model::RoadSurface roadSurface);
    void currentSlopeChanged(double slope);
    void currentCrrChanged(velomira::model::crr crr);
    void usingVirtualSpeedChanged(bool usingVirtualSpeed);
    void warmUpStarted();
    void warmUpFinished();
    void waitingForVideo();
    void waitingForStart();
    void rideStarted();
    void rideFinished(bool riddenToEnd);
    void coolingDownStarted();
    void activityFinished();
    void intervalMarked();
    void startFinishPassed();

private:
    struct FixedStepResult
    {
        bool stepped = false;
        bool moving = false;
        double speed = 0.0;
        double distance = 0.0;
        double slope = 0.0;
        crr rollingResistance;
    };

    void advance();
    void settle(TimestampType now);
    TimestampType nextRestingTick(TimestampType now) const;
    void scheduleTimer();
    void wake();
    std::chrono::microseconds restedSinceLastTick() const;
    void onRideSelected();
    void updateCyclist(std::chrono::microseconds dt, TimestampType now);
    FixedStepResult callSpeedCalculationWithFixedTimeStep(std::chrono::microseconds dt);
    void increaseDistanceOnTrackForCyclist(double covered);
    void updateCurrentRoadSection();
    void enterWaitingForCoolingDown();
    void noteActivity();
    void initiateWarmingUp();
    void initiateRide();
    void setState(SimulationState newState);

    SimulationConfig m_config;
    SimulationState m_state = SimulationState::INITIAL;
    bool m_videoReady = false;
    const bool m_startOnCadence;
    std::chrono::microseconds m_totalRideDuration{0};
    std::chrono::microseconds m_warmUpDuration{0};
    std::chrono::microseconds m_lapTime{0};
    std::chrono::microseconds m_finishTime{0};
    TimestampType m_lastTick{};
    std::chrono::microseconds m_stepAccumulator{0};
    std::chrono::milliseconds m_idleMs{0};
    TimestampType m_lastActivity{};
    bool m_receivedPowerData = false;
    // The last physics step left the rider stopped and nothing has changed
    // since: the steps to come would leave it stopped too.
    bool m_standing = false;
    bool m_resting = false;
    bool m_keepTicking = false;
    TimestampType m_restingUntil{};
    QTimer* m_timer = nullptr; // null when the owner drives the steps
    Cyclist& m_cyclist;
    RideStartModel m_startModel;
    Clock m_clock;
    RealLifeVideo m_ride;
    Course m_course;
    // What makes a ride valid never changes in its data block, and the tick
    // is too hot to ask again every 20 ms.
    const bool m_rideValid;
    RoadSectionLookup m_sections;
    SectionEntry m_currentSection;
};

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::SimulationState)
Q_DECLARE_METATYPE(velomira::model::ActivityPhase)
Q_DECLARE_METATYPE(velomira::model::Simulation::SimulationConfig)
