#include "config/themes.h"
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/quickitems.h"
#include "tests/ridudegui/reachable.h"
#include "tests/ridudegui/ridestart/ridestartworld.h"
#include "tests/support/glyphs/glyphcheck.h"
#include "tests/support/layout/layoutcheck.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using velomira::test::RideStartShot;

Q_DECLARE_METATYPE(RideStartShot)

// The ride-start page as a rider sees it after picking a ride, in each of its
// states, in a light and a dark theme, at the usual screen sizes and the
// application window's smallest size (less the navigation rail): every figure
// is filled, the picture and the workout's graph are drawn, the start button
// says what it does, no two texts overlap or leave their card, and the texts
// stand out from their ground.
class TestRideStartLayout : public QObject
{
    Q_OBJECT

    static constexpr int kRailWidth = 84;

    struct Page
    {
        explicit Page(RideStartShot shot, QSize size, bool withBackend = true)
        {
            velomira::ridudegui::prepareQmlEngine(*view.engine());
            if (withBackend) {
                backend = world.backend(view.engine(), &world, shot == RideStartShot::Downloading);
                velomira::test::prepareRideStartState(*backend, shot);
                view.setInitialProperties({{QStringLiteral("m"), QVariant::fromValue<QObject*>(backend)}});
            }
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            view.setColor(qApp->palette().color(QPalette::Window));
            view.setSource(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("RideDetails.qml"))));
            view.resize(size.width() - kRailWidth, size.height());
            view.show();
        }
        QQuickItem* find(const char* name) const { return itemNamed(view.rootObject(), QString::fromLatin1(name)); }

        velomira::test::RideStartWorld world;
        velomira::ridudegui::RideDetailsBackend* backend = nullptr;
        QQuickView view;
    };

    // The share of the item's pixels that differ clearly from its middle-left
    // corner's colour, the card behind it.
    static double paintedShare(QQuickView& view, QQuickItem* item)
    {
        const QImage frame = view.grabWindow();
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRect pixels = area.toAlignedRect().intersected(frame.rect());
        if (pixels.isEmpty())
            return 0.0;
        const QColor ground = frame.pixelColor(pixels.left(), pixels.top() + 1);
        int painted = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor c = frame.pixelColor(x, y);
                if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                        + std::abs(c.blue() - ground.blue())
                    > 60)
                    ++painted;
            }
        }
        return double(painted) / double(pixels.width() * pixels.height());
    }

    static QList<QQuickItem*> selectedRows(QQuickItem* root)
    {
        QList<QQuickItem*> rows;
        for (QQuickItem* child : root->childItems()) {
            if (child->property("selected").toBool() && child->property("isOwnRiderRole").isValid())
                rows << child;
            rows << selectedRows(child);
        }
        return rows;
    }

private slots:
    void initTestCase() { m_environment = std::make_unique<velomira::test::TestEnvironment>(); }

    void pageReadsWell_data()
    {
        QTest::addColumn<RideStartShot>("shot");
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<QSize>("size");
        for (RideStartShot shot : velomira::test::kRideStartShots)
            for (const char* theme : {"light", "dark_carbon"})
                for (const QSize size : {QSize(1920, 1080), QSize(1600, 1000), QSize(1280, 720), QSize(1024, 700)})
                    QTest::addRow("%s %s %dx%d", qPrintable(velomira::test::rideStartShotName(shot)), theme,
                                  size.width(), size.height())
                        << shot << QByteArray(theme) << size;
    }

    void pageReadsWell()
    {
        QFETCH(RideStartShot, shot);
        QFETCH(QByteArray, theme);
        QFETCH(QSize, size);
        velomira::config::applyTheme(*qApp, theme);
        Page page(shot, size);
        QCOMPARE(page.view.status(), QQuickView::Ready);
        QVERIFY(QTest::qWaitForWindowExposed(&page.view));

        // The course card: the ride's name and every figure, the estimate included.
        QCOMPARE(page.find("rideTitle")->property("text").toString(), page.backend->rideName());
        QTRY_VERIFY_WITH_TIMEOUT(!page.backend->estimatedRideTimeText().isEmpty(), 10000);
        QTRY_COMPARE(page.find("rideTimeStat")->property("value").toString(),
                     page.backend->estimatedRideTimeText().trimmed());
        // The ride's picture, not the grey placeholder.
        QTRY_COMPARE(page.find("heroImage")->property("status").toInt(), 1);
        QVERIFY(!page.find("heroPlaceholder")->isVisible());
        // The start button says what it does.
        QQuickItem* start = page.find("startRideButton");
        QVERIFY(!page.backend->startButtonText().isEmpty());
        QCOMPARE(start->property("text").toString(), page.backend->startButtonText());
        QCOMPARE(start->isEnabled(), shot != RideStartShot::Downloading);

        if (shot == RideStartShot::Workout) {
            QQuickItem* graph = page.find("workoutGraph");
            QVERIFY(graph && graph->isVisible());
            QTRY_VERIFY2(paintedShare(page.view, graph) > 0.25, "the workout's power graph is empty");
        }
        QQuickItem* badge = page.find("coachOnBadge");
        QCOMPARE(badge->isVisible(), shot == RideStartShot::CoachOn);
        if (shot == RideStartShot::CoachOn)
            QVERIFY2(page.find("coachOnText")->property("text").toString().contains(QLatin1String("215 W")),
                     qPrintable(page.find("coachOnText")->property("text").toString()));
        if (shot == RideStartShot::CompetitorsPicked) {
            // As many rows show selected as the count says, all of them in sight.
            QQuickItem* table = page.find("recordedTable");
            QVERIFY(table);
            QTRY_COMPARE(selectedRows(table).size(), page.backend->selectedCompetitorCount());
            const QRectF list = table->mapRectToScene(QRectF(0, 0, table->width(), table->height()));
            for (QQuickItem* row : selectedRows(table))
                QVERIFY(list.contains(row->mapRectToScene(QRectF(0, 0, row->width(), row->height()))));
        }

        velomira::test::TextLayoutCheck check;
        // A list that scrolls may cut its last row in sight; that row is read by scrolling.
        QQuickItem* list = page.find("recordedCompetitorsList");
        check.ignore = [list](const QQuickItem* text) {
            if (!list || !list->isAncestorOf(text))
                return false;
            const QRectF inSight = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            return !inSight.contains(velomira::test::paintedTextRect(text));
        };
        const QStringList layout = check.problems(&page.view);
        QVERIFY2(layout.isEmpty(), qPrintable(layout.join(QLatin1Char('\n'))));
        const QColor window = qApp->palette().color(QPalette::Window);
        QStringList contrast =
            velomira::test::contrastProblems({page.find("courseCard"), page.find("coachOnBadge")}, window);
        // The action buttons' words are large (15 points, demibold): WCAG asks 3:1 of large text.
        contrast << velomira::test::contrastProblems({page.find("rideStartActions")}, window, nullptr, 3.0);
        QVERIFY2(contrast.isEmpty(), qPrintable(contrast.join(QLatin1Char('\n'))));
        const QStringList glyphs = velomira::test::missingGlyphs(page.view.rootObject());
        QVERIFY2(glyphs.isEmpty(), qPrintable(glyphs.join(QLatin1Char('\n'))));
    }

    // Before any ride is prepared the button still reads as the start button.
    void startButtonWithoutBackEnd()
    {
        Page page(RideStartShot::Ride, QSize(1280, 720), false);
        QCOMPARE(page.view.status(), QQuickView::Ready);
        QQuickItem* start = page.find("startRideButton");
        QCOMPARE(start->property("text").toString(), QStringLiteral("Start Ride"));
        QVERIFY(!start->isEnabled());
    }

    // The coach's own ride time, on the Coach tab.
    void coachTabShowsTheCoachRideTime()
    {
        Page page(RideStartShot::CoachOn, QSize(1280, 720));
        QVERIFY(QTest::qWaitForWindowExposed(&page.view));
        QVERIFY(QMetaObject::invokeMethod(page.find("coachTab"), "clicked"));
        QTRY_VERIFY_WITH_TIMEOUT(!page.backend->pacerEstimatedRideTimeText().isEmpty(), 10000);
        QQuickItem* time = page.find("coachRideTime");
        QTRY_VERIFY(time->isVisible());
        QCOMPARE(time->property("text").toString(), page.backend->pacerEstimatedRideTimeText().trimmed());
    }

    // However small the window, each line and button of the course card and
    // of the open tab is in sight or behind the page's shown scroll bar, and
    // stands inside its card.
    void everyLineAndButtonCanBeReached_data()
    {
        QTest::addColumn<RideStartShot>("shot");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(1100, 500), QSize(1280, 720)}) {
            QTest::addRow("workout %dx%d", size.width(), size.height())
                << RideStartShot::Workout << "workoutTab" << size;
            QTest::addRow("coach %dx%d", size.width(), size.height()) << RideStartShot::CoachOn << "coachTab" << size;
        }
    }

    void everyLineAndButtonCanBeReached()
    {
        QFETCH(RideStartShot, shot);
        QFETCH(QString, tab);
        QFETCH(QSize, size);
        velomira::config::applyTheme(*qApp, "dark_carbon");
        Page page(shot, size);
        QVERIFY(QTest::qWaitForWindowExposed(&page.view));
        QVERIFY(QMetaObject::invokeMethod(page.find(qPrintable(tab)), "clicked"));
        QTRY_VERIFY_WITH_TIMEOUT(!page.backend->estimatedRideTimeText().isEmpty(), 10000);
        QQuickItem* panel = page.find("workoutTabPanel");
        QVERIFY(panel);
        const QString shown =
            tab == QLatin1String("workoutTab") ? QStringLiteral("clearWorkout") : QStringLiteral("coachRideTime");
        QTRY_VERIFY(page.find(qPrintable(shown))->isVisible());
        QStringList problems = unreachableItems(page.view.rootObject());
        const QRectF card = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        const std::function<void(QQuickItem*)> inCard = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if ((item->inherits("QQuickText") || item->inherits("QQuickAbstractButton")) && item->width() > 0
                && !card.contains(
                    item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(1, 1, -1, -1)))
                problems << QStringLiteral("%1 leaves the tab's card")
                                .arg(item->objectName().isEmpty() ? item->property("text").toString()
                                                                  : item->objectName());
            for (QQuickItem* child : item->childItems())
                inCard(child);
        };
        inCard(panel);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
};

QTEST_MAIN(TestRideStartLayout)
#include "tst_ridestartlayout.moc"
