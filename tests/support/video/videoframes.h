#pragma once

#include <QColor>
#include <QImage>

class QObject;

namespace velomira::test {

// Hands a picture to a video output's sink (its "videoSink"), as the player
// does with a decoded frame; false when the output has no sink or there is no
// picture.
bool showVideoFrame(QObject* output, const QImage& picture);
// A frame of one colour as large as the output.
bool showPlainVideoFrame(QObject* output, const QColor& colour);

} // namespace velomira::test
