/*
 * Carries the figures of one ride to QML as finished texts, flags and lists. The constructor takes
 * the ride part, the rider's FTP and weight, and the private compute helpers return nothing, so
 * what they work out has to land in the members. The properties are CONSTANT and most read a
 * member directly, with no change signal. A figure must therefore be in place before QML first
 * reads it, and another ride needs another object.
 */
#pragma once

#include "model/activityfile.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velomira::generalgui {
// A forward declaration is enough, because the class holds just a pointer to the printer. Code
// that calls the printer has to include its header itself.
class QuantityPrinter;
}

namespace velomira::ridudegui {

// The figures of a finished ride as the end-of-ride dialog shows them,
// worked out once from the ride part of the activity.
class PostRideSummary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The end-of-ride dialog's back-end makes the summary")
    Q_PROPERTY(QString distanceText MEMBER m_distanceText CONSTANT)
    Q_PROPERTY(QString durationText MEMBER m_durationText CONSTANT)
    Q_PROPERTY(QString avgSpeedText MEMBER m_avgSpeedText CONSTANT)
    Q_PROPERTY(QString maxSpeedText MEMBER m_maxSpeedText CONSTANT)
    Q_PROPERTY(QString elevationGainText MEMBER m_elevationGainText CONSTANT)
    Q_PROPERTY(QString elevationLossText MEMBER m_elevationLossText CONSTANT)
    Q_PROPERTY(QString avgPowerText MEMBER m_avgPowerText CONSTANT)
    Q_PROPERTY(QString maxPowerText MEMBER m_maxPowerText CONSTANT)
    Q_PROPERTY(QString avgWkgText MEMBER m_avgWkgText CONSTANT)
    Q_PROPERTY(QString percentFtpText MEMBER m_percentFtpText CONSTANT)
    Q_PROPERTY(QString avgHeartRateText MEMBER m_avgHeartRateText CONSTANT)
    Q_PROPERTY(QString maxHeartRateText MEMBER m_maxHeartRateText CONSTANT)
    Q_PROPERTY(QString avgCadenceText MEMBER m_avgCadenceText CONSTANT)
    Q_PROPERTY(QString maxCadenceText MEMBER m_maxCadenceText CONSTANT)
    Q_PROPERTY(QString avgBalanceText MEMBER m_avgBalanceText CONSTANT)
    Q_PROPERTY(QString ringsText MEMBER m_ringsText CONSTANT)
    Q_PROPERTY(QString ringsTierText MEMBER m_ringsTierText CONSTANT)
    Q_PROPERTY(QString ringsColor MEMBER m_ringsColor CONSTANT)
    Q_PROPERTY(QString ringsTextColor MEMBER m_ringsTextColor CONSTANT)
    Q_PROPERTY(bool hasRings MEMBER m_hasRings CONSTANT)
    // The Rings the ride earned, which the word beside the figure counts.
    Q_PROPERTY(int rings MEMBER m_rings CONSTANT)
    Q_PROPERTY(QString caloriesText MEMBER m_caloriesText CONSTANT)
    Q_PROPERTY(QString workText MEMBER m_workText CONSTANT)
    Q_PROPERTY(QString normalizedPowerText MEMBER m_normalizedPowerText CONSTANT)
    Q_PROPERTY(QString intensityFactorText MEMBER m_intensityFactorText CONSTANT)
    Q_PROPERTY(QString tssText MEMBER m_tssText CONSTANT)
    Q_PROPERTY(QVariantList peakPowers MEMBER m_peakPowers CONSTANT)
    Q_PROPERTY(QVariantList powerZones MEMBER m_powerZones CONSTANT)
    Q_PROPERTY(bool hasPower MEMBER m_hasPower CONSTANT)
    Q_PROPERTY(bool hasHeartRate MEMBER m_hasHeartRate CONSTANT)
    Q_PROPERTY(bool hasCadence MEMBER m_hasCadence CONSTANT)
    Q_PROPERTY(bool hasBalance MEMBER m_hasBalance CONSTANT)
    Q_PROPERTY(bool hasTrainingLoad MEMBER m_hasTrainingLoad CONSTANT)
    Q_PROPERTY(bool hasPeakPower READ hasPeakPower CONSTANT)
    Q_PROPERTY(bool hasPowerZones READ hasPowerZones CONSTANT)

public:
    // ridePart is the activity without warm-up and cool-down.
    PostRideSummary(const velomira::model::ActivityFile& ridePart, int ftp, double riderWeightKg,
                    QObject* parent = nullptr);

    // These getters serve C++ callers. The matching properties are declared with MEMBER and read
    // the fields themselves, so logic added to one of these getters would not reach QML.
    QString distanceText() const { return m_distanceText; }
    // Shares its name with the static overload that formats a number of seconds. This one takes no
    // argument and returns the text already stored.
    QString durationText() const { return m_durationText; }
    QString avgSpeedText() const { return m_avgSpeedText; }
    QString maxSpeedText() const { return m_maxSpeedText; }
    QString elevationGainText() const { return m_elevationGainText; }
    QString elevationLossText() const { return m_elevationLossText; }
    QString avgPowerText() const { return m_avgPowerText; }
    QString maxPowerText() const { return m_maxPowerText; }
    QString avgWkgText() const { return m_avgWkgText; }
    QString percentFtpText() const { return m_percentFtpText; }
    QString avgHeartRateText() const { return m_avgHeartRateText; }
    QString maxHeartRateText() const { return m_maxHeartRateText; }
    QString avgCadenceText() const { return m_avgCadenceText; }
    QString maxCadenceText() const { return m_maxCadenceText; }
    QString avgBalanceText() const { return m_avgBalanceText; }
    QString ringsText() const { return m_ringsText; }
    QString ringsTierText() const { return m_ringsTierText; }
    QString ringsColor() const { return m_ringsColor; }
    bool hasRings() const { return m_hasRings; }
    QString caloriesText() const { return m_caloriesText; }
    QString workText() const { return m_workText; }
    QString normalizedPowerText() const { return m_normalizedPowerText; }
    QString intensityFactorText() const { return m_intensityFactorText; }
    QString tssText() const { return m_tssText; }
    QVariantList peakPowers() const { return m_peakPowers; }
    QVariantList powerZones() const { return m_powerZones; }
    bool hasPower() const { return m_hasPower; }
    bool hasHeartRate() const { return m_hasHeartRate; }
    bool hasCadence() const { return m_hasCadence; }
    bool hasBalance() const { return m_hasBalance; }
    bool hasTrainingLoad() const { return m_hasTrainingLoad; }
    // Worked out from the list instead of kept as a flag, so the answer and the list cannot
    // disagree: an empty list gives false, one entry gives true. The property uses READ for this
    // reason, as there is no member to bind to.
    bool hasPeakPower() const { return !m_peakPowers.isEmpty(); }
    // Follows the same rule as hasPeakPower: the zones count as present as soon as the list has an
    // entry.
    bool hasPowerZones() const { return !m_powerZones.isEmpty(); }

    // "m:ss" under an hour, "h:mm:ss" from an hour on.
    static QString durationText(qint64 seconds);

private:
    // The duration comes in milliseconds here, while the static durationText takes seconds. A
    // value passed from one to the other has to be divided by 1000: 90000 ms are 90 s, or "1:30".
    void computeRings(double distance, double gain, double loss, qint64 durationMs);
    // FTP is handed in because the class keeps no copy of it. The same holds for
    // computePowerZones, so neither can be run again later from the members alone.
    void computeTrainingLoad(const std::vector<velomira::model::ActivitySample>& samples, int ftp, qint64 durationMs);
    void computePeakPowers(const std::vector<velomira::model::ActivitySample>& samples);
    void computePowerZones(const std::vector<velomira::model::ActivitySample>& samples, int ftp);

    // Null until the constructor sets it, so nothing may format a quantity through it before that.
    velomira::generalgui::QuantityPrinter* m_printer = nullptr;
    QString m_distanceText;
    QString m_durationText;
    QString m_avgSpeedText;
    QString m_maxSpeedText;
    QString m_elevationGainText;
    QString m_elevationLossText;
    QString m_avgPowerText;
    QString m_maxPowerText;
    QString m_avgWkgText;
    QString m_percentFtpText;
    QString m_avgHeartRateText;
    QString m_maxHeartRateText;
    QString m_avgCadenceText;
    QString m_maxCadenceText;
    QString m_avgBalanceText;
    QString m_ringsText;
    QString m_ringsTierText;
    QString m_ringsColor;
    QString m_ringsTextColor;
    // The flags start as false and the texts as empty. A figure that is never worked out thus
    // reads as absent and not as a zero.
    bool m_hasRings = false;
    int m_rings = 0;
    QString m_caloriesText;
    QString m_workText;
    QString m_normalizedPowerText;
    QString m_intensityFactorText;
    QString m_tssText;
    // Both lists start empty, which hasPeakPower and hasPowerZones report as having nothing to
    // show.
    QVariantList m_peakPowers;
    QVariantList m_powerZones;
    bool m_hasPower = false;
    bool m_hasHeartRate = false;
    bool m_hasCadence = false;
    bool m_hasBalance = false;
    bool m_hasTrainingLoad = false;
};

} // namespace velomira::ridudegui
