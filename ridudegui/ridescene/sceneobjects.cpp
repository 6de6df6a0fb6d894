/*
 * Feeds the ride scene's QML with its state: the ride and rider position, the rider's profile, the
 * joined video player and output, and the shortcut help. Setters store a value and emit change
 * signals, and bindings then read it back through the getters. The player and the output may be
 * set in either order, and each setter completes the join once the other side is there. Ride
 * distances go the other way, from the host through setDistance(), which turns them into a
 * coordinate and a bearing.
 */
#include "ridudegui/ridescene/sceneobjects.h"

#include "model/quantities.h"
#include "ride/session/workoutintervallistmodel.h"
#include "ridudegui/ridescene/combinedprofilequickitem.h"
#include "ridudegui/ridescene/filmview.h"
#include "ridudegui/ridescene/scenegraphprofileitem.h"
#include "ridudegui/ridescene/screenshotsaver.h"
#include "ridudegui/ridescene/wattbikeindicator.h"
#include "ridudegui/ridescene/workoutpowertrace.h"
#include "video/videoplayer.h"

#include <QQmlEngine>
#include <QVideoSink>

#include <algorithm>
#include <mutex>
#include <utility>

using velomira::video::VideoPlayer;

namespace velomira::ridudegui {

RideWrapper::RideWrapper(QObject* parent)
    : QObject(parent)
    , m_workout(velomira::model::Workout::createEmptyWorkout())
    , m_workoutIntervalModel(new velomira::ride::WorkoutIntervalListModel(this))
{
}

// Starts the ride at distance 0 on its first course. The signals go out one at a time as the
// fields change, so a slot run directly by rlvChanged still reads the previous position, course
// and track flag.
void RideWrapper::setRlv(velomira::model::RealLifeVideo rlv)
{
    m_rlv = rlv;
    emit rlvChanged(m_rlv);
    emit isWebRideChanged(m_rlv.isWebRide());
    m_riderPosition = m_rlv.positionForDistance(0).coordinate();
    emit riderPositionChanged(m_riderPosition);
    // A ride without courses keeps the default course rather than reading past an empty list.
    const auto& courses = m_rlv.courses();
    m_course = courses.empty() ? velomira::model::Course() : courses.front();
    emit courseChanged(m_course);
    m_trackAvailable = !m_rlv.positions().empty();
    emit trackAvailableChanged(m_trackAvailable);
}

void RideWrapper::setCourse(velomira::model::Course course)
{
    m_course = course;
    emit courseChanged(m_course);
}

void RideWrapper::setLoopRide(bool loopRide)
{
    m_loopRide = loopRide;
    emit loopRideChanged(loopRide);
}

void RideWrapper::setDistance(double distance)
{
    // Only progress of more than one metre counts: after 100, a distance of 101 is ignored and
    // 101.5 is taken. Small steps still add up, because m_lastDistance moves only on an accepted
    // one. Writing the test as a negation also turns away a distance that is not a number.
    if (!(distance > m_lastDistance + 1.0))
        return;
    m_lastDistance = distance;
    const auto position = m_rlv.positionForDistance(distance);
    m_riderPosition = position.coordinate();
    emit riderPositionChanged(m_riderPosition);
    if (!qFuzzyCompare(position.bearing(), m_riderBearing)) {
        m_riderBearing = position.bearing();
        emit riderBearingChanged(m_riderBearing);
    }
}

void RideWrapper::setWorkout(velomira::model::Workout workout)
{
    m_workout = std::move(workout);
    // Bindings may hold the old model until workoutIntervalModelChanged is handled, so it is
    // deleted later from the event loop. The new one is filled before either signal announces it.
    m_workoutIntervalModel->deleteLater();
    m_workoutIntervalModel = new velomira::ride::WorkoutIntervalListModel(this);
    m_workoutIntervalModel->setWorkout(m_workout);
    emit workoutAvailableChanged();
    emit workoutIntervalModelChanged();
}

QVariantList RideWrapper::getCoordinates() const
{
    QVariantList coordinates;
    for (const auto& position : m_rlv.positions())
        coordinates.append(QVariant::fromValue(position.coordinate()));
    return coordinates;
}

UserWrapper::UserWrapper(QObject* parent) : QObject(parent) {}

UserWrapper::UserWrapper(const velomira::config::FullUserProfile& profile, QObject* parent)
    : QObject(parent), m_profile(profile)
{
}

VideoPlayerWrapper::VideoPlayerWrapper(QObject* parent)
    : QObject(parent)
{
    // Latches on the first picture: later ones return early, and pictureShown never goes back to
    // false, even when the player or the output is replaced.
    connect(this, &VideoPlayerWrapper::pictureDelivered, this, [this] {
        if (m_pictureShown)
            return;
        m_pictureShown = true;
        emit pictureShownChanged();
    });
}

VideoPlayer* VideoPlayerWrapper::videoPlayer() const { return m_player.data(); }

void VideoPlayerWrapper::setVideoPlayer(VideoPlayer* videoPlayer)
{
    m_player = videoPlayer;
    if (m_player && m_output) {
        // The picture format is settled before the output is attached, here and in
        // setVideoOutput(), so that the player knows it from the first picture on.
        m_player->setRgbPictures(rgbPicturesWanted());
        m_player->setVideoOutput(m_output.data());
    }
    // Only the first load is waited for: a loop ride's next player takes over
    // an output that already shows a picture.
    disconnect(m_progress);
    if (m_player && !m_pictureShown) {
        m_progress =
            connect(m_player, &VideoPlayer::downloadBufferFilledPercentageChanged, this, [this](int percentage) {
                // Clamping comes before the comparison, so a report of 130 after one of 100 is no
                // change and emits nothing.
                percentage = std::clamp(percentage, 0, 100);
                if (percentage == m_loadingPercentage)
                    return;
                m_loadingPercentage = percentage;
                emit loadingPercentageChanged();
            });
    }
    emit videoPlayerChanged();
}

// Drops the connections to the previous output first, so its pictures no longer count. A null
// output is allowed: both casts give null and the player is detached from its output.
void VideoPlayerWrapper::setVideoOutput(QObject* videoOutput)
{
    m_output = videoOutput;
    disconnect(m_pictures);
    disconnect(m_rgbWatch);
    if (auto* film = qobject_cast<FilmView*>(videoOutput)) {
        // The film's preference can change while it is in use, so the player is told again each
        // time.
        m_rgbWatch = connect(film, &FilmView::rgbPicturesChanged, this, [this] {
            if (m_player)
                m_player->setRgbPictures(rgbPicturesWanted());
        });
    }
    if (m_player)
        m_player->setRgbPictures(rgbPicturesWanted());
    // The sink may be given pictures on a decoding thread; the signal arrives queued then.
    if (auto* sink = videoOutput ? videoOutput->property("videoSink").value<QVideoSink*>() : nullptr)
        m_pictures = connect(sink, &QVideoSink::videoFrameChanged, this, &VideoPlayerWrapper::pictureDelivered);
    // Attached last, when the sink's signal is already connected, so the first picture cannot slip
    // by unnoticed.
    if (m_player)
        m_player->setVideoOutput(videoOutput);
}

// False without an output and for one that is not a FilmView.
bool VideoPlayerWrapper::rgbPicturesWanted() const
{
    auto* film = qobject_cast<FilmView*>(m_output.data());
    return film && film->rgbPictures();
}

void VideoPlayerWrapper::setCurrentFrame(qlonglong frameNumber)
{
    m_currentFrame = frameNumber;
    if (m_player)
        m_player->stepToFrame(frameNumber);
}

QString HelpMessage::text() const
{
    // The indent keeps the two kinds of ride's help apart as laid-out text.
    const QString pad(m_workoutActive ? 36 : 28, QLatin1Char(' '));
    QString text = QStringLiteral("\n");
    text += pad + QStringLiteral("<h3 style=\"margin:0 0 6px 0;\">Shortcut keys</h3>\n");
    text += pad + QStringLiteral("<table cellpadding=\"6\" cellspacing=\"0\">\n");
    for (const QVariant& row : m_rows) {
        const QVariantList cells = row.toList();
        if (cells.size() < 2)
            continue;
        // The two-argument arg() fills both places in one pass, so a "%2" inside a label stays as
        // it is. Escaping lets a key such as "<" show as text.
        text += pad
                + QStringLiteral("<tr><td><b>%1</b></td><td>&nbsp;</td><td>%2</td></tr>\n")
                      .arg(cells.at(0).toString().toHtmlEscaped(), cells.at(1).toString().toHtmlEscaped());
    }
    text += pad + QStringLiteral("</table>\n");
    text += pad;
    return text;
}

void HelpMessage::setWorkoutActive(bool workoutActive)
{
    if (workoutActive == m_workoutActive)
        return;
    m_workoutActive = workoutActive;
    emit workoutActiveChanged(workoutActive);
    // The indent in text() depends on this flag, so the text changes with it.
    emit textChanged();
}

void HelpMessage::setRows(const QVariantList& rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit textChanged();
}

} // namespace velomira::ridudegui
