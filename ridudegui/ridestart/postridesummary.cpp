/*
 * Computes the figures of a finished ride once, in the constructor, and keeps them as formatted
 * texts and rows. Totals and averages come from the activity file; peak powers, power zones,
 * balance and training load are worked out from its samples. The has-flags tell readers which
 * groups were measured, and m_hasPower must be set before the constructor uses it to decide on
 * peaks and zones. walkWindow is the shared moving average behind both the normalized power and
 * the peaks.
 */
#include "ridudegui/ridestart/postridesummary.h"

#include "generalgui/quantityprinter.h"
#include "model/averagespeed.h"
#include "model/powerzone.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <deque>
#include <limits>

using velomira::generalgui::QuantityPrinter;
using velomira::model::ActivitySample;
namespace quantities = velomira::model::quantities;

namespace velomira::ridudegui {

namespace {

// The averages of a moving window ending at each sample, with how long the
// window spans at that sample.
template<typename Visit>
void walkWindow(const std::vector<ActivitySample>& samples, qint64 windowMs, Visit visit)
{
    // The running sum makes this one pass, whatever the window's length. Samples must come in time
    // order, since old ones are dropped only from the front. The average is per sample, not
    // weighted by time.
    std::deque<std::pair<qint64, int>> window;
    double sum = 0.0;
    for (const ActivitySample& sample : samples) {
        const qint64 now = sample.time().count();
        window.emplace_back(now, sample.power());
        sum += sample.power();
        // A sample exactly windowMs old stays in. With one sample a second, a 5000 ms window
        // therefore holds six samples and spans 5000 ms.
        while (!window.empty() && window.front().first < now - windowMs) {
            sum -= window.front().second;
            window.pop_front();
        }
        if (!window.empty())
            visit(sum / double(window.size()), now - window.front().first);
    }
}

int roundHalfAway(double value)
{
    // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::round(value));
}

} // namespace

QString PostRideSummary::durationText(qint64 seconds)
{
    return QuantityPrinter::formatClock(seconds);
}

PostRideSummary::PostRideSummary(const velomira::model::ActivityFile& ridePart, int ftp, double riderWeightKg,
                                 QObject* parent)
    : QObject(parent)
    , m_printer(new QuantityPrinter(this))
{
    const std::vector<ActivitySample> samples = ridePart.samples().toVector();
    const qint64 durationMs = ridePart.totalDuration();
    const qint64 seconds = durationMs / 1000;
    const bool realDuration = durationMs >= 1000;
    const double distance = ridePart.totalDistance();
    const int avgPower = ridePart.averagePower();
    const int maxPower = ridePart.maximumPower();

    // Either figure is enough, as an average in whole units can be 0 although the ride has a
    // maximum.
    m_hasPower = avgPower > 0 || maxPower > 0;
    m_hasHeartRate = ridePart.averageHeartRate() > 0 || ridePart.maximumHeartRate() > 0;
    m_hasCadence = ridePart.averageCadence() > 0 || ridePart.maximumCadence() > 0;

    m_distanceText = QStringLiteral("%1 %2").arg(
        m_printer->printDistance(distance, QuantityPrinter::LowPrecision, 5),
        m_printer->unitString(quantities::Distance, QuantityPrinter::LowPrecision, 0));
    m_durationText = durationText(seconds);

    const QString speedUnit = m_printer->unitString(quantities::Speed, QuantityPrinter::LowPrecision, 0);
    double maxSpeed = 0.0;
    for (const ActivitySample& sample : samples)
        maxSpeed = std::max(maxSpeed, sample.speed());
    // Below a full second the average speed is given as 0 rather than worked out from next to no
    // time.
    const double avgSpeed = realDuration ? velomira::model::averageSpeed(distance, durationMs) : 0.0;
    m_avgSpeedText = QStringLiteral("%1 %2").arg(m_printer->printSpeed(avgSpeed, 1), speedUnit);
    m_maxSpeedText = QStringLiteral("%1 %2").arg(m_printer->printSpeed(maxSpeed, 1), speedUnit);

    const double gain = ridePart.elevationGain();
    const double loss = ridePart.elevationLoss();
    m_elevationGainText = QStringLiteral("%1 %2").arg(
        m_printer->print(gain, quantities::Altitude, QuantityPrinter::LowPrecision, 5), m_printer->unitForAltitude());
    m_elevationLossText = QStringLiteral("%1 %2").arg(
        m_printer->print(loss, quantities::Altitude, QuantityPrinter::LowPrecision, 5), m_printer->unitForAltitude());

    computeRings(distance, gain, loss, durationMs);

    const auto withUnit = [this](int value, quantities::Quantity quantity) {
        return QStringLiteral("%1 %2").arg(value).arg(m_printer->unitString(quantity, QuantityPrinter::LowPrecision, 0));
    };
    m_avgPowerText = withUnit(avgPower, quantities::Power);
    m_maxPowerText = withUnit(maxPower, quantities::Power);
    m_avgHeartRateText = withUnit(ridePart.averageHeartRate(), quantities::HeartRate);
    m_maxHeartRateText = withUnit(ridePart.maximumHeartRate(), quantities::HeartRate);
    m_avgCadenceText = withUnit(ridePart.averageCadence(), quantities::Cadence);
    m_maxCadenceText = withUnit(ridePart.maximumCadence(), quantities::Cadence);

    double balanceSum = 0.0;
    int balanceCount = 0;
    for (const ActivitySample& sample : samples) {
        // Only values from 0 to 100 can be a percentage; samples outside that range are left out
        // of both sum and count.
        if (sample.pedalBalance() >= 0 && sample.pedalBalance() <= 100) {
            balanceSum += sample.pedalBalance();
            ++balanceCount;
        }
    }
    m_hasBalance = balanceCount > 0;
    if (m_hasBalance) {
        // The right side is derived from the rounded left, so the two add up to 100: an average of
        // 49.6 reads 50 and 50.
        const int left = roundHalfAway(balanceSum / balanceCount);
        m_avgBalanceText = QStringLiteral("%1%  /  %2%").arg(left).arg(100 - left);
    }

    // These two texts stay empty when a divisor is missing, and averagePowerSubLine leaves out
    // empty parts. At 200 W, 75 kg and an FTP of 250 they read "2.7 W/kg" and "80 %".
    if (avgPower > 0 && riderWeightKg > 0)
        m_avgWkgText = QStringLiteral("%1 W/kg").arg(avgPower / riderWeightKg, 0, 'f', 1);
    if (avgPower > 0 && ftp > 0)
        m_percentFtpText = QStringLiteral("%1 %").arg(roundHalfAway(avgPower * 100.0 / ftp));

    // Watts times seconds are joules: 3600 s at 200 W is 720 kJ. The same number serves as
    // kilocalories, because a kilocalorie is about 4.2 kJ and the body turns roughly a quarter of
    // its energy into pedalling.
    const int work = roundHalfAway(double(seconds) * avgPower / 1000.0);
    m_workText = QStringLiteral("%1 kJ").arg(work);
    m_caloriesText = QStringLiteral("%1 kcal").arg(work);

    computeTrainingLoad(samples, ftp, durationMs);
    if (m_hasPower) {
        computePeakPowers(samples);
        computePowerZones(samples, ftp);
    }
}

void PostRideSummary::computeRings(double distance, double gain, double loss, qint64 durationMs)
{
    // Each 30 of climb counts as one kilometre. Descent beyond the climb is taken off at the same
    // rate, but never below half the distance. 40 km with 600 up and 600 down scores 60; 20 km
    // with 900 down and no climb scores 10, not -10.
    const double km = std::max(0.0, distance / 1000.0);
    const double climb = std::max(0.0, gain);
    const double base = km + climb / 30.0;
    // Whole seconds are used, so the test for at least 1000 ms below also keeps this from being 0
    // when it divides.
    const double hours = double(durationMs / 1000) / 3600.0;
    double score = 0.0;
    // Faster than anyone rides: the figures cannot be trusted.
    if (!(durationMs >= 1000 && base / hours > 100.0))
        score = std::max(km * 0.5, base - std::max(0.0, loss - climb) / 30.0);
    // An implausible or tiny ride rounds to 0 and returns early, leaving the text, tier and
    // colours unset.
    const double figure = std::nearbyint(score);
    m_hasRings = figure > 0;
    if (!m_hasRings)
        return;
    // Capped before the conversion, since a double beyond the int range must not be cast to int.
    m_rings = int(std::min(figure, double(std::numeric_limits<int>::max())));
    m_ringsText = QStringLiteral("+%1").arg(QLocale().toString(qint64(figure)));
    struct Tier
    {
        double below;
        const char* name;
        const char* colour;
        const char* textColour;
    };
    // Ordered by rising limit, because the first match wins. A score of exactly 60 is not below 60
    // and so counts as a huge ride; the infinite limit catches every finite score above the
    // others.
    static const Tier tiers[] = {{25, QT_TRANSLATE_NOOP("StravaDescription", "Short ride"), "lightgreen", "#2a5a2a"},
                                 {40, QT_TRANSLATE_NOOP("StravaDescription", "Solid ride"), "gold", "#5a4a00"},
                                 {60, QT_TRANSLATE_NOOP("StravaDescription", "Big ride"), "orange", "#5a2a00"},
                                 {90, QT_TRANSLATE_NOOP("StravaDescription", "Huge ride"), "orangered", "#fff"},
                                 {INFINITY, QT_TRANSLATE_NOOP("StravaDescription", "Epic ride"), "mediumpurple", "#fff"}};
    for (const Tier& tier : tiers) {
        if (score < tier.below) {
            m_ringsTierText = QCoreApplication::translate("StravaDescription", tier.name);
            m_ringsColor = QString::fromLatin1(tier.colour);
            m_ringsTextColor = QString::fromLatin1(tier.textColour);
            return;
        }
    }
}

void PostRideSummary::computeTrainingLoad(const std::vector<ActivitySample>& samples, int ftp, qint64 durationMs)
{
    // Normalized power: the fourth root of the mean fourth power of the 30-second averages, which
    // lets hard stretches weigh more than easy ones. The first samples count too, with windows not
    // yet full.
    double fourthPowers = 0.0;
    int count = 0;
    walkWindow(samples, 30000, [&](double average, qint64) {
        fourthPowers += std::pow(average, 4);
        ++count;
    });
    const double normalized = count > 0 ? std::pow(fourthPowers / count, 0.25) : 0.0;
    m_hasTrainingLoad = !samples.empty() && ftp > 0 && durationMs >= 1000 && normalized > 0;
    if (!m_hasTrainingLoad)
        return;
    const qint64 seconds = durationMs / 1000;
    const double intensity = normalized / ftp;
    // One hour at FTP gives 100. With an FTP of 250, an hour at a normalized 200 W has intensity
    // 0.80 and a score of 64.
    const double tss = normalized * double(seconds) * intensity / (ftp * 3600.0) * 100.0;
    m_normalizedPowerText = QStringLiteral("%1 %2").arg(int(normalized + 0.5)).arg(
        m_printer->unitString(quantities::Power, QuantityPrinter::LowPrecision, 0));
    m_intensityFactorText = QString::number(intensity, 'f', 2);
    m_tssText = QString::number(roundHalfAway(tss));
}

void PostRideSummary::computePeakPowers(const std::vector<ActivitySample>& samples)
{
    // These short labels are read again by spelledOutWindow, which expects a number followed
    // directly by s or m.
    static const std::pair<const char*, qint64> durations[] = {
        {"5s", 5000}, {"30s", 30000}, {"1m", 60000}, {"5m", 300000}, {"20m", 1200000}};
    QList<std::pair<QString, double>> bests;
    for (const auto& [label, windowMs] : durations) {
        double best = 0.0;
        walkWindow(samples, windowMs, [&, windowMs = windowMs](double average, qint64 span) {
            // The window must be nearly full, or the first seconds of a ride could pass as its
            // best 20 minutes. The 1500 ms of slack allow for sample spacing: the 5-second best
            // needs a span of at least 3500 ms. A three-minute ride gets no 5m or 20m row.
            if (span >= windowMs - 1500)
                best = std::max(best, average);
        });
        if (best > 0)
            bests.append({QString::fromLatin1(label), best});
    }
    // The fractions are relative to the highest peak, which gets 1.0.
    double largest = 0.0;
    for (const auto& entry : bests)
        largest = std::max(largest, entry.second);
    const QString unit = m_printer->unitString(quantities::Power, QuantityPrinter::LowPrecision, 0);
    for (const auto& [label, best] : bests)
        m_peakPowers << QVariantMap{{QStringLiteral("label"), label},
                                    {QStringLiteral("valueText"), QStringLiteral("%1 %2").arg(int(best + 0.5)).arg(unit)},
                                    {QStringLiteral("fraction"), largest > 0 ? best / largest : 0.0}};
}

void PostRideSummary::computePowerZones(const std::vector<ActivitySample>& samples, int ftp)
{
    if (ftp <= 0 || samples.size() < 2)
        return;
    const std::vector<velomira::model::PowerZone> zones = velomira::model::PowerZone::zonesForFtp(ftp);
    std::vector<qint64> zoneMs(zones.size(), 0);
    // The first zone whose upper bound reaches the power takes it, so a bound belongs to the lower
    // zone. The last zone's bound is never asked: it takes whatever is left.
    const auto zoneOf = [&zones](int power) {
        for (size_t z = 0; z + 1 < zones.size(); ++z)
            if (zones[z].upperBound() >= power)
                return z;
        return zones.size() - 1;
    };
    // The time up to the next sample goes to the zone of the earlier one, so the last sample adds
    // nothing. Gaps of 10 seconds or more are treated as breaks, and steps of no or negative time
    // are skipped.
    for (size_t k = 0; k + 1 < samples.size(); ++k) {
        const qint64 gap = samples[k + 1].time().count() - samples[k].time().count();
        if (gap >= 1 && gap <= 9999)
            zoneMs[zoneOf(samples[k].power())] += gap;
    }
    qint64 total = 0;
    qint64 largest = 0;
    for (qint64 ms : zoneMs) {
        total += ms;
        largest = std::max(largest, ms);
    }
    // With no time counted the list stays empty, and the percentages below never divide by zero.
    if (total <= 0)
        return;
    // Zones without time get a row too. The fraction is relative to the longest zone, the
    // percentage to the total: times of 30, 60 and 10 seconds give 0.5, 1.0 and 0.17, but 30%, 60%
    // and 10%.
    for (size_t z = 0; z < zones.size(); ++z)
        m_powerZones << QVariantMap{
            {QStringLiteral("label"), QStringLiteral("Z%1").arg(z + 1)},
            {QStringLiteral("timeText"), durationText(zoneMs[z] / 1000)},
            {QStringLiteral("fraction"), largest > 0 ? double(zoneMs[z]) / double(largest) : 0.0},
            {QStringLiteral("color"), zones[z].color().name()},
            {QStringLiteral("percentText"), QStringLiteral("%1%").arg(roundHalfAway(zoneMs[z] * 100.0 / double(total)))}};
}

} // namespace velomira::ridudegui
