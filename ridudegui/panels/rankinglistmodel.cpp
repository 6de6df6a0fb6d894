/*
 * Holds a copy of the latest ranking and turns its lines into display values when a view asks for
 * a role. setRanking stores the lines together with this rider's short name, because
 * competitorName needs both to tell equal names apart. data picks the role and leaves the longer
 * texts to the helper methods, which return an empty string when there is nothing to show.
 */
#include "ridudegui/panels/rankinglistmodel.h"

#include "generalgui/quantityprinter.h"
#include "util/texthelpers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>

#include <cmath>

namespace velomira::ridudegui {

using velomira::generalgui::QuantityPrinter;
using velomira::model::Ranking;
using velomira::model::RankingLine;

// The printer is a child of the model and is deleted with it.
RankingListModel::RankingListModel(QObject* parent)
    : QAbstractListModel(parent), m_printer(new QuantityPrinter(this))
{
}

QHash<int, QByteArray> RankingListModel::roleNames() const
{
    return {{NameRole, "name"},
            {ColorRole, "color"},
            {RankRole, "rank"},
            {WattPerKgRole, "wpkg"},
            {SpeedRole, "speed"},
            {TimeDifferenceRole, "timeDifference"},
            {DistDifferenceRole, "distDifference"},
            {ThisRiderRole, "thisRider"}};
}

int RankingListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant RankingListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= int(m_lines.size()))
        return {};
    const RankingLine& line = m_lines[std::size_t(index.row())];
    switch (role) {
    case NameRole:
        return competitorName(line);
    case ColorRole:
        return line.competitor().color();
    case RankRole:
        return line.rankingNr();
    case WattPerKgRole:
        // QString::number ignores the locale, so 3.46 gives "3.5" with a point everywhere.
        return QString::number(line.wattPerKg(), 'f', 1);
    case SpeedRole:
        return speedToText(line);
    case TimeDifferenceRole:
        return timeDifferenceToText(line);
    case DistDifferenceRole:
        return distanceDifferenceToText(line);
    case ThisRiderRole:
        return line.competitor().isThisRider();
    default:
        return {};
    }
}

void RankingListModel::setRanking(const Ranking& ranking)
{
    const std::vector<RankingLine>& lines = ranking.competitorRanking();
    const int count = int(m_lines.size());
    // An equal count keeps the rows and only refreshes their content. The check for count > 0
    // keeps index(count - 1) valid.
    if (count > 0 && int(lines.size()) == count) {
        m_lines = lines;
        // Must be set before dataChanged, since views may call data, and through it
        // competitorName, while the signal is being delivered.
        m_thisRiderShortName = ranking.thisRider().shortName();
        // The empty role list means all roles: after a change in the standings, any row may hold
        // another competitor.
        emit dataChanged(index(0), index(count - 1), {});
        return;
    }
    if (count > 0) {
        beginRemoveRows({}, 0, count - 1);
        m_lines.clear();
        endRemoveRows();
    }
    if (lines.empty())
        return;
    beginInsertRows({}, 0, int(lines.size()) - 1);
    m_lines = lines;
    // Set before endInsertRows, because views may read the new rows as soon as that call announces
    // them.
    m_thisRiderShortName = ranking.thisRider().shortName();
    endInsertRows();
}

QString RankingListModel::competitorName(const RankingLine& line) const
{
    const auto& competitor = line.competitor();
    const QString shortName = competitor.shortName();
    // The rider's own earlier rides race under the rider's name: the date tells them apart.
    const bool withDate = shortName.isEmpty()
                          || (!competitor.isThisRider() && shortName == m_thisRiderShortName);
    if (!withDate)
        return shortName.simplified();
    const QString date = QLocale::system().toString(competitor.rideDate(), QLocale::system().dateFormat(QLocale::ShortFormat));
    // Both arguments are filled in one pass, so a "%2" inside a name stays as it is. With an empty
    // short name, simplified() drops the leading space and the date stands alone.
    return QStringLiteral("%1 %2").arg(shortName, date).simplified();
}

QString RankingListModel::speedToText(const RankingLine& line) const
{
    const double speed = line.speed();
    // Written as a negated comparison so that NaN also gives an empty text; speed <= 0.0 would let
    // it through.
    if (!(speed > 0.0))
        return {};
    return QStringLiteral("%1 %2")
        .arg(m_printer->printSpeed(speed, 1), m_printer->unitString(velomira::model::quantities::Speed))
        .simplified();
}

QString RankingListModel::timeDifferenceToText(const RankingLine& line) const
{
    if (!line.isValid())
        return {};
    if (line.hasTimeDifference())
        return velomira::util::time::durationToDifferenceString(*line.timeDifference());
    // Without a time difference, the line's distance takes its place in this column, unless it is
    // zero or NaN.
    const double distance = line.distance();
    if (distance == 0.0 || std::isnan(distance))
        return {};
    return QStringLiteral("%1 %2")
        .arg(m_printer->printDistance(distance, QuantityPrinter::AdaptivePrecision, 5).simplified(),
             m_printer->unitForDistance(QuantityPrinter::AdaptivePrecision, distance));
}

QString RankingListModel::distanceDifferenceToText(const RankingLine& line) const
{
    // Lines without a time difference stay empty here, since timeDifferenceToText already shows a
    // distance for them.
    if (!line.isValid() || !line.hasTimeDifference())
        return {};
    const double difference = line.distanceDifference().value_or(0.0);
    // Differences within 0.49 of zero get no sign: -0.3 is printed as plain 0.3, while -0.6 gets a
    // "-" in front of 0.6. The printer is given the magnitude, so the sign comes only from here.
    const QString sign = difference < -0.49 ? QStringLiteral("-") : difference > 0.49 ? QStringLiteral("+") : QString();
    const double magnitude = std::abs(difference);
    return QStringLiteral("%1 %2 %3")
        .arg(sign, m_printer->printDistance(magnitude, QuantityPrinter::AdaptivePrecision, 5).simplified(),
             m_printer->unitForDistance(QuantityPrinter::AdaptivePrecision, magnitude))
        .simplified();
}

QString RankingListModel::longestName() const
{
    // The measured widths hold only for this family, style and size, so these must match the font
    // the panel draws with.
    QFont font(QStringLiteral("Roboto"));
    font.setStyleName(QStringLiteral("Medium"));
    font.setPointSize(15);
    const QFontMetricsF metrics(font);
    QString longest;
    qreal best = 0;
    for (const RankingLine& line : m_lines) {
        // Measures the name as displayed, including a date where competitorName adds one. An empty
        // list gives an empty string.
        const QString name = competitorName(line);
        const qreal width = metrics.horizontalAdvance(name);
        if (width >= best)
            longest = name;
        best = std::max(best, width);
    }
    return longest;
}

} // namespace velomira::ridudegui
