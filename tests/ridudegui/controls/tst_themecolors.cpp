#include "config/themes.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/controls/themecolors.h"
#include "tests/support/layout/layoutcheck.h"

#include <QApplication>
#include <QMetaProperty>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

#include <cmath>

using velomira::ridudegui::ThemeColors;
using velomira::ridudegui::VelomiraWebsite;

namespace {

// A role of an item's, window's or popup's palette, as QML reads it: the
// current group's, or the group named (e.g. "inactive").
QColor paletteRole(QObject* owner, const char* role, const char* group = nullptr)
{
    QObject* palette = owner->property("palette").value<QObject*>();
    if (palette && group)
        palette = palette->property(group).value<QObject*>();
    return palette ? palette->property(role).value<QColor>() : QColor();
}

// A theme whose window loses its colours when it loses the focus, as no
// real theme does: the copied roles must keep the active ones.
QPalette testTheme(const QColor& window, const QColor& button, const QColor& light, const QColor& link)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Light, light);
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::Inactive, QPalette::Window, Qt::magenta);
    palette.setColor(QPalette::Inactive, QPalette::Button, Qt::magenta);
    return palette;
}

} // namespace

class TstThemeColors : public QObject
{
    Q_OBJECT

private slots:
    void links_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one anchor") << R"(x <a href="https://e.org">e</a> y)" << QColor(255, 0, 0)
                                    << R"(x <a style="color:#ff0000" href="https://e.org">e</a> y)";
        QTest::newRow("upper case") << R"(<A HREF="u">e</A>)" << QColor(0, 0x80, 0xff)
                                    << R"(<a style="color:#0080ff" HREF="u">e</A>)";
        QTest::newRow("tab kept") << "<a\thref=\"u\">" << QColor(1, 2, 3)
                                  << "<a style=\"color:#010203\"\thref=\"u\">";
        QTest::newRow("line break kept") << "<a\nhref=\"u\">" << QColor(1, 2, 3)
                                         << "<a style=\"color:#010203\"\nhref=\"u\">";
        QTest::newRow("bare anchor and abbr untouched") << "<a>x</a><abbr title=t>y</abbr><area s>"
                                                        << QColor(1, 2, 3)
                                                        << "<a>x</a><abbr title=t>y</abbr><area s>";
        QTest::newRow("existing style stays after") << R"(<a style="font-weight:bold" href=u>)"
                                                    << QColor(0, 0, 0)
                                                    << R"(<a style="color:#000000" style="font-weight:bold" href=u>)";
        QTest::newRow("alpha dropped") << "<a href=u>" << QColor(16, 32, 48, 10)
                                       << R"(<a style="color:#102030" href=u>)";
        QTest::newRow("empty") << QString() << QColor(Qt::red) << QString();
    }

    void links()
    {
        QFETCH(QString, html);
        QFETCH(QColor, color);
        QFETCH(QString, expected);
        QCOMPARE(ThemeColors().links(html, color), expected);
    }

    void linksTwiceAddsTwoStyles()
    {
        ThemeColors colors;
        const QString once = colors.links("<a href=u>", Qt::red);
        QCOMPARE(colors.links(once, Qt::blue), R"(<a style="color:#0000ff" style="color:#ff0000" href=u>)");
    }

    void linkFollowsApplicationPalette()
    {
        ThemeColors colors;
        QSignalSpy changed(&colors, &ThemeColors::changed);
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::Link, QColor(0x12, 0x34, 0x56));
        QApplication::setPalette(palette);
        QVERIFY(changed.count() >= 1 || changed.wait(1000));
        QCOMPARE(colors.link(), QColor(0x12, 0x34, 0x56));
        QApplication::setPalette(before);
    }

    // The roles set through ThemePalette are the theme's active colours, in
    // every colour group, on a page, a window and a popup; the items made
    // inside take them, and all of them follow a switch of theme.
    void themePaletteFollowsTheApplication_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<bool>("shades");
        QTest::addColumn<bool>("childFollows");
        QTest::newRow("page") << QByteArray("Page { ThemePalette.roles: ThemePalette.Controls | ThemePalette.Link\n"
                                            "    Button { objectName: 'child' } }")
                              << false << true;
        QTest::newRow("window") << QByteArray("ApplicationWindow { ThemePalette.roles: ThemePalette.AllRoles\n"
                                              "    Page { objectName: 'child' } }")
                                << true << true;
        // A popup hands its palette to the items inside it only when they are
        // made, not on a change (Qt 6.4): those that must follow set it themselves.
        QTest::newRow("popup") << QByteArray("Popup { ThemePalette.roles: ThemePalette.Controls | ThemePalette.Link\n"
                                             "    Button { objectName: 'child' } }")
                               << false << false;
    }

    void themePaletteFollowsTheApplication()
    {
        QFETCH(QByteArray, qml);
        QFETCH(bool, shades);
        QFETCH(bool, childFollows);
        const QPalette before = QApplication::palette();
        const QPalette first = testTheme(QColor(0x10, 0x20, 0x30), QColor(0x20, 0x30, 0x40), QColor(0x30, 0x40, 0x50),
                                         QColor(0x40, 0xa0, 0xff));
        const QPalette second = testTheme(QColor(0xf0, 0xf0, 0xe0), QColor(0xe0, 0xe0, 0xd0), QColor(0xff, 0xff, 0xf8),
                                          QColor(0x00, 0x30, 0x90));
        QApplication::setPalette(first);

        QQmlEngine engine;
        velomira::ridudegui::prepareQmlEngine(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport velomira\n" + qml, QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QObject* child = root->findChild<QObject*>(QStringLiteral("child"));
        QVERIFY(child);

        const auto follows = [&](const QPalette& theme) {
            const QColor window = theme.color(QPalette::Active, QPalette::Window);
            return paletteRole(root.get(), "window") == window
                   && paletteRole(root.get(), "window", "inactive") == window
                   && paletteRole(root.get(), "button", "inactive") == theme.color(QPalette::Active, QPalette::Button)
                   && paletteRole(root.get(), "link") == ThemeColors().link()
                   && (!shades || paletteRole(root.get(), "light") == theme.color(QPalette::Active, QPalette::Light));
        };
        QVERIFY(follows(first));
        QCOMPARE(paletteRole(child, "window"), first.color(QPalette::Window));
        QApplication::setPalette(second);
        QTRY_VERIFY(follows(second));
        if (childFollows)
            QCOMPARE(paletteRole(child, "window"), second.color(QPalette::Active, QPalette::Window));
        QApplication::setPalette(before);
    }

    // A failure must read on every theme's windows, light or dark.
    void errorReadsOnEveryTheme()
    {
        const QPalette before = QApplication::palette();
        ThemeColors colors;
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            QApplication::setPalette(palette);
            const double ratio = velomira::test::contrastRatio(colors.error(), palette.color(QPalette::Window));
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(theme.id)).arg(ratio)));
        }
        QApplication::setPalette(before);
    }

    // Links, visited or not, read on every theme's window, base and alternate
    // base colours;
    // a theme's own link colour that already reads is kept as it is.
    void linkColoursReadOnEveryTheme()
    {
        const QPalette before = QApplication::palette();
        ThemeColors colors;
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            QApplication::setPalette(palette);
            const QString id = QString::fromLatin1(theme.id);
            bool linkReads = true;
            for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
                linkReads = linkReads && velomira::test::contrastRatio(palette.color(QPalette::Link),
                                                                       palette.color(ground)) >= 4.5;
                const QColor behind = palette.color(ground);
                for (const QColor& link : {colors.link(), colors.linkVisited()}) {
                    const double ratio = velomira::test::contrastRatio(link, behind);
                    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3: %4")
                                                          .arg(id, link.name(), behind.name())
                                                          .arg(ratio)));
                }
            }
            QVERIFY2(colors.linkVisited() != colors.link(), qPrintable(id));
            QCOMPARE(colors.brightText(), palette.color(QPalette::BrightText));
            if (linkReads)
                QCOMPARE(colors.link(), palette.color(QPalette::Link));
        }
        QApplication::setPalette(before);
    }

    // The secondary texts and the accent as text read with room (5.5:1) on
    // every theme's window, base and alternate base colours, so that they
    // still read on the cards and tints a shade off them; the faint one is
    // no darker than the muted one, and both stay fainter than the text.
    void secondaryTextsReadOnEveryTheme()
    {
        const QPalette before = QApplication::palette();
        ThemeColors colors;
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            QApplication::setPalette(palette);
            const QString id = QString::fromLatin1(theme.id);
            const QColor window = palette.color(QPalette::Window);
            for (const QColor& text : {colors.mutedText(), colors.faintText(), colors.accentText()})
                for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
                    const double ratio = velomira::test::contrastRatio(text, palette.color(ground));
                    QVERIFY2(ratio >= 5.5, qPrintable(QStringLiteral("%1: %2 on %3: %4")
                                                          .arg(id, text.name(), palette.color(ground).name())
                                                          .arg(ratio)));
                }
            const double text = velomira::test::contrastRatio(palette.color(QPalette::WindowText), window);
            const double muted = velomira::test::contrastRatio(colors.mutedText(), window);
            const double faint = velomira::test::contrastRatio(colors.faintText(), window);
            QVERIFY2(faint <= muted && muted < text,
                     qPrintable(QStringLiteral("%1: %2 %3 %4").arg(id).arg(faint).arg(muted).arg(text)));
        }
        QApplication::setPalette(before);
    }

    // Every theme has each tint, from the faintest to the strongest, as its
    // own text laid over the page, and tells when a switch changes them; the
    // type scale rises from its smallest size through the application's font.
    void tokensInEveryTheme()
    {
        const QPalette before = QApplication::palette();
        ThemeColors colors;
        QSignalSpy changed(&colors, &ThemeColors::changed);
        const char* tints[] = {"zebra", "surface", "hover",          "fill",    "divider",      "chartBar", "fillHover",
                               "track", "pressed", "chartBarStrong", "outline", "disabledText", "bodyText", "ink"};
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            const int changes = changed.count();
            QApplication::setPalette(palette);
            const QString id = QString::fromLatin1(theme.id);
            QVERIFY2(changed.count() > changes, qPrintable(id));
            const QColor text = palette.color(QPalette::WindowText);
            double alpha = 0.0;
            for (const char* name : tints) {
                const QColor tint = colors.property(name).value<QColor>();
                QVERIFY2(
                    tint.rgb() == text.rgb() && tint.alphaF() > alpha,
                    qPrintable(QStringLiteral("%1: %2 %3").arg(id, QLatin1String(name), tint.name(QColor::HexArgb))));
                alpha = tint.alphaF();
            }
            // The dim layer under a modal sheet: black, deeper on a dark theme.
            const QColor scrim = colors.modalScrim();
            QVERIFY2(scrim.rgb() == QColor(Qt::black).rgb()
                         && (scrim.alphaF() > 0.5f) == (palette.color(QPalette::Window).lightnessF() < 0.5),
                     qPrintable(QStringLiteral("%1: %2").arg(id, scrim.name(QColor::HexArgb))));
        }
        QApplication::setPalette(before);
        const QMetaObject* type = colors.metaObject();
        qreal size = 0.0;
        int sizes = 0;
        for (int i = type->propertyOffset(); i < type->propertyCount(); ++i) {
            const QMetaProperty property = type->property(i);
            if (!QByteArray(property.name()).startsWith("font"))
                continue;
            const qreal next = property.read(&colors).toReal();
            QVERIFY2(next > size, property.name());
            size = next;
            ++sizes;
        }
        QVERIFY(sizes > 5);
        QCOMPARE(colors.property("fontBody").toReal(), QGuiApplication::font().pointSizeF());
    }

    // The grounds that carry texts of their own: white on a past status's
    // dark ground, over the light logo panel as over every theme's page; the
    // window's text on a profile drawn in the window's quiet tone, which still
    // stands off the window.
    void groundsCarryTheirTextsOnEveryTheme()
    {
        const QPalette before = QApplication::palette();
        ThemeColors colors;
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            QApplication::setPalette(palette);
            const QString id = QString::fromLatin1(theme.id);
            const QColor window = palette.color(QPalette::Window);
            for (const QColor& ground :
                 {QColor(Qt::white), QColor(0xf0, 0xf4, 0xf8), window, palette.color(QPalette::Base)}) {
                const double ratio =
                    velomira::test::contrastRatio(Qt::white, velomira::test::blend(colors.neutralFill(), ground));
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: on %2: %3").arg(id, ground.name()).arg(ratio)));
            }
            const QColor tone = colors.profileTone();
            QCOMPARE(tone.alpha(), 255);
            QVERIFY2(tone.rgb() != window.rgb(), qPrintable(id));
            const double ratio = velomira::test::contrastRatio(palette.color(QPalette::WindowText), tone);
            QVERIFY2(ratio >= 4.5,
                     qPrintable(QStringLiteral("%1: %2 under the text: %3").arg(id, tone.name()).arg(ratio)));
        }
        QApplication::setPalette(before);
    }

    // White text reads on the deep green that replaces the bright one under
    // it, and on every category's fill; yellow and orange keep their hue,
    // deepened; a colour that already carries white stays as it is.
    void fillUnderText_data()
    {
        QTest::addColumn<QColor>("given");
        QTest::addColumn<bool>("kept");
        QTest::newRow("easy green") << QColor(0x2f, 0xb3, 0x44) << false;
        QTest::newRow("moderate yellow") << QColor(0xf6, 0xad, 0x00) << false;
        QTest::newRow("hard orange") << QColor(0xf7, 0x67, 0x07) << false;
        QTest::newRow("light gold") << QColor(0xff, 0xd7, 0x00) << false;
        QTest::newRow("very hard red") << QColor(0xe6, 0x3f, 0x3f) << false;
        QTest::newRow("extreme purple") << QColor(0x7c, 0x3a, 0xed) << true;
        QTest::newRow("blue") << QColor(0x20, 0x6b, 0xc4) << true;
        QTest::newRow("deep green") << QColor(0x1f, 0x7a, 0x30) << true;
        QTest::newRow("white") << QColor(Qt::white) << false;
    }
    void fillUnderText()
    {
        QFETCH(QColor, given);
        QFETCH(bool, kept);
        ThemeColors colors;
        const QColor fill = colors.fillUnderText(given);
        QVERIFY2(velomira::test::contrastRatio(Qt::white, fill) >= 4.5, qPrintable(fill.name()));
        if (kept)
            QCOMPARE(fill, given);
        else if (given.hslSaturationF() > 0.1)
            QVERIFY2(std::abs(fill.hslHueF() - given.hslHueF()) < 0.02, qPrintable(fill.name()));
        QCOMPARE(colors.fillUnderText(ThemeColors::success()), ThemeColors::successFill());
    }

    // A text colour the service gives with its fill is kept where it reads,
    // else the darker or the lighter ink takes its place.
    void inkOnAGivenFill_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("preferred");
        QTest::addColumn<bool>("kept");
        QTest::newRow("white on gold") << QColor(0xfa, 0xb0, 0x05) << QColor(Qt::white) << false;
        QTest::newRow("brown on gold") << QColor(0xff, 0xd7, 0x00) << QColor(0x5a, 0x4a, 0x00) << true;
        QTest::newRow("white on orangered") << QColor(0xff, 0x45, 0x00) << QColor(Qt::white) << false;
        QTest::newRow("white on purple") << QColor(0x93, 0x70, 0xdb) << QColor(Qt::white) << false;
        QTest::newRow("white on navy") << QColor(0x1f, 0x4e, 0x79) << QColor(Qt::white) << true;
        QTest::newRow("grey on black") << QColor(Qt::black) << QColor(0x44, 0x44, 0x44) << false;
    }
    void inkOnAGivenFill()
    {
        QFETCH(QColor, fill);
        QFETCH(QColor, preferred);
        QFETCH(bool, kept);
        const QColor ink = ThemeColors().inkOn(fill, preferred);
        QVERIFY2(velomira::test::contrastRatio(ink, fill) >= 4.5, qPrintable(ink.name()));
        QCOMPARE(ink == preferred, kept);
    }

    // Green text and a category's colour as text read with room to spare on
    // every theme's grounds; a colour that already reads is kept.
    void readableOnEveryTheme()
    {
        const QPalette before = QApplication::palette();
        ThemeColors colors;
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            QApplication::setPalette(palette);
            for (const QColor& given : {ThemeColors::success(), QColor(0xf7, 0x67, 0x07), QColor(0xff, 0xff, 0x00)}) {
                const QColor text = colors.readable(given);
                for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
                    const double ratio = velomira::test::contrastRatio(text, palette.color(ground));
                    QVERIFY2(ratio >= 5.5, qPrintable(QStringLiteral("%1: %2 as %3: %4")
                                                          .arg(QString::fromLatin1(theme.id), given.name(), text.name())
                                                          .arg(ratio)));
                }
            }
            QCOMPARE(colors.successText(), colors.readable(ThemeColors::success()));
        }
        QApplication::setPalette(before);
        // On a dark window the bright green already reads.
        QPalette dark = before;
        for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::AlternateBase})
            dark.setColor(ground, QColor(0x1a, 0x1b, 0x1e));
        QApplication::setPalette(dark);
        QCOMPARE(colors.readable(ThemeColors::success()), ThemeColors::success());
        QApplication::setPalette(before);
    }

    // A tag's, a badge's or a day ring's text reads on its own see-through
    // chip of the tint, laid over every theme's grounds and the cards a shade
    // off them, on the page or on a tinted row, and stays of its tint's colour.
    void readableOnAChip_data()
    {
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("done green") << ThemeColors::success() << true;
        QTest::newRow("key orange") << QColor(0xf7, 0x67, 0x07) << true;
        QTest::newRow("recovery blue") << QColor(0x42, 0x99, 0xe1) << true;
        QTest::newRow("test purple") << QColor(0xae, 0x3e, 0xc9) << true;
        QTest::newRow("missed red") << QColor(0xe5, 0x48, 0x4d) << true;
        QTest::newRow("grey") << QColor(0x9a, 0x9a, 0xa0) << false;
    }
    void readableOnAChip()
    {
        QFETCH(QColor, tint);
        QFETCH(bool, coloured);
        const QPalette before = QApplication::palette();
        ThemeColors colors;
        const auto over = [](const QColor& ground, const QColor& chip) {
            const double a = chip.alphaF();
            return QColor::fromRgbF(float(ground.redF() + (chip.redF() - ground.redF()) * a),
                                    float(ground.greenF() + (chip.greenF() - ground.greenF()) * a),
                                    float(ground.blueF() + (chip.blueF() - ground.blueF()) * a));
        };
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            QApplication::setPalette(palette);
            const QColor shade = palette.color(QPalette::WindowText);
            // On the page, and on today's row, tinted in the accent.
            QColor today = palette.color(QPalette::Highlight);
            today.setAlphaF(0.12f);
            for (const QColor& row : {QColor(Qt::transparent), today})
                for (const double opacity : {0.12, 0.16, 0.2}) {
                    QColor chip = tint;
                    chip.setAlphaF(float(opacity));
                    const QColor text = colors.readableOn(tint, chip, row);
                    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase})
                        for (const QColor& ground :
                             {palette.color(role),
                              over(palette.color(role),
                                   QColor::fromRgbF(shade.redF(), shade.greenF(), shade.blueF(), 0.125f))}) {
                            const QColor behind = over(over(ground, row), chip);
                            const double ratio = velomira::test::contrastRatio(text, behind);
                            QVERIFY2(ratio >= 4.5,
                                     qPrintable(QStringLiteral("%1: %2 on %3: %4")
                                                    .arg(QString::fromLatin1(theme.id), text.name(), behind.name())
                                                    .arg(ratio)));
                        }
                    // On the page not white or grey, and of the tint's hue; a
                    // bright row under the chip may leave room only for a pale tint.
                    if (coloured && row.alpha() == 0)
                        QVERIFY2(text.hsvSaturationF() > 0.15 && std::abs(text.hsvHueF() - tint.hsvHueF()) < 0.03,
                                 qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(theme.id), text.name())));
                }
        }
        QApplication::setPalette(before);
    }

    // A status's own green or red, set inline in its words, reads in every
    // theme; the words around it and a background colour are left alone.
    void readableSpans_data()
    {
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<QString>("colour");
        for (const auto& theme : velomira::config::availableThemes())
            for (const char* colour : {"#3a8a3a", "#a83a3a"})
                QTest::newRow((theme.id + ' ' + colour).constData()) << theme.id << QString::fromLatin1(colour);
    }

    void readableSpans()
    {
        QFETCH(QByteArray, theme);
        QFETCH(QString, colour);
        const QPalette before = QApplication::palette();
        velomira::config::applyTheme(*qApp, theme);
        const QString html = QStringLiteral("<html><body><span style=\"color:%1;\">Connection OK.</span> Rides "
                                            "<span style=\"background-color:#ffffff\">go</span>.</body></html>")
                                 .arg(colour);
        const QString shown = ThemeColors().readableSpans(html);
        static const QRegularExpression span(
            QStringLiteral("<span style=\"color:(#[0-9a-f]{6});\">Connection OK.</span> "
                           "Rides <span style=\"background-color:#ffffff\">go</span>"));
        const QRegularExpressionMatch match = span.match(shown);
        QVERIFY2(match.hasMatch(), qPrintable(shown));
        const QPalette palette = QApplication::palette();
        for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
            const double ratio = velomira::test::contrastRatio(QColor(match.captured(1)), palette.color(ground));
            QVERIFY2(
                ratio >= 4.5,
                qPrintable(
                    QStringLiteral("%1 on %2: %3:1").arg(match.captured(1), palette.color(ground).name()).arg(ratio)));
        }
        QApplication::setPalette(before);
    }

    // A notice's mark is the accent unless the accent would read as a
    // warning or a failure; never the red of one.
    void informationIsNoAlarm_data()
    {
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<bool>("accent");
        QTest::newRow("light: its blue") << QByteArray("light") << true;
        QTest::newRow("dark slate: its teal") << QByteArray("dark_slate") << true;
        QTest::newRow("adrenaline: its red") << QByteArray("adrenaline") << false;
        QTest::newRow("dark carbon: its orange") << QByteArray("dark_carbon") << false;
        QTest::newRow("sunrise: its orange") << QByteArray("sunrise") << false;
    }

    void informationIsNoAlarm()
    {
        QFETCH(QByteArray, theme);
        QFETCH(bool, accent);
        const QPalette before = QApplication::palette();
        velomira::config::applyTheme(*qApp, theme);
        const QColor information = ThemeColors().information();
        QCOMPARE(information == QApplication::palette().color(QPalette::Highlight), accent);
        const int hue = information.hslHue();
        QVERIFY2(hue > 50 && hue < 330, qPrintable(information.name()));
        QApplication::setPalette(before);
    }

    void websiteLinks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString base = VelomiraWebsite().url();
        QTest::newRow("empty") << QString() << base;
        QTest::newRow("news") << "/news" << base + "/news";
        QTest::newRow("no leading slash") << "news" << base + "/news";
        QTest::newRow("query and fragment") << "/ride/7?tab=map#top" << base + "/ride/7?tab=map#top";
        QTest::newRow("space encoded") << "/a b" << base + "/a%20b";
        QTest::newRow("other host") << "//evil.example/x" << base + "/evil.example/x";
        QTest::newRow("at sign") << "@evil.example/x" << base + "/@evil.example/x";
    }

    void websiteLinks()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QString link = VelomiraWebsite().link(path);
        QCOMPARE(link, expected);
        // Whatever the path holds, the link stays on the website's host.
        QCOMPARE(QUrl(link).host(), QUrl(VelomiraWebsite().url()).host());
    }
};

QTEST_MAIN(TstThemeColors)
#include "tst_themecolors.moc"
