#pragma once

#include "importer/customcourserequests.h"
#include "model/course.h"
#include "model/reallifevideo.h"

#include <QObject>
#include <QString>

#include <vector>

class VelomiraSettings;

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
    CustomCourseManager(VelomiraSettings& settings, CustomCourseRequests& api, QObject* parent = nullptr);

    void requestResumableRides(RealLifeVideo& rlv);
    void importLegacyCustomCoursesForWebRides(RealLifeVideo& rlv, const std::vector<model::Course>& webCourses);

public slots:
    void requestCustomCoursesForRlv(RealLifeVideo& rlv);
    void addCustomCourseForRlv(RealLifeVideo& rlv, QString name, int startDistance, int endDistance);
    void deleteCustomCourseForRlv(RealLifeVideo& rlv, velomira::model::Course course);

signals:
    void customCoursesForRlvChanged(RealLifeVideo rlv);
    // The service did not take a new custom course; the rider should know.
    void customCourseNotSaved(RealLifeVideo rlv, velomira::model::Course course);

private:
    VelomiraSettings& m_settings;
    CustomCourseRequests& m_api;
};

} // namespace velomira::util
