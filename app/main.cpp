#include "app/applicationeventfilters.h"
#include "app/applicationrun.h"
#include "app/applicationstate.h"
#include "app/profilelock.h"
#include "app/terminationsignals.h"
#include "config/themes.h"
#include "config/velomirasettings.h"
#include "config/version.h"
#include "i18n/translations.h"
#include "ride/storage/databasemanager.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/themecolors.h"
#include "util/desktop/displayhelpers.h"
#include "util/errorreport.h"
#include "util/logfilerotater.h"
#include "util/logging.h"
#include "util/loghandler.h"
#include "util/systeminfo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWindow>

#include <cstdio>

namespace {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira");
}

// Keeps the logs of the last runs, then sends every later line to a fresh
// log file as well as standard error.
void startLogging()
{
    const QString folder = dataFolder();
    QDir().mkpath(folder);
    velomira::util::LogFileRotater rotater;
    rotater.rotateLogFile(QStringLiteral("velomira"), QStringLiteral(".log"));
    rotater.rotateLogFile(QStringLiteral("sensor"), QStringLiteral(".log"));
    const QFileInfo rateTrim(folder + QStringLiteral("/rate-trim.csv"));
    if (rateTrim.exists() && rateTrim.size() > 0)
        rotater.rotateLogFile(QStringLiteral("rate-trim"), QStringLiteral(".csv"));

    velomira::util::logFile =
        std::fopen(QFile::encodeName(folder + QStringLiteral("/velomira.log")).constData(), "w");
    velomira::util::setFatalReportFolder(folder);
    qSetMessagePattern(QString::fromLatin1(velomira::util::kLogMessagePattern));
    qInstallMessageHandler(velomira::util::logMessageHandler);
}

} // namespace

namespace {

// Another start on the same profile wants this copy seen: the window (or
// the start-up dialog that is up) comes to the front, out of the task bar.
void bringWindowsToFront()
{
    QWindow* chosen = nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        if (window->windowStates() & Qt::WindowMinimized)
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->raise();
        if (!chosen)
            chosen = window;
    }
    if (QWindow* modal = QGuiApplication::modalWindow())
        chosen = modal;
    if (chosen)
        chosen->requestActivate();
}

// Before anything of the profile is read or written (its logs included):
// false when another copy runs on it, which was asked to come to the front.
bool takeProfile(velomira::app::ProfileLock& lock)
{
    switch (lock.acquire()) {
    case velomira::app::ProfileLock::Outcome::Acquired:
    case velomira::app::ProfileLock::Outcome::Unavailable:
        QObject::connect(&lock, &velomira::app::ProfileLock::showRequested, &lock, &bringWindowsToFront);
        return true;
    case velomira::app::ProfileLock::Outcome::OtherCopyShown:
        std::fprintf(stderr, "Velomira already runs on this profile; its window was brought to the front.\n");
        return false;
    case velomira::app::ProfileLock::Outcome::OtherCopyUnreachable:
        std::fprintf(stderr, "Velomira already runs on this profile (process %lld) and did not answer.\n",
                     static_cast<long long>(lock.holderPid()));
        velomira::ui::information(
            nullptr, QCoreApplication::translate("main", "Velomira is already running"),
            QCoreApplication::translate("main", "Velomira is already running on this computer with the same "
                                                "profile. Close it before starting Velomira again."),
            velomira::ui::Ok);
        return false;
    }
    return false;
}

int doRun(QApplication& app, velomira::app::TerminationSignals& termination)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velomira Virtual Riding"));
    parser.addVersionOption();
    const QCommandLineOption staging(QStringLiteral("staging"), QCoreApplication::translate("main", "Use staging server"));
    const QCommandLineOption windowedOption({QStringLiteral("w"), QStringLiteral("windowed")},
                                           QCoreApplication::translate("main", "Start windowed"));
    parser.addOption(staging);
    parser.addOption(windowedOption);
    parser.process(app);
    if (parser.isSet(staging))
        qCDebug(lcUtil) << "Using staging API";
    const bool windowed = parser.isSet(windowedOption);

    velomira::app::RunOptions options;
    options.windowed = windowed;
    options.termination = &termination;
    return velomira::app::runApplication(app, std::make_unique<velomira::app::ApplicationState>(parser.isSet(staging)),
                                         std::move(options));
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    velomira::util::setWindowDrawing();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    velomira::app::ProfileLock profileLock(dataFolder());
    if (!takeProfile(profileLock))
        return 0;
    // From here on SIGTERM, SIGINT and SIGHUP end the program as closing the window does.
    velomira::app::TerminationSignals termination;
    startLogging();
    QCoreApplication::setOrganizationDomain(QStringLiteral("com.velomira"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velomira Virtual Technologies"));
    QCoreApplication::setApplicationName(QStringLiteral("Velomira"));
    QCoreApplication::setApplicationVersion(velomira::config::applicationVersionText());
    // Before anything writes a key: a fresh installation must still look new to the first-run wizard.
    velomira::config::VelomiraSettings::noteStoreStateAtStartup();
    // The configured language before any text is shown; English carries the plural forms of counted texts.
    velomira::i18n::installTranslations(app, velomira::config::VelomiraSettings().language());
    // The stored theme (or the default) before any window exists, so none is drawn in another palette first.
    velomira::config::applyTheme(app, velomira::config::VelomiraSettings().themeId());
    velomira::app::installApplicationEventFilters(app);

    // Reports that a crash of the last run left behind go out once a reporter exists.
    const int pendingReports = velomira::util::restorePendingErrorReports(dataFolder());

    qCInfo(lcUtil).noquote() << "Velomira" << QCoreApplication::applicationVersion() << "on"
                             << QSysInfo::prettyProductName() << "|" << velomira::util::machineName() << "|"
                             << velomira::util::processorName() << "|" << pendingReports << "pending error report(s)";

    doRun(app, termination);
    velomira::util::DatabaseManager::globalShutdownDatabase();
    return 0;
}
