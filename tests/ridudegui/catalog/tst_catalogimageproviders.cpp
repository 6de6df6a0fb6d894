#include "ridudegui/catalog/catalogimageproviders.h"

#include <QQuickImageResponse>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

using velomira::ridudegui::CacheImageQmlProvider;
using velomira::ridudegui::MapPinQmlProvider;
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

    void pinsFollowTheirColourAndSelection_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("outline");
        QTest::newRow("normal") << "e53935" << QSize() << QSize(44, 68) << QColor(0x35, 0x38, 0x39, 176);
        QTest::newRow("selected") << "e53935/sel" << QSize() << QSize(44, 68) << QColor(255, 255, 255, 235);
        QTest::newRow("other second part") << "e53935/x" << QSize() << QSize(44, 68) << QColor(0x35, 0x38, 0x39, 176);
        QTest::newRow("requested size") << "e53935" << QSize(10, 20) << QSize(10, 20) << QColor();
    }
    void pinsFollowTheirColourAndSelection()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, size);
        QFETCH(QColor, outline);
        MapPinQmlProvider provider;
        QSize reported;
        const QImage pin = provider.requestImage(id, &reported, requested);
        QCOMPARE(reported, size);
        QCOMPARE(pin.size(), size);
        QCOMPARE(pin.pixelColor(0, 0).alpha(), 0);
        if (!outline.isValid())
            return;
        // Inside the head, off the centre dot: the fill colour.
        QCOMPARE(pin.pixelColor(22, 8).rgb(), QColor("#e53935").rgb());
        // On the outline at the head's left edge.
        const QColor edge = pin.pixelColor(3, 22);
        QCOMPARE(edge.red() > 200, outline.red() > 200);
        // The tip stands at the bottom centre.
        QVERIFY(pin.pixelColor(22, 64).alpha() > 0);
    }
};

QTEST_MAIN(TestCatalogImageProviders)
#include "tst_catalogimageproviders.moc"
