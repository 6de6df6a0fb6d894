#include "model/course.h"
#include "model/unitconverter.h"
#include "ridudegui/ridescene/combinedprofilequickitem.h"
#include "ridudegui/ridescene/competitorsonprofilemodel.h"
#include "ridudegui/ridescene/profilelabelsitem.h"
#include "ridudegui/ridescene/profilerulers.h"
#include "ridudegui/ridescene/scenegraphprofileitem.h"
#include "ridudegui/ridescene/sceneobjects.h"
#include "ridudegui/ridescene/wattbikeindicator.h"
#include "ridudegui/ridescene/workoutpowertrace.h"
#include "tests/ridudegui/ridescene/profilefixtures.h"
#include "tests/support/testenvironment.h"

#include <QSGGeometryNode>
#include <QSGTransformNode>
#include <QSGVertexColorMaterial>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using velomira::model::Competitor;
using velomira::model::CompetitorRacePosition;
using velomira::model::Course;
using velomira::model::RacePosition;
using velomira::model::Range;
using velomira::ridudegui::CombinedProfileQuickItem;
using velomira::ridudegui::CompetitorsOnProfileItem;
using velomira::ridudegui::CompetitorsOnProfileModel;
using velomira::ridudegui::ProfileGridItem;
using velomira::ridudegui::ProfileLabelsItem;
using velomira::ridudegui::ProfileRulersItem;
using velomira::ridudegui::RideWrapper;
using velomira::ridudegui::SceneGraphProfileItem;
using velomira::test::rideWithProfile;
using velomira::test::stretchesProfile;

namespace {

QList<double> marks(const std::vector<double>& values) { return QList<double>(values.begin(), values.end()); }

ProfileRulersItem* mappedRulers(QObject* parent)
{
    auto* rulers =
        new ProfileRulersItem(&CombinedProfileQuickItem::distanceToX, &CombinedProfileQuickItem::altitudeToY, parent);
    rulers->setTotalSize(QSizeF(600, 100));
    rulers->setProfileHeight(75);
    return rulers;
}

Competitor competitor(int id, Competitor::Type type = Competitor::LIVE)
{
    return Competitor(id, QStringLiteral("C%1").arg(id), 70, QDate(), QColor(Qt::red), type);
}

std::vector<CompetitorRacePosition> positionsAt(const std::vector<std::pair<int, double>>& distances)
{
    std::vector<CompetitorRacePosition> positions;
    for (const auto& [id, distance] : distances)
        positions.push_back({competitor(id), RacePosition(velomira::util::time::TimestampType{}, distance, 100.0, 200, 8.0, velomira::model::GeoPosition())});
    return positions;
}

// Lets a test ask for the gridlines' node as the scene graph would.
class GridNode : public ProfileGridItem
{
public:
    using ProfileGridItem::updatePaintNode;
};

// Lets a test ask for the chart's node as the scene graph would.
class ChartNode : public SceneGraphProfileItem
{
public:
    using SceneGraphProfileItem::updatePaintNode;
};

// The bands the chart's node holds: how many, and the distances they span.
struct DrawnBands
{
    explicit DrawnBands(QSGNode* chart)
    {
        const QSGGeometry* geometry = static_cast<QSGGeometryNode*>(chart->firstChild())->geometry();
        count = geometry->vertexCount() / 6;
        const auto* v = geometry->vertexDataAsColoredPoint2D();
        if (count > 0)
            span = Range(v[0].x, v[geometry->vertexCount() - 1].x);
    }
    int count = 0;
    Range span;
};

class ProfileSpy
{
public:
    explicit ProfileSpy(QAbstractItemModel* model)
        : changed(model, &QAbstractItemModel::dataChanged)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , inserted(model, &QAbstractItemModel::rowsInserted)
    {
    }
    QSignalSpy changed;
    QSignalSpy removed;
    QSignalSpy inserted;
};

// A 6 km climb at 2 %, the chart following a rider 1 km in.
void followRiderOnAClimb(RideWrapper& ride, CombinedProfileQuickItem& item)
{
    ride.setRlv(rideWithProfile(stretchesProfile({{6000, 2}}), QStringLiteral("Alpe"),
                                {Course::createLocalCourse("c", 0, 6000)}));
    item.setSize(QSizeF(600, 100));
    item.setMoving(true);
    item.setRide(&ride);
    item.setRiderDistance(1000);
}

} // namespace

// The profiles of the ride screen: rulers, markers, chart geometry and the
// stretch of the ride each profile shows.
class TestProfileItems : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_env;

private slots:
    void staticDistanceMarksFollowTheRangeAndWidth_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<bool>("fullWidth");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("30 km half") << 30000.0 << false << QList<double>{0, 5000, 10000, 15000, 20000, 25000};
        QTest::newRow("30 km full") << 30000.0 << true << QList<double>{0, 5000, 10000, 15000, 20000, 25000};
        QTest::newRow("10 km half") << 10000.0 << false << QList<double>{0, 2000, 4000, 6000, 8000};
        QTest::newRow("25 km, no mark at the end") << 25000.0 << false << QList<double>{0, 5000, 10000, 15000, 20000};
    }
    void staticDistanceMarksFollowTheRangeAndWidth()
    {
        QFETCH(double, length);
        QFETCH(bool, fullWidth);
        QFETCH(QList<double>, expected);
        QObject owner;
        auto* rulers = mappedRulers(&owner);
        rulers->setFullWidth(fullWidth);
        rulers->setDistanceRange(Range(0, length));
        QCOMPARE(marks(rulers->distanceMarkers()), expected);
    }

    void movingMarksCountFromTheCourseStartAndMayLieLeftOfTheChart()
    {
        QObject owner;
        auto* rulers = mappedRulers(&owner);
        rulers->setMoving(true);
        rulers->setDistanceRange(Range(2300, 3300));
        QCOMPARE(marks(rulers->distanceMarkers()), (QList<double>{2200, 2400, 2600, 2800, 3000, 3200}));
        auto* labels = rulers->distanceTextModel();
        QCOMPARE(labels->data(labels->index(0), labels->roleNames().key("pos")).toPointF().x(), -60.0);

        rulers->setCourseStartDistance(1000);
        rulers->setMoving(false);
        rulers->setDistanceRange(Range(1000, 7000));
        QCOMPARE(labels->data(labels->index(0), Qt::DisplayRole).toString(), QStringLiteral(" 0.00 km "));
        QCOMPARE(labels->data(labels->index(1), Qt::DisplayRole).toString(), QStringLiteral(" 1.00 km "));
        QCOMPARE(labels->data(labels->index(0), 999).toString(), QStringLiteral("Unexpected Role"));
    }

    void altitudeMarksStartAtAMultipleOfTheSpacing_data()
    {
        QTest::addColumn<Range>("range");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("20 m") << Range(99, 119) << QList<double>{95, 100, 105, 110, 115};
        QTest::newRow("51 m") << Range(99, 150) << QList<double>{80, 100, 120, 140};
        QTest::newRow("beyond every spacing") << Range(0, 12000) << QList<double>{0, 2500, 5000, 7500, 10000};
        QTest::newRow("default range") << Range() << QList<double>{};
    }
    void altitudeMarksStartAtAMultipleOfTheSpacing()
    {
        QFETCH(Range, range);
        QFETCH(QList<double>, expected);
        QObject owner;
        auto* rulers = mappedRulers(&owner);
        rulers->setAltitudeRange(range);
        QCOMPARE(marks(rulers->altitudeMarkers()), expected);
        if (!expected.isEmpty()) {
            auto* labels = rulers->altitudeTextModel();
            // The free band above the chart is 25 px; the floor of the chart lies at 100.
            const double y = labels->data(labels->index(1), labels->roleNames().key("pos")).toPointF().y();
            QCOMPARE(y, double(CombinedProfileQuickItem::altitudeToY(expected[1], range, 75)) + 25);
        }
    }

    void movingAltitudeSpacingDoesNotFlickerOnSmallChanges()
    {
        QObject owner;
        auto* rulers = mappedRulers(&owner);
        rulers->setMoving(true);
        rulers->setAltitudeRange(Range(0, 20)); // target 5: spacing 5
        QCOMPARE(marks(rulers->altitudeMarkers()), (QList<double>{0, 5, 10, 15}));
        rulers->setAltitudeRange(Range(0, 21.6)); // target 5.4 keeps 5
        QCOMPARE(marks(rulers->altitudeMarkers()), (QList<double>{0, 5, 10, 15, 20}));
        rulers->setAltitudeRange(Range(0, 22.4)); // target 5.6 chooses anew: 10
        QCOMPARE(marks(rulers->altitudeMarkers()), (QList<double>{0, 10, 20}));
    }

    void markerRowsMoveInPlaceAndAnnounceOnlyTheirPoint()
    {
        CompetitorsOnProfileModel model;
        ProfileSpy spy(&model);
        model.setItems({});
        QCOMPARE(spy.removed.count() + spy.inserted.count(), 0);

        model.setItems({{competitor(1), {10, 10}}, {competitor(2), {20, 10}}, {competitor(3), {30, 10}}});
        QCOMPARE(spy.inserted.count(), 1);
        model.setItems({{competitor(1), {10, 10}}, {competitor(2), {25, 10}}, {competitor(3), {30, 10}}});
        QCOMPARE(spy.changed.count(), 1);
        QCOMPARE(spy.changed[0][0].toModelIndex().row(), 1);
        QCOMPARE(spy.changed[0][2].value<QList<int>>(), QList<int>{CompetitorsOnProfileModel::PosRole});

        spy.changed.clear();
        model.setItems({{competitor(2), {10, 10}}, {competitor(1), {25, 10}}, {competitor(3), {30, 10}}});
        QCOMPARE(spy.changed.count(), 2);
        QVERIFY(spy.changed[0][2].value<QList<int>>().isEmpty());
        QCOMPARE(spy.removed.count(), 0);

        model.setItems({{competitor(1), {10, 10}}, {competitor(2), {20, 10}}});
        QCOMPARE(spy.removed.count(), 1);
        QCOMPARE(spy.inserted.count(), 2);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.rowCount(model.index(0)), 0);
        model.setItems({});
        QCOMPARE(model.rowCount(), 0);
    }

    void markerOpacityFollowsTheCompetitorsKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("opacity");
        QTest::newRow("recorded") << int(Competitor::RECORDED) << 0.9;
        QTest::newRow("pacer") << int(Competitor::PACER) << 0.7;
        QTest::newRow("live") << int(Competitor::LIVE) << 1.0;
    }
    void markerOpacityFollowsTheCompetitorsKind()
    {
        QFETCH(int, type);
        QFETCH(double, opacity);
        CompetitorsOnProfileModel model;
        model.setItems({{competitor(1, Competitor::Type(type)), {0, 0}}});
        QCOMPARE(model.data(model.index(0), CompetitorsOnProfileModel::OpacityRole).toDouble(), opacity);
        QVERIFY(!model.data(model.index(1), CompetitorsOnProfileModel::OpacityRole).isValid());
    }

    void bandColourFollowsTheSlope_data()
    {
        QTest::addColumn<double>("slope");
        QTest::addColumn<int>("hue");
        QTest::newRow("-20 % as -12 %") << -20.0 << 240;
        QTest::newRow("-6 %") << -6.0 << 180;
        QTest::newRow("flat") << 0.0 << 120;
        QTest::newRow("6 %") << 6.0 << 60;
        QTest::newRow("12 %") << 12.0 << 0;
        QTest::newRow("15 %") << 15.0 << 330;
        QTest::newRow("25 % as 20 %") << 25.0 << 280;
    }
    void bandColourFollowsTheSlope()
    {
        QFETCH(double, slope);
        QFETCH(int, hue);
        QCOMPARE(SceneGraphProfileItem::colorForSlope(slope).hsvHue(), hue);
    }

    void longProfilesAreThinnedToAtMostTheBandLimit_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("bands");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("two") << 2 << 1;
        QTest::newRow("at the limit") << 10922 << 10921;
        QTest::newRow("one past") << 10923 << 5461;
        QTest::newRow("4-hour ride, 1 m spacing") << 120000 << 10909;
    }
    void longProfilesAreThinnedToAtMostTheBandLimit()
    {
        QFETCH(int, entries);
        QFETCH(int, bands);
        std::vector<velomira::model::ProfileEntry> list;
        for (int i = 0; i < entries; ++i)
            list.emplace_back(i, 0.0, 100.0);
        SceneGraphProfileItem item;
        item.setProfile(velomira::model::Profile(velomira::model::ProfileType::SLOPE, list));
        QCOMPARE(item.vertices().size(), std::size_t(bands) * 6);
        QVERIFY(item.vertices().size() <= 65532);
        if (bands > 0) {
            const auto& last = item.vertices().back();
            QCOMPARE(last.x, float(entries - 1));
            QCOMPARE(last.y, SceneGraphProfileItem::floorAltitude);
        }
    }

    void neighbouringBandsBlendTheirColoursAtTheirBorder()
    {
        SceneGraphProfileItem item;
        // 100 m flat, then 100 m at -12 %; the window of a band is 50 m wide.
        item.setProfile(stretchesProfile({{100, 0}, {100, -12}}, 100, 100));
        const auto& v = item.vertices();
        QCOMPARE(v.size(), std::size_t(12));
        auto colour = [](const QSGGeometry::ColoredPoint2D& p) { return QColor(p.r, p.g, p.b); };
        QCOMPARE(colour(v[0]).rgb(), QColor::fromHsv(120, 255, 255).rgb());
        QCOMPARE(colour(v[11]).rgb(), QColor::fromHsv(240, 255, 255).rgb());
        // The shared edge is the mean of both bands.
        QCOMPARE(colour(v[2]), colour(v[6]));
        QVERIFY(qAbs(colour(v[2]).green() - 128) <= 1);
        QVERIFY(qAbs(colour(v[2]).blue() - 128) <= 1);
        QCOMPARE(colour(v[2]).red(), 0);
    }

    void sameRangesAgainChangeNothing()
    {
        SceneGraphProfileItem item;
        QSignalSpy spy(&item, &SceneGraphProfileItem::distanceRangeChanged);
        item.setDistanceAndAltitudeRange(Range(0, 100), Range(10, 30));
        item.setDistanceAndAltitudeRange(Range(0, 100.00000000001), Range(10, 30));
        QCOMPARE(spy.count(), 1);
    }

    void movingProfileShowsAWindowAroundTheRider_data()
    {
        QTest::addColumn<double>("courseStart");
        QTest::addColumn<double>("courseEnd");
        QTest::addColumn<double>("rider");
        QTest::addColumn<Range>("expected");
        QTest::newRow("start") << 0.0 << 5000.0 << 100.0 << Range(0, 1000);
        QTest::newRow("middle") << 0.0 << 5000.0 << 2500.0 << Range(2300, 3300);
        QTest::newRow("end") << 0.0 << 5000.0 << 4900.0 << Range(4000, 5000);
        QTest::newRow("short course") << 1000.0 << 1500.0 << 1200.0 << Range(1000, 1500);
        QTest::newRow("negative distance") << 0.0 << 5000.0 << -50.0 << Range(0, 1000);
    }
    void movingProfileShowsAWindowAroundTheRider()
    {
        QFETCH(double, courseStart);
        QFETCH(double, courseEnd);
        QFETCH(double, rider);
        QFETCH(Range, expected);
        RideWrapper ride;
        ride.setRlv(rideWithProfile(stretchesProfile({{6000, 2}}),
                                    QStringLiteral("Alpe"), {Course::createLocalCourse("c", courseStart, courseEnd)}));
        CombinedProfileQuickItem item;
        item.setSize(QSizeF(600, 100));
        item.setMoving(true);
        item.setRide(&ride);
        item.setRiderDistance(rider);
        QCOMPARE(item.distanceRange(), expected);
        QCOMPARE(item.chart()->distanceRange(), expected);
    }

    // Following the rider shifts the distance ruler as a whole and keeps the
    // altitude range: no label, gridline or mark changes at each step.
    void movingRulersShiftAsAWholeWhileTheRiderAdvances()
    {
        RideWrapper ride;
        CombinedProfileQuickItem item;
        followRiderOnAClimb(ride, item);
        auto* distances = item.distanceTextModel();
        auto* altitudes = item.altitudeTextModel();
        const int pos = distances->roleNames().key("pos");
        const int value = distances->roleNames().key("distance");
        // Each mark, shifted by the ruler's offset, lies where the window shown puts it.
        const auto checkMarksUnderTheWindow = [&] {
            QVERIFY(distances->rowCount() > 0);
            for (int row = 0; row < distances->rowCount(); ++row) {
                const QModelIndex at = distances->index(row);
                const double x = distances->data(at, pos).toPointF().x() - item.contentX();
                const double expected = CombinedProfileQuickItem::distanceToX(distances->data(at, value).toDouble(),
                                                                              item.distanceRange(), 600);
                QVERIFY2(std::abs(x - expected) < 0.01, qPrintable(QStringLiteral("%1 != %2").arg(x).arg(expected)));
            }
        };
        checkMarksUnderTheWindow();
        const double contentX = item.contentX();
        const Range altitudes0 = item.altitudeRange();
        const QPointF rider0 = item.riderPosition();
        ProfileSpy distanceSpy(distances);
        ProfileSpy altitudeSpy(altitudes);

        for (double at = 1005; at <= 1100; at += 5)
            item.setRiderDistance(at);
        QCOMPARE(item.distanceRange(), Range(900, 1900));
        QCOMPARE(item.chart()->distanceRange(), Range(900, 1900));
        QCOMPARE(item.contentX(), contentX + 60.0);
        QCOMPARE(item.altitudeRange(), altitudes0);
        QCOMPARE(item.riderPosition().x(), rider0.x());
        for (ProfileSpy* spy : {&distanceSpy, &altitudeSpy}) {
            QCOMPARE(spy->changed.count(), 0);
            QCOMPARE(spy->inserted.count() + spy->removed.count(), 0);
        }
        checkMarksUnderTheWindow();

        // Beyond the stretch laid out the ruler is laid anew, still under the window.
        item.setRiderDistance(4000);
        QCOMPARE(item.distanceRange(), Range(3800, 4800));
        checkMarksUnderTheWindow();
        QVERIFY(item.contentX() >= 0.0);
        QVERIFY(item.altitudeRange().low() < 176.0 && item.altitudeRange().high() > 196.0);
    }

    // The gridlines are one node laid over the ruler's stretch: riding
    // within it moves the node with the ruler and lays no line again.
    void gridlinesAreLaidOnceForTheRulersStretch()
    {
        RideWrapper ride;
        CombinedProfileQuickItem item;
        followRiderOnAClimb(ride, item);
        ProfileGridItem* grid = item.gridlines();
        grid->setColor(Qt::white);
        grid->setMinorColor(Qt::gray);
        // A line at each mark of both rulers, where their labels stand.
        auto* distances = item.distanceTextModel();
        auto* altitudes = item.altitudeTextModel();
        const int pos = distances->roleNames().key("pos");
        QCOMPARE(int(grid->verticals().size()), distances->rowCount());
        QCOMPARE(int(grid->horizontals().size()), altitudes->rowCount());
        QVERIFY(distances->rowCount() > 1 && altitudes->rowCount() > 1);
        QCOMPARE(grid->verticals().at(1), distances->data(distances->index(1), pos).toPointF().x());
        QCOMPARE(grid->horizontals().at(1), altitudes->data(altitudes->index(1), pos).toPointF().y());
        QCOMPARE(grid->x(), -item.contentX());
        QVERIFY(grid->width() > item.width());

        std::unique_ptr<QSGNode> node(static_cast<GridNode*>(grid)->updatePaintNode(nullptr, nullptr));
        // One node for all of them: a wide and a thin line at each mark, two triangles each.
        QCOMPARE(node->type(), QSGNode::GeometryNodeType);
        auto* lines = static_cast<QSGGeometryNode*>(node.get());
        // Not the markers' material: the renderer would merge the lines with a
        // marker's vertex-coloured nodes and draw the marker wrongly over them.
        QSGVertexColorMaterial markers;
        QVERIFY(lines->material()->type() != static_cast<QSGMaterial&>(markers).type());
        QCOMPARE(lines->geometry()->vertexCount(), 6 * 2 * (distances->rowCount() + altitudes->rowCount()));
        const QByteArray laidFirst(static_cast<const char*>(lines->geometry()->vertexData()),
                                   lines->geometry()->vertexCount() * lines->geometry()->sizeOfVertex());
        QSignalSpy laid(grid, &ProfileGridItem::linesChanged);

        for (double at = 1005; at <= 1100; at += 5) {
            item.setRiderDistance(at);
            item.setRiderAltitude(200 + at / 50);
        }
        QCOMPARE(laid.count(), 0);
        QCOMPARE(grid->x(), -item.contentX());
        QCOMPARE(static_cast<GridNode*>(grid)->updatePaintNode(node.get(), nullptr), node.get());
        QCOMPARE(QByteArray(static_cast<const char*>(lines->geometry()->vertexData()),
                            lines->geometry()->vertexCount() * lines->geometry()->sizeOfVertex()),
                 laidFirst);

        // Beyond the stretch the lines are laid anew, still under the ruler.
        item.setRiderDistance(4000);
        QVERIFY(laid.count() > 0);
        QCOMPARE(grid->x(), -item.contentX());
        QCOMPARE(grid->verticals().at(1), distances->data(distances->index(1), pos).toPointF().x());
    }

    // However long the ride, its whole course is drawn in a band or so a
    // device pixel, each band as wide as its points allow: four hours in
    // points 8.5 m apart are 14,400 points, and the bands of the chart on a
    // screen are no more than its pixels. Shown closer, the bands are as
    // narrow as one node holds them: two points each.
    void aLongRideIsDrawnInABandAPixel_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("a narrow window") << 600.0;
        QTest::newRow("a wide one") << 1920.0;
    }
    void aLongRideIsDrawnInABandAPixel()
    {
        QFETCH(double, width);
        RideWrapper ride;
        const double spacing = 8.5;
        ride.setRlv(rideWithProfile(stretchesProfile({{61200, 3}, {61200, -3}}, 300.0, spacing), QStringLiteral("Long"),
                                    {Course::createLocalCourse("c", 0, 122400)}));
        CombinedProfileQuickItem item;
        item.setSize(QSizeF(width, 150));
        item.setRide(&ride);
        auto* chart = static_cast<ChartNode*>(item.chart());
        std::unique_ptr<QSGNode> node(chart->updatePaintNode(nullptr, nullptr));
        const DrawnBands whole(node.get());
        QVERIFY2(whole.count >= width / 2 && whole.count <= width, qPrintable(QString::number(whole.count)));
        QCOMPARE(whole.span, Range(0, 122400));
        // The summit in the middle keeps its height: a band ends on it.
        const auto& vertices = chart->vertices();
        const auto top =
            std::max_element(vertices.begin(), vertices.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
        QCOMPARE(top->y, float(300.0 + 61200 * 0.03));
        // Half as wide, half as many.
        item.setSize(QSizeF(width / 2, 150));
        chart->updatePaintNode(node.get(), nullptr);
        const DrawnBands narrower(node.get());
        QVERIFY2(narrower.count >= width / 4 && narrower.count <= width / 2,
                 qPrintable(QString::number(narrower.count)));

        item.setMoving(true);
        item.setRiderDistance(30000);
        chart->updatePaintNode(node.get(), nullptr);
        const DrawnBands close(node.get());
        const float narrowest = close.count > 0 ? float(close.span.diff() / close.count) : 0.0f;
        QVERIFY2(std::abs(narrowest - 2 * spacing) < 0.01, qPrintable(QString::number(narrowest)));
    }

    // The moving chart holds only the bands of the stretch around the
    // window and sends them to the renderer once: riding within the stretch
    // only moves them; leaving it sends the next stretch's bands.
    void theMovingChartHoldsItsStretchAndSendsItOnlyWhenItChanges()
    {
        RideWrapper ride;
        // 40 km in bands of 10 m.
        ride.setRlv(rideWithProfile(stretchesProfile({{20000, 2}, {20000, -2}}, 100.0, 10.0), QStringLiteral("Alpe"),
                                    {Course::createLocalCourse("c", 0, 40000)}));
        CombinedProfileQuickItem item;
        item.setSize(QSizeF(600, 100));
        item.setRide(&ride);
        auto* chart = static_cast<ChartNode*>(item.chart());
        std::unique_ptr<QSGNode> node(chart->updatePaintNode(nullptr, nullptr));
        // The whole course shows a band for each pixel or two of its 600.
        const DrawnBands whole(node.get());
        QVERIFY2(whole.count >= 300 && whole.count <= 600, qPrintable(QString::number(whole.count)));
        QCOMPARE(whole.span, Range(0, 40000));

        item.setMoving(true);
        item.setRiderDistance(10000);
        QCOMPARE(chart->updatePaintNode(node.get(), nullptr), node.get());
        const DrawnBands first(node.get());
        QVERIFY2(first.count <= 500, qPrintable(QString::number(first.count)));
        QVERIFY(first.span.low() <= item.distanceRange().low() && first.span.high() >= item.distanceRange().high());
        const int sent = chart->geometryUploads();
        const QMatrix4x4 placed = static_cast<QSGTransformNode*>(node.get())->matrix();
        const double placedX = chart->x();

        // In steps of no whole metre, as a rider rides: the window's length,
        // taken from its ends, then differs in its last bits.
        for (double at = 10004.9; at <= 10505; at += 4.9) {
            item.setRiderDistance(std::min(at, 10500.0));
            chart->updatePaintNode(node.get(), nullptr);
        }
        QCOMPARE(chart->geometryUploads(), sent);
        QCOMPARE(DrawnBands(node.get()).span, first.span);
        // The bands moved with the sheet and its matrix: 500 m to the left,
        // to within the rounding of the sheet's move to a whole pixel.
        const QMatrix4x4 moved = static_cast<QSGTransformNode*>(node.get())->matrix();
        const double shift =
            chart->x() + moved.map(QPointF(10800, 0)).x() - (placedX + placed.map(QPointF(10300, 0)).x());
        QVERIFY2(std::abs(shift) <= 0.5, qPrintable(QString::number(shift)));

        // Far on, the next stretch's bands, still around the window.
        item.setRiderDistance(30000);
        chart->updatePaintNode(node.get(), nullptr);
        QVERIFY(chart->geometryUploads() > sent);
        const DrawnBands next(node.get());
        QVERIFY(next.count <= 500);
        QVERIFY(next.span.low() <= item.distanceRange().low() && next.span.high() >= item.distanceRange().high());
    }

    // The rulers' labels are laid once for the ruler's stretch: riding
    // within it moves them with the ruler and lays no label again.
    void rulerLabelsAreLaidOnceForTheRulersStretch()
    {
        RideWrapper ride;
        CombinedProfileQuickItem item;
        followRiderOnAClimb(ride, item);
        ProfileLabelsItem distances;
        distances.setSize(item.size());
        distances.setMoving(true);
        distances.setMarks(item.distanceTextModel());
        ProfileLabelsItem altitudes;
        altitudes.setSize(item.size());
        altitudes.setAltitudes(true);
        altitudes.setMarks(item.altitudeTextModel());
        QCOMPARE(int(distances.labels().size()), item.distanceTextModel()->rowCount());
        QVERIFY(!altitudes.labels().empty());
        QSignalSpy laidDistances(&distances, &ProfileLabelsItem::labelsChanged);
        QSignalSpy laidAltitudes(&altitudes, &ProfileLabelsItem::labelsChanged);

        for (double at = 1005; at <= 1100; at += 5) {
            item.setRiderDistance(at);
            item.setRiderAltitude(200 + at / 50);
            distances.setX(-item.contentX());
        }
        QCOMPARE(laidDistances.count(), 0);
        QCOMPARE(laidAltitudes.count(), 0);

        // Beyond the stretch the labels are laid anew, for the new marks.
        item.setRiderDistance(4000);
        QVERIFY(laidDistances.count() > 0);
        auto* marks = item.distanceTextModel();
        const int pos = marks->roleNames().key("pos");
        QCOMPARE(distances.labels().front().first.x(), marks->data(marks->index(0), pos).toPointF().x() + 5);
        QCOMPARE(distances.labels().front().second, marks->data(marks->index(0), Qt::DisplayRole).toString());
        // A new look lays them again as well.
        QVERIFY(!altitudes.labels().empty());
        laidAltitudes.clear();
        altitudes.setColor(Qt::red);
        QCOMPARE(laidAltitudes.count(), 1);
    }

    // Where the labels stand: a distance label right of its mark, or on a
    // still profile left of it where it would run past the end; an altitude
    // label at both ends, sitting two pixels above its mark, and none for a
    // mark below the floor.
    void rulerLabelsStandBesideTheirMarks()
    {
        QObject owner;
        auto* rulers = mappedRulers(&owner);
        rulers->setDistanceRange(Range(0, 6000));
        rulers->setAltitudeRange(Range(99, 150));
        ProfileLabelsItem distances;
        distances.setSize(QSizeF(600, 100));
        distances.setMarks(rulers->distanceTextModel());
        const auto labels = distances.labels();
        QCOMPARE(int(labels.size()), 6);
        QCOMPARE(labels.front().first.x(), 5.0);
        QCOMPARE(labels.front().first.y(), 0.0);
        QVERIFY(labels.front().first.width() > 10);
        // The last mark, at 5000 m of 6000, lies 100 px before the end: its label fits right of it.
        QCOMPARE(labels.back().first.x(), 505.0);
        // In a strip 530 px wide the label at 500 px would run past the end: it stands left of its mark.
        distances.setWidth(530);
        const QRectF last = distances.labels().back().first;
        QVERIFY(last.width() > 25);
        QCOMPARE(last.right(), 495.0);
        // A moving ruler runs on past the end.
        distances.setMoving(true);
        QCOMPARE(distances.labels().back().first.x(), 505.0);

        ProfileLabelsItem altitudes;
        altitudes.setSize(QSizeF(600, 100));
        altitudes.setAltitudes(true);
        altitudes.setMarks(rulers->altitudeTextModel());
        auto* marks = rulers->altitudeTextModel();
        const int pos = marks->roleNames().key("pos");
        const auto placed = altitudes.labels();
        // 80 m lies below the floor at 99 m: 100, 120 and 140 m have a label at both ends.
        QCOMPARE(int(placed.size()), 6);
        for (int mark = 0; mark < 3; ++mark) {
            const QRectF left = placed[2 * mark].first;
            const QRectF right = placed[2 * mark + 1].first;
            const double y = marks->data(marks->index(mark + 1), pos).toPointF().y();
            QCOMPARE(left.left(), 5.0);
            QCOMPARE(right.right(), 595.0);
            QCOMPARE(left.top(), right.top());
            // The baseline two pixels above the mark, or the label kept above the bottom.
            QVERIFY((left.top() < y - 2 && left.bottom() > y - 2) || left.bottom() == 100.0);
        }
    }

    void withoutACourseTheWindowIsEmpty()
    {
        RideWrapper ride;
        ride.setRlv(rideWithProfile(stretchesProfile({{6000, 2}})));
        ride.setCourse(Course());
        CombinedProfileQuickItem item;
        item.setSize(QSizeF(600, 100));
        item.setRide(&ride);
        item.setMoving(true);
        item.setRiderDistance(1000);
        QCOMPARE(item.distanceRange(), Range(0, 0));
        QCOMPARE(item.altitudeRange(), Range());
        QCOMPARE(item.riderPosition(), QPointF(0, 100));
    }

    void altitudeRangeIsAtLeastTwentyMetresWithTheFloorBelowTheLowestPoint_data()
    {
        QTest::addColumn<double>("slope");
        QTest::addColumn<Range>("expected");
        QTest::newRow("4 m of climbing") << 0.4 << Range(99, 119);
        QTest::newRow("50 m of climbing") << 5.0 << Range(99, 150);
        QTest::newRow("flat") << 0.0 << Range(99, 119);
    }
    void altitudeRangeIsAtLeastTwentyMetresWithTheFloorBelowTheLowestPoint()
    {
        QFETCH(double, slope);
        QFETCH(Range, expected);
        RideWrapper ride;
        ride.setRlv(rideWithProfile(stretchesProfile({{1000, slope}}, 100.0)));
        CombinedProfileQuickItem item;
        item.setRide(&ride);
        QCOMPARE(item.distanceRange(), Range(0, 1000));
        QCOMPARE(item.altitudeRange(), expected);
    }

    void loopRidesShowTheWholeVideo()
    {
        RideWrapper ride;
        ride.setRlv(rideWithProfile(stretchesProfile({{3000, 1}}), QStringLiteral("Loop"),
                                    {Course::createLocalCourse("c", 500, 1500)}));
        ride.setLoopRide(true);
        CombinedProfileQuickItem item;
        item.setRide(&ride);
        QCOMPARE(item.distanceRange(), Range(0, 3000));
    }

    void withoutARideEveryPointIsTheChartsBottomLeft()
    {
        CombinedProfileQuickItem item;
        item.setSize(QSizeF(400, 80));
        item.setRide(nullptr);
        QCOMPARE(item.distanceRange(), Range());
        QCOMPARE(item.altitudeRange(), Range());
        QSignalSpy spy(&item, &CombinedProfileQuickItem::riderPositionChanged);
        item.setRiderDistance(300);
        item.setRiderDistance(300);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(item.riderPosition(), QPointF(0, 80));
    }

    void riderAndCompetitorsFollowTheRaceAndAResize()
    {
        RideWrapper ride;
        ride.setRlv(rideWithProfile(stretchesProfile({{1000, 0}}, 100.0)));
        CombinedProfileQuickItem item;
        item.setSize(QSizeF(500, 100));
        item.setRide(&ride);
        item.setRiderAltitude(109.0); // halfway up the range [99, 119]
        item.setRiderDistance(250);
        QCOMPARE(item.riderPosition(), QPointF(125, 25 + 37.5));

        item.onRaceCompetitorPositionsUpdated(positionsAt({{1, 500}, {2, 2000}}));
        auto* model = item.competitorsModel();
        QCOMPARE(model->rowCount(), 2);
        const int pos = CompetitorsOnProfileModel::PosRole;
        QCOMPARE(model->data(model->index(0), pos).toPointF().x(), 250.0);
        // Outside the stretch shown: the scene hides it.
        QCOMPARE(model->data(model->index(1), pos).toPointF().x(), 1000.0);

        QObject race; // a race without the positions signal is accepted, and kept for resizes
        item.setRaceCompetitors(&race);
        item.setSize(QSizeF(1000, 200));
        QCOMPARE(item.riderPosition(), QPointF(250, 50 + 75));
        QCOMPARE(model->data(model->index(0), pos).toPointF().x(), 500.0);
        QCOMPARE(item.chart()->view(), QRectF(0, 50, 1000, 150));
    }

    // A hidden profile notes the rider and the race without moving its
    // chart, rulers or markers (each move would ask the window for a frame),
    // and stands where they are once it is seen again.
    void aHiddenProfileFollowsTheRiderOnceShown()
    {
        RideWrapper ride;
        CombinedProfileQuickItem item;
        followRiderOnAClimb(ride, item);
        const Range before = item.distanceRange();
        QSignalSpy moved(&item, &CombinedProfileQuickItem::riderPositionChanged);
        QSignalSpy shifted(&item, &CombinedProfileQuickItem::contentXChanged);
        item.setVisible(false);
        item.setRiderDistance(1500);
        item.setRiderAltitude(30);
        item.onRaceCompetitorPositionsUpdated(positionsAt({{1, 1400}}));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(shifted.count(), 0);
        QCOMPARE(item.distanceRange(), before);
        QCOMPARE(item.competitorsModel()->rowCount(), 0);

        item.setVisible(true);
        RideWrapper sameRide;
        CombinedProfileQuickItem shownAllAlong;
        followRiderOnAClimb(sameRide, shownAllAlong);
        shownAllAlong.setRiderDistance(1500);
        shownAllAlong.setRiderAltitude(30);
        QVERIFY(moved.count() > 0);
        QCOMPARE(item.distanceRange(), shownAllAlong.distanceRange());
        QCOMPARE(item.riderPosition(), shownAllAlong.riderPosition());
        QCOMPARE(item.contentX(), shownAllAlong.contentX());
        QCOMPARE(item.competitorsModel()->rowCount(), 1);
    }

    void wattbikeLevelIsTheGradientOfTheNextHundredMetres_data()
    {
        QTest::addColumn<double>("slope");
        QTest::addColumn<int>("level");
        QTest::newRow("6.3 %") << 6.3 << 6;
        QTest::newRow("6.7 %") << 6.7 << 7;
        QTest::newRow("flat") << 0.0 << 1;
        QTest::newRow("descent") << -5.0 << 1;
        QTest::newRow("1.49 %") << 1.49 << 1;
        QTest::newRow("12 %") << 12.0 << 10;
    }
    void wattbikeLevelIsTheGradientOfTheNextHundredMetres()
    {
        QFETCH(double, slope);
        QFETCH(int, level);
        RideWrapper ride;
        ride.setRlv(rideWithProfile(stretchesProfile({{2000, slope}})));
        velomira::ridudegui::WattBikeIndicator indicator;
        QSignalSpy spy(&indicator, &velomira::ridudegui::WattBikeIndicator::valueChanged);
        indicator.setRide(&ride);
        indicator.setRiderDistance(500);
        QCOMPARE(indicator.value(), 1);
        indicator.updateValue();
        indicator.updateValue();
        QCOMPARE(indicator.value(), level);
        QCOMPARE(spy.count(), level == 1 ? 0 : 1);
    }

    void wattbikeWithoutAProfileStaysAtOne()
    {
        RideWrapper ride;
        velomira::ridudegui::WattBikeIndicator indicator;
        indicator.setRide(&ride);
        indicator.setRiderDistance(100);
        indicator.updateValue();
        QCOMPARE(indicator.value(), 1);
    }

    void powerTraceAveragesBucketsOfWorkoutTime_data()
    {
        using Samples = QList<QPointF>; // (workout second, watts)
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<QList<QPointF>>("buckets"); // (middle second, average watts)
        QTest::newRow("two buckets; the closing sample belongs to the closed one")
            << Samples{{0, 100}, {1, 200}, {2, 300}, {3, 100}, {4, 100}, {5, 100}, {6, 100}}
            << QList<QPointF>{{1.5, 175}, {4.5, 100}};
        QTest::newRow("no power readings are left out, not drawn as negative watts")
            << Samples{{0, 200}, {1, -1}, {2, -1}, {3, 100}} << QList<QPointF>{{1.5, 150}};
        QTest::newRow("a bucket without any reading leaves a gap")
            << Samples{{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, 120}, {5, 120}, {6, 120}}
            << QList<QPointF>{{4.5, 120}};
        QTest::newRow("going back elsewhere keeps the history")
            << Samples{{10, 100}, {11, 100}, {12, 100}, {13, 100}, {5, 300}, {6, 300}, {7, 300}, {8, 300}}
            << QList<QPointF>{{11.5, 100}, {6.5, 300}};
        QTest::newRow("a restart at the beginning empties it")
            << Samples{{10, 100}, {11, 100}, {12, 100}, {13, 100}, {0, 300}, {1, 300}, {2, 300}, {3, 300}}
            << QList<QPointF>{{1.5, 300}};
    }
    void powerTraceAveragesBucketsOfWorkoutTime()
    {
        QFETCH(QList<QPointF>, samples);
        QFETCH(QList<QPointF>, buckets);
        velomira::ridudegui::WorkoutPowerTrace trace;
        trace.setBucketSeconds(3);
        for (const QPointF& sample : samples)
            trace.add(sample.x(), sample.y());
        QList<QPointF> actual;
        for (const auto& bucket : trace.buckets())
            actual << QPointF(bucket.t, bucket.p);
        QCOMPARE(actual, buckets);
        for (const auto& bucket : trace.buckets())
            QVERIFY(bucket.p >= 0);
    }
};

QTEST_MAIN(TestProfileItems)
#include "tst_profileitems.moc"
