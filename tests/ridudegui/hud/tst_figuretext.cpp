// A figure drawn from a picture of its glyphs: painted again for a change of
// what it shows, and for nothing else; fitted to its width as a Text is, and
// painted at the scale it is drawn at.
#include "ridudegui/controls/listedquad.h"
#include "ridudegui/hud/figuretext.h"
#include "tests/ridudegui/framecount.h"
#include "tests/ridudegui/scenerecord.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QTest>

#include <functional>
#include <memory>

using velomira::ridudegui::FigureText;

namespace {

using Change = std::function<void(FigureText&)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TstFigureText : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<FrameCount> m_frames;
    FigureText* m_figure = nullptr;

    // A frame drawn after everything asked for so far.
    bool drawn() { return m_frames->settle(); }

private slots:
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 200);
        m_figure = new FigureText(m_window->contentItem());
        m_figure->setWidth(300);
        m_figure->setHeight(100);
        QFont font = m_figure->font();
        font.setPixelSize(48);
        font.setBold(true);
        m_figure->setFont(font);
        m_figure->setHAlign(QQuickText::AlignRight);
        m_figure->setStyle(QQuickText::Outline);
        m_figure->setStyleColor(Qt::black);
        m_figure->setColor(Qt::white);
        m_figure->setText(QStringLiteral("214"));
        m_window->show();
        m_frames = std::make_unique<FrameCount>(*m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_frames->probeShown());
        QVERIFY(drawn());
        QCOMPARE(m_figure->picturesPainted(), 1);
    }

    void cleanup()
    {
        m_frames.reset();
        m_window.reset();
    }

    void paintsOnlyForAChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("pictures");
        QTest::newRow("same text") << Change([](FigureText& f) { f.setText(QStringLiteral("214")); }) << 0;
        QTest::newRow("moved by a whole pixel") << Change([](FigureText& f) { f.setX(f.x() + 1); }) << 0;
        QTest::newRow("new text") << Change([](FigureText& f) { f.setText(QStringLiteral("215")); }) << 1;
        QTest::newRow("colour") << Change([](FigureText& f) { f.setColor(Qt::yellow); }) << 1;
        QTest::newRow("outline colour") << Change([](FigureText& f) { f.setStyleColor(Qt::darkBlue); }) << 1;
        QTest::newRow("no outline") << Change([](FigureText& f) { f.setStyle(QQuickText::Normal); }) << 1;
        QTest::newRow("size") << Change([](FigureText& f) {
            QFont font = f.font();
            font.setPixelSize(40);
            f.setFont(font);
        }) << 1;
        QTest::newRow("scale") << Change([](FigureText& f) { f.setPixelScale(2); }) << 1;
        QTest::newRow("new text while hidden, then shown") << Change([](FigureText& f) {
            f.setVisible(false);
            f.setText(QStringLiteral("9"));
            f.setVisible(true);
        }) << 1;
    }

    void paintsOnlyForAChange()
    {
        QFETCH(Change, change);
        QFETCH(int, pictures);
        change(*m_figure);
        QVERIFY(drawn());
        QCOMPARE(m_figure->picturesPainted(), 1 + pictures);
    }

    // A text too wide for its room shrinks to it, down to its smallest size, as a Text's does.
    void aTooWideTextShrinksToItsWidth_data()
    {
        QTest::addColumn<int>("smallest");
        QTest::addColumn<bool>("fits");
        QTest::newRow("room to shrink") << 10 << true;
        QTest::newRow("at its smallest") << 40 << false;
    }

    void aTooWideTextShrinksToItsWidth()
    {
        QFETCH(int, smallest);
        QFETCH(bool, fits);
        const int unfitted = m_figure->pictureSize().height();
        m_figure->setFontSizeMode(QQuickText::HorizontalFit);
        m_figure->setMinimumPixelSize(smallest);
        m_figure->setText(QStringLiteral("12345678901234"));
        QVERIFY(drawn());
        QVERIFY(m_figure->contentWidth() > 0);
        QCOMPARE(m_figure->contentWidth() <= m_figure->width(), fits);
        // The picture is of the text as it is set, outline and all.
        QVERIFY2(
            std::abs(m_figure->pictureSize().width() - m_figure->contentWidth()) <= 6,
            qPrintable(QStringLiteral("%1 for %2").arg(m_figure->pictureSize().width()).arg(m_figure->contentWidth())));
        QVERIFY(m_figure->pictureSize().height() < unfitted);
    }

    // Drawn twice as large on the window, the picture has twice the pixels, so it stays sharp.
    void paintsAtTheScaleItIsDrawnAt()
    {
        const QSize once = m_figure->pictureSize();
        QVERIFY(!once.isEmpty());
        m_window->contentItem()->setScale(2);
        m_figure->setPixelScale(2);
        QVERIFY(drawn());
        const QSize twice = m_figure->pictureSize();
        // Only the outline's least width and the edges' pixel do not double.
        QVERIFY2(std::abs(twice.width() - 2 * once.width()) <= 0.1 * once.width()
                     && std::abs(twice.height() - 2 * once.height()) <= 0.1 * once.height(),
                 qPrintable(QStringLiteral("%1x%2 against %3x%4")
                                .arg(twice.width())
                                .arg(twice.height())
                                .arg(once.width())
                                .arg(once.height())));
    }

    // The picture is one rectangle of its texture: a listed one where the
    // renderer has shaders, the image node under the software renderer,
    // which draws no textured geometry; after a new text too.
    void thePictureIsOneRectangle()
    {
        for (const QString& text : {QStringLiteral("214"), QStringLiteral("1988")}) {
            m_figure->setText(text);
            QVERIFY(drawn());
            QSGNode* node = velomira::test::scenerecord::paintNode(m_figure);
            if (velomira::ridudegui::drawsInSoftware(m_window.get())) {
                QVERIFY(dynamic_cast<QSGImageNode*>(node));
                continue;
            }
            auto* listed = dynamic_cast<velomira::ridudegui::ListedPictureNode*>(node);
            QVERIFY(listed);
            QCOMPARE(listed->geometry()->drawingMode(), uint(QSGGeometry::DrawTriangles));
            QCOMPARE(listed->geometry()->indexCount(), 6);
            QCOMPARE(listed->texture()->textureSize(), m_figure->pictureSize());
            QCOMPARE(listed->texture()->filtering(), QSGTexture::Nearest);
        }
    }

    // Figures side by side are drawn in one draw: their pictures lie in one
    // texture, so their materials are equal and the renderer merges them.
    void figuresAreDrawnTogether()
    {
        if (velomira::ridudegui::drawsInSoftware(m_window.get()))
            QSKIP("the software renderer draws each picture on its own");
        auto* other = new FigureText(m_window->contentItem());
        other->setY(120);
        other->setWidth(300);
        other->setHeight(60);
        other->setColor(Qt::white);
        other->setText(QStringLiteral("88"));
        for (const QString& text : {QStringLiteral("214"), QStringLiteral("1988")}) {
            m_figure->setText(text);
            QVERIFY(drawn());
            auto* first =
                dynamic_cast<velomira::ridudegui::ListedPictureNode*>(velomira::test::scenerecord::paintNode(m_figure));
            auto* second =
                dynamic_cast<velomira::ridudegui::ListedPictureNode*>(velomira::test::scenerecord::paintNode(other));
            QVERIFY(first && second);
            QVERIFY(first->texture() != second->texture());
            QCOMPARE(first->texture()->comparisonKey(), second->texture()->comparisonKey());
            QCOMPARE(first->activeMaterial()->compare(second->activeMaterial()), 0);
        }
    }

    void anEmptyTextDrawsNothing()
    {
        m_figure->setText(QString());
        QVERIFY(drawn());
        QVERIFY(m_figure->pictureSize().isEmpty());
        m_figure->setText(QStringLiteral("7"));
        QVERIFY(drawn());
        QVERIFY(!m_figure->pictureSize().isEmpty());
    }
};

QTEST_MAIN(TstFigureText)
#include "tst_figuretext.moc"
