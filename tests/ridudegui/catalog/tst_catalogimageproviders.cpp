#include "ridudegui/catalog/catalogimageproviders.h"
#include "ridudegui/controls/qmlmodule.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using velomira::ridudegui::CacheImageQmlProvider;
using velomira::ridudegui::RideImageQmlProvider;

class TestCatalogImageProviders : public QObject
{
    Q_OBJECT

private slots:
    // The GUI thread waits for the loader thread (as when the window
    // closes); a provider that waited for the GUI thread in turn would hang.
    void loaderThreadNeverWaitsForTheGuiThread()
    {
        QObject cacheOwner;
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        CacheImageQmlProvider provider(&cacheOwner, [picture](const QString& id) {
            return id == QLatin1String("known") ? picture : QImage();
        });
        QQuickImageResponse* response = nullptr;
        std::thread loader([&] { response = provider.requestImageResponse(QStringLiteral("known"), QSize(20, 20)); });
        loader.join();
        QVERIFY(response);
        QSignalSpy finished(response, &QQuickImageResponse::finished);
        QVERIFY(finished.wait(2000));
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        QCOMPARE(texture->image().size(), QSize(20, 10));
        delete response;
    }

    // The engine's loader thread listens to a response only after the provider
    // has handed it over. A picture the cache holds is answered at once on the
    // cache's thread; an answer that came before the engine listened would be
    // lost, and the picture would stay loading for every item that shows it.
    void anAnswerAtHandWaitsUntilTheEngineListens()
    {
        QObject cacheOwner;
        QImage flag(30, 20, QImage::Format_ARGB32);
        flag.fill(Qt::red);
        CacheImageQmlProvider provider(&cacheOwner, [flag](const QString&) { return flag; });
        QThread loader;
        loader.start();
        const auto stopLoader = qScopeGuard([&loader] {
            loader.quit();
            loader.wait();
        });
        QObject inLoader;
        inLoader.moveToThread(&loader);
        QSemaphore listen;
        std::atomic<bool> handedOver{false};
        std::atomic<bool> finished{false};
        QQuickImageResponse* response = nullptr;
        QMetaObject::invokeMethod(
            &inLoader,
            [&] {
                response = provider.requestImageResponse(QStringLiteral("Chile"), QSize());
                handedOver = true;
                // As the engine does: it connects once the call has returned.
                listen.acquire();
                QObject::connect(
                    response, &QQuickImageResponse::finished, response, [&] { finished = true; }, Qt::DirectConnection);
            },
            Qt::QueuedConnection);
        QTRY_VERIFY(handedOver);
        // Whatever the provider asked of the cache's thread by now is answered here.
        QCoreApplication::processEvents();
        listen.release();
        QTRY_VERIFY(finished);
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        QCOMPARE(texture->image().size(), QSize(30, 20));
        response->deleteLater();
    }

    void responseEndedBeforeTheAnswerIsLeftAlone()
    {
        QObject cacheOwner;
        bool asked = false;
        CacheImageQmlProvider provider(&cacheOwner, [&asked](const QString&) {
            asked = true;
            return QImage(4, 4, QImage::Format_ARGB32);
        });
        delete provider.requestImageResponse(QStringLiteral("x"), QSize());
        QCoreApplication::processEvents();
        QVERIFY(asked);
    }

    // A picture the cache is fetching is answered when the fetch ends; an
    // empty answer at once would stay in the engine's pixmap cache.
    void pictureOnItsWayIsAnsweredWhenTheFetchEnds_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("fetching");
        QTest::addColumn<bool>("arrives");
        QTest::addColumn<bool>("answeredAtOnce");
        QTest::addColumn<bool>("picture");
        QTest::newRow("held") << true << false << false << true << true;
        QTest::newRow("failed or unusable") << false << false << false << true << false;
        QTest::newRow("fetched, arrives") << false << true << true << false << true;
        QTest::newRow("fetched, fails") << false << true << false << false << false;
    }
    void pictureOnItsWayIsAnsweredWhenTheFetchEnds()
    {
        QFETCH(bool, held);
        QFETCH(bool, fetching);
        QFETCH(bool, arrives);
        QFETCH(bool, answeredAtOnce);
        QFETCH(bool, picture);
        QObject cacheOwner;
        std::function<void()> endFetch;
        CacheImageQmlProvider provider(
            &cacheOwner, [&held](const QString&) { return held ? QImage(8, 8, QImage::Format_ARGB32) : QImage(); },
            [&fetching](const QString&) { return fetching; },
            [&endFetch](QObject*, std::function<void()> ended) { endFetch = std::move(ended); });
        QVERIFY(endFetch);
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(QStringLiteral("x"), QSize()));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        if (answeredAtOnce) {
            QVERIFY(finished.wait(2000));
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(finished.count(), 0);
            held = arrives;
            fetching = false;
            endFetch();
            QCOMPARE(finished.count(), 1);
        }
        QVERIFY(response->errorString().isEmpty());
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        QCOMPARE(texture != nullptr, picture);
    }

    // The caches answer a picture they do not hold yet with nothing and fetch
    // it; the card asks again when its back-end announces the picture. The
    // engine's pixmap cache must not keep that first empty answer, or the
    // second request gets it back and the card stays grey.
    void cardShowsAPictureThatArrivesLater_data()
    {
        QTest::addColumn<QString>("providerId");
        QTest::addColumn<QString>("pictureName");
        QTest::addColumn<QString>("announcement");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("announced");
        // The engine's pixmap cache lives as long as the process: every row
        // has addresses of its own.
        QTest::newRow("ride picture") << "rides" << "cardPicture" << "imageReady"
                                      << "https://img.example.org/Images/lowres/a.jpg?v=2" << "Austria"
                                      << "https://img.example.org/Images/lowres/a.jpg?v=2";
        QTest::newRow("flag") << "flags" << "cardFlag" << "flagReady" << "https://img.example.org/c.jpg" << "Peru"
                              << "Peru";
    }
    void cardShowsAPictureThatArrivesLater()
    {
        QFETCH(QString, providerId);
        QFETCH(QString, pictureName);
        QFETCH(QString, announcement);
        QFETCH(QString, picture);
        QFETCH(QString, country);
        QFETCH(QString, announced);

        QObject cacheOwner;
        QImage fetched(64, 36, QImage::Format_ARGB32);
        fetched.fill(Qt::red);
        bool arrived = false;
        int asked = 0;
        std::function<void()> endFetch;
        QQmlEngine engine;
        velomira::ridudegui::prepareQmlEngine(engine);
        engine.addImageProvider(
            providerId, new CacheImageQmlProvider(
                            &cacheOwner,
                            [&](const QString&) {
                                ++asked;
                                return arrived ? fetched : QImage();
                            },
                            [&arrived](const QString&) { return !arrived; },
                            [&endFetch](QObject*, std::function<void()> ended) { endFetch = std::move(ended); }));
        // The card's other picture is there from the start.
        const QString otherId = providerId == QLatin1String("rides") ? QStringLiteral("flags") : QStringLiteral("rides");
        engine.addImageProvider(otherId, new CacheImageQmlProvider(&cacheOwner, [fetched](const QString&) { return fetched; }));
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\n"
            "import velomira\n"
            "Item {\n"
            "    id: root\n"
            "    width: 900\n"
            "    height: 200\n"
            "    property alias backend: fake\n"
            "    required property string picture\n"
            "    required property string country\n"
            "    QtObject {\n"
            "        id: fake\n"
            "        signal imageReady(url url)\n"
            "        signal flagReady(string country)\n"
            "        property var ride: ({ valid: true, name: \"Lakeside\", country: root.country, isWebRide: true,\n"
            "                              imageUrl: root.picture, rating: 0, popularity: 0 })\n"
            "        property int modelRevision: 0\n"
            "        property int currentRow: -1\n"
            "        property bool fourKEnabled: false\n"
            "        function rlvAt(row) { return ride }\n"
            "        function liveRidersAt(row) { return 0 }\n"
            "        function isFavoriteAt(row) { return false }\n"
            "        function isScheduledAt(row) { return false }\n"
            "        function distanceTextFor(rlv) { return \"1.00 km\" }\n"
            "        function elevationTextFor(rlv) { return \"10 m\" }\n"
            "        function etaTextFor(rlv) { return \"~5 min\" }\n"
            "        function difficultyPillText(rlv) { return \"Easy 100\" }\n"
            "        function difficultyColor(rlv) { return \"#2fb344\" }\n"
            "        function selectRow(row) { currentRow = row }\n"
            "        function announce(name, value) { name === \"imageReady\" ? imageReady(value) : flagReady(value) }\n"
            "    }\n"
            "    CatalogCard { width: 860; rlv: null; nrOfLiveRiders: 0; index: 0; backend: fake }\n"
            "}\n",
                          QUrl(QStringLiteral("qrc:/tests/cardpicture.qml")));
        std::unique_ptr<QObject> scene(
            component.createWithInitialProperties({{"picture", picture}, {"country", country}}));
        QVERIFY2(scene, qPrintable(component.errorString()));
        auto* image = scene->findChild<QObject*>(pictureName);
        QVERIFY(image);
        const QString source = image->property("source").toUrl().toString();
        QVERIFY(source.startsWith(QStringLiteral("image://%1/").arg(providerId)));

        // The first request: the cache has nothing yet and fetches it.
        QTRY_COMPARE(asked, 1);
        QCOMPARE(image->property("implicitWidth").toReal(), 0.0);

        arrived = true;
        endFetch();
        auto* backend = scene->property("backend").value<QObject*>();
        QVERIFY(QMetaObject::invokeMethod(backend, "announce", Q_ARG(QVariant, announcement),
                                          Q_ARG(QVariant, announced)));
        // Shown now, at whatever size the card asked the provider for.
        QTRY_VERIFY(image->property("implicitWidth").toReal() > 0.0);
        QCOMPARE(image->property("status").toInt(), 1 /* Image.Ready */);

        // Asked again, the source still follows the card's ride (a recycled
        // card shows its new row's picture).
        backend->setProperty("ride", QVariantMap{{"valid", true}, {"name", "Hills"}, {"country", "Chile"},
                                                 {"isWebRide", true}, {"imageUrl", "https://img.example.org/d.jpg"},
                                                 {"rating", 0}, {"popularity", 0}});
        backend->setProperty("modelRevision", 1);
        QTRY_VERIFY(image->property("source").toUrl().toString() != source);
        QVERIFY(image->property("source").toUrl().toString().startsWith(QStringLiteral("image://%1/").arg(providerId)));
    }

    void picturesComeOverHttpsOnly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://img.example.org/a.jpg" << true;
        QTest::newRow("http") << "http://img.example.org/a.jpg" << false;
        QTest::newRow("http on this machine") << "http://127.0.0.1:8080/a.jpg" << true;
        QTest::newRow("http named localhost elsewhere") << "http://127.0.0.1.example.org/a.jpg" << false;
        QTest::newRow("ftp") << "ftp://img.example.org/a.jpg" << false;
        QTest::newRow("local file") << "file:///tmp/a.jpg" << true;
        QTest::newRow("resource") << "qrc:/res/a.png" << true;
        QTest::newRow("empty") << "" << false;
    }
    void picturesComeOverHttpsOnly()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(RideImageQmlProvider::isAllowedPictureUrl(QUrl(url)), allowed);
    }
};

QTEST_MAIN(TestCatalogImageProviders)
#include "tst_catalogimageproviders.moc"
