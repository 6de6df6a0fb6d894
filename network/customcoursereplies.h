#pragma once

#include "model/course.h"
#include "network/networkreply.h"

#include <vector>

namespace velomira::network {

// The rider's custom web courses of one ride: shared ones first, then
// private ones, each group by name (case-sensitive code-unit order).
class CustomCourseGetReply : public NetworkReply
{
    Q_OBJECT

public:
    CustomCourseGetReply(int rideId, QNetworkReply* reply);

    int rideId() const { return m_rideId; }
    const std::vector<velomira::model::Course>& customCourses() const { return m_customCourses; }

protected:
    void onSuccess() override;

private:
    int m_rideId;
    std::vector<velomira::model::Course> m_customCourses;
};

// Saving a course; success is the status alone.
class CustomCoursePostReply : public NetworkReply
{
    Q_OBJECT

public:
    CustomCoursePostReply(const velomira::model::Course& course, QNetworkReply* reply);

    const velomira::model::Course& course() const { return m_course; }

private:
    velomira::model::Course m_course;
};

// Deleting a course; success is the status alone.
class CustomCourseDeleteReply : public NetworkReply
{
    Q_OBJECT

public:
    CustomCourseDeleteReply(const velomira::model::Course& course, QNetworkReply* reply);

    const velomira::model::Course& course() const { return m_course; }

private:
    velomira::model::Course m_course;
};

} // namespace velomira::network
