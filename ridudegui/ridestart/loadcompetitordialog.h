#pragma once

#include "model/activityfile.h"
#include "model/course.h"
#include "model/reallifevideo.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QWidget;

namespace velomira::config {
class FullUserProfile;
class VelomiraSettings;
}
namespace velomira::ride {
class ActivityDatabase;
}

namespace velomira::ridudegui {

// What the load-competitor window shows and asks of its back-end: the face
// the window types it by, so that a picture of the window can stand a choice
// of its own behind it.
class CompetitorFileChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's host makes its back-end")
    Q_PROPERTY(QString rideName READ rideName CONSTANT)
    Q_PROPERTY(QString courseName READ courseName CONSTANT)
    Q_PROPERTY(QString riderName READ riderName WRITE setRiderName NOTIFY riderNameChanged)
    Q_PROPERTY(bool okEnabled READ okEnabled NOTIFY okEnabledChanged)
    // The name of the file OK would store, empty while there is none.
    Q_PROPERTY(QString acceptedFileName READ acceptedFileName NOTIFY acceptedFileNameChanged)

public:
    using QObject::QObject;

    virtual QString rideName() const = 0;
    virtual QString courseName() const = 0;
    virtual QString riderName() const = 0;
    virtual void setRiderName(const QString& name) = 0;
    virtual bool okEnabled() const = 0;
    virtual QString acceptedFileName() const = 0;

    Q_INVOKABLE virtual void requestChooseFile() = 0;
    Q_INVOKABLE virtual void requestAccept() = 0;
    Q_INVOKABLE virtual void requestReject() = 0;

signals:
    void riderNameChanged();
    void okEnabledChanged();
    void acceptedFileNameChanged();
};

// Takes one FIT or TCX activity file recorded on the prepared ride and course
// and stores it as a named rider's activity, so it can be raced. Files of
// another ride or course, and files already stored, are refused.
class LoadCompetitorFromTcxDialogBackend : public CompetitorFileChoice
{
    Q_OBJECT

public:
    // Every reference must outlive the back-end.
    LoadCompetitorFromTcxDialogBackend(const velomira::model::RealLifeVideo& ride,
                                       const velomira::model::Course& course,
                                       const velomira::config::VelomiraSettings& settings,
                                       const velomira::config::FullUserProfile& profile,
                                       velomira::ride::ActivityDatabase& database, QObject* parent = nullptr);

    QString rideName() const override { return m_ride.name(); }
    QString courseName() const override { return m_course.name(); }
    QString riderName() const override { return m_riderName; }
    void setRiderName(const QString& name) override;
    bool okEnabled() const override { return m_okEnabled; }
    QString acceptedFileName() const override;

    void requestChooseFile() override;
    void requestAccept() override;
    void requestReject() override;

    void loadTcx(const QString& path);
    bool doesRideFileMatchCourse(const velomira::model::ActivityFile& activity) const;
    velomira::model::GeoPosition firstGeoPositionFromRideFile(const velomira::model::ActivityFile& activity) const;

signals:
    void chooseFileRequested(const QString& folder);
    void warning(const QString& title, const QString& text);
    void information(const QString& title, const QString& text);
    void shouldClose();

private:
    bool saveRideToDatabase(const velomira::model::ActivityFile& activity, const QString& path);

    const velomira::model::RealLifeVideo& m_ride;
    const velomira::model::Course& m_course;
    const velomira::config::VelomiraSettings& m_settings;
    velomira::ride::ActivityDatabase& m_database;
    QString m_riderName;
    QString m_acceptedPath;
    velomira::model::ActivityFile m_acceptedActivity;
    bool m_okEnabled = false;
};

// Runs the dialog in a modal window of its own and returns once it closed.
void runLoadCompetitorFromTcxDialogQml(const velomira::model::RealLifeVideo& ride,
                                       const velomira::model::Course& course,
                                       const velomira::config::VelomiraSettings& settings,
                                       const velomira::config::FullUserProfile& profile,
                                       velomira::ride::ActivityDatabase& database, QWidget* parent);

} // namespace velomira::ridudegui
