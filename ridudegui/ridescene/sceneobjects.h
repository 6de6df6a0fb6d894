#pragma once

#include "config/saveduserprofile.h"
#include "model/course.h"
#include "model/reallifevideo.h"
#include "model/workout.h"
#include "ride/session/workoutintervallistmodel.h"
#include "video/videoplayer.h"

#include <QGeoCoordinate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velomira::video {
class VideoPlayer;
}

namespace velomira::ride {
class WorkoutIntervalListModel;
}

namespace velomira::ridudegui {

// The ride the scene shows: its video, the ridden course and where the
// rider is on the track.
class RideWrapper : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Ride)
    Q_PROPERTY(velomira::model::RealLifeVideo rlv READ rlv NOTIFY rlvChanged)
    Q_PROPERTY(bool isWebRide READ isWebRide NOTIFY isWebRideChanged)
    Q_PROPERTY(velomira::model::Course course READ course NOTIFY courseChanged)
    Q_PROPERTY(bool loopRide READ loopRide NOTIFY loopRideChanged)
    Q_PROPERTY(bool trackAvailable READ trackAvailable NOTIFY trackAvailableChanged)
    Q_PROPERTY(bool workoutAvailable READ workoutAvailable NOTIFY workoutAvailableChanged)
    Q_PROPERTY(QGeoCoordinate riderPosition READ riderPosition NOTIFY riderPositionChanged)
    Q_PROPERTY(double riderBearing READ riderBearing NOTIFY riderBearingChanged)
    Q_PROPERTY(velomira::ride::WorkoutIntervalListModel* workoutIntervalModel READ workoutIntervalModel NOTIFY workoutIntervalModelChanged)

public:
    explicit RideWrapper(QObject* parent = nullptr);

    velomira::model::RealLifeVideo rlv() const { return m_rlv; }
    bool isWebRide() const { return m_rlv.isWebRide(); }
    velomira::model::Course course() const { return m_course; }
    bool loopRide() const { return m_loopRide; }
    bool trackAvailable() const { return m_trackAvailable; }
    bool workoutAvailable() const { return !m_workout.isEmpty(); }
    QGeoCoordinate riderPosition() const { return m_riderPosition; }
    double riderBearing() const { return m_riderBearing; }
    velomira::ride::WorkoutIntervalListModel* workoutIntervalModel() const { return m_workoutIntervalModel; }

    Q_INVOKABLE QVariantList getCoordinates() const;

signals:
    void rlvChanged(velomira::model::RealLifeVideo rlv);
    void isWebRideChanged(bool isWebRide);
    void courseChanged(velomira::model::Course course);
    void loopRideChanged(bool loopRide);
    void trackAvailableChanged(bool trackAvailable);
    void riderPositionChanged(QGeoCoordinate coordinate);
    void riderBearingChanged(double bearing);
    void workoutAvailableChanged();
    void workoutIntervalModelChanged();

public slots:
    void setRlv(velomira::model::RealLifeVideo rlv);
    void setCourse(velomira::model::Course course);
    void setLoopRide(bool loopRide);
    void setDistance(double distance);
    void setWorkout(velomira::model::Workout workout);

private:
    velomira::model::RealLifeVideo m_rlv;
    velomira::model::Course m_course;
    bool m_loopRide = false;
    bool m_trackAvailable = false;
    QGeoCoordinate m_riderPosition;
    double m_riderBearing = 0.0;
    double m_lastDistance = -1.0;
    velomira::model::Workout m_workout;
    velomira::ride::WorkoutIntervalListModel* m_workoutIntervalModel;
};

// The rider, as far as the scene needs to know.
class UserWrapper : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(User)
    Q_PROPERTY(int ftp READ ftp CONSTANT)

public:
    explicit UserWrapper(QObject* parent = nullptr);
    UserWrapper(const velomira::config::FullUserProfile& profile, QObject* parent);

    int ftp() const { return m_profile.ftp(); }

private:
    velomira::config::FullUserProfile m_profile;
};

// Joins the scene's video output to the host's current player, whichever of
// the two arrives first, and again after a loop ride swaps players.
class VideoPlayerWrapper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(velomira::video::VideoPlayer* videoPlayer READ videoPlayer NOTIFY videoPlayerChanged)
    // False until the output is given its first picture; the scene shows the
    // loading state instead of a black frame until then.
    Q_PROPERTY(bool pictureShown READ pictureShown NOTIFY pictureShownChanged)
    // How much of the video is buffered, 0 to 100; -1 while the player has not said.
    Q_PROPERTY(int loadingPercentage READ loadingPercentage NOTIFY loadingPercentageChanged)

public:
    explicit VideoPlayerWrapper(QObject* parent = nullptr);

    velomira::video::VideoPlayer* videoPlayer() const;
    qint64 currentFrame() const { return m_currentFrame; }
    bool pictureShown() const { return m_pictureShown; }
    int loadingPercentage() const { return m_loadingPercentage; }

    Q_INVOKABLE void setVideoOutput(QObject* videoOutput);

signals:
    void videoPlayerChanged();
    // The video output was given a picture (on the GUI thread).
    void pictureDelivered();
    void pictureShownChanged();
    void loadingPercentageChanged();

public slots:
    void setVideoPlayer(velomira::video::VideoPlayer* videoPlayer);
    void setCurrentFrame(qlonglong frameNumber);

private:
    // Whether the output draws RGB pictures cheaper than YUV ones.
    bool rgbPicturesWanted() const;

    QPointer<velomira::video::VideoPlayer> m_player;
    QPointer<QObject> m_output;
    QMetaObject::Connection m_pictures;
    QMetaObject::Connection m_rgbWatch;
    QMetaObject::Connection m_progress;
    qint64 m_currentFrame = 0;
    bool m_pictureShown = false;
    int m_loadingPercentage = -1;
};

// The table of shortcut keys, with or without the workout keys.
class HelpMessage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool workoutActive READ workoutActive WRITE setWorkoutActive NOTIFY workoutActiveChanged)
    // The keys and what each does, in order: [label, text] pairs from the
    // scene's table of actions (RideActions.js), so that the help names what
    // the keys and the menu do.
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY textChanged)

public:
    using QObject::QObject;

    QString text() const;
    bool workoutActive() const { return m_workoutActive; }
    void setWorkoutActive(bool workoutActive);
    QVariantList rows() const { return m_rows; }
    void setRows(const QVariantList& rows);

signals:
    void workoutActiveChanged(bool workoutActive);
    void textChanged();

private:
    bool m_workoutActive = false;
    QVariantList m_rows;
};

} // namespace velomira::ridudegui
