#include "tests/support/web/demo/demomedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace velomira::test {

namespace {

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// drawtext reads its own escapes; the demo's texts are plain words.
QString escapedForDrawtext(QString text)
{
    for (const char* special : {"\\", ":", "'", "%"})
        text.replace(QLatin1String(special), QLatin1String("\\") + QLatin1String(special));
    return text;
}

} // namespace

DemoMedia::DemoMedia(const QString& demoFolder, const QString& videoSize)
    : m_folder(demoFolder)
    , m_videoSize(videoSize)
    , m_ffmpeg(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")))
{
    const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (QFileInfo::exists(font))
        m_font = font;
}

QString DemoMedia::videoPath(int rideId) const
{
    return QDir(m_folder).filePath(QStringLiteral("videos/ride-%1.mp4").arg(rideId));
}

QString DemoMedia::picturePath(const QString& name) const
{
    return QDir(m_folder).filePath(QStringLiteral("pictures/%1.jpg").arg(name));
}

QString DemoMedia::decodingTestPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("videos/decodingtest.mp4"));
}

QByteArray DemoMedia::speedTestBytes()
{
    // Two megabytes that do not compress, the same on every start.
    QByteArray bytes(2 * 1024 * 1024, Qt::Uninitialized);
    quint32 state = 0x2545f491;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state & 0xff);
    }
    return bytes;
}

QString DemoMedia::textFilter(const QString& text, int size) const
{
    if (m_font.isEmpty())
        return QString();
    return QStringLiteral("drawtext=fontfile=%1:text='%2':x=(w-text_w)/2:y=h-text_h-%3:fontsize=%3:fontcolor=white:"
                          "box=1:boxcolor=black@0.45:boxborderw=%4")
        .arg(m_font, escapedForDrawtext(text))
        .arg(size)
        .arg(size / 3);
}

bool DemoMedia::run(const QStringList& arguments) const
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(m_ffmpeg, QStringList{QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")}
                               + arguments);
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

void DemoMedia::make(const QList<Ride>& rides, const QList<Card>& cards) const
{
    QDir().mkpath(QDir(m_folder).filePath(QStringLiteral("videos")));
    QDir().mkpath(QDir(m_folder).filePath(QStringLiteral("pictures")));
    if (m_ffmpeg.isEmpty()) {
        err() << "demo service: no ffmpeg -- demo videos and pictures are not made\n";
        err().flush();
        return;
    }
    // Written under a temporary name first, so a run cut short leaves nothing half made.
    const auto made = [](const QString& part, const QString& path) { return QFile::rename(part, path); };
    for (const Ride& ride : rides) {
        const QString video = videoPath(ride.id);
        if (!QFileInfo::exists(video)) {
            err() << "demo service: making the video of ride " << ride.id << " (" << ride.seconds << " s)\n";
            err().flush();
            const QString font = m_font.isEmpty() ? QString() : QStringLiteral("fontfile=%1:").arg(m_font);
            const QString filter = QStringLiteral("drawtext=%1text='ride %2  frame %{frame_num}':x=40:y=40:"
                                                  "fontsize=h/12:fontcolor=white:box=1:boxcolor=black@0.6")
                                       .arg(font)
                                       .arg(ride.id);
            const QString part = video + QStringLiteral(".part.mp4");
            if (!run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=%1:rate=30:duration=%2").arg(m_videoSize).arg(ride.seconds),
                      QStringLiteral("-vf"), filter, QStringLiteral("-c:v"), QStringLiteral("libx264"),
                      QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("30"), part})
                || !made(part, video))
                err() << "demo service: the video of ride " << ride.id << " could not be made\n";
        }
        const QString picture = picturePath(ridePictureName(ride.id));
        if (QFileInfo::exists(video) && !QFileInfo::exists(picture)) {
            const QString part = picture + QStringLiteral(".part.jpg");
            QString filter = QStringLiteral("scale=640:-2");
            if (const QString title = textFilter(ride.name, 30); !title.isEmpty())
                filter += QLatin1Char(',') + title;
            if (!run({QStringLiteral("-ss"), QStringLiteral("3"), QStringLiteral("-i"), video,
                      QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"), filter, part})
                || !made(part, picture))
                err() << "demo service: the picture of ride " << ride.id << " could not be made\n";
        }
    }
    // The decoding test plays its video at three times its speed: ten seconds
    // at full HD are enough, and at this quality they take about 1.6 MB.
    if (const QString video = decodingTestPath(); !QFileInfo::exists(video)) {
        const QString part = video + QStringLiteral(".part.mp4");
        if (!run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=10"), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-crf"),
                  QStringLiteral("35"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), part})
            || !made(part, video))
            err() << "demo service: the decoding test video could not be made\n";
    }
    for (const Card& card : cards) {
        const QString picture = picturePath(card.name);
        if (QFileInfo::exists(picture))
            continue;
        const QString part = picture + QStringLiteral(".part.jpg");
        QString filter = QStringLiteral("format=yuv420p");
        if (const QString title = textFilter(card.title, card.height / 9); !title.isEmpty())
            filter += QLatin1Char(',') + title;
        if (!run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("gradients=s=%1x%2:c0=%3:c1=%4:n=2:duration=1")
                      .arg(card.width)
                      .arg(card.height)
                      .arg(card.from, card.to),
                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"), filter, part})
            || !made(part, picture))
            err() << "demo service: the picture " << card.name << " could not be made\n";
    }
    err().flush();
}

} // namespace velomira::test
