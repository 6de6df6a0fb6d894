/*
 * Takes a run from an idle event loop to the main window and back down. The work starts from a
 * zero timer, so the splash and the start-up sequence run inside exec(), and signals of the
 * sequence carry it on: ready builds the window, aborted quits. The start-up lambdas hold
 * references to locals of runApplication, which stay valid because that function does not return
 * before exec() does.
 */
#include "app/applicationrun.h"

#include "app/applicationstate.h"
#include "app/terminationsignals.h"
#include "maingui/mainwindow.h"
#include "maingui/preparedshellengine.h"
#include "maingui/splashscreen.h"
#include "util/desktop/displayhelpers.h"

#include <QApplication>
#include <QTimer>

using velomira::maingui::SplashScreen;

namespace velomira::app {

namespace {

void showMainWindow(QApplication& app, ApplicationState& state, SplashScreen* splash, const RunOptions& options,
                    velomira::maingui::PreparedShellEngine* shellEngine)
{
    velomira::maingui::MainWindow* window = createMainWindow(state, options.windowed, options.hubs, shellEngine);
    // The handler set in runApplication has to go first, or one signal would both end the loop at
    // once and ask the window's quit guard.
    if (options.termination) {
        QObject::disconnect(options.termination, &TerminationSignals::terminationRequested, &app, nullptr);
        QObject::connect(options.termination, &TerminationSignals::terminationRequested, window,
                         [window] { window->quitGuard().handleTerminationRequest(); });
    }
    // aboutToQuit comes before exec() returns, so the window is gone before state.reset() destroys
    // the services it was built on.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
    splash->close();
    if (options.mainWindowShown)
        options.mainWindowShown(*window);
}

void doStartup(QApplication& app, ApplicationState& state, SplashScreen* splash, const RunOptions& options)
{
    splash->show();
    // Without a parent, the sequence is freed by the deleteLater connections below, on ready and
    // on aborted.
    auto* sequence = new StartupSequence(state, nullptr);
    // The shell compiles while the sequence waits on the web service and the rider.
    auto* shellEngine = new velomira::maingui::PreparedShellEngine(splash);
    if (options.startupDialogs)
        sequence->setDialogRunner(options.startupDialogs);
    QObject::connect(sequence, &StartupSequence::startupReady, sequence, &QObject::deleteLater);
    QObject::connect(sequence, &StartupSequence::startupReady, &state, &ApplicationState::onStartupReady);
    // Qt calls directly connected slots in the order of connection: the state sets its timers
    // first, then the window is built, and the engine is deleted after createMainWindow has had
    // its use of it.
    QObject::connect(sequence, &StartupSequence::startupReady, splash, [&app, &state, splash, &options, shellEngine] {
        showMainWindow(app, state, splash, options, shellEngine);
        delete shellEngine;
    });
    QObject::connect(sequence, &StartupSequence::startupAborted, sequence, &QObject::deleteLater);
    QObject::connect(sequence, &StartupSequence::startupAborted, splash, [] { QCoreApplication::quit(); });
    QObject::connect(sequence, &StartupSequence::messageChanged, splash,
                     [splash](const QString& message) { splash->showMessage(message); });
    sequence->start();
}

} // namespace

int runApplication(QApplication& app, std::unique_ptr<ApplicationState> state, RunOptions options)
{
    // Every page asks for "Inter" by name: without the fonts registered before
    // the first page is built, the pages are drawn in a fallback family.
    velomira::util::registerFonts();
    velomira::util::useInterAsApplicationFont();
    SplashScreen splash;
    splash.setWindowTitle(QStringLiteral("Velomira"));
    if (options.termination)
        QObject::connect(options.termination, &TerminationSignals::terminationRequested, &app,
                         [] { QCoreApplication::exit(0); });
    QTimer::singleShot(0, &app, [&app, &state, &splash, &options] { doStartup(app, *state, &splash, options); });
    const int result = app.exec();
    state.reset();
    return result;
}

} // namespace velomira::app
