#include "ridudegui/details/queuebuilderbackend.h"
#include "ridudegui/details/queuesummarydialog.h"
#include "ridudegui/details/videodetailsbackend.h"

#include "importer/rideetaestimator.h"
#include "ridudegui/catalog/catalogimageproviders.h"
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/details/detailsfixtures.h"
#include "tests/ridudegui/quickitems.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"
#include "util/desktop/flagprovider.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using detailsfixtures::Ride;
using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::ridudegui::QueueBuilderBackend;
using velomira::ridudegui::VideoDetailsBackend;

namespace {

QStringList g_qmlWarnings;

void collectQmlWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:")))
        g_qmlWarnings.append(message);
}

RealLifeVideo rideWithCourses(int id)
{
    Ride r;
    r.id = id;
    r.name = QStringLiteral("Ride %1").arg(id);
    r.description = QStringLiteral("<b>not bold</b>");
    r.courses = {Course::createCompleteDistanceCourse(r.name, r.length), Course::createLocalCourse("A", 0, 1000),
                 Course::createLocalCourse("B", 1000, 2000), Course::createLocalCourse("C", 2000, 3000)};
    return detailsfixtures::make(r);
}

QQuickItem* byName(QQuickItem* root, const QString& name)
{
    return root->objectName() == name ? root : root->findChild<QQuickItem*>(name);
}

// Delegates hang only in the item tree, not among the object's children.
QQuickItem* visualItemShowing(QQuickItem* root, const QString& text)
{
    if (root->inherits("QQuickText") && root->property("text").toString() == text)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = visualItemShowing(child, text))
            return found;
    }
    return nullptr;
}

// The flags come from `host` until the guard returned goes.
[[nodiscard]] auto flagsFrom(const velomira::test::FakeHttpServer& host)
{
    velomira::util::FlagProvider& flags = velomira::util::FlagProvider::instance();
    const QString staticHost = flags.staticFileHost();
    flags.setStaticFileHost(host.url(QString()).toString());
    return qScopeGuard([&flags, staticHost] { flags.setStaticFileHost(staticHost); });
}

} // namespace

// What only the QML does: the panes load in the page, the course list and
// the back-end keep one chosen course, and the summary window hands back the
// stars given before it closed.
class TestDetailsPanes : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    std::unique_ptr<velomira::util::RideEtaEstimator> m_estimator;
    std::unique_ptr<VideoDetailsBackend> m_details;
    std::unique_ptr<QueueBuilderBackend> m_queue;
    std::unique_ptr<QQuickView> m_view;
    QtMessageHandler m_previousHandler = nullptr;

    QQuickItem* loadPage(bool withBackends)
    {
        m_view = std::make_unique<QQuickView>();
        velomira::ridudegui::prepareQmlEngine(*m_view->engine());
        velomira::ridudegui::registerCatalogImageProviders(m_view->engine());
        if (withBackends) {
            m_view->setInitialProperties({{QStringLiteral("details"), QVariant::fromValue<QObject*>(m_details.get())},
                                          {QStringLiteral("queue"), QVariant::fromValue<QObject*>(m_queue.get())}});
        }
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 820);
        m_view->setSource(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("CatalogPage.qml"))));
        if (m_view->status() != QQuickView::Ready)
            return nullptr;
        m_view->show();
        return m_view->rootObject();
    }

private slots:
    void initTestCase()
    {
        // The rides' flags would come from the static file host: nothing here
        // answers, and no request leaves this machine.
        velomira::util::FlagProvider::instance().setStaticFileHost(QStringLiteral("http://127.0.0.1:9"));
    }

    void init()
    {
        g_qmlWarnings.clear();
        m_previousHandler = qInstallMessageHandler(collectQmlWarnings);
        m_estimator = std::make_unique<velomira::util::RideEtaEstimator>(
            [] { return velomira::config::FullUserProfile(); });
        m_details = std::make_unique<VideoDetailsBackend>(VideoDetailsBackend::Services());
        m_queue = std::make_unique<QueueBuilderBackend>(*m_estimator);
    }

    void cleanup()
    {
        qInstallMessageHandler(m_previousHandler);
        m_view.reset();
        m_queue.reset();
        m_details.reset();
        m_estimator.reset();
    }

    void panesLoadWithAndWithoutBackends_data()
    {
        QTest::addColumn<bool>("withBackends");
        QTest::newRow("with back-ends") << true;
        QTest::newRow("without") << false;
    }

    void panesLoadWithAndWithoutBackends()
    {
        QFETCH(bool, withBackends);
        QQuickItem* page = loadPage(withBackends);
        QVERIFY(page);
        if (withBackends)
            m_details->setRlv(rideWithCourses(1));
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        page->setProperty("buildQueueMode", true);
        QTest::qWait(50);
        QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(g_qmlWarnings.join('\n')));
        QQuickItem* select = byName(page, QStringLiteral("selectRide"));
        QVERIFY(select);
        QCOMPARE(select->property("enabled").toBool(), withBackends);
        // The description is shown as written, not as markup.
        QCOMPARE(textItemShowing(page, QStringLiteral("<b>not bold</b>")) != nullptr, withBackends);
    }

    // Without a ride the pane says so instead of showing a frame of empty
    // labels; with one in a short window the ride's figures stay in sight, the
    // scroll bar shows, and the rows pinned below end where the cards end.
    void paneShowsARideOrSaysThereIsNone()
    {
        QQuickItem* page = loadPage(true);
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QQuickItem* notice = byName(page, QStringLiteral("noRideNotice"));
        QQuickItem* flick = byName(page, QStringLiteral("detailFlick"));
        QVERIFY(notice && flick);
        QVERIFY(notice->isVisible());
        QVERIFY(!flick->isVisible());
        QVERIFY(!byName(page, QStringLiteral("selectRide"))->isVisible());

        m_view->resize(1280, 600);
        m_details->setRlv(rideWithCourses(1));
        QTRY_VERIFY(flick->isVisible() && !notice->isVisible());
        QQuickItem* card = byName(page, QStringLiteral("detailsCard"));
        QQuickItem* select = byName(page, QStringLiteral("selectRide"));
        QTRY_VERIFY(flick->property("needsScroll").toBool());
        QTRY_COMPARE(card->mapToScene(QPointF(card->width(), 0)).x(),
                     select->mapToScene(QPointF(select->width(), 0)).x());
        QQuickItem* bar = byName(page, QStringLiteral("detailScrollBar"));
        QVERIFY(bar && bar->isVisible());
        // The figures' row ends inside the scrolling region, uncut.
        QQuickItem* difficulty = visualItemShowing(page, m_details->difficultyText());
        QVERIFY(difficulty);
        const qreal bottom = difficulty->mapToItem(flick, QPointF(0, difficulty->height())).y();
        QVERIFY2(bottom <= flick->height(), qPrintable(QStringLiteral("%1 > %2").arg(bottom).arg(flick->height())));
    }

    // Each ride picked shows its own country's flag, however many were picked
    // before it and whether the flag was at hand or still had to come.
    void eachRideShowsItsFlag_data()
    {
        QTest::addColumn<QStringList>("countries");
        QTest::addColumn<bool>("fetched");
        // The flag caches live as long as the process: each row has countries of its own.
        QTest::newRow("at hand, two countries") << QStringList{"Norway", "Chile"} << false;
        QTest::newRow("at hand, back to the first")
            << QStringList{"Japan", "Kenya", "Japan", "Nepal", "Kenya"} << false;
        QTest::newRow("at hand, one country") << QStringList{"Tonga", "Tonga", "Tonga"} << false;
        QTest::newRow("fetched, one country") << QStringList{"Palau", "Palau", "Palau"} << true;
        QTest::newRow("fetched, back to the first") << QStringList{"Ghana", "Samoa", "Ghana", "Malta"} << true;
    }

    void eachRideShowsItsFlag()
    {
        QFETCH(QStringList, countries);
        QFETCH(bool, fetched);
        // Flags of their own sizes, so that each can be told from the others.
        QHash<QString, QSize> sizes;
        QHash<QString, QByteArray> files;
        for (const QString& country : countries) {
            if (sizes.contains(country))
                continue;
            const int width = 20 + 2 * int(sizes.size());
            sizes.insert(country, QSize(width, 16));
            QImage flag(sizes[country], QImage::Format_RGB32);
            flag.fill(Qt::red);
            QBuffer png(&files[country]);
            QVERIFY(png.open(QIODevice::WriteOnly) && flag.save(&png, "PNG"));
        }
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/thumbnails/flags");
        QVERIFY(QDir().mkpath(folder));
        velomira::test::FakeHttpServer host;
        QVERIFY(host.listen());
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (fetched) {
                auto answer = velomira::test::FakeHttpResponse::ok(it.value(), "image/png");
                answer.delayMs = 100;
                host.route("GET", QStringLiteral("/Images/Flags/%1.png").arg(it.key()), answer);
            } else {
                QFile file(folder + QLatin1Char('/') + it.key() + QStringLiteral(".png"));
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(it.value()) == it.value().size());
            }
        }
        const auto restoreHost = flagsFrom(host);

        QQuickItem* page = loadPage(true);
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        int id = 0;
        for (const QString& country : countries) {
            Ride ride;
            ride.id = ++id;
            ride.name = QStringLiteral("Ride in %1").arg(country);
            ride.country = country;
            m_details->setRlv(detailsfixtures::make(ride));
            QQuickItem* flag = byName(page, QStringLiteral("placeFlag"));
            QVERIFY(flag);
            QCOMPARE(flag->property("source").toUrl(), QUrl(QStringLiteral("image://flags/") + country));
            QTRY_VERIFY2(flag->isVisible(), qPrintable(country));
            QCOMPARE(flag->property("implicitWidth").toReal(), qreal(sizes[country].width()));
            QCOMPARE(flag->property("implicitHeight").toReal(), qreal(sizes[country].height()));
            QVERIFY(flag->width() > 0);
        }
    }

    // A ride whose flag download is broken off by the network or the host
    // still shows its flag once a later attempt brings it, also when the
    // pane was shown the ride again, or another ride and back, meanwhile.
    void flagShowsThoughAFetchFails_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("drop");
        // The network layer sends a request again by itself, once, when a kept connection closes.
        QTest::addColumn<int>("failing");
        QTest::addColumn<QStringList>("meanwhile");
        QTest::newRow("service unavailable") << "Peru" << false << 1 << QStringList{};
        QTest::newRow("connection dropped") << "Cuba" << true << 2 << QStringList{};
        QTest::newRow("the same ride again") << "Fiji" << false << 1 << QStringList{"same", "same"};
        QTest::newRow("no ride, then the ride") << "Oman" << false << 1 << QStringList{"none", "same"};
        QTest::newRow("another ride and back") << "Togo" << false << 1 << QStringList{"other", "same"};
    }

    void flagShowsThoughAFetchFails()
    {
        QFETCH(QString, country);
        QFETCH(bool, drop);
        QFETCH(int, failing);
        QFETCH(QStringList, meanwhile);
        QByteArray bytes;
        QBuffer png(&bytes);
        QImage picture(QSize(27, 18), QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(png.open(QIODevice::WriteOnly) && picture.save(&png, "PNG"));
        velomira::test::FakeHttpServer host;
        QVERIFY(host.listen());
        int asked = 0;
        host.route("GET", QStringLiteral("/Images/Flags/%1.png").arg(country),
                   [&](const velomira::test::FakeHttpRequest&) {
                       if (asked++ >= failing)
                           return velomira::test::FakeHttpResponse::ok(bytes, "image/png");
                       auto failure = velomira::test::FakeHttpResponse::withStatus(503);
                       failure.drop = drop;
                       return failure;
                   });
        const auto restoreHost = flagsFrom(host);

        QQuickItem* page = loadPage(true);
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        Ride ride;
        ride.id = 7;
        ride.name = QStringLiteral("Ride in %1").arg(country);
        ride.country = country;
        Ride other;
        other.id = 8;
        other.country = QString();
        m_details->setRlv(detailsfixtures::make(ride));
        QTRY_VERIFY(asked >= 1); // the first answer fails
        for (const QString& step : meanwhile) {
            if (step == QLatin1String("same"))
                m_details->setRlv(detailsfixtures::make(ride));
            else if (step == QLatin1String("none"))
                m_details->setRlv(RealLifeVideo());
            else
                m_details->setRlv(detailsfixtures::make(other));
            QCoreApplication::processEvents();
        }
        QQuickItem* flag = byName(page, QStringLiteral("placeFlag"));
        QVERIFY(flag);
        QTRY_VERIFY_WITH_TIMEOUT(flag->isVisible(), 15000);
        QCOMPARE(flag->property("implicitWidth").toReal(), 27.0);
        QTRY_COMPARE(flag->width(), 20.0); // 13 high: round(13 x 27 / 18)
        QVERIFY(asked > failing);
    }

    // The flag keeps its room beside the country when the pane comes back after it was out of
    // sight (the shell takes a page out of the window while the rider rides), also at another
    // width than the one it left at and with the ride given to it again meanwhile, as a save does.
    void flagKeepsItsRoomWhenThePaneComesBack_data()
    {
        QTest::addColumn<int>("widthBack");
        QTest::addColumn<bool>("rideAgain");
        QTest::newRow("back at its width") << 1280 << false;
        QTest::newRow("back wider") << 1400 << false;
        QTest::newRow("back wider, the ride given again") << 1400 << true;
    }

    void flagKeepsItsRoomWhenThePaneComesBack()
    {
        QFETCH(int, widthBack);
        QFETCH(bool, rideAgain);
        QByteArray bytes;
        QBuffer png(&bytes);
        QImage picture(QSize(27, 18), QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(png.open(QIODevice::WriteOnly) && picture.save(&png, "PNG"));
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/thumbnails/flags");
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/Chad.png"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        QQuickItem* page = loadPage(true);
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        Ride ride;
        ride.id = 9;
        ride.name = QStringLiteral("Ride in Chad");
        ride.country = QStringLiteral("Chad");
        m_details->setRlv(detailsfixtures::make(ride));
        QQuickItem* flag = byName(page, QStringLiteral("placeFlag"));
        QVERIFY(flag);
        QTRY_COMPARE(flag->width(), 20.0); // 13 high: round(13 x 27 / 18)

        QQuickItem* holder = page->parentItem();
        page->setVisible(false);
        page->setParentItem(nullptr);
        if (rideAgain)
            m_details->setRlv(detailsfixtures::make(ride));
        m_view->resize(widthBack, 820);
        QCoreApplication::processEvents();
        page->setParentItem(holder);
        page->setVisible(true);
        m_view->grabWindow();
        QVERIFY(flag->isVisible());
        QTRY_COMPARE(flag->width(), 20.0);
    }

    void courseListAndBackendAgree()
    {
        QQuickItem* page = loadPage(true);
        QVERIFY(page);
        m_details->setRlv(rideWithCourses(1));
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        auto* list = byName(page, QStringLiteral("coursesList"));
        QVERIFY(list);
        QTRY_VERIFY(list->property("count").toInt() == 4);
        QSignalSpy written(m_details.get(), &VideoDetailsBackend::currentCourseIndexChanged);
        QQuickItem* row = visualItemShowing(list, QStringLiteral("B"));
        QVERIFY(row);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, row->mapToScene(QPointF(2, 2)).toPoint());
        QCOMPARE(m_details->currentCourseIndex(), 2);
        QCOMPARE(written.size(), 1);
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QCOMPARE(m_details->currentCourseIndex(), 3);

        m_details->setRlv(rideWithCourses(2));
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        QCOMPARE(m_details->currentCourseIndex(), 0);
    }

    void queueHintFollowsTheQueue()
    {
        QQuickItem* page = loadPage(true);
        QVERIFY(page);
        page->setProperty("buildQueueMode", true);
        auto* hint = byName(page, QStringLiteral("queueHint"));
        QVERIFY(hint);
        QCOMPARE(hint->property("text").toString(), QStringLiteral("Add rides from the catalog to build your queue."));
        m_queue->addRide(rideWithCourses(1));
        QCOMPARE(hint->property("text").toString(),
                 QStringLiteral("Rides play back-to-back. Each is saved as its own activity."));
        auto* start = byName(page, QStringLiteral("startQueue"));
        QVERIFY(!start->property("enabled").toBool());
        m_queue->addRide(rideWithCourses(2));
        QVERIFY(start->property("enabled").toBool());
    }

    // Closed with the window's own button, the stars still come back.
    void summaryReturnsStarsWhenClosed()
    {
        QList<velomira::ridudegui::QueueRideRating> ratings{{99, 1}};
        QList<int> favourites;
        QTimer::singleShot(0, this, [] {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                auto* view = qobject_cast<QQuickView*>(window);
                if (!view || !view->isVisible())
                    continue;
                QObject* backend = view->rootObject()->property("qsum").value<QObject*>();
                QMetaObject::invokeMethod(backend, "setRating", Q_ARG(int, 1), Q_ARG(int, 3));
                QMetaObject::invokeMethod(backend, "toggleFavorite", Q_ARG(int, 0));
                view->close();
            }
        });
        velomira::ridudegui::runQueueSummaryDialogQml(
            2, 10000, 200, 3600, 360, nullptr, {{5, QStringLiteral("One"), false}, {6, QStringLiteral("Two"), true}},
            [&](int id) { favourites.append(id); }, &ratings);
        QCOMPARE(ratings.size(), 1);
        QCOMPARE(ratings.at(0).rideId, 6);
        QCOMPARE(ratings.at(0).rating, 3);
        QCOMPARE(favourites, QList<int>{5});
        QVERIFY2(g_qmlWarnings.isEmpty(), qPrintable(g_qmlWarnings.join('\n')));
    }
};

QTEST_MAIN(TestDetailsPanes)
#include "tst_detailspanes.moc"
