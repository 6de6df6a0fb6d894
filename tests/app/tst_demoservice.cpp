// The demo service that scripts/run.sh starts, run as its own program: each
// demo ride's video is served in ranges, and every segment fetched that way
// matches the segment hash document the players check it against; the flag
// of a demo ride's country is a picture; a challenge's card, Home and page
// give the same progress.
#include "network/networkaccessmanager.h"
#include "ridudegui/home/homebackend.h"
#include "tests/support/testenvironment.h"
#include "video/videosegmenthashchecker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

class TestDemoService : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    QProcess m_service;
    QString m_root;
    QByteArray m_video;

    QByteArray get(const QUrl& url, const QByteArray& range, int* status)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(10000))
            return {};
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return reply->readAll();
    }

    QJsonObject getJson(const QString& path)
    {
        int status = 0;
        return QJsonDocument::fromJson(get(QUrl(m_root + path), {}, &status)).object();
    }

    void finishRide(int rideId)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(m_root + QStringLiteral("/api/user/ride/save")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(manager.post(
            request, QJsonDocument(QJsonObject{{"rideID", rideId}, {"fullRide", 1}}).toJson(QJsonDocument::Compact)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || finished.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }

private slots:
    void initTestCase()
    {
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        const QDir folder(m_environment->path());
        QVERIFY(folder.mkpath(QStringLiteral("videos")) && folder.mkpath(QStringLiteral("config")));
        // Two whole segments and a short last one, each with its own bytes.
        for (int i = 0; i < 2 * 1048576 + 70000; ++i)
            m_video.append(char((i * 7 + i / 1048576 * 13) & 0xff));
        QFile video(folder.filePath(QStringLiteral("videos/ride-9101.mp4")));
        QVERIFY(video.open(QIODevice::WriteOnly) && video.write(m_video) == m_video.size());
        video.close();

        // The service writes its addresses into the settings: they go to this test's folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        m_service.setProcessEnvironment(environment);
        m_service.start(QStringLiteral(VELOMIRA_DEMO_SERVICE),
                        {QStringLiteral(VELOMIRA_DEMO_ANSWERS), folder.path(), QStringLiteral("--no-media")});
        QVERIFY(m_service.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_service.canReadLine(), 15000);
        const int port = m_service.readLine().trimmed().toInt();
        QVERIFY(port > 0);
        m_root = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    void cleanupTestCase()
    {
        m_service.kill();
        m_service.waitForFinished(5000);
    }

    // Rows run in order over one service: each finishes its rides and reads
    // the progress the rider has by then, on the challenge's card, on Home
    // and on its page.
    void challengeProgressIsOneFigure_data()
    {
        QTest::addColumn<QList<int>>("finished");
        QTest::addColumn<int>("done");
        QTest::newRow("none yet") << QList<int>{} << 0;
        QTest::newRow("the first") << QList<int>{9101} << 1;
        QTest::newRow("the first again") << QList<int>{9101} << 1;
        QTest::newRow("the third") << QList<int>{9103} << 2;
        QTest::newRow("all three") << QList<int>{9102} << 3;
    }

    void challengeProgressIsOneFigure()
    {
        QFETCH(QList<int>, finished);
        QFETCH(int, done);
        for (int ride : finished)
            finishRide(ride);
        using velomira::ridudegui::challengeProgress;
        const QJsonObject card = getJson(QStringLiteral("/api/user/challenges"))
                                     .value("challenges").toObject().value("live").toArray().first().toObject();
        const QJsonObject home = getJson(QStringLiteral("/api/user/home"))
                                     .value("home").toObject().value("challenges").toArray().first().toObject();
        const QJsonObject page = getJson(QStringLiteral("/api/user/challenges/901")).value("challenge").toObject();
        QCOMPARE(challengeProgress(card).done, done);
        QCOMPARE(challengeProgress(home).done, done);
        QCOMPARE(challengeProgress(page).done, done);
        QCOMPARE(challengeProgress(card).fraction, challengeProgress(page).fraction);
        QCOMPARE(challengeProgress(home).total, 3);
        int ticked = 0;
        for (const QJsonValue& ride : page.value("rides").toArray())
            ticked += ride.toObject().value("completed").toBool() ? 1 : 0;
        QCOMPARE(ticked, done);
    }

    void everySegmentMatchesTheHashDocument()
    {
        velomira::network::NetworkAccessManager network;
        velomira::video::VideoSegmentHashChecker checker(network, nullptr);
        QSignalSpy downloaded(&checker, &velomira::video::VideoSegmentHashChecker::segmentHashesDownloaded);
        checker.downloadSegmentHashes(QUrl(m_root + QStringLiteral("/videos/9101.mp4")),
                                      QUrl(m_root + QStringLiteral("/videos/9101.json")));
        QVERIFY(downloaded.wait(10000));
        QCOMPARE(checker.hashes().size(), std::size_t(3));
        for (int segment = 0; segment < 3; ++segment) {
            const qint64 first = qint64(segment) * 1048576;
            const qint64 last = std::min<qint64>(first + 1048576, m_video.size()) - 1;
            int status = 0;
            const QByteArray bytes =
                get(QUrl(m_root + QStringLiteral("/videos/9101.mp4")),
                    "bytes=" + QByteArray::number(first) + '-' + QByteArray::number(last), &status);
            QCOMPARE(status, 206);
            QCOMPARE(bytes, m_video.mid(first, last - first + 1));
            QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()),
                     checker.expectedHash(segment));
        }
    }

    void aRideWithoutItsVideoHasNoHashDocument()
    {
        int status = 0;
        get(QUrl(m_root + QStringLiteral("/videos/9102.json")), {}, &status);
        QCOMPARE(status, 404);
    }

    void theFlagOfACountryIsAPicture_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<int>("status");
        // The catalogue's rides name their country by its code, Home's entries by its name.
        QTest::newRow("catalogue ride") << QStringLiteral("CH") << 200;
        QTest::newRow("home entry") << QStringLiteral("Switzerland") << 200;
        QTest::newRow("a country the demo does not name") << QStringLiteral("Atlantis") << 404;
    }

    void theFlagOfACountryIsAPicture()
    {
        QFETCH(QString, country);
        QFETCH(int, status);
        int answered = 0;
        const QByteArray png =
            get(QUrl(m_root + QStringLiteral("/static/Images/Flags/%1.png").arg(country)), {}, &answered);
        QCOMPARE(answered, status);
        if (status != 200)
            return;
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage flag = QImage::fromData(png, "PNG");
        QVERIFY(!flag.isNull());
        QVERIFY(flag.width() > flag.height());
    }
};

QTEST_GUILESS_MAIN(TestDemoService)
#include "tst_demoservice.moc"
