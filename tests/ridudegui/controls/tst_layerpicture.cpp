#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/framecount.h"
#include "tests/ridudegui/halves.h"
#include "tests/support/testenvironment.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// A layer shown through LayerPicture against the same layer shown the usual
// way, side by side in one window: the two must look alike after every change
// of the layer's item, and cost the window no frame more.
namespace {

// Two cards over a coloured ground; the left one's layer is drawn by the
// picture. Each card's look comes from the root's properties, so one change
// reaches both, or from its own, so one change reaches one.
const char* const twoCardsScene = R"(
import QtQuick
import velomira
Rectangle {
    id: root
    width: 400; height: 160
    color: "#3a6ea5"
    property string label: "12.3 km"
    property color tint: "#c8202428"
    property real cardWidth: 170
    property real cardOpacity: 1
    property real labelX: 10
    component Card: Rectangle {
        property alias label: text.text
        y: 20; width: root.cardWidth; height: 110; radius: 12
        color: root.tint; opacity: root.cardOpacity
        layer.enabled: true
        Text { id: text; x: root.labelX; y: 30; text: root.label; color: "white"; font.pixelSize: 28
               style: Text.Outline; styleColor: "black" }
        Rectangle { x: 12; y: 80; width: 60; height: 14; color: "#80ffcc00" }
    }
    Card { objectName: "pictured"; x: 10; layer.effect: LayerPicture {} }
    Card { objectName: "usual"; x: 210 }
}
)";

} // namespace

class TestLayerPicture : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_env;

    static void show(QQuickView& view)
    {
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        view.setSource(QUrl(QStringLiteral("data:text/plain,")
                            + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(twoCardsScene)))));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

private slots:
    // Frames drawn on the test's own thread arrive in order with the probe's.
    void initTestCase() { qputenv("QSG_RENDER_LOOP", "basic"); }

    void showsWhatTheLayerHoldsAfterEveryChange_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QByteArray("label") << QVariant(QStringLiteral("47.9 km"));
        QTest::newRow("colour") << QByteArray("tint") << QVariant(QColor(QStringLiteral("#e0a03020")));
        QTest::newRow("wider") << QByteArray("cardWidth") << QVariant(185.0);
        QTest::newRow("narrower") << QByteArray("cardWidth") << QVariant(120.0);
        QTest::newRow("see-through") << QByteArray("cardOpacity") << QVariant(0.5);
        QTest::newRow("a child moved") << QByteArray("labelX") << QVariant(40.0);
    }

    void showsWhatTheLayerHoldsAfterEveryChange()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QQuickView view;
        show(view);
        if (QTest::currentTestFailed())
            return;
        QQuickItem* root = view.rootObject();
        // The first picture already matches, then the changed one does.
        QTRY_COMPARE_WITH_TIMEOUT(halvesDiffer(view.grabWindow()), 0, 10000);
        const QImage before = view.grabWindow();
        QVERIFY(root->setProperty(property.constData(), value));
        QImage after;
        QTRY_VERIFY_WITH_TIMEOUT((after = view.grabWindow()) != before && halvesDiffer(after) == 0, 10000);
    }

    // Nothing changed, nothing drawn; a change costs the frames it costs the
    // usual layer, and no more.
    void drawsNoFrameOfItsOwn()
    {
        QQuickView view;
        show(view);
        if (QTest::currentTestFailed())
            return;
        FrameCount frames(view);
        QVERIFY(frames.probeShown());
        QVERIFY(frames.settle());
        QCOMPARE(frames.framesAfter([] {}), 0);
        QQuickItem* root = view.rootObject();
        auto* pictured = root->findChild<QQuickItem*>(QStringLiteral("pictured"));
        auto* usual = root->findChild<QQuickItem*>(QStringLiteral("usual"));
        QVERIFY(pictured && usual);
        // Every frame a change brings, the layer's own next one included.
        const auto framesFor = [&frames](const std::function<void()>& change) {
            int total = frames.framesAfter(change);
            for (int round = 0, more = 1; round < 200 && more > 0; ++round)
                total += (more = frames.framesAfter([] {}));
            return total;
        };
        const int usualFrames = framesFor([&] { usual->setProperty("label", QStringLiteral("1.0 km")); });
        const int picturedFrames = framesFor([&] { pictured->setProperty("label", QStringLiteral("1.0 km")); });
        QVERIFY(usualFrames >= 1);
        QCOMPARE(picturedFrames, usualFrames);
        QCOMPARE(frames.framesAfter([] {}), 0);
    }
};

QTEST_MAIN(TestLayerPicture)
#include "tst_layerpicture.moc"
