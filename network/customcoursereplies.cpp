/*
 * Reads a ride's custom courses from the service's answer and sorts them for display, and keeps
 * the course that a save or delete request was about. Only the list reply parses a body; the other
 * two add no onSuccess() of their own and just hand the course back to whoever handles the result.
 */
#include "network/customcoursereplies.h"

#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

#include <algorithm>

namespace velomira::network {

using velomira::model::Course;

using velomira::model::Course;

CustomCourseGetReply::CustomCourseGetReply(int rideId, QNetworkReply* reply)
    : NetworkReply(reply)
    , m_rideId(rideId)
{
}

void CustomCourseGetReply::onSuccess()
{
    const QJsonDocument document = readJsonContent();
    if (!document.isObject())
        return;
    const QJsonArray entries = document.object().value(QLatin1String("Customcourses")).toArray();
    for (const QJsonValue& value : entries) {
        // Without this test an entry that is not an object would become a course with no name and
        // zero distances.
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        m_customCourses.push_back(Course::createCustomWebCourseWithId(
            util::json::wholeInt(entry.value(QLatin1String("customCourseID")), 0, lcNet, "customCourseID"),
            entry.value(QLatin1String("courseName")).toString(), entry.value(QLatin1String("startDistance")).toDouble(),
            entry.value(QLatin1String("endDistance")).toDouble(),
            util::json::wholeInt(entry.value(QLatin1String("private")), 0, lcNet, "private") == 1));
    }
    // Privacy decides before the name: shared "b", private "A" and shared "Z" end up as "Z", "b",
    // "A". Courses equal in both have no fixed order, since std::sort is not stable.
    std::sort(m_customCourses.begin(), m_customCourses.end(), [](const Course& a, const Course& b) {
        if (a.isPrivate() != b.isPrivate())
            return !a.isPrivate();
        return QString::compare(a.name(), b.name(), Qt::CaseSensitive) < 0;
    });
}

CustomCoursePostReply::CustomCoursePostReply(const Course& course, QNetworkReply* reply)
    : NetworkReply(reply)
    , m_course(course)
{
}

CustomCourseDeleteReply::CustomCourseDeleteReply(const Course& course, QNetworkReply* reply)
    : NetworkReply(reply)
    , m_course(course)
{
}

} // namespace velomira::network
