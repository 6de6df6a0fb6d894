#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/home/homeshotflags.h"
#include "tests/support/layout/layoutcheck.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <algorithm>

using velomira::test::TextLayoutCheck;

// Home read as a rider reads it, in each of its states at the wide, compact
// and narrow sizes: no text overlaps another, leaves its panel or the window,
// or is cut without an ellipsis; and every text is drawn in the page's own
// family, whatever the desktop's font is.
class TestHomeLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A desktop session's font, which the page must not fall back to.
        QFont desktop(QStringLiteral("DejaVu Serif"));
        desktop.setPointSize(10);
        QGuiApplication::setFont(desktop);
    }

    void textsReadWell_data()
    {
        QTest::addColumn<QVariantMap>("properties");
        const QList<std::pair<const char*, QSize>> sizes{
            {"wide", {1600, 2700}}, {"compact", {1100, 2900}}, {"narrow", {760, 3500}}};
        for (const auto& [name, size] : sizes) {
            for (const char* mode : {"content", "loading", "empty", "failed", "offline"})
                QTest::addRow("%s %s", mode, name)
                    << QVariantMap{{"mode", mode}, {"width", size.width()}, {"height", size.height()}};
            QTest::addRow("training and uploads %s", name)
                << QVariantMap{{"plan", "next"}, {"uploadsFailed", true}, {"levelCase", "top"},
                               {"width", size.width()}, {"height", size.height()}};
        }
        QTest::addRow("nothing ahead, smallest window")
            << QVariantMap{{"plan", "nothing-ahead"}, {"width", 700}, {"height", 3800}};
    }

    void textsReadWell()
    {
        QFETCH(QVariantMap, properties);
        QQuickView view;
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        view.engine()->addImageProvider(QStringLiteral("flags"), new HomeShotFlags);
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setInitialProperties(properties);
        view.setSource(QUrl(QStringLiteral("qrc:/homescene/HomeScreen.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* page = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("homePage"));
        QVERIFY(page);
        // Laid out, and the flags that the rows wait for have arrived.
        QTRY_VERIFY(page->findChild<QQuickItem*>(QStringLiteral("homeContent"))->height() > 0);
        const auto picturesLoading = [page] {
            const QList<QQuickItem*> items = page->findChildren<QQuickItem*>();
            return std::any_of(items.begin(), items.end(), [](const QQuickItem* item) {
                return item->inherits("QQuickImage") && item->property("status").toInt() == 2;
            });
        };
        QTRY_VERIFY(!picturesLoading());

        const QStringList problems = TextLayoutCheck{}.problems(&view);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        const QList<QQuickItem*> texts = velomira::test::visibleTexts(page);
        QVERIFY(!texts.isEmpty());
        for (const QQuickItem* text : texts) {
            const QString family = text->property("font").value<QFont>().family();
            // The level badge's icon is a glyph of the icon font.
            if (family == QLatin1String("tabler-icons"))
                continue;
            QVERIFY2(family == QLatin1String("Inter"),
                     qPrintable(velomira::test::describeItem(text) + QLatin1String(" is drawn in ") + family));
        }
    }
};

QTEST_MAIN(TestHomeLayout)
#include "tst_homelayout.moc"
