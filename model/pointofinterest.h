/*
 * Defines a point of interest as a copyable value, and a five-step difficulty scale with its
 * display lookups. A point has no setters: it is filled by a constructor or factory, and a new
 * description yields a changed copy. The scale does not depend on points; a score is turned into a
 * category first, then the category into a name or colour.
 */
#pragma once

#include <QMetaType>
#include <QString>

#include <chrono>
#include <cstdint>

namespace velomira::model {

// A named place along a ride whose text the ride screen shows for a while.
class PointOfInterest
{
public:
    // UNKNOWN is the last value, not zero, so a zeroed Type would read as CLIMB; this is why
    // m_type needs its explicit default.
    enum Type : std::uint8_t {
        CLIMB = 0,
        CLIMB_BOTTOM = 1,
        CLIMB_TOP = 2,
        GEOGRAPHICAL = 3,
        UNKNOWN = 4,
    };

    PointOfInterest() = default;
    PointOfInterest(Type type, double distance, const QString& name, const QString& description,
                    std::chrono::seconds displayDuration);

    static PointOfInterest createEmpty();
    // Type texts are matched exactly; anything else is kept as UNKNOWN.
    static PointOfInterest createWithTypeString(const QString& typeText, double distance,
                                                const QString& name, const QString& description,
                                                std::chrono::seconds displayDuration);

    PointOfInterest withDescription(const QString& description) const;

    Type type() const { return m_type; }
    double distance() const { return m_distance; }
    QString name() const { return m_name; }
    QString description() const { return m_description; }
    std::chrono::seconds displayDuration() const { return m_displayDuration; }

    // Only the texts count: a CLIMB at distance 500 with neither name nor description is empty.
    bool isEmpty() const { return m_name.isEmpty() && m_description.isEmpty(); }
    QString toHtml() const;

private:
    Type m_type = UNKNOWN;
    double m_distance = 0.0;
    QString m_name;
    QString m_description;
    std::chrono::seconds m_displayDuration{0};
};

// The display duration is not compared.
bool operator==(const PointOfInterest& a, const PointOfInterest& b);
bool operator!=(const PointOfInterest& a, const PointOfInterest& b);

// The values index the text table in the source file, so they must stay contiguous from 0 and
// change together with it.
enum class DifficultyCategory : int {
    EASY = 0,
    MODERATE = 1,
    HARD = 2,
    VERY_HARD = 3,
    EXTREME = 4,
};

DifficultyCategory difficultyCategoryfromScore(int score);
QString difficultyCategoryName(DifficultyCategory category);
// An HTML colour text.
QString difficultyCategoryColor(DifficultyCategory category);

} // namespace velomira::model

// Lets the type travel in a QVariant, which relies on the public default constructor.
Q_DECLARE_METATYPE(velomira::model::PointOfInterest)
Q_DECLARE_METATYPE(velomira::model::DifficultyCategory)
