#pragma once

#include "importer/videoinformationprovider.h"
#include "model/reallifevideo.h"

#include <QUrl>

#include <vector>

namespace velomira::importer {

// A local ".xml" ride: tried as a Virtual Training ride first and, when that
// gives no valid ride, as a home-made Rouvy ride. The result is invalid when
// neither reads it.
velomira::model::RealLifeVideo parseXmlRideFile(const QUrl& url, const std::vector<QUrl>& videoFiles,
                               const VideoInformationProvider& videoInformationLookup);

} // namespace velomira::importer
