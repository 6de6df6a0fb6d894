#pragma once

#include "model/reallifevideo.h"
#include "ridudegui/hud/ridehudcontrol.h"
#include "ridudegui/ridescene/sceneobjects.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickItemGrabResult>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {


// Saves a grabbed picture of the ride scene as a JPEG in the screenshot
// folder. Encoding takes far longer than a frame, so it runs on a pool of
// writer threads; each file is written whole or not at all, and the
// application waits for the writers before it exits. The outcome is shown
// as the HUD's top message, if the ride still runs when the write ends.
class ScreenshotSaver : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velomira::ridudegui::RideGuiControl* rideGuiControl READ rideGuiControl WRITE setRideGuiControl NOTIFY
                   rideGuiControlChanged)

public:
    explicit ScreenshotSaver(QObject* parent = nullptr);

    RideGuiControl* rideGuiControl() const { return m_rideGuiControl; }

    // Saves an image as the grab of the given ride would; returns the path.
    QString saveImage(const QImage& image, const velomira::model::RealLifeVideo& rlv);

    // Blocks until every screenshot started so far is written.
    static void waitForWrites();

signals:
    void rideGuiControlChanged(velomira::ridudegui::RideGuiControl* rideGuiControl);

public slots:
    void setRideGuiControl(velomira::ridudegui::RideGuiControl* rideGuiControl);
    void saveScreenshot(QQuickItemGrabResult* result, velomira::ridudegui::RideWrapper* rideWrapper);

private:
    QString determineFilePath(const velomira::model::RealLifeVideo& rlv) const;

    QPointer<RideGuiControl> m_rideGuiControl;
};

} // namespace velomira::ridudegui
