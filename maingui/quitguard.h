#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace velomira::ride {
class PendingRideSaves;
class RideContext;
}

namespace velomira::maingui {

class RideHost;

// What the guard asks of the services around it; every part may be empty.
struct QuitGuardServices
{
    std::function<bool()> anyCurrentDownloads;
    // The names of the rides being downloaded, as an HTML list.
    std::function<QString()> currentDownloadNamesHtml;
    std::function<void()> abortAllDownloads;
    // A Yes/No question; true for Yes.
    std::function<bool(const QString& title, const QString& text)> ask;
    // Closes an in-shell dialog when one is open; true when it did.
    std::function<bool()> closeTopModal;
    // Closes the ANT stick for good before the process ends.
    std::function<void()> closeAnt;
    // Takes the window off the screen once the program is to end: what still
    // closes (the stick, the engine, the services) goes on out of the rider's sight.
    std::function<void()> hideWindow;
    // Brings it back when a quit already under way is refused after all.
    std::function<void()> showWindow;
    // The rides the database did not take, held in memory only: how many,
    // what of them is kept on the disk (plain text), and one more try to
    // store them.
    std::function<int()> unstoredRideCount;
    std::function<QString()> unstoredRidesText;
    std::function<void()> storeUnstoredRides;
};

// Decides whether the application may quit: a ride on screen is stopped
// first through its own stop dialog, a ride the database did not take is
// asked about and offered to it once more, a ride still being saved is waited
// for, and running pre-downloads need the rider's consent.
class QuitGuard : public QObject
{
    Q_OBJECT

public:
    QuitGuard(RideHost& rides, velomira::ride::PendingRideSaves* pendingSaves, QuitGuardServices services,
              QObject* parent = nullptr);

    bool canQuitNow();
    bool quitAndPausePreDownload();

    // Installed on the application object: filters its quit event.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // The rider closed the shell window.
    void handleShellCloseRequest();
    // The system asked the program to end (SIGTERM, SIGINT): nobody answers
    // a dialog then. A save under way is waited for; a ride on screen is
    // left in its auto-save file for the recovery at the next start.
    void handleTerminationRequest();

private:
    bool waitForPendingSaves();
    // False when the rider keeps the program open for a ride not stored yet.
    bool settleUnstoredRides();
    void quitWhenRideEnds(velomira::ride::RideContext* ride);
    void quitAfterRide();
    void endForTermination();
    void hideWindow();

    RideHost& m_rides;
    QPointer<velomira::ride::PendingRideSaves> m_pendingSaves;
    QuitGuardServices m_services;
    bool m_quitGuardActive = false;
    bool m_quitWhenSaved = false;
    // The rider closed the window during a ride: once it is stopped (saved or
    // discarded), the application quits without asking again.
    bool m_quitWhenRideEnds = false;
    bool m_quitConfirmed = false;
    bool m_windowHidden = false;
    bool m_terminating = false;
    // The rides not stored were offered to the database once more on the way out.
    bool m_unstoredTried = false;
    QPointer<velomira::ride::RideContext> m_watchedRide;
};

} // namespace velomira::maingui
