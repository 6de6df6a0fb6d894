#pragma once

#include "model/reallifevideo.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVariantList>

class QWidget;

namespace velomira::generalgui {
class QuantityPrinter;
}
namespace velomira::video {
class Thumbnailer;
}

namespace velomira::ridudegui {

// Cutting a custom course out of a ride: a start and an end along the ride,
// the picture at the start, the length and climb of the range, and a name.
class CreateNewCourseDialogBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int totalDistanceMeters READ totalDistanceMeters CONSTANT)
    Q_PROPERTY(QVariantList altitudeSamples READ altitudeSamples CONSTANT)
    Q_PROPERTY(velomira::model::RealLifeVideo rlv READ rlv CONSTANT)
    Q_PROPERTY(int startDistanceMeters READ startDistanceMeters WRITE setStartDistance NOTIFY startDistanceChanged)
    Q_PROPERTY(int endDistanceMeters READ endDistanceMeters WRITE setEndDistance NOTIFY endDistanceChanged)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY rangeTextChanged)
    Q_PROPERTY(QString elevationGainText READ elevationGainText NOTIFY rangeTextChanged)
    Q_PROPERTY(QString courseName READ courseName WRITE setCourseName NOTIFY courseNameChanged)
    Q_PROPERTY(QString startScreenshot READ startScreenshot NOTIFY startScreenshotChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY courseNameChanged)

public:
    CreateNewCourseDialogBackend(const velomira::model::RealLifeVideo& ride, velomira::video::Thumbnailer& thumbnailer,
                                 QObject* parent = nullptr);

    int totalDistanceMeters() const { return int(m_rlv.totalDistance()); }
    QVariantList altitudeSamples() const { return m_altitudeSamples; }
    velomira::model::RealLifeVideo rlv() const { return m_rlv; }
    int startDistanceMeters() const { return m_start; }
    int endDistanceMeters() const { return m_end; }
    QString distanceText() const { return m_distanceText; }
    QString elevationGainText() const { return m_elevationGainText; }
    QString courseName() const { return m_courseName; }
    QString startScreenshot() const { return m_screenshot; }
    bool canSave() const { return !m_courseName.trimmed().isEmpty(); }
    bool isAccepted() const { return m_accepted; }

    void setStartDistance(int metres);
    void setEndDistance(int metres);
    void setCourseName(const QString& name);

    Q_INVOKABLE void refreshScreenshot();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void reject();

    void onThumbnailerPreviewReady(const velomira::model::RealLifeVideo& rlv, double distance, const QPixmap& pixmap);

signals:
    void startDistanceChanged();
    void endDistanceChanged();
    void rangeTextChanged();
    void courseNameChanged();
    void startScreenshotChanged();
    void shouldClose();

private:
    void buildAltitudeSamples();
    void buildRangeTexts();
    void setScreenshot(const QPixmap& pixmap);

    velomira::model::RealLifeVideo m_rlv;
    velomira::video::Thumbnailer& m_thumbnailer;
    velomira::generalgui::QuantityPrinter* m_printer = nullptr;
    QVariantList m_altitudeSamples;
    int m_start = 0;
    int m_end = 0;
    QString m_courseName;
    QString m_distanceText;
    QString m_elevationGainText;
    QString m_screenshot;
    bool m_accepted = false;
};

// Runs the dialog in a modal window of its own. True when the rider saved a
// named range; only then are the given out-arguments written.
bool runCreateNewCourseDialogQml(velomira::model::RealLifeVideo& ride, velomira::video::Thumbnailer& thumbnailer,
                                 QWidget* parent, int* start, int* end, QString* name);

} // namespace velomira::ridudegui
