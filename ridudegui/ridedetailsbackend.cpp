/*
 * Keeps the prepared ride, course, laps choice, pacer and workout, and turns them into display
 * texts and a start model. setRlv is the entry point: it resets what depends on the ride, so a
 * course or workout has to be set after it. Each value is stored before its change signal goes
 * out, so a handler that reads back gets the new one. The start button's state is cached and
 * worked out again from the download lookup after a login, a finished download or a change of
 * ride.
 */
#include "ridudegui/ridedetailsbackend.h"

#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "generalgui/quantityprinter.h"
#include "network/velomiraaccounthandler.h"
#include "video/predownloadlookup.h"

#include <QCoreApplication>

#include <algorithm>

using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::model::Workout;
using velomira::generalgui::QuantityPrinter;

namespace velomira::ridudegui {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

RideDetailsBackend::RideDetailsBackend(RideDetailsServices services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_printer(new QuantityPrinter(this))
{
    // Any of the services may be null, so each is tested before use.
    if (m_services.accountHandler)
        connect(m_services.accountHandler, &velomira::network::VelomiraAccountHandler::userLoginCompleted, this,
                &RideDetailsBackend::updateStartButton);
    // workoutInfo has a notify signal of its own; chaining it here means the workout setters need
    // to emit only workoutChanged.
    connect(this, &RideDetailsBackend::workoutChanged, this, &RideDetailsBackend::workoutInfoChanged);
    // Fills the cached button text, which would stay empty until the first ride is set.
    updateStartButton();
}

QString RideDetailsBackend::rideName() const
{
    return m_rlv.isValid() ? m_rlv.name() : QString();
}

// A course of type 0 counts as none. The distance and elevation texts are empty in that case.
bool RideDetailsBackend::hasCourse() const
{
    return m_rlv.isValid() && m_course.type() != 0;
}

QString RideDetailsBackend::courseName() const
{
    return m_course.type() != 0 ? m_course.name() : QString();
}

QString RideDetailsBackend::courseDistanceText() const
{
    if (!hasCourse())
        return {};
    // The length is end minus start: a course from 2000 to 12000 prints a distance of 10000.
    // Number and unit are printed separately and joined.
    return QStringLiteral("%1 %2").arg(
        m_printer->printDistance(m_course.end() - m_course.start(), QuantityPrinter::LowPrecision, 5),
        m_printer->unitString(velomira::model::quantities::Distance, QuantityPrinter::LowPrecision, 0.0));
}

QString RideDetailsBackend::courseElevationText() const
{
    if (!hasCourse())
        return {};
    // Counts the climbing between the course's start and end only, not over the whole video.
    const double gain = m_rlv.profile().elevationGain(m_course.start(), m_course.end());
    return QStringLiteral("%1 %2").arg(
        m_printer->print(gain, velomira::model::quantities::Altitude, QuantityPrinter::LowPrecision, 5),
        m_printer->unitForAltitude());
}

bool RideDetailsBackend::multipleLapsVisible() const
{
    return m_rlv.isValid() && m_rlv.isLoop();
}

QString RideDetailsBackend::multipleLapsTooltip() const
{
    return multipleLapsVisible() ? tr("Select to ride multiple laps of the course") : tr("Ride is not a loop");
}

QString RideDetailsBackend::workoutName() const
{
    return m_workout.isEmpty() ? tr("No workout selected") : m_workout.name();
}

QString RideDetailsBackend::workoutAuthorLine() const
{
    return m_workout.isEmpty() || m_workout.author().isEmpty() ? QString() : tr("Created by %1").arg(m_workout.author());
}

QString RideDetailsBackend::workoutDescription() const
{
    return m_workout.isEmpty() ? QString() : m_workout.description();
}

int RideDetailsBackend::workoutDurationSeconds() const
{
    return int(m_workout.duration().count());
}

QVariantMap RideDetailsBackend::workoutInfo() const
{
    if (m_workout.isEmpty())
        return {};
    // Tags are trimmed, lowercased and kept once in their first order: " Sprint", "sprint" and ""
    // give the single tag "sprint".
    QStringList tags;
    for (const QString& tag : m_workout.tags()) {
        const QString clean = tag.trimmed().toLower();
        if (!clean.isEmpty() && !tags.contains(clean))
            tags << clean;
    }
    return {{QStringLiteral("author"), m_workout.author()},
            {QStringLiteral("description"), m_workout.description()},
            {QStringLiteral("durationSec"), workoutDurationSeconds()},
            {QStringLiteral("tags"), tags}};
}

int RideDetailsBackend::ftp() const
{
    // Read from the profile on every call, not cached; 0 without an account handler.
    return m_services.accountHandler ? m_services.accountHandler->userProfile().ftp() : 0;
}

QString RideDetailsBackend::chooseWorkoutTooltip() const
{
    return tr("Select ERG mode workout");
}

RideStartModel RideDetailsBackend::rideStartModel() const
{
    // Only a ride without a workout carries the pacer values. A workout sets the power itself, so
    // its model gets the workout and the training session id instead.
    if (m_workout.isEmpty())
        return RideStartModel::forSimModeRide(m_rlv, m_course, {}, m_usePacer, m_pacerPower, m_multipleLapsChecked);
    RideStartModel model = RideStartModel::forRideWithWorkout(m_rlv, m_course, {}, m_multipleLapsChecked, m_workout);
    model.trainingSessionId = m_trainingSessionId;
    return model;
}

void RideDetailsBackend::setRlv(const RealLifeVideo& rlv)
{
    m_rlv = rlv;
    // Checked only if the ride is a loop and the saved setting asks for laps. The member is set
    // directly because setMultipleLapsChecked would save the value, and a ride that is no loop
    // would then switch the saved choice off.
    const bool laps = multipleLapsVisible() && m_services.settings && m_services.settings->rideLapsOnLoopRides();
    if (laps != m_multipleLapsChecked) {
        m_multipleLapsChecked = laps;
        emit multipleLapsCheckedChanged();
    }
    // Preselects the ride's first course, or a default one if the ride is invalid or has none.
    // This comes before the signals, whose handlers read the course.
    m_course = m_rlv.isValid() && !m_rlv.courses().empty() ? m_rlv.courses().front() : Course();
    emit rlvChanged();
    emit courseChanged();
    // The pacer does not carry over from one ride to the next; its power below starts at the
    // rider's FTP.
    if (m_usePacer) {
        m_usePacer = false;
        emit usePacerChanged();
    }
    m_pacerUserWeightKg = m_services.accountHandler
        ? m_services.accountHandler->userProfile().savedUserProfile().simulationSettings().userWeight()
        : 0.0;
    emit pacerUserWeightKgChanged();
    m_pacerPower = ftp();
    emit pacerPowerChanged();
    clearWorkout();
    // Needs the new m_rlv, since the button depends on that ride's download.
    updateStartButton();
}

void RideDetailsBackend::setCourse(const Course& course)
{
    m_course = course;
    emit courseChanged();
}

void RideDetailsBackend::setMultipleLapsChecked(bool checked)
{
    // An unchanged value is neither saved nor signalled, which also keeps two-way bindings from
    // looping.
    if (checked == m_multipleLapsChecked)
        return;
    m_multipleLapsChecked = checked;
    if (m_services.settings)
        m_services.settings->setRideLapsOnLoopRides(checked);
    emit multipleLapsCheckedChanged();
}

void RideDetailsBackend::setUsePacer(bool usePacer)
{
    if (usePacer == m_usePacer)
        return;
    m_usePacer = usePacer;
    emit usePacerChanged();
}

void RideDetailsBackend::setPacerPower(int watts)
{
    if (watts == m_pacerPower)
        return;
    m_pacerPower = watts;
    emit pacerPowerChanged();
}

void RideDetailsBackend::clearWorkout()
{
    // Taken before the workout is replaced: coachEnabled changes only if there was a workout to
    // remove.
    const bool hadWorkout = !m_workout.isEmpty();
    m_workout = Workout::createEmptyWorkout();
    m_trainingSessionId = 0;
    rebuildPowerSeries();
    emit workoutChanged();
    if (hadWorkout)
        emit coachEnabledChanged();
}

void RideDetailsBackend::setWorkout(const Workout& workout, int trainingSessionId)
{
    const bool hadNone = m_workout.isEmpty();
    m_workout = workout;
    // A session id is kept only with a real workout and only if positive; an id of -3, or one
    // passed with an empty workout, becomes 0.
    m_trainingSessionId = !workout.isEmpty() && trainingSessionId > 0 ? trainingSessionId : 0;
    rebuildPowerSeries();
    emit workoutChanged();
    // Replacing one workout with another leaves coachEnabled as it was, so only a switch between
    // none and some is signalled.
    if (hadNone != m_workout.isEmpty())
        emit coachEnabledChanged();
}

// Takes one sample per second with both ends included, so a 60 s workout gives 61. It has to run
// before workoutChanged, as the samples and the maximum are read on that signal.
void RideDetailsBackend::rebuildPowerSeries()
{
    m_workoutPowerSamples.clear();
    m_workoutMaxPowerWatts = 1;
    const qint64 seconds = m_workout.duration().count();
    if (seconds <= 0)
        return;
    const int riderFtp = ftp();
    int highest = 0;
    m_workoutPowerSamples.reserve(int(seconds) + 1);
    for (qint64 s = 0; s <= seconds; ++s) {
        // powerForTime takes milliseconds: second 90 is asked for as 90000. The FTP is read once,
        // before the loop, so all samples share it.
        const int power = int(m_workout.powerForTime(std::chrono::milliseconds(s * 1000), riderFtp));
        highest = std::max(highest, power);
        m_workoutPowerSamples.append(QVariantMap{{QStringLiteral("t"), int(s)}, {QStringLiteral("p"), power}});
    }
    // The maximum is never below 1, even for a workout with no power at all.
    m_workoutMaxPowerWatts = highest >= 2 ? highest : 1;
}

void RideDetailsBackend::onPreDownloadFinished(const RealLifeVideo& rlv, bool)
{
    // Reports on other rides are ignored. The flag is not used, because updateStartButton asks the
    // lookup for the current state.
    if (rlv == m_rlv)
        updateStartButton();
}

void RideDetailsBackend::updateStartButton()
{
    // Blocks the start only for a download that exists here and is incomplete. A ride with no
    // download, or a missing lookup, leaves the button enabled.
    const bool downloading = m_rlv.isValid() && m_services.preDownloads
        && m_services.preDownloads->isPreDownloadPresentOnThisComputer(m_rlv)
        && !m_services.preDownloads->isDownloadComplete(m_rlv);
    const QString text = downloading ? QStringLiteral("\u2B07\uFE0E  ") + tr("Download in progress")
                                     : QStringLiteral("\u25B6  ") + tr("Start Ride");
    const QString tooltip = downloading ? tr("%1 is still downloading. Wait for it to finish, or go back and pause or "
                                             "delete the download.")
                                              .arg(m_rlv.name())
                                        : QString();
    // The tooltip holds the ride's name, so changing from one downloading ride to another still
    // emits although text and enabled state are equal.
    if (text == m_startButtonText && !downloading == m_startButtonEnabled && tooltip == m_startButtonTooltip)
        return;
    m_startButtonText = text;
    m_startButtonEnabled = !downloading;
    m_startButtonTooltip = tooltip;
    emit startButtonStateChanged();
}

void RideDetailsBackend::requestStart()
{
    emit startRequested();
}

void RideDetailsBackend::requestBack()
{
    emit backRequested();
}

} // namespace velomira::ridudegui
