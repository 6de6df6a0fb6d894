/*
 * Creates courses through named factory methods around one private constructor, and defines their
 * order, equality and JSON form. The factories differ in the type, id and private flag they set:
 * -1 stands for a course without an id. Start and end are stored as given, with no check that they
 * are in order.
 */
#include "model/course.h"

#include "model/fuzzyequal.h"

namespace velomira::model {

Course::Course(int id, const QString& name, Type type, double start, double end, bool isPrivate)
    : m_id(id), m_name(name), m_type(type), m_start(start), m_end(end), m_private(isPrivate)
{
}

Course Course::createCompleteDistanceCourse(const QString& name, double distance)
{
    return Course(-1, name, COMPLETE_DISTANCE, 0.0, distance, true);
}

Course Course::createLocalCourse(const QString& name, double start, double end)
{
    return Course(-1, name, LOCAL, start, end, true);
}

Course Course::createCustomLocalCourse(const QString& name, double start, double end)
{
    return Course(-1, name, CUSTOM_LOCAL, start, end, true);
}

Course Course::newCustomWebCourse(const QString& name, double start, double end)
{
    return Course(-1, name, CUSTOM_WEB, start, end, true);
}

Course Course::createCustomWebCourseWithId(int id, const QString& name, double start, double end,
                                           bool isPrivate)
{
    return Course(id, name, CUSTOM_WEB, start, end, isPrivate);
}

// Unlike the other factories with a fixed flag, this one is not private. The name is translated at
// creation and does not follow a later language change.
Course Course::createResumableRide(double start, double end)
{
    return Course(-1, tr("Resume unfinished ride"), RESUMABLE_RIDE, start, end, false);
}

Course Course::createCustomCourseWithNameAndType(const QString& name, Type type, double start,
                                                 double end)
{
    return Course(-1, name, type, start, end, true);
}

Course Course::fromParts(int id, const QString& name, Type type, double start, double end, bool isPrivate)
{
    return Course(id, name, type, start, end, isPrivate);
}

// The type is LOCAL, so isCustomCourse() is false for it, and the name is null.
Course Course::createCustomCourseWithStartAndEnd(double start, double end)
{
    return Course(-1, QString(), LOCAL, start, end, true);
}

// Id and type are left out.
QJsonObject Course::toJson() const
{
    // The service stores every custom course as private, whatever the flag.
    return QJsonObject{
        {QStringLiteral("courseName"), m_name},
        {QStringLiteral("startDistance"), m_start},
        {QStringLiteral("endDistance"), m_end},
        {QStringLiteral("privateCourse"), 1},
    };
}

bool operator==(const Course& a, const Course& b)
{
    return a.id() == b.id() && a.name() == b.name() && a.type() == b.type()
        && fuzzyEqual(a.start(), b.start()) && fuzzyEqual(a.end(), b.end());
}

// Types sort by enum value, so COMPLETE_DISTANCE precedes LOCAL. End and id are ignored here:
// courses differing only there are unequal, yet neither sorts first.
bool operator<(const Course& a, const Course& b)
{
    if (a.type() != b.type())
        return a.type() < b.type();
    if (fuzzyEqual(a.start(), b.start()))
        return a.name() < b.name();
    return a.start() < b.start();
}

} // namespace velomira::model
