/*
 * Builds points of interest, renders their texts as HTML, and grades a difficulty score for
 * display. Type texts are translated to the enum once, at creation, and later code works with the
 * enum. Grading is separate: a score picks a category, and the category's numeric value picks a
 * name and colour from one shared table.
 */
#include "model/pointofinterest.h"

#include "model/fuzzyequal.h"
#include "util/logging.h"

#include <array>

namespace velomira::model {

PointOfInterest::PointOfInterest(Type type, double distance, const QString& name,
                                 const QString& description,
                                 std::chrono::seconds displayDuration)
    : m_type(type),
      m_distance(distance),
      m_name(name),
      m_description(description),
      m_displayDuration(displayDuration)
{
}

PointOfInterest PointOfInterest::createEmpty()
{
    return PointOfInterest(UNKNOWN, 0.0, QString(), QString(), std::chrono::seconds(0));
}

PointOfInterest PointOfInterest::createWithTypeString(const QString& typeText, double distance,
                                                      const QString& name,
                                                      const QString& description,
                                                      std::chrono::seconds displayDuration)
{
    // UNKNOWN stands unless a branch matches, so an unmatched text such as "Climb" only logs a
    // warning and the point still keeps its distance and texts.
    Type type = UNKNOWN;
    if (typeText == QLatin1String("climb")) {
        type = CLIMB;
    } else if (typeText == QLatin1String("climb_bot")) {
        type = CLIMB_BOTTOM;
    } else if (typeText == QLatin1String("climb_top")) {
        type = CLIMB_TOP;
    } else if (typeText == QLatin1String("geographical")) {
        type = GEOGRAPHICAL;
    } else {
        qCWarning(lcUtil, "Unknown POI type %s", qUtf8Printable(typeText));
    }
    return PointOfInterest(type, distance, name, description, displayDuration);
}

PointOfInterest PointOfInterest::withDescription(const QString& description) const
{
    // Works on a copy, so the original keeps its description and the other fields carry over.
    PointOfInterest copy = *this;
    copy.m_description = description;
    return copy;
}

QString PointOfInterest::toHtml() const
{
    // Both values go in one arg() call so that a "%1" inside the name or
    // description is shown as written.
    if (m_name.isEmpty())
        return QStringLiteral("<center><b>%1</b></center>").arg(m_description);
    // Name "Pass" with description "Steep" gives a bold centred "Pass" followed by plain "Steep";
    // without a name, "Steep" itself takes the bold line.
    return QStringLiteral("<center><b>%1</b></center>%2").arg(m_name, m_description);
}

bool operator==(const PointOfInterest& a, const PointOfInterest& b)
{
    return a.type() == b.type() && fuzzyEqual(a.distance(), b.distance()) && a.name() == b.name()
        && a.description() == b.description();
}

bool operator!=(const PointOfInterest& a, const PointOfInterest& b)
{
    return !(a == b);
}

namespace {

// Plain character pointers let the table be constexpr; a QString is made only when a caller asks.
struct CategoryText
{
    const char* name;
    const char* color;
};

// Rows are found by the numeric value of DifficultyCategory, so their order must follow the enum.
constexpr std::array<CategoryText, 5> categoryTexts = {{
    {"Easy", "#2fb344"},
    {"Moderate", "#f6ad00"},
    {"Hard", "#f76707"},
    {"Very Hard", "#e63f3f"},
    {"Extreme", "#7c3aed"},
}};

const CategoryText& categoryText(DifficultyCategory category)
{
    // The enum can hold any int through a cast. A negative value wraps to a huge index, so the one
    // upper-bound test below catches it too, and the first row is used.
    const auto index = static_cast<std::size_t>(category);
    return categoryTexts[index < categoryTexts.size() ? index : 0];
}

} // namespace

DifficultyCategory difficultyCategoryfromScore(int score)
{
    // Tests run upwards with exclusive limits, so each needs only its upper bound: 360 is EASY,
    // 361 is MODERATE, 1440 is VERY_HARD and 1441 is EXTREME. Negative scores count as EASY.
    if (score < 361)
        return DifficultyCategory::EASY;
    if (score < 721)
        return DifficultyCategory::MODERATE;
    if (score < 1081)
        return DifficultyCategory::HARD;
    if (score < 1441)
        return DifficultyCategory::VERY_HARD;
    return DifficultyCategory::EXTREME;
}

QString difficultyCategoryName(DifficultyCategory category)
{
    return QString::fromLatin1(categoryText(category).name);
}

QString difficultyCategoryColor(DifficultyCategory category)
{
    return QString::fromLatin1(categoryText(category).color);
}

} // namespace velomira::model
