/*
 * Creates the QML power graph from C++ and compares the coloured areas it works out with expected
 * outlines. graph() builds an item from samples, runsOf() reads the areas back from its canvas,
 * and describeGraph() turns them into one line of text for the data rows. The engine and the
 * compiled component are made once in initTestCase() and shared by the tests, while the items are
 * collected in m_made and deleted after each test. One test goes further and grabs a shown window
 * to check the painted pixels.
 */
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/controls/workoutrows.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <memory>

using velomira::model::Interval;
using velomira::model::Workout;

namespace {

// Pairs stay in the order given. Two pairs with the same time make a vertical step, such as {300,
// 180}, {300, 240}.
QVariantList points(std::initializer_list<std::pair<int, int>> list)
{
    QVariantList samples;
    for (const auto& [t, p] : list)
        samples << QVariantMap{{"t", t}, {"p", p}};
    return samples;
}

// One sample a second from 0 to the last, as the ride start hands them.
QVariantList eachSecond(int last, const std::function<int(int)>& power)
{
    QVariantList samples;
    // Both ends are included: a last of 180 gives 181 samples, and the final one merely closes the
    // last second.
    for (int t = 0; t <= last; ++t)
        samples << QVariantMap{{"t", t}, {"p", power(t)}};
    return samples;
}

// The share is a fraction of the FTP: 0.85 at an FTP of 250 W means 212.5 W.
Interval relative(int seconds, double share)
{
    return Interval::createSteadyStateInterval(std::chrono::seconds(seconds), share, Interval::RELATIVE, 0, {});
}

Interval ramp(int seconds, double from, double to)
{
    return Interval::createRampInterval(std::chrono::seconds(seconds), from, to, Interval::RELATIVE, 0, {});
}

// One area of a single colour. Its top runs from left to right in item pixels, with y counted
// downwards, so more power means a smaller y. left() and right() need at least one point in it.
struct Run
{
    int zone = 0;
    QList<QPointF> top;
    double left() const { return top.first().x(); }
    double right() const { return top.last().x(); }
};

QList<Run> runsOf(QQuickItem* graph)
{
    auto* canvas = graph->findChild<QQuickItem*>(QStringLiteral("workoutGraphCanvas"));
    if (!canvas)
        return {};
    // A list held by QML may arrive wrapped as a QJSValue, which toList() would not open, so it is
    // unwrapped into plain variants first.
    QVariant value = canvas->property("runs");
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    QList<Run> runs;
    for (const QVariant& item : value.toList()) {
        Run run;
        run.zone = item.toMap().value("zone").toInt();
        for (const QVariant& point : item.toMap().value("top").toList())
            run.top << QPointF(point.toMap().value("x").toDouble(), point.toMap().value("y").toDouble());
        runs << run;
    }
    return runs;
}

// "zone:x,y x,y; zone:…", the heights to two decimals.
QString describeGraph(const QList<Run>& runs)
{
    QStringList parts;
    for (const Run& run : runs) {
        QStringList top;
        for (const QPointF& point : run.top)
            top << QStringLiteral("%1,%2").arg(point.x()).arg(std::round(point.y() * 100) / 100);
        parts << QStringLiteral("%1:%2").arg(run.zone).arg(top.join(' '));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

// The workout graph's areas as it draws them: ramps slanted, blocks of one
// zone together, a short effort at least three pixels wide without hiding its
// neighbours, both sample lists alike, and the large graph of a workout in the
// same shape and colours as its small one in the list.
class TestWorkoutGraph : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine it belongs to, so it is destroyed before it.
    std::unique_ptr<QQmlComponent> m_component;
    // Items made by graph() belong to the test, not to the engine or a window.
    QList<QObject*> m_made;

    QQuickItem* graph(const QVariantList& samples, int duration, int maxPower, int ftp, QSizeF size,
                      bool raised = false, QQuickItem* parent = nullptr)
    {
        auto* item =
            qobject_cast<QQuickItem*>(m_component->createWithInitialProperties({{"powerSamples", samples},
                                                                                {"workoutDurationSeconds", duration},
                                                                                {"maxPowerWatts", maxPower},
                                                                                {"ftp", ftp},
                                                                                {"raised", raised},
                                                                                {"width", size.width()},
                                                                                {"height", size.height()}}));
        // This sets the visual parent only. The window draws the item but doesn't own it, so
        // cleanup() can still delete the item after a local window is gone.
        if (item && parent)
            item->setParentItem(parent);
        // A failed creation adds a null pointer, which is harmless to delete. The caller has to
        // check the returned item.
        m_made << item;
        return item;
    }

private slots:
    void initTestCase()
    {
        m_engine = std::make_unique<QQmlEngine>();
        // The engine is prepared before the component is given its source, because compiling that
        // source resolves the velomira import.
        velomira::ridudegui::prepareQmlEngine(*m_engine);
        m_component = std::make_unique<QQmlComponent>(m_engine.get());
        m_component->setData("import velomira\nWorkoutPowerGraph {}", QUrl());
        QVERIFY2(m_component->isReady(), qPrintable(m_component->errorString()));
    }

    void cleanup()
    {
        qDeleteAll(m_made);
        // qDeleteAll() leaves the pointers in the list. Without this the next cleanup would delete
        // them a second time.
        m_made.clear();
    }

    // In these rows the scale tops out at 1.1 times the larger of peak and FTP: 300 and 250 W give
    // 330 W, 140 and 200 W give 220 W. The item's height in pixels equals that figure, so a y is
    // simply the height less the watts.
    void shape_data()
    {
        QTest::addColumn<QVariantList>("samples");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("maxPower");
        QTest::addColumn<int>("ftp");
        QTest::addColumn<QSizeF>("size");
        // The expected text in the form of describeGraph(). In the first row 120 W lies at 330 -
        // 120 = 210. The ramp's mean of 150 W is 0.6 of the FTP and gives zone 1, while 240 W is
        // 0.96 and gives zone 3.
        QTest::addColumn<QString>("runs");
        // With a peak of 300 W and an FTP of 250 W the scale tops out at 330 W: on 330 px a watt is a pixel.
        QTest::newRow("a ramp is slanted, a pair at one time adds nothing")
            << points({{0, 120}, {300, 180}, {300, 240}, {600, 240}}) << 600 << 300 << 250 << QSizeF(600, 330)
            << "1:0,210 300,150; 3:300,90 600,90";
        // 200 W and 210 W are 0.8 and 0.84 of the FTP, both zone 2, so they share one area whose
        // top steps from 130 to 120 at x = 300.
        QTest::newRow("blocks of one zone are one stepped area")
            << points({{0, 200}, {300, 200}, {300, 210}, {600, 210}}) << 600 << 300 << 250 << QSizeF(600, 330)
            << "2:0,130 300,130 300,120 600,120";
        // At a pixel a second the sprint would cover 600 to 601. It is drawn from 599 to 602, and
        // the areas beside it end and begin there, so nothing overlaps.
        QTest::newRow("a one-second sprint grows to three pixels, a pixel from each neighbour")
            << points({{0, 200}, {600, 200}, {600, 300}, {601, 300}, {601, 200}, {1200, 200}}) << 1200 << 300 << 250
            << QSizeF(1200, 330) << "2:0,130 599,130; 4:599,30 602,30; 2:602,130 1200,130";
        // There is no neighbour on the left to take from, so both extra pixels come from the block
        // on the right.
        QTest::newRow("a sprint at the start grows into the block after it")
            << points({{0, 300}, {1, 300}, {1, 200}, {600, 200}}) << 600 << 300 << 250 << QSizeF(600, 330)
            << "4:0,30 3,30; 2:3,130 600,130";
        // Three efforts of one pixel each need nine pixels together, 597 to 606. The steady blocks
        // outside give three each, because the efforts can't take from one another.
        QTest::newRow("two sprints and the rest between them all stay visible")
            << points({{0, 200},
                       {600, 200},
                       {600, 300},
                       {601, 300},
                       {601, 100},
                       {602, 100},
                       {602, 300},
                       {603, 300},
                       {603, 200},
                       {1200, 200}})
            << 1200 << 300 << 250 << QSizeF(1200, 330)
            << "2:0,130 597,130; 4:597,30 600,30; 0:600,230 603,230; 4:603,30 606,30; 2:606,130 1200,130";
        // A peak or a dip between its neighbours is widened, as in the rows above. A step on the
        // way up, here 200 W between 100 and 300 W, stays one pixel wide.
        QTest::newRow("a short block between a lower and a higher one keeps its width")
            << points({{0, 100}, {600, 100}, {600, 200}, {601, 200}, {601, 300}, {1200, 300}}) << 1200 << 300 << 250
            << QSizeF(1200, 330) << "0:0,230 600,230; 2:600,130 601,130; 4:601,30 1200,30";
        // The FTP of 200 W under a peak of 230 W: a scale of 253 W on 253 px.
        QTest::newRow("one sample a second: three blocks with vertical sides, the last sample closes")
            << eachSecond(180, [](int t) { return t >= 60 && t < 120 ? 230 : 100; }) << 180 << 230 << 200
            << QSizeF(180, 253) << "0:0,153 60,153; 4:60,23 120,23; 0:120,153 180,153";
        // The power is cut to whole watts, from 112 at the start to 175 at the end, so the list
        // climbs in steps of one watt. They must come out as one slope from 330 - 112 = 218 to 330
        // - 175 = 155, not as a staircase.
        QTest::newRow("one sample a second: a ramp in whole watts is one slanted area")
            << eachSecond(600, [](int t) { return int(112.5 + 62.5 * t / 600.0); }) << 600 << 300 << 250
            << QSizeF(600, 330) << "1:0,218 600,155";
        // The single sample of 300 W lasts until the next one. The result has to equal that of the
        // paired points for the same sprint above.
        QTest::newRow("one sample a second: a sprint is widened too")
            << eachSecond(1200, [](int t) { return t == 600 ? 300 : 200; }) << 1200 << 300 << 250 << QSizeF(1200, 330)
            << "2:0,130 599,130; 4:599,30 602,30; 2:602,130 1200,130";
        // The FTP of 200 W over a peak of 140 W: a scale of 220 W on 220 px.
        QTest::newRow("an area takes the zone of its mean: 100 and 140 W are green")
            << points({{0, 100}, {100, 140}}) << 100 << 140 << 200 << QSizeF(100, 220) << "1:0,120 100,80";
        // The bound belongs to the lower zone: 110 / 200 is 0.55 and stays zone 0, while 111 W in
        // the next row is 0.555 and is zone 1.
        QTest::newRow("exactly 0.55 of the FTP is still blue")
            << points({{0, 110}, {100, 110}}) << 100 << 140 << 200 << QSizeF(100, 220) << "0:0,110 100,110";
        QTest::newRow("just above 0.55 is green")
            << points({{0, 111}, {100, 111}}) << 100 << 140 << 200 << QSizeF(100, 220) << "1:0,109 100,109";
        // From here on there is nothing to draw: a lone sample spans no time, and without a
        // duration or an FTP there is no time scale or zone. The graph must then have no areas at
        // all.
        QTest::newRow("no samples") << QVariantList() << 600 << 300 << 250 << QSizeF(600, 330) << "";
        QTest::newRow("one sample") << points({{0, 200}}) << 600 << 300 << 250 << QSizeF(600, 330) << "";
        QTest::newRow("no duration") << points({{0, 200}, {600, 200}}) << 0 << 300 << 250 << QSizeF(600, 330) << "";
        QTest::newRow("no FTP") << points({{0, 200}, {600, 200}}) << 600 << 300 << 0 << QSizeF(600, 330) << "";
    }

    void shape()
    {
        QFETCH(QVariantList, samples);
        QFETCH(int, duration);
        QFETCH(int, maxPower);
        QFETCH(int, ftp);
        QFETCH(QSizeF, size);
        QFETCH(QString, runs);
        // The raised look must not change the geometry, so both forms are held to the same text.
        for (bool raised : {false, true}) {
            QQuickItem* item = graph(samples, duration, maxPower, ftp, size, raised);
            QVERIFY(item);
            QCOMPARE(describeGraph(runsOf(item)), runs);
        }
    }

    // A warm-up ramp, steady blocks with a sprint, a cool-down ramp: the
    // details panel's large graph and the list row's small one from the
    // workout's row, and the ride start's graph from one sample a second.
    void largeGraphMatchesThumbnail()
    {
        const int ftp = 250;
        const Workout workout =
            Workout::createLocalWorkout("Openers", "", "", {},
                                        {ramp(600, 0.45, 0.7), relative(900, 0.85), relative(15, 1.5),
                                         relative(600, 0.5), relative(300, 1.0), ramp(600, 0.75, 0.45)},
                                        {});
        const QVariantMap row = velomira::ridudegui::workoutGraph(workout, ftp);
        const QVariantList rowSamples = row.value("samples").toList();
        const int peak = row.value("maxPower").toInt();
        const int seconds = row.value("graphSeconds").toInt();
        int seriesPeak = 0;
        const QVariantList series = velomira::ridudegui::workoutPowerSeries(workout, ftp, &seriesPeak);
        // The peak sets the height of the scale, so the two sample lists can only give equal
        // graphs if they agree on it.
        QCOMPARE(seriesPeak, peak);

        const QSizeF bigSize(600, 180);
        const QSizeF smallSize(110, 28);
        const QList<Run> big = runsOf(graph(rowSamples, seconds, peak, ftp, bigSize, true));
        const QList<Run> small = runsOf(graph(rowSamples, seconds, peak, ftp, smallSize));
        const QList<Run> rideStart =
            runsOf(graph(series, int(workout.duration().count()), seriesPeak, ftp, bigSize, true));

        const auto zones = [](const QList<Run>& runs) {
            QList<int> list;
            for (const Run& run : runs)
                list << run.zone;
            return list;
        };
        // One zone for each interval: the ramps count by their means, 0.575 and 0.6 of the FTP,
        // hence zone 1 at both ends. The shares between them are 0.85, 1.5, 0.5 and 1.0. These
        // checks also make sure the lists are equally long, which sameShape() relies on when it
        // indexes both.
        QCOMPARE(zones(big), (QList<int>{1, 2, 5, 0, 3, 1}));
        QCOMPARE(zones(small), zones(big));
        QCOMPARE(zones(rideStart), zones(big));

        // The same outline at either size: each area's ends and its top at both ends.
        const auto sameShape = [](const QList<Run>& a, QSizeF aSize, const QList<Run>& b, QSizeF bSize, double dx,
                                  double dy) {
            for (qsizetype i = 0; i < a.size(); ++i) {
                // The order is start and end of a, then start and end of b. Each is divided by its
                // own graph's size below, so the differences are shares of the width or height.
                const QList<QPointF> ends{a[i].top.first(), a[i].top.last(), b[i].top.first(), b[i].top.last()};
                if (std::abs(ends[0].x() / aSize.width() - ends[2].x() / bSize.width()) > dx
                    || std::abs(ends[1].x() / aSize.width() - ends[3].x() / bSize.width()) > dx
                    || std::abs(ends[0].y() / aSize.height() - ends[2].y() / bSize.height()) > dy
                    || std::abs(ends[1].y() / aSize.height() - ends[3].y() / bSize.height()) > dy)
                    return false;
            }
            return true;
        };
        // Whole pixels and the sprint's three pixels at the small size.
        QVERIFY(sameShape(big, bigSize, small, smallSize, 4.0 / smallSize.width(), 1.0 / smallSize.height()));
        QVERIFY(sameShape(big, bigSize, rideStart, bigSize, 1.5 / bigSize.width(), 1.5 / bigSize.height()));

        for (const QList<Run>& runs : {big, small, rideStart}) {
            // The ramps rise and fall across their areas.
            QVERIFY(runs.first().top.first().y() > runs.first().top.last().y());
            // As y grows downwards, the cool-down ends at a larger y than it starts with, and the
            // warm-up at a smaller one.
            QVERIFY(runs.last().top.first().y() < runs.last().top.last().y());
            // The sprint is a bar, its neighbours still there.
            QVERIFY(runs[2].right() - runs[2].left() >= 3);
            // Areas 1 and 3 are the blocks before and after the sprint, which is area 2. Widening
            // must not eat them up.
            QVERIFY(runs[1].right() - runs[1].left() >= 3);
            QVERIFY(runs[3].right() - runs[3].left() >= 3);
        }
    }

    // The sprint is painted opaque over its three pixels, between its
    // neighbours' own colours.
    void sprintIsPaintedSolid()
    {
        QQuickWindow window;
        window.resize(300, 100);
        window.setColor(Qt::white);
        // At 1200 s on 300 px a pixel stands for four seconds, so the sprint alone would fill a
        // quarter of one.
        const QVariantList samples = points({{0, 200}, {600, 200}, {600, 300}, {601, 300}, {601, 200}, {1200, 200}});
        QQuickItem* item = graph(samples, 1200, 300, 250, QSizeF(300, 100), false, window.contentItem());
        QVERIFY(item);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<Run> runs = runsOf(item);
        QCOMPARE(runs.size(), 3);
        const int left = int(runs[1].left());
        QCOMPARE(int(runs[1].right()) - left, 3);
        const QColor sprint(255, 49, 17);
        const QColor steady(255, 204, 63);
        // Row 95 of 100 lies near the bottom, inside all three areas: even 200 W on the 330 W
        // scale reaches up to about y = 39. The grabbed image is in device pixels, hence the ratio
        // on both coordinates.
        const auto colourAt = [&](int x) {
            return window.grabWindow().pixelColor(x * window.devicePixelRatio(), 95 * window.devicePixelRatio());
        };
        // The first frames may not show the graph yet, so this check is repeated until it passes
        // or times out. After that the picture stands and plain comparisons do.
        QTRY_COMPARE(colourAt(left), sprint);
        for (int x = left; x < left + 3; ++x)
            QCOMPARE(colourAt(x), sprint);
        // The pixels right beside the sprint must have the steady colour unmixed, so no blended
        // edge may spill over.
        QCOMPARE(colourAt(left - 1), steady);
        QCOMPARE(colourAt(left + 3), steady);
    }
};

QTEST_MAIN(TestWorkoutGraph)
#include "tst_workoutgraph.moc"
