/*
 * Makes test videos with ffmpeg and reads the frame number back from a decoded picture. The filter
 * in numberedVideo draws the number as 16 blocks and frameNumber samples the middle of each, so
 * the band height, the block width and the sampling points must change together. A video is looked
 * up in a table of this process, then on disk, and is encoded when neither has it.
 */
#include "tests/support/video/mediafixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

namespace velomira::test {

namespace {
QTemporaryDir& fixtureDir()
{
    // The folder is made on first use and removed with its files when the process ends normally.
    static QTemporaryDir dir;
    return dir;
}
} // namespace

QString MediaFixtures::numberedVideo(int seconds, int fps, QSize size)
{
    static QHash<QString, QString> made;
    const QString key = QStringLiteral("%1-%2-%3x%4").arg(seconds).arg(fps).arg(size.width()).arg(size.height());
    if (made.contains(key))
        return made.value(key);
    // A height of 240 gives a band of 20 rows; frameNumber then reads row 10, its middle. The
    // lower limits of 8 here and 4 there keep that true for small pictures.
    const int band = std::max(8, size.height() / 12);
    // In the band, floor(X*16/W) is the block and thereby the bit: frame 5 (binary 101) is white
    // in blocks 0 and 2. Below the band, p(X,Y) keeps the test picture. The commas are escaped
    // because a bare one separates filters.
    const QString filter =
        QStringLiteral("testsrc=size=%1x%2:rate=%3,format=gray,"
                       "geq=lum='if(lt(Y\\,%4)\\,255*mod(floor(N/pow(2\\,floor(X*16/W)))\\,2)\\,p(X\\,Y))'")
            .arg(size.width())
            .arg(size.height())
            .arg(fps)
            .arg(band);
    const QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                QStringLiteral("error"),        QStringLiteral("-y"),
                                QStringLiteral("-f"),           QStringLiteral("lavfi"),
                                QStringLiteral("-i"),           filter,
                                QStringLiteral("-t"),           QString::number(seconds),
                                QStringLiteral("-pix_fmt"),     QStringLiteral("yuv420p"),
                                QStringLiteral("-c:v"),         QStringLiteral("libx264"),
                                QStringLiteral("-preset"),      QStringLiteral("veryfast"),
                                QStringLiteral("-g"),           QString::number(fps),
                                QStringLiteral("-movflags"),    QStringLiteral("+faststart")};
    // The test processes of a build share each video (its frames are drawn
    // pixel by pixel, seconds of work), under a name that changes with
    // anything that would change the video.
    const QByteArray recipe =
        QCryptographicHash::hash(arguments.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QDir shared(QStringLiteral(VELOMIRA_MEDIA_FIXTURES_DIR));
    const QString path = shared.filePath(QStringLiteral("numbered-%1-%2.mp4").arg(key, QString::fromLatin1(recipe)));
    if (QFile::exists(path)) {
        made.insert(key, path);
        return path;
    }
    // Made beside it and renamed into place, so another process finds it whole or not at all.
    QDir().mkpath(shared.path());
    // The process id keeps two processes from writing the same part file. The name still ends in
    // .mp4, from which ffmpeg chooses the container.
    const QString part = path + QStringLiteral(".%1.part.mp4").arg(QCoreApplication::applicationPid());
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments + QStringList{part});
    const bool madeIt = ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0 && QFile::exists(part);
    // Another process may have put the same video in place meanwhile.
    const bool kept = madeIt && (QFile::rename(part, path) || QFile::exists(path));
    // QFile::rename does not replace an existing file, so a process that came second still has its
    // part here. After a successful rename there is nothing to remove.
    QFile::remove(part);
    if (!kept) {
        qWarning() << "ffmpeg failed:" << ffmpeg.readAllStandardError();
        return {};
    }
    made.insert(key, path);
    return path;
}

QString MediaFixtures::garbageFile()
{
    const QString path = fixtureDir().filePath(QStringLiteral("garbage.mp4"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(64 * 1024, 'x'));
    return path;
}

int MediaFixtures::frameNumber(const QImage& image)
{
    if (image.isNull())
        return -1;
    const int y = std::max(4, image.height() / 24);
    int n = 0;
    for (int bit = 0; bit < 16; ++bit) {
        // Block centres lie at odd multiples of a 32nd of the width: for 320 pixels, bit 0 is read
        // at x = 10 and bit 15 at x = 310.
        const int x = (2 * bit + 1) * image.width() / 32;
        if (qGray(image.pixel(x, y)) > 128)
            n |= 1 << bit;
    }
    return n;
}

int MediaFixtures::frameNumber(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return -1;
    return frameNumber(frame.toImage());
}

} // namespace velomira::test
