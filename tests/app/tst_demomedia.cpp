// The demo's films as ffmpeg makes them on first use: a film decodes at the
// size and length asked, shows a road that moves (the sky above, the ground
// below, a different picture a second later), each ride its own road, and
// the ride's picture is a frame of its film.
#include "tests/support/web/demo/demomedia.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using velomira::test::DemoMedia;

namespace {

constexpr int kSeconds = 5;

QString ffmpeg(const char* tool)
{
    return QStandardPaths::findExecutable(QLatin1String(tool));
}

// The frame of a video at a time, decoded by ffmpeg, or null.
QImage frameAt(const QString& video, double seconds)
{
    QProcess decoder;
    decoder.start(ffmpeg("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-ss"),
                                     QString::number(seconds), QStringLiteral("-i"), video, QStringLiteral("-frames:v"),
                                     QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2pipe"),
                                     QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("-")});
    if (!decoder.waitForFinished(60000) || decoder.exitCode() != 0)
        return {};
    return QImage::fromData(decoder.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// A value of ffprobe about the video stream, as text.
QString probe(const QString& video, const QString& entry, bool countFrames = false)
{
    QProcess prober;
    QStringList arguments{QStringLiteral("-v"),
                          QStringLiteral("error"),
                          QStringLiteral("-select_streams"),
                          QStringLiteral("v:0"),
                          QStringLiteral("-show_entries"),
                          QStringLiteral("stream=") + entry,
                          QStringLiteral("-of"),
                          QStringLiteral("default=noprint_wrappers=1:nokey=1"),
                          video};
    if (countFrames)
        arguments.prepend(QStringLiteral("-count_frames"));
    prober.start(ffmpeg("ffprobe"), arguments);
    if (!prober.waitForFinished(60000))
        return {};
    return QString::fromLatin1(prober.readAllStandardOutput()).trimmed();
}

// The mean difference of the two pictures' channels, 0 to 255, over a band of rows.
double difference(const QImage& a, const QImage& b, double fromRow = 0.0, double toRow = 1.0)
{
    if (a.size() != b.size() || a.isNull())
        return -1.0;
    double sum = 0.0;
    qint64 count = 0;
    for (int y = int(a.height() * fromRow); y < int(a.height() * toRow); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            count += 3;
        }
    }
    return count ? sum / double(count) : -1.0;
}

// The mean colour of a band of rows.
QColor meanColour(const QImage& image, double fromRow, double toRow)
{
    double r = 0.0, g = 0.0, b = 0.0;
    qint64 count = 0;
    for (int y = int(image.height() * fromRow); y < int(image.height() * toRow); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++count;
        }
    }
    return count ? QColor(int(r / double(count)), int(g / double(count)), int(b / double(count))) : QColor();
}

} // namespace

class TestDemoMedia : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<DemoMedia> m_media;

private slots:
    void initTestCase()
    {
        if (ffmpeg("ffmpeg").isEmpty() || ffmpeg("ffprobe").isEmpty())
            QSKIP("the demo's films are made with ffmpeg, which is not installed");
        QVERIFY(m_folder.isValid());
        // The decoding test's video is not what this test reads: a stand-in saves making it.
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("videos")));
        QFile decoding(QDir(m_folder.path()).filePath(QStringLiteral("videos/decodingtest.mp4")));
        QVERIFY(decoding.open(QIODevice::WriteOnly) && decoding.write("not made here") > 0);
        decoding.close();
        m_media = std::make_unique<DemoMedia>(m_folder.path(), QStringLiteral("320x180"));
        m_media->make({{9101, kSeconds, QStringLiteral("Demo Lakeside Loop")},
                       {9102, kSeconds, QStringLiteral("Demo Hill Climb")}},
                      {});
    }

    void aFilmDecodesAtItsSizeAndLength()
    {
        const QString video = m_media->videoPath(9101);
        QVERIFY(QFileInfo::exists(video));
        QCOMPARE(probe(video, QStringLiteral("width")), QStringLiteral("320"));
        QCOMPARE(probe(video, QStringLiteral("height")), QStringLiteral("180"));
        QCOMPARE(probe(video, QStringLiteral("r_frame_rate")), QStringLiteral("30/1"));
        QCOMPARE(probe(video, QStringLiteral("nb_read_frames"), true), QString::number(kSeconds * 30));
        // Nothing half made is left beside it.
        QVERIFY(!QFileInfo::exists(video + QStringLiteral(".part.mp4")));
    }

    void aFilmShowsSkyOverARoadThatMoves()
    {
        const QString video = m_media->videoPath(9101);
        const QImage early = frameAt(video, 1.0);
        const QImage later = frameAt(video, 2.0);
        QVERIFY(!early.isNull() && !later.isNull());
        QCOMPARE(early.size(), QSize(320, 180));
        // Above, a blue sky; below, the grey road and the verges: not one flat colour.
        const QColor sky = meanColour(early, 0.0, 0.25);
        const QColor ground = meanColour(early, 0.75, 1.0);
        QVERIFY2(sky.blue() > sky.red() + 20, qPrintable(sky.name()));
        QVERIFY2(std::abs(sky.blue() - ground.blue()) > 40, qPrintable(sky.name() + QLatin1Char(' ') + ground.name()));
        // The road a second further on is another picture; the sky far off hardly changes.
        const double road = difference(early, later, 0.6, 1.0);
        const double far = difference(early, later, 0.0, 0.25);
        QVERIFY2(road > 4.0, qPrintable(QString::number(road)));
        QVERIFY2(road > 2.0 * far, qPrintable(QStringLiteral("%1 %2").arg(road).arg(far)));
    }

    void eachRideHasItsOwnRoad()
    {
        const QImage one = frameAt(m_media->videoPath(9101), 1.0);
        const QImage two = frameAt(m_media->videoPath(9102), 1.0);
        QVERIFY(!one.isNull() && !two.isNull());
        const double apart = difference(one, two);
        QVERIFY2(apart > 8.0, qPrintable(QString::number(apart)));
    }

    void theRidesPictureIsAFrameOfItsFilm()
    {
        const QImage picture(m_media->picturePath(DemoMedia::ridePictureName(9101)));
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.width(), 640);
        const QString video = m_media->videoPath(9101);
        const auto scaled = [&picture](const QImage& frame) {
            return frame.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        const QImage shown = picture.convertToFormat(QImage::Format_RGB32);
        const double same = difference(shown, scaled(frameAt(video, DemoMedia::kPictureSecond)));
        const double other = difference(shown, scaled(frameAt(video, DemoMedia::kPictureSecond - 2)));
        QVERIFY2(same >= 0.0 && same < 6.0, qPrintable(QString::number(same)));
        QVERIFY2(other > 2.0 * same, qPrintable(QStringLiteral("%1 %2").arg(same).arg(other)));
    }
};

QTEST_GUILESS_MAIN(TestDemoMedia)
#include "tst_demomedia.moc"
