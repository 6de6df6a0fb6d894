#pragma once

#include <QList>
#include <QString>

#include <memory>

class QProcess;
class QSize;

namespace velomira::test {

// The demo run's videos and pictures, made once with ffmpeg and kept in the
// demo folder: for each ride a film of a road seen from the saddle, its own
// sky, verges and bend, and a frame of it as the ride's picture; plain cards
// for the other entries, and a short video for the video settings test to
// decode. Files that exist are left alone; without ffmpeg nothing is made
// and the service answers 404 for what is missing.
class DemoMedia
{
public:
    struct Ride
    {
        int id = 0;
        int seconds = 0;
        QString name;
    };
    struct Card
    {
        QString name;  // file name without ".jpg"
        QString title; // drawn on the card
        QString from;  // two colours of its gradient, as ffmpeg names them
        QString to;
        int width = 640;
        int height = 360;
    };

    // videoSize: "WIDTHxHEIGHT" of the ride videos.
    DemoMedia(const QString& demoFolder, const QString& videoSize);

    QString videoPath(int rideId) const;
    QString picturePath(const QString& name) const;
    QString decodingTestPath() const;
    // The file the video settings test measures its download speed with.
    static QByteArray speedTestBytes();
    static QString ridePictureName(int rideId) { return QStringLiteral("ride-%1").arg(rideId); }
    // The second of a ride's film that its picture shows.
    static constexpr int kPictureSecond = 3;

    // Makes what is missing; reports progress on standard error.
    void make(const QList<Ride>& rides, const QList<Card>& cards) const;

private:
    // The ffmpeg filter graph that draws a ride's film, the same for the same ride.
    static QString roadFilter(int rideId, const QSize& size);
    std::unique_ptr<QProcess> start(const QStringList& arguments) const;
    static bool finished(QProcess& ffmpeg);
    bool run(const QStringList& arguments) const;
    QString textFilter(const QString& text, int size) const;

    QString m_folder;
    QString m_videoSize;
    QString m_ffmpeg;
    QString m_font;
};

} // namespace velomira::test
