#include "util/logging.h"

#include <QCoreApplication>

// Start-up grows with the services that exist; until the windowed start-up
// lands the process only brings up what is built and reports it.
int main(int argc, char* argv[])
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velomira Virtual Technologies"));
    QCoreApplication::setApplicationName(QStringLiteral("Velomira"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELOMIRA_VERSION_TEXT));

    qCInfo(lcUtil).noquote() << "Velomira" << QCoreApplication::applicationVersion()
                             << "initialised: logging categories; no window yet";
    return 0;
}
