#include "training/faketraining.h"

#include "config/themes.h"
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/shell/shellstandins.h"
#include "tests/support/layout/layoutcheck.h"
#include "tests/support/testenvironment.h"
#include "util/desktop/displayhelpers.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The Training page read as a rider reads it, in the composed window: its
// sections and an open plan in a light and a dark theme at the wide, compact
// and narrow window sizes, and the plan while loading, after a failure,
// without weeks, for a rider on another plan and after a refused start: no
// text overlaps another, leaves its card or the window, or does not fit.
class TestTrainingLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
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
        const QList<QSize> sizes{{1500, 1000}, {1100, 800}, {820, 900}};
        for (const QByteArray theme : {"light", "dark_slate"})
            for (const QString state : {"training-plan-open", "training-my-plan", "training-plans", "workouts"})
                for (const QSize& size : sizes)
                    QTest::addRow("%s %s %dx%d", qPrintable(state), theme.constData(), size.width(), size.height())
                        << state << theme << size;
        for (const QString state : {"training-plan-open-loading", "training-plan-open-failed",
                                    "training-plan-open-no-weeks", "training-plan-open-on-another-plan",
                                    "training-plan-open-start-error", "training-my-plan-finished",
                                    "training-my-plan-action-error"})
            for (const QByteArray theme : {"light", "dark_slate"})
                for (const QSize& size : {QSize(1500, 1000), QSize(820, 900)})
                    QTest::addRow("%s %s %dx%d", qPrintable(state), theme.constData(), size.width(), size.height())
                        << state << theme << size;
    }

    void textsReadWell()
    {
        QFETCH(QString, state);
        QFETCH(QByteArray, theme);
        QFETCH(QSize, size);
        velomira::test::TestEnvironment environment;
        velomira::config::applyTheme(*qApp, theme);
        FakeTraining backend;
        backend.fillTraining(state);
        QObject owner;
        QQmlApplicationEngine engine;
        velomira::ridudegui::prepareQmlEngine(engine);
        QVariantMap properties = velomira::test::putShellStandIns(&backend, true, &owner);
        properties.insert(QStringLiteral("normalPage"), 5);
        engine.setInitialProperties(properties);
        engine.load(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("MainWindowShell.qml"))));
        QVERIFY(!engine.rootObjects().isEmpty());
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* page = window->findChild<QQuickItem*>(QStringLiteral("page:Training"));
        QVERIFY(page);
        if (state == QLatin1String("workouts"))
            page->setProperty("section", QStringLiteral("workouts"));
        auto* planView = page->findChild<QQuickItem*>(QStringLiteral("trainingPlanView"));
        QVERIFY(planView);
        QCOMPARE(planView->isVisible(), state.contains(QLatin1String("plan-open")));
        QQuickItem* view = planView->isVisible() ? planView : page;

        // Retried while the layouts settle at the window's size.
        velomira::test::TextLayoutCheck check;
        check.scopes = {view};
        // A text that a scrolling list cuts at its edge is scrolled, not misplaced.
        check.ignore = [](const QQuickItem* text) {
            for (QQuickItem* item = text->parentItem(); item; item = item->parentItem()) {
                if (!item->inherits("QQuickFlickable"))
                    continue;
                const QRectF viewport = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                if (!viewport.contains(velomira::test::paintedTextRect(text)))
                    return true;
            }
            return false;
        };
        QStringList problems;
        QTRY_VERIFY2_WITH_TIMEOUT((problems = check.problems(window)).isEmpty(), qPrintable(problems.join('\n')),
                                  2000);
    }
};

QTEST_MAIN(TestTrainingLayout)
#include "tst_traininglayout.moc"
