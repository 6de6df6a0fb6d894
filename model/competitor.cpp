/*
 * Gives race participants their display name, identity and colour. The short name depends on the
 * type first and on the words of the name second, while comparisons look at the id alone, so two
 * objects with one id are the same participant even if their names differ.
 */
#include "model/competitor.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace velomira::model {

namespace {

const std::array<QColor, 12> competitorPalette = {
    QColor(Qt::red),     QColor(Qt::green),       QColor(Qt::blue),        QColor(Qt::cyan),
    QColor(Qt::magenta), QColor(Qt::yellow),      QColor(Qt::darkRed),     QColor(Qt::darkGreen),
    QColor(Qt::darkBlue), QColor(Qt::darkCyan),   QColor(Qt::darkMagenta), QColor(Qt::darkYellow),
};

} // namespace

// The type stays NONE, so isValid() is false until a real competitor is assigned.
Competitor::Competitor() : m_rideDate(QDate::currentDate()), m_color(Qt::black) {}

Competitor::Competitor(int id, const QString& name, double weightInKg, const QDate& rideDate,
                       QColor color, Competitor::Type type)
    : m_id(id), m_name(name), m_weightInKg(weightInKg), m_rideDate(rideDate), m_color(color),
      m_type(type)
{
}

QString Competitor::shortName() const
{
    if (m_type == FASTEST_LAP_GHOST)
        return m_name;
    // Shows W0 until setPacerDynamicWatts() is called, as the constructors do not set the watts.
    if (m_type == PACER)
        return QStringLiteral("Coach W%1").arg(m_pacerDynamicWatts);

    // Unicode-aware, so accented letters count as part of a word.
    static const QRegularExpression nonWord(QStringLiteral("\\W"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QStringList parts = m_name.split(nonWord, Qt::KeepEmptyParts);
    if (parts.size() <= 1)
        return m_name;

    QString initials;
    // Stops before the last word: "One Two-Three Four" becomes "OTT Four", and empty parts between
    // separators add nothing.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        initials += parts[i].left(1);
    return initials + QLatin1Char(' ') + parts.last();
}

bool operator<(const Competitor& a, const Competitor& b)
{
    return a.id() < b.id();
}

bool operator==(const Competitor& a, const Competitor& b)
{
    return a.id() == b.id();
}

bool operator!=(const Competitor& a, const Competitor& b)
{
    return !(a == b);
}

QColor colorForCompetitor(int n)
{
    // Must be signed: -1 then gives -1, 11 and 11, the last colour.
    const int count = static_cast<int>(competitorPalette.size());
    // A negative index would otherwise read before the palette.
    return competitorPalette[static_cast<size_t>(((n % count) + count) % count)];
}

} // namespace velomira::model
