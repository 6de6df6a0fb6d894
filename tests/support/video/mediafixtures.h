#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVideoFrame>

namespace velomira::test {

// Test videos made with ffmpeg's test source at test time. Every frame
// carries its own number in a band of 16 black-or-white blocks along its top
// edge (bit 0 on the left), so a test can read which frame is on screen.
class MediaFixtures
{
public:
    // An H.264 MP4 of the given length; made once in the build folder and
    // shared by every test process (read it, never change it). Empty when
    // ffmpeg fails.
    static QString numberedVideo(int seconds = 20, int fps = 30, QSize size = QSize(320, 240));
    // A file that no demuxer can read.
    static QString garbageFile();

    // The number carried by a frame; -1 when it cannot be read.
    static int frameNumber(const QImage& image);
    static int frameNumber(const QVideoFrame& frame);
};

} // namespace velomira::test
