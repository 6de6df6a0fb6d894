#pragma once

#include "config/usersimulationsettings.h"
#include "model/activitysample.h"
#include "model/competitor.h"
#include "model/course.h"
#include "model/livesession.h"
#include "model/ranking.h"
#include "model/raceposition.h"
#include "model/reallifevideo.h"
#include "model/ridestartmodel.h"
#include "ride/race/abstractracestate.h"
#include "ride/race/pacercreator.h"
#include "util/timestamp.h"

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

class QThread;

namespace velomira::ride {

// The race of one ride: this rider against recorded rides, live riders, a
// constant-power pacer and, on loops, the fastest-lap ghost. Lives on its own
// thread ("RaceRankingThread"): input arrives as posted events or queued
// calls, results leave as the three signals. Created without a parent; the
// thread of startRaceThread() deletes it when it finishes.
class Race : public QObject
{
    Q_OBJECT

public:
    using TimestampType = velomira::util::time::TimestampType;
    using DurationType = velomira::util::time::DurationType;

    static constexpr int THIS_RIDER_ID = 99999;
    static constexpr int FASTEST_LAP_GHOST_ID = 99998;
    static constexpr int PACER_ID = 99997;
    // The pacer never takes more physics time than this in one positions tick;
    // what is left waits for the next tick.
    static constexpr DurationType MAX_PACER_TIME_PER_TICK = std::chrono::seconds(1);

    Race(const QString& riderName, const velomira::model::RideStartModel& startModel,
         const velomira::config::UserSimulationSettings& settings, QObject* parent = nullptr);
    ~Race() override;

    // Moves the race to a new thread "RaceRankingThread" started at low
    // priority; the thread deletes the race and itself once it has finished.
    static QThread* startRaceThread(Race* race);

    const velomira::model::Competitor& thisRider() const { return m_thisRider; }
    // For the race thread and tests only.
    const AbstractRaceState& raceState() const { return *m_raceState; }
    const velomira::model::Competitor& pacer() const { return m_pacer; }

public slots:
    void setSimulationTime(velomira::util::time::TimestampType simulationTime);
    void setRiderUpdate(velomira::model::RacePosition racePosition);
    void addCompetitorUsingActivityFile(velomira::model::Competitor competitor, QString activityFilePath);
    void addCompetitorSamples(velomira::model::Competitor competitor, std::vector<velomira::model::ActivitySample> samples);
    void setLiveSamplesReceived(std::vector<velomira::model::LiveCompetitorServerSample> samples);
    void addPacer(int powerWatts);
    void removePacer();
    void updatePacerPower(int powerWatts);
    void setRaceStarted();
    void setRaceFinished();
    void addLiveCompetitor(velomira::model::Competitor competitor, std::vector<velomira::model::LiveServerSample> historicalSamples);
    void removeLiveCompetitor(velomira::model::Competitor competitor);

signals:
    void competitorUpdated(velomira::model::Competitor competitor, velomira::model::RacePosition racePosition,
                           velomira::model::RacePosition nextRacePosition);
    void rankingUpdated(velomira::model::Ranking ranking);
    void competitorRemoved(velomira::model::Competitor competitor);

protected:
    bool event(QEvent* event) override;

private slots:
    void determinePositions();
    void determineRanking();

private:
    void addCompetitorPositions(const velomira::model::Competitor& competitor, const QString& activityFilePath);
    void addCompetitorPositions(const velomira::model::Competitor& competitor,
                                const std::vector<velomira::model::ActivitySample>& samples);
    void addLiveSamples(const std::vector<velomira::model::LiveCompetitorServerSample>& samples);
    velomira::model::Competitor createPacer(int powerWatts) const;
    void initializePacer(int powerWatts);
    void doRemovePacer();
    void doUpdatePacerPower(int powerWatts);
    void updatePacer();
    velomira::model::RacePosition positionAt(TimestampType timestamp, double distance, int power, double speed) const;
    std::vector<velomira::model::RacePosition>
    recordedPositions(const std::vector<velomira::model::ActivitySample>& samples) const;

    velomira::model::RealLifeVideo m_ride;
    velomira::model::Course m_course;
    velomira::model::RideStartModel m_startModel;
    velomira::util::PacerCreator* m_pacerCreator;
    velomira::model::Competitor m_thisRider;
    velomira::model::Competitor m_pacer;
    int m_pacerBasePower = 0;
    velomira::model::RacePosition m_pacerLastPosition = velomira::model::RacePosition::INVALID_RACE_POSTION;
    DurationType m_pacerTimeRemainder{0};
    int m_pacerSlopePowerFactor = 0;
    std::unique_ptr<AbstractRaceState> m_raceState;
    TimestampType m_raceStartTime = TimestampType::max();
    TimestampType m_simulationTime;
    QTimer* m_positionsTimer;
    QTimer* m_rankingTimer;
    std::map<velomira::model::Competitor, std::vector<velomira::model::ActivitySample>> m_pendingRecordedCompetitors;
};

} // namespace velomira::ride
