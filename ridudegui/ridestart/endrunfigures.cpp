/*
 * Turns a finished PostRideSummary into rows of ready, translated texts. The summary supplies
 * whole value texts such as "184 W", and splitValueText takes them apart so that number and unit
 * can be drawn in different sizes. The cadence is shared between bigNumbers and details: their
 * conditions must change together, or the figure shows twice or not at all. bestEfforts relies on
 * the key names and the short window labels that PostRideSummary::computePeakPowers writes.
 */
#include "ridudegui/ridestart/endrunfigures.h"

#include "ridudegui/ridestart/postridesummary.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

namespace velomira::ridudegui::endrun {

namespace {

// The view's own words: they keep the translation context of the view's file.
QString viewText(const char* text)
{
    // Looked up at each call, so rows built after a language change use the new language; a text
    // without a translation comes back as it was passed.
    return QCoreApplication::translate("EndRunDialog", text);
}

QVariantMap bigNumber(const QString& label, const QString& value, const QString& subLine)
{
    const ValueParts parts = splitValueText(value);
    return {{QStringLiteral("label"), label},
            {QStringLiteral("number"), parts.number},
            {QStringLiteral("unit"), parts.unit},
            {QStringLiteral("subLine"), subLine}};
}

QVariantMap detail(const QString& label, const QString& value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// "80 %" of FTP reads "80% of FTP"; with the watts per kilogram beside it.
QString averagePowerSubLine(const PostRideSummary& summary)
{
    // Either part may be missing, for example when the summary had no FTP or no rider weight to
    // work with. Joining a list puts the dot only between two parts, so "80% of FTP · 2.7 W/kg"
    // shrinks to one part or to nothing.
    QStringList parts;
    if (!summary.percentFtpText().isEmpty()) {
        QString percent = summary.percentFtpText();
        const qsizetype blank = percent.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            percent.remove(blank, 1);
        parts << viewText("%1 of FTP").arg(percent);
    }
    if (!summary.avgWkgText().isEmpty())
        parts << summary.avgWkgText();
    return parts.join(QStringLiteral(" · "));
}

} // namespace

ValueParts splitValueText(const QString& text)
{
    // Searching from the end steps over the separators inside a number: "32.4 km/h" stops at the 4
    // (index 3), the blank is skipped and the unit starts at index 5. An empty text starts at -1
    // and never enters the loop.
    qsizetype lastDigit = text.size() - 1;
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    while (lastDigit >= 0 && !isDigit(text.at(lastDigit)))
        --lastDigit;
    // Without any digit there is nothing to enlarge separately, so the whole text counts as the
    // number.
    if (lastDigit < 0)
        return {text, {}};
    qsizetype unitStart = lastDigit + 1;
    while (unitStart < text.size() && text.at(unitStart).isSpace())
        ++unitStart;
    // A padded figure's leading blanks would only push the number aside.
    const QString number = text.left(lastDigit + 1).trimmed();
    // Without a unit, a text ending in its digit is returned trimmed; one that has white space
    // after the digit is returned untouched, blanks included.
    if (unitStart == text.size())
        return {lastDigit + 1 == text.size() ? number : text, {}};
    return {number, text.mid(unitStart)};
}

QString spelledOutWindow(const QString& label)
{
    // Both patterns want a digit right before the final letter, so a word that merely ends in s or
    // m is not rewritten. Being static, they are compiled once.
    static const QRegularExpression seconds(QStringLiteral("^(.*\\d)s$"));
    static const QRegularExpression minutes(QStringLiteral("^(.*\\d)m$"));
    if (const QRegularExpressionMatch match = seconds.match(label); match.hasMatch())
        return viewText("%1 s").arg(match.captured(1));
    if (const QRegularExpressionMatch match = minutes.match(label); match.hasMatch())
        return viewText("%1 min").arg(match.captured(1));
    return label;
}

QVariantList bigNumbers(const PostRideSummary& summary)
{
    QVariantList rows;
    rows << bigNumber(viewText("Time"), summary.durationText(), viewText("%1 average").arg(summary.avgSpeedText()));
    rows << bigNumber(viewText("Distance"), summary.distanceText(), viewText("max %1").arg(summary.maxSpeedText()));
    rows << bigNumber(viewText("Climbing"), summary.elevationGainText(),
                      viewText("↓ %1").arg(summary.elevationLossText()));
    if (summary.hasPower())
        rows << bigNumber(viewText("Average power"), summary.avgPowerText(), averagePowerSubLine(summary));
    if (summary.hasHeartRate())
        rows << bigNumber(viewText("Heart rate"), summary.avgHeartRateText(),
                          viewText("max %1").arg(summary.maxHeartRateText()));
    else if (summary.hasCadence())
        rows << bigNumber(viewText("Cadence"), summary.avgCadenceText(),
                          viewText("max %1").arg(summary.maxCadenceText()));
    return rows;
}

QVariantList details(const PostRideSummary& summary)
{
    QVariantList rows;
    if (summary.hasPower())
        rows << detail(viewText("Max power"), summary.maxPowerText());
    // Without heart rate the cadence is a big number already.
    if (summary.hasHeartRate() && summary.hasCadence())
        rows << detail(viewText("Cadence"),
                       viewText("%1 (max %2)").arg(summary.avgCadenceText(), summary.maxCadenceText()));
    if (summary.hasBalance())
        rows << detail(viewText("Balance L / R"), summary.avgBalanceText());
    // The training load has its own flag because it needs an FTP and a ride of at least a second
    // as well as power.
    if (summary.hasTrainingLoad()) {
        rows << detail(viewText("Norm. power"), summary.normalizedPowerText());
        rows << detail(viewText("Intensity"), summary.intensityFactorText());
        rows << detail(viewText("TSS"), summary.tssText());
    }
    // Power is tested a second time only to keep work and calories at the end, below the training
    // load.
    if (summary.hasPower()) {
        rows << detail(viewText("Work"), summary.workText());
        rows << detail(viewText("Calories"), summary.caloriesText());
    }
    return rows;
}

QVariantList bestEfforts(const PostRideSummary& summary)
{
    QVariantList rows;
    // A peak of label "5s" and value "612 W" becomes "Best 5 s", "612" and "W". The summary's
    // order is kept, shortest window first; a ride without power has no peaks and gives an empty
    // list.
    for (const QVariant& peak : summary.peakPowers()) {
        const QVariantMap row = peak.toMap();
        const ValueParts parts = splitValueText(row.value(QStringLiteral("valueText")).toString());
        rows << QVariantMap{{QStringLiteral("label"),
                             viewText("Best %1").arg(spelledOutWindow(row.value(QStringLiteral("label")).toString()))},
                            {QStringLiteral("number"), parts.number},
                            {QStringLiteral("unit"), parts.unit}};
    }
    return rows;
}

} // namespace velomira::ridudegui::endrun
