/*
 * Holds the race standings as plain values: a ranking owns the rider and a list of lines, and each
 * line owns its competitor and figures. Filled lines come from the named factories and offer no
 * setters, so a changed standing means building new ones. Both types are declared to Qt's
 * meta-type system so they can travel in a QVariant.
 */
#pragma once

#include "model/competitor.h"

#include <QMetaType>

#include <chrono>
#include <optional>
#include <vector>

namespace velomira::model {

// One line of the race standings. Lines with a time difference to the
// reference competitor also carry the distance difference.
class RankingLine
{
public:
    // The factories name the combination because a bare constructor call would not show which
    // figures are absent.
    static RankingLine createWithTimeDifferenceAndRankingNr(int rankingNr, const Competitor& competitor,
                                                            std::chrono::microseconds timeDifference,
                                                            double distanceDifference, double distance,
                                                            double speed, int power);
    static RankingLine createWithTimeDifferenceWithoutRankingNr(const Competitor& competitor,
                                                                std::chrono::microseconds timeDifference,
                                                                double distanceDifference,
                                                                double distance, double speed, int power);
    static RankingLine createWithoutTimeDifferenceWithRankingNr(int rankingNr, const Competitor& competitor,
                                                                double distance, double speed, int power);
    static RankingLine createWithoutTimeDifferenceWithoutRankingNr(const Competitor& competitor,
                                                                   double distance, double speed,
                                                                   int power);

    // Public because Q_DECLARE_METATYPE needs a default constructor; the line then has no ranking
    // number and no differences.
    RankingLine() = default;

    int rankingNr() const { return m_rankingNr; }
    double distance() const { return m_distance; }
    double speed() const { return m_speed; }
    const Competitor& competitor() const { return m_competitor; }
    int power() const { return m_power; }
    std::optional<double> distanceDifference() const { return m_distanceDifference; }
    std::optional<std::chrono::microseconds> timeDifference() const { return m_timeDifference; }

    // Ask this before reading either difference: a gap of zero is a real value, while an empty
    // optional means none was given.
    bool hasTimeDifference() const { return m_timeDifference.has_value(); }
    // Depends on the competitor alone, so a line without a ranking number can still be valid.
    bool isValid() const { return m_competitor.isValid(); }
    // -1 while the competitor's weight is unknown (below 1 kg).
    double wattPerKg() const;

private:
    // Private so that code outside the class cannot set one difference without the other.
    RankingLine(int rankingNr, double distance, double speed, const Competitor& competitor, int power,
                std::optional<double> distanceDifference,
                std::optional<std::chrono::microseconds> timeDifference);

    // -1 means no ranking number, the same value the factories without a number pass.
    int m_rankingNr = -1;
    double m_distance = 0.0;
    double m_speed = 0.0;
    Competitor m_competitor;
    int m_power = 0;
    std::optional<double> m_distanceDifference;
    std::optional<std::chrono::microseconds> m_timeDifference;
};

// The race standings: the rider and the lines in the order the race made them.
class Ranking
{
public:
    Ranking() = default;
    Ranking(const Competitor& thisRider, std::vector<RankingLine> lines);

    // Returns a reference into this object, as competitorRanking does, so it must not outlive the
    // ranking.
    const Competitor& thisRider() const { return m_thisRider; }
    const std::vector<RankingLine>& competitorRanking() const { return m_lines; }

private:
    Competitor m_thisRider;
    std::vector<RankingLine> m_lines;
};

} // namespace velomira::model

// Has to stand outside the namespace, because the macro specialises a template of Qt's global
// namespace.
Q_DECLARE_METATYPE(velomira::model::RankingLine)
Q_DECLARE_METATYPE(velomira::model::Ranking)
