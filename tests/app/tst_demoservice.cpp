// The demo service that scripts/run.sh starts, run as its own program: each
// demo ride's video is served in ranges, and every segment fetched that way
// matches the segment hash document the players check it against; the flag
// of a demo ride's country is a picture; a challenge's card, Home and page
// give the same progress; a training plan started is the rider's plan until
// stopped, also after a restart; each post of Home is its own article; the
// video settings test finds its files; the update feed offers nothing newer.
#include "network/networkaccessmanager.h"
#include "ridudegui/home/homebackend.h"
#include "tests/support/testenvironment.h"
#include "util/net/autoupdater.h"
#include "video/downloadtest.h"
#include "video/videosegmenthashchecker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

class TestDemoService : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    QProcess m_service;
    QString m_root;
    QByteArray m_video;
    QByteArray m_decodingVideo;

    QByteArray get(const QUrl& url, const QByteArray& range, int* status)
    {
        return send("GET", url, range, {}, status);
    }

    QByteArray send(const QByteArray& method, const QUrl& url, const QByteArray& range, const QByteArray& body,
                    int* status)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(10000))
            return {};
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return reply->readAll();
    }

    // Sends a training request as the Training page does; returns the status.
    int training(const QByteArray& method, const QString& path, const QJsonObject& body = {})
    {
        int status = 0;
        send(method, QUrl(m_root + path), {}, QJsonDocument(body).toJson(QJsonDocument::Compact), &status);
        return status;
    }

    // The rider's plan as the service answers on the given day; null when none.
    QJsonValue myPlan(const QString& today)
    {
        int status = 0;
        const QByteArray answer = get(QUrl(m_root + QStringLiteral("/api/user/training?today=") + today), {}, &status);
        if (status != 200)
            return QStringLiteral("status %1").arg(status);
        return QJsonDocument::fromJson(answer).object().value(QStringLiteral("training"));
    }

    bool startService()
    {
        m_service.start(QStringLiteral(VELOMIRA_DEMO_SERVICE),
                        {QStringLiteral(VELOMIRA_DEMO_ANSWERS), m_environment->path(), QStringLiteral("--no-media")});
        if (!m_service.waitForStarted(10000))
            return false;
        if (!QTest::qWaitFor([this] { return m_service.canReadLine(); }, 15000))
            return false;
        const int port = m_service.readLine().trimmed().toInt();
        m_root = QStringLiteral("http://127.0.0.1:%1").arg(port);
        return port > 0;
    }

    void stopService()
    {
        m_service.kill();
        m_service.waitForFinished(5000);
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
        // The decoding test's video, as the demo makes it with ffmpeg.
        m_decodingVideo = QByteArray("\0\0\0\x18" "ftypisom") + QByteArray(300000, 'd');
        QFile decoding(folder.filePath(QStringLiteral("videos/decodingtest.mp4")));
        QVERIFY(decoding.open(QIODevice::WriteOnly) && decoding.write(m_decodingVideo) == m_decodingVideo.size());
        decoding.close();
        QVERIFY(startService());
    }

    void cleanupTestCase()
    {
        stopService();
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

    // Home's "Read more" asks for a post by its slug: each answers its own,
    // and a ride it announces is a demo ride, so the article's ride button
    // opens it.
    void eachHomePostIsItsOwnArticle()
    {
        QFile ridesFile(QDir(QStringLiteral(VELOMIRA_DEMO_ANSWERS)).filePath(QStringLiteral("demo-rides.json")));
        QVERIFY(ridesFile.open(QIODevice::ReadOnly));
        QHash<int, QString> rideNames;
        for (const QJsonValue& ride : QJsonDocument::fromJson(ridesFile.readAll()).object().value("rides").toArray())
            rideNames.insert(ride.toObject().value("id").toInt(), ride.toObject().value("name").toString());
        const QJsonArray news =
            getJson(QStringLiteral("/api/user/home")).value("home").toObject().value("news").toArray();
        QVERIFY(news.size() >= 3);
        QSet<QString> titles;
        int rides = 0;
        for (const QJsonValue& value : news) {
            const QJsonObject entry = value.toObject();
            const QString slug = entry.value("slug").toString();
            const QJsonObject post = getJson(QStringLiteral("/api/user/posts/") + slug).value("post").toObject();
            QCOMPARE(post.value("title").toString(), entry.value("title").toString());
            QVERIFY2(!post.value("body").toString().isEmpty(), qPrintable(slug));
            titles.insert(post.value("title").toString());
            if (const int ride = post.value("rideID").toInt(); ride != 0) {
                QCOMPARE(post.value("rideName").toString(), rideNames.value(ride, QStringLiteral("no demo ride")));
                ++rides;
            }
        }
        QCOMPARE(titles.size(), news.size());
        QCOMPARE(rides, 1);
        int status = 0;
        get(QUrl(m_root + QStringLiteral("/api/user/posts/no-such-post")), {}, &status);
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

    void aStartedPlanIsTheRidersPlanUntilStopped()
    {
        QCOMPARE(myPlan(QStringLiteral("2026-03-02")), QJsonValue(QJsonValue::Null));
        // Monday 2 March, riding on Tuesdays and Thursdays.
        const QJsonObject start{{"planID", 1},
                                {"startDate", "2026-03-02"},
                                {"trainingDays", QJsonArray{4, 2}},
                                {"missedPolicy", "keep"},
                                {"today", "2026-03-02"}};
        QCOMPARE(training("POST", QStringLiteral("/api/user/training/start"), start), 200);
        // A second plan waits until the first is stopped.
        QCOMPARE(training("POST", QStringLiteral("/api/user/training/start"), start), 409);

        QJsonObject plan = myPlan(QStringLiteral("2026-03-10")).toObject();
        QCOMPARE(plan.value(QStringLiteral("name")).toString(), QStringLiteral("Demo Plan"));
        QCOMPARE(plan.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
        QCOMPARE(plan.value(QStringLiteral("missedPolicy")).toString(), QStringLiteral("keep"));
        QCOMPARE(plan.value(QStringLiteral("trainingDays")).toArray(), (QJsonArray{2, 4}));
        QCOMPARE(plan.value(QStringLiteral("currentWeek")).toInt(), 2);
        QStringList sessions;
        for (const QJsonValue& value : plan.value(QStringLiteral("sessions")).toArray()) {
            const QJsonObject session = value.toObject();
            sessions << QStringLiteral("%1 w%2 #%3 %4")
                            .arg(session.value(QStringLiteral("date")).toString())
                            .arg(session.value(QStringLiteral("week")).toInt())
                            .arg(session.value(QStringLiteral("workoutID")).toInt())
                            .arg(session.value(QStringLiteral("status")).toString());
        }
        // The first week's days have gone by unridden on the 10th.
        QCOMPARE(sessions, (QStringList{QStringLiteral("2026-03-03 w1 #1 missed"),
                                        QStringLiteral("2026-03-05 w1 #2 missed"),
                                        QStringLiteral("2026-03-10 w2 #1 planned"),
                                        QStringLiteral("2026-03-12 w2 #2 planned")}));
        QCOMPARE(plan.value(QStringLiteral("progress")).toObject().value(QStringLiteral("missed")).toInt(), 2);

        // Skipping a session of the plan is kept; an unknown one is no longer there.
        const int third = plan.value(QStringLiteral("sessions")).toArray().at(2).toObject()
                              .value(QStringLiteral("userSessionID")).toInt();
        QCOMPARE(training("POST", QStringLiteral("/api/user/training/sessions/%1/skip").arg(third)), 200);
        QCOMPARE(training("POST", QStringLiteral("/api/user/training/sessions/%1/skip").arg(third)), 404);
        QCOMPARE(training("POST", QStringLiteral("/api/user/training/sessions/9999/skip")), 404);

        // The plan outlives a restart of the demo service: it is kept in the demo folder.
        stopService();
        QVERIFY(startService());
        plan = myPlan(QStringLiteral("2026-03-10")).toObject();
        QCOMPARE(plan.value(QStringLiteral("progress")).toObject().value(QStringLiteral("skipped")).toInt(), 1);

        QCOMPARE(training("POST", QStringLiteral("/api/user/training/stop")), 200);
        QCOMPARE(myPlan(QStringLiteral("2026-03-10")), QJsonValue(QJsonValue::Null));
        QCOMPARE(training("POST", QStringLiteral("/api/user/training/stop")), 404);
    }

    void aPlanThatCannotStartIsRefused_data()
    {
        QTest::addColumn<QJsonObject>("start");
        const QJsonObject good{{"planID", 1}, {"startDate", "2026-03-02"}, {"trainingDays", QJsonArray{2, 4}},
                               {"missedPolicy", "skip"}};
        QJsonObject change = good;
        change.insert(QStringLiteral("planID"), 77);
        QTest::newRow("a plan the catalogue does not have") << change;
        change = good;
        change.insert(QStringLiteral("trainingDays"), QJsonArray{0, 8});
        QTest::newRow("no day of the week") << change;
        change = good;
        change.insert(QStringLiteral("startDate"), QStringLiteral("next Monday"));
        QTest::newRow("no start date") << change;
    }

    void aPlanThatCannotStartIsRefused()
    {
        QFETCH(QJsonObject, start);
        QCOMPARE(training("POST", QStringLiteral("/api/user/training/start"), start), 400);
        QCOMPARE(myPlan(QStringLiteral("2026-03-02")), QJsonValue(QJsonValue::Null));
    }

    void theVideoSettingsTestFindsItsFiles()
    {
        // The files are where the program looks for them: on the server that
        // the service's list names, which is its scheme, host and port alone.
        const QJsonArray servers = getJson(QStringLiteral("/api/ride/servers")).value("servers").toArray();
        QCOMPARE(servers.size(), 1);
        const QJsonObject listed = servers.first().toObject();
        const velomira::network::DownloadServer server(
            velomira::model::convertDownloadRegionFromInt(listed.value("RegionID").toInt()),
            listed.value("LocationName").toString(), listed.value("LocationURL").toString());
        QVERIFY(server.isValid());

        int status = 0;
        const QByteArray speedFile =
            get(server.urlWithPath(QStringLiteral("/downloadvideotest/100MB.bin")), {}, &status);
        QCOMPARE(status, 200);
        QVERIFY(speedFile.size() >= 1024 * 1024);
        // Bytes that do not compress, so a compressing link cannot flatter the speed.
        QVERIFY(qCompress(speedFile).size() > speedFile.size() * 9 / 10);
        QCOMPARE(get(server.urlWithPath(QStringLiteral("/downloadvideotest/decodingtest.mp4")), {}, &status),
                 m_decodingVideo);
        QCOMPARE(status, 200);

        // The speed test itself measures a speed there.
        velomira::video::DownloadTest test(server);
        QSignalSpy finished(&test, &velomira::video::DownloadTest::finished);
        test.startTest();
        QVERIFY(finished.wait(20000));
        QVERIFY2(finished.first().at(1).toInt() > 0, "the speed test measured nothing");
    }

    void theUpdateFeedOffersNothingNewer()
    {
        velomira::util::PlatformAutoUpdater updater(m_root + QStringLiteral("/appcast.xml"));
        QSignalSpy upToDate(&updater, &velomira::util::AutoUpdater::upToDate);
        QSignalSpy failed(&updater, &velomira::util::AutoUpdater::checkFailed);
        updater.checkForUpdates();
        QVERIFY(upToDate.wait(10000));
        QCOMPARE(failed.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDemoService)
#include "tst_demoservice.moc"
