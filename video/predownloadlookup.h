#pragma once

#include "model/reallifevideo.h"
#include "model/videoinformation.h"

namespace velomira::video {

// What the video file choice needs to know of the pre-downloads on this
// computer. The pre-download manager implements it; it is only read.
class PreDownloadLookup
{
public:
    virtual ~PreDownloadLookup() = default;

    // The ride's pre-download registered for this computer, or an invalid record.
    virtual velomira::model::PreDownload findPreDownloadForRlvOnThisComputer(const velomira::model::RealLifeVideo& rlv) const = 0;
    virtual bool isPreDownloadPresentOnThisComputer(const velomira::model::RealLifeVideo& rlv) const = 0;
    virtual bool isDownloadComplete(const velomira::model::RealLifeVideo& rlv) const = 0;
};

} // namespace velomira::video
