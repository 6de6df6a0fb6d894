// A theme chosen while the window is open reaches every page, those built
// behind the one on screen too, the parts inside them and the menus that open
// over them: each takes the theme's colours, as a window started in that theme
// would.
#include "config/themes.h"
#include "tests/ridudegui/shell/shellwithpages.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

QColor paletteRole(QObject* owner, const char* role)
{
    QObject* palette = owner->property("palette").value<QObject*>();
    return palette ? palette->property(role).value<QColor>() : QColor();
}

// The roles a page's controls draw with, each as the theme's active colour.
bool inTheme(QObject* owner, bool shades)
{
    const QPalette theme = QApplication::palette();
    const auto same = [&](const char* role, QPalette::ColorRole themeRole) {
        return paletteRole(owner, role) == theme.color(QPalette::Active, themeRole);
    };
    return same("window", QPalette::Window) && same("windowText", QPalette::WindowText) && same("base", QPalette::Base)
           && same("button", QPalette::Button) && same("highlight", QPalette::Highlight) && same("mid", QPalette::Mid)
           && (!shades || (same("light", QPalette::Light) && same("shadow", QPalette::Shadow)));
}

} // namespace

class TstShellTheme : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { velomira::config::applyTheme(*qApp, velomira::config::defaultThemeId()); }

    void pagesAndMenusFollowALiveThemeSwitch()
    {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        velomira::config::applyTheme(*app, "light");

        velomira::test::ShellWithPages shell;
        const QString missing = shell.open();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QQuickWindow* window = shell.window();

        // Parts that take the palette from the window or page they sit in: the
        // rail and the catalogue's filter bar.
        QList<QObject*> parts;
        for (const char* name : {"navRail", "filterBar"}) {
            QTRY_VERIFY2(window->findChild<QObject*>(QLatin1String(name)), name);
            parts << window->findChild<QObject*>(QLatin1String(name));
        }
        auto* menu = window->findChild<QObject*>(QStringLiteral("themeMenu"));
        QVERIFY(menu);
        QVERIFY(QMetaObject::invokeMethod(menu, "open"));
        QTRY_VERIFY(menu->property("opened").toBool());

        // The theme the window started in, then a dark and a light one chosen with it open.
        for (const char* themeId : {"light", "dark_carbon", "sunrise"}) {
            velomira::config::applyTheme(*app, themeId);
            QTRY_VERIFY2(inTheme(window, false), themeId);
            // Settings draws its cards with the shades too.
            for (int index : velomira::test::ShellWithPages::kPages)
                QTRY_VERIFY2(inTheme(shell.page(index), index == 6),
                             qPrintable(QStringLiteral("%1, page %2").arg(themeId).arg(index)));
            for (QObject* part : parts)
                QTRY_VERIFY2(inTheme(part, false),
                             qPrintable(QStringLiteral("%1, %2").arg(themeId, part->objectName())));
            QTRY_VERIFY2(inTheme(menu, false), themeId);
        }
    }
};

QTEST_MAIN(TstShellTheme)
#include "tst_shelltheme.moc"
