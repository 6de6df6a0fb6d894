#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace velomira::model {

// The stretch of a ride that the rider actually rides.
class Course
{
    Q_DECLARE_TR_FUNCTIONS(Course)

public:
    enum Type : int {
        COMPLETE_DISTANCE = 1,
        LOCAL = 2,
        CUSTOM_LOCAL = 3,
        CUSTOM_WEB = 4,
        RESUMABLE_RIDE = 5,
    };

    Course() = default;

    static Course createCompleteDistanceCourse(const QString& name, double distance);
    static Course createLocalCourse(const QString& name, double start, double end);
    static Course createCustomLocalCourse(const QString& name, double start, double end);
    static Course newCustomWebCourse(const QString& name, double start, double end);
    static Course createCustomWebCourseWithId(int id, const QString& name, double start,
                                              double end, bool isPrivate);
    static Course createResumableRide(double start, double end);
    static Course createCustomCourseWithNameAndType(const QString& name, Type type, double start,
                                                    double end);
    static Course createCustomCourseWithStartAndEnd(double start, double end);
    // A course as a ride kept it, every part as it was.
    static Course fromParts(int id, const QString& name, Type type, double start, double end, bool isPrivate);

    int id() const { return m_id; }
    QString name() const { return m_name; }
    Type type() const { return m_type; }
    double start() const { return m_start; }
    double end() const { return m_end; }
    bool isPrivate() const { return m_private; }

    bool isCustomCourse() const { return m_type == CUSTOM_LOCAL || m_type == CUSTOM_WEB; }
    bool isCustomLocalCourse() const { return m_type == CUSTOM_LOCAL; }
    bool isCustomWebCourse() const { return m_type == CUSTOM_WEB; }
    bool isResumableRide() const { return m_type == RESUMABLE_RIDE; }

    // The body of a custom web course saved on the service.
    QJsonObject toJson() const;

private:
    Course(int id, const QString& name, Type type, double start, double end, bool isPrivate);

    int m_id = -1;
    QString m_name;
    Type m_type = static_cast<Type>(0);
    double m_start = 0.0;
    double m_end = 0.0;
    bool m_private = true;
};

// The private flag is not compared.
bool operator==(const Course& a, const Course& b);
inline bool operator!=(const Course& a, const Course& b) { return !(a == b); }
// Kind first, then start distance, then name for courses starting together.
bool operator<(const Course& a, const Course& b);

} // namespace velomira::model

Q_DECLARE_METATYPE(velomira::model::Course)
