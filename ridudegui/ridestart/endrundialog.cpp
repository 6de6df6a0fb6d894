/*
 * Builds the figures, notes and standing that the end-of-ride window shows, takes the rider's
 * answer, and hosts that window for the ride. The constructor works out the fixed figures, then
 * looks for a leaderboard, which a local ride gets at once and a web ride when the reply arrives.
 * The rider's choice is stored in m_result before shouldClose is emitted, and runEndRunDialogQml()
 * reads it after the window has gone. Saving and the discard question are left to that runner
 * through signals. WindowRideDialogs passes the resulting number back to the ride's request.
 */
#include "ridudegui/ridestart/endrundialog.h"

#include "config/velomirasettings.h"
#include "generalgui/quantityprinter.h"
#include "generalgui/settingspanelink.h"
#include "network/activityreplies.h"
#include "network/velomiraapiclient.h"
#include "ride/storage/activitydatabase.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/topleveldialog.h"
#include "ridudegui/ridestart/endrunfigures.h"
#include "ridudegui/ridestart/postridesummary.h"
#include "ridudegui/ridestart/saveridedialogbackend.h"
#include "util/upload/ridesaver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <QSet>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <optional>

using velomira::config::FullUserProfile;
using velomira::model::ActivityFile;
using velomira::model::ActivityMetaData;
using velomira::model::ActivitySample;
using velomira::model::ActivitySummary;
using velomira::model::RealLifeVideo;
using velomira::ride::EndRunDialogArguments;
using velomira::ride::EndRunResult;

namespace velomira::ridudegui {

// The arguments are kept by reference, so they must outlive the back-end; runEndRunDialogQml()
// ensures this by destroying the back-end before it returns. m_wasFavorite is initialised from
// m_favorite and so depends on being declared after it. The services must be in place before the
// body runs, because summaryForRide() and requestLeaderboard() use them.
EndRunDialogBackend::EndRunDialogBackend(const EndRunDialogArguments& arguments, EndRunDialogServices services,
                                         QObject* parent)
    : QObject(parent)
    , m_arguments(arguments)
    , m_services(std::move(services))
    , m_favorite(arguments.startModel.rlv().isFavorite())
    , m_wasFavorite(m_favorite)
{
    // The summary names the ride by its TCX path, but the FIT file beside it
    // is the one always written; the TCX only on request.
    const QString tcxPath = summaryForRide().rideFilePath();
    // An empty path leaves m_savePath empty. completeBaseName() drops just the last suffix, so
    // "ride.2.tcx" becomes "ride.2.fit" in the same folder.
    if (!tcxPath.isEmpty()) {
        const QFileInfo tcxFile(tcxPath);
        m_savePath = tcxFile.dir().filePath(tcxFile.completeBaseName() + QStringLiteral(".fit"));
    }
    // The figures come from the ride part alone, without warm-up and cool-down. They are exposed
    // as CONSTANT properties with no change signal, so they have to be filled here, before QML
    // reads them.
    const ActivityFile ridePart = arguments.activityFile.onlyForRidePart();
    m_summary = new PostRideSummary(ridePart, arguments.ftp, arguments.riderWeightKg, this);
    m_bigNumbers = endrun::bigNumbers(*m_summary);
    m_details = endrun::details(*m_summary);
    m_bestEfforts = endrun::bestEfforts(*m_summary);

    // The range shown is the stretch ridden, unless that is 1.0 or shorter; then the whole course
    // is used so that the range does not collapse. A ride part from 1200 to 1200.5 falls back to
    // the course's start and end.
    if (ridePart.endDistance() - ridePart.startDistance() > 1.0) {
        m_courseStartDistance = ridePart.startDistance();
        m_courseEndDistance = ridePart.endDistance();
    } else {
        m_courseStartDistance = arguments.startModel.course().start();
        m_courseEndDistance = arguments.startModel.course().end();
    }

    m_summaryNote = summaryNoteFor(arguments);

    // For a local ride this fills the standing before the constructor returns, when nothing is
    // connected to leaderboardChanged yet; QML then finds the values on its first read. A web
    // ride's reply comes later and relies on the signal.
    requestLeaderboard();
}

// Collects up to two sentences, one on sending and one on warm-up and cool-down, and joins them
// with a space. With neither the result is an empty string.
QString EndRunDialogBackend::summaryNoteFor(const EndRunDialogArguments& arguments)
{
    bool warmUp = false;
    bool coolDown = false;
    for (const ActivitySample& sample : arguments.activityFile.samples()) {
        warmUp = warmUp || sample.type() == ActivitySample::WARM_UP;
        coolDown = coolDown || sample.type() == ActivitySample::COOL_DOWN;
    }
    QStringList note;
    const RealLifeVideo ride = arguments.startModel.rlv();
    if (ride.isWebRide() && !velomira::util::RideSaver::ownServiceTakes(ride, arguments.activityFile))
        note << QCoreApplication::translate("QObject", "Not sent to Velomira: too little of the course was ridden.");
    // The note names only what was ridden and a file that is written: without
    // a TCX file the warm-up and cool-down are in the FIT file alone.
    const velomira::config::VelomiraSettings settings;
    if ((warmUp || coolDown) && settings.includeWarmingUpAndCoolingDownInTcx()) {
        const bool tcx = settings.saveTcxAlongsideFit();
        if (warmUp && coolDown)
            note << (tcx ? QCoreApplication::translate(
                         "QObject", "Course only. Your warm-up and cool-down are included in the saved .tcx file.")
                         : QCoreApplication::translate(
                             "QObject",
                             "Course only. Your warm-up and cool-down are included in the saved .fit file."));
        else if (warmUp)
            note << (tcx ? QCoreApplication::translate("QObject",
                                                       "Course only. Your warm-up is included in the saved .tcx file.")
                         : QCoreApplication::translate(
                             "QObject", "Course only. Your warm-up is included in the saved .fit file."));
        else
            note << (tcx ? QCoreApplication::translate(
                         "QObject", "Course only. Your cool-down is included in the saved .tcx file.")
                         : QCoreApplication::translate(
                             "QObject", "Course only. Your cool-down is included in the saved .fit file."));
    }
    return note.join(QLatin1Char(' '));
}

QString EndRunDialogBackend::title() const
{
    // Once the cool-down has begun the ride itself is already over, so the title no longer speaks
    // of ending it.
    return m_arguments.phase == velomira::model::ActivityPhase::COOL_DOWN
        ? QCoreApplication::translate("QObject", "Save ride?")
        : QCoreApplication::translate("QObject", "End and save ride?");
}

bool EndRunDialogBackend::showFeedback() const
{
    return m_arguments.startModel.rlv().isWebRide();
}

bool EndRunDialogBackend::showCoolDown() const
{
    return m_arguments.phase == velomira::model::ActivityPhase::RIDE;
}

bool EndRunDialogBackend::showCancel() const
{
    return m_arguments.phase != velomira::model::ActivityPhase::COOL_DOWN;
}

QString EndRunDialogBackend::favoriteLabel() const
{
    // Worded after the state the dialog opened with, not m_favorite, so the label does not change
    // under the rider's hand when the favourite is toggled.
    return m_wasFavorite ? QCoreApplication::translate("QObject", "Keep ride as favorite?")
                         : QCoreApplication::translate("QObject", "Add ride to favorites?");
}

void EndRunDialogBackend::setRating(int rating)
{
    // An unchanged value emits nothing, which keeps a two-way QML binding from triggering itself
    // again.
    if (rating == m_rating)
        return;
    m_rating = rating;
    emit ratingChanged();
}

void EndRunDialogBackend::setFavorite(bool favorite)
{
    if (favorite == m_favorite)
        return;
    m_favorite = favorite;
    emit favoriteChanged();
}

RealLifeVideo EndRunDialogBackend::rlv() const
{
    return m_arguments.startModel.rlv();
}

QString EndRunDialogBackend::rideName() const
{
    return m_arguments.startModel.rlv().name();
}

QString EndRunDialogBackend::distanceText() const
{
    // The distance ridden, as the summary, the saved ride and Home give it: not
    // the place on the road where the ride ended.
    return velomira::generalgui::QuantityPrinter().formatDistance(
        m_arguments.activityFile.onlyForRidePart().totalDistance());
}

QString EndRunDialogBackend::durationText() const
{
    // totalDuration() is in milliseconds and the division cuts off the remainder: 61999 is shown
    // as 61 seconds.
    return velomira::generalgui::QuantityPrinter::formatClock(m_arguments.activityFile.totalDuration() / 1000);
}

FullUserProfile EndRunDialogBackend::userProfile() const
{
    // Calling an empty std::function would throw, so a missing provider yields a default profile
    // instead.
    return m_services.userProfile ? m_services.userProfile() : FullUserProfile();
}

ActivitySummary EndRunDialogBackend::summaryForRide() const
{
    // Without a database the summary is a default one, and callers must cope with that: the
    // constructor checks for an empty path and saveRideMetaDataOnly() for a too short duration.
    if (!m_services.activityDatabase)
        return {};
    return m_services.activityDatabase->summaryForRide(
        m_arguments.startModel.rlv(), m_arguments.startModel.course(), m_arguments.activityFile,
        m_arguments.startModel.workout().name(), userProfile().name(), m_arguments.riderWeightKg);
}

// Reads the rating and favourite as they stand at the moment of the call, so it has to be called
// after the rider has finished choosing. A discarded ride passes false for withSession and so
// carries session id 0 and no workout seconds.
ActivityMetaData EndRunDialogBackend::createActivityMetaData(bool withSession) const
{
    const FullUserProfile profile = userProfile();
    const velomira::model::VideoInformation& video = m_arguments.videoInformation;
    QString codec = video.codec();
    // The suffix is added from 3840 upwards: a codec "H264" at 3840 becomes "H264 4K", while at
    // 1920 it stays as it is.
    if (video.resolution() >= 3840)
        codec += QStringLiteral(" 4K");
    return velomira::model::ActivityMetaDataBuilder()
        .userId(profile.id())
        .courseId(m_arguments.startModel.course().id())
        .favorite(m_favorite)
        .rating(m_rating)
        .elevationCorrectionPercentage(
            profile.savedUserProfile().simulationSettings().powerForElevationCorrection())
        .virtualPower(m_arguments.group.simulationSetting() == velomira::config::VIRTUAL_POWER)
        .fixedPower(m_arguments.group.simulationSetting() == velomira::config::FIXED_POWER)
        .productionInformation(m_arguments.group.smartTrainerProductInformation())
        .videoCodec(codec)
        .resolution(video.resolution())
        .serverId(video.serverId())
        .trainingSessionId(withSession ? m_arguments.startModel.trainingSessionId : 0)
        .workoutSeconds(withSession ? std::max(0, m_arguments.workoutSecondsDone) : 0)
        .build();
}

// Decides whether this ride can be ranked at all. It must last at least 5000 ms on a valid ride
// that is no loop, and cover 95 percent of a course longer than 1.0: a course from 1000 to 11000
// needs 9500 ridden. Otherwise m_hasLeaderboard stays false and no signal is sent.
void EndRunDialogBackend::requestLeaderboard()
{
    const RealLifeVideo ride = m_arguments.startModel.rlv();
    const velomira::model::Course course = m_arguments.startModel.course();
    const ActivityFile ridePart = m_arguments.activityFile.onlyForRidePart();
    const double courseLength = course.end() - course.start();
    if (!ride.isValid() || ridePart.totalDuration() < 5000 || courseLength <= 1.0 || ride.isLoop()
        || ridePart.totalDistance() < 0.95 * courseLength)
        return;

    // Local rides are ranked against the database straight away and never reach the web request
    // below.
    if (!ride.isWebRide()) {
        if (m_services.activityDatabase)
            computeLeaderboardFromList(m_services.activityDatabase->findActivitySummariesForRideAndCourse(ride, course));
        return;
    }
    const FullUserProfile profile = userProfile();
    // A rider who has not enabled activity sharing gets no web standing, and no request is made.
    if (!m_services.api || !profile.apiUserProfile().activitySharingEnabled())
        return;
    velomira::network::ActivitiesForRideReply* reply =
        m_services.api->retrieveActivitiesForRide(ride, course, profile.id());
    if (!reply)
        return;
    // With this as the context object, Qt drops the connection when the back-end is destroyed, so
    // a reply that arrives after the dialog has closed cannot touch a dead object.
    connect(reply, &velomira::network::NetworkReply::finished, this, [this, reply] {
        // Scheduled before the checks so that the early return releases the reply too; deletion
        // waits for the event loop, so the reply can still be read below.
        reply->deleteLater();
        // A request that failed says nothing about the standing: it stays
        // unknown rather than reading as the only and fastest ride.
        if (!reply->statusOk() || !(reply->rlv() == m_arguments.startModel.rlv()))
            return;
        computeLeaderboardFromList(reply->activitySummaries());
    });
}

// Ranks the ride against the given results, which are expected not to contain it, since it is
// added on top. With an own time of 600 s and a list of 580, 600 and 640, the place is "3 of 4"
// and the gap is 20 s.
void EndRunDialogBackend::computeLeaderboardFromList(const std::vector<ActivitySummary>& list)
{
    const qint64 ownMs = m_arguments.activityFile.onlyForRidePart().totalDuration();
    if (ownMs < 1000)
        return;
    // Cut to whole seconds because the summaries hold whole seconds; comparing milliseconds would
    // make 600.4 s lose to a stored 600.
    const qint64 ownSeconds = ownMs / 1000;
    const RealLifeVideo ride = m_arguments.startModel.rlv();
    const FullUserProfile profile = userProfile();

    struct Entry
    {
        QString name;
        qint64 seconds;
        bool isMe;
    };
    int place = 1;
    // Starting from the own time means the gap can never be negative and an empty list needs no
    // special case.
    qint64 fastest = ownSeconds;
    std::optional<qint64> bestOwnEarlier;
    std::vector<Entry> entries;
    QSet<QString> riderNames;
    for (const ActivitySummary& summary : list) {
        const qint64 seconds = summary.rideDurationSeconds().count();
        // Results without a usable time are left out of the place, the total and the list alike; a
        // zero would otherwise count as the fastest.
        if (!summary.isValid() || seconds <= 0)
            continue;
        entries.push_back({summary.riderName(), seconds, false});
        riderNames.insert(summary.riderName());
        // An equal time counts as ahead, so the ride is placed behind those who set the same time
        // earlier.
        if (seconds <= ownSeconds)
            ++place;
        fastest = std::min(fastest, seconds);
        // On a local ride each listed result counts towards the personal best; on a web ride just
        // those with the signed-in rider's id do.
        const bool own = !ride.isWebRide() || summary.riderId() == profile.id();
        if (own)
            bestOwnEarlier = bestOwnEarlier ? std::min(*bestOwnEarlier, seconds) : seconds;
    }

    m_positionText = QCoreApplication::translate("QObject", "%1 of %2").arg(place).arg(entries.size() + 1);
    m_gapText = ownSeconds > fastest ? QCoreApplication::translate("QObject", "+%1 behind fastest")
                                           .arg(PostRideSummary::durationText(ownSeconds - fastest))
                                     : QCoreApplication::translate("QObject", "Fastest time!");
    // Needs an earlier own result to beat: a first ride is not called a personal best, nor is one
    // that equals the old time.
    m_isPersonalBest = bestOwnEarlier && ownSeconds < *bestOwnEarlier;
    // The set holds distinct names, so the signed-in rider's own earlier rides add nothing to it.
    // The list is shown once a second name appears; a rider alone gets just the place and the gap.
    riderNames.insert(profile.name());
    m_hasStandingsList = riderNames.size() >= 2;

    m_standings.clear();
    if (m_hasStandingsList) {
        // The own entry goes in last and the sort is stable, so on a tie it stays behind the equal
        // times. Its rank in the list thus matches the place computed above.
        entries.push_back({QCoreApplication::translate("QObject", "You"), ownSeconds, true});
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.seconds < b.seconds; });
        for (int i = 0; i < int(entries.size()); ++i) {
            const Entry& entry = entries[size_t(i)];
            // The first five rows are kept, plus the rider's own wherever it stands.
            if (i >= 5 && !entry.isMe)
                continue;
            // Only the own row gets here at index 6 or later, and the ellipsis row marks the ranks
            // skipped before it. Rank 9 gives rows 1 to 5, the ellipsis, then 9; rank 6 follows
            // rank 5 directly and needs none.
            if (i >= 6)
                m_standings << QVariantMap{{"rank", QString()},
                                           {"name", QStringLiteral("\u2026")},
                                           {"timeText", QString()},
                                           {"gapText", QString()},
                                           {"isMe", false}};
            const qint64 behind = entry.seconds - fastest;
            m_standings << QVariantMap{
                {"rank", QString::number(i + 1)},
                {"name", entry.name},
                {"timeText", PostRideSummary::durationText(entry.seconds)},
                {"gapText", behind > 0 ? QStringLiteral("+") + PostRideSummary::durationText(behind)
                                       : QStringLiteral("\u2014")},
                {"isMe", entry.isMe}};
        }
    }
    // True only if at least one other result was usable; a position of "1 of 1" is computed but
    // not offered. The signal comes last, so that QML reads all the new values together.
    m_hasLeaderboard = !entries.empty();
    emit leaderboardChanged();
}

// Sends the rating and favourite of a web ride that is being thrown away, with the rating as it
// stands, 0 included. Rides under 6 seconds are left out.
void EndRunDialogBackend::saveRideMetaDataOnly()
{
    if (!m_services.api || !m_arguments.startModel.rlv().isWebRide())
        return;
    const ActivitySummary summary = summaryForRide();
    if (summary.rideDurationSeconds().count() < 6)
        return;
    velomira::network::SaveActivityMetaDataReply* reply =
        m_services.api->saveActivityMetaData(createActivityMetaData(false), summary);
    // The reply is its own context object here, so it is cleaned up even though the dialog's
    // back-end is normally gone by the time it finishes.
    if (reply)
        connect(reply, &velomira::network::NetworkReply::finished, reply, &QObject::deleteLater);
}

bool EndRunDialogBackend::canSave() const
{
    return m_arguments.activityFile.totalDuration() >= 1000;
}

// The order matters: the runner's slot for saveRequested is called directly and runs the save
// window, so shouldClose is not emitted until that has returned.
void EndRunDialogBackend::requestSave()
{
    if (!canSave())
        return;
    m_result = Result::SAVE;
    emit saveRequested();
    emit shouldClose();
}

void EndRunDialogBackend::requestDiscard()
{
    // m_result is left alone, so a rider who backs out of the question and then closes the window
    // still answers continue.
    emit discardConfirmRequested();
}

void EndRunDialogBackend::confirmDiscard()
{
    m_result = Result::DISCARD;
    // Must come before the close, while the back-end still holds the rating and favourite.
    saveRideMetaDataOnly();
    emit shouldClose();
}

void EndRunDialogBackend::requestContinue()
{
    finish(Result::CONTINUE);
}

void EndRunDialogBackend::requestCoolDown()
{
    // Checked again because the slot can be invoked from QML whether or not the button is shown;
    // outside the ride phase the call does nothing.
    if (showCoolDown())
        finish(Result::SKIP_TO_COOLING_DOWN);
}

void EndRunDialogBackend::finish(Result result)
{
    // Stored before the signal, since closing the window lets the runner go on to read the result.
    m_result = result;
    emit shouldClose();
}

void askToDiscard(EndRunDialogBackend& backend, QWidget* parent)
{
    const int answer = velomira::ui::warning(parent, QCoreApplication::translate("QObject", "Really discard?"),
                                             QCoreApplication::translate("QObject",
                                                                         "Do you really want to discard this ride?"),
                                             velomira::ui::Discard | velomira::ui::Cancel, velomira::ui::Cancel);
    if (answer == velomira::ui::Discard)
        backend.confirmDiscard();
}

namespace {

// The dialog's opening size: large, but never beyond the primary screen.
QSize defaultEndRunDialogSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a 1920 by 1080 area is assumed. The size is capped at 94 percent of the
    // available area: 1366 by 768 gives 1180 by 721.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    return QSize(std::min(1180, available.width() * 94 / 100), std::min(860, available.height() * 94 / 100));
}

} // namespace

// Returns the EndRunResult as a number. The window uses the back-end through a plain pointer, so
// the back-end must live until runTopLevelDialog() has returned. makeSaver is called on save
// alone, so a discarded or continued ride creates no saver.
int runEndRunDialogQml(const EndRunDialogArguments& arguments, const EndRunDialogServices& services,
                       const std::function<std::unique_ptr<velomira::util::RideSaver>()>& makeSaver, QWidget* parent)
{
    auto backend = std::make_unique<EndRunDialogBackend>(arguments, services);
    TopLevelDialog dialog;
    dialog.backend = backend.get();
    dialog.propertyName = QStringLiteral("ert");
    dialog.source = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/EndRunDialog.qml");
    dialog.title = QCoreApplication::translate("QObject", "End Ride?");
    dialog.minimumSize = QSize(560, 520);
    dialog.openingSize = defaultEndRunDialogSize();
    dialog.geometryKey = QStringLiteral("geometry/EndRunDialogV2");
    runTopLevelDialog(dialog, parent, [&, parent](QQuickView* view) {
        // Both connections have the view as their context and so end with it.
        QObject::connect(backend.get(), &EndRunDialogBackend::discardConfirmRequested, view,
                         [&backend, parent] { askToDiscard(*backend, parent); });
        QObject::connect(backend.get(), &EndRunDialogBackend::saveRequested, view, [&, view] {
            // Hidden first so that the dialog does not stand beside the save window, which opens
            // while this view still exists.
            view->hide();
            if (arguments.onSaveStarted)
                arguments.onSaveStarted();
            runSaveRideDialogQml(makeSaver(), arguments.startModel, backend->createActivityMetaData(true),
                                 arguments.activityFile, arguments.onSaveCommitted, parent);
        });
    });
    // Read before the back-end is released. If the window was closed without a choice this is
    // still CONTINUE, the initial value.
    const int result = int(backend->result());
    backend.reset();
    return result;
}

WindowRideDialogs::WindowRideDialogs(SaverFactory makeSaver, EndRunDialogServices services, QWidget* parent)
    : m_makeSaver(std::move(makeSaver))
    , m_services(std::move(services))
    , m_parent(parent)
{
}

// The texts are captured by value because the caller's strings may be gone when the timer fires.
// With m_boxContext as the context, a box still waiting is dropped if this object is destroyed
// first.
void WindowRideDialogs::showInformation(const QString& title, const QString& text)
{
    // The box waits for the rider in a loop of its own; run from here it
    // would hold the ride's call until the rider clicked Ok.
    QTimer::singleShot(0, &m_boxContext, [parent = m_parent, title, text] {
        velomira::ui::information(parent, title, text);
    });
}

void WindowRideDialogs::askQuestion(const velomira::ride::QuestionArguments& question,
                                    velomira::ride::DialogRequest* request)
{
    // The ride has a button type of its own; each button is rebuilt as the message box's type, in
    // the same order and with its value unchanged.
    QList<velomira::ui::MessageButton> buttons;
    for (const velomira::ride::MessageButton& button : question.buttons)
        buttons << velomira::ui::MessageButton{button.text, button.value};
    request->answer(velomira::ui::showMessageCustom(velomira::ui::Question, m_parent, question.title, question.text,
                                                    buttons, question.defaultValue, question.escapeValue,
                                                    question.informativeText));
}

void WindowRideDialogs::openEndRunDialog(const EndRunDialogArguments& arguments,
                                         velomira::ride::DialogRequest* request)
{
    // The ride may go while the dialog is up; the answer then has no one to hear it.
    QPointer<velomira::ride::DialogRequest> guarded(request);
    // Blocks until the dialog, and on save the save window too, has closed. The services and the
    // saver factory are kept as members, so the next ride can use them again.
    const int result = runEndRunDialogQml(arguments, m_services, m_makeSaver, m_parent);
    if (guarded)
        guarded->answer(result);
}

QString WindowRideDialogs::settingsPaneLink(const QString& paneKey, const QString& text) const
{
    // The qualified name is essential: an unqualified call would find this method first and
    // recurse without end.
    return velomira::generalgui::settingsPaneLink(paneKey, text);
}

} // namespace velomira::ridudegui
