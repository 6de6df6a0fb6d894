/*
 * Returns small ride documents as XML text, so a test can feed a ride to code that reads XML
 * without keeping a file on disk. Both functions fill a fixed document through one %1 placeholder:
 * the video name in the first, whole segment elements in the second. The argument goes in as it
 * is, so it must already be valid XML at that place.
 */
#pragma once

#include <QString>

namespace fixtures {

// A home-made ride with three altitude points and three video points.
inline QString rouvyRide(const QString& video = QStringLiteral("LOOP.mp4"))
{
    // The distances agree with the other columns: 0.0009 degrees of latitude is about 100 m, and
    // the video runs at 25 per unit of time (50 in 2, then 100 in 4). The video points end at 150,
    // before the last altitude point at 300.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<HomeMadeRide>\n"
               "  <Name>Lake loop</Name>\n"
               "  <Description>Around the lake</Description>\n"
               "  <Video>%1</Video>\n"
               "  <AltitudePoints>\n"
               "    <AltitudePoint Distance=\"0\" Alt=\"100\" Lat=\"45.0\" Lng=\"6.0\"/>\n"
               "    <AltitudePoint Distance=\"100\" Alt=\"105\" Lat=\"45.0009\" Lng=\"6.0\"/>\n"
               "    <AltitudePoint Distance=\"300\" Alt=\"101\" Lat=\"45.0027\" Lng=\"6.0\"/>\n"
               "  </AltitudePoints>\n"
               "  <VideoPoints>\n"
               "    <VideoPoint Distance=\"0\" VideoTime=\"0\"/>\n"
               "    <VideoPoint Distance=\"50\" VideoTime=\"2\"/>\n"
               "    <VideoPoint Distance=\"150\" VideoTime=\"6\"/>\n"
               "  </VideoPoints>\n"
               "</HomeMadeRide>\n")
        .arg(video);
}

// A Virtual Training ride with every container.
inline QString virtualTrainingRide(const QString& segments = QStringLiteral(
                                       "<segment name=\"Whole way\" start=\"0\" end=\"200\"/>"
                                       "<segment name=\"Climb\" start=\"0.001\" end=\"100\"/>"))
{
    // The mappings are uneven on purpose of the data: 250 frames cover the first 100 and another
    // 250 only the next 50. The doubled backslash puts a backslash and an n into the XML, not a
    // line break.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<ride>\n"
               "  <name>Col de Vars</name>\n"
               "  <video-file-path>vars.avi</video-file-path>\n"
               "  <framerate>29.97</framerate>\n"
               "  <altitudes><altitude distance=\"0\" height=\"10\"/><altitude distance=\"200\" height=\"14\"/></altitudes>\n"
               "  <segments>%1</segments>\n"
               "  <mappings><mapping frame=\"0\" distance=\"0\"/><mapping frame=\"250\" distance=\"100\"/>"
               "<mapping frame=\"500\" distance=\"150\"/></mappings>\n"
               "  <informations><information distance=\"120\" en=\"Hairpin\\nslow down\" fr=\"Virage\"/></informations>\n"
               "  <positions><position distance=\"0\" lat=\"44.5\" lon=\"6.7\"/><position distance=\"200\" lat=\"44.502\" lon=\"6.7\"/></positions>\n"
               "</ride>\n")
        .arg(segments);
}

} // namespace fixtures
