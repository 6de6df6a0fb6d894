// The application window at rest draws no frame: what changes on a page the
// rider does not see costs the window nothing. Frames are counted through
// frameSwapped; a second window asked for a frame after each change tells,
// without waiting for a time, that a frame the change asked for would have
// come by then (the window system hands out update requests in order).
#include "tests/ridudegui/framecount.h"
#include "tests/ridudegui/shell/shellwithpages.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// The first text drawn on a page, depth first through its items.
QQuickItem* firstText(QQuickItem* item)
{
    if (item->inherits("QQuickText"))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* text = firstText(child))
            return text;
    }
    return nullptr;
}

} // namespace

class TstQuietShell : public QObject
{
    Q_OBJECT

private slots:
    // A page shown and left alone comes to rest: nothing on it keeps asking
    // the window for frames once it has drawn.
    void aPageLeftAloneComesToRest_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("Rides") << 0;
        QTest::newRow("Home") << velomira::test::ShellWithPages::kHome;
        QTest::newRow("Challenges") << 4;
        QTest::newRow("Training") << 5;
        QTest::newRow("Settings") << 6;
    }

    void aPageLeftAloneComesToRest()
    {
        QFETCH(int, page);

        velomira::test::ShellWithPages shell;
        const QString missing = shell.open();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QQuickWindow* window = shell.window();

        FrameCount frames(*window);
        QVERIFY(frames.probeShown());
        QVERIFY(frames.settle());
        window->setProperty("normalPage", page);
        QVERIFY(shell.page(page)->isVisible());
        QVERIFY2(frames.settle(), "the page kept drawing");
    }

    void changesOnAPageOutOfSightDrawNoFrame_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("framesAtLeast");
        QTest::addColumn<int>("framesAtMost");
        QTest::newRow("Rides, out of sight") << 0 << 0 << 0;
        QTest::newRow("Challenges, out of sight") << 4 << 0 << 0;
        QTest::newRow("Training, out of sight") << 5 << 0 << 0;
        QTest::newRow("Settings, out of sight") << 6 << 0 << 0;
        QTest::newRow("Home, on screen") << velomira::test::ShellWithPages::kHome << 1 << 1000;
    }

    void changesOnAPageOutOfSightDrawNoFrame()
    {
        QFETCH(int, page);
        QFETCH(int, framesAtLeast);
        QFETCH(int, framesAtMost);

        velomira::test::ShellWithPages shell;
        const QString missing = shell.open();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QQuickWindow* window = shell.window();

        FrameCount frames(*window);
        QVERIFY(frames.probeShown());
        QVERIFY(frames.settle());

        QQuickItem* text = firstText(shell.page(page));
        QVERIFY(text);
        // A frame something else asked for (a busy machine delays the pages'
        // own last work) may fall into one count; one the change asks for
        // falls into every count. So the fewest of three changes is read.
        int drawn = -1;
        for (int change = 0; change < 3; ++change) {
            const int frameCount = frames.framesAfter(
                [text] { text->setProperty("text", text->property("text").toString() + QStringLiteral(" (new)")); });
            QVERIFY(frameCount >= 0);
            drawn = drawn < 0 ? frameCount : std::min(drawn, frameCount);
        }
        QVERIFY(drawn >= framesAtLeast);
        QVERIFY2(drawn <= framesAtMost, qPrintable(QStringLiteral("%1 frames").arg(drawn)));
    }
};

QTEST_MAIN(TstQuietShell)
#include "tst_quietshell.moc"
