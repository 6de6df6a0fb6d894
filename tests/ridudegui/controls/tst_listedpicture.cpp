// A texture drawn by ListedPictureNode against the same texture drawn by the
// window's image node, side by side in one window over a coloured ground:
// the two halves must match pixel for pixel.
#include "ridudegui/controls/listedquad.h"
#include "tests/ridudegui/framecount.h"
#include "tests/ridudegui/halves.h"

#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGSimpleRectNode>
#include <QTest>

using velomira::ridudegui::ListedPictureNode;

namespace {

// How a picture is laid out in its half of the window.
struct Look
{
    QRectF rect;
    QSGTexture::Filtering filtering = QSGTexture::Nearest;
    bool atlas = false;
};

// A picture with hard edges, translucent parts and a gradient, so that a
// flipped, shifted, unblended or wrongly filtered drawing shows.
QImage testPicture(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QLinearGradient ramp(0, 0, size.width(), 0);
    ramp.setColorAt(0, QColor(250, 40, 20, 255));
    ramp.setColorAt(1, QColor(20, 200, 240, 90));
    painter.fillRect(QRect(QPoint(0, 0), size).adjusted(2, 2, -2, -2), ramp);
    painter.fillRect(QRect(1, 1, size.width() / 3, 3), Qt::white);
    painter.setPen(QColor(0, 0, 0, 160));
    painter.drawLine(0, size.height() - 1, size.width() - 1, 0);
    return picture;
}

// Draws the picture in the left half as a listed quad and in the right half
// as an image node, over the same ground.
class Halves : public QQuickItem
{
public:
    Halves(QQuickItem* parent, QImage picture, Look look)
        : QQuickItem(parent)
        , m_picture(std::move(picture))
        , m_look(look)
    {
        setFlag(ItemHasContents);
    }

    void showAnother(QImage picture)
    {
        m_picture = std::move(picture);
        m_changed = true;
        update();
    }

    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override
    {
        if (!node) {
            node = new QSGNode;
            for (const double x : {0.0, width() / 2}) {
                auto* ground = new QSGSimpleRectNode(QRectF(x, 0, width() / 2, height()), QColor(60, 110, 165));
                node->appendChildNode(ground);
            }
            m_listed = new ListedPictureNode;
            m_listed->setOwnsTexture(true);
            m_image = window()->createImageNode();
            m_image->setOwnsTexture(true);
            node->appendChildNode(m_listed);
            node->appendChildNode(m_image);
            m_changed = true;
        }
        if (m_changed) {
            m_changed = false;
            const auto made = [this] {
                return window()->createTextureFromImage(m_picture, m_look.atlas ? QQuickWindow::TextureCanUseAtlas
                                                                                : QQuickWindow::CreateTextureOptions());
            };
            m_listed->show(made(), m_look.rect, m_look.filtering);
            m_image->setTexture(made());
            m_image->setFiltering(m_look.filtering);
            m_image->setRect(m_look.rect.translated(width() / 2, 0));
        }
        return node;
    }

    ListedPictureNode* listed() const { return m_listed; }

private:
    QImage m_picture;
    Look m_look;
    bool m_changed = false;
    ListedPictureNode* m_listed = nullptr;
    QSGImageNode* m_image = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Look)

class TstListedPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("QSG_RENDER_LOOP", "basic");
        QQuickWindow probe;
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        if (velomira::ridudegui::drawsInSoftware(&probe))
            QSKIP("The software renderer draws no textured geometry; there the items keep their image nodes.");
    }

    void drawsWhatTheImageNodeDraws_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Look>("look");
        QTest::addColumn<double>("opacity");
        QTest::newRow("whole pixels") << QSize(90, 40) << Look{QRectF(20, 10, 90, 40)} << 1.0;
        QTest::newRow("scaled, smooth") << QSize(60, 30) << Look{QRectF(12.5, 8.25, 90, 45), QSGTexture::Linear} << 1.0;
        QTest::newRow("from an atlas") << QSize(40, 18) << Look{QRectF(30, 20, 40, 18), QSGTexture::Linear, true}
                                       << 1.0;
        QTest::newRow("see-through") << QSize(90, 40) << Look{QRectF(20, 10, 90, 40)} << 0.5;
    }

    void drawsWhatTheImageNodeDraws()
    {
        QFETCH(QSize, size);
        QFETCH(Look, look);
        QFETCH(double, opacity);
        QQuickWindow window;
        window.resize(300, 80);
        auto* halves = new Halves(window.contentItem(), testPicture(size), look);
        halves->setSize(QSizeF(300, 80));
        halves->setOpacity(opacity);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(halves->listed());
        // An atlas's texture is part of a larger one: the node shows only its own part.
        QCOMPARE(halves->listed()->texture()->isAtlasTexture(), look.atlas);
        QCOMPARE(halves->listed()->geometry()->drawingMode(), uint(QSGGeometry::DrawTriangles));
        QCOMPARE(halves->listed()->geometry()->indexCount(), 6);
        const QImage first = window.grabWindow();
        QCOMPARE(halvesDiffer(first), 0);

        // Another texture in its place is drawn, and the one before goes.
        halves->showAnother(testPicture(size).mirrored(true, false));
        QImage second;
        QTRY_VERIFY((second = window.grabWindow()) != first);
        QCOMPARE(halvesDiffer(second), 0);
    }
};

QTEST_MAIN(TstListedPicture)
#include "tst_listedpicture.moc"
