/*
 * Decides whether a quit may go ahead and carries it out, whether it comes as an application
 * event, a closed window or a termination request. The first two share canQuitNow(), which checks
 * in turn for a ride on screen, unstored rides, pending saves and downloads. A quit that has to
 * wait is remembered in flags and resumed by the signals of the ride or of the pending saves.
 * Termination takes a path of its own that asks no questions.
 */
#include "maingui/quitguard.h"

#include "maingui/ridehost.h"
#include "ride/session/ridecontext.h"
#include "ride/session/ridesessionservices.h"
#include "ride/session/run.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace velomira::maingui {

QuitGuard::QuitGuard(RideHost& rides, velomira::ride::PendingRideSaves* pendingSaves, QuitGuardServices services,
                     QObject* parent)
    : QObject(parent), m_rides(rides), m_pendingSaves(pendingSaves), m_services(std::move(services))
{
    if (m_pendingSaves) {
        connect(m_pendingSaves, &velomira::ride::PendingRideSaves::drained, this, [this] {
            // Termination comes first: it must not fall into the path below, which can open
            // dialogs.
            if (m_terminating) {
                endForTermination();
                return;
            }
            if (!m_quitWhenSaved)
                return;
            // Cleared before the new attempt, so that a later drain does not start another quit by
            // itself.
            m_quitWhenSaved = false;
            qCInfo(lcGui) << "MainWindow: the ride is saved -- quitting as the rider asked";
            handleShellCloseRequest();
        });
    }
}

bool QuitGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Quit)
        return QObject::eventFilter(watched, event);
    if (m_services.closeTopModal && m_services.closeTopModal()) {
        qCInfo(lcGui) << "MainWindow: quit closed the open in-window dialog first";
        return true;
    }
    // A question opened by canQuitNow() can run its own event loop, in which a second quit event
    // may arrive. It is swallowed here instead of starting the checks again.
    if (m_quitGuardActive)
        return true;
    m_quitGuardActive = true;
    const bool canQuit = canQuitNow();
    m_quitGuardActive = false;
    if (canQuit) {
        hideWindow();
        return false;
    }
    qCInfo(lcGui) << "MainWindow: app-level quit guard cancelled the quit";
    // The window may already be hidden by handleShellCloseRequest(), whose deferred quit can come
    // through this filter. If the checks refuse it this time, the rider needs the window back.
    if (m_windowHidden) {
        m_windowHidden = false;
        if (m_services.showWindow)
            m_services.showWindow();
    }
    return true;
}

void QuitGuard::handleShellCloseRequest()
{
    if (m_services.closeTopModal && m_services.closeTopModal())
        return;
    if (!canQuitNow())
        return;
    hideWindow();
    if (m_services.closeAnt)
        m_services.closeAnt();
    // Deferred to the next turn of the event loop, so the code that reported the close can return
    // first.
    QTimer::singleShot(0, this, [] { QCoreApplication::quit(); });
}

void QuitGuard::handleTerminationRequest()
{
    m_terminating = true;
    endForTermination();
}

// Can run more than once: on the request itself and again whenever the pending saves drain, going
// on from where it had to wait.
void QuitGuard::endForTermination()
{
    // Nobody answers a question now: a ride not stored is tried once more.
    if (!m_unstoredTried && m_services.unstoredRideCount && m_services.unstoredRideCount() > 0
        && m_services.storeUnstoredRides) {
        // Set before the call, so a drain signalled while storing cannot start the same attempt
        // again.
        m_unstoredTried = true;
        qCInfo(lcGui) << "MainWindow: ending -- the rides not stored yet are tried once more";
        m_services.storeUnstoredRides();
    }
    if (m_pendingSaves && !m_pendingSaves->isEmpty()) {
        qCInfo(lcGui) << "MainWindow: ending once the ride being saved is stored";
        return;
    }
    // The run is told to keep its recording before the process ends; a mounted ride may have no
    // run yet, hence the null check.
    if (m_rides.rideMounted()) {
        if (velomira::ride::Run* run = m_rides.rideContext()->run())
            run->keepRecordingForRecovery();
        qCInfo(lcGui) << "MainWindow: ending during a ride -- it stays in its auto-save file for the next start";
    }
    hideWindow();
    if (m_services.closeAnt)
        m_services.closeAnt();
    // Past the quit filter, whose stop dialog nobody would answer; every
    // dialog's own loop ends with it.
    QCoreApplication::exit(0);
}

void QuitGuard::hideWindow()
{
    m_windowHidden = true;
    if (m_services.hideWindow)
        m_services.hideWindow();
}

// More than a query: it can open dialogs, stop the ride, store rides and abort downloads. False
// means either refused or postponed; a postponed quit is taken up again later.
bool QuitGuard::canQuitNow()
{
    const bool downloads = m_services.anyCurrentDownloads && m_services.anyCurrentDownloads();
    qCInfo(lcGui).nospace() << "MainWindow: quit guard -- rideActive=" << m_rides.rideMounted()
                            << " anyCurrentDownloads=" << downloads;
    if (m_rides.rideMounted()) {
        // The rider decides in the ride's own stop dialog; quitting comes after.
        quitWhenRideEnds(m_rides.rideContext());
        // The ride is watched before it is asked to stop, so a rideStopped emitted during this
        // call is not missed.
        m_rides.rideContext()->onStopRequested();
        return false;
    }
    if (!settleUnstoredRides())
        return false;
    if (m_pendingSaves && !m_pendingSaves->isEmpty())
        return waitForPendingSaves();
    if (!downloads)
        return true;
    return quitAndPausePreDownload();
}

bool QuitGuard::settleUnstoredRides()
{
    // One attempt is enough: once it was made, later passes go straight on, even if rides are
    // still unstored.
    if (m_unstoredTried || !m_services.unstoredRideCount || m_services.unstoredRideCount() == 0)
        return true;
    QString kept = m_services.unstoredRidesText ? m_services.unstoredRidesText().toHtmlEscaped() : QString();
    // Done after the escaping; in the other order the inserted breaks would be escaped and shown
    // as text. "a\nb" becomes two paragraphs.
    kept.replace(QLatin1Char('\n'), QStringLiteral("<br><br>"));
    const bool quit =
        m_services.ask
        && m_services.ask(tr("Your ride is not stored yet"),
                          tr("%1<p>Velomira tries once more to store it before it ends. Quit now?</p>").arg(kept));
    qCInfo(lcGui) << "MainWindow: quit with rides not stored --"
                  << (quit ? "trying once more, then quitting" : "stays");
    if (!quit)
        return false;
    m_unstoredTried = true;
    // The rider said so: the save that follows is waited for without asking again.
    m_quitConfirmed = true;
    if (m_services.storeUnstoredRides)
        m_services.storeUnstoredRides();
    // True only means that this check no longer objects. If storing has left a pending save,
    // canQuitNow() finds it next and waits for it.
    return true;
}

void QuitGuard::quitWhenRideEnds(velomira::ride::RideContext* ride)
{
    // Set even for a ride already watched, because resuming it clears the flag; the early return
    // below only avoids connecting twice.
    m_quitWhenRideEnds = true;
    if (m_watchedRide == ride)
        return;
    m_watchedRide = ride;
    // Riding on from the stop dialog takes the wish to quit back.
    connect(ride, &velomira::ride::RideContext::rideResumed, this, [this] { m_quitWhenRideEnds = false; });
    // The host takes the ride down on the next turn of the event loop; the
    // quit is tried after that.
    connect(ride, &velomira::ride::RideContext::rideStopped, this, [this] {
        if (m_quitWhenRideEnds)
            QTimer::singleShot(0, this, &QuitGuard::quitAfterRide);
    });
}

void QuitGuard::quitAfterRide()
{
    // Checked again because the wish can be withdrawn between the timer's start and this call.
    if (!m_quitWhenRideEnds)
        return;
    m_quitWhenRideEnds = false;
    // A queue that goes on to its next segment is still a ride on screen.
    if (m_rides.rideMounted())
        return;
    qCInfo(lcGui) << "MainWindow: the ride has ended -- quitting as the rider asked";
    // Choosing to quit at the stop dialog counts as consent, so waitForPendingSaves() does not ask
    // about the save that follows.
    m_quitConfirmed = true;
    handleShellCloseRequest();
}

// A save cut short would lose the ride or its uploads, so the quit waits.
bool QuitGuard::waitForPendingSaves()
{
    // Returns false on every path, as the quit cannot happen now; what differs is whether
    // m_quitWhenSaved asks for it later. A wish already noted is not asked about again.
    if (m_quitWhenSaved)
        return false;
    if (m_quitConfirmed) {
        m_quitWhenSaved = true;
        return false;
    }
    const bool quitLater =
        m_services.ask
        && m_services.ask(tr("Your ride is still being saved"),
                          tr("Velomira is still saving and uploading your ride.<p>Quit as soon as it is saved?</p>"));
    // A No, or no ask function at all, leaves the flag false and the program stays open after the
    // save.
    m_quitWhenSaved = quitLater;
    return false;
}

bool QuitGuard::quitAndPausePreDownload()
{
    const QString names = m_services.currentDownloadNamesHtml ? m_services.currentDownloadNamesHtml() : QString();
    qCInfo(lcGui).noquote() << "MainWindow: showing quit-while-downloading confirmation for:" << names;
    // The names come as an HTML list: its items count the videos, for the text's plural.
    const int videos = std::max<int>(1, int(names.count(QStringLiteral("<li>"))));
    const bool yes = m_services.ask
                     && m_services.ask(tr("Exit while pre-download is busy"),
                                       tr("You are currently downloading video(s) for:<b>%1</b><p>Do you really want "
                                          "to quit?</p>",
                                          nullptr, videos)
                                           .arg(names));
    qCInfo(lcGui).noquote() << "MainWindow: quit-while-downloading dialog returned" << (yes ? "Yes" : "No");
    if (!yes)
        return false;
    // Downloads are aborted only after a Yes. Without an ask function the answer counts as No, and
    // they go on.
    if (m_services.abortAllDownloads)
        m_services.abortAllDownloads();
    return true;
}

} // namespace velomira::maingui
