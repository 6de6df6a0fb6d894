#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/videoinformation.h"

#include <QSettings>

#include <vector>

namespace velomira::config {
class VelomiraSettings;
}

namespace velomira::config {

// What the settings store knows about single rides: the rider's custom
// courses kept on this computer, and the choice of the video file that fits
// the video-quality settings. A part of VelomiraSettings.
class RlvSettings
{
public:
    explicit RlvSettings(const VelomiraSettings& settings);
    RlvSettings(const RlvSettings&) = delete;
    RlvSettings& operator=(const RlvSettings&) = delete;

    std::vector<velomira::model::Course> customCoursesForRlv(const velomira::model::RealLifeVideo& rlv) const;
    void addCustomCourse(velomira::model::RealLifeVideo& rlv, const velomira::model::Course& course);
    void removeCustomCourse(velomira::model::RealLifeVideo& rlv, const velomira::model::Course& course);

    velomira::model::VideoInformation selectVideoInformationForSettings(const std::vector<velomira::model::VideoInformation>& files) const;
    velomira::model::VideoInformation videoInformationForSettings(const velomira::model::RealLifeVideo& rlv) const;
    bool hasVideoWithCorrectSettings(const velomira::model::RealLifeVideo& rlv) const;
    bool hasVideoWithCorrectSettings(const std::vector<velomira::model::VideoInformation>& files) const;

    // The store's key of a course name. Names are escaped like every name
    // used as a key, and a name that itself ends in "_end" is kept apart from
    // the end-distance keys.
    static QString courseKey(const QString& courseName);

private:
    const VelomiraSettings& m_owner;
    QSettings m_settings;
};

} // namespace velomira::config
