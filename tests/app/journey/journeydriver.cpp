// A rider for the end-to-end tests, loaded into the unchanged program as a Qt
// generic plugin (QT_QPA_GENERIC_PLUGINS=velomirajourney). It finds the
// screens' back-ends the way their QML finds them, by their context names,
// and does what a rider does there, one step at a time, writing what it saw
// into a JSON report after every step. It links Qt only: the program's
// classes are reached through their properties and invokable methods, and
// every action is queued, so a dialog that runs its own loop never runs
// inside one of the driver's steps.
// Environment: VELOMIRA_JOURNEY (which journey: first-ride, second-start,
// crash-ride, recover-and-close, ride-on, stand-still, save-ride, settle,
// second-copy, bench-ride, full-disk-save), VELOMIRA_JOURNEY_REPORT (the report file),
// VELOMIRA_JOURNEY_FIRST_START (save-ride: 1 when the profile is new),
// VELOMIRA_JOURNEY_SHOTS (a folder for pictures of the screens; optional),
// VELOMIRA_JOURNEY_RIDE_SECONDS (how long to ride; defaults per journey),
// VELOMIRA_JOURNEY_STOP_SECONDS (stand-still: the ride time at which the rider
// stops pedalling; 30 by default),
// VELOMIRA_JOURNEY_RIDE (the demo ride to pick; defaults to the shortest),
// VELOMIRA_JOURNEY_HOME_SECONDS (bench-ride: how long to stay on Home once
// its data arrived; 0 by default), VELOMIRA_JOURNEY_FULL_AT_SECONDS
// (full-disk-save: the ride time at which the disk fills; 4 by default),
// VELOMIRA_JOURNEY_FULL_DISK (full-disk-save: the folder of a disk of its
// own that the test mounted; unset, the program's files may not grow).
// The full-disk-save journey fills the disk in the middle of the ride (no
// file of the program may grow past the size of the ride's auto-save file
// then; or, on a disk of its own, no byte is left free and no file can be
// made), saves the ride, closes the box that tells it was not stored, reads
// what the window says of it and closes the window, answering Yes to the
// question about the ride not stored. It makes room before it closes the
// window; a disk of its own stays full, for the test to free.
// The bench-ride journey (the ride benchmark's) rides on until the program is
// ended and takes lines on its standard input: "views bare" hides the dial
// bar, the profile, the map and the panels, "views full" shows them with the
// street map, "power <watts>" sets the fixed power (200 W when it starts).
#include <QAbstractItemModel>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPalette>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include "tests/support/fulldisk.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QObject* objectOf(const QVariant& value)
{
    return value.value<QObject*>();
}

// The demo's shortest ride unless another is named: its whole course takes
// about a minute and a half.
QString rideNameToPick()
{
    const QString named = qEnvironmentVariable("VELOMIRA_JOURNEY_RIDE");
    return named.isEmpty() ? QStringLiteral("Demo Valley Road") : named;
}

class JourneyDriver : public QObject
{
    Q_OBJECT

public:
    JourneyDriver()
        : m_journey(qEnvironmentVariable("VELOMIRA_JOURNEY"))
        , m_reportPath(qEnvironmentVariable("VELOMIRA_JOURNEY_REPORT"))
        , m_shots(qEnvironmentVariable("VELOMIRA_JOURNEY_SHOTS"))
    {
        m_report.insert(QStringLiteral("journey"), m_journey);
        // The rider's browser: the demo's sign-in page answers at once and
        // sends the browser back to the program's loopback address.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openInBrowser");
        buildJourney();
        // Connected before the program's own handler, which takes the window down:
        // by the time the program leaves its loop, the rider no longer sees it.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            const QQuickWindow* window = shell();
            note(QStringLiteral("offScreenAtQuit"), !window || !window->isVisible());
        });
        if (m_journey == QStringLiteral("bench-ride")) {
            m_commands = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
            connect(m_commands, &QSocketNotifier::activated, this, &JourneyDriver::readCommands);
        }
        connect(&m_timer, &QTimer::timeout, this, &JourneyDriver::tick);
        m_timer.start(100);
        m_stepClock.start();
        say(QStringLiteral("driving the journey \"%1\" (%2 steps)").arg(m_journey).arg(m_steps.size()));
    }

    ~JourneyDriver() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

public slots:
    void countVideoFrame() { ++m_videoFrames; }

    void openInBrowser(const QUrl& url)
    {
        say(QStringLiteral("browser opens %1").arg(url.toString(QUrl::RemoveQuery)));
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = m_browser.get(request);
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            const QUrl next = reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 3 && next.isValid())
                openInBrowser(next);
        });
    }

private:
    struct Step
    {
        QString name;
        int timeoutMs;
        std::function<bool()> done;
        bool expectsMessageBox = false;
    };

    static void say(const QString& text)
    {
        std::fprintf(stderr, "journey: %s\n", qPrintable(text));
        std::fflush(stderr);
    }

    // What the test reads while the program runs: one line per change.
    static void tell(const QString& text)
    {
        std::fprintf(stdout, "%s\n", qPrintable(text));
        std::fflush(stdout);
    }

    void note(const QString& key, const QJsonValue& value)
    {
        m_report.insert(key, value);
        writeReport();
    }

    void writeReport()
    {
        if (m_reportPath.isEmpty())
            return;
        QSaveFile file(m_reportPath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(m_report).toJson());
            file.commit();
        }
    }

    // --- Finding the screens -------------------------------------------------

    static QWidget* mainWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qstrcmp(widget->metaObject()->className(), "velomira::maingui::MainWindow") == 0)
                return widget;
        }
        return nullptr;
    }

    // Kept once found: every step asks for it, ten times a second.
    static QQuickWindow* shell()
    {
        static QPointer<QQuickWindow> found;
        if (found)
            return found;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(window);
            if (quick && objectOf(quick->property("statusModel")))
                return found = quick;
        }
        return nullptr;
    }

    // An item of the shell by its object name; QML parents its items to the window.
    static QQuickItem* shellItem(const QString& name)
    {
        QQuickWindow* window = shell();
        if (!window)
            return nullptr;
        if (auto* found = window->findChild<QQuickItem*>(name))
            return found;
        return window->contentItem()->findChild<QQuickItem*>(name);
    }

    // A back-end of the window: its root's property of that name.
    static QObject* shellObject(const QString& name)
    {
        QQuickWindow* window = shell();
        return window ? objectOf(window->property(name.toUtf8().constData())) : nullptr;
    }

    // A dialog's back-end: its root's property of that name.
    static QObject* backendOf(QObject* root, const QString& name)
    {
        return root ? objectOf(root->property(name.toUtf8().constData())) : nullptr;
    }

    // A dialog's back-end by its name, in a window of its own or in the shell's overlay.
    static QObject* dialog(const QString& name)
    {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (auto* view = qobject_cast<QQuickView*>(window); view && view->isVisible()) {
                if (QObject* found = backendOf(view->rootObject(), name))
                    return found;
            }
        }
        // Kept once found: the message boxes and the sign-in are looked for at
        // every step, and a search of the whole window would count against
        // the ride benchmark's figures.
        static QPointer<QQuickItem> overlay;
        if (!overlay)
            overlay = shellItem(QStringLiteral("overlayContent"));
        if (!overlay)
            return nullptr;
        for (QQuickItem* item : overlay->childItems()) {
            if (QObject* found = backendOf(item, name))
                return found;
        }
        return nullptr;
    }

    // Kept while it lives: the ride steps ask for it ten times a second, and
    // a search of the whole window would count against the ride's figures.
    static QQuickItem* rideScene()
    {
        static QPointer<QQuickItem> scene;
        if (!scene)
            scene = shellItem(QStringLiteral("rideScene"));
        return scene;
    }

    // One of the scene's root properties: the ride's objects it was made with.
    static QObject* rideObject(const char* name)
    {
        QQuickItem* scene = rideScene();
        return scene ? objectOf(scene->property(name)) : nullptr;
    }

    static void later(QObject* target, const char* method)
    {
        QMetaObject::invokeMethod(target, method, Qt::QueuedConnection);
    }

    void showPage(const char* page)
    {
        if (QQuickWindow* window = shell())
            window->setProperty("normalPage", window->property(page));
    }

    bool onPage(const char* page) const
    {
        QQuickWindow* window = shell();
        return window && window->property("normalPage") == window->property(page);
    }

    void shot(const QString& name)
    {
        QQuickWindow* window = shell();
        if (m_shots.isEmpty() || !window)
            return;
        QDir().mkpath(m_shots);
        const QString path = QDir(m_shots).filePath(QStringLiteral("demo--%1.png").arg(name));
        const QImage picture = window->grabWindow();
        if (!picture.save(path))
            say(QStringLiteral("could not save %1").arg(path));
        // The picture shows what the window shows: the rail's drawn icons too.
        const QStringList blank = blankRailIcons(*window, picture);
        if (!blank.isEmpty()) {
            say(QStringLiteral("%1: rail icons not drawn: %2").arg(name, blank.join(QStringLiteral(", "))));
            QJsonArray pictures = m_report.value(QStringLiteral("blankRailIcons")).toArray();
            pictures.append(name);
            note(QStringLiteral("blankRailIcons"), pictures);
        }
    }

    // The rail's icons (drawn on canvases) that show no ink in the picture:
    // every pixel of the icon like its corner's.
    static QStringList blankRailIcons(QQuickWindow& window, const QImage& picture)
    {
        QStringList blank;
        QList<QQuickItem*> items{window.contentItem()};
        while (!items.isEmpty()) {
            QQuickItem* item = items.takeLast();
            if (!item->isVisible() || item->opacity() <= 0.01)
                continue;
            items << item->childItems();
            if (!QByteArray(item->metaObject()->className()).startsWith("NavRailIcon"))
                continue;
            const double scale = picture.devicePixelRatio();
            const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QRect box =
                QRectF(scene.topLeft() * scale, scene.size() * scale).toAlignedRect().intersected(picture.rect());
            if (box.width() < 4 || box.height() < 4)
                continue;
            const QColor ground = picture.pixelColor(box.topLeft());
            int ink = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    ink +=
                        qAbs(c.red() - ground.red()) + qAbs(c.green() - ground.green()) + qAbs(c.blue() - ground.blue())
                        > 60;
                }
            if (ink < 10)
                blank << item->property("kind").toString();
        }
        return blank;
    }

    // The message boxes nobody asked for are written down and answered with their default.
    void answerMessageBoxes()
    {
        QObject* box = dialog(QStringLiteral("msgbox"));
        if (!box || box == m_answeredBox)
            return;
        m_answeredBox = box;
        const QString title = box->property("title").toString();
        QJsonArray boxes = m_report.value(QStringLiteral("messageBoxes")).toArray();
        boxes.append(QJsonObject{{"title", title}, {"text", box->property("text").toString()}});
        note(QStringLiteral("messageBoxes"), boxes);
        int answer = -1;
        for (const QVariant& button : box->property("buttons").toList()) {
            const QVariantMap map = button.toMap();
            if (answer < 0 || map.value(QStringLiteral("isDefault")).toBool())
                answer = map.value(QStringLiteral("value")).toInt();
        }
        say(QStringLiteral("message box \"%1\" answered %2").arg(title).arg(answer));
        QMetaObject::invokeMethod(box, "clicked", Qt::QueuedConnection, Q_ARG(int, answer));
    }

    // The program keeps the signed-in rider between starts; a sign-in nobody
    // asked for is written down (the test decides) and answered as the first one.
    void signInWhenAsked()
    {
        QObject* login = dialog(QStringLiteral("loginDialog"));
        if (!login || login == m_signedInDialog)
            return;
        m_signedInDialog = login;
        note(QStringLiteral("signInAskedAgain"), true);
        say(QStringLiteral("signing in again"));
        later(login, "signInWithGoogle");
    }

    // A settings pane's back-end: the window's property of that name.
    static QObject* pane(const QString& name)
    {
        QQuickWindow* window = shell();
        return window ? objectOf(window->property(name.toUtf8().constData())) : nullptr;
    }

    // --- The journeys --------------------------------------------------------

    void add(const QString& name, int timeoutMs, std::function<bool()> done, bool expectsMessageBox = false)
    {
        m_steps.append({name, timeoutMs, std::move(done), expectsMessageBox});
    }

    // Once after a number of polls, so a screen has time to draw before its picture.
    std::function<bool()> settle(int polls, std::function<void()> then = {})
    {
        auto left = std::make_shared<int>(polls);
        return [left, then] {
            if (--*left > 0)
                return false;
            if (then)
                then();
            return true;
        };
    }

    void addFirstStart()
    {
        add(QStringLiteral("accept the terms"), 60000, [this] {
            QObject* terms = dialog(QStringLiteral("tac"));
            if (!terms)
                return false;
            terms->setProperty("agreed", true);
            later(terms, "accept");
            return true;
        });
        add(QStringLiteral("sign in"), 60000, [this] {
            QObject* login = dialog(QStringLiteral("loginDialog"));
            if (!login)
                return false;
            note(QStringLiteral("signInShown"), true);
            // Asked once: while the browser answers, the dialog is still there.
            m_signedInDialog = login;
            later(login, "signInWithGoogle");
            return true;
        });
        add(QStringLiteral("reach the main window"), 120000, [] {
            return !dialog(QStringLiteral("loginDialog")) && mainWindow() && shell() && shell()->isVisible();
        });
        add(QStringLiteral("first-run wizard"), 60000, [this] {
            QObject* wizard = dialog(QStringLiteral("wizard"));
            if (!wizard)
                return false;
            note(QStringLiteral("wizardShown"), true);
            shot(QStringLiteral("wizard"));
            later(wizard, "requestConfigureSensors");
            return true;
        });
        add(QStringLiteral("fixed-power sensor group"), 60000, [this] {
            QObject* sensors = dialog(QStringLiteral("addSensorConfig"));
            if (!sensors)
                return false;
            note(QStringLiteral("fixedPowerOffered"), sensors->property("fixedPowerVisible").toBool());
            sensors->setProperty("configurationName", QStringLiteral("Demo without a trainer"));
            sensors->setProperty("simulationMode", QStringLiteral("fixed"));
            sensors->setProperty("fixedPower", m_fixedPowerWatts);
            note(QStringLiteral("sensorGroupSavable"), sensors->property("saveButtonEnabled").toBool());
            shot(QStringLiteral("wizard-sensors"));
            later(sensors, "saveConfiguration");
            return true;
        });
        add(QStringLiteral("finish the wizard"), 60000, [this] {
            QObject* wizard = dialog(QStringLiteral("wizard"));
            if (!wizard || dialog(QStringLiteral("addSensorConfig")))
                return false;
            note(QStringLiteral("wizardSensorSummary"), wizard->property("sensorSummaryHtml").toString());
            wizard->setProperty("riderWeight", 76);
            later(wizard, "finishWizard");
            return true;
        });
        add(QStringLiteral("close the wizard"), 30000, [] { return !dialog(QStringLiteral("wizard")); });
    }

    // What a rider sets in Settings: a theme other than the default, the
    // weight after the wizard's, imperial units; the wizard chose the sensor group.
    void addRidersSettings()
    {
        add(QStringLiteral("rider's settings"), 30000, [this] {
            QObject* general = pane(QStringLiteral("general"));
            QObject* rider = pane(QStringLiteral("rider"));
            if (!general || !rider)
                return false;
            note(QStringLiteral("weightAfterWizard"), rider->property("userWeight").toDouble());
            general->setProperty("currentThemeId", QStringLiteral("midnight_blue"));
            rider->setProperty("userWeight", 77.0);
            general->setProperty("unitSystem", QStringLiteral("Imperial"));
            return true;
        });
    }

    // What the next start shows of it, written down for the test.
    void addSettingsCheck()
    {
        add(QStringLiteral("settings as left"), 60000, [this] {
            QObject* general = pane(QStringLiteral("general"));
            QObject* rider = pane(QStringLiteral("rider"));
            QObject* sensors = pane(QStringLiteral("sensors"));
            if (!general || !rider || !sensors)
                return false;
            note(QStringLiteral("themeId"), general->property("currentThemeId").toString());
            note(QStringLiteral("windowColour"), QGuiApplication::palette().color(QPalette::Window).name());
            note(QStringLiteral("unitSystem"), general->property("unitSystem").toString());
            note(QStringLiteral("riderWeightShown"), rider->property("userWeight").toDouble());
            note(QStringLiteral("sensorGroup"), sensors->property("currentConfigurationName").toString());
            return true;
        });
    }

    void addHomeVisit(const QString& shotName)
    {
        add(QStringLiteral("Home"), 30000, [this] {
            showPage("pageHome");
            QObject* home = shellObject(QStringLiteral("home"));
            return home && home->property("loaded").toBool() && !home->property("posts").toList().isEmpty();
        });
        add(QStringLiteral("Home drawn"), 30000, settle(30, [this, shotName] { shot(shotName); }));
    }

    // Home with its data in, left alone for that long; tells the frames the
    // window drew so far at each step: "home-stats <ms> <window frames>".
    void addIdleHome(int seconds)
    {
        if (seconds <= 0)
            return;
        add(QStringLiteral("Home with its data"), 60000, [this] {
            showPage("pageHome");
            QObject* home = shellObject(QStringLiteral("home"));
            return home && home->property("loaded").toBool() && !home->property("posts").toList().isEmpty();
        });
        add(QStringLiteral("idle Home"), (seconds + 30) * 1000, [this, seconds] {
            if (!m_homeClock.isValid()) {
                countWindowFrames();
                m_homeClock.start();
            }
            const qint64 at = m_homeClock.elapsed();
            tell(QStringLiteral("home-stats %1 %2").arg(at).arg(m_windowFrames.load()));
            return at >= seconds * 1000LL;
        });
    }

    // The benchmark's lines on standard input, read as they come.
    void readCommands()
    {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            m_commands->setEnabled(false);
            return;
        }
        m_commandText.append(buffer, count);
        qsizetype end = 0;
        while ((end = m_commandText.indexOf('\n')) >= 0) {
            const QByteArray line = m_commandText.left(end).trimmed();
            m_commandText.remove(0, end + 1);
            if (line == "views bare" || line == "views full")
                showViews(line == "views full");
            else if (line.startsWith("power "))
                setFixedPower(line.mid(6).toInt());
        }
    }

    // The fixed power in its steps of 5 W, from what the rider set it to.
    void setFixedPower(int watts)
    {
        QObject* control = rideObject("rideGuiControl");
        if (!control)
            return;
        for (; m_fixedPowerWatts < watts; m_fixedPowerWatts += 5)
            later(control, "increaseFixedPower");
        for (; m_fixedPowerWatts > watts && m_fixedPowerWatts > 0; m_fixedPowerWatts -= 5)
            later(control, "decreaseFixedPower");
        tell(QStringLiteral("power %1").arg(m_fixedPowerWatts));
    }

    // The dial bar, the profile, the street map and the panels, or the film alone.
    void showViews(bool shown)
    {
        QObject* control = rideObject("rideGuiControl");
        QQuickItem* scene = rideScene();
        QQuickItem* ranking = scene ? scene->findChild<QQuickItem*>(QStringLiteral("ranking")) : nullptr;
        if (control) {
            control->setProperty("mainViewModeVal", shown ? QStringLiteral("all") : QStringLiteral("onlyVideo"));
            control->setProperty("mapModeVal", shown ? QStringLiteral("street") : QStringLiteral("off"));
        }
        if (ranking)
            ranking->setProperty("requestVisible", shown);
        tell(QStringLiteral("views %1 control %2 ranking %3")
                 .arg(shown ? QStringLiteral("full") : QStringLiteral("bare"))
                 .arg(control ? 1 : 0)
                 .arg(ranking ? 1 : 0));
    }

    int rowOfRide(QObject* catalogue) const
    {
        auto* model = catalogue ? qobject_cast<QAbstractItemModel*>(objectOf(catalogue->property("model"))) : nullptr;
        if (!model)
            return -1;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->data(model->index(row, 0)).toString() == rideNameToPick())
                return row;
        }
        return -1;
    }

    // The row of the web rides' Show picker that lists the completed rides.
    static constexpr int kCompletedRidesOption = 4;

    // Picks a row of the web rides' Show picker as a rider does; false until the picker is there.
    bool pickShowOption(int index)
    {
        QQuickItem* tab = shellItem(QStringLiteral("webCatalogTab"));
        auto* combo = tab ? tab->findChild<QQuickItem*>(QStringLiteral("completedCombo")) : nullptr;
        if (!combo)
            return false;
        combo->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(combo, "activated", Qt::QueuedConnection, Q_ARG(int, index));
        return true;
    }

    // Whether the ride is the catalogue's current row; asks for it if not.
    // A change of the list's rows selects its first ride again (the
    // catalogue's rule), so the pick is made again until the list settles.
    bool rideIsPicked()
    {
        QObject* catalogue = shellObject(QStringLiteral("webCatalog"));
        const int row = rowOfRide(catalogue);
        if (row < 0)
            return false;
        if (catalogue->property("currentRow").toInt() == row)
            return true;
        QMetaObject::invokeMethod(catalogue, "selectRow", Qt::QueuedConnection, Q_ARG(int, row));
        return false;
    }

    void addPickRide(bool shots)
    {
        add(QStringLiteral("Rides"), 60000, [this] {
            showPage("pageRides");
            QObject* catalogue = shellObject(QStringLiteral("webCatalog"));
            const int row = rowOfRide(catalogue);
            if (row < 0)
                return false;
            QMetaObject::invokeMethod(catalogue, "selectRow", Qt::QueuedConnection, Q_ARG(int, row));
            return true;
        });
        add(QStringLiteral("ride details"), 30000, [this] {
            if (!rideIsPicked())
                return false;
            QObject* details = shellObject(QStringLiteral("catalogDetails"));
            return details && details->property("selectRideEnabled").toBool()
                   && details->property("heroImageSource").toString().size() > 0;
        });
        if (shots)
            add(QStringLiteral("Rides drawn"), 30000, settle(30, [this] { shot(QStringLiteral("rides")); }));
        add(QStringLiteral("open the ride-start page"), 30000, [this] {
            m_repick.start();
            later(shellObject(QStringLiteral("catalogDetails")), "selectRide");
            return true;
        });
        add(QStringLiteral("ride-start page"), 30000, [this] {
            QObject* start = shellObject(QStringLiteral("rideStart"));
            if (start && onPage("pageRideStart") && start->property("rideName").toString() != rideNameToPick()) {
                // The list's rows changed between the pick and the start page,
                // which selected its first ride: back to the list, pick again.
                showPage("pageRides");
                return false;
            }
            if (onPage("pageRides")) {
                QObject* catalogue = shellObject(QStringLiteral("webCatalog"));
                const int row = rowOfRide(catalogue);
                if (row >= 0 && catalogue->property("currentRow").toInt() != row)
                    QMetaObject::invokeMethod(catalogue, "selectRow", Qt::QueuedConnection, Q_ARG(int, row));
                else if (row >= 0 && (!m_repick.isValid() || m_repick.elapsed() > 2000)) {
                    m_repick.start();
                    later(shellObject(QStringLiteral("catalogDetails")), "selectRide");
                }
                return false;
            }
            if (!start || !onPage("pageRideStart"))
                return false;
            note(QStringLiteral("rideStartHeroImage"), start->property("heroImageSource").toString());
            return true;
        });
    }

    void addStartRide(bool shots)
    {
        add(QStringLiteral("ride-start page drawn"), 30000,
            settle(25, [this, shots] {
                if (shots)
                    shot(QStringLiteral("ride-start"));
            }));
        add(QStringLiteral("start the ride"), 30000, [this] {
            QObject* start = shellObject(QStringLiteral("rideStart"));
            if (!start || !start->property("startButtonEnabled").toBool())
                return false;
            later(start, "requestStart");
            return true;
        });
        add(QStringLiteral("ride screen"), 60000, [this] {
            QQuickWindow* window = shell();
            QQuickItem* scene = rideScene();
            if (!window || !window->property("rideActive").toBool() || !scene || !scene->isVisible()
                || !rideObject("activityMetrics"))
                return false;
            note(QStringLiteral("rideScreenShown"), true);
            return true;
        });
    }

    qint64 rideTimeMs() const
    {
        QObject* metrics = rideObject("activityMetrics");
        const QTime time = metrics ? metrics->property("rideTime").toTime() : QTime();
        return time.isValid() ? time.msecsSinceStartOfDay() : -1;
    }

    // Counts, from the ride screen on, the pictures the video output is given
    // and the frames the window draws; both arrive on other threads too.
    void countWindowFrames()
    {
        QQuickWindow* window = shell();
        if (m_countingWindow || !window)
            return;
        m_countingWindow = true;
        connect(
            window, &QQuickWindow::frameSwapped, this, [this] { ++m_windowFrames; }, Qt::DirectConnection);
    }

    void countFrames()
    {
        if (m_counting)
            return;
        QQuickWindow* window = shell();
        QQuickItem* output = shellItem(QStringLiteral("videoOutput"));
        QObject* sink = output ? objectOf(output->property("videoSink")) : nullptr;
        if (!window || !sink)
            return;
        m_counting = true;
        countWindowFrames();
        connect(sink, SIGNAL(videoFrameChanged(QVideoFrame)), this, SLOT(countVideoFrame()), Qt::DirectConnection);
        tell(QStringLiteral("window %1 %2").arg(window->width()).arg(window->height()));
    }

    // Rides for that long, and on to the end of the course when asked. A ride
    // to the end may last longer than asked: once the first tenth of the
    // course is behind, its time so far tells how long the whole will take.
    void addRide(int seconds, bool shots, bool toTheEnd = false)
    {
        add(QStringLiteral("ride"), (seconds + 180) * 1000, [this, seconds, shots, toTheEnd] {
            countFrames();
            const qint64 at = rideTimeMs();
            if (toTheEnd && !m_rideLengthKnown) {
                QObject* metrics = rideObject("activityMetrics");
                const double travelled = metrics ? metrics->property("distanceTravelled").toDouble() : 0.0;
                const double toGo = metrics ? metrics->property("distanceToGo").toDouble() : 0.0;
                if (travelled > 0.0 && toGo > 0.0 && travelled >= (travelled + toGo) / 10.0) {
                    m_rideLengthKnown = true;
                    const qint64 whole = qint64(double(at) * (travelled + toGo) / travelled);
                    m_steps[m_current].timeoutMs = int(std::max<qint64>(seconds * 1000LL, whole) + 180000);
                    note(QStringLiteral("expectedRideMs"), whole);
                }
            }
            if (at != m_lastRideTime && at >= 0) {
                m_lastRideTime = at;
                tell(QStringLiteral("ride-time %1").arg(at));
                // The live map's paints and changes of its picture follow, 0 0 without a map.
                if (!m_liveMap)
                    m_liveMap = shellItem(QStringLiteral("liveTileMap"));
                QQuickItem* map = m_liveMap;
                tell(QStringLiteral("ride-stats %1 %2 %3 %4 %5")
                         .arg(at)
                         .arg(m_videoFrames.load())
                         .arg(m_windowFrames.load())
                         .arg(map ? map->property("paintCount").toInt() : 0)
                         .arg(map ? map->property("pictureChangeCount").toInt() : 0));
                // Once a second: the report is written whole at each note.
                if (at / 1000 != m_lastNotedRideSecond) {
                    m_lastNotedRideSecond = at / 1000;
                    note(QStringLiteral("rideTimeMs"), at);
                }
            }
            // Fixed power never stops pedalling, so the warm-up ends as the
            // screen says: with the space bar.
            if (!m_warmUpEnded && at >= 1000) {
                m_warmUpEnded = true;
                later(rideObject("rideGuiControl"), "onSpacePressed");
            }
            // The rider who stands still stops pedalling: the fixed power goes
            // down step by step to nothing, and the rider rolls to a stop.
            if (m_stopAtMs > 0 && !m_stopped && at >= m_stopAtMs) {
                m_stopped = true;
                tell(QStringLiteral("stop-pedalling %1").arg(at));
                QObject* control = rideObject("rideGuiControl");
                for (int step = 0; step < 200; ++step)
                    later(control, "decreaseFixedPower");
            }
            if (m_fillAtMs > 0 && !m_diskFull && at >= m_fillAtMs)
                fillTheDisk(at);
            if (m_diskFull)
                watchUnprotectedSign(at);
            if (shots && !m_rideShot && at >= 15000) {
                m_rideShot = true;
                shot(QStringLiteral("ride"));
            }
            if (at < seconds * 1000)
                return false;
            if (!toTheEnd)
                return true;
            QObject* metrics = rideObject("activityMetrics");
            return metrics && metrics->property("distanceToGo").toDouble() < 1.0;
        });
    }

    // The disk fills: no file may grow past the size the ride's auto-save
    // file has now, as on a disk with no byte left. A refused write raises a
    // signal that would end the program; it is ignored, as the system's own
    // "disk full" raises none.
    void fillTheDisk(qint64 at)
    {
        if (!m_fullDisk.isEmpty()) {
            m_diskFull = velomira::test::FullDisk::fillDisk(m_fullDisk);
            tell(QStringLiteral("disk-full %1").arg(at));
            if (m_diskFull)
                note(QStringLiteral("diskFilledAtMs"), at);
            return;
        }
        const QString autoSave =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Velomira/activity-autosave.dat";
        const qint64 size = QFileInfo(autoSave).size();
        if (size <= 0 || getrlimit(RLIMIT_FSIZE, &m_roomLimit) != 0)
            return;
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = m_roomLimit;
        full.rlim_cur = rlim_t(size);
        m_diskFull = setrlimit(RLIMIT_FSIZE, &full) == 0;
        tell(QStringLiteral("disk-full %1").arg(at));
        if (m_diskFull)
            note(QStringLiteral("diskFilledAtMs"), at);
    }

    // While the disk is full: the ride time at which the ride screen's sign
    // that the ride is not protected first showed, and at which it went.
    void watchUnprotectedSign(qint64 at)
    {
        QQuickItem* scene = rideScene();
        QQuickItem* sign = scene ? scene->findChild<QQuickItem*>(QStringLiteral("unprotectedSign")) : nullptr;
        if (!sign)
            return;
        if (sign->isVisible() && !m_report.contains(QStringLiteral("unprotectedSignFromMs")))
            note(QStringLiteral("unprotectedSignFromMs"), at);
        if (!sign->isVisible() && m_report.contains(QStringLiteral("unprotectedSignFromMs"))
            && !m_report.contains(QStringLiteral("unprotectedSignGoneMs")))
            note(QStringLiteral("unprotectedSignGoneMs"), at);
    }

    void makeRoom()
    {
        if (std::exchange(m_diskFull, false))
            setrlimit(RLIMIT_FSIZE, &m_roomLimit);
        tell(QStringLiteral("room-again"));
        note(QStringLiteral("roomAgain"), true);
    }

    // A message box of that title: its text is noted under key, and the button of that text pressed.
    std::function<bool()> answerBox(const QString& title, const QString& key, const QString& button,
                                    std::function<void()> before = {})
    {
        return [this, title, key, button, before] {
            QObject* box = dialog(QStringLiteral("msgbox"));
            if (!box || box == m_answeredBox || box->property("title").toString() != title)
                return false;
            m_answeredBox = box;
            note(key, box->property("text").toString());
            QStringList offered;
            int value = -1;
            for (const QVariant& entry : box->property("buttons").toList()) {
                const QVariantMap map = entry.toMap();
                offered << map.value(QStringLiteral("text")).toString();
                if (map.value(QStringLiteral("text")).toString() == button)
                    value = map.value(QStringLiteral("value")).toInt();
            }
            note(key + QStringLiteral("Buttons"), QJsonArray::fromStringList(offered));
            if (value < 0)
                return false;
            if (before)
                before();
            QMetaObject::invokeMethod(box, "clicked", Qt::QueuedConnection, Q_ARG(int, value));
            return true;
        };
    }

    void addFullDiskSave()
    {
        add(QStringLiteral("end the ride"), 10000, [this] {
            later(rideObject("rideGuiControl"), "onEscapePressed");
            return true;
        });
        add(QStringLiteral("end-of-ride dialog"), 30000, [this] {
            QObject* end = dialog(QStringLiteral("ert"));
            if (!end)
                return false;
            note(QStringLiteral("endOfRideShown"), true);
            later(end, "requestSave");
            return true;
        });
        // The rider reads what is kept, and closes the box for now.
        add(QStringLiteral("save refused"), 60000,
            answerBox(QStringLiteral("Error saving activity"), QStringLiteral("saveRefused"), QStringLiteral("Close")),
            true);
        add(QStringLiteral("told in the window"), 60000, [this] {
            QQuickWindow* window = shell();
            QObject* status = shellObject(QStringLiteral("statusModel"));
            if (!window || window->property("rideActive").toBool() || dialog(QStringLiteral("srd")) || !status)
                return false;
            const QString notice = status->property("unstoredRidesNotice").toString();
            if (notice.isEmpty())
                return false;
            note(QStringLiteral("unstoredNotice"), notice);
            return true;
        });
        // Room again (unless the disk is one of its own), and the rider
        // closes the window: asked first, Yes.
        add(QStringLiteral("close with the ride not stored"), 10000, [this] {
            if (m_fullDisk.isEmpty())
                makeRoom();
            later(shell(), "close");
            return true;
        });
        add(QStringLiteral("asked about the ride"), 60000,
            answerBox(QStringLiteral("Your ride is not stored yet"), QStringLiteral("quitAsked"), QStringLiteral("Yes"),
                      [this] { note(QStringLiteral("finished"), true); }),
            true);
        // The program stores the ride, sends it and ends; nothing more to drive.
    }

    void addSaveRide()
    {
        add(QStringLiteral("end the ride"), 10000, [this] {
            later(rideObject("rideGuiControl"), "onEscapePressed");
            return true;
        });
        addSaveDialog();
    }

    void addSaveDialog()
    {
        add(QStringLiteral("end-of-ride dialog"), 30000, [this] {
            QObject* end = dialog(QStringLiteral("ert"));
            if (!end)
                return false;
            note(QStringLiteral("endOfRideShown"), true);
            end->setProperty("rating", 4);
            later(end, "requestSave");
            return true;
        });
        add(QStringLiteral("ride saved"), 120000, [] {
            QQuickWindow* window = shell();
            return window && !window->property("rideActive").toBool() && !dialog(QStringLiteral("ert"))
                   && !dialog(QStringLiteral("srd"));
        });
    }

    // Home lists the ride picked among the recent rides.
    bool rideOnHome()
    {
        showPage("pageHome");
        QObject* home = shellObject(QStringLiteral("home"));
        if (!home)
            return false;
        for (const QVariant& row : home->property("recentRides").toList()) {
            if (row.toMap().value(QStringLiteral("rideName")).toString() == rideNameToPick()) {
                note(QStringLiteral("inRecentRides"), true);
                return true;
            }
        }
        if (++m_refreshes % 50 == 0)
            later(home, "refresh");
        return false;
    }

    void addFindTheRide()
    {
        add(QStringLiteral("recent rides"), 60000, [this] { return rideOnHome(); });
        add(QStringLiteral("history drawn"), 30000, settle(30, [this] { shot(QStringLiteral("history")); }));
        if (!m_shots.isEmpty()) {
            // Rides showing the rides the rider completed: the one ridden to
            // its end is among them now, picked with its pane beside it.
            add(QStringLiteral("Rides I have completed"), 30000, [this] {
                showPage("pageRides");
                return pickShowOption(kCompletedRidesOption);
            });
            add(QStringLiteral("the ridden ride among the completed"), 30000, [this] { return rideIsPicked(); });
            add(QStringLiteral("completed rides drawn"), 30000,
                settle(30, [this] { shot(QStringLiteral("rides-completed-after-the-save")); }));
            add(QStringLiteral("all rides again"), 30000, [this] { return pickShowOption(0); });
        }
        addPickRide(false);
        add(QStringLiteral("my activities"), 60000, [this] {
            QObject* start = shellObject(QStringLiteral("rideStart"));
            auto* model = start ? qobject_cast<QAbstractItemModel*>(
                                      objectOf(start->property("recordedCompetitorsModel")))
                                : nullptr;
            if (!model)
                return false;
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    if (model->data(model->index(row, column)).toString().contains(QStringLiteral("Demo Rider"))) {
                        note(QStringLiteral("inRideActivities"), true);
                        return true;
                    }
                }
            }
            return false;
        });
        add(QStringLiteral("activities drawn"), 30000, settle(25, [this] { shot(QStringLiteral("ride-start-after")); }));
    }

    void addReachMainWindow()
    {
        add(QStringLiteral("reach the main window"), 120000,
            [] { return mainWindow() && shell() && shell()->isVisible(); });
    }

    void addQuit()
    {
        add(QStringLiteral("quit"), 30000, [this] {
            note(QStringLiteral("finished"), true);
            if (QQuickWindow* window = shell())
                later(window, "close");
            return true;
        });
    }

    void buildJourney()
    {
        const int seconds = qEnvironmentVariableIntValue("VELOMIRA_JOURNEY_RIDE_SECONDS");
        if (m_journey == QStringLiteral("first-ride")) {
            addFirstStart();
            addRidersSettings();
            addHomeVisit(QStringLiteral("home"));
            addPickRide(false);
            addStartRide(false);
            addRide(seconds > 0 ? seconds : 60, false, true);
            addSaveRide();
            addFindTheRide();
            addQuit();
        } else if (m_journey == QStringLiteral("second-start")) {
            // The rider who left after the first ride comes back: no terms, no
            // sign-in, no wizard; the settings and the ride are where they were.
            addReachMainWindow();
            addSettingsCheck();
            add(QStringLiteral("the previous ride on Home"), 60000, [this] { return rideOnHome(); });
            addQuit();
        } else if (m_journey == QStringLiteral("crash-ride") || m_journey == QStringLiteral("ride-on")
                   || m_journey == QStringLiteral("stand-still")) {
            // A ride that goes on until the caller ends the program; on the
            // stand-still journey the rider stops pedalling after a while.
            if (m_journey == QStringLiteral("stand-still")) {
                const int stopSeconds = qEnvironmentVariableIntValue("VELOMIRA_JOURNEY_STOP_SECONDS");
                m_stopAtMs = 1000LL * (stopSeconds > 0 ? stopSeconds : 30);
            }
            addFirstStart();
            addPickRide(false);
            addStartRide(false);
            // Rides on until the test ends the program.
            addRide(seconds > 0 ? seconds : 3600, false);
        } else if (m_journey == QStringLiteral("bench-ride")) {
            addFirstStart();
            addIdleHome(qEnvironmentVariableIntValue("VELOMIRA_JOURNEY_HOME_SECONDS"));
            addPickRide(false);
            addStartRide(false);
            addRide(seconds > 0 ? seconds : 3600, false);
        } else if (m_journey == QStringLiteral("recover-and-close")) {
            add(QStringLiteral("recovered ride"), 120000, [this] {
                QObject* box = dialog(QStringLiteral("msgbox"));
                if (!box || box->property("title").toString() != QStringLiteral("Interrupted ride recovered"))
                    return false;
                note(QStringLiteral("recoveredText"), box->property("text").toString());
                m_answeredBox = box;
                // No: nothing opens a file manager during a test.
                for (const QVariant& button : box->property("buttons").toList()) {
                    if (button.toMap().value(QStringLiteral("text")).toString() == QStringLiteral("No"))
                        QMetaObject::invokeMethod(box, "clicked", Qt::QueuedConnection,
                                                  Q_ARG(int, button.toMap().value(QStringLiteral("value")).toInt()));
                }
                return true;
            }, true);
            addPickRide(false);
            addStartRide(false);
            addRide(seconds > 0 ? seconds : 8, false);
            // The rider closes the window in the middle of the ride.
            add(QStringLiteral("close the window"), 10000, [this] {
                note(QStringLiteral("closedDuringRide"), true);
                // Queued: the stop dialog runs its own loop inside the close.
                later(shell(), "close");
                return true;
            });
            addSaveDialog();
        } else if (m_journey == QStringLiteral("save-ride")) {
            // A ride saved from the end-of-ride dialog; the program stays
            // until the test ends it (during the save, at a cut point).
            if (qEnvironmentVariableIntValue("VELOMIRA_JOURNEY_FIRST_START") == 1)
                addFirstStart();
            else
                addReachMainWindow();
            addPickRide(false);
            addStartRide(false);
            addRide(seconds > 0 ? seconds : 10, false);
            addSaveRide();
        } else if (m_journey == QStringLiteral("full-disk-save")) {
            const int fullAt = qEnvironmentVariableIntValue("VELOMIRA_JOURNEY_FULL_AT_SECONDS");
            m_fillAtMs = 1000LL * (fullAt > 0 ? fullAt : 4);
            addFirstStart();
            addPickRide(false);
            addStartRide(false);
            addRide(seconds > 0 ? seconds : 12, false);
            addFullDiskSave();
        } else if (m_journey == QStringLiteral("settle")) {
            // The program starts on a profile used before and stays until the test ends it.
            addReachMainWindow();
        } else if (m_journey == QStringLiteral("second-copy")) {
            // A second start on a profile in use: it ends before any window; nothing to drive.
        } else if (m_journey == QStringLiteral("shots")) {
            addFirstStart();
            addHomeVisit(QStringLiteral("home"));
            addPickRide(false);
            add(QStringLiteral("Rides with pictures"), 30000, settle(20, [this] {
                    showPage("pageRides");
                }));
            add(QStringLiteral("Rides drawn"), 30000, settle(30, [this] { shot(QStringLiteral("rides")); }));
            add(QStringLiteral("back to the ride start"), 30000, [this] {
                later(shellObject(QStringLiteral("catalogDetails")), "selectRide");
                return onPage("pageRideStart");
            });
            addStartRide(true);
            // To the end: the ride's activities list only whole rides.
            addRide(seconds > 0 ? seconds : 25, true, true);
            addSaveRide();
            addFindTheRide();
            addQuit();
        } else {
            say(QStringLiteral("unknown journey \"%1\"").arg(m_journey));
        }
    }

    void tick()
    {
        if (m_current >= m_steps.size())
            return;
        const Step& step = m_steps.at(m_current);
        if (!step.expectsMessageBox)
            answerMessageBoxes();
        if (!step.name.startsWith(QStringLiteral("sign in")))
            signInWhenAsked();
        if (step.done()) {
            say(QStringLiteral("done: %1 (%2 ms)").arg(step.name).arg(m_stepClock.elapsed()));
            QJsonArray steps = m_report.value(QStringLiteral("steps")).toArray();
            steps.append(step.name);
            note(QStringLiteral("steps"), steps);
            ++m_current;
            m_stepClock.restart();
            return;
        }
        if (m_stepClock.elapsed() > step.timeoutMs) {
            say(QStringLiteral("step \"%1\" did not happen in %2 ms").arg(step.name).arg(step.timeoutMs));
            note(QStringLiteral("failedStep"), step.name);
            m_timer.stop();
            shot(QStringLiteral("failed"));
            // The program's own exit code is always 0; the test reads this one.
            std::_Exit(3);
        }
    }

    QString m_journey;
    QString m_reportPath;
    QPointer<QQuickItem> m_liveMap;
    QString m_shots;
    QJsonObject m_report;
    QList<Step> m_steps;
    qsizetype m_current = 0;
    QTimer m_timer;
    QElapsedTimer m_repick; // the last time the ride-start page was asked for again
    QElapsedTimer m_stepClock;
    QNetworkAccessManager m_browser;
    QPointer<QObject> m_answeredBox;
    QPointer<QObject> m_signedInDialog;
    qint64 m_lastRideTime = -1;
    bool m_rideShot = false;
    bool m_warmUpEnded = false;
    qint64 m_stopAtMs = 0;
    qint64 m_fillAtMs = 0;
    bool m_diskFull = false;
    // The folder of a disk of its own, filled as a real disk is full.
    QString m_fullDisk = qEnvironmentVariable("VELOMIRA_JOURNEY_FULL_DISK");
    rlimit m_roomLimit{};
    qint64 m_lastNotedRideSecond = -1;
    int m_fixedPowerWatts = 200;
    QSocketNotifier* m_commands = nullptr;
    QByteArray m_commandText;
    QElapsedTimer m_homeClock;
    bool m_countingWindow = false;
    bool m_stopped = false;
    bool m_rideLengthKnown = false;
    int m_refreshes = 0;
    bool m_counting = false;
    std::atomic<qint64> m_videoFrames{0};
    std::atomic<qint64> m_windowFrames{0};
};

class JourneyDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "journeydriver.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        return key == QStringLiteral("velomirajourney") ? new JourneyDriver : nullptr;
    }
};

} // namespace

#include "journeydriver.moc"
