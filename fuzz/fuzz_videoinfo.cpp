// Local video information: the first byte picks whether the rest is the list
// of unreadable videos kept in the data folder (then a listed file is looked
// up) or a video file to probe.
#include "fuzzsupport.h"

#include "video/videoinforeader.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

using velomira::model::VideoInformation;
using velomira::video::VideoInfoReader;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The list lives in the platform's data folder: here a scratch one.
    qputenv("XDG_DATA_HOME", velomira::fuzz::scratchFolder().filePath(QStringLiteral("data")).toUtf8());
    velomira::fuzz::initialise();
    QCoreApplication::setOrganizationName(QStringLiteral("velomira-fuzz"));
    QCoreApplication::setApplicationName(QStringLiteral("videoinfo"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString list =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/cache/unreadable_videos.json");
    QDir().mkpath(QFileInfo(list).absolutePath());
    QFile::remove(list);
    VideoInfoReader::resetUnreadableListForTesting();

    QString video;
    if (data[0] & 1) {
        video = velomira::fuzz::writeScratchFile(QStringLiteral("probe.mp4"), data + 1, size - 1);
    } else {
        // A small file the list may name by its path; its size and time decide whether it is skipped.
        static const uint8_t header[] = {0, 0, 0, 8, 'f', 't', 'y', 'p'};
        video = velomira::fuzz::writeScratchFile(QStringLiteral("listed.mp4"), header, sizeof header);
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly) || file.write(velomira::fuzz::bytes(data + 1, size - 1)) != qint64(size - 1))
            return 0;
    }
    if (video.isEmpty())
        return 0;
    const VideoInformation information = VideoInfoReader::lookup(QUrl::fromLocalFile(video));
    if (information.frameCount() < -1)
        abort();
    return 0;
}
