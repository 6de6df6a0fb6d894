/*
 * Backs the screen on which a rider prepares a ride: it holds the chosen ride, course, workout,
 * pacer and competitors and joins them into a RideStartModel. Setting a ride resets what depended
 * on the previous one, and setting a course then loads the recorded competitors. Recorded rides
 * pass through a proxy for sorting and filtering, while live riders are polled by a timer. Replies
 * arrive later, so they are checked against the current choice before use. The services are
 * optional, and each use tests for null first.
 */
#include "ridudegui/ridestart/ridedetailsbackend.h"

#include "config/saveduserprofile.h"
#include "config/velomirasettings.h"
#include "generalgui/quantityprinter.h"
#include "importer/rideetaestimator.h"
#include "importer/workoutmanager.h"
#include "model/unitconverter.h"
#include "network/livesessionmanager.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ride/storage/activitydatabase.h"
#include "ridudegui/controls/heroimageprovider.h"
#include "ridudegui/controls/ridetimetext.h"
#include "ridudegui/controls/workoutrows.h"
#include "ridudegui/ridestart/livecompetitorstablemodel.h"
#include "ridudegui/ridestart/loadcompetitordialog.h"
#include "ridudegui/ridestart/previousactivitiestablemodel.h"
#include "util/texthelpers.h"
#include "video/predownloadlookup.h"
#include "video/thumbnailer.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <algorithm>

using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::model::RideStartModel;
using velomira::model::Workout;
using velomira::generalgui::QuantityPrinter;

namespace velomira::ridudegui {

RideDetailsBackend::RideDetailsBackend(RideDetailsServices services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_printer(new QuantityPrinter(this))
{
    // The course's distance and climb are written in the rider's units: again when they change.
    connect(&velomira::model::UnitSystemWatch::instance(), &velomira::model::UnitSystemWatch::systemChanged, this,
            &RideDetailsBackend::courseChanged);
    // The name is read once here, so the model goes on marking that rider's rows as own even if
    // the account's name changes later.
    m_recordedModel = new PreviousActivitiesTableModel(currentRiderName(), this);
    m_recordedProxy = new QSortFilterProxyModel(this);
    m_liveModel = new velomira::maingui::LiveCompetitorsTableModel(m_printer, this);
    m_liveTimer = new QTimer(this);
    m_recordedProxy->setSourceModel(m_recordedModel);
    // Column 1 is the rider's name, which the "only my activities" filter is matched against.
    m_recordedProxy->setFilterKeyColumn(1);
    // Sorts by raw values. The default display role would compare the formatted texts.
    m_recordedProxy->setSortRole(PreviousActivitiesTableModel::SortValueRole);
    m_recordedProxy->sort(0, Qt::AscendingOrder);
    // The selection stores source row numbers, and after a reset the same number may stand for
    // another ride.
    connect(m_recordedModel, &QAbstractItemModel::modelReset, this, &RideDetailsBackend::clearCompetitorSelection);
    // Every fill, sort or reset of the table can change whether the rider has a row in it.
    connect(m_recordedModel, &QAbstractItemModel::modelReset, this,
            &RideDetailsBackend::updateShowOnlyMyActivitiesEnabled);
    if (m_services.thumbnailer) {
        connect(m_services.thumbnailer, &velomira::video::Thumbnailer::previewPixmapUpdated, this,
                &RideDetailsBackend::onThumbnailerPreviewReady);
        connect(m_services.thumbnailer, &velomira::video::Thumbnailer::titleImagePixmapUpdated, this,
                &RideDetailsBackend::onThumbnailerTitleImageReady);
    }
    // Without both the database and the settings the runner stays unset, and
    // requestLoadCompetitorFromTcx then just reloads the list. The lambda reads the ride, course
    // and profile when it runs, not now.
    if (m_services.activityDatabase && m_services.settings) {
        m_loadCompetitorRunner = [this] {
            const velomira::config::FullUserProfile profile = m_services.accountHandler
                ? m_services.accountHandler->userProfile()
                : velomira::config::FullUserProfile();
            runLoadCompetitorFromTcxDialogQml(m_rlv, m_course, *m_services.settings, profile,
                                              *m_services.activityDatabase, nullptr);
        };
    }
    // Live positions are asked for every 3 seconds while the timer runs. It is started by
    // prepareLiveCompetitors or setScreenActive, not here.
    m_liveTimer->setInterval(3000);
    connect(m_liveTimer, &QTimer::timeout, this, &RideDetailsBackend::requestLiveCompetitors);
    if (m_services.liveSessionManager)
        connect(m_services.liveSessionManager, &velomira::network::LiveSessionManager::currentPositionsReceived, this,
                &RideDetailsBackend::fillLiveCompetitors);
    if (m_services.accountHandler)
        connect(m_services.accountHandler, &velomira::network::VelomiraAccountHandler::userLoginCompleted, this,
                &RideDetailsBackend::updateStartButton);
    // workoutInfo is built from the workout, so each change of the workout also makes the map out
    // of date.
    connect(this, &RideDetailsBackend::workoutChanged, this, &RideDetailsBackend::workoutInfoChanged);
    // Sets the first label and tooltip; until a ride is set the button reads as ready to start.
    updateStartButton();
}

QString RideDetailsBackend::rideName() const
{
    return m_rlv.isValid() ? m_rlv.name() : QString();
}

bool RideDetailsBackend::hasCourse() const
{
    // A course of type 0 counts as no course here and in the other checks of this class.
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
    // Shows the length of the course and not of the whole ride: a course from 5000 to 12500 counts
    // as 7500 before the printer converts it.
    return QStringLiteral("%1 %2").arg(
        m_printer->printDistance(m_course.end() - m_course.start(), QuantityPrinter::LowPrecision, 5),
        m_printer->unitString(velomira::model::quantities::Distance, QuantityPrinter::LowPrecision, 0.0));
}

QString RideDetailsBackend::courseElevationText() const
{
    if (!hasCourse())
        return {};
    // Just the climb between the course's start and end is counted, not that of the full profile.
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
    QVariantMap info{{QStringLiteral("author"), m_workout.author()},
                     {QStringLiteral("description"), m_workout.description()},
                     {QStringLiteral("durationSec"), workoutDurationSeconds()},
                     {QStringLiteral("tags"), normalisedWorkoutTags(m_workout)}};
    // The workout's own fields go in first and a library entry is applied on top, so the map is
    // usable without a manager or a matching entry.
    const QJsonObject entry = m_workoutManager ? m_workoutManager->trainingLibraryEntryFor(m_workout) : QJsonObject();
    if (!entry.isEmpty())
        applyLibraryEntry(info, entry);
    return info;
}

int RideDetailsBackend::ftp() const
{
    return m_services.accountHandler ? m_services.accountHandler->userProfile().ftp() : 0;
}

QString RideDetailsBackend::chooseWorkoutTooltip() const
{
    return tr("Select ERG mode workout");
}

RideStartModel RideDetailsBackend::rideStartModel() const
{
    // Without a workout the pacer settings go into the model. With one they are left out, so a
    // pacer switched on earlier has no say in a workout ride.
    if (m_workout.isEmpty())
        return RideStartModel::forSimModeRide(m_rlv, m_course, selectedCompetitors(), m_usePacer, m_pacerPower,
                                              m_multipleLapsChecked);
    RideStartModel model =
        RideStartModel::forRideWithWorkout(m_rlv, m_course, selectedCompetitors(), m_multipleLapsChecked, m_workout);
    // Set afterwards because the factory call does not take it; 0 means no training session is
    // attached.
    model.trainingSessionId = m_trainingSessionId;
    return model;
}

void RideDetailsBackend::setRlv(const RealLifeVideo& rlv)
{
    m_rlv = rlv;
    // Laps are preset from the saved setting, but only for a loop. The member is changed directly
    // and not through setMultipleLapsChecked, which would write false to the settings whenever a
    // ride that is no loop is opened.
    const bool laps = multipleLapsVisible() && m_services.settings && m_services.settings->rideLapsOnLoopRides();
    if (laps != m_multipleLapsChecked) {
        m_multipleLapsChecked = laps;
        emit multipleLapsCheckedChanged();
    }
    // The first course is the default. A ride without courses gets an empty one, so the previous
    // ride's course cannot linger.
    m_course = m_rlv.isValid() && !m_rlv.courses().empty() ? m_rlv.courses().front() : Course();
    emit rlvChanged();
    emit courseChanged();
    if (m_usePacer) {
        m_usePacer = false;
        emit usePacerChanged();
    }
    // Without an account the weight is 0.
    m_pacerUserWeightKg = m_services.accountHandler
        ? m_services.accountHandler->userProfile().savedUserProfile().simulationSettings().userWeight()
        : 0.0;
    emit pacerUserWeightKgChanged();
    // The pacer starts at the rider's FTP. This has to come before the pacer estimate is requested
    // below, which uses this power.
    m_pacerPower = ftp();
    emit pacerPowerChanged();
    clearWorkout();
    updateStartButton();
    // The competitors belong to the previous ride until its course is set;
    // they must never be raced on this one.
    ++m_recordedGeneration;
    // Emptying the model also clears the selection through modelReset. The list is not filled
    // again here; that happens in setCourse.
    m_recordedModel->reset();
    // A reply still under way for the previous ride will be dropped, so its loading state has to
    // be ended here.
    setRecordedState(false, false);
    requestEstimatedRideTime();
    requestPacerEstimatedRideTime();
    refreshHeroImageSource();
    prepareLiveCompetitors();
}

void RideDetailsBackend::setCourse(const Course& course)
{
    m_course = course;
    emit courseChanged();
    // With no valid ride the course is stored and announced, but there is nothing to load for it.
    if (!m_rlv.isValid())
        return;
    populateRecordedCompetitors();
    requestEstimatedRideTime();
    requestPacerEstimatedRideTime();
    refreshHeroImageSource();
}

void RideDetailsBackend::setMultipleLapsChecked(bool checked)
{
    if (checked == m_multipleLapsChecked)
        return;
    m_multipleLapsChecked = checked;
    // The rider's choice is saved and becomes the preset for the next loop ride.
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
    // The pacer's time depends on its power, while the rider's own estimate does not and is left
    // alone.
    requestPacerEstimatedRideTime();
}

void RideDetailsBackend::setWorkoutManager(velomira::util::WorkoutManager* manager)
{
    // Drops the connections to the former manager, so that its library updates no longer refresh
    // this card.
    if (m_workoutManager)
        disconnect(m_workoutManager, nullptr, this, nullptr);
    m_workoutManager = manager;
    if (!manager)
        return;
    // The library may bring the figures of the workout on the card.
    connect(manager, &velomira::util::WorkoutManager::trainingLibraryFinished, this, [this](bool stored) {
        // Only a library that was stored can change the entry looked up in workoutInfo.
        if (stored)
            emit workoutInfoChanged();
    });
}

void RideDetailsBackend::chooseWorkout()
{
    if (!m_workoutChooserRunner)
        return;
    // Copies: the dialog holds them by reference while its loop may prepare another ride.
    const RealLifeVideo ride = m_rlv;
    const Course course = m_course;
    Workout chosen;
    // When the chooser returns false, the current workout and its training session stay as they
    // were.
    if (!m_workoutChooserRunner(ride, course, ftp(), &chosen))
        return;
    m_workout = chosen;
    // A workout picked by hand belongs to no training session, so an id from an earlier setWorkout
    // must not be carried over.
    m_trainingSessionId = 0;
    rebuildPowerSeries();
    emit workoutChanged();
    emit coachEnabledChanged();
}

void RideDetailsBackend::clearWorkout()
{
    // Has to be read before the workout is replaced, since it decides whether the coach signal is
    // due. workoutChanged is sent even if there was no workout.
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
    // An id is kept just for a real workout and a positive number; an empty workout with id 12
    // ends up with 0.
    m_trainingSessionId = !workout.isEmpty() && trainingSessionId > 0 ? trainingSessionId : 0;
    rebuildPowerSeries();
    emit workoutChanged();
    // Sent when the card goes from no workout to one or back. Swapping one workout for another
    // does not send it.
    if (hadNone != m_workout.isEmpty())
        emit coachEnabledChanged();
}

void RideDetailsBackend::rebuildPowerSeries()
{
    int highest = 0;
    // A workout without a duration is given an FTP of 0 instead of the rider's.
    m_workoutPowerSamples = workoutPowerSeries(m_workout, m_workout.duration().count() > 0 ? ftp() : 0, &highest);
    // Keeps the maximum at 1 or more, even for an empty series: a highest value of 0 gives 1, and
    // 250 stays 250.
    m_workoutMaxPowerWatts = highest >= 2 ? highest : 1;
}

void RideDetailsBackend::onPreDownloadFinished(const RealLifeVideo& rlv, bool)
{
    // Downloads of other rides also end up here and do not concern this button.
    if (rlv == m_rlv)
        updateStartButton();
}

void RideDetailsBackend::updateStartButton()
{
    // The start is held back only when a download of this ride exists here and is not complete. A
    // ride with no download at all can be started.
    const bool downloading = m_rlv.isValid() && m_services.preDownloads
        && m_services.preDownloads->isPreDownloadPresentOnThisComputer(m_rlv)
        && !m_services.preDownloads->isDownloadComplete(m_rlv);
    const QString text = downloading ? QStringLiteral("\u2B07\uFE0E  ") + tr("Download in progress")
                                     : QStringLiteral("\u25B6  ") + tr("Start Ride");
    const QString tooltip = downloading ? tr("%1 is still downloading. Wait for it to finish, or go back and pause or "
                                             "delete the download.")
                                              .arg(m_rlv.name())
                                        : QString();
    // The signal is sent only if the label, the state or the tooltip differs, so repeated calls
    // cost the view nothing.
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

QString RideDetailsBackend::currentRiderName() const
{
    return m_services.accountHandler ? m_services.accountHandler->userProfile().name() : QString();
}

// Shared setter for the text properties: it stores the value and emits the signal passed as a
// member pointer, but only on a real change. Clearing a text that is already empty is silent.
void RideDetailsBackend::setText(QString& text, const QString& value, void (RideDetailsBackend::*changed)())
{
    if (text == value)
        return;
    text = value;
    emit(this->*changed)();
}

// Recorded competitors

QAbstractItemModel* RideDetailsBackend::recordedCompetitorsModel() const
{
    // The view gets the proxy, so the row numbers it sends back are proxy rows and have to be
    // mapped before they are used on the model.
    return m_recordedProxy;
}

QAbstractItemModel* RideDetailsBackend::liveCompetitorsModel() const
{
    return m_liveModel;
}

void RideDetailsBackend::reloadRecordedCompetitors()
{
    populateRecordedCompetitors();
}

void RideDetailsBackend::populateRecordedCompetitors()
{
    // The old rows go first, so competitors of another course are never on show while the new ones
    // load.
    m_recordedModel->reset();
    // The filter and the sort go back to their defaults with each load. The proxy and the two sort
    // members have to be set together, or the header would show a different order from the rows.
    setShowOnlyMyActivities(false);
    m_recordedSortColumn = 0;
    m_recordedSortAscending = true;
    m_recordedProxy->sort(0, Qt::AscendingOrder);
    emit recordedSortChanged();
    // Marks this load as the newest. If course A is loaded as 4 and course B as 5, the late reply
    // for A still carries 4 and is ignored.
    const int generation = ++m_recordedGeneration;
    setRecordedState(false, false);
    if (!m_rlv.isValid() || m_course.type() == 0)
        return;
    if (m_rlv.isWebRide()) {
        if (!m_services.apiClient)
            return;
        const int riderId = m_services.accountHandler ? m_services.accountHandler->userProfile().id() : 0;
        // Web rides get their competitors from the server and return before the local database is
        // asked.
        auto* reply = m_services.apiClient->retrieveActivitiesForRide(m_rlv, m_course, riderId);
        // Set after the request exists, so that a missing client does not leave the list loading
        // forever.
        setRecordedState(true, false);
        connect(reply, &velomira::network::ActivitiesForRideReply::finished, this, [this, reply, generation] {
            // Scheduled before the check below, so that an outdated reply is freed as well.
            reply->deleteLater();
            if (generation != m_recordedGeneration || reply->rlv() != m_rlv)
                return;
            // A failed request ends the loading state and sets the failed one; both travel in one
            // signal.
            setRecordedState(false, !reply->statusOk());
            m_recordedModel->addActivities(reply->activitySummaries());
            // Repeats the finish-time order that addActivities has just set. The proxy then sorts
            // its own view of these rows.
            m_recordedModel->sort(m_recordedModel->defaultSortingColumn(), Qt::AscendingOrder);
        });
        return;
    }
    if (m_services.activityDatabase)
        m_recordedModel->addActivities(m_services.activityDatabase->findActivitySummariesForRideAndCourse(m_rlv, m_course));
    m_recordedModel->sort(m_recordedModel->defaultSortingColumn(), Qt::AscendingOrder);
}

void RideDetailsBackend::setRecordedState(bool loading, bool failed)
{
    // Both flags are compared together, so a change of either sends one signal and no change sends
    // none.
    if (m_recordedLoading == loading && m_recordedFailed == failed)
        return;
    m_recordedLoading = loading;
    m_recordedFailed = failed;
    emit recordedStateChanged();
}

void RideDetailsBackend::updateShowOnlyMyActivitiesEnabled()
{
    const QString name = currentRiderName();
    const std::vector<velomira::model::ActivitySummary> activities = m_recordedModel->activities();
    // Matches the name in the account now, as the filter below does. With no rows the result is
    // false.
    const bool enabled = std::any_of(activities.begin(), activities.end(),
                                     [&name](const auto& summary) { return summary.riderName() == name; });
    if (enabled != m_showOnlyMyActivitiesEnabled) {
        m_showOnlyMyActivitiesEnabled = enabled;
        emit showOnlyMyActivitiesEnabledChanged();
    }
    // With no row of the rider left, an active filter would show an empty list, so it is switched
    // off.
    if (!enabled && m_showOnlyMyActivities)
        setShowOnlyMyActivities(false);
}

void RideDetailsBackend::setShowOnlyMyActivities(bool on)
{
    if (on == m_showOnlyMyActivities)
        return;
    m_showOnlyMyActivities = on;
    // The name is escaped and anchored at both ends. Unescaped, the dot in "a.b" would also match
    // "axb", and without the anchors a longer name containing this one would pass. An empty
    // expression lets all rows through.
    m_recordedProxy->setFilterRegularExpression(
        on ? QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(currentRiderName())))
           : QRegularExpression());
    emit showOnlyMyActivitiesChanged();
    // Filtering shifts the proxy rows, so the answers of isCompetitorSelectedAtProxyRow have to be
    // asked for again although the selection itself is the same.
    changeSelectionRevision();
}

void RideDetailsBackend::changeSelectionRevision()
{
    // The number only grows, so each call gives a new value even when the set of selected rows did
    // not change.
    ++m_selectionRevision;
    emit competitorSelectionChanged();
}

void RideDetailsBackend::toggleCompetitorSelection(int proxyRow)
{
    const QModelIndex index = m_recordedProxy->index(proxyRow, 0);
    if (!index.isValid())
        return;
    // The selection stores source rows, which stay the same when the proxy is sorted or filtered.
    // A proxy row would point to another ride after the next click on a header.
    const int sourceRow = m_recordedProxy->mapToSource(index).row();
    if (sourceRow < 0)
        return;
    // Removal is tested before the limit, so that a full selection can still be reduced. A further
    // pick at the limit is ignored without a signal.
    if (m_selection.contains(sourceRow))
        m_selection.remove(sourceRow);
    else if (m_selection.size() >= kMaxSelectedCompetitors)
        return;
    else
        m_selection.insert(sourceRow);
    changeSelectionRevision();
}

bool RideDetailsBackend::isCompetitorSelectedAtProxyRow(int proxyRow) const
{
    const QModelIndex index = m_recordedProxy->index(proxyRow, 0);
    return index.isValid() && m_selection.contains(m_recordedProxy->mapToSource(index).row());
}

void RideDetailsBackend::clearCompetitorSelection()
{
    // Many resets come with nothing selected; these do not bump the revision.
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    changeSelectionRevision();
}

std::vector<velomira::model::ActivitySummary> RideDetailsBackend::selectedCompetitors() const
{
    const std::vector<velomira::model::ActivitySummary> activities = m_recordedModel->activities();
    QList<int> rows = m_selection.values();
    // The set has no order of its own. Sorting gives the competitors in source row order and not
    // in the order they were picked.
    std::sort(rows.begin(), rows.end());
    std::vector<velomira::model::ActivitySummary> selected;
    // Rows outside the current list are skipped, so the access stays in range.
    for (int row : rows)
        if (row >= 0 && row < int(activities.size()))
            selected.push_back(activities[size_t(row)]);
    return selected;
}

void RideDetailsBackend::toggleRecordedSort(int column)
{
    if (column < 0)
        return;
    // A second click on a column turns the order round, and a new column starts ascending. From
    // column 0, clicking 3 sorts it ascending and clicking 3 again sorts it descending.
    if (column == m_recordedSortColumn) {
        m_recordedSortAscending = !m_recordedSortAscending;
    } else {
        m_recordedSortColumn = column;
        m_recordedSortAscending = true;
    }
    m_recordedProxy->sort(column, m_recordedSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    emit recordedSortChanged();
    changeSelectionRevision();
}

void RideDetailsBackend::requestLoadCompetitorFromTcx()
{
    if (m_loadCompetitorRunner)
        m_loadCompetitorRunner();
    // Whatever the rider did, the list is read anew.
    populateRecordedCompetitors();
}

// Live competitors

void RideDetailsBackend::requestLiveCompetitors()
{
    // Positions are requested only for web rides and only while the screen is active.
    if (m_services.liveSessionManager && m_rlv.isValid() && m_rlv.isWebRide() && m_screenActive)
        m_services.liveSessionManager->requestCurrentPositionsOnRide(m_rlv.id());
}

void RideDetailsBackend::fillLiveCompetitors()
{
    std::vector<velomira::model::LiveCompetitorServerSample> positions;
    if (m_services.liveSessionManager && m_rlv.isValid())
        positions = m_services.liveSessionManager->currentPositionsForRide(m_rlv.id());
    // Without a valid ride or a session manager the list is empty, which removes the riders of the
    // previous ride.
    m_liveModel->setCompetitors(positions);
    const bool has = !positions.empty();
    if (has != m_hasLiveCompetitors) {
        m_hasLiveCompetitors = has;
        emit liveCompetitorsChanged();
    }
}

void RideDetailsBackend::prepareLiveCompetitors()
{
    // Comes first, so that m_hasLiveCompetitors speaks of the new ride when it is tested at the
    // end.
    fillLiveCompetitors();
    if (!m_rlv.isValid() || !m_rlv.isWebRide()) {
        m_liveTimer->stop();
        return;
    }
    if (m_screenActive)
        m_liveTimer->start();
    // The live tab is asked for only here, when a ride is set and riders are already known. Later
    // polls do not pull the rider away from another tab.
    if (m_hasLiveCompetitors)
        emit liveCompetitorsTabRequested();
}

void RideDetailsBackend::setScreenActive(bool active)
{
    if (active == m_screenActive)
        return;
    m_screenActive = active;
    if (!active) {
        m_liveTimer->stop();
    } else if (m_rlv.isValid() && m_rlv.isWebRide()) {
        m_liveTimer->start();
        // Asks at once, as the first tick of the timer is 3 seconds away.
        requestLiveCompetitors();
    }
}

// Estimated ride times

void RideDetailsBackend::requestEstimatedRideTime()
{
    // The old time is cleared before anything else, so it is not shown beside a new course while
    // the estimate runs or when none can be made.
    setText(m_estimatedRideTimeText, QString(), &RideDetailsBackend::estimatedRideTimeChanged);
    if (!m_services.etaEstimator || !m_rlv.isValid() || m_course.type() == 0)
        return;
    // Copies for the reply to compare with, because the members may have moved on by then.
    const RealLifeVideo rlv = m_rlv;
    const Course course = m_course;
    auto* reply = m_services.etaEstimator->calculatedRideTimeInSeconds(rlv, course);
    connect(reply, &velomira::util::RideEtaEstimationReply::finished, this,
            [this, reply, rlv, course](std::chrono::seconds seconds) {
                reply->deleteLater();
                // An estimate for a ride or course no longer chosen is dropped; the newer request
                // brings its own.
                if (m_rlv != rlv || !(m_course == course))
                    return;
                setText(m_estimatedRideTimeText, velomira::ridudegui::estimatedRideTimeText(seconds.count()),
                        &RideDetailsBackend::estimatedRideTimeChanged);
            });
}

void RideDetailsBackend::requestPacerEstimatedRideTime()
{
    setText(m_pacerEstimatedRideTimeText, QString(), &RideDetailsBackend::pacerEstimatedRideTimeChanged);
    if (!m_services.etaEstimator || !m_rlv.isValid() || m_course.type() == 0)
        return;
    const RealLifeVideo rlv = m_rlv;
    const Course course = m_course;
    // The power is remembered along with the ride and course. If the pacer goes from 200 W to 220
    // W during the calculation, the answer for 200 W is ignored.
    const int power = m_pacerPower;
    auto* reply = m_services.etaEstimator->calculatedRideTimeInSecondsForPower(rlv, course, power);
    connect(reply, &velomira::util::RideEtaEstimationReply::finished, this,
            [this, reply, rlv, course, power](std::chrono::seconds seconds) {
                reply->deleteLater();
                if (m_rlv != rlv || !(m_course == course) || m_pacerPower != power)
                    return;
                setText(m_pacerEstimatedRideTimeText, velomira::ridudegui::estimatedRideTimeText(seconds.count()),
                        &RideDetailsBackend::pacerEstimatedRideTimeChanged);
            });
}

// The hero image

void RideDetailsBackend::setHeroImageProvider(HeroImageQmlProvider* provider)
{
    m_heroImageProvider = provider;
    // The picture may have been wanted before there was a provider, so the source is worked out
    // again now.
    refreshHeroImageSource();
}

void RideDetailsBackend::refreshHeroImageSource()
{
    QPixmap picture;
    if (m_rlv.isValid() && m_services.thumbnailer) {
        RealLifeVideo rlv = m_rlv;
        std::optional<double> distance;
        // Courses of type 2 and above get the picture at their start. For the others the distance
        // stays empty.
        if (m_course.type() >= 2)
            distance = m_course.start();
        picture = m_services.thumbnailer->thumbnailFor(rlv, distance);
    }
    QString source;
    if (!picture.isNull() && m_heroImageProvider) {
        // The picture must be in the provider before the new source is announced, since the
        // announcement can make QML fetch it.
        m_heroImageProvider->setPixmap(picture);
        // The cache key makes the address differ from picture to picture. With a fixed one the
        // text would not change, and setText would send no signal.
        source = QStringLiteral("image://hero/%1").arg(picture.cacheKey());
    } else if (m_heroImageProvider) {
        m_heroImageProvider->setPixmap(QPixmap());
    }
    // With no picture or no provider the source becomes empty.
    setText(m_heroImageSource, source, &RideDetailsBackend::heroImageSourceChanged);
}

void RideDetailsBackend::onThumbnailerTitleImageReady(RealLifeVideo rlv, QPixmap)
{
    // The title image matters only to courses without a start picture of their own, the
    // counterpart of the type test in refreshHeroImageSource.
    if (rlv == m_rlv && m_course.type() <= 1)
        refreshHeroImageSource();
}

void RideDetailsBackend::onThumbnailerPreviewReady(RealLifeVideo rlv, double distance, QPixmap)
{
    // A preview for another distance of the same ride belongs to a different spot, so it is
    // ignored. The distances are doubles and are compared with a tolerance.
    if (rlv == m_rlv && m_course.type() >= 2 && qFuzzyCompare(m_course.start(), distance))
        refreshHeroImageSource();
}

} // namespace velomira::ridudegui
