#include "shellstates.h"
#include "shotfiles.h"
#include "trainingdemo.h"

#include "config/themes.h"
#include "ridudegui/controls/qmlmodule.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {

// The back-ends the shell's banners and title read.
class FakeTraining : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString pendingTitle MEMBER pendingTitle CONSTANT)
    Q_PROPERTY(bool planOpen MEMBER planOpen CONSTANT)

    // What the Training page reads.
    Q_PROPERTY(QVariantMap myPlan MEMBER myPlan CONSTANT)
    Q_PROPERTY(QVariantMap nextSession MEMBER nextSession CONSTANT)
    Q_PROPERTY(QVariantList schedule MEMBER schedule CONSTANT)
    Q_PROPERTY(QVariantList categories MEMBER categories CONSTANT)
    Q_PROPERTY(QVariantMap plan MEMBER plan CONSTANT)
    Q_PROPERTY(QVariantList planWeeks MEMBER planWeeks CONSTANT)
    Q_PROPERTY(bool planLoading MEMBER planLoading CONSTANT)
    Q_PROPERTY(bool planFailed MEMBER planFailed CONSTANT)
    Q_PROPERTY(bool failed MEMBER failed CONSTANT)
    Q_PROPERTY(bool busy MEMBER busy CONSTANT)
    Q_PROPERTY(QString actionError MEMBER actionError CONSTANT)
    Q_PROPERTY(int ftp MEMBER ftp CONSTANT)
    Q_PROPERTY(QVariantList workouts MEMBER workouts CONSTANT)
    Q_PROPERTY(bool loading MEMBER loading CONSTANT)

public:
    // The <, > and & are deliberate characters of the value: a text that took the title for markup
    // would not show it as written here.
    QString pendingTitle = QStringLiteral("Sweet spot <3 x 12 min> & cool-down");
    bool planOpen = false;
    QVariantMap myPlan;
    QVariantMap nextSession;
    QVariantList schedule;
    QVariantList categories;
    QVariantMap plan;
    QVariantList planWeeks;
    bool planLoading = false;
    bool planFailed = false;
    bool failed = false;
    bool busy = false;
    QString actionError;
    int ftp = 245;
    QVariantList workouts;
    bool loading = false;
    // Calls from QML end here and change nothing, so the state set before loading is the one
    // drawn.
    Q_INVOKABLE void cancelPendingRide() {}
    Q_INVOKABLE void closePlan() {}
    Q_INVOKABLE void setActive(bool) {}
    // Days count from a fixed day, not from the clock, so a picture is the same whenever it is
    // drawn; 0 is that day, -1 the day before.
    Q_INVOKABLE QString isoDate(int offset) const { return QDate(2026, 12, 16).addDays(offset).toString(Qt::ISODate); }
    Q_INVOKABLE QStringList dayNames() const { return {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}; }
    Q_INVOKABLE QString dateLabel(int offset) const { return QDate(2026, 12, 16).addDays(offset).toString("ddd d MMM"); }

    // The demo rider's plan, the catalogue and an open plan, as the back-end shapes them.
    void fillTraining(const QString& state)
    {
        // The whole state name picks the demo data. The loading, busy and failed flags are not
        // copied and keep their false defaults.
        const TrainingDemo demo = trainingDemo(state);
        categories = demo.categories;
        myPlan = demo.myPlan;
        nextSession = demo.nextSession;
        schedule = demo.schedule;
        plan = demo.plan;
        planWeeks = demo.planWeeks;
        // An open plan has no flag of its own in the demo data: a non-empty plan map is what opens
        // it.
        planOpen = !plan.isEmpty();
        actionError = demo.actionError;
        workouts = demo.workouts;
    }
};

// Only isLoggedIn differs between states; the name stays set even when signed out, so the shell
// has to go by the flag.
class FakeAccount : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoggedIn MEMBER isLoggedIn CONSTANT)
    Q_PROPERTY(QString userName MEMBER userName CONSTANT)
    Q_PROPERTY(QString userPictureDataUrl MEMBER userPictureDataUrl CONSTANT)

public:
    bool isLoggedIn = true;
    QString userName = QStringLiteral("Sam Rider");
    QString userPictureDataUrl;
};

struct ShellState
{
    // More than a label: its start and end choose the data and the window changes below, and it
    // becomes part of the file name. Renaming a state can change its picture.
    QString state;
    QVariantMap properties;
    bool themed = false;
    bool signedIn = true;
};

} // namespace

int drawShellStates(QApplication& app, const QString& outDir)
{
    // The fields are name, root properties, themed, signed in; a row that leaves out the last is
    // signed in.
    const QList<ShellState> states{
        {"rides-empty-page", {{"normalPage", 0}}, true},
        {"home-empty-page", {{"normalPage", 3}}, false},
        {"challenges-empty-page", {{"normalPage", 4}}, false},
        {"training-my-plan", {{"normalPage", 5}}, true},
        {"training-my-plan-action-error", {{"normalPage", 5}}, false},
        {"training-plans", {{"normalPage", 5}}, false},
        {"training-plan-open", {{"normalPage", 5}}, false},
        {"training-my-plan-tall", {{"normalPage", 5}}, false},
        {"training-my-plan-narrow", {{"normalPage", 5}}, false},
        {"training-my-plan-settings-sheet", {{"normalPage", 5}}, true},
        {"training-my-plan-finished", {{"normalPage", 5}}, false},
        {"training-plans-tall", {{"normalPage", 5}}, false},
        {"training-workouts", {{"normalPage", 5}}, false},
        {"settings-page", {{"normalPage", 6}}, false},
        {"ride-start-from-home", {{"normalPage", 1}, {"originPage", 3}}, false},
        {"offline-and-picking-a-road", {{"normalPage", 0}, {"offline", true}, {"trainingPick", true}}, false},
        {"signed-out", {{"normalPage", 3}}, false, false},
    };
    int failures = 0;
    const auto& themes = velomira::config::availableThemes();
    for (const ShellState& state : states) {
        // With three themes, a themed state gives three pictures and any other state one, in the
        // default theme.
        const int themeCount = state.themed ? int(themes.size()) : 1;
        for (int t = 0; t < themeCount; ++t) {
            const QByteArray themeId = state.themed ? themes.at(t).id : velomira::config::defaultThemeId();
            // The theme is set on the whole application, so it is applied on every pass; otherwise
            // an unthemed state would inherit the last theme of the themed one before it.
            velomira::config::applyTheme(app, themeId);
            // Declared before the engine, and so destroyed after it: QML never outlives the
            // objects its context points to.
            FakeTraining training;
            if (state.state.startsWith(QLatin1String("training")))
                training.fillTraining(state.state);
            FakeAccount account;
            account.isLoggedIn = state.signedIn;
            QQmlApplicationEngine engine;
            velomira::ridudegui::prepareQmlEngine(engine);
            engine.rootContext()->setContextProperty(QStringLiteral("trainingBackend"), &training);
            engine.rootContext()->setContextProperty(QStringLiteral("account"), &account);
            engine.rootContext()->setContextProperty(QStringLiteral("shellStartWindowed"), true);
            // Must precede load(), since these values are given to the root object while it is
            // being created.
            engine.setInitialProperties(state.properties);
            engine.load(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("MainWindowShell.qml"))));
            auto* window = engine.rootObjects().isEmpty() ? nullptr
                                                          : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
            // Null both when nothing loaded and when the root is not a window. Each theme counts
            // by itself, and the loop goes on to the next picture.
            if (!window) {
                std::fprintf(stderr, "shell: %s did not load\n", qPrintable(state.state));
                ++failures;
                continue;
            }
            wait(400);
            // The Training page's states: the whole page, a narrow window, the settings sheet.
            if (state.state.startsWith(QLatin1String("training"))) {
                // Endings are matched separately from the data: "training-plans-tall" gets its own
                // demo data and also the 1500 x 2000 window.
                if (state.state.endsWith(QLatin1String("tall")))
                    window->resize(1500, 2000);
                if (state.state.endsWith(QLatin1String("narrow")))
                    window->resize(820, 1600);
                // Found by objectName, so this string and "page:Training" below must match the
                // names given in QML.
                if (auto* sheet = window->findChild<QObject*>(QStringLiteral("settingsSheet")); sheet && state.state.endsWith(QLatin1String("sheet")))
                    QMetaObject::invokeMethod(sheet, "open");
                if (auto* page = window->findChild<QObject*>(QStringLiteral("page:Training"));
                    page && state.state.endsWith(QLatin1String("workouts")))
                    page->setProperty("section", QStringLiteral("workouts"));
                // Gives the resize, the opening sheet or the changed section time to take effect
                // before the picture.
                wait(300);
            }
            // May add more than one, as every missing glyph reported counts too. A themed name
            // reads shell--settings-page--ID, with the theme's id last; an unthemed one stops
            // before the second pair of dashes.
            failures += saveShot(*window, outDir,
                                 shotName(QStringLiteral("shell--") + state.state, state.themed, themeId));
            window->close();
        }
    }
    return failures;
}

#include "shellstates.moc"
