#pragma once

#include "importer/customcourserequests.h"
#include "model/course.h"
#include "model/reallifevideo.h"

#include <QObject>
#include <QString>

#include <vector>

namespace velomira::config {
class VelomiraSettings;
}


namespace velomira::util {

// Keeps a ride's custom courses in step with their stores: the web service
// for web rides, the settings for local rides. Also fetches a web ride's
// resumable ride and uploads the courses the settings still keep for web
// rides. Holds no course lists: the courses live in the rides passed in,
// whose copies share one record, so answers change the caller's ride too.
// Main thread only.
class CustomCourseManager : public QObject
{
    Q_OBJECT

public:
    CustomCourseManager(velomira::config::VelomiraSettings& settings, CustomCourseRequests& api, QObject* parent = nullptr);

    void requestResumableRides(velomira::model::RealLifeVideo& rlv);
    void importLegacyCustomCoursesForWebRides(velomira::model::RealLifeVideo& rlv, const std::vector<model::Course>& webCourses);

public slots:
    void requestCustomCoursesForRlv(velomira::model::RealLifeVideo& rlv);
    void addCustomCourseForRlv(velomira::model::RealLifeVideo& rlv, QString name, int startDistance, int endDistance);
    void deleteCustomCourseForRlv(velomira::model::RealLifeVideo& rlv, velomira::model::Course course);

signals:
    void customCoursesForRlvChanged(velomira::model::RealLifeVideo rlv);
    // The service did not take a new custom course; the rider should know.
    void customCourseNotSaved(velomira::model::RealLifeVideo rlv, velomira::model::Course course);

private:
    velomira::config::VelomiraSettings& m_settings;
    CustomCourseRequests& m_api;
};

} // namespace velomira::util
