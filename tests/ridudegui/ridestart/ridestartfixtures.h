#pragma once

#include "model/reallifevideo.h"

namespace velomira::test {

// A ride with one video and a 1 km rise of 50 m along its first course; a
// web catalogue ride unless local is asked for.
inline velomira::model::RealLifeVideo startableRide(const QString& name, bool loop, bool local = false)
{
    using namespace velomira::model;
    const RealLifeVideoDetails details(7, "c.vmrt", name, "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f, false, false,
                                       local ? RealLifeVideoFileType::GPX : RealLifeVideoFileType::WEB, QUrl(), loop,
                                       RideType::ROAD, 25.0);
    const std::vector<VideoInformation> video = {VideoInformation(QUrl("https://videos.test/a.mp4"), QUrl(), 0,
                                                                  QString(), 30, "h264", 9, 1000, 0, 0, 100,
                                                                  QByteArray(), false, 1920)};
    const Profile profile(ProfileType::SLOPE, {ProfileEntry(0, 0, 100), ProfileEntry(500, 0, 130),
                                               ProfileEntry(800, 0, 120), ProfileEntry(1000, 0, 140)});
    return RealLifeVideo(details, video,
                         {Course::createCompleteDistanceCourse("Full", 1000), Course::createLocalCourse("Top", 500, 1000)},
                         {DistanceMappingEntry(0, 0, 0.5)}, profile, {}, {}, {});
}

} // namespace velomira::test
