/*
 * Feeds small QML snippets to missingGlyphs and compares what it reports with what each snippet
 * should give. The rows of finds_data cover reported characters and cases that must stay silent,
 * and a separate test checks that a report names its item. Fonts are registered once before the
 * tests, and one QML engine serves them all.
 */
#include "tests/support/glyphs/glyphcheck.h"
#include "util/desktop/displayhelpers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

// The catalogue's missing-glyph check: it finds a character no font draws,
// wherever it is shown, and nothing else.
class TstGlyphCheck : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;

    // Wraps the body in an Item with the QtQuick and Controls imports, so a row needs only its own
    // element. The caller owns the result; on a QML error it is null and the errors are logged.
    // The item is never placed in a window.
    std::unique_ptr<QQuickItem> scene(const QByteArray& body)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nItem {\n" + body + "\n}", QUrl());
        auto* item = qobject_cast<QQuickItem*>(component.create());
        if (!item)
            qWarning() << component.errors();
        return std::unique_ptr<QQuickItem>(item);
    }

private slots:
    void initTestCase() { velomira::util::registerFonts(); }

    void finds_data()
    {
        // U+0378 is not assigned to any character, so no font anywhere has a glyph for it.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("missing");
        QTest::newRow("plain text") << QByteArray("Text { text: \"Ride \\u0378\" }") << 1;
        QTest::newRow("label") << QByteArray("Label { objectName: \"rank\"; text: \"\\u0378 1\" }") << 1;
        QTest::newRow("nested") << QByteArray("Item { Item { Text { text: \"a\\u0378b\" } } }") << 1;
        QTest::newRow("styled text") << QByteArray("Text { textFormat: Text.StyledText; text: \"<b>x</b> \\u0378\" }") << 1;
        QTest::newRow("text field") << QByteArray("TextInput { text: \"\\u0378\" }") << 1;
        // From here on nothing may be reported: either the character is not shown, or the text
        // holds only markup, spaces, marks or characters its font should draw.
        QTest::newRow("hidden") << QByteArray("Text { visible: false; text: \"\\u0378\" }") << 0;
        QTest::newRow("hidden parent") << QByteArray("Item { visible: false; Text { text: \"\\u0378\" } }") << 0;
        QTest::newRow("transparent") << QByteArray("Text { opacity: 0; text: \"\\u0378\" }") << 0;
        QTest::newRow("password") << QByteArray("TextInput { echoMode: TextInput.Password; text: \"\\u0378\" }") << 0;
        QTest::newRow("markup only") << QByteArray("Text { textFormat: Text.StyledText; text: \"<font color='#fff'>a</font>\" }") << 0;
        QTest::newRow("spaces and marks") << QByteArray("Text { text: \"a\\u00a0b\\u200bc\\ufe0f\" }") << 0;
        QTest::newRow("icon font") << QByteArray("Text { font.family: \"tabler-icons\"; text: \"\\ueac5\\uec78\\uee46\" }") << 0;
        QTest::newRow("dashes and dots") << QByteArray("Text { font.family: \"Inter\"; text: \"0 m \\u2013 1000 m  \\u00b7  \\u2026\" }") << 0;
    }
    void finds()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, missing);
        const auto root = scene(body);
        QVERIFY(root);
        const QStringList found = velomira::test::missingGlyphs(root.get());
        QCOMPARE(found.size(), missing);
        // QCOMPARE leaves the function on a mismatch, so first() is reached only with a non-empty
        // list.
        if (missing > 0)
            QVERIFY2(found.first().startsWith(QStringLiteral("U+0378")), qPrintable(found.first()));
    }

    void namesTheItem()
    {
        const auto root = scene("Label { objectName: \"rankLabel\"; text: \"\\u0378\" }");
        const QStringList found = velomira::test::missingGlyphs(root.get());
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().contains(QStringLiteral("rankLabel")), qPrintable(found.first()));
    }
};

QTEST_MAIN(TstGlyphCheck)
#include "tst_glyphcheck.moc"
