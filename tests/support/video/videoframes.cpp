/*
 * Shows still pictures on a video output by handing frames to its sink, without a media player.
 * The plain variant paints a picture of the output's size and passes it on.
 */
#include "tests/support/video/videoframes.h"

#include <QObject>
#include <QVariant>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstring>

namespace velomira::test {

bool showVideoFrame(QObject* output, const QImage& picture)
{
    auto* sink = output ? output->property("videoSink").value<QVideoSink*>() : nullptr;
    if (!sink || picture.isNull())
        return false;
    // On little-endian machines ARGB32 lies in memory as B, G, R, A, so rows can be copied
    // unchanged.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return false;
    // Copied row by row, because a frame's line may be longer than width * 4 bytes.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size_t(image.width()) * 4);
    frame.unmap();
    sink->setVideoFrame(frame);
    return true;
}

bool showPlainVideoFrame(QObject* output, const QColor& colour)
{
    if (!output)
        return false;
    QImage picture(qRound(output->property("width").toReal()), qRound(output->property("height").toReal()),
                   QImage::Format_ARGB32);
    picture.fill(colour);
    return showVideoFrame(output, picture);
}

} // namespace velomira::test
