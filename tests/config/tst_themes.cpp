/*
 * Checks the theme table, the lookup of a theme by id, the palettes the themes build and what
 * applyTheme does to the running application. Table and palette tests work on values alone, while
 * the apply tests change the palette and stylesheet of the shared qApp. That state outlasts a
 * test, so each apply test sets a theme of its own before it checks.
 */
#include "config/themes.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace velomira::config;

class TestThemes : public QObject
{
    Q_OBJECT

private slots:
    void tableInOrder()
    {
        const QList<QByteArray> ids{"light", "light_forest", "alpine", "sunrise", "dark_slate",
                                    "midnight_blue", "dark_carbon", "adrenaline", "trailblazer"};
        const auto& themes = availableThemes();
        // A failed QCOMPARE leaves the function, so the loop below never indexes past a shorter
        // table.
        QCOMPARE(themes.size(), std::size_t(9));
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(themes[i].id, ids[i]);
        QCOMPARE(themes[0].swatch, QColor("#1976D2"));
        QVERIFY(!themes[3].dark);
        QVERIFY(themes[4].dark);
        QCOMPARE(QString::fromLatin1(themes[6].displayName), QStringLiteral("Dark Carbon"));
        QCOMPARE(themes[8].swatch, QColor("#7FFF7F"));
        QCOMPARE(defaultThemeId(), QByteArray("dark_slate"));
    }

    void find_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("found");
        // No theme in the table has the id "dark"; the lookup maps it to dark_slate. Other ids
        // must match exactly, case included.
        QTest::newRow("legacy dark") << QByteArray("dark") << QByteArray("dark_slate");
        QTest::newRow("light") << QByteArray("light") << QByteArray("light");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("other case") << QByteArray("Dark_Slate") << QByteArray();
        QTest::newRow("unknown") << QByteArray("neon") << QByteArray();
    }
    void find()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, found);
        const Theme* theme = findThemeById(id);
        // findThemeById answers null for an id it does not know; that is turned into an empty id
        // to fit the expected column.
        QCOMPARE(theme ? theme->id : QByteArray(), found);
    }

    void palettes()
    {
        const QPalette trail = findThemeById("trailblazer")->buildPalette();
        QCOMPARE(trail.color(QPalette::Active, QPalette::ToolTipBase), QColor("#7FFF7F"));
        QCOMPARE(trail.color(QPalette::Inactive, QPalette::Link), QColor(0, 255, 0));
        QCOMPARE(trail.color(QPalette::Disabled, QPalette::Text), QColor(0x80, 0x80, 0x80));
        const QPalette slate = findThemeById("dark_slate")->buildPalette();
        QCOMPARE(slate.color(QPalette::Active, QPalette::Window), QColor("#1C1C28"));
        QCOMPARE(slate.color(QPalette::Disabled, QPalette::ButtonText), QColor("#6666AA"));
        QCOMPARE(slate.color(QPalette::Disabled, QPalette::Window), QColor("#1C1C28"));
        QCOMPARE(slate.color(QPalette::Active, QPalette::HighlightedText), QColor("#121E1C"));
    }

    // The accent's own text (a primary button's label, a chosen segment) and
    // the window's text read at 4.5:1 on their grounds in every theme.
    void textsReadOnTheirGrounds_data()
    {
        QTest::addColumn<QByteArray>("id");
        // Rows come from the table itself, so a new theme is checked without a change here.
        for (const Theme& theme : availableThemes())
            QTest::newRow(theme.id.constData()) << theme.id;
    }
    void textsReadOnTheirGrounds()
    {
        QFETCH(QByteArray, id);
        const QPalette palette = findThemeById(id)->buildPalette();
        // Relative luminance as WCAG defines it: channels are made linear, then weighted, giving 0
        // for black and 1 for white.
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const auto contrast = [&](QPalette::ColorRole ink, QPalette::ColorRole ground) {
            const double a = luminance(palette.color(QPalette::Active, ink));
            const double b = luminance(palette.color(QPalette::Active, ground));
            // The lighter colour goes on top, so the ratio does not depend on which one is the
            // ink. White against black gives 1.05 / 0.05 = 21.
            return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        };
        QVERIFY2(contrast(QPalette::HighlightedText, QPalette::Highlight) >= 4.5,
                 qPrintable(QString::number(contrast(QPalette::HighlightedText, QPalette::Highlight))));
        QVERIFY(contrast(QPalette::WindowText, QPalette::Window) >= 4.5);
        QVERIFY(contrast(QPalette::Text, QPalette::Base) >= 4.5);
    }

    void applyLight()
    {
        applyTheme(*qApp, "light");
        QVERIFY(qApp->styleSheet().startsWith("QLabel a { color: #1976d2; text-decoration: none; font-weight: bold; }"));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor("#1976D2"));
    }

    void applyAlpineLinkAndHighlightDiffer()
    {
        applyTheme(*qApp, "alpine");
        // In light the link rule and the highlight have the same colour; here they differ, which
        // shows that the stylesheet follows the link colour.
        QVERIFY(qApp->styleSheet().contains("color: #0284c7;"));
        QCOMPARE(QApplication::palette().color(QPalette::Link), QColor("#0284C7"));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor("#0EA5E9"));
    }

    void unknownIdAppliesTheDefault_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unknown") << QByteArray("neon");
    }
    void unknownIdAppliesTheDefault()
    {
        QFETCH(QByteArray, id);
        // Moves away from the default first; otherwise a dark_slate left by an earlier row would
        // let the checks pass with nothing applied.
        applyTheme(*qApp, "light");
        applyTheme(*qApp, id);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor("#1C1C28"));
        QVERIFY(qApp->styleSheet().contains("color: #00c9a7;"));
    }

    void openWidgetsTakeTheNewPalette()
    {
        QLabel label("text");
        // Shown before the themes change, so the label must pick up the palette of a switch made
        // later.
        label.show();
        applyTheme(*qApp, "sunrise");
        QCOMPARE(label.palette().color(QPalette::Window), QColor("#FCF7F0"));
        applyTheme(*qApp, "adrenaline");
        QCOMPARE(label.palette().color(QPalette::Window), QColor("#111111"));
    }
};

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
