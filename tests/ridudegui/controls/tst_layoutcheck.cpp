/*
 * Loads small QML scenes into real windows and runs the text layout and contrast checks on them,
 * so that each rule is pinned by a scene that breaks it and by ones that keep it. A shared helper
 * turns QML source into an exposed window. Data-driven tests feed it scenes and compare the
 * problem lines that come back, by how a line starts. The contrast arithmetic is tested on plain
 * colours first, then on a ground given as a colour, then on drawn pixels. Positions and pixels
 * are read from a shown window, so a test goes on only once it has one.
 */
#include "tests/support/layout/layoutcheck.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <algorithm>

using velomira::test::TextLayoutCheck;

// The layout and contrast check that the screens' tests use: each kind of
// fault it must find, and a sound layout it must leave alone.
class TstLayoutCheck : public QObject
{
    Q_OBJECT

    static std::unique_ptr<QQuickView> show(const QByteArray& qml)
    {
        // The caller owns the view. Items found through its root object die with it, so the
        // pointer must be kept for as long as they are used.
        auto view = std::make_unique<QQuickView>();
        // The window takes the root item's size, so a scene's own width and height are the bounds
        // that the "outside window" row runs into.
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        // The source must be percent-encoded: a bare '#' of a colour would begin the URL's
        // fragment and cut the scene short. A "%23" already in a scene becomes "%2523" and comes
        // back as "%23", as an inner data URL needs it. The charset keeps characters such as the
        // middle dot.
        view->setSource(QUrl(QStringLiteral("data:text/plain;charset=utf-8,") + QString::fromUtf8(qml.toPercentEncoding())));
        // QML errors only go to the log here; null is returned just for a window that was not
        // exposed.
        if (view->status() != QQuickView::Ready)
            qWarning() << view->errors();
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

private slots:
    // Qt Test pairs this with the test of the same name without "_data" and runs that once for
    // each row. QFETCH looks a column up by its name and type, so both must agree with the ones
    // added here.
    void contrastFollowsTheWcagFormula_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The lighter luminance plus 0.05 over the darker plus 0.05: (1 + 0.05) / (0 + 0.05) = 21,
        // the largest ratio there is.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor("#777777") << QColor("#777777") << 1.0;
        // The grey's luminance is about 0.181, so 1.05 / 0.231 gives about 4.54, just over the
        // limit.
        QTest::newRow("grey 767676 on white, the 4.5 limit") << QColor("#767676") << QColor(Qt::white) << 4.54;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor("#767676") << 4.54;
    }
    void contrastFollowsTheWcagFormula()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The expected ratios are rounded to two decimals, hence a tolerance instead of an exact
        // comparison.
        QVERIFY(qAbs(velomira::test::contrastRatio(a, b) - ratio) < 0.01);
    }

    void blendPaintsWithAlphaAndOpacity()
    {
        // The paint's own alpha counts: 255 * 128 / 255 + 0 = 128.
        QCOMPARE(velomira::test::blend(QColor(255, 255, 255, 128), Qt::black).red(), 128);
        // The separate opacity does the same for an opaque colour: 255 * 0.5 = 127.5, rounded up
        // to 128.
        QCOMPARE(velomira::test::blend(Qt::white, Qt::black, 0.5).red(), 128);
        // At opacity 0 nothing of the paint is left. The whole colour is compared here, so the
        // result must be opaque too.
        QCOMPARE(velomira::test::blend(Qt::white, Qt::black, 0.0), QColor(Qt::black));
    }

    void findsEachKindOfFault_data()
    {
        QTest::addColumn<QByteArray>("qml");
        // The start of the expected problem line; an empty one means the scene must raise no
        // problem at all.
        QTest::addColumn<QString>("problem");
        // The root rectangle is left open here, so each row that uses it must end with one closing
        // brace more than its own items need.
        const QByteArray head = "import QtQuick\nRectangle { width: 400; height: 200; color: 'black'\n";
        QTest::newRow("sound layout") << head + R"(
            Rectangle { x: 10; y: 10; width: 200; height: 60; color: '#333333'
                Text { x: 5; y: 5; text: 'SPD'; color: 'white'; font.pixelSize: 14 }
                Text { x: 80; y: 5; width: 100; text: '33.1'; color: 'white'; font.pixelSize: 30; horizontalAlignment: Text.AlignRight } } })"
                                      << QString();
        // The second text starts 30 to the right of the first and 2 below it, well inside the
        // first one's line.
        QTest::newRow("two texts on each other") << head + R"(
            Text { x: 10; y: 10; text: 'NEXT INT'; color: 'white'; font.pixelSize: 20 }
            Text { x: 40; y: 12; text: '10:00'; color: 'white'; font.pixelSize: 20 } })"
                                                 << "overlap";
        // The panel leaves 10 of its 20 pixels of height below the text's top, too few for 30
        // pixel letters. The window goes on far below, so only the panel is left.
        QTest::newRow("a text out of its panel") << head + R"(
            Rectangle { x: 10; y: 10; width: 100; height: 20; color: '#333333'
                Text { y: 10; text: 'AVG'; color: 'white'; font.pixelSize: 30 } } })"
                                                 << "outside panel";
        // The text starts 10 pixels above the window's lower edge and has no panel around it.
        QTest::newRow("a text cut by the window") << head + R"(
            Text { x: 10; y: 190; text: '00:42:17'; color: 'white'; font.pixelSize: 30 } })"
                                                  << "outside window";
        // Without elide or wrap a Text paints on past its width, so the line runs out of the 30
        // pixel item.
        QTest::newRow("a text wider than its item") << head + R"(
            Text { x: 10; y: 10; width: 30; text: 'TARGET'; color: 'white'; font.pixelSize: 20 } })"
                                                    << "does not fit";
        // The same text and width as the row before, but eliding keeps the painted line inside the
        // item. That it is shortened counts only when cutIsProblem is set.
        QTest::newRow("an eliding text is fine") << head + R"(
            Text { x: 10; y: 10; width: 30; text: 'TARGET'; elide: Text.ElideRight; color: 'white'; font.pixelSize: 20 } })"
                                                 << QString();
        // The popup is drawn in the window's overlay, above the page, so its text may cover the
        // page's. This row needs the Controls import and therefore writes its own head.
        QTest::newRow("a popup's text over the page's")
            << QByteArray("import QtQuick\nimport QtQuick.Controls\n"
                          R"(Rectangle { width: 400; height: 200; color: 'black'
            Text { x: 10; y: 10; text: 'Commute Replacement'; color: 'white'; font.pixelSize: 20 }
            Popup { x: 20; y: 5; width: 200; height: 60; visible: true
                background: Rectangle { color: '#333333' }
                Text { text: 'Done'; color: 'white'; font.pixelSize: 20 } } })")
            << QString();
        // The scene of the overlap row with the second text hidden; visibility is all that
        // differs.
        QTest::newRow("a hidden text does not count") << head + R"(
            Text { x: 10; y: 10; text: 'NEXT INT'; color: 'white'; font.pixelSize: 20 }
            Text { x: 40; y: 12; text: '10:00'; visible: false; color: 'white'; font.pixelSize: 20 } })"
                                                      << QString();
    }
    void findsEachKindOfFault()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, problem);
        auto view = show(qml);
        QVERIFY(view);
        const QStringList problems = TextLayoutCheck().problems(view.get());
        if (problem.isEmpty()) {
            // A sound scene must give an empty list, so a false alarm of another kind fails the
            // row as well.
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        } else {
            // One matching line is enough: a faulty scene may raise other problems beside the one
            // it is made for.
            QVERIFY2(std::any_of(problems.cbegin(), problems.cend(),
                                 [&](const QString& line) { return line.startsWith(problem); }),
                     qPrintable(problems.join('\n')));
        }
    }

    // The floor reads the size the letters are drawn at in the window: a
    // scale on the way and a font fitted to a narrow item both shrink them.
    void findsTextsBelowTheFloorAndCutTexts_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("problem");
        const QByteArray head = "import QtQuick\nRectangle { width: 400; height: 100; color: 'black'\n";
        // A size equal to the minimum of 11 passes; the floor itself is allowed.
        QTest::newRow("at the floor") << head + R"(
            Text { x: 10; y: 10; text: 'NEXT INT'; color: 'white'; font.pixelSize: 11 } })"
                                      << QString();
        QTest::newRow("below the floor") << head + R"(
            Text { x: 10; y: 10; text: 'NEXT INT'; color: 'white'; font.pixelSize: 10 } })"
                                         << "too small";
        // The font asks for 24 pixels, but 24 * 0.4 = 9.6 reach the window, which is below 11.
        QTest::newRow("scaled below the floor") << head + R"(
            Item { scale: 0.4; transformOrigin: Item.TopLeft
                Text { x: 10; y: 10; text: 'NEXT INT'; color: 'white'; font.pixelSize: 24 } } })"
                                                << "too small";
        // The font may shrink from 24 down to 4 to fit 30 pixels of width, so pixelSize alone
        // would not show how small the letters are.
        QTest::newRow("fitted below the floor") << head + R"(
            Text { x: 10; y: 10; width: 30; text: 'NEXT INT'; color: 'white'; font.pixelSize: 24
                   fontSizeMode: Text.HorizontalFit; minimumPixelSize: 4 } })"
                                                << "too small";
        // At 20 pixels the letters are well over the floor, which leaves the ellipsis as the
        // reason for the report.
        QTest::newRow("cut with an ellipsis") << head + R"(
            Text { x: 10; y: 10; width: 40; text: 'NEXT INT'; elide: Text.ElideRight; color: 'white'; font.pixelSize: 20 } })"
                                              << "cut";
    }
    void findsTextsBelowTheFloorAndCutTexts()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, problem);
        auto view = show(qml);
        QVERIFY(view);
        TextLayoutCheck check;
        check.minimumPixelSize = 11;
        // Both rules are on for each row, so the row at the floor also shows that a whole text is
        // not taken for a cut one.
        check.cutIsProblem = true;
        const QStringList problems = check.problems(view.get());
        if (problem.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        } else {
            QVERIFY2(std::any_of(problems.cbegin(), problems.cend(),
                                 [&](const QString& line) { return line.startsWith(problem); }),
                     qPrintable(problems.join('\n')));
            // Off by default: other screens keep their own rules.
            QVERIFY(!TextLayoutCheck().problems(view.get()).join('\n').contains(problem));
        }
    }

    // A text cut short though its line would fit beside it: in its panel, on
    // nothing else. A neighbour, the panel's edge or a wrapped text keep it.
    void findsTextsCutWithRoom_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<bool>("reported");
        const QByteArray head = "import QtQuick\nRectangle { width: 400; height: 100; color: 'black'\n";
        // Shared by the rows so that only the surroundings differ. It leaves the Text open and
        // sets no width; the row supplies both.
        const QByteArray cut = "text: '1,120 m  ·  215 W  ·  42 km'; elide: Text.ElideRight; color: 'white'; "
                               "font.pixelSize: 16";
        // The text ends at 6 + 90 = 96 in a card 380 wide, so 284 pixels beside it are empty.
        QTest::newRow("room on the card")
            << head
                   + "Rectangle { x: 10; y: 10; width: 380; height: 40; color: '#333333'\n"
                     "  Text { x: 6; y: 6; width: 90; "
                   + cut + " } } }"
            << true;
        // The neighbour starts at 110, which leaves 110 - 96 = 14 pixels, too few for the rest of
        // the line.
        QTest::newRow("a neighbour beside it")
            << head
                   + "Rectangle { x: 10; y: 10; width: 380; height: 40; color: '#333333'\n"
                     "  Text { x: 6; y: 6; width: 90; "
                   + cut
                   + " }\n"
                     "  Rectangle { x: 110; y: 4; width: 80; height: 30; color: '#2060c0' } } }"
            << false;
        // The same gap of 14 pixels, closed by another text this time: words block the room just
        // as a filled rectangle does.
        QTest::newRow("a text beside it")
            << head
                   + "Rectangle { x: 10; y: 10; width: 380; height: 40; color: '#333333'\n"
                     "  Text { x: 6; y: 6; width: 90; "
                   + cut
                   + " }\n"
                     "  Text { x: 110; y: 6; text: 'Ride again'; color: 'white'; font.pixelSize: 16 } } }"
            << false;
        // No neighbour here, but the card is 110 wide and ends 14 pixels after the text.
        QTest::newRow("the card ends beside it")
            << head
                   + "Rectangle { x: 10; y: 10; width: 110; height: 40; color: '#333333'\n"
                     "  Text { x: 6; y: 6; width: 90; "
                   + cut + " } } }"
            << false;
        // The text covers 280 to 370 of 380, so only 10 pixels are free on its right. A
        // right-aligned line would grow to the left, where 280 are free.
        QTest::newRow("right-aligned, room on the left")
            << head
                   + "Rectangle { x: 10; y: 10; width: 380; height: 40; color: '#333333'\n"
                     "  Text { x: 280; y: 6; width: 90; horizontalAlignment: Text.AlignRight; "
                   + cut + " } } }"
            << true;
        // Without a width the item is as wide as its line, so elide has nothing to cut.
        QTest::newRow("whole") << head
                                      + "Rectangle { x: 10; y: 10; width: 380; height: 40; color: '#333333'\n"
                                        "  Text { x: 6; y: 6; "
                                      + cut + " } } }"
                               << false;
        // The card has the same room on the right as in the first row, but the text wraps and is
        // cut at the end of its second line, so it is left alone.
        QTest::newRow("wrapped onto its last line")
            << head
                   + "Rectangle { x: 10; y: 10; width: 380; height: 80; color: '#333333'\n"
                     "  Text { x: 6; y: 6; width: 90; wrapMode: Text.Wrap; maximumLineCount: 2; "
                   + cut + " } } }"
            << false;
    }
    void findsTextsCutWithRoom()
    {
        QFETCH(QByteArray, qml);
        QFETCH(bool, reported);
        auto view = show(qml);
        QVERIFY(view);
        TextLayoutCheck check;
        check.cutWithRoomIsProblem = true;
        const QStringList problems = check.problems(view.get());
        // Only this kind of line is looked for. Other problems a scene may raise do not decide the
        // row, though they are printed when it fails.
        const bool found = std::any_of(problems.cbegin(), problems.cend(),
                                       [](const QString& line) { return line.startsWith("cut with room"); });
        QVERIFY2(found == reported, qPrintable(problems.join('\n')));
    }

    // The ground is what is painted under the text: a see-through panel over
    // the picture, which is black or white.
    void contrastReadsThePanelOverThePicture()
    {
        // The panel's alpha 0x66 is 0.4 of full. Over black it comes out near grey 22, over white
        // near 0.6 * 255 + 22 = 175, so the same pale text reads well on one and badly on the
        // other.
        auto view = show(R"(import QtQuick
            Rectangle { width: 300; height: 100; color: 'black'
                Item { objectName: 'picture'; anchors.fill: parent }
                Rectangle { x: 10; y: 10; width: 200; height: 50; color: '#66353839'
                    Text { objectName: 'message'; x: 10; y: 10; text: 'Coach on'; color: '#f5f5f5'; font.pixelSize: 20 } } })");
        QVERIFY(view);
        auto* message = view->rootObject()->findChild<QQuickItem*>("message");
        // This item paints nothing; it marks where the picture lies, and the calls below say which
        // colour to take for it.
        auto* picture = view->rootObject()->findChild<QQuickItem*>("picture");
        QVERIFY(velomira::test::textContrast(message, Qt::black, picture) > 4.5);
        // Against the ground near grey 175 the text reaches only about 2:1.
        QVERIFY(velomira::test::textContrast(message, Qt::white, picture) < 2.5);
        // The scene holds a single text, so one problem is expected for the whole tree.
        QCOMPARE(velomira::test::contrastProblems({view->rootObject()}, Qt::white, picture).size(), 1);
        // An outline gives the glyphs their own ground.
        message->setProperty("style", 1);
        // Style 1 is Text.Outline, given as a number because it is set from C++. The pale letters
        // are now measured against black, about 19:1, though the picture is still white.
        message->setProperty("styleColor", QColor(Qt::black));
        QVERIFY(velomira::test::textContrast(message, Qt::white, picture) > 15);
    }

    // Over a picture the ground is read from the drawn pixels: a bright
    // picture under white text fails it, a dark scrim mends it, and a pill of
    // its own colour is not over the picture at all.
    void contrastOverAPictureIsReadFromThePixels_data()
    {
        // QML put between the photo and the title. Later siblings are drawn on top, so its place
        // in the scene decides that it covers the photo but not the text.
        QTest::addColumn<QByteArray>("over");
        QTest::addColumn<bool>("overPicture");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QByteArray>("textStyle");
        QTest::newRow("bare picture") << QByteArray() << true << false << QByteArray();
        // Alpha 0xb0 is about 0.69, so white darkens to about grey 79 and white text on it reaches
        // about 8:1.
        QTest::newRow("dark scrim") << QByteArray("Rectangle { anchors.fill: parent; color: '#b0000000' }") << true
                                    << true << QByteArray();
        // Alpha 0x30 is about 0.19: white stays near grey 207, and white text gets only about
        // 1.6:1.
        QTest::newRow("scrim too light") << QByteArray("Rectangle { anchors.fill: parent; color: '#30000000' }") << true
                                         << false << QByteArray();
        // Both stops are the same colour, so the ground is even, but it comes from the gradient
        // and not from the rectangle's color property.
        QTest::newRow("gradient scrim") << QByteArray(
            "Rectangle { anchors.fill: parent; gradient: Gradient { GradientStop { position: 0; color: '#c0000000' }"
            " GradientStop { position: 1; color: '#c0000000' } } }")
                                        << true << true << QByteArray();
        // The photo is still in the scene; the opaque pill under the title is what makes
        // pictureBehind return null.
        QTest::newRow("opaque pill") << QByteArray(
            "Rectangle { x: 10; y: 10; width: 180; height: 40; color: '#204060' }")
                                     << false << true << QByteArray();
        // A ring one pixel wide does not carry the letters over the bare
        // picture, dark or pale; a scrim under an outlined text does.
        QTest::newRow("dark outline") << QByteArray() << true << false
                                      << QByteArray("style: Text.Outline; styleColor: '#202020'");
        QTest::newRow("pale outline") << QByteArray() << true << false
                                      << QByteArray("style: Text.Outline; styleColor: '#e8e8e8'");
        // The ring is the one that fails on the bare picture, so it is the scrim that makes this
        // row readable.
        QTest::newRow("outline over a dark scrim")
            << QByteArray("Rectangle { anchors.fill: parent; color: '#b0000000' }") << true << true
            << QByteArray("style: Text.Outline; styleColor: '#202020'");
    }
    void contrastOverAPictureIsReadFromThePixels()
    {
        QFETCH(QByteArray, over);
        QFETCH(bool, overPicture);
        QFETCH(bool, readable);
        QFETCH(QByteArray, textStyle);
        // A bright picture: pale yellow stripes on white.
        auto view = show(
            "import QtQuick\nRectangle { width: 300; height: 100; color: 'black'\n"
            "Image { objectName: 'photo'; anchors.fill: parent; source: 'data:image/svg+xml;utf8,"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"10\">"
            "<rect width=\"30\" height=\"10\" fill=\"%23ffffff\"/><rect width=\"10\" height=\"10\" fill=\"%23fff0b0\"/>"
            "</svg>' }\n"
            + over
            + "\nText { objectName: 'title'; x: 20; y: 15; text: 'Passo dello Stelvio'; color: 'white';"
              " font.pixelSize: 18; "
            + textStyle + " } }");
        QVERIFY(view);
        auto* title = view->rootObject()->findChild<QQuickItem*>("title");
        // Status 1 is Image.Ready. Before that the photo is not drawn, and the pixels under the
        // title would be the root's black.
        QTRY_COMPARE(view->rootObject()->findChild<QQuickItem*>("photo")->property("status").toInt(), 1);
        QCOMPARE(velomira::test::pictureBehind(title) != nullptr, overPicture);
        const QStringList problems = velomira::test::drawnContrastProblems(view.get(), {title});
        // An unreadable row needs at least one problem, a readable one none.
        QVERIFY2(problems.isEmpty() == readable, qPrintable(problems.join('\n')));
        // The text's own colour is put back after the look.
        QCOMPARE(title->property("color").value<QColor>(), QColor(Qt::white));
    }

    // A sign that takes its colour from its label (an info mark) is read in
    // that colour, not in the see-through ink the label gets for the look;
    // an icon font's sign is a graphic and reads at 3:1, words need 4.5:1.
    void aSignTakingItsLabelsColourIsReadInIt()
    {
        // Grey #777 on white: 4.48:1, under the words' 4.5:1, over a sign's 3:1.
        auto view = show("import QtQuick\nRectangle { width: 300; height: 100; color: 'white'\n"
                         "Text { id: label; objectName: 'label'; x: 10; y: 10; text: 'Units'; color: '#777777';"
                         " font.pixelSize: 16 }\n"
                         "Text { objectName: 'sign'; x: 100; y: 10; text: 'i'; color: label.color;"
                         " font.family: 'tabler-icons'; font.pixelSize: 16 } }");
        QVERIFY(view);
        auto* label = view->rootObject()->findChild<QQuickItem*>("label");
        auto* sign = view->rootObject()->findChild<QQuickItem*>("sign");
        const QStringList problems = velomira::test::drawnContrastProblems(view.get(), {label, sign});
        // Both texts have the same 4.48:1, so a single problem shows that the two limits are
        // applied to each text by its font.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.front().contains(QStringLiteral("\"Units\"")), qPrintable(problems.front()));
        QCOMPARE(label->property("color").value<QColor>(), QColor(0x77, 0x77, 0x77));
        // The sign's colour is bound to the label's, so it is grey again only if the label's
        // colour was put back and the sign still shows it.
        QCOMPARE(sign->property("color").value<QColor>(), QColor(0x77, 0x77, 0x77));
    }
};

// The test class is declared in a source file, so its generated meta-object code has to be
// included here, after the class.
QTEST_MAIN(TstLayoutCheck)
#include "tst_layoutcheck.moc"
