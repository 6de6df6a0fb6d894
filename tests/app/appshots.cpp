// Pictures of the whole application over the demo service: the start-up runs
// as in scripts/run.sh, in a folder of its own, and the main window is drawn
// on each section's page as the demo service fills it.
// Usage: velomira_appshots OUTDIR
#include "app/applicationrun.h"
#include "app/applicationstate.h"
#include "app/startupsequence.h"
#include "config/credentialstore.h"
#include "config/themes.h"
#include "config/velomirasettings.h"
#include "i18n/translations.h"
#include "importer/ridemanager.h"
#include "maingui/mainwindow.h"
#include "ridudegui/ridestart/ridedetailsbackend.h"
#include "tests/app/agreeingrider.h"
#include "tests/support/glyphs/glyphcheck.h"
#include "tests/support/sensor/fakesensorhub.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A page drawn in another palette than the rider's theme (Qt's own grey,
// say) shows little of the theme's window colour: a page's ground is mostly it.
QString themeFault(const QImage& picture)
{
    const velomira::config::Theme* rider =
        velomira::config::findThemeById(velomira::config::VelomiraSettings().themeId());
    if (!rider)
        rider = velomira::config::findThemeById(velomira::config::defaultThemeId());
    const QColor window = rider->buildPalette().color(QPalette::Active, QPalette::Window);
    qint64 theme = 0;
    qint64 looks = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4, ++looks)
            theme += QColor(picture.pixel(x, y)).rgb() == window.rgb();
    if (looks > 0 && 10 * theme >= looks)
        return {};
    return QStringLiteral("the theme's window colour %1 covers %2 % of the page: it is drawn in another palette")
        .arg(window.name())
        .arg(looks > 0 ? 100 * theme / looks : 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velomira_appshots OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    QTemporaryDir home;
    for (const char* name : {"config", "data", "cache", "videos", "Documents"})
        QDir(home.path()).mkpath(QString::fromLatin1(name));
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath(QStringLiteral("cache")).toLocal8Bit());
    // The documents folder, where local rides are looked for, is the run's own too.
    QFile folders(QDir(home.path()).filePath(QStringLiteral("config/user-dirs.dirs")));
    if (folders.open(QIODevice::WriteOnly))
        folders.write("XDG_DOCUMENTS_DIR=\"" + QDir(home.path()).filePath(QStringLiteral("Documents")).toLocal8Bit() + "\"\n");
    folders.close();

    QProcess service;
    service.start(QStringLiteral(VELOMIRA_DEMO_SERVICE),
                  {QStringLiteral(VELOMIRA_DEMO_ANSWERS), home.path()});
    // The first run makes the demo videos and pictures: about a minute.
    if (!service.waitForStarted(10000) || !service.waitForReadyRead(300000)) {
        std::fprintf(stderr, "appshots: the demo service did not start\n");
        return 1;
    }
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(service.readLine().trimmed().toInt());
    qputenv("VELOMIRA_API_URL", root.toUtf8());

    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationDomain(QStringLiteral("com.velomira"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velomira Virtual Technologies"));
    QCoreApplication::setApplicationName(QStringLiteral("Velomira"));
    // The pictures show the sections as a signed-in rider who has been through the first-run wizard.
    velomira::test::seedDemoRider(QStringLiteral(VELOMIRA_DEMO_ANSWERS));
    // As main does, before any window exists: the pages are drawn in the rider's language and theme.
    velomira::i18n::installTranslations(app, velomira::config::VelomiraSettings().language());
    velomira::config::applyTheme(app, velomira::config::VelomiraSettings().themeId());

    auto state = std::make_unique<velomira::app::ApplicationState>(
        false,
        velomira::app::ApplicationState::Folders{QDir(home.path()).filePath(QStringLiteral("Documents/Velomira/")),
                                                 QDir(home.path()).filePath(QStringLiteral("cache"))},
        std::make_unique<velomira::config::MemoryCredentialStore>(), nullptr, root + QStringLiteral("/appcast.xml"));
    velomira::util::RideManager* rides = state->rideManager();
    velomira::test::FakeSensorHub ant;
    velomira::test::FakeSensorHub ble;
    int failures = 0;

    velomira::app::RunOptions options = velomira::test::agreeingRiderOptions(ant, ble);
    options.mainWindowShown = [&](velomira::maingui::MainWindow& window) {
        QTimer::singleShot(0, &window, [&] {
            auto* shell = qobject_cast<QQuickWindow*>(window.shellRoot());
            const QList<std::pair<const char*, int>> pages{
                {"rides", 0}, {"home", 3}, {"challenges", 4}, {"training", 5}, {"settings", 6}};
            for (const auto& [name, page] : pages) {
                if (!shell)
                    break;
                shell->setProperty("normalPage", page);
                wait(2500);
                const QString path = QDir(outDir).filePath(QStringLiteral("app--%1.png").arg(QLatin1String(name)));
                const QImage picture = shell->grabWindow();
                if (!picture.save(path)) {
                    std::fprintf(stderr, "appshots: could not write %s\n", qPrintable(path));
                    ++failures;
                }
                if (const QString fault = themeFault(picture); !fault.isEmpty()) {
                    std::fprintf(stderr, "appshots: app--%s: %s\n", name, qPrintable(fault));
                    ++failures;
                }
                // A character that no font draws shows as a box on the rider's screen.
                for (const QString& missing : velomira::test::missingGlyphs(shell->contentItem())) {
                    std::fprintf(stderr, "appshots: app--%s: no glyph for %s\n", name, qPrintable(missing));
                    ++failures;
                }
            }
            if (!shell) {
                std::fprintf(stderr, "appshots: the main window did not load\n");
                ++failures;
            }
            if (shell && !rides->webRides().empty()) {
                // The first demo ride on its ride-start page.
                const auto ride = rides->webRides().front();
                shell->setProperty("normalPage", 1);
                window.rideDetails()->setRlv(ride);
                window.rideDetails()->setCourse(ride.courses().front());
                wait(1000);
                const QString path = QDir(outDir).filePath(QStringLiteral("app--ride-start.png"));
                if (!shell->grabWindow().save(path)) {
                    std::fprintf(stderr, "appshots: could not write %s\n", qPrintable(path));
                    ++failures;
                }
            }
            window.quitGuard().handleShellCloseRequest();
        });
    };
    const int result = velomira::app::runApplication(app, std::move(state), std::move(options));
    service.kill();
    service.waitForFinished(5000);
    return result != 0 ? result : failures;
}
