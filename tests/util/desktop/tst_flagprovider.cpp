#include "util/desktop/flagprovider.h"

#include "tests/support/fakehttpserver.h"
#include "tests/support/imagefixtures.h"
#include "tests/support/testenvironment.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QtTest>

using velomira::util::FlagProvider;
using namespace velomira::test;

class TestFlagProvider : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<FlagProvider> m_provider;

    QString cacheFile(const QString& name) const
    {
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/thumbnails/flags/" + name;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
        m_provider = std::make_unique<FlagProvider>();
        m_provider->setStaticFileHost(m_server->url("/").toString());
    }
    void cleanup()
    {
        m_provider.reset();
        m_server.reset();
        m_env.reset();
    }

    void downloadedOnceThenFromMemoryAndDisk()
    {
        m_server->route("GET", "/Images/Flags/Cote_dIvoire.png", FakeHttpResponse::ok(pngBytes(4, 3), "image/png"));
        QSignalSpy loaded(m_provider.get(), &FlagProvider::flagLoaded);
        const QString country = QStringLiteral("Cote d'Ivoire");
        QVERIFY(m_provider->flagFor(country).isNull());
        QVERIFY(m_provider->flagFor(country).isNull());
        QVERIFY(m_provider->isFetching(country));
        QVERIFY(loaded.wait(10000));
        QVERIFY(!m_provider->isFetching(country));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.first().first().toString(), country);
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_provider->flagFor(country).size(), QSize(4, 3));
        QFile file(cacheFile("Cote_dIvoire.png"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pngBytes(4, 3));

        // A new run finds it on disk and announces nothing.
        FlagProvider next;
        next.setStaticFileHost(m_server->url("/").toString());
        QSignalSpy nextLoaded(&next, &FlagProvider::flagLoaded);
        QCOMPARE(next.flagFor(country).size(), QSize(4, 3));
        QCOMPARE(nextLoaded.count(), 0);
        QCOMPARE(m_server->requestCount(), 1);
    }

    void emptyNameAsksNothing()
    {
        QVERIFY(m_provider->flagFor(QString()).isNull());
        QCOMPARE(m_server->requestCount(), 0);
    }

    void notAnImageIsNotAskedAgain()
    {
        m_server->route("GET", "/Images/Flags/Atlantis.png", FakeHttpResponse::ok("<html>nope</html>", "text/html"));
        QSignalSpy done(m_provider->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        QVERIFY(m_provider->flagFor("Atlantis").isNull());
        QVERIFY(done.wait(10000));
        QVERIFY(m_provider->flagFor("Atlantis").isNull());
        QCOMPARE(m_server->requestCount(), 1);
        QVERIFY(!QFile::exists(cacheFile("Atlantis.png")));
    }

    void httpErrorIsNotAskedAgain()
    {
        m_server->route("GET", "/Images/Flags/Nowhere.png", FakeHttpResponse::withStatus(404));
        QSignalSpy done(m_provider->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished);
        QSignalSpy ended(m_provider.get(), &FlagProvider::fetchEnded);
        QVERIFY(m_provider->flagFor("Nowhere").isNull());
        QVERIFY(done.wait(10000));
        QCOMPARE(ended.count(), 1); // a failure ends the fetch too
        QVERIFY(m_provider->flagFor("Nowhere").isNull());
        // Nothing will be announced: the screens need not ask again.
        QVERIFY(!m_provider->isFetching("Nowhere"));
        QCOMPARE(m_server->requestCount(), 1);
    }

    void corruptDiskFileIsReplaced()
    {
        QDir().mkpath(QFileInfo(cacheFile("Peru.png")).absolutePath());
        QFile corrupt(cacheFile("Peru.png"));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write("garbage");
        corrupt.close();
        m_server->route("GET", "/Images/Flags/Peru.png", FakeHttpResponse::ok(pngBytes(4, 3), "image/png"));
        QSignalSpy loaded(m_provider.get(), &FlagProvider::flagLoaded);
        QVERIFY(m_provider->flagFor("Peru").isNull());
        QVERIFY(loaded.wait(10000));
        QVERIFY(corrupt.open(QIODevice::ReadOnly));
        QCOMPARE(corrupt.readAll(), pngBytes(4, 3));
    }

    void unsafeNames_data()
    {
        QTest::addColumn<QString>("country");
        QTest::newRow("parent folder") << "../../etc/passwd";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("dot") << "x.y";
        QTest::newRow("query") << "x?y=1";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("only apostrophe") << "'";
        QTest::newRow("accent") << QString::fromUtf8("Réunion");
    }
    void unsafeNames()
    {
        QFETCH(QString, country);
        QVERIFY(m_provider->flagFor(country).isNull());
        QVERIFY(m_provider->urlForCountry(country).isEmpty());
        QVERIFY(m_provider->findChildren<QNetworkReply*>().isEmpty());
    }

    void oneInstance() { QCOMPARE(&FlagProvider::instance(), &FlagProvider::instance()); }

    void addresses()
    {
        QCOMPARE(m_provider->urlForCountry("United Kingdom"),
                 m_server->url("/Images/Flags/United_Kingdom.png").toString());
        QCOMPARE(FlagProvider::flagFileStem("Guinea-Bissau"), QStringLiteral("Guinea-Bissau"));
    }
};

QTEST_MAIN(TestFlagProvider)
#include "tst_flagprovider.moc"
