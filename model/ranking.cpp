/*
 * Builds the lines of the race standings and the ranking that holds them. Four named factories
 * cover the combinations of with or without a ranking number and with or without differences, and
 * all of them go through one private constructor. A missing number becomes -1 and missing
 * differences become empty optionals, so readers can tell them from a real zero.
 */
#include "model/ranking.h"

#include <utility>

namespace velomira::model {

// Stores what it is given without checks; keeping the two differences both set or both empty is up
// to the factories.
RankingLine::RankingLine(int rankingNr, double distance, double speed, const Competitor& competitor,
                         int power, std::optional<double> distanceDifference,
                         std::optional<std::chrono::microseconds> timeDifference)
    : m_rankingNr(rankingNr), m_distance(distance), m_speed(speed), m_competitor(competitor),
      m_power(power), m_distanceDifference(distanceDifference), m_timeDifference(timeDifference)
{
}

RankingLine RankingLine::createWithTimeDifferenceAndRankingNr(int rankingNr, const Competitor& competitor,
                                                              std::chrono::microseconds timeDifference,
                                                              double distanceDifference,
                                                              double distance, double speed, int power)
{
    return RankingLine(rankingNr, distance, speed, competitor, power, distanceDifference, timeDifference);
}

// Distance difference comes before distance here, and both are doubles, so the compiler will not
// notice a swap.
RankingLine RankingLine::createWithTimeDifferenceWithoutRankingNr(const Competitor& competitor,
                                                                  std::chrono::microseconds timeDifference,
                                                                  double distanceDifference,
                                                                  double distance, double speed,
                                                                  int power)
{
    return RankingLine(-1, distance, speed, competitor, power, distanceDifference, timeDifference);
}

RankingLine RankingLine::createWithoutTimeDifferenceWithRankingNr(int rankingNr,
                                                                  const Competitor& competitor,
                                                                  double distance, double speed,
                                                                  int power)
{
    return RankingLine(rankingNr, distance, speed, competitor, power, std::nullopt, std::nullopt);
}

RankingLine RankingLine::createWithoutTimeDifferenceWithoutRankingNr(const Competitor& competitor,
                                                                     double distance, double speed,
                                                                     int power)
{
    return RankingLine(-1, distance, speed, competitor, power, std::nullopt, std::nullopt);
}

double RankingLine::wattPerKg() const
{
    // Keeps a zero or tiny weight out of the division. A rider of 70 kg at 280 W gets 4.
    if (m_competitor.weightInKg() < 1.0)
        return -1.0;
    return m_power / m_competitor.weightInKg();
}

// Takes the lines by value and moves them in, so a caller that passes a temporary avoids copying
// the list. Their order is kept and nothing is sorted here.
Ranking::Ranking(const Competitor& thisRider, std::vector<RankingLine> lines)
    : m_thisRider(thisRider), m_lines(std::move(lines))
{
}

} // namespace velomira::model
