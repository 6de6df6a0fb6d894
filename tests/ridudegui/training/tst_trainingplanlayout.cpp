/*
 * Loads the main window's QML with fixed objects behind it and measures the texts of the open
 * training plan. A data row names a state, a theme and a window size; the test fills a
 * PlanLayoutBackend for that state, hands it and a PlanLayoutAccount to the QML as context
 * properties, and only then loads the window. The properties are constant and send no change
 * signal, so both objects have to be complete before loading. Once the plan view shows, the text
 * check is repeated until it finds no problem or its time is up.
 */
#include "config/themes.h"
#include "ridudegui/controls/qmlmodule.h"
#include "tests/support/layout/layoutcheck.h"
#include "tests/support/testenvironment.h"
#include "util/desktop/displayhelpers.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The Training page's back-end as the composed window reads it, fixed for one state.
class PlanLayoutBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString pendingTitle MEMBER pendingTitle CONSTANT)
    Q_PROPERTY(bool planOpen MEMBER planOpen CONSTANT)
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
    // The fields behind the properties above have no change signal: a value written from C++ after
    // the QML has read it would not reach the window.
    QString pendingTitle;
    // The test never opens a plan itself and waits for the plan view to show, so this starts as
    // true.
    bool planOpen = true;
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
    // The actions do nothing, so the state stays as fill() made it for the whole measurement.
    Q_INVOKABLE void cancelPendingRide() {}
    Q_INVOKABLE void closePlan() {}
    Q_INVOKABLE void openUrl(const QString&) {}
    Q_INVOKABLE void startPlan(const QString&, const QVariantList&, const QString&) {}
    Q_INVOKABLE void setActive(bool) {}
    // Counts from the 16th, the day that dateLabel() calls today: offset 2 gives 2026-12-18. The
    // day is added without a carry into another month, so offsets from -6 to 15 give a two-digit
    // day of December.
    Q_INVOKABLE QString isoDate(int offset) const { return QStringLiteral("2026-12-%1").arg(16 + offset); }
    Q_INVOKABLE QStringList dayNames() const { return {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}; }
    Q_INVOKABLE QString dateLabel(int) const { return QStringLiteral("Today, 16 Dec"); }
};

// The signed-in rider that the window reads as "account". The picture stays empty, and the name is
// set at construction, ahead of the QML load.
class PlanLayoutAccount : public QObject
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

// The training plan view read as a rider reads it, in the composed window: in
// a light and a dark theme, at the wide, compact and narrow window sizes, and
// while loading, after a failure, without weeks, for a rider on another plan
// and after a refused start, no text overlaps another, leaves its card or the
// window, or does not fit.
class TestTrainingPlanLayout : public QObject
{
    Q_OBJECT

    static QVariantMap session(const QString& name, const QString& type, int role, const QString& notes, double tss)
    {
        // Indexed by the role number: 1 gives Key, 3 Recovery and 4 Test. Roles 0 and 2 have no
        // text, and value() returns an empty string for a number outside the list too.
        static const QStringList roles{"", "Key", "", "Recovery", "Test"};
        // Two points at the same second make an upright step: at 600 s the power goes from 120 to
        // 390 W, at 900 s down to 150 W.
        QVariantList samples;
        for (const auto& [t, p] : QList<QPair<int, int>>{{0, 120}, {600, 120}, {600, 390}, {900, 390}, {900, 150}})
            samples << QVariantMap{{"t", t}, {"p", p}};
        // maxPower and graphSeconds repeat the highest power and the last second of the samples,
        // 390 and 900, so a change to the samples has to be carried over here.
        return {{"name", name}, {"typeName", type}, {"role", role}, {"roleText", roles.value(role)},
                {"notes", notes}, {"tss", tss}, {"durationText", "1 h 02 min"}, {"samples", samples},
                {"maxPower", 390}, {"graphSeconds", 900}};
    }

    // Builds the full plan first and then changes what the state needs, so "plan", which no branch
    // names, keeps all of it. It expects a fresh back-end, since the weeks are appended.
    static void fill(PlanLayoutBackend& backend, const QString& state)
    {
        backend.plan = {{"planID", 7},
                        {"name", "FTP Boost for riders who like long names on their plans"},
                        {"categoryName", "Threshold"},
                        {"levelName", "Intermediate"},
                        {"color", "#f76707"},
                        {"weeks", 12},
                        {"ridesPerWeek", 5},
                        {"hoursText", "5.0 h / week"},
                        {"sessions", 58},
                        {"defaultDays", QVariantList{1, 2, 4, 6, 7}},
                        {"websiteUrl", "https://velomira.test/plans/7"},
                        {"summary", "Twelve weeks to lift your threshold: two hard sessions a week and easy spins."},
                        {"description", "Twelve weeks of **threshold** work.\n\nEvery fourth week is lighter."}};
        for (int w = 1; w <= 12; ++w) {
            // The sessions differ in what their rows must hold: a sentence of notes, a name too
            // long for its row, no notes, a TSS of 0.
            const QVariantList sessions{
                session("Ramp test", "Test", 4, "Ride until you cannot hold the step -- it sets your zones.", 47.6),
                session("Endurance with a rather long name that has to be cut short in its row", "Endurance base "
                        "miles", 0, "", 48.0),
                session("Spin-ups", "Recovery", 3, "", 0.0), session("Sweet spot 3×12", "Sweet Spot", 1, "", 68.0)};
            // The load varies from week to week: week 4 gets 180 + 20 * 4 = 260, and week 5 falls
            // back to 180.
            backend.planWeeks << QVariantMap{{"week", w},
                                             {"tss", 180 + 20 * (w % 5)},
                                             {"totalText", QStringLiteral("4 rides · 4 h 10 min · TSS %1").arg(w)},
                                             {"sessions", sessions}};
        }
        // Both states leave the plan and its weeks empty and differ only in which flag is true.
        if (state == QLatin1String("loading") || state == QLatin1String("failed")) {
            backend.plan.clear();
            backend.planWeeks.clear();
            backend.planLoading = state == QLatin1String("loading");
            backend.planFailed = state == QLatin1String("failed");
        }
        if (state == QLatin1String("no weeks")) {
            backend.planWeeks.clear();
            // Inserting a map replaces the values of keys that exist already, so the name, summary
            // and description stay while the figures become empty or 0.
            backend.plan.insert({{"hoursText", ""}, {"sessions", 0}, {"weeks", 0}, {"ridesPerWeek", 0}});
        }
        // Plan 3 is not the open plan 7, which puts the rider on another plan.
        if (state == QLatin1String("on another plan"))
            backend.myPlan = {{"planID", 3}, {"name", "Base Builder"}};
        if (state == QLatin1String("start refused"))
            backend.actionError = QStringLiteral("That didn't work -- check your choices and try again.");
    }

private slots:
    void initTestCase()
    {
        // The fonts come first: if Inter were unknown, Qt would substitute another family and the
        // test would measure that family's widths.
        velomira::util::registerFonts();
        QFont font(QStringLiteral("Inter"));
        font.setPointSize(10);
        QApplication::setFont(font);
    }

    void textsReadWell_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<QSize>("size");
        // The full plan runs in 2 themes at 4 sizes and the 5 other states in the light theme at 2
        // sizes, 18 rows in all.
        const QList<QSize> sizes{{1500, 1000}, {1280, 800}, {1100, 800}, {820, 900}};
        for (const QByteArray theme : {"light", "dark_slate"})
            for (const QSize& size : sizes)
                QTest::addRow("plan %s %dx%d", theme.constData(), size.width(), size.height())
                    << QStringLiteral("plan") << theme << size;
        for (const QString state : {"loading", "failed", "no weeks", "on another plan", "start refused"})
            for (const QSize& size : {QSize(1500, 1000), QSize(820, 900)})
                QTest::addRow("%s %dx%d", qPrintable(state), size.width(), size.height())
                    << state << QByteArray("light") << size;
    }

    void textsReadWell()
    {
        QFETCH(QString, state);
        QFETCH(QByteArray, theme);
        QFETCH(QSize, size);
        velomira::test::TestEnvironment environment;
        velomira::config::applyTheme(*qApp, theme);
        // The back-end and the account are declared before the engine and so destroyed after it;
        // the QML refers to them by pointer until the engine is gone.
        PlanLayoutBackend backend;
        fill(backend, state);
        PlanLayoutAccount account;
        QQmlApplicationEngine engine;
        velomira::ridudegui::prepareQmlEngine(engine);
        // Context and initial properties are set before load(), because the bindings are first
        // evaluated while the window is created.
        engine.rootContext()->setContextProperty(QStringLiteral("trainingBackend"), &backend);
        engine.rootContext()->setContextProperty(QStringLiteral("account"), &account);
        engine.rootContext()->setContextProperty(QStringLiteral("shellStartWindowed"), true);
        engine.setInitialProperties({{"normalPage", 5}});
        engine.load(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("MainWindowShell.qml"))));
        // A QML error leaves no root object. QVERIFY then returns from the test, so the lines
        // after it can use the window.
        QVERIFY(!engine.rootObjects().isEmpty());
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* view = window->findChild<QQuickItem*>(QStringLiteral("trainingPlanView"));
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible());

        // Retried while the layouts settle at the window's size.
        velomira::test::TextLayoutCheck check;
        check.scopes = {view};
        // A text that the plan's scroll view cuts at its edge is scrolled, not misplaced.
        auto* scroll = view->findChild<QQuickItem*>(QStringLiteral("planScroll"));
        // The scroll view has to exist in each state, loading and failed included, because the
        // rule below depends on it.
        QVERIFY(scroll);
        // Leaves out a text only if it lies inside the scroll view and is not wholly within its
        // visible area; a half-cut line is skipped, a fully visible one is still checked. Texts
        // outside the scroll view are never skipped. The area is computed on each call, since it
        // can move while the layouts settle.
        check.ignore = [scroll](const QQuickItem* text) {
            const QRectF viewport = scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
            const QRectF painted = velomira::test::paintedTextRect(text);
            return scroll->isAncestorOf(text) && !viewport.contains(painted);
        };
        QStringList problems;
        // The macro evaluates the whole expression again on each try, so the message lists the
        // problems of the latest check.
        QTRY_VERIFY2_WITH_TIMEOUT((problems = check.problems(window)).isEmpty(), qPrintable(problems.join('\n')),
                                  2000);
    }
};

QTEST_MAIN(TestTrainingPlanLayout)
#include "tst_trainingplanlayout.moc"
