#pragma once

#include "model/reallifevideo.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QWidget;

namespace velomira::generalgui {
class QuantityPrinter;
}
namespace velomira::video {
class Thumbnailer;
}

namespace velomira::ridudegui {

// What the create-course window shows and asks of its back-end: the face the
// window types it by, so that the window's test can stand a range of its own
// behind it.
class CourseRangeChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's host makes its back-end")
    Q_PROPERTY(int totalDistanceMeters READ totalDistanceMeters CONSTANT)
    // The ride for the profile (RideProfileItem.rlv), as QML knows no ride type.
    Q_PROPERTY(QVariant rlv READ rlvValue CONSTANT)
    Q_PROPERTY(int startDistanceMeters READ startDistanceMeters WRITE setStartDistance NOTIFY startDistanceChanged)
    Q_PROPERTY(int endDistanceMeters READ endDistanceMeters WRITE setEndDistance NOTIFY endDistanceChanged)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY rangeTextChanged)
    Q_PROPERTY(QString elevationGainText READ elevationGainText NOTIFY rangeTextChanged)
    Q_PROPERTY(QString courseName READ courseName WRITE setCourseName NOTIFY courseNameChanged)
    Q_PROPERTY(QString startScreenshot READ startScreenshot NOTIFY startScreenshotChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY courseNameChanged)

public:
    using QObject::QObject;

    virtual int totalDistanceMeters() const = 0;
    virtual velomira::model::RealLifeVideo rlv() const = 0;
    QVariant rlvValue() const { return QVariant::fromValue(rlv()); }
    virtual int startDistanceMeters() const = 0;
    virtual int endDistanceMeters() const = 0;
    virtual QString distanceText() const = 0;
    virtual QString elevationGainText() const = 0;
    virtual QString courseName() const = 0;
    virtual QString startScreenshot() const = 0;
    virtual bool canSave() const = 0;

    virtual void setStartDistance(int metres) = 0;
    virtual void setEndDistance(int metres) = 0;
    virtual void setCourseName(const QString& name) = 0;

    Q_INVOKABLE virtual void refreshScreenshot() = 0;
    Q_INVOKABLE virtual void accept() = 0;
    Q_INVOKABLE virtual void reject() = 0;

signals:
    void startDistanceChanged();
    void endDistanceChanged();
    void rangeTextChanged();
    void courseNameChanged();
    void startScreenshotChanged();
};

// Cutting a custom course out of a ride: a start and an end along the ride,
// the picture at the start, the length and climb of the range, and a name.
class CreateNewCourseDialogBackend : public CourseRangeChoice
{
    Q_OBJECT
    Q_PROPERTY(QVariantList altitudeSamples READ altitudeSamples CONSTANT)

public:
    CreateNewCourseDialogBackend(const velomira::model::RealLifeVideo& ride, velomira::video::Thumbnailer& thumbnailer,
                                 QObject* parent = nullptr);

    int totalDistanceMeters() const override { return int(m_rlv.totalDistance()); }
    QVariantList altitudeSamples() const { return m_altitudeSamples; }
    velomira::model::RealLifeVideo rlv() const override { return m_rlv; }
    int startDistanceMeters() const override { return m_start; }
    int endDistanceMeters() const override { return m_end; }
    QString distanceText() const override { return m_distanceText; }
    QString elevationGainText() const override { return m_elevationGainText; }
    QString courseName() const override { return m_courseName; }
    QString startScreenshot() const override { return m_screenshot; }
    bool canSave() const override { return !m_courseName.trimmed().isEmpty(); }
    bool isAccepted() const { return m_accepted; }

    void setStartDistance(int metres) override;
    void setEndDistance(int metres) override;
    void setCourseName(const QString& name) override;

    void refreshScreenshot() override;
    void accept() override;
    void reject() override;

    void onThumbnailerPreviewReady(const velomira::model::RealLifeVideo& rlv, double distance, const QPixmap& pixmap);

signals:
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
