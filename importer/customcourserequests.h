#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"

#include <QObject>

#include <functional>
#include <vector>

namespace velomira::util {

// The answer about an unfinished ride on a web ride.
struct ResumableRideAnswer
{
    bool resumeAvailable = false;
    // Where the unfinished ride ended, in metres; -1 without an answer.
    double resumeDistance = -1.0;
};

// The custom-course requests of the web service that the custom course
// manager makes. The web API client supplies the implementation. Each call
// sends one request and calls done exactly once on the caller's thread,
// after success and failure alike, unless context is gone by then.
class CustomCourseRequests
{
public:
    virtual ~CustomCourseRequests() = default;

    // The rider's custom courses of the ride, private ones first; empty on failure.
    virtual void requestCustomCourses(const velomira::model::RealLifeVideo& rlv, QObject* context,
                                      std::function<void(const std::vector<model::Course>&)> done) = 0;
    // done gets whether the service answered with a 2xx status.
    virtual void saveCustomCourse(const velomira::model::RealLifeVideo& rlv, const model::Course& course, QObject* context,
                                  std::function<void(bool statusOk)> done) = 0;
    virtual void deleteCustomCourse(const model::Course& course, QObject* context, std::function<void()> done) = 0;
    // No resumable ride on failure.
    virtual void requestResumableRide(const velomira::model::RealLifeVideo& rlv, QObject* context,
                                      std::function<void(const ResumableRideAnswer&)> done) = 0;
};

} // namespace velomira::util
