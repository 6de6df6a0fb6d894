/*
 * Holds a set of video figures as plain QML properties, with no logic beyond storing and
 * announcing. Values come in through the slots, land in the private members and go out through the
 * getters or the change signals; nothing here measures them. Until a setter is called, the getters
 * return the defaults given beside the members.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The video's health figures for the debug overlay.
class DebugItemObject : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString codec READ codec WRITE setCodec NOTIFY codecChanged)
    Q_PROPERTY(QString serverName READ serverName WRITE setServerName NOTIFY serverNameChanged)
    Q_PROPERTY(int downloadBuffer READ downloadBuffer WRITE setDownloadBuffer NOTIFY downloadBufferChanged)
    Q_PROPERTY(int frameBuffer READ frameBuffer WRITE setFrameBuffer NOTIFY frameBufferChanged)
    Q_PROPERTY(int downloadKbps READ downloadKbps WRITE setDownloadKbps NOTIFY downloadKbpsChanged)
    Q_PROPERTY(int playingKbps READ playingKbps WRITE setPlayingKbps NOTIFY playingKbpsChanged)
    Q_PROPERTY(int frameRate READ frameRate WRITE setFrameRate NOTIFY frameRateChanged)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY saturationChanged)
    Q_PROPERTY(QString roadSurface READ roadSurface WRITE setRoadSurface NOTIFY roadSurfaceChanged)

public:
    using QObject::QObject;

    QString codec() const { return m_codec; }
    QString serverName() const { return m_serverName; }
    int downloadBuffer() const { return m_downloadBuffer; }
    int frameBuffer() const { return m_frameBuffer; }
    int downloadKbps() const { return m_downloadKbps; }
    int playingKbps() const { return m_playingKbps; }
    int frameRate() const { return m_frameRate; }
    double saturation() const { return m_saturation; }
    QString roadSurface() const { return m_roadSurface; }

signals:
    // This signal and the server name's carry no value, so a handler has to read the getter; the
    // signals below pass the new value along.
    void codecChanged();
    void serverNameChanged();
    void downloadBufferChanged(int downloadBuffer);
    void frameBufferChanged(int frameBuffer);
    void frameRateChanged(int frameRate);
    void playingKbpsChanged(int playingKbps);
    void downloadKbpsChanged(int downloadKbps);
    void saturationChanged(double saturation);
    void roadSurfaceChanged(QString roadSurface);

public slots:
    // The setters are slots as well as property writers, so a C++ signal with a matching argument
    // can be connected to them directly.
    void setCodec(QString codec);
    void setServerName(QString serverName);
    void setDownloadBuffer(int downloadBuffer);
    void setFrameBuffer(int frameBuffer);
    void setFrameRate(int frameRate);
    void setPlayingKbps(int playingKbps);
    void setDownloadKbps(int downloadKbps);
    void setSaturation(double saturation);
    void setRoadSurface(QString roadSurface);

private:
    // A placeholder, not a measurement: it stays until the first setCodec.
    QString m_codec = QStringLiteral("unknown 1920x1080");
    QString m_serverName = QStringLiteral("Velomira_XX_Y");
    // For the integers, zero means either no report yet or a reported zero. A first report of 0
    // equals the default, so it emits no signal.
    int m_downloadBuffer = 0;
    int m_frameBuffer = 0;
    int m_downloadKbps = 0;
    int m_playingKbps = 0;
    int m_frameRate = 0;
    double m_saturation = 1.0;
    QString m_roadSurface = QStringLiteral("UNKNOWN");
};

} // namespace velomira::ridudegui
