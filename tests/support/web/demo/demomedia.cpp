#include "tests/support/web/demo/demomedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSize>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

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

// The road seen from the saddle, made with ffmpeg's own filters. A picture
// of the road from above (grey asphalt, edge lines, the dashed middle line,
// shoulders and verges, the shadows of trees) scrolls towards the rider and is
// laid into perspective through two fixed maps; the sky with its hills
// stands above the horizon. Only the brightness moves through the maps: the
// colour of each place on the screen stays, which costs a third of the work.
// Light and shade drift slowly along the ride.
struct RoadLook
{
    int sky[3];
    int verge[3];
    int shoulder[3];
    double curve = 0.0; // sideways bend of the road ahead, metres per square metre
    double speed = 8.0; // metres a second
    double phase[4] = {}; // where the shadows, stripes and hills fall
    double startAt = 0.0; // the picture of the road from above starts at this share
};

RoadLook roadLookOf(int rideId)
{
    QRandomGenerator random{quint32(rideId)};
    // Neighbouring rides differ in sky, verges and the way the road bends.
    static const int skies[][3] = {{70, 130, 210}, {110, 160, 222}, {150, 172, 196}, {92, 146, 206}};
    static const int verges[][3] = {{70, 122, 45}, {150, 134, 70}, {104, 120, 50}, {58, 98, 40}};
    static const int shoulders[][3] = {{128, 116, 92}, {112, 104, 86}, {140, 124, 96}};
    RoadLook look;
    const auto copy = [](int* to, const int* from) { std::copy(from, from + 3, to); };
    const int turn = std::abs(rideId);
    copy(look.sky, skies[turn % 4]);
    copy(look.verge, verges[(turn / 2 + turn) % 4]);
    copy(look.shoulder, shoulders[turn % 3]);
    look.curve = (turn % 2 ? 1.0 : -1.0) * (0.0005 + 0.0011 * random.generateDouble());
    look.speed = 7.0 + 2.0 * random.generateDouble();
    for (double& phase : look.phase)
        phase = random.generateDouble() * 6.283;
    look.startAt = random.generateDouble();
    return look;
}

// One picture made once and shown for ever after, at 30 pictures a second.
const QString kForEver = QStringLiteral("loop=loop=-1:size=1,setpts=N");

QString blank(int width, int height, const char* format)
{
    return QStringLiteral("nullsrc=s=%1x%2:r=30:d=1,trim=end_frame=1,format=%3")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(format));
}

QString number(double value)
{
    return QString::number(value, 'f', 5);
}

// The road from above, kTextureWidth by kTextureHeight: 21.3 pixels a metre,
// the asphalt 7.5 m wide. Its brightness carries everything along the road:
// the dashes of the middle line, the trees' shadows, stripes of mown grass;
// it repeats within its height, so that it scrolls without a seam. Its
// colours lie only across the road (asphalt, lines, shoulders, verges): a
// single row.
constexpr int kTextureWidth = 384;
constexpr int kTextureHeight = 2048;
constexpr double kPixelsPerMetre = kTextureHeight / 96.0;

// Asphalt and its white lines.
constexpr int kRoad[3] = {100, 100, 106};
constexpr int kLine[3] = {235, 235, 228};

// What lies across the road at X: the expression's value for one channel.
QString acrossTheRoad(const int* road, const int* line, const int* shoulder, const int* verge, bool dashes)
{
    // The middle line: 4.5 m of dash in every 12 m.
    return QStringLiteral("if(lt(ld(0),80),if(between(ld(0),71,75)%1,%2,%3*ld(2)),if(lt(ld(0),88),%4,%5*ld(2)))")
        .arg(dashes ? QStringLiteral("+lt(ld(0),3)*lt(mod(Y,256),96)") : QString())
        .arg(*line)
        .arg(*road)
        .arg(*shoulder)
        .arg(*verge);
}

// BT.601 video luma of a colour, as ffmpeg converts the sky and the colours.
int lumaOf(const int* rgb)
{
    return int(std::lround(16.0 + 0.257 * rgb[0] + 0.504 * rgb[1] + 0.098 * rgb[2]));
}

QString roadBrightness(const RoadLook& look)
{
    const int roadLuma = lumaOf(kRoad);
    const int lineLuma = lumaOf(kLine);
    const int shoulderLuma = lumaOf(look.shoulder);
    const int vergeLuma = lumaOf(look.verge);
    const QString periodic = QStringLiteral("2*PI*Y/%1").arg(kTextureHeight);
    return QStringLiteral("st(0,abs(X-%1));"
                          "st(1,1-0.42*clip((sin(%2*3+%3)+0.7*sin(X/41+%4+2*sin(%2*7))-0.85)*5,0,1));"
                          "st(2,1+0.06*sin(%2*23+%5)+0.04*sin(X/9+%2*157));")
               .arg(kTextureWidth / 2)
               .arg(periodic, number(look.phase[0]), number(look.phase[1]), number(look.phase[2]))
           + QStringLiteral("16+clip((%1-16)*ld(1),0,219)")
                 .arg(acrossTheRoad(&roadLuma, &lineLuma, &shoulderLuma, &vergeLuma, true));
}

QString roadColour(const RoadLook& look, int channel)
{
    return QStringLiteral("st(0,abs(X-%1));st(2,1);").arg(kTextureWidth / 2)
           + acrossTheRoad(kRoad + channel, kLine + channel, look.shoulder + channel, look.verge + channel, false);
}

// Where each pixel of the ground (width by height, the horizon on its first
// row) finds its place on the road from above, for the brightness at full
// size, for the colours at half size. The eye 1.4 m above the road, 1.8 m
// right of its middle, the road bending ahead.
QString groundMaps(const RoadLook& look, int videoWidth, int width, int height, int scale, const QString& name)
{
    const double focal = 0.75 * videoWidth;
    const QString distance = QStringLiteral("st(0,%1/((Y+0.5)*%2));").arg(number(focal * 1.4)).arg(scale);
    const int textureWidth = kTextureWidth / scale;
    const QString across = QStringLiteral("clip(%1+(((X+0.5)*%2-%3)*ld(0)/%4+1.8-%5*ld(0)*ld(0))*%6,0,%7)")
                               .arg(textureWidth / 2)
                               .arg(scale)
                               .arg(videoWidth / 2)
                               .arg(number(focal))
                               .arg(number(look.curve))
                               .arg(number(kPixelsPerMetre / scale))
                               .arg(textureWidth - 1);
    // The colours are one row: every pixel takes it.
    const QString along = scale == 1
                              ? QStringLiteral("%1-1-mod(ld(0)*%2,%1)").arg(kTextureHeight).arg(number(kPixelsPerMetre))
                              : QStringLiteral("0");
    const QString map = blank(width, height, "gray16le") + QStringLiteral(",geq=lum='%1%2'");
    return map.arg(distance, across) + QStringLiteral("[x%1];").arg(name) + map.arg(distance, along)
           + QStringLiteral("[y%1];").arg(name);
}

// The sky from its top down to the horizon, pale near it, with hills.
QString skyAndHills(const RoadLook& look, int channel)
{
    const int haze[] = {232, 236, 242};
    const int hill[] = {96, 128, 130};
    return QStringLiteral("st(0,H*(0.94-0.05*sin(X/W*7+%1)-0.035*sin(X/W*17+%2)-0.02*sin(X/W*41)));"
                          "if(gt(Y,ld(0)),%3,%4+(%5-%4)*pow(Y/H,1.6))")
        .arg(number(look.phase[2]), number(look.phase[3]))
        .arg(hill[channel])
        .arg(look.sky[channel])
        .arg(haze[channel]);
}

} // namespace

QString DemoMedia::roadFilter(int rideId, const QSize& size)
{
    const RoadLook look = roadLookOf(rideId);
    const int width = size.width() / 2 * 2;
    const int skyHeight = size.height() * 2 / 5 / 2 * 2;
    const int groundHeight = size.height() / 2 * 2 - skyHeight;
    const int hazeHeight = std::max(2, groundHeight / 10 / 2 * 2);
    const QString rgb = QStringLiteral(",geq=r='%1':g='%2':b='%3'");
    const double scroll = look.speed * kPixelsPerMetre / 30.0 / kTextureHeight;
    QString graph;
    // The brightness of the road, moving; the colours of the ground, still.
    graph += blank(kTextureWidth, kTextureHeight, "gray") + QStringLiteral(",geq=lum='%1',").arg(roadBrightness(look))
             + kForEver + QStringLiteral(",scroll=v=-%1:vpos=%2[road];").arg(number(scroll), number(look.startAt));
    graph += blank(kTextureWidth, 1, "gbrp") + rgb.arg(roadColour(look, 0), roadColour(look, 1), roadColour(look, 2))
             + QStringLiteral(",format=yuv444p,scale=%1:1,setsar=1[roadColours];").arg(kTextureWidth / 2);
    graph += groundMaps(look, width, width, groundHeight, 1, QStringLiteral("l"));
    graph += groundMaps(look, width, width / 2, groundHeight / 2, 2, QStringLiteral("c"));
    graph += blank(width, skyHeight, "gbrp") + rgb.arg(skyAndHills(look, 0), skyAndHills(look, 1), skyAndHills(look, 2))
             + QStringLiteral(",format=yuv420p,") + kForEver + QStringLiteral("[sky];");
    // Far off the road fades into the haze, which also hides where its
    // picture from above grows too fine to draw.
    graph += blank(width, hazeHeight, "gbrap")
             + QStringLiteral(",geq=r=205:g=215:b=222:a='255*pow(1-Y/H,2)',format=yuva420p,") + kForEver
             + QStringLiteral("[haze];");
    graph += QStringLiteral("[xl]") + kForEver + QStringLiteral("[xlm];[yl]") + kForEver
             + QStringLiteral("[ylm];[road][xlm][ylm]remap[groundLight];[roadColours][xc][yc]remap,") + kForEver
             + QStringLiteral("[groundColours];[groundLight][groundColours]mergeplanes=0x001112:yuv420p[ground];"
                              "[ground][haze]overlay[hazed];[sky][hazed]vstack,");
    // Light and shade along the ride: clouds before the sun, a warmer hour.
    graph += QStringLiteral("eq=eval=frame:brightness='0.05*sin(2*PI*t/47+%1)':saturation='1+0.15*sin(2*PI*t/71+%2)'")
                 .arg(number(look.phase[0]), number(look.phase[1]));
    return graph;
}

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

std::unique_ptr<QProcess> DemoMedia::start(const QStringList& arguments) const
{
    auto ffmpeg = std::make_unique<QProcess>();
    ffmpeg->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg->start(m_ffmpeg,
                  QStringList{QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return ffmpeg;
}

bool DemoMedia::finished(QProcess& ffmpeg)
{
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

bool DemoMedia::run(const QStringList& arguments) const
{
    return finished(*start(arguments));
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
    // The films are made side by side: each ffmpeg keeps about two cores busy.
    const QStringList sides = m_videoSize.split(QLatin1Char('x'));
    const QSize size(sides.value(0).toInt(), sides.value(1).toInt());
    std::vector<std::pair<const Ride*, std::unique_ptr<QProcess>>> making;
    for (const Ride& ride : rides) {
        const QString video = videoPath(ride.id);
        if (QFileInfo::exists(video))
            continue;
        err() << "demo service: making the video of ride " << ride.id << " (" << ride.seconds << " s)\n";
        err().flush();
        making.emplace_back(&ride,
                            start({QStringLiteral("-filter_complex"), roadFilter(ride.id, size), QStringLiteral("-t"),
                                   QString::number(ride.seconds), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                   QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                                   QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("30"),
                                   video + QStringLiteral(".part.mp4")}));
    }
    for (auto& [ride, ffmpeg] : making) {
        const QString video = videoPath(ride->id);
        if (!finished(*ffmpeg) || !made(video + QStringLiteral(".part.mp4"), video))
            err() << "demo service: the video of ride " << ride->id << " could not be made\n";
    }
    // The ride's picture is a frame of its film, as a filmed ride's is.
    for (const Ride& ride : rides) {
        const QString video = videoPath(ride.id);
        const QString picture = picturePath(ridePictureName(ride.id));
        if (QFileInfo::exists(video) && !QFileInfo::exists(picture)) {
            const QString part = picture + QStringLiteral(".part.jpg");
            if (!run({QStringLiteral("-ss"), QString::number(kPictureSecond), QStringLiteral("-i"), video,
                      QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                      QStringLiteral("scale=640:-2"), part})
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
