/*
 * Checks the colours, font sizes, text helpers and website links that QML screens take from
 * ThemeColors, ThemePalette and VelomiraWebsite, by putting a theme on the application and
 * measuring what comes back. Many tests come as a pair: a _data slot fills rows and the slot of
 * the same name runs once per row. The application palette is the state they share, so a test that
 * changes it saves it first and puts it back. kRoleRows holds the expected value of each colour
 * role; rolesWithoutRow and roleMismatch compare it with a meta-object and a live object, and
 * PlantedRoles proves that both can fail. Other tests build small QML scenes and read palette
 * properties or drawn pixels.
 */
#include "config/themes.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/controls/themecolors.h"
#include "tests/support/layout/layoutcheck.h"

#include <QApplication>
#include <QMetaProperty>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

#include <cmath>

using velomira::ridudegui::ThemeColors;
using velomira::ridudegui::VelomiraWebsite;

namespace {

// A role of an item's, window's or popup's palette, as QML reads it: the
// current group's, or the group named (e.g. "inactive").
QColor paletteRole(QObject* owner, const char* role, const char* group = nullptr)
{
    // The palette is reached through the property system as a plain QObject, so no private Qt
    // Quick type is needed here. A property that is absent or holds something else gives a null
    // pointer, and the function then returns an invalid colour, which equals no theme colour and
    // fails the caller's comparison instead of crashing it.
    QObject* palette = owner->property("palette").value<QObject*>();
    // A group such as "inactive" is an object of its own below the palette, with the same role
    // properties, so the last statement reads a role from either in the same way.
    if (palette && group)
        palette = palette->property(group).value<QObject*>();
    return palette ? palette->property(role).value<QColor>() : QColor();
}

// A theme whose window loses its colours when it loses the focus, as no
// real theme does: the copied roles must keep the active ones.
QPalette testTheme(const QColor& window, const QColor& button, const QColor& light, const QColor& link)
{
    // Starts from the palette in force, so the roles that are not set here, the texts and the
    // highlight among them, keep usable values.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Light, light);
    palette.setColor(QPalette::Link, link);
    // setColor without a group, as above, writes the role into all three groups, so these two
    // calls have to come after it or they would be overwritten. The callers pass no magenta: a
    // role copied from the inactive group instead of the active one shows up as a plain mismatch.
    palette.setColor(QPalette::Inactive, QPalette::Window, Qt::magenta);
    palette.setColor(QPalette::Inactive, QPalette::Button, Qt::magenta);
    return palette;
}

// How a role is checked, in a light theme and a dark one: the window's text
// or the accent laid over the page at an alpha (the strength its screen is
// drawn with); the window's colour with its text laid over it at a share,
// opaque; or its value as given, the same in every theme or one per theme
// (the named colours, and the colours the theme works out to read, whose
// contrast the tests below check in every theme).
enum class Kind { Text, Accent, OverWindow, Given };

// Which pair of fields counts depends on the kind. Text, Accent and OverWindow read the two
// shares, from 0 to 1, and leave the strings null; Given reads the two strings and leaves the
// shares at 0.
struct RoleRow
{
    const char* role;
    Kind kind;
    double onLight = 0;
    double onDark = 0;
    // The alpha comes first, as QColor parses eight digits: "#1f206bc4" is 206bc4 at alpha 0x1f,
    // the same colour as QColor(0x20, 0x6b, 0xc4, 31).
    const char* givenLight = nullptr; // #AARRGGBB
    const char* givenDark = nullptr;
};

// Leaving out the second value means that the role is the same in both themes: given("gold",
// "#fff5c542") puts that string in givenLight and givenDark alike, so roleMismatch can pick by
// theme without a special case.
constexpr RoleRow given(const char* role, const char* onLight, const char* onDark = nullptr)
{
    return {role, Kind::Given, 0, 0, onLight, onDark ? onDark : onLight};
}

// One row for each colour role of ThemeColors.
const RoleRow kRoleRows[] = {
    {"surface", Kind::Text, 0.045, 0.045},
    {"surface2", Kind::Text, 0.08, 0.08},
    {"surface3", Kind::Text, 0.13, 0.13},
    {"hairline", Kind::Text, 0.09, 0.09},
    {"accentSoft", Kind::Accent, 0.16, 0.16},
    {"rowStripe", Kind::Text, 0.03, 0.03},
    {"rowHover", Kind::Text, 0.06, 0.06},
    {"dropdownRowHover", Kind::Text, 0.07, 0.07},
    {"summaryCard", Kind::Text, 0.035, 0.04},
    {"tile", Kind::Text, 0.05, 0.05},
    {"readoutTile", Kind::Text, 0.06, 0.06},
    {"rideCardHover", Kind::Text, 0.065, 0.065},
    {"cardHover", Kind::Text, 0.07, 0.07},
    {"buttonPressed", Kind::Text, 0.18, 0.18},
    {"buttonDisabled", Kind::Text, 0.04, 0.04},
    {"filterChipHover", Kind::Text, 0.12, 0.12},
    {"field", Kind::Text, 0.07, 0.07},
    {"fieldHover", Kind::Text, 0.09, 0.09},
    {"fieldFocus", Kind::Text, 0.10, 0.10},
    {"textArea", Kind::Text, 0.06, 0.06},
    {"dropdownHover", Kind::Text, 0.11, 0.11},
    {"dropdownOpen", Kind::Text, 0.14, 0.14},
    {"indicator", Kind::Text, 0.07, 0.07},
    {"indicatorRing", Kind::Text, 0.35, 0.35},
    {"switchTrack", Kind::Text, 0.22, 0.22},
    {"switchTrackHover", Kind::Text, 0.30, 0.30},
    {"segmentTrack", Kind::Text, 0.08, 0.06},
    {"rangeGroove", Kind::Text, 0.16, 0.16},
    {"glyphButtonHover", Kind::Text, 0.10, 0.10},
    {"glyphButtonPressed", Kind::Text, 0.16, 0.16},
    {"glyph", Kind::Text, 0.75, 0.75},
    {"glyphDisabled", Kind::Text, 0.22, 0.22},
    {"stepGlyphAtBound", Kind::Text, 0.25, 0.25},
    {"rule", Kind::Text, 0.10, 0.10},
    {"tipBorder", Kind::Text, 0.14, 0.14},
    {"progressTrack", Kind::Text, 0.12, 0.12},
    {"barTrack", Kind::Text, 0.10, 0.10},
    {"zoneTrack", Kind::Text, 0.07, 0.07},
    {"mark", Kind::Text, 0.7, 0.7},
    {"infoMark", Kind::Text, 0.6, 0.6},
    {"busyRing", Kind::Text, 0.14, 0.14},
    {"dayRing", Kind::Text, 0.2, 0.2},
    {"avatarDisc", Kind::Text, 0.25, 0.25},
    {"loadBar", Kind::Text, 0.11, 0.11},
    {"loadBarHeavy", Kind::Text, 0.24, 0.24},
    {"ftpLine", Kind::Text, 0.55, 0.55},
    {"dropdownChevron", Kind::Text, 0.55, 0.55},
    {"challengeOrderRing", Kind::Text, 0.18, 0.18},
    {"bodyText", Kind::Text, 0.82, 0.82},
    {"valueText", Kind::Text, 0.85, 0.85},
    {"disabledLabel", Kind::Text, 0.4, 0.4},
    {"quietDisabledLabel", Kind::Text, 0.45, 0.45},
    {"tabDisabledLabel", Kind::Text, 0.28, 0.28},
    {"ink", Kind::Text, 1.0, 1.0},
    {"navSelected", Kind::Accent, 0.18, 0.18},
    {"workoutsAccentSoft", Kind::Accent, 0.14, 0.14},
    {"rideCardSelected", Kind::Accent, 0.12, 0.16},
    {"accentNote", Kind::Accent, 0.12, 0.12},
    {"ownRow", Kind::Accent, 0.10, 0.10},
    {"leaderboardOwnRow", Kind::Accent, 0.22, 0.22},
    {"accentBorder", Kind::Accent, 0.6, 0.6},
    {"focusRing", Kind::Accent, 0.5, 0.5},
    {"categoryChipBorder", Kind::Accent, 0.55, 0.55},
    {"optionBorder", Kind::Accent, 0.7, 0.7},
    {"selectedRowBorder", Kind::Accent, 0.75, 0.75},
    {"selectedRowBorderIdle", Kind::Accent, 0.4, 0.4},
    {"menuPanel", Kind::OverWindow, 0.06, 0.06},
    {"popoverPanel", Kind::OverWindow, 0.07, 0.07},
    {"tipPanel", Kind::OverWindow, 0.08, 0.08},
    given("link", "#ff176abd", "#ff00c9a7"),
    given("linkVisited", "#ff184f85", "#ff51d4c3"),
    given("brightText", "#ffdc1e1e", "#ffcc4488"),
    given("pictureEdge", "#24ffffff"),
    given("pictureTag", "#9e080a0f"),
    given("successFillHover", "#ff1c6f2c"),
    given("successFillPressed", "#ff196226"),
    given("challengeRideDone", "#ffd1e7dd", "#382fb344"),
    given("challengeRideDoneHover", "#ffc0dfcf", "#522fb344"),
    given("challengeOrderDiscDone", "#382fb344"),
    given("challengeLink", "#ff206bc4", "#ff6aa8f0"),
    given("challengeLinkHover", "#1f206bc4", "#1f6aa8f0"),
    given("challengeLinkPressed", "#40206bc4", "#406aa8f0"),
    given("mapLabel", "#ff333333"),
    given("mapLabelGround", "#b0ffffff"),
    given("mapRoute", "#cce61f1f"),
    given("googleBlue", "#ff4285f4"),
    given("googleBluePressed", "#ff1a5ed0"),
    given("stravaOrange", "#fffc4c02"),
    given("trainingPeaksBlue", "#ff1f4e79"),
    given("accentText", "#ff13579b", "#ff2dd2b6"),
    given("mutedText", "#ff565658", "#ffbbbbc6"),
    given("faintText", "#ff565658", "#ffbbbbc3"),
    given("error", "#ffa32121", "#ffffa49d"),
    given("information", "#ff1976d2", "#ff00c9a7"),
    given("success", "#ff2fb344"),
    given("successFill", "#ff1f7a30"),
    given("successText", "#ff1c6b29", "#ff4ebe60"),
    given("warningText", "#ff6c4a11", "#ffefce97"),
    given("errorText", "#ff8d211f", "#ffefb8b6"),
    given("gold", "#fff5c542"),
    given("goldText", "#ff785707", "#fff5c542"),
    given("runRow", "#1f338ce6"),
    given("runRowHover", "#2e338ce6"),
    given("runRowAlt", "#1f33b859"),
    given("runRowAltHover", "#2e33b859"),
    given("picturePlaceholder", "#26808080"),
    given("challengeCardHover", "#fff4f4f4", "#ff2d2d44"),
    given("switchTrackOnPressed", "#ff176bbf", "#ff00b798"),
    given("switchKnobEdge", "#14000000"),
    given("knobPressed", "#ffcfcfd1", "#ff282840"),
    given("swatchEdge", "#40000000"),
    given("accentHover", "#ff1b7fe3", "#ff00d9b4"),
    given("accentPressed", "#ff1667b7", "#ff00af91"),
    given("buttonHover", "#ffffffff", "#ff353555"),
    given("informationWash", "#291976d2", "#2900c9a7"),
    given("warningWash", "#29e0a33b"),
    given("errorWash", "#29d64541"),
    given("successNote", "#1f1c6b29", "#1f4ebe60"),
    given("successNoteBorder", "#801c6b29", "#804ebe60"),
    given("errorNote", "#1fa32121", "#1fffa49d"),
    given("errorNoteBorder", "#80a32121", "#80ffa49d"),
    given("warningNote", "#24f5b300"),
    given("pendingNote", "#24ffb32e"),
    given("awardWash", "#1af5c542"),
    given("awardLine", "#66f5c542"),
    given("badgeWash", "#33f5c542", "#29f5c542"),
    given("veil", "#ccf5f5f7", "#cc1c1c28"),
    given("labelVeil", "#d9f5f5f7", "#d91c1c28"),
    given("windowClear", "#00f5f5f7", "#001c1c28"),
    given("neutralFill", "#9e000000"),
    given("profileRange", "#ffa3c8ed", "#ff156566"),
    given("modalScrim", "#66000000", "#99000000"),
    given("pictureVeil", "#8c080a12"),
    given("pictureVeilDeep", "#db080a12"),
    given("pictureVeilClear", "#00080a12"),
    given("pictureRim", "#99000000"),
    given("pictureSeparator", "#30ffffff"),
};

// The colour roles a meta-object declares that have no row.
QStringList rolesWithoutRow(const QMetaObject& meta)
{
    // Walks from property 0, so inherited properties count as well. For PlantedRoles that takes in
    // the roles of ThemeColors, and rowHover is met twice, once for each class that declares it;
    // it has a row, so neither is reported.
    QStringList missing;
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        // The type decides what is a role: any QColor property needs a row, while objectName and
        // the numeric font sizes pass by. A new colour property is therefore covered without being
        // registered anywhere but in kRoleRows.
        if (property.metaType().id() != QMetaType::QColor)
            continue;
        // The names are compared by content with qstrcmp, since the table and the meta-object hold
        // separate character arrays and their pointers say nothing.
        const auto row = std::find_if(std::begin(kRoleRows), std::end(kRoleRows),
                                      [&](const RoleRow& r) { return qstrcmp(r.role, property.name()) == 0; });
        if (row == std::end(kRoleRows))
            missing << QString::fromLatin1(property.name());
    }
    return missing;
}

// What is wrong with a role's value on the light theme and the dark one, or
// nothing; the palette is the one before, whatever the outcome.
QString roleMismatch(QObject& colors, const RoleRow& row)
{
    const QPalette before = QApplication::palette();
    // Runs on the way out, after the message is built, so a caller can go through row after row on
    // one object and find the palette unchanged; rowChecksFindOnlyWhatIsWrong asserts this for
    // each row.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    // Collects the mismatches of both themes instead of stopping at the first, so one failure
    // message shows whether a role is wrong everywhere or on one theme only. An empty string means
    // that the row holds.
    QString wrong;
    for (const QByteArray& theme : {QByteArray("light"), QByteArray("dark_slate")}) {
        const bool dark = theme != "light";
        // The theme has to be applied before the role is read, as the roles are worked out from
        // the application's palette. The expected value is then taken from QApplication::palette()
        // too, so that both sides start from the palette really in force.
        velomira::config::applyTheme(*qApp, theme);
        const QPalette palette = QApplication::palette();
        // Read by name through the meta-object, as QML does. This also lets a subclass that
        // redeclares a property answer in place of ThemeColors, which PlantedRoles relies on.
        const QColor value = colors.property(row.role).value<QColor>();
        const double alpha = dark ? row.onDark : row.onLight;
        QColor expected;
        bool right = false;
        switch (row.kind) {
        case Kind::Text:
        case Kind::Accent:
            expected = palette.color(row.kind == Kind::Accent ? QPalette::Highlight : QPalette::WindowText);
            expected.setAlphaF(float(alpha));
            // rgb() leaves the alpha out, so the hue has to be exactly the palette's and the
            // strength is judged apart. QColor keeps 16 bits of alpha: 0.045 is stored as 2949 of
            // 65535, or 0.044999, well inside the 0.0005 allowed. The same tint rounded to eight
            // bits, 11 of 255, would read 0.0431 and fail.
            right = value.rgb() == expected.rgb() && std::abs(value.alphaF() - alpha) < 0.0005;
            break;
        case Kind::OverWindow: {
            // Mixes each channel by itself, from the window towards the text. With a window
            // channel of 40 and a text channel of 240, a share of 0.06 gives 40 + 200 × 0.06 = 52.
            const QColor window = palette.color(QPalette::Window);
            const QColor text = palette.color(QPalette::WindowText);
            expected = QColor::fromRgbF(float(window.redF() + (text.redF() - window.redF()) * alpha),
                                        float(window.greenF() + (text.greenF() - window.greenF()) * alpha),
                                        float(window.blueF() + (text.blueF() - window.blueF()) * alpha));
            // Full opacity is part of the rule, as a panel must hide what lies beneath it. One
            // step per channel is allowed because the mix ends on fractions that two calculations
            // may round differently.
            right = value.alpha() == 255 && std::abs(value.red() - expected.red()) <= 1
                    && std::abs(value.green() - expected.green()) <= 1 && std::abs(value.blue() - expected.blue()) <= 1;
            break;
        }
        case Kind::Given:
            expected = QColor(QLatin1String(dark ? row.givenDark : row.givenLight));
            // Compares at eight bits per channel, alpha included, as the strings can hold no more.
            // A role defined by fractions still matches: an alpha of 0.62 is 158.1 of 255, the 9e
            // of pictureTag's row.
            right = value.rgba() == expected.rgba();
            break;
        }
        if (!right)
            wrong += QStringLiteral("%1 on %2: %3, not %4; ")
                         .arg(QString::fromLatin1(row.role), QString::fromLatin1(theme), value.name(QColor::HexArgb),
                              expected.name(QColor::HexArgb));
    }
    return wrong;
}

// A ThemeColors with a role of its own that has no row, and one role whose
// value is wrong: the checks of the rows must find both, and only them.
class PlantedRoles : public ThemeColors
{
    Q_OBJECT
    Q_PROPERTY(QColor plantedHover READ plantedHover CONSTANT)
    Q_PROPERTY(QColor rowHover READ wrongRowHover CONSTANT)

public:
    // Its value is not compared with anything; the role is there to be found by name and type in
    // rolesWithoutRow, as no row is called plantedHover.
    static QColor plantedHover() { return QColor(0, 0, 0, 20); }
    // Published under the name rowHover, which ThemeColors has too. A lookup by name begins with
    // the most derived class, so property("rowHover") on a PlantedRoles object reaches this getter
    // and hides the right one.
    QColor wrongRowHover() const
    {
        QColor wrong = ThemeColors::rowHover();
        // The step is small but twenty times the tolerance of roleMismatch: rowHover's 0.06 comes
        // out as 0.07. The colour itself is untouched, so it is the alpha comparison that has to
        // notice.
        wrong.setAlphaF(wrong.alphaF() + 0.01f);
        return wrong;
    }
};

} // namespace

// Qt Test calls each private slot in turn, pairing it with the _data slot of its name if there is
// one. QVERIFY and QCOMPARE return from the function they stand in when they fail, so they are
// used in the slots themselves, while helpers such as roleMismatch hand back a text for the slot
// to judge.
class TstThemeColors : public QObject
{
    Q_OBJECT

private slots:
    // The expected HTML is compared character by character, so each row also pins down what links
    // must leave alone: letter case, quotes, white space and the words around the tag.
    void links_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one anchor") << R"(x <a href="https://e.org">e</a> y)" << QColor(255, 0, 0)
                                    << R"(x <a style="color:#ff0000" href="https://e.org">e</a> y)";
        // The tag is recognised in capitals and keeps them; just the new attribute is written in
        // lower case, straight after the tag's name.
        QTest::newRow("upper case") << R"(<A HREF="u">e</A>)" << QColor(0, 0x80, 0xff)
                                    << R"(<a style="color:#0080ff" HREF="u">e</A>)";
        // The style goes between the tag's name and the white space that follows it. The separator
        // already there, here a tab and in the next row a line break, ends up in front of href
        // instead of being replaced by a space.
        QTest::newRow("tab kept") << "<a\thref=\"u\">" << QColor(1, 2, 3)
                                  << "<a style=\"color:#010203\"\thref=\"u\">";
        QTest::newRow("line break kept") << "<a\nhref=\"u\">" << QColor(1, 2, 3)
                                         << "<a style=\"color:#010203\"\nhref=\"u\">";
        // Three tags that must come back unchanged: an anchor with no attributes, and two tags
        // whose names merely begin with the same letter. A search for "<a" alone would spoil all
        // of them; white space has to follow the letter.
        QTest::newRow("bare anchor and abbr untouched") << "<a>x</a><abbr title=t>y</abbr><area s>"
                                                        << QColor(1, 2, 3)
                                                        << "<a>x</a><abbr title=t>y</abbr><area s>";
        // An existing style is neither merged nor removed. The tag ends up with two style
        // attributes, the new one first, and the rest of its text is as it was.
        QTest::newRow("existing style stays after") << R"(<a style="font-weight:bold" href=u>)"
                                                    << QColor(0, 0, 0)
                                                    << R"(<a style="color:#000000" style="font-weight:bold" href=u>)";
        // The colour is written as #rrggbb: 16, 32 and 48 become 10, 20 and 30, and the alpha of
        // 10 has no place in the result.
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
        // links does not look for a style that it put in itself. The second call sets blue in
        // front of red, so repeated passes make the tag grow instead of replacing the colour.
        const QString once = colors.links("<a href=u>", Qt::red);
        QCOMPARE(colors.links(once, Qt::blue), R"(<a style="color:#0000ff" style="color:#ff0000" href=u>)");
    }

    void linkFollowsApplicationPalette()
    {
        ThemeColors colors;
        // The spy has to be listening before the palette is set, since the signal can be emitted
        // while setPalette is still running.
        QSignalSpy changed(&colors, &ThemeColors::changed);
        const QPalette before = QApplication::palette();
        // A copy with one role changed, so the grounds that the link is read on stay those of the
        // palette in force and the new link colour is the one difference.
        QPalette palette = before;
        palette.setColor(QPalette::Link, QColor(0x12, 0x34, 0x56));
        QApplication::setPalette(palette);
        // Counts first and waits second, because wait() reports only a signal that arrives after
        // it is called. If the signal had already come, waiting alone would run out after the 1000
        // ms and fail the test.
        QVERIFY(changed.count() >= 1 || changed.wait(1000));
        QCOMPARE(colors.link(), QColor(0x12, 0x34, 0x56));
        QApplication::setPalette(before);
    }

    // The roles set through ThemePalette are the theme's active colours, in
    // every colour group, on a page, a window and a popup; the items made
    // inside take them, and all of them follow a switch of theme.
    void themePaletteFollowsTheApplication_data()
    {
        // Each row is a QML root and two switches. shades adds the Light role to the comparison,
        // which makes sense just for the window, as it asks for AllRoles while the others name
        // Controls and Link. childFollows says whether the child's own palette is looked at again
        // after the switch of theme.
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
        // A dark theme and then a light one, with all four colours different between them, so a
        // role that stayed on the first theme cannot pass the second check by chance.
        const QPalette first = testTheme(QColor(0x10, 0x20, 0x30), QColor(0x20, 0x30, 0x40), QColor(0x30, 0x40, 0x50),
                                         QColor(0x40, 0xa0, 0xff));
        const QPalette second = testTheme(QColor(0xf0, 0xf0, 0xe0), QColor(0xe0, 0xe0, 0xd0), QColor(0xff, 0xff, 0xf8),
                                          QColor(0x00, 0x30, 0x90));
        // Set before the QML is made, so the first check shows that the roles are right from
        // creation. The later change to the second theme tests the other path, the update of a
        // living object.
        QApplication::setPalette(first);

        QQmlEngine engine;
        // Comes before setData, which compiles the text and resolves the import of velomira, so
        // that what the call sets up on the engine is already in place.
        velomira::ridudegui::prepareQmlEngine(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport velomira\n" + qml, QUrl());
        // create() hands the object to the caller. Declared after the engine and the component,
        // the pointer is destroyed before them, so the object does not outlive the engine it runs
        // in.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QObject* child = root->findChild<QObject*>(QStringLiteral("child"));
        QVERIFY(child);

        // Everything is measured against the theme's active colours, the inactive group included:
        // testTheme puts magenta there for the window and the button, so a plain copy of the
        // palette would fail. The link is compared with ThemeColors().link() and not with the
        // theme's own role, because ThemeColors may change a link colour that does not read.
        const auto follows = [&](const QPalette& theme) {
            const QColor window = theme.color(QPalette::Active, QPalette::Window);
            return paletteRole(root.get(), "window") == window
                   && paletteRole(root.get(), "window", "inactive") == window
                   && paletteRole(root.get(), "button", "inactive") == theme.color(QPalette::Active, QPalette::Button)
                   && paletteRole(root.get(), "link") == ThemeColors().link()
                   && (!shades || paletteRole(root.get(), "light") == theme.color(QPalette::Active, QPalette::Light));
        };
        QVERIFY(follows(first));
        // Checked for the popup as well, because the child was made after the roles were set; it
        // is a later change that does not reach a popup's items.
        QCOMPARE(paletteRole(child, "window"), first.color(QPalette::Window));
        QApplication::setPalette(second);
        // Retried, as the new palette may reach the object only once events are processed. The
        // child is compared after that with a plain QCOMPARE, when the root is known to have
        // followed.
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
            // error() is asked for anew on each theme, after the palette is set, so the value
            // judged belongs to the window colour it is compared with. The message names the
            // theme's id, as one call of the slot covers all themes.
            const double ratio = velomira::test::contrastRatio(colors.error(), palette.color(QPalette::Window));
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(theme.id)).arg(ratio)));
        }
        QApplication::setPalette(before);
    }

    // The texts of a failure read (4.5:1) on every ground they are shown on,
    // in every theme: the window, base and alternate base colours and the
    // cards and tiles laid over them (a settings card's failed move).
    void errorTextsReadOnTheirGrounds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("over");
        // Two texts on five grounds, the bare one included, make ten rows. Each row is named after
        // its pair, so a failure says at once which text is lost on which layer.
        for (const char* text : {"error", "errorText"})
            for (const char* over : {"", "surface", "tile", "summaryCard", "rowStripe"})
                QTest::addRow("%s over %s", text, *over ? over : "the ground") << QByteArray(text) << QByteArray(over);
    }

    void errorTextsReadOnTheirGrounds()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, over);
        // A role no longer there would read as black and hide the ground.
        QVERIFY2(over.isEmpty() || ThemeColors::staticMetaObject.indexOfProperty(over) >= 0, over.constData());
        const QPalette before = QApplication::palette();
        // QVERIFY2 leaves the slot from inside the loops below when it fails. The guard puts the
        // palette back on that way out as well, so one failing theme does not carry over into the
        // next rows.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        ThemeColors colors;
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            QApplication::setPalette(theme.buildPalette());
            const QPalette palette = QApplication::palette();
            const QColor ink = colors.property(text.constData()).value<QColor>();
            // Without a layer a fully transparent colour is used, so that blending it leaves the
            // ground as it is and the loop below needs no second path.
            const QColor layer =
                over.isEmpty() ? QColor(Qt::transparent) : colors.property(over.constData()).value<QColor>();
            for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
                // The layers are see-through, and a contrast ratio needs two opaque colours. The
                // ground is therefore mixed first, and the text is measured against what is really
                // seen behind it.
                const QColor ground = velomira::test::blend(layer, palette.color(role));
                const double ratio = velomira::test::contrastRatio(ink, ground);
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3: %4")
                                                      .arg(QString::fromLatin1(theme.id), ink.name(), ground.name())
                                                      .arg(ratio)));
            }
        }
    }

    // Colours fixed whatever the theme, or one of two by a light or dark
    // theme, each at the value its screen is drawn with.
    void fixedColoursCarryTheirValues_data()
    {
        QTest::addColumn<QByteArray>("role");
        QTest::addColumn<QColor>("onLight");
        QTest::addColumn<QColor>("onDark");
        // Written as the fractions the picture's tag is drawn with. Of 255 they are 7.65, 10.2,
        // 15.3 and 158.1, which round to 08, 0a, 0f and 9e, the value given for pictureTag in
        // kRoleRows.
        const QColor tag = QColor::fromRgbF(0.03f, 0.04f, 0.06f, 0.62f);
        // 0.184, 0.702 and 0.267 of 255 round to 47, 179 and 68, the green 2fb344, and an alpha of
        // 0.22 to 56, or 38 in hex. Hovering keeps the green and raises the alpha to 0.32, which
        // is 82, or 52 in hex.
        const QColor doneDisc = QColor::fromRgbF(0.184f, 0.702f, 0.267f, 0.22f);
        QTest::newRow("a picture's tag") << QByteArray("pictureTag") << tag << tag;
        QTest::newRow("challenge ride done") << QByteArray("challengeRideDone") << QColor(0xd1, 0xe7, 0xdd) << doneDisc;
        QTest::newRow("challenge ride done, hovered")
            << QByteArray("challengeRideDoneHover") << QColor(0xc0, 0xdf, 0xcf)
            << QColor::fromRgbF(0.184f, 0.702f, 0.267f, 0.32f);
        QTest::newRow("challenge order disc, done") << QByteArray("challengeOrderDiscDone") << doneDisc << doneDisc;
        QTest::newRow("challenge link") << QByteArray("challengeLink") << QColor(0x20, 0x6b, 0xc4)
                                        << QColor(0x6a, 0xa8, 0xf0);
        QTest::newRow("challenge link, hovered")
            << QByteArray("challengeLinkHover") << QColor(0x20, 0x6b, 0xc4, 31) << QColor(0x6a, 0xa8, 0xf0, 31);
        QTest::newRow("challenge link, pressed")
            << QByteArray("challengeLinkPressed") << QColor(0x20, 0x6b, 0xc4, 64) << QColor(0x6a, 0xa8, 0xf0, 64);
        // darker(110) divides the brightness by 1.1 and darker(125) by 1.25. The green channel
        // shows it: 0x7a is 122, which becomes 111 (6f) when hovered and 98 (62) when pressed, as
        // in the rows of kRoleRows.
        QTest::newRow("green button, hovered") << QByteArray("successFillHover") << QColor(0x1f, 0x7a, 0x30).darker(110)
                                               << QColor(0x1f, 0x7a, 0x30).darker(110);
        QTest::newRow("green button, pressed")
            << QByteArray("successFillPressed") << QColor(0x1f, 0x7a, 0x30).darker(125)
            << QColor(0x1f, 0x7a, 0x30).darker(125);
    }

    void fixedColoursCarryTheirValues()
    {
        QFETCH(QByteArray, role);
        QFETCH(QColor, onLight);
        QFETCH(QColor, onDark);
        const QPalette before = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        ThemeColors colors;
        // Ties each theme to its expected colour, so the same checks run for both; a role with one
        // fixed value simply has it twice in its row.
        for (const auto& [theme, expected] :
             {std::pair{QByteArray("light"), onLight}, std::pair{QByteArray("dark_slate"), onDark}}) {
            velomira::config::applyTheme(*qApp, theme);
            const QColor value = colors.property(role.constData()).value<QColor>();
            // One step of an eight-bit channel is 0.0039. A value rounded to the nearest step is
            // at most 0.002 off and passes, while one that is a whole step away does not.
            const auto near = [](float a, float b) { return std::abs(a - b) < 0.003f; };
            QVERIFY2(near(value.redF(), expected.redF()) && near(value.greenF(), expected.greenF())
                         && near(value.blueF(), expected.blueF()) && near(value.alphaF(), expected.alphaF()),
                     qPrintable(QStringLiteral("%1 on %2: %3, not %4")
                                    .arg(QString::fromLatin1(role), QString::fromLatin1(theme),
                                         value.name(QColor::HexArgb), expected.name(QColor::HexArgb))));
        }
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
                // Stays true only if the theme's own link colour reads on all three grounds. One
                // ground where it fails is enough to free link() to return another colour, and
                // then just the ratio is demanded of it.
                linkReads = linkReads && velomira::test::contrastRatio(palette.color(QPalette::Link),
                                                                       palette.color(ground)) >= 4.5;
                const QColor behind = palette.color(ground);
                // Both colours are held to the same ratio on each ground, so a link does not
                // become harder to read once it has been visited.
                for (const QColor& link : {colors.link(), colors.linkVisited()}) {
                    const double ratio = velomira::test::contrastRatio(link, behind);
                    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3: %4")
                                                          .arg(id, link.name(), behind.name())
                                                          .arg(ratio)));
                }
            }
            // Reading well is not enough: the two must also differ, or a visited link could not be
            // told from a new one.
            QVERIFY2(colors.linkVisited() != colors.link(), qPrintable(id));
            // Unlike the links, the bright text is passed on exactly as the theme gives it, with
            // no contrast asked for.
            QCOMPARE(colors.brightText(), palette.color(QPalette::BrightText));
            // Guards against needless changes: where the theme's colour passed on all three
            // grounds, link() has to return exactly that colour and not merely another readable
            // one.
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
            // Three texts on three grounds give nine ratios per theme. The bar is a full point
            // above the 4.5 that the other texts are held to, which is the room left for cards and
            // tints under them.
            for (const QColor& text : {colors.mutedText(), colors.faintText(), colors.accentText()})
                for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
                    const double ratio = velomira::test::contrastRatio(text, palette.color(ground));
                    QVERIFY2(ratio >= 5.5, qPrintable(QStringLiteral("%1: %2 on %3: %4")
                                                          .arg(id, text.name(), palette.color(ground).name())
                                                          .arg(ratio)));
                }
            // Strength is compared as contrast with the window, not as lightness, so one rule
            // serves light and dark themes alike: the stronger text has the higher ratio in both.
            const double text = velomira::test::contrastRatio(palette.color(QPalette::WindowText), window);
            const double muted = velomira::test::contrastRatio(colors.mutedText(), window);
            const double faint = velomira::test::contrastRatio(colors.faintText(), window);
            // Faint and muted may be equal, as they are on the light theme, where both rows of
            // kRoleRows give 565658. Muted has to be strictly weaker than the normal text, or the
            // two levels would look the same.
            QVERIFY2(faint <= muted && muted < text,
                     qPrintable(QStringLiteral("%1: %2 %3 %4").arg(id).arg(faint).arg(muted).arg(text)));
        }
        QApplication::setPalette(before);
    }

    // Every colour role carries its value, on a light theme and a dark one:
    // a tint at the strength its screen is drawn with, a named colour as
    // given. The roles are read from ThemeColors itself, so a role without a
    // row fails here, as does a row without its role; a switch of theme tells.
    void rolesCarryTheirValues_data()
    {
        QTest::addColumn<QByteArray>("role");
        const QMetaObject& meta = ThemeColors::staticMetaObject;
        // Walks the class and not the table, so a newly declared colour gets a test row by itself
        // and then fails in the slot until kRoleRows describes it.
        for (int i = 0; i < meta.propertyCount(); ++i)
            if (meta.property(i).metaType().id() == QMetaType::QColor)
                QTest::newRow(meta.property(i).name()) << QByteArray(meta.property(i).name());
        // The opposite direction: a table row whose name the class does not have. Such rows are
        // added to be failed by the slot's second check; when table and class agree, this loop
        // adds nothing.
        for (const RoleRow& row : kRoleRows)
            if (meta.indexOfProperty(row.role) < 0)
                QTest::addRow("%s (no such role)", row.role) << QByteArray(row.role);
    }

    void rolesCarryTheirValues()
    {
        QFETCH(QByteArray, role);
        // The role is a QByteArray and r.role a C string; their comparison is by content.
        const auto row =
            std::find_if(std::begin(kRoleRows), std::end(kRoleRows), [&](const RoleRow& r) { return role == r.role; });
        // Has to come before the row is used: for a role without one, find_if returns the end of
        // the table, which must not be dereferenced by the call of roleMismatch below.
        QVERIFY2(row != std::end(kRoleRows), qPrintable(QStringLiteral("%1 has no row").arg(role)));
        // property() gives an invalid value for an unknown name, which would show up as a wrong
        // colour. Asking the meta-object first makes the message say that the role itself is
        // absent.
        QVERIFY2(ThemeColors::staticMetaObject.indexOfProperty(role) >= 0,
                 qPrintable(QStringLiteral("%1 is no role of ThemeColors").arg(role)));
        ThemeColors colors;
        QSignalSpy changed(&colors, &ThemeColors::changed);
        const QString wrong = roleMismatch(colors, *row);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // roleMismatch switches to light, to dark_slate and back to the palette before. If that
        // palette is one of the two, one of the three switches changes nothing, so two signals are
        // the number to count on. There is no wait, so they must have come by the time
        // roleMismatch returns.
        QVERIFY(changed.count() >= 2);
    }

    // The checks themselves: a role added without a row is found, and one
    // wrong value fails its own row and no other, each row leaving the
    // palette as it found it.
    void rowChecksFindOnlyWhatIsWrong()
    {
        // The real class must have no gap, and the planted one exactly its one extra role. Without
        // the second check, a rolesWithoutRow that always returned an empty list would pass.
        QCOMPARE(rolesWithoutRow(ThemeColors::staticMetaObject), QStringList());
        QCOMPARE(rolesWithoutRow(PlantedRoles::staticMetaObject), QStringList{QStringLiteral("plantedHover")});

        const QPalette before = QApplication::palette();
        PlantedRoles planted;
        QStringList failing;
        for (const RoleRow& row : kRoleRows) {
            if (!roleMismatch(planted, row).isEmpty())
                failing << QString::fromLatin1(row.role);
            // Looked at after each row and not once at the end, so that the message names the row
            // that left a different palette behind.
            QVERIFY2(QApplication::palette() == before, row.role);
        }
        // Comparing the whole list proves both halves at once: the planted error is caught, and no
        // right value is reported. rowHover appears once although it is wrong on both themes, as
        // roleMismatch joins the two into one text.
        QCOMPARE(failing, QStringList{QStringLiteral("rowHover")});
    }

    // The tints as a rider's window draws them: a control in its state over
    // the window (or over the ground it lies on), its colour read back from
    // the pixels as the share of the text (or the accent) laid over that
    // ground, on a light and a dark theme.
    void tintsAreDrawnAtTheirStrength_data()
    {
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QPointF>("ground");
        QTest::addColumn<bool>("accent");
        QTest::addColumn<double>("alpha");
        // A control to build, the spot to read and the share expected there. The shares are
        // written out here and not taken from ThemeColors, so a control that uses the wrong role
        // fails even when the role itself is right.
        struct Row
        {
            const char* name;
            const char* qml;
            // The item read: an objectName, then ".part" for one of its
            // items (its background), "?flag" for the first with that flag set.
            const char* find;
            // Unless the state is "ink", one single pixel is read here, so the point has to lie
            // where nothing but the tint covers the ground. Moved onto a text, a knob or a border,
            // it would yield that colour's share instead.
            QPointF at; // as a share of the item's size
            const char* state; // "", "hover", "focus", "ink" (a text's strongest pixel)
            // Chooses the colour whose share is measured: the palette's Highlight if set, its
            // WindowText if not.
            bool accent;
            double onLight;
            double onDark;
            // Where the ground under it is read, as a share of its size; none: the window.
            QPointF ground = {};
        };
        // Rows with a ground of their own read it just outside the item, hence shares below 0:
        // {0.5, -0.4} is above the chevron by 0.4 of its height, and {-0.3, 0.5} is left of the
        // disc by 0.3 of its width. The chevron is scaled by 6 and the disabled tab set at 60
        // points so that their thin strokes fill whole pixels. The two information signs share an
        // objectName but differ in strength, 0.6 in a setting's row and 0.7 beside a label.
        const Row rows[] = {
            {"switch off",
             "SettingsSwitch { objectName: 'probe' }",
             "probe.indicator",
             {0.82, 0.5},
             "",
             false,
             0.22,
             0.22},
            {"switch off, hovered",
             "SettingsSwitch { objectName: 'probe' }",
             "probe.indicator",
             {0.82, 0.5},
             "hover",
             false,
             0.30,
             0.30},
            {"dropdown",
             "PrefComboBox { objectName: 'probe'; width: 220; model: ['a'] }",
             "probe.background",
             {0.5, 0.12},
             "",
             false,
             0.08,
             0.08},
            {"dropdown, hovered",
             "PrefComboBox { objectName: 'probe'; width: 220; model: ['a'] }",
             "probe.background",
             {0.5, 0.12},
             "hover",
             false,
             0.11,
             0.11},
            {"dropdown's chevron",
             "PrefComboBox { objectName: 'probe'; width: 220; model: ['a']; scale: 6 }",
             "probe.indicator",
             {},
             "ink",
             false,
             0.55,
             0.55,
             {0.5, -0.4}},
            {"quiet button",
             "SettingsButton { objectName: 'probe'; text: 'x'; width: 140 }",
             "probe.background",
             {0.05, 0.5},
             "",
             false,
             0.08,
             0.08},
            {"quiet button, hovered",
             "SettingsButton { objectName: 'probe'; text: 'x'; width: 140 }",
             "probe.background",
             {0.05, 0.5},
             "hover",
             false,
             0.13,
             0.13},
            {"button, disabled",
             "SettingsButton { objectName: 'probe'; text: 'x'; width: 140; enabled: false }",
             "probe.background",
             {0.05, 0.5},
             "",
             false,
             0.04,
             0.04},
            {"text field",
             "CalmTextField { objectName: 'probe'; width: 200 }",
             "probe.background",
             {0.5, 0.5},
             "",
             false,
             0.07,
             0.07},
            {"text field, hovered",
             "CalmTextField { objectName: 'probe'; width: 200 }",
             "probe.background",
             {0.5, 0.5},
             "hover",
             false,
             0.09,
             0.09},
            {"text field, focused",
             "CalmTextField { objectName: 'probe'; width: 200 }",
             "probe.background",
             {0.5, 0.5},
             "focus",
             false,
             0.10,
             0.10},
            {"progress track",
             "ProgressStrip { objectName: 'probe'; width: 200; progress: 0 }",
             "probe",
             {0.5, 0.5},
             "",
             false,
             0.12,
             0.12},
            {"radio indicator",
             "PrefRadioButton { objectName: 'probe'; text: 'x' }",
             "probe.indicator",
             {0.5, 0.5},
             "",
             false,
             0.07,
             0.07},
            {"segmented track",
             "SettingsSegmented { objectName: 'probe'; options: ['a', 'b'] }",
             "probe",
             {0.005, 0.5},
             "",
             false,
             0.08,
             0.06},
            {"theme menu row, highlighted",
             "ThemeMenuItem { objectName: 'probe'; width: 240; text: 'x'; themeId: 'a'; highlighted: true }",
             "probe.background",
             {0.95, 0.5},
             "",
             false,
             0.08,
             0.08},
            {"range groove",
             "PrefRangeSlider { objectName: 'probe'; width: 200; from: 0; to: 10; second.value: 0 }",
             "probe.background",
             {0.8, 0.5},
             "",
             false,
             0.16,
             0.16},
            {"disabled tab",
             "PageTab { objectName: 'probe'; text: 'MMM'; enabled: false; font.pointSize: 60 }",
             "probe.contentItem",
             {},
             "ink",
             false,
             0.28,
             0.28},
            {"rail's signed-out disc",
             "NavRail { width: 220; height: 700 }",
             "avatarDisc",
             {0.2, 0.5},
             "",
             false,
             0.25,
             0.25,
             {-0.3, 0.5}},
            {"soft button",
             "SoftButton { objectName: 'probe'; text: 'x'; width: 140 }",
             "probe.background",
             {0.05, 0.5},
             "",
             false,
             0.08,
             0.08},
            {"soft button, hovered",
             "SoftButton { objectName: 'probe'; text: 'x'; width: 140 }",
             "probe.background",
             {0.05, 0.5},
             "hover",
             false,
             0.13,
             0.13},
            {"card",
             "CalmCard { objectName: 'probe'; width: 200; height: 100 }",
             "probe",
             {0.5, 0.9},
             "",
             false,
             0.045,
             0.045},
            {"a setting's information sign",
             "SettingsRow { width: 1100; last: true; label: 'Weight \\u24D8'; SettingsSwitch {} }",
             "infoMark",
             {},
             "ink",
             false,
             0.6,
             0.6},
            {"a label's information sign", "InfoLabel { text: 'Weight' }", "infoMark", {}, "ink", false, 0.7, 0.7},
            {"leaderboard's own row",
             "ChallengeView {\n width: 1200; height: 2000\n ch: QtObject {\n"
             " property var challenge: ({ challengeID: 5, name: 'Week', status: 'live' })\n"
             " property var rides: []\n"
             " property var fastest: ({ riders: 2, entries: [{ rank: 1, name: 'Ana', rides: 1, percent: 10 },"
             " { rank: 2, name: 'Me', rides: 1, percent: 10, isYou: true }] })\n"
             " property var distance: ({ entries: [] })\n"
             " property bool detailLoading: false\n"
             " property bool detailFailed: false\n"
             " function closeChallenge() {}\n"
             " function retryChallenge() {}\n } }",
             "boardRow?you",
             {0.995, 0.08},
             "",
             true,
             0.22,
             0.22,
             {0.995, -0.5}},
        };
        // Each control is tested on both themes, with the share that belongs to the theme. A row
        // that names no ground holds a null point, which is passed on as (-1, -1) for the slot to
        // recognise; the top left corner, (0, 0), can for that reason not be asked for as a
        // ground.
        for (const char* theme : {"light", "dark_slate"})
            for (const Row& row : rows)
                QTest::addRow("%s, %s", row.name, theme)
                    << QByteArray(theme) << QString::fromLatin1(row.qml) << QString::fromLatin1(row.find) << row.at
                    << QString::fromLatin1(row.state) << (row.ground.isNull() ? QPointF(-1, -1) : row.ground)
                    << row.accent << (QByteArray(theme) == "light" ? row.onLight : row.onDark);
    }

    void tintsAreDrawnAtTheirStrength()
    {
        QFETCH(QByteArray, theme);
        QFETCH(QString, qml);
        QFETCH(QString, find);
        QFETCH(QPointF, at);
        QFETCH(QString, state);
        QFETCH(QPointF, ground);
        QFETCH(bool, accent);
        QFETCH(double, alpha);
        const QPalette before = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        velomira::config::applyTheme(*qApp, theme);
        // Qt Quick Controls take their default for hoverEnabled from this hint. On a platform that
        // turns it off, the hovered property would stay false and the hover rows would time out.
        QGuiApplication::styleHints()->setUseHoverEffects(true);
        const QPalette palette = QApplication::palette();
        // Not const: this is the colour the share is measured from, and it is replaced further
        // down by a drawn pixel when the row names a ground of its own.
        QColor window = palette.color(QPalette::Window);
        const QColor ink = palette.color(accent ? QPalette::Highlight : QPalette::WindowText);

        QQuickView view;
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        // An empty part of the view shows the theme's window colour, so a tint laid over it mixes
        // with a colour known beforehand.
        view.setColor(window);
        QQmlComponent component(view.engine());
        // The outer item sets the palette roles that the controls inside take over. The inner one
        // starts at 60, 60 and leaves an empty margin, in which the pointer can rest at 20, 20
        // without hovering anything.
        component.setData(("import QtQuick\nimport QtQuick.Controls\nimport velomira\n"
                           "Item { width: 1300; height: 2100; ThemePalette.roles: ThemePalette.Controls\n"
                           "    Item { x: 60; y: 60; width: 1200; height: 2000\n        "
                           + qml + "\n    }\n}\n")
                              .toUtf8(),
                          QUrl());
        // Declared after the view, whose engine it uses, and therefore destroyed before it.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* rootItem = qobject_cast<QQuickItem*>(root.get());
        QVERIFY(rootItem);
        // Places the item in the view's scene without giving up ownership: a parent item decides
        // where something is drawn, and the unique_ptr still deletes it.
        rootItem->setParentItem(view.contentItem());
        // Large enough for the tallest row: the inner item ends at 1260 across and 2060 down, so
        // the 2000 high leaderboard lies wholly within the picture that is grabbed.
        view.resize(1300, 2100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The pointer away from every control, unless the state asks for it.
        QTest::mouseMove(&view, QPoint(20, 20));

        // The item read, once it is laid out and shown.
        const QString name = find.section(QRegularExpression(QStringLiteral("[.?]")), 0, 0);
        const QString part = find.contains(QLatin1Char('.')) ? find.section(QLatin1Char('.'), 1) : QString();
        const QString flag = find.contains(QLatin1Char('?')) ? find.section(QLatin1Char('?'), 1) : QString();
        // Items a list or a repeater makes are found among the drawn items.
        const std::function<QList<QQuickItem*>(QQuickItem*)> drawnItems = [&](QQuickItem* under) {
            // Follows childItems(), the tree that is drawn, and lists each item ahead of its own
            // children. The walk is held in a std::function because it has to call itself by name.
            QList<QQuickItem*> all;
            for (QQuickItem* child : under->childItems())
                all << child << drawnItems(child);
            return all;
        };
        QQuickItem* control = nullptr;
        QQuickItem* item = nullptr;
        // Searches afresh each time it is called, as QTRY_VERIFY2 repeats it until the scene is
        // ready. An item with no width yet is passed over, since the spot to read is a share of
        // its size. The loop does not stop at a match, so among several of the same name the last
        // one drawn is used.
        const auto locate = [&] {
            for (QQuickItem* candidate : drawnItems(rootItem))
                if (candidate->objectName() == name && candidate->isVisible() && candidate->width() > 0
                    && (flag.isEmpty() || candidate->property(qPrintable(flag)).toBool()))
                    control = candidate;
            // Both are kept: hovering and focus are asked of the control, while the pixels are
            // read off the part, such as its background or indicator. A part that is no item
            // leaves item null, and the search goes on.
            item = control && !part.isEmpty() ? control->property(qPrintable(part)).value<QQuickItem*>() : control;
            return item != nullptr;
        };
        QTRY_VERIFY2(locate(), qPrintable(find));
        // Turns the share into a place in the scene, with the item's position and scale counted
        // in: {0.5, 0.5} on an unscaled item of 200 by 100 is the point 100 to the right of and 50
        // below its top left corner.
        const QPointF point = item->mapToScene(QPointF(at.x() * item->width(), at.y() * item->height()));
        if (state == QLatin1String("hover")) {
            QTest::mouseMove(&view, point.toPoint());
            // The grab must not come before the control knows about the pointer, or it would show
            // the colour of its resting state.
            QTRY_VERIFY(control->property("hovered").toBool());
        } else if (state == QLatin1String("focus")) {
            control->forceActiveFocus();
            QTRY_VERIFY(control->hasActiveFocus());
        } else if (state == QLatin1String("ink") && item->property("size").isValid()) {
            // A mark drawn large enough that its strokes cover whole pixels.
            item->setProperty("size", 60);
            // Waits until the new size has reached the item, because the area searched for the
            // strongest pixel is worked out from its width and height after the grab.
            QTRY_VERIFY(item->height() > 60);
        }

        const QImage drawn = view.grabWindow();
        // The picture is in device pixels, the points in scene units. At a ratio of 2 the scene
        // point (100, 50) is the pixel (200, 100), so each lookup below multiplies by this.
        const double scale = drawn.devicePixelRatio();
        // Where the item lies on another tint, the theme's window colour would be the wrong
        // starting point. The colour beside the item is then read from the same picture and used
        // in its place.
        if (ground != QPointF(-1, -1)) {
            const QPointF under = item->mapToScene(QPointF(ground.x() * item->width(), ground.y() * item->height()));
            window = drawn.pixelColor(int(under.x() * scale), int(under.y() * scale));
        }
        QColor pixel;
        if (state == QLatin1String("ink")) {
            // A text's own colour is where its strokes cover whole pixels: the
            // pixel that stands furthest off the window.
            const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
            // Starts below any possible distance, so the first pixel is taken even if it equals
            // the ground, and pixel holds a real colour as soon as the area has one point.
            int best = -1;
            for (int y = area.top(); y < area.bottom(); ++y)
                for (int x = area.left(); x < area.right(); ++x) {
                    const QColor c = drawn.pixelColor(int(x * scale), int(y * scale));
                    // The distance is the sum over the three channels, so it works for text darker
                    // than its ground as for text lighter than it. Half covered edge pixels lie
                    // nearer to the ground and lose to fully covered ones.
                    const int off = std::abs(c.red() - window.red()) + std::abs(c.green() - window.green())
                                    + std::abs(c.blue() - window.blue());
                    if (off > best) {
                        best = off;
                        pixel = c;
                    }
                }
        } else {
            pixel = drawn.pixelColor(int(point.x() * scale), int(point.y() * scale));
        }
        // The share of the ink over the window, read on the channel where
        // the two differ most.
        const int from[] = {window.red(), window.green(), window.blue()};
        const int to[] = {ink.red(), ink.green(), ink.blue()};
        const int got[] = {pixel.red(), pixel.green(), pixel.blue()};
        // The widest gap gives the largest divisor and so the smallest rounding error: half a step
        // of a channel is 0.0025 of a gap of 200, but 0.025 of a gap of 20. This matters for an
        // accent that is close to the ground in one channel.
        int channel = 0;
        for (int c = 1; c < 3; ++c)
            if (std::abs(to[c] - from[c]) > std::abs(to[channel] - from[channel]))
                channel = c;
        const double drawnAlpha = double(got[channel] - from[channel]) / double(to[channel] - from[channel]);
        // Wide enough for the rounding of eight-bit pixels, yet narrow enough to tell apart
        // neighbouring states such as a text field's 0.09 when hovered and 0.10 when focused.
        QVERIFY2(std::abs(drawnAlpha - alpha) < 0.006, qPrintable(QStringLiteral("%1 drawn at %2 over %3: %4, not %5")
                                                                      .arg(pixel.name(), ink.name(), window.name())
                                                                      .arg(drawnAlpha, 0, 'f', 3)
                                                                      .arg(alpha)));
    }

    // A note's or a mark's text reads (4.5:1) on its wash laid over every
    // theme's window and base: the message box's marks on their discs, the
    // sign-in's note, the amber notes, a badge earned.
    void marksReadOnTheirWashes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("wash");
        QTest::newRow("warning mark") << QByteArray("warningText") << QByteArray("warningWash");
        QTest::newRow("failure mark") << QByteArray("errorText") << QByteArray("errorWash");
        QTest::newRow("notice mark") << QByteArray("accentText") << QByteArray("accentSoft");
        QTest::newRow("question mark") << QByteArray("information") << QByteArray("informationWash");
        // ink is the window's text colour at full strength, with a share of 1.0 in kRoleRows. From
        // here down to the pending rides, it is the wash that is on trial, as it must not tint the
        // ground so far that normal text is lost.
        QTest::newRow("sign-in accepted") << QByteArray("ink") << QByteArray("successNote");
        QTest::newRow("sign-in refused") << QByteArray("ink") << QByteArray("errorNote");
        QTest::newRow("sign-in running") << QByteArray("ink") << QByteArray("accentNote");
        QTest::newRow("diagnostic's warning") << QByteArray("ink") << QByteArray("warningNote");
        QTest::newRow("rides not uploaded") << QByteArray("ink") << QByteArray("pendingNote");
        QTest::newRow("badge earned") << QByteArray("goldText") << QByteArray("badgeWash");
    }

    void marksReadOnTheirWashes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, wash);
        const QPalette before = QApplication::palette();
        ThemeColors colors;
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            QApplication::setPalette(palette);
            // The information colour is a mark's hue; as text it is made to read.
            const QColor given = colors.property(text.constData()).value<QColor>();
            // Nine of the ten rows use the role as it is. The information colour alone goes
            // through readable() first, so what is checked is the text made from it and not the
            // raw hue.
            const QColor ink = text == "information" ? colors.readable(given) : given;
            const QColor under = colors.property(wash.constData()).value<QColor>();
            // A misspelt role would read as an invalid colour and be measured as if it were one.
            // An opaque wash would hide the window and the base, and both rounds of the loop below
            // would then test the same ground.
            QVERIFY(ink.isValid() && under.isValid() && under.alpha() < 255);
            for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) {
                // The wash is laid over the ground first, so the ratio is that of the text against
                // the mixed colour on the screen.
                const QColor ground = velomira::test::blend(under, palette.color(role));
                const double ratio = velomira::test::contrastRatio(ink, ground);
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3: %4")
                                                      .arg(QString::fromLatin1(theme.id), ink.name(), ground.name())
                                                      .arg(ratio)));
            }
        }
        QApplication::setPalette(before);
    }

    // The type scale rises from its smallest size through the application's
    // font, each step the offset its name is written with.
    void typeScaleRisesThroughTheApplicationFont()
    {
        ThemeColors colors;
        const QMetaObject* type = colors.metaObject();
        // Starting from zero, the first size found has to be above zero to pass.
        qreal size = 0.0;
        int sizes = 0;
        // Begins at propertyOffset(), so just the properties that ThemeColors itself declares are
        // walked, and in the order of their declaration. That order is therefore part of the rule:
        // a new font size has to be declared between its smaller and its larger neighbour.
        for (int i = type->propertyOffset(); i < type->propertyCount(); ++i) {
            const QMetaProperty property = type->property(i);
            if (!QByteArray(property.name()).startsWith("font"))
                continue;
            const qreal next = property.read(&colors).toReal();
            // Strictly larger, so two names for one size fail as well.
            QVERIFY2(next > size, property.name());
            size = next;
            ++sizes;
        }
        // Keeps the loop from passing with nothing checked, as it would if the names no longer
        // began with "font".
        QVERIFY(sizes > 5);
        const qreal body = QGuiApplication::font().pointSizeF();
        // Steps the shared controls are drawn at, by their screens' offsets.
        const std::pair<const char*, qreal> steps[] = {
            {"fontFootnote", -1.5}, {"fontBody", 0}, {"fontCalloutLarge", 1.5}, {"fontLead", 2}, {"fontHeadline", 3}};
        for (const auto& [name, offset] : steps)
            QVERIFY2(qFuzzyCompare(colors.property(name).toReal(), body + offset), name);
    }

    // The dim layer under a modal sheet: black, deeper on a dark theme.
    void modalScrimOnEveryTheme()
    {
        const QPalette before = QApplication::palette();
        ThemeColors colors;
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            QApplication::setPalette(palette);
            // The two sides of the comparison have to agree, so a light theme with a deep scrim
            // fails just as a dark theme with a weak one does. The values in kRoleRows are 66 for
            // light, an alpha of 0.4, and 99 for dark, 0.6, one on each side of the half.
            const QColor scrim = colors.modalScrim();
            QVERIFY2(
                scrim.rgb() == QColor(Qt::black).rgb()
                    && (scrim.alphaF() > 0.5f) == (palette.color(QPalette::Window).lightnessF() < 0.5),
                qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(theme.id), scrim.name(QColor::HexArgb))));
        }
        QApplication::setPalette(before);
    }

    // The grounds that carry texts of their own: white on a past status's
    // dark ground, over the light logo panel as over every theme's page.
    void groundsCarryTheirTextsOnEveryTheme()
    {
        const QPalette before = QApplication::palette();
        ThemeColors colors;
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            QApplication::setPalette(palette);
            const QString id = QString::fromLatin1(theme.id);
            const QColor window = palette.color(QPalette::Window);
            // White is the hardest of the four grounds, since a see-through dark fill lets most
            // light through there: at an alpha of 9e, 158 of 255, white is left as a grey of 97.
            // The window and base are added because the same fill also lies on the page itself.
            for (const QColor& ground :
                 {QColor(Qt::white), QColor(0xf0, 0xf4, 0xf8), window, palette.color(QPalette::Base)}) {
                const double ratio =
                    velomira::test::contrastRatio(Qt::white, velomira::test::blend(colors.neutralFill(), ground));
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: on %2: %3").arg(id, ground.name()).arg(ratio)));
            }
        }
        QApplication::setPalette(before);
    }

    // White text reads on the deep green that replaces the bright one under
    // it, and on every category's fill; yellow and orange keep their hue,
    // deepened; a colour that already carries white stays as it is.
    void fillUnderText_data()
    {
        // kept marks the colours that already carry white text and must come back unchanged. The
        // others have to be deepened until they do.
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
        // Holds for each row, kept or not, and is the reason for the method; the checks after it
        // limit how far the colour may be moved to get there.
        QVERIFY2(velomira::test::contrastRatio(Qt::white, fill) >= 4.5, qPrintable(fill.name()));
        // A kept colour has to be returned exactly. A changed one may shift its hue by less than
        // 0.02 of the circle, about 7 degrees, so yellow does not turn into brown's neighbour
        // hues. White is left out of that by its saturation of 0, as it has no hue to compare.
        if (kept)
            QCOMPARE(fill, given);
        else if (given.hslSaturationF() > 0.1)
            QVERIFY2(std::abs(fill.hslHueF() - given.hslHueF()) < 0.02, qPrintable(fill.name()));
        // Ties the two named greens together: working out the fill for success must give precisely
        // successFill, so a change to either constant or to the method shows up here.
        QCOMPARE(colors.fillUnderText(ThemeColors::success()), ThemeColors::successFill());
    }

    // A text colour the service gives with its fill is kept where it reads,
    // else the darker or the lighter ink takes its place.
    void inkOnAGivenFill_data()
    {
        // Both ends are covered: gold and the other lighter fills need the dark ink when white is
        // refused, and a black fill needs the light one when a dark grey is refused.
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
        // Compared in both directions. A preferred colour that reads must not be replaced, and in
        // the rows marked false the result must be a different ink, not the one handed in.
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
            // The bright green, an orange and pure yellow, the last of them close to white in
            // lightness and so far from readable on a light page as it stands.
            for (const QColor& given : {ThemeColors::success(), QColor(0xf7, 0x67, 0x07), QColor(0xff, 0xff, 0x00)}) {
                const QColor text = colors.readable(given);
                // One text is worked out and then held against all three grounds, as the caller
                // does not say which of them it will be drawn on.
                for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
                    const double ratio = velomira::test::contrastRatio(text, palette.color(ground));
                    QVERIFY2(ratio >= 5.5, qPrintable(QStringLiteral("%1: %2 as %3: %4")
                                                          .arg(QString::fromLatin1(theme.id), given.name(), text.name())
                                                          .arg(ratio)));
                }
            }
            // The named role and the general method must agree on each theme, so a screen may use
            // either for green text and get the same colour.
            QCOMPARE(colors.successText(), colors.readable(ThemeColors::success()));
        }
        QApplication::setPalette(before);
        // On a dark window the bright green already reads.
        QPalette dark = before;
        // All three grounds are darkened, because readable() is held to each of them; a light one
        // left over from the palette before could make it change the green.
        for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Base, QPalette::AlternateBase})
            dark.setColor(ground, QColor(0x1a, 0x1b, 0x1e));
        QApplication::setPalette(dark);
        // Exact equality, not just a good ratio: a colour that already reads on these grounds must
        // come back untouched.
        QCOMPARE(colors.readable(ThemeColors::success()), ThemeColors::success());
        QApplication::setPalette(before);
    }

    // A tag's, a badge's or a day ring's text reads on its own see-through
    // chip of the tint, laid over every theme's grounds and the cards a shade
    // off them, on the page or on a tinted row, and stays of its tint's colour.
    void readableOnAChip_data()
    {
        QTest::addColumn<QColor>("tint");
        // Says whether the text must keep the tint's hue. The grey 9a9aa0 has a saturation of 6 in
        // 160, about 0.04, far below the 0.15 asked of the others, so it is checked for contrast
        // alone.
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
        // Lays a see-through colour over an opaque one and returns an opaque result. A chip at 0.2
        // with a red channel of 47 over a ground of 255 gives 255 + (47 - 255) × 0.2, about 213.
        const auto over = [](const QColor& ground, const QColor& chip) {
            const double a = chip.alphaF();
            return QColor::fromRgbF(float(ground.redF() + (chip.redF() - ground.redF()) * a),
                                    float(ground.greenF() + (chip.greenF() - ground.greenF()) * a),
                                    float(ground.blueF() + (chip.blueF() - ground.blueF()) * a));
        };
        for (const velomira::config::Theme& theme : velomira::config::availableThemes()) {
            const QPalette palette = theme.buildPalette();
            QApplication::setPalette(palette);
            // The theme's text colour at an alpha of 0.125 plays the card that is a shade off the
            // page: darker than the ground on a light theme, lighter on a dark one.
            const QColor shade = palette.color(QPalette::WindowText);
            // On the page, and on today's row, tinted in the accent.
            QColor today = palette.color(QPalette::Highlight);
            // Kept see-through, so the row under a chip still differs from ground to ground and is
            // mixed anew for each of them.
            today.setAlphaF(0.12f);
            for (const QColor& row : {QColor(Qt::transparent), today})
                for (const double opacity : {0.12, 0.16, 0.2}) {
                    // The chip is the tint itself at three strengths, so text and ground pull
                    // towards the same colour; the stronger the chip, the less contrast the plain
                    // tint would have on it.
                    QColor chip = tint;
                    chip.setAlphaF(float(opacity));
                    // readableOn is told the tint, the chip and the row, but not the ground. One
                    // answer therefore has to read on six of them: three palette roles, each plain
                    // and with the card's shade over it.
                    const QColor text = colors.readableOn(tint, chip, row);
                    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase})
                        for (const QColor& ground :
                             {palette.color(role),
                              over(palette.color(role),
                                   QColor::fromRgbF(shade.redF(), shade.greenF(), shade.blueF(), 0.125f))}) {
                            // The layers are mixed in the order they are drawn, ground, row and
                            // then chip. The other order would give another colour, as each layer
                            // covers part of those beneath it.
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
        // Two colours for each theme that is available, so a theme added later is tested without a
        // change here. The theme's id is part of the row's name.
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
        // The second span is a trap for a loose search, since "background-color:" contains
        // "color:". Its value must not be taken for a text colour.
        const QString html = QStringLiteral("<html><body><span style=\"color:%1;\">Connection OK.</span> Rides "
                                            "<span style=\"background-color:#ffffff\">go</span>.</body></html>")
                                 .arg(colour);
        const QString shown = ThemeColors().readableSpans(html);
        // The match demands that all but the first span's six digits is unchanged: the semicolon,
        // the words and the whole background span. The group captures the new colour, in lower
        // case, for the contrast check below. Being static, the expression is compiled once for
        // all rows.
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
        // accent tells whether the notice may use the theme's highlight colour. It is false for
        // the themes whose accent is a red or an orange.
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
        // Works both ways: a blue or teal accent must be used as it is, and a red or orange one
        // must be replaced.
        QCOMPARE(information == QApplication::palette().color(QPalette::Highlight), accent);
        // In degrees around the colour circle, where red lies at 0 and orange just above it. Only
        // hues between 50 and 330 are let through, which cuts out both sides of red. A grey has a
        // hue of -1 and fails too.
        const int hue = information.hslHue();
        QVERIFY2(hue > 50 && hue < 330, qPrintable(information.name()));
        QApplication::setPalette(before);
    }

    void websiteLinks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // Taken from url(), so the rows stay right if the address changes. It must not end in a
        // slash, as the expected links add one.
        const QString base = VelomiraWebsite().url();
        QTest::newRow("empty") << QString() << base;
        QTest::newRow("news") << "/news" << base + "/news";
        // A slash is put in where the path has none, so it cannot run on from the host's name.
        QTest::newRow("no leading slash") << "news" << base + "/news";
        QTest::newRow("query and fragment") << "/ride/7?tab=map#top" << base + "/ride/7?tab=map#top";
        // The space is encoded, while the question mark and the hash sign of the row above keep
        // their meaning as separators.
        QTest::newRow("space encoded") << "/a b" << base + "/a%20b";
        // Two slashes at the start of a reference would name a host of their own. They are reduced
        // to one, so the name after them becomes the first part of a path.
        QTest::newRow("other host") << "//evil.example/x" << base + "/evil.example/x";
        // Put straight after the host, an at sign would turn that host into a user name and the
        // text behind it into the host. The slash in between makes it part of the path.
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

// Provides main() with the application object that qApp and the palette calls need. The generated
// include after it belongs to this source, because TstThemeColors and PlantedRoles carry Q_OBJECT
// and are declared here and not in a header.
QTEST_MAIN(TstThemeColors)
#include "tst_themecolors.moc"
