/*
 * Turns the maps of figures and ready-made texts behind the Home page into the lines it shows,
 * some of them carrying HTML tags. Figures pass through the small readers at the top, which give a
 * missing or out-of-range number a harmless value before any cast or plural choice is made. The
 * level lines build on one another: level names, star counts and the presence of a next level
 * decide which sentence appears. No method keeps data between calls, so the order of calls is
 * free, but each result follows the translation and default locale in force when it is made.
 */
#include "hometexts.h"

#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velomira::ridudegui {

namespace {

// A key the service sent with a value: a missing key and a JSON null both count as absent.
bool has(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    // Zero counts as present, so a caller can tell a figure of 0 from one that was never sent.
    return value.isValid() && !value.isNull();
}

// Figures of the service's answers, held in maps. A figure past any sensible
// count reads as 0, so every text and cast below stays in range.
constexpr double kLargestFigure = 1e9;

// Stays empty when no usable number is found, which lets weekLine choose between two estimates;
// number() is the variant that flattens this to 0.
std::optional<double> figure(const QVariantMap& map, const char* key)
{
    return util::json::realNumber(QJsonValue::fromVariant(map.value(QLatin1String(key))), -kLargestFigure,
                                  kLargestFigure, lcGui, key);
}

double number(const QVariantMap& map, const char* key) { return figure(map, key).value_or(0.0); }

int whole(const QVariantMap& map, const char* key)
{
    return util::json::wholeInt(QJsonValue::fromVariant(map.value(QLatin1String(key))), 0, lcGui, key);
}

// A level has from one to ten stars, as the page draws them.
int starsPerLevel(const QVariantMap& level)
{
    const int per = whole(level, "starsPerLevel");
    // A missing count reads as 0 and so gives 5, as does a negative one, while 12 is cut to 10.
    // The result is at least 1.
    return per > 0 ? std::min(per, 10) : 5;
}

// Here n selects the plural form and fills %n. Markers such as %1 stay in the returned text, and
// the caller must fill them with arg().
QString counted(const char* source, int n) { return QCoreApplication::translate("HomeTexts", source, nullptr, n); }

// A figure shown as sent: no grouping, a fraction keeps its decimals.
QString plainNumber(double value) { return QString::number(value, 'g', 15); }

// Only a plain #rrggbb reaches the markup; anything else takes the level grey.
QString markupColor(const QString& text)
{
    // The pattern wants six hex digits, so a short #abc or a name such as red also ends up grey.
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    return hex.match(text).hasMatch() ? text : QStringLiteral("#868e96");
}

} // namespace

QString HomeTexts::levelName(const QVariant& index)
{
    // The names are only marked for translation here and looked up on return, so a change of
    // language is not frozen into the static array.
    static const char* const names[] = {QT_TR_NOOP("Grey"),     QT_TR_NOOP("Bronze"),      QT_TR_NOOP("Silver"),
                                        QT_TR_NOOP("Gold"),     QT_TR_NOOP("Diamond"),     QT_TR_NOOP("Royal"),
                                        QT_TR_NOOP("Legend"),   QT_TR_NOOP("Immortal"),    QT_TR_NOOP("Transcendent"),
                                        QT_TR_NOOP("Eternal")};
    bool ok = false;
    const double value = index.toDouble(&ok);
    // The checks must come before the cast, because the value becomes an array index. 3 gives
    // Gold, while 2.5, -1, 10, NaN or text that is no number gives an empty string.
    if (!ok || value != std::floor(value) || value < 0 || value > 9)
        return {};
    return tr(names[static_cast<int>(value)]);
}

QString HomeTexts::fmt(const QVariant& n)
{
    const double value = n.isNull() ? 0.0 : n.toDouble();
    // Rounds to a whole number with the locale's grouping, so 12345.6 reads 12,346 in an English
    // locale. NaN fails the comparison and becomes 0, as does a figure beyond the limit.
    return QLocale().toString(std::abs(value) <= kLargestFigure ? value : 0.0, 'f', 0);
}

QString HomeTexts::stars(const QVariantMap& level)
{
    const int per = starsPerLevel(level);
    // The clamp keeps both repeat counts below from going negative: 7 stars of 5 draws five filled
    // and none empty, and 3 of 5 draws three filled and two empty.
    const int earned = std::clamp(whole(level, "stars"), 0, per);
    return QString(earned, QChar(0x2605)) + QString(per - earned, QChar(0x2606));
}

QString HomeTexts::levelHelp()
{
    static const char* const thresholds[] = {"100", "500", "2,000", "7,500", "20,000",
                                             "40,000", "80,000", "160,000", "320,000"};
    QString list = levelName(0);
    // The first level has no threshold, so level i takes entry i - 1: Bronze, level 1, gets 100.
    // The loop bound has to match the lengths of both arrays.
    for (int i = 1; i <= 9; ++i)
        list += QStringLiteral(" \u00b7 ") + levelName(i) + QLatin1Char(' ') + QLatin1String(thresholds[i - 1]);
    return tr("Every ride earns Rings: 1 per kilometre plus 1 per 30 metres climbed. A ride that ends lower than it "
              "started gives back 1 Ring per 30 metres of net descent, but always earns at least half its kilometres. "
              "Your total never drops, so levels never go down. Each level up to Transcendent has 5 stars.")
           + QStringLiteral("<br><br>") + list;
}

QString HomeTexts::progressLine(const QVariantMap& level)
{
    // An absent nextIndex is the sign of the top level; weekLine relies on the same rule.
    if (!has(level, "nextIndex"))
        return tr("The highest level \u2014 the equivalent of riding our entire catalogue.");
    const QString levelPart = tr("<b>%1</b> to <font color=\"%2\"><b>%3</b></font>")
                                  .arg(fmt(level.value(QStringLiteral("toNextLevel"))),
                                       markupColor(level.value(QStringLiteral("nextColor")).toString()),
                                       levelName(level.value(QStringLiteral("nextIndex"))));
    // With the star count absent or the row already full, say 5 of 5, there is no next star to
    // name and only the level part is shown.
    if (!has(level, "stars") || whole(level, "stars") >= starsPerLevel(level))
        return levelPart;
    const double toNextStar = number(level, "toNextStar");
    // The rounded integer only picks singular or plural; the figure on screen comes from fmt.
    return counted("<b>%1</b> Ring(s) to the next star", static_cast<int>(std::lround(toNextStar)))
               .arg(fmt(toNextStar))
           + QStringLiteral(" \u00b7 ") + levelPart;
}

QString HomeTexts::weekLine(const QVariantMap& level)
{
    const double thisWeek = number(level, "thisWeek");
    QString line = counted("This week: %1 Ring(s)", static_cast<int>(std::lround(thisWeek))).arg(fmt(thisWeek));
    if (has(level, "weekDeltaPct")) {
        const double delta = number(level, "weekDeltaPct");
        // The arrow carries the sign, so the number is printed without it: -12.5 shows a down
        // arrow and 12.5%. A change of exactly 0 gets the up arrow.
        line += QStringLiteral("  ")
                + tr("%1 %2% vs last week")
                      .arg(delta >= 0 ? QStringLiteral("\u25b2") : QStringLiteral("\u25bc"), plainNumber(std::abs(delta)));
    }
    if (!has(level, "nextIndex"))
        return line;
    const QString next = levelName(level.value(QStringLiteral("nextIndex")));
    QString estimate;
    // An estimate in rides takes precedence, and weeks are consulted only when no usable ride
    // figure exists. With neither, the line ends without an estimate.
    if (const auto rides = figure(level, "etaRides")) {
        estimate = counted("At your recent pace: %1 in about %n ride(s)", static_cast<int>(std::lround(*rides)));
    } else if (const auto etaWeeks = figure(level, "etaWeeks")) {
        const double weeks = *etaWeeks;
        // Up to 10 weeks are rounded up and never shown below 1, so 2.3 reads as 3 weeks. Longer
        // spans turn into months: 13 / 4.345 is about 2.99, shown as 3.
        estimate = weeks <= 10 ? counted("At your recent pace: %1 in about %n week(s)", std::max(1, static_cast<int>(std::ceil(weeks))))
                               : counted("At your recent pace: %1 in about %n month(s)", static_cast<int>(std::lround(weeks / 4.345)));
    }
    // Every estimate still holds %1 at this point, and the name of the next level goes in here for
    // all three wordings.
    return estimate.isEmpty() ? line : line + QStringLiteral(" \u00b7 ") + estimate.arg(next);
}

QString HomeTexts::explorerLine(const QVariantMap& explorer)
{
    const double available = number(explorer, "available");
    // The plural follows the number of available rides, not the completed ones. All four markers
    // are filled in one arg() call, so inserted text is not searched for markers again.
    return counted("<font size=\"5\" color=\"%4\"><b>%1</b></font> of %2 ride(s) completed \u00b7 <b>%3%</b>",
                   static_cast<int>(std::lround(available)))
        .arg(fmt(explorer.value(QStringLiteral("completed"))), fmt(explorer.value(QStringLiteral("available"))),
             plainNumber(number(explorer, "pct")), QStringLiteral("#4299e1"));
}

QString HomeTexts::planLine(const QVariantMap& plan)
{
    // Week numbers start at 1, so a plan without them reads "Week 1 of 1" instead of showing
    // zeros.
    const auto atLeastOne = [&](const char* key) { return std::max(1, whole(plan, key)); };
    const QString separator = QStringLiteral("  \u00b7  ");
    // The name is joined on and not passed through arg(), so a percent sign in it stays as it is.
    // In the last part %n is the total and %1 the sessions done: 3 and 12 give "3 of 12".
    return plan.value(QStringLiteral("name")).toString() + separator
           + tr("Week %1 of %2").arg(atLeastOne("currentWeek")).arg(atLeastOne("weeks")) + separator
           + counted("%1 of %n session(s) done", whole(plan, "total")).arg(whole(plan, "done"));
}

QString HomeTexts::sessionFacts(const QVariantMap& session)
{
    QStringList facts;
    // The key list fixes the order on screen. Empty texts are left out before joining, so no stray
    // separator appears.
    for (const char* key : {"roleText", "typeName", "durationText", "tssText"})
        if (const QString text = session.value(QLatin1String(key)).toString(); !text.isEmpty())
            facts << text;
    return facts.join(QStringLiteral("  \u00b7  "));
}

QString HomeTexts::greeting(const QString& riderName, bool hasRidden)
{
    // Trimming first makes a name of blanks count as no name, which avoids a greeting that ends in
    // a bare comma.
    const QString name = riderName.trimmed();
    if (!hasRidden)
        return name.isEmpty() ? tr("Welcome") : tr("Welcome, %1").arg(name);
    return name.isEmpty() ? tr("Welcome back") : tr("Welcome back, %1").arg(name);
}

QString HomeTexts::ridersOnline(int online, int riding)
{
    if (online <= 0)
        return {};
    const QString first = counted("%n rider(s) online", online);
    // The no-break space keeps the figure and the word after it on one line. With nobody riding,
    // only the online count remains.
    return riding > 0 ? first + QStringLiteral("  \u00b7  ") + tr("%1\u00a0riding now").arg(riding) : first;
}

QString HomeTexts::heroTag(const QString& reason, const QString& releaseText)
{
    if (reason == QLatin1String("new")) {
        // Capitals are applied after translation, so the translated phrases can be kept in normal
        // case.
        const QString phrase = tr("New ride").toUpper();
        return releaseText.isEmpty() ? phrase : phrase + QStringLiteral("  \u00b7  ") + releaseText.toUpper();
    }
    if (reason == QLatin1String("scheduled"))
        return tr("Up next").toUpper();
    if (reason == QLatin1String("topRated"))
        return tr("Top rated, not ridden yet").toUpper();
    // An unknown or empty reason gives no tag.
    return {};
}

QVariantList HomeTexts::heroFacts(const QVariantMap& hero)
{
    QVariantList facts;
    const auto add = [&](const QString& value, const QString& caption) {
        if (!value.isEmpty())
            facts << QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("caption"), caption}};
    };
    add(hero.value(QStringLiteral("distanceText")).toString(), tr("Distance"));
    add(hero.value(QStringLiteral("elevationText")).toString(), tr("Climbing"));
    add(hero.value(QStringLiteral("etaText")).toString(), tr("Est. time"));
    const QString rating = hero.value(QStringLiteral("ratingText")).toString();
    // Emptiness is tested before the star is put in front, since a star alone would pass the check
    // in add and show a rating without a value.
    add(rating.isEmpty() ? QString() : QStringLiteral("\u2605 ") + rating, tr("Rating"));
    return facts;
}

QString HomeTexts::rideFigures(const QVariantMap& ride)
{
    QStringList parts;
    for (const char* key : {"distanceText", "elevationText", "etaText"})
        if (const QString text = ride.value(QLatin1String(key)).toString(); !text.isEmpty())
            parts << text.toHtmlEscaped();
    if (const QString rating = ride.value(QStringLiteral("ratingText")).toString(); !rating.isEmpty())
        parts << QStringLiteral("<font color=\"#f59f00\">\u2605</font> ") + rating.toHtmlEscaped();
    return parts.join(QStringLiteral("  \u00b7  "));
}

} // namespace velomira::ridudegui
