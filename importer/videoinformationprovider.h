#pragma once

#include "model/videoinformation.h"

#include <QUrl>

#include <functional>

namespace velomira::importer {

// Answers the information of one video file (frame rate, frame count, codec,
// size). The readers are handed one so that they need not know how videos are
// probed; it is called on the reader's own thread.
using VideoInformationProvider = std::function<velomira::model::VideoInformation(const QUrl&)>;

} // namespace velomira::importer
