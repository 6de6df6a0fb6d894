/*
 * Runs two ride parsers on the same URL in a fixed order and returns the first one's ride if
 * valid, otherwise whatever the second gives, valid or not.
 */
#include "importer/xmlridefile.h"

#include "importer/rouvyhomemadefileparser.h"
#include "importer/virtualtrainingfileparser.h"

using velomira::model::RealLifeVideo;

namespace velomira::importer {

RealLifeVideo parseXmlRideFile(const QUrl& url, const std::vector<QUrl>& videoFiles,
                               const VideoInformationProvider& videoInformationLookup)
{
    const RealLifeVideo virtualTraining = VirtualTrainingFileParser(videoFiles).parseVirtualTrainingFile(url);
    if (virtualTraining.isValid())
        return virtualTraining;
    return RouvyHomeMadeFileParser(videoFiles, videoInformationLookup).parse(url);
}

} // namespace velomira::importer
