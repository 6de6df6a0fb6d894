#pragma once

#include "model/activityfile.h"
#include "model/course.h"
#include "model/reallifevideo.h"

#include <QObject>
#include <QString>

class QWidget;

namespace velomira::config {
class FullUserProfile;
class VelomiraSettings;
}
namespace velomira::ride {
class ActivityDatabase;
}

namespace velomira::ridudegui {

// Takes one FIT or TCX activity file recorded on the prepared ride and course
// and stores it as a named rider's activity, so it can be raced. Files of
// another ride or course, and files already stored, are refused.
class LoadCompetitorFromTcxDialogBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString rideName READ rideName CONSTANT)
    Q_PROPERTY(QString courseName READ courseName CONSTANT)
    Q_PROPERTY(QString riderName READ riderName WRITE setRiderName NOTIFY riderNameChanged)
    Q_PROPERTY(bool okEnabled READ okEnabled NOTIFY okEnabledChanged)
    // The name of the file OK would store, empty while there is none.
    Q_PROPERTY(QString acceptedFileName READ acceptedFileName NOTIFY acceptedFileNameChanged)

public:
    // Every reference must outlive the back-end.
    LoadCompetitorFromTcxDialogBackend(const velomira::model::RealLifeVideo& ride,
                                       const velomira::model::Course& course,
                                       const velomira::config::VelomiraSettings& settings,
                                       const velomira::config::FullUserProfile& profile,
                                       velomira::ride::ActivityDatabase& database, QObject* parent = nullptr);

    QString rideName() const { return m_ride.name(); }
    QString courseName() const { return m_course.name(); }
    QString riderName() const { return m_riderName; }
    void setRiderName(const QString& name);
    bool okEnabled() const { return m_okEnabled; }
    QString acceptedFileName() const;

    Q_INVOKABLE void requestChooseFile();
    Q_INVOKABLE void requestAccept();
    Q_INVOKABLE void requestReject();

    void loadTcx(const QString& path);
    bool doesRideFileMatchCourse(const velomira::model::ActivityFile& activity) const;
    velomira::model::GeoPosition firstGeoPositionFromRideFile(const velomira::model::ActivityFile& activity) const;

signals:
    void riderNameChanged();
    void okEnabledChanged();
    void chooseFileRequested(const QString& folder);
    void warning(const QString& title, const QString& text);
    void information(const QString& title, const QString& text);
    void shouldClose();
    void acceptedFileNameChanged();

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
