/*
 * Saves a finished ride behind a small window and tells the rider how it went.
 * runSaveRideDialogQml() builds the backend and shows the window; once start() is called, signals
 * from RideSaver feed four progress shares and a message line. Its finished signal leads to
 * onSavingFinished(), which settles on saved, save failed or upload failed. A ride that could not
 * be stored can be tried again in the same window; otherwise the window is asked to close. The
 * saver can outlive the backend, so the destructor decides what becomes of it.
 */
#include "ridudegui/ridestart/saveridedialogbackend.h"

#include "config/velomirasettings.h"
#include "generalgui/settingspanelink.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/topleveldialog.h"
#include "util/logging.h"
#include "util/upload/ridesaver.h"

#include <QQuickView>
#include <QStringList>
#include <QTimer>

using velomira::util::RideSaver;

namespace velomira::ridudegui {

// The saver is released from its unique_ptr because it may have to outlive this object; from here
// on the destructor settles who frees it. A null saver is accepted: no signals are connected and
// start() does nothing.
SaveRideDialogBackend::SaveRideDialogBackend(std::unique_ptr<RideSaver> saver,
                                             const velomira::model::RideStartModel& rideStartModel,
                                             const velomira::model::ActivityMetaData& activityMetaData,
                                             const velomira::model::ActivityFile& activityFile,
                                             std::function<void()> onSaveCommitted, QObject* parent)
    : SaveRideStatus(parent)
    , m_rideSaver(saver.release())
    , m_rideStartModel(rideStartModel)
    , m_activityMetaData(activityMetaData)
    , m_activityFile(activityFile)
    , m_message(tr("Saving Activity"))
{
    // The saver itself is the receiver, not this object, so the callback still runs when the
    // window closes before the file is committed. An empty callback is not connected, since
    // calling it would throw.
    if (m_rideSaver && onSaveCommitted)
        connect(m_rideSaver.data(), &RideSaver::localFileCommitted, m_rideSaver.data(), std::move(onSaveCommitted));
    hookupSignals();
}

// A held ride has to be checked first: its save may well have finished, and the next test would
// then delete the saver along with the ride.
SaveRideDialogBackend::~SaveRideDialogBackend()
{
    if (!m_rideSaver)
        return;
    // A ride not stored stays with the keeper of such rides, which holds its saver.
    if (m_rideSaver->heldUntilStored())
        return;
    // Nothing is running in either case, so the saver can go at once. tryAgain() clears
    // m_finished, so a retry under way counts as running and is left to finish below.
    if (m_finished || !m_started) {
        delete m_rideSaver.data();
        return;
    }
    // The window went before the save ended: the saver finishes on its own,
    // unless its ride is refused meanwhile and held until it is stored.
    RideSaver* saver = m_rideSaver.data();
    // Drops only the connections to this object. The one for onSaveCommitted has the saver as
    // receiver and stays.
    saver->disconnect(this);
    // Here too the saver is the receiver, as this object will be gone. deleteLater() is used
    // because the lambda runs inside the saver's own signal, where a direct delete would destroy
    // the sender mid-emit.
    connect(saver, &RideSaver::finished, saver, [saver] {
        if (!saver->heldUntilStored())
            saver->deleteLater();
    });
}

// The mean of four shares, rounded down: 100, 50, 25 and 0 add up to 175 and give 43. It reads 100
// only when all four do; 399 / 4 is still 99.
int SaveRideDialogBackend::progress() const
{
    return (m_localSaveProgress + m_stravaProgress + m_trainingPeaksProgress + m_ownServiceProgress) / 4;
}

// Works once per object, as m_started is never cleared; a second attempt goes through tryAgain()
// instead.
void SaveRideDialogBackend::start()
{
    if (m_started || !m_rideSaver)
        return;
    m_started = true;
    qCDebug(lcGui) << "SaveRideDialogBackend::start: end distance" << m_activityFile.endDistance() << "duration"
                   << m_activityFile.totalDuration() << "full ride"
                   << (m_activityFile.isFullRide(m_rideStartModel.course()) ? "true" : "false");
    m_rideSaver->saveRide(m_activityFile, m_rideStartModel, m_activityMetaData);
}

// Called from the constructor, so the handlers are in place before start() can make the saver emit
// anything.
void SaveRideDialogBackend::hookupSignals()
{
    RideSaver* saver = m_rideSaver.data();
    if (!saver)
        return;
    connect(saver, &RideSaver::velomiraUploadProgress, this, [this](int percent) { setShare(m_ownServiceProgress, percent); });
    connect(saver, &RideSaver::velomiraUploadFinished, this, [this](bool uploadPerformed) {
        // Filled up even when no upload was performed; otherwise a skipped service would hold the
        // average below 100.
        setShare(m_ownServiceProgress, 100);
        // Remembered for the closing message in onSavingFinished(). Only web rides count: for
        // others, not being sent is no reason to change that message.
        m_notSent = !uploadPerformed && m_rideStartModel.rlv().isWebRide();
        setMessage(uploadPerformed ? tr("Activity uploaded to Velomira") : tr("Not sent to Velomira"));
    });
    connect(saver, &RideSaver::stravaUploadProgress, this, [this](int percent) { setShare(m_stravaProgress, percent); });
    connect(saver, &RideSaver::stravaUploadFinished, this, [this](bool uploadPerformed) {
        setShare(m_stravaProgress, 100);
        if (uploadPerformed)
            setMessage(tr("Activity uploaded to Strava"));
    });
    connect(saver, &RideSaver::trainingPeaksUploadProgress, this,
            [this](int percent) { setShare(m_trainingPeaksProgress, percent); });
    connect(saver, &RideSaver::trainingPeaksUploadFinished, this, [this](bool uploadPerformed) {
        setShare(m_trainingPeaksProgress, 100);
        if (uploadPerformed)
            setMessage(tr("Activity uploaded to TrainingPeaks"));
    });
    connect(saver, &RideSaver::localSaveFinished, this, [this] {
        setShare(m_localSaveProgress, 100);
        // The saver writes the FIT file always and the TCX file beside it on request.
        setMessage(velomira::config::VelomiraSettings().saveTcxAlongsideFit() ? tr("FIT and TCX files saved")
                                                                              : tr("FIT file saved"));
    });
    connect(saver, &RideSaver::localSaveFailed, this, [this] {
        // onSavingFinished() reads this flag, so the failure has to be reported before the
        // finished signal. The share is left as it is, so the bar does not fill for a file that
        // was not written.
        m_localSaveFailed = true;
        setMessage(tr("Could not save the ride file"));
    });
    // Said in the window while the save waits: the ride is kept, and stored once the database answers.
    connect(saver, &RideSaver::storeWaiting, this,
            [this] { setMessage(tr("Ride kept: waiting for the activity database")); });
    connect(saver, &RideSaver::finished, this, &SaveRideDialogBackend::onSavingFinished);
}

void SaveRideDialogBackend::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

// The reference picks which of the four shares to change; percent is stored unchecked. The signal
// is sent even if the average stays the same, as when one share goes from 0 to 1 and the others
// are 0.
void SaveRideDialogBackend::setShare(int& share, int percent)
{
    share = percent;
    emit progressChanged();
}

void SaveRideDialogBackend::setOutcome(const QString& outcome)
{
    if (outcome == m_outcome)
        return;
    m_outcome = outcome;
    emit outcomeChanged();
}

// The outcome is set before the warning because the box's handler picks its title from it. That
// handler runs within the emit and waits for the rider, so tryAgain() may already have turned the
// outcome back to "saving" when the emit returns.
void SaveRideDialogBackend::fail(const QString& outcome, const QString& text)
{
    setOutcome(outcome);
    emit warning(text);
    // Tried again from the box: the window stays for the new save.
    if (m_outcome == QStringLiteral("saving"))
        return;
    // Closing waits for the event loop, so the window is not taken down while the saver's finished
    // signal is still being handled. The timer is tied to this object and lapses with it.
    QTimer::singleShot(0, this, &SaveRideDialogBackend::shouldClose);
}

// Offered only when storing the ride failed. A ride file that could not be written, or a failed
// upload, does not qualify by itself, nor does a save still running.
bool SaveRideDialogBackend::canTryAgain() const
{
    return m_rideSaver && m_finished && m_rideSaver->storeFailed();
}

void SaveRideDialogBackend::tryAgain()
{
    if (!canTryAgain())
        return;
    // Cleared first, which also makes canTryAgain() false, so a second request during the retry is
    // ignored.
    m_finished = false;
    m_localSaveFailed = false;
    setShare(m_localSaveProgress, 0);
    setShare(m_ownServiceProgress, 0);
    setShare(m_stravaProgress, 0);
    setShare(m_trainingPeaksProgress, 0);
    setMessage(tr("Saving Activity"));
    // Must come before retryStore(): fail() checks for this value once the box returns, and an
    // outcome reported during the retry would otherwise be overwritten.
    setOutcome(QStringLiteral("saving"));
    m_rideSaver->retryStore();
}

// The order of the checks matters: a missing local file outranks any upload result, and the reason
// for a failed upload is looked at only when there is one.
void SaveRideDialogBackend::onSavingFinished()
{
    // Set before any warning goes out, since the box asks canTryAgain(), which needs it.
    m_finished = true;
    QStringList failed;
    if (!m_rideSaver->vmraUploadSuccessful())
        failed << QStringLiteral("Velomira");
    if (!m_rideSaver->stravaUploadSuccessful())
        failed << QStringLiteral("Strava");
    if (!m_rideSaver->trainingPeaksUploadSuccessful())
        failed << QStringLiteral("TrainingPeaks");
    if (!m_rideSaver->intervalsIcuUploadSuccessful())
        failed << QStringLiteral("Intervals.icu");

    // A ride whose file is not on this computer is never told as saved, whatever the uploads did.
    if (m_localSaveFailed) {
        setMessage(tr("Error saving activity"));
        // What is kept of the ride, and where, as it is: never a copy that is not there.
        const bool notStored = m_rideSaver->storeFailed();
        // Two different failures share this branch: the ride was not stored at all, or only its
        // file could not be written. The folder hint and the list of failed uploads below are
        // added just for the second, as the first text already says nothing was uploaded.
        QString text = notStored
                           ? tr("The ride could not be stored on this computer, so it was neither saved nor uploaded.")
                           : tr("The ride file could not be written to the rides folder.");
        // Escaped because the text is markup with <br> in it; a "<" in the error would otherwise
        // be read as a tag.
        if (const QString error = m_rideSaver->localSaveError(); !error.isEmpty())
            text += QStringLiteral("<br><br>") + error.toHtmlEscaped();
        if (const QString kept = m_rideSaver->keptText(); !kept.isEmpty())
            text += QStringLiteral("<br><br>") + kept.toHtmlEscaped();
        if (!notStored)
            text +=
                QStringLiteral("<br><br>")
                + tr("Check the rides folder in %1.")
                      .arg(velomira::generalgui::settingsPaneLink(QStringLiteral("general"), tr("Settings → General")));
        if (!failed.isEmpty() && !notStored)
            text += tr("<br><br>Could not upload the activity to: %1.").arg(failed.join(QStringLiteral(", ")).toHtmlEscaped());
        fail(QStringLiteral("saveFailed"), text);
        return;
    }
    if (failed.isEmpty()) {
        // Saved, but a web ride the service did not take is not told as gone there too.
        setMessage(m_notSent ? tr("Saved on this computer, not sent to Velomira")
                             : tr("Ride has been saved successfully"));
        setOutcome(QStringLiteral("saved"));
        // Leaves the success message on screen for one second before the window is asked to close.
        QTimer::singleShot(1000, this, &SaveRideDialogBackend::shouldClose);
        return;
    }
    // Reached only when some upload counts as failed. An empty ride gets its own explanation here
    // instead of the promise below that uploads will be retried.
    if (m_rideSaver->activityHasNoData()) {
        setMessage(tr("Nothing to upload"));
        fail(QStringLiteral("uploadFailed"),
             tr("This ride recorded no data, so there was nothing to upload.<br><br>This usually means no "
                "trainer or power meter was connected. Check %1 before your next ride.")
                 .arg(velomira::generalgui::settingsPaneLink(QStringLiteral("sensors"), tr("Settings → Sensors"))));
        return;
    }
    const QString first =
        tr("Could not upload the activity to: %1.<br><br>").arg(failed.join(QStringLiteral(", ")).toHtmlEscaped());
    const QString second =
        tr("Your ride is saved locally. These uploads will be retried automatically the next time Velomira starts. "
           "If a service keeps failing, try re-connecting it in %1.")
            .arg(velomira::generalgui::settingsPaneLink(QStringLiteral("integrations"), tr("Settings → Integrations")));
    // Set before fail(), which does not return until the warning box is answered, so the window
    // behind it already shows the error.
    setMessage(tr("Error uploading activity"));
    fail(QStringLiteral("uploadFailed"), first + second);
}

// Takes over the saver. The backend belongs to this function, so it has to stay alive until
// runTopLevelDialog() has returned.
void runSaveRideDialogQml(std::unique_ptr<RideSaver> saver, const velomira::model::RideStartModel& rideStartModel,
                          const velomira::model::ActivityMetaData& activityMetaData,
                          const velomira::model::ActivityFile& activityFile, std::function<void()> onSaveCommitted,
                          QWidget* parent)
{
    auto backend = std::make_unique<SaveRideDialogBackend>(std::move(saver), rideStartModel, activityMetaData,
                                                           activityFile, std::move(onSaveCommitted));
    TopLevelDialog dialog;
    dialog.backend = backend.get();
    dialog.propertyName = QStringLiteral("srd");
    dialog.source = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/SaveRideDialog.qml");
    dialog.title = QStringLiteral("Saving Activity");
    dialog.minimumSize = QSize(380, 110);
    dialog.openingSize = QSize(440, 130);
    SaveRideDialogBackend* saving = backend.get();
    runTopLevelDialog(dialog, parent, [saving, parent](QQuickView* view) {
        // The view is the context, so the connection ends with it. The call has to stay direct,
        // because fail() inspects the outcome as soon as its emit returns.
        QObject::connect(saving, &SaveRideDialogBackend::warning, view, [saving, parent](const QString& text) {
            const QString title = saving->outcome() == QStringLiteral("saveFailed")
                                      ? QObject::tr("Error saving activity")
                                      : QObject::tr("Error uploading activity");
            if (!saving->canTryAgain()) {
                velomira::ui::warning(parent, title, text, velomira::ui::Ok, velomira::ui::NoButton);
                return;
            }
            // The rider makes room meanwhile; Close leaves the ride kept in memory.
            constexpr int tryAgain = 1;
            constexpr int close = 0;
            const int answer = velomira::ui::showMessageCustom(
                velomira::ui::Warning, parent, title, text,
                {{QObject::tr("Try Again"), tryAgain}, {QObject::tr("Close"), close}}, tryAgain, close);
            // Any other answer leaves the outcome at "saveFailed", and fail() then asks the window
            // to close.
            if (answer == tryAgain)
                saving->tryAgain();
        });
    });
    // Runs the destructor once the window is gone, which frees the saver, leaves it to finish on
    // its own or leaves it to the keeper.
    backend.reset();
}

} // namespace velomira::ridudegui
