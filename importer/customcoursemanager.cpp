/*
 * Asks the course service on a ride's behalf and updates the ride as the answers arrive. Fetching
 * a web ride's courses starts a chain: the answer replaces its web courses, uploads those still
 * kept in the settings and then asks about a resumable ride. Adding or deleting a web course
 * changes the ride at once, without waiting for the service. The answer handlers work on their own
 * copy of the ride.
 */
#include "importer/customcoursemanager.h"

#include "config/velomirasettings.h"
#include "util/logging.h"

using velomira::model::RealLifeVideo;
using velomira::config::VelomiraSettings;

namespace velomira::util {

CustomCourseManager::CustomCourseManager(VelomiraSettings& settings, CustomCourseRequests& api, QObject* parent)
    : QObject(parent), m_settings(settings), m_api(api)
{
}

void CustomCourseManager::requestCustomCoursesForRlv(RealLifeVideo& rlv)
{
    if (!rlv.isWebRide())
        return;
    // The handler holds a copy of the ride because the caller's reference may be gone when the
    // answer comes.
    m_api.requestCustomCourses(rlv, this, [this, ride = rlv](const std::vector<model::Course>& courses) mutable {
        // Replacing comes before the import, so that accepted uploads are added to the fresh list;
        // the other way round the replacement could drop them.
        ride.replaceCustomWebCourses(courses);
        importLegacyCustomCoursesForWebRides(ride, courses);
        emit customCoursesForRlvChanged(ride);
        requestResumableRides(ride);
    });
}

void CustomCourseManager::requestResumableRides(RealLifeVideo& rlv)
{
    m_api.requestResumableRide(rlv, this, [this, ride = rlv](const ResumableRideAnswer& answer) mutable {
        // Without an unfinished ride an earlier resumable entry is removed, so an old answer does
        // not linger.
        if (answer.resumeAvailable)
            ride.setResumableRide(model::Course::createResumableRide(answer.resumeDistance, ride.totalDistance()));
        else
            ride.removeResumableRide();
        emit customCoursesForRlvChanged(ride);
    });
}

void CustomCourseManager::addCustomCourseForRlv(RealLifeVideo& rlv, QString name, int startDistance, int endDistance)
{
    if (rlv.isWebRide()) {
        const auto course = model::Course::newCustomWebCourse(name, startDistance, endDistance);
        m_api.saveCustomCourse(rlv, course, this, [this, ride = rlv, course](bool statusOk) mutable {
            // The re-fetch below drops a course the service did not keep;
            // without a word the rider would just see it vanish.
            if (!statusOk) {
                qCWarning(lcUtil) << "The service did not save custom course" << course.name() << "of ride"
                                  << ride.name();
                emit customCourseNotSaved(ride, course);
            }
            requestCustomCoursesForRlv(ride);
        });
        rlv.addCustomCourse(course);
    } else {
        m_settings.rlvSettings().addCustomCourse(
            rlv, model::Course::createCustomLocalCourse(name, startDistance, endDistance));
    }
    emit customCoursesForRlvChanged(rlv);
}

void CustomCourseManager::deleteCustomCourseForRlv(RealLifeVideo& rlv, model::Course course)
{
    if (course.isCustomWebCourse()) {
        // The ride drops the course below without waiting, so the signal goes out twice: at once
        // and again when the request is answered.
        m_api.deleteCustomCourse(course, this, [this, ride = rlv] { emit customCoursesForRlvChanged(ride); });
        rlv.removeCourse(course);
    } else if (course.isCustomLocalCourse()) {
        m_settings.rlvSettings().removeCustomCourse(rlv, course);
    }
    emit customCoursesForRlvChanged(rlv);
}

void CustomCourseManager::importLegacyCustomCoursesForWebRides(RealLifeVideo& rlv,
                                                               const std::vector<model::Course>& webCourses)
{
    const auto settingsCourses = m_settings.rlvSettings().customCoursesForRlv(rlv);
    for (const model::Course& settingsCourse : settingsCourses) {
        // Courses match by name alone: a settings course named like a web course is not uploaded,
        // even with other distances, and stays in the settings.
        const bool known = std::any_of(webCourses.begin(), webCourses.end(), [&](const model::Course& course) {
            return course.name() == settingsCourse.name();
        });
        if (known)
            continue;
        qCDebug(lcUtil) << "Importing local course" << settingsCourse.name() << "to API";
        const auto course = model::Course::newCustomWebCourse(settingsCourse.name(), settingsCourse.start(),
                                                              settingsCourse.end());
        m_api.saveCustomCourse(rlv, course, this,
                               [this, ride = rlv, course, settingsCourse](bool statusOk) mutable {
                                   if (statusOk) {
                                       // The settings copy goes only once the service has taken
                                       // the course, so a failed upload can be tried again at the
                                       // next fetch.
                                       m_settings.rlvSettings().removeCustomCourse(ride, settingsCourse);
                                       ride.addCustomCourse(course);
                                   }
                                   emit customCoursesForRlvChanged(ride);
                               });
    }
}

} // namespace velomira::util
