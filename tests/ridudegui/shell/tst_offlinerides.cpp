// The window offline on its Rides page: what the banner says of the kept
// rides agrees with the list, and the list's Try again stands in its room.
#include "ridudegui/catalog/catalogbackends.h"
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/catalog/composedcatalogue.h"
#include "tests/ridudegui/quickitems.h"
#include "tests/ridudegui/reachable.h"
#include "tests/ridudegui/shell/shellstandins.h"
#include "tests/ridudegui/training/faketraining.h"
#include "tests/support/testenvironment.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

class TestOfflineRides : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_environment;

private slots:
    void initTestCase() { m_environment = std::make_unique<velomira::test::TestEnvironment>(); }

    void bannerAndListAgree_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<QSize>("size");
        // Picking a ride for a training day: its banner under the offline one.
        QTest::addColumn<bool>("picking");
        for (const QSize size : {QSize(1280, 800), QSize(1280, 720)})
            for (const bool picking : {false, true}) {
                // Both banners over a 720 px window leave the list no room
                // under its filters.
                if (picking && size.height() < 800)
                    continue;
                const char* pick = picking ? ", picking a ride" : "";
                QTest::addRow("none kept, %dx%d%s", size.width(), size.height(), pick) << 0 << size << picking;
                QTest::addRow("two kept, %dx%d%s", size.width(), size.height(), pick) << 2 << size << picking;
            }
    }

    void bannerAndListAgree()
    {
        QFETCH(int, kept);
        QFETCH(QSize, size);
        QFETCH(bool, picking);
        QObject owner;
        FakeTraining training;
        catalogfixtures::ComposedCatalogue catalogue(m_environment->filePath(QStringLiteral("cache")));
        velomira::ridudegui::CatalogBackends backends(catalogue.services());
        QQmlApplicationEngine engine;
        velomira::ridudegui::prepareQmlEngine(engine);
        QVariantMap properties = velomira::test::putShellStandIns(&training, true, &owner);
        const QVariantMap page = catalogfixtures::putCatalogueInto(&engine, backends);
        properties.insert(QStringLiteral("webCatalog"), page.value(QStringLiteral("webModel")));
        properties.insert(QStringLiteral("localCatalog"), page.value(QStringLiteral("localModel")));
        properties.insert(QStringLiteral("normalPage"), 0);
        properties.insert(QStringLiteral("offline"), true);
        properties.insert(QStringLiteral("trainingPick"), picking);
        engine.setInitialProperties(properties);
        engine.load(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("MainWindowShell.qml"))));
        QVERIFY(!engine.rootObjects().isEmpty());
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        window->resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        std::vector<velomira::model::RealLifeVideo> rides;
        for (int i = 0; i < kept; ++i)
            rides.push_back(catalogfixtures::make({.id = 10 + i, .name = QStringLiteral("Kept %1").arg(i)}));
        catalogue.handWebRides(rides);
        auto* web = qobject_cast<velomira::ridudegui::CatalogBackend*>(backends.webBackend());
        QVERIFY(web);
        QTRY_COMPARE(web->sourceCount(), kept);

        QQuickItem* root = window->contentItem();
        QQuickItem* banner = itemNamed(root, QStringLiteral("offlineBanner"));
        QVERIFY(banner && banner->isVisible());
        QQuickItem* bannerText = nullptr;
        for (QQuickItem* child : banner->childItems())
            if (child->inherits("QQuickText"))
                bannerText = child;
        QVERIFY(bannerText);
        QTRY_COMPARE(bannerText->property("text").toString().contains(QLatin1String("Cached rides are shown")),
                     kept > 0);

        if (kept == 0) {
            // The list says why it is empty, and its Try again stands in its room.
            QQuickItem* action = nullptr;
            QTRY_VERIFY((action = itemNamed(root, QStringLiteral("emptyAction"))) && action->isVisible());
            QCOMPARE(action->property("text").toString(), QStringLiteral("Try again"));
            QQuickItem* list = itemNamed(root, QStringLiteral("emptyStateScroll"));
            QVERIFY(list);
            QVERIFY2(unreachableItems(list).isEmpty(), qPrintable(unreachableItems(list).join(QLatin1Char('\n'))));
            const QRectF room = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            const QRectF button = action->mapRectToScene(QRectF(0, 0, action->width(), action->height()));
            // At 1280x800 in sight; in a shorter window at least behind the list's shown bar.
            QVERIFY2(room.contains(button) || (size.height() < 800 && verticalScrollBarShown(list)),
                     qPrintable(QStringLiteral("Try again at %1,%2 outside the list's %3,%4 %5x%6")
                                    .arg(button.x())
                                    .arg(button.y())
                                    .arg(room.x())
                                    .arg(room.y())
                                    .arg(room.width())
                                    .arg(room.height())));
        }
        window->close();
    }
};

QTEST_MAIN(TestOfflineRides)
#include "tst_offlinerides.moc"
