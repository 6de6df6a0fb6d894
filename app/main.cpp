#include "app/versionmanager.h"
#include "config/version.h"
#include "ride/storage/databasemanager.h"
#include "util/errorreport.h"
#include "util/logfilerotater.h"
#include "util/loghandler.h"
#include "util/logging.h"
#include "util/systeminfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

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

// Start-up grows with the services that exist; until the windowed start-up
// lands the process only brings up what is built and reports it.
int main(int argc, char* argv[])
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    startLogging();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velomira Virtual Technologies"));
    QCoreApplication::setApplicationName(QStringLiteral("Velomira"));
    QCoreApplication::setApplicationVersion(velomira::config::applicationVersionText());

    // Reports that a crash of the last run left behind go out once a reporter exists.
    const int pendingReports = velomira::util::restorePendingErrorReports(dataFolder());

    qCInfo(lcUtil).noquote() << "Velomira" << QCoreApplication::applicationVersion() << "on"
                             << QSysInfo::prettyProductName() << "|" << velomira::util::machineName() << "|"
                             << velomira::util::processorName();

    {
        velomira::util::DatabaseManager database;
        velomira::util::VersionManager versionManager(database, nullptr);
        velomira::util::UpdateActionManager().performUpdateActions(
            versionManager, velomira::config::currentApplicationVersion(),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    }

    qCInfo(lcUtil).noquote() << "initialised: log rotation and log file, message handler," << pendingReports
                             << "pending error report(s), database version row; no window yet";
    velomira::util::DatabaseManager::globalShutdownDatabase();
    return 0;
}
