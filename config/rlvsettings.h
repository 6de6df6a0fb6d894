#pragma once

#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/videoinformation.h"

#include <QSettings>

#include <vector>

class VelomiraSettings;

// What the settings store knows about single rides: the rider's custom
// courses kept on this computer, and the choice of the video file that fits
// the video-quality settings. A part of VelomiraSettings.
class RlvSettings
{
public:
    explicit RlvSettings(const VelomiraSettings& settings);
    RlvSettings(const RlvSettings&) = delete;
    RlvSettings& operator=(const RlvSettings&) = delete;

    std::vector<velomira::model::Course> customCoursesForRlv(const RealLifeVideo& rlv) const;
    void addCustomCourse(RealLifeVideo& rlv, const velomira::model::Course& course);
    void removeCustomCourse(RealLifeVideo& rlv, const velomira::model::Course& course);

    VideoInformation selectVideoInformationForSettings(const std::vector<VideoInformation>& files) const;
    VideoInformation videoInformationForSettings(const RealLifeVideo& rlv) const;
    bool hasVideoWithCorrectSettings(const RealLifeVideo& rlv) const;
    bool hasVideoWithCorrectSettings(const std::vector<VideoInformation>& files) const;

    // The store's key of a course name. Names are escaped like every name
    // used as a key, and a name that itself ends in "_end" is kept apart from
    // the end-distance keys.
    static QString courseKey(const QString& courseName);

private:
    const VelomiraSettings& m_owner;
    QSettings m_settings;
};
