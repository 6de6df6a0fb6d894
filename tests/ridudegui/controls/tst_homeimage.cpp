#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/home/homebackend.h"
#include "video/rideimageprovider.h"

#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

// Home's pictures on the cached way: a picture the cache does not hold yet
// comes back empty, and is asked for again when the ride-picture cache says
// it has arrived, relayed by Home's back-end; only the items that show that
// address ask again.
namespace {

void announceLoaded(const QString& address)
{
    emit velomira::util::RideImageProvider::instance()->imageLoaded(QUrl(address));
}

// Counts the requests per address and answers empty until the picture is "cached".
class CountingPictures : public QQuickImageProvider
{
public:
    CountingPictures()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override
    {
        QMutexLocker lock(&m_mutex);
        const QString address = QUrl::fromPercentEncoding(id.toUtf8());
        m_requests[address] += 1;
        m_sizes[address] = requested;
        if (!m_cached.contains(address))
            return {};
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (size)
            *size = picture.size();
        return picture;
    }
    int requests(const QString& address) const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests.value(address);
    }
    QSize requestedSize(const QString& address) const
    {
        QMutexLocker lock(&m_mutex);
        return m_sizes.value(address);
    }
    void cache(const QString& address)
    {
        QMutexLocker lock(&m_mutex);
        m_cached << address;
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_requests;
    QHash<QString, QSize> m_sizes;
    QSet<QString> m_cached;
};

const QString kShown = QStringLiteral("https://img.example/rides/a.jpg?w=1&h=2");
const QString kOther = QStringLiteral("https://img.example/rides/b.jpg");
const QString kFull = QStringLiteral("image://probe/full.jpg");

} // namespace

class TestHomeImage : public QObject
{
    Q_OBJECT

private slots:
    void askedAgainWhenTheCacheHasIt()
    {
        // A window like the application's: its Home back-end is its root's property.
        QQmlApplicationEngine engine;
        velomira::ridudegui::prepareQmlEngine(engine);
        auto* rides = new CountingPictures;
        auto* probe = new CountingPictures;
        engine.addImageProvider(QStringLiteral("rides"), rides);
        engine.addImageProvider(QStringLiteral("probe"), probe);
        velomira::ridudegui::HomeBackend home({});
        engine.setInitialProperties(
            {{"home", QVariant::fromValue<QObject*>(&home)}, {"shown", kShown}, {"other", kOther}, {"full", kFull}});
        engine.loadData(
            "import QtQuick\nimport velomira\n"
            "Window { required property QtObject home; required property string shown;"
            " required property string other; required property string full; width: 400; height: 400; visible: true;"
            " Column { HomeImage { objectName: 'a'; width: 120; height: 80; url: shown }"
            " HomeImage { objectName: 'b'; width: 120; height: 80; url: other }"
            " HomeImage { objectName: 'c'; width: 300; height: 200; url: full; fullSize: true } } }");
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* a = window->findChild<QQuickItem*>(QStringLiteral("a"));
        QVERIFY(a);
        QTRY_COMPARE(rides->requests(kShown), 1);
        QTRY_COMPARE(rides->requests(kOther), 1);
        QTRY_COMPARE(probe->requests(QStringLiteral("full.jpg")), 1);
        // Twice the item's size, for dense screens; a full-size picture in its size steps.
        QCOMPARE(rides->requestedSize(kShown), QSize(240, 160));
        QCOMPARE(probe->requestedSize(QStringLiteral("full.jpg")), QSize(1024, 512));

        // The cache fetched the picture: only the item showing it asks again, and now gets it.
        rides->cache(kShown);
        announceLoaded(kShown);
        QTRY_COMPARE(rides->requests(kShown), 2);
        QTRY_COMPARE(a->property("pictureStatus").toInt(), 1);
        // Another address, or a full-size item's own, asks nothing again. The loader answers in
        // order: once the other item's awaited request is in, a wrong one would be in too.
        announceLoaded(kFull);
        announceLoaded(QStringLiteral("https://img.example/rides/unknown.jpg"));
        rides->cache(kOther);
        announceLoaded(kOther);
        QTRY_COMPARE(rides->requests(kOther), 2);
        QCOMPARE(rides->requests(kShown), 2);
        QCOMPARE(probe->requests(QStringLiteral("full.jpg")), 1);

        // After asking again, the item still follows a new address.
        a->setProperty("url", kOther);
        QTRY_VERIFY(a->property("pictureSource").toUrl().toString().contains(QLatin1String("b.jpg")));
    }
};

QTEST_MAIN(TestHomeImage)
#include "tst_homeimage.moc"
