#include "importer/workoutmanager.h"
#include "network/jsonreplies.h"
#include "network/networkaccessmanager.h"
#include "network/webworkoutrequests.h"
#include "network/workoutapi.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/messagelog.h"
#include "tests/support/web/webclientfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace velomira::network;
using velomira::test::FakeHttpRequest;
using velomira::test::FakeHttpResponse;
using velomira::test::MessageLog;

namespace {

QByteArray zwo(const QString& name)
{
    return QStringLiteral("<workout_file><name>%1</name><workout><SteadyState Duration=\"600\" Power=\"0.7\"/>"
                          "</workout></workout_file>")
        .arg(name)
        .toUtf8();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

template <typename Reply>
bool waitForReply(Reply* reply)
{
    QSignalSpy finished(reply, &NetworkReply::finished);
    return finished.wait(10000);
}

} // namespace

class TestWorkoutApi : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    velomira::test::WebClientFixture m_web;
    NetworkAccessManager m_network;
    std::unique_ptr<WorkoutApiImpl> m_api;
    QString m_cache;
    // What the ".zwo" route received last.
    FakeHttpRequest m_zwoRequest;
    FakeHttpResponse m_zwoAnswer;

    QUrl zwoUrl(const QString& name = QStringLiteral("threshold.zwo"))
    {
        QUrl url = m_web.service().server().url(QStringLiteral("/files/") + name);
        url.setQuery(QStringLiteral("signature=abc"));
        return url;
    }

private slots:
    void initTestCase() { QVERIFY(m_web.startService()); }

    void init()
    {
        m_web.service().restoreAnswers();
        m_web.service().clearRequests();
        m_web.profile = FullUserProfile();
        m_web.makeClient();
        m_api = std::make_unique<WorkoutApiImpl>(m_network, m_web.client());
        m_cache = m_environment.filePath(QStringLiteral("cache-%1").arg(QTest::currentTestFunction()));
        QDir(m_cache).removeRecursively();
        QVERIFY(QDir().mkpath(m_cache));
        m_zwoRequest = {};
        m_zwoAnswer = FakeHttpResponse::ok(zwo("Threshold"), "application/xml");
        m_web.service().server().route("GET", QStringLiteral("/files/threshold.zwo"),
                                       [this](const FakeHttpRequest& request) {
                                           m_zwoRequest = request;
                                           return m_zwoAnswer;
                                       });
    }

    void listAnswersAreRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("files");

        QTest::newRow("canned") << QByteArray() << QList<int>{11, 12}
                                << QStringList{"http://127.0.0.1:1/files/threshold.zwo", ""};
        QTest::newRow("empty object skipped") << QByteArray(R"({"Workouts": [{}]})") << QList<int>{} << QStringList{};
        QTest::newRow("id alone") << QByteArray(R"({"Workouts": [{"workoutID": 7}]})") << QList<int>{7}
                                  << QStringList{""};
        QTest::newRow("non-objects skipped, wrong types read as defaults")
            << QByteArray(R"({"Workouts": [3, "x", {"workoutID": "9", "WorkoutFile": 5}]})") << QList<int>{0}
            << QStringList{""};
        QTest::newRow("no object") << QByteArray("[1,2]") << QList<int>{} << QStringList{};
    }

    void listAnswersAreRead()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, files);
        if (!body.isEmpty())
            m_web.service().setBody("requestWorkoutsForUser", body);
        std::unique_ptr<WorkoutListReply> reply(m_api->requestWorkoutsForUser());
        QVERIFY(waitForReply(reply.get()));
        QList<int> gotIds;
        QStringList gotFiles;
        for (const WorkoutEntry& entry : reply->workoutEntries()) {
            gotIds.append(entry.workoutId);
            gotFiles.append(entry.workoutFile.toString());
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotFiles, files);
        // Nobody signed in: the list of account -1, asked with the API key.
        const auto sent = m_web.service().requests("requestWorkoutsForUser");
        QCOMPARE(sent.last().path, QStringLiteral("/api/workout/-1"));
        QVERIFY(!sent.last().header("x-velomira-api-key").isEmpty());
    }

    void aWorkoutArrivesAsJson()
    {
        std::unique_ptr<WorkoutReply> reply(m_api->requestWorkout(42));
        QVERIFY(waitForReply(reply.get()));
        QCOMPARE(m_web.service().requests("requestWorkout").last().path, QStringLiteral("/api/workout/42/data"));
        QCOMPARE(reply->workout().name(), QStringLiteral("Over-unders"));
        QVERIFY(!reply->workout().isEmpty());

        m_web.service().setBody("requestWorkout", "[]");
        std::unique_ptr<WorkoutReply> junk(m_api->requestWorkout(42));
        QVERIFY(waitForReply(junk.get()));
        QVERIFY(junk->workout().isEmpty());
    }

    void zwoFilesAreFetchedAndCached_data()
    {
        QTest::addColumn<QByteArray>("cached"); // empty: no cache file
        QTest::addColumn<int>("status");        // 0: the connection drops
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("workout");   // name of the reply's workout; empty: the empty workout
        QTest::addColumn<QByteArray>("cacheAfter");

        const QByteArray none;
        const QByteArray old = zwo("Old");
        QTest::newRow("first fetch") << none << 200 << zwo("Threshold") << "Threshold" << zwo("Threshold");
        QTest::newRow("newer file") << old << 200 << zwo("Threshold") << "Threshold" << zwo("Threshold");
        QTest::newRow("not modified") << old << 304 << none << "Old" << old;
        QTest::newRow("network down") << old << 0 << none << "Old" << old;
        QTest::newRow("server error") << old << 500 << QByteArray("<html>down</html>") << "Old" << old;
        QTest::newRow("empty 200") << old << 200 << none << "Old" << old;
        QTest::newRow("203 is not 200") << old << 203 << zwo("Threshold") << "Old" << old;
        QTest::newRow("junk 200 keeps the cache") << old << 200 << QByteArray("<html>captive portal</html>") << "Old"
                                                  << old;
        QTest::newRow("junk 200 without cache") << none << 200 << QByteArray("not a workout") << "" << QByteArray("(missing)");
    }

    void zwoFilesAreFetchedAndCached()
    {
        QFETCH(QByteArray, cached);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, workout);
        QFETCH(QByteArray, cacheAfter);

        const QString file = m_cache + QStringLiteral("/threshold.zwo");
        QDateTime written;
        if (!cached.isEmpty()) {
            QVERIFY(writeFile(file, cached));
            // An older time than this second, so a rewrite would show.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            written = QDateTime::currentDateTimeUtc().addSecs(-3600);
            QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
        }
        m_zwoAnswer = status == 0 ? FakeHttpResponse() : FakeHttpResponse::ok(body, "application/xml");
        m_zwoAnswer.status = status == 0 ? 200 : status;
        m_zwoAnswer.drop = status == 0;

        ZwoWorkoutReply* reply = m_api->requestWorkout(zwoUrl(), m_cache);
        // The cached workout is there before the answer.
        QCOMPARE(reply->workout().name(), cached.isEmpty() ? QString() : QStringLiteral("Old"));
        QPointer<ZwoWorkoutReply> guard(reply);
        QString name;
        bool empty = false;
        connect(reply, &NetworkReply::finished, this, [&] {
            name = reply->workout().name();
            empty = reply->workout().isEmpty();
        });
        QVERIFY(waitForReply(reply));
        QTRY_VERIFY(!guard); // the API deletes it after its finished()
        QCOMPARE(name, workout);
        QCOMPARE(empty, workout.isEmpty());
        QCOMPARE(readFile(file), cacheAfter);
        if (cached.isEmpty() == false && cacheAfter == cached)
            QCOMPARE(QFileInfo(file).lastModified().toUTC().toSecsSinceEpoch(), written.toSecsSinceEpoch());

        // The address went out unchanged, revalidated only with a cache file, and without the API headers.
        QCOMPARE(m_zwoRequest.query.queryItemValue("signature"), QStringLiteral("abc"));
        QVERIFY(m_zwoRequest.header("x-velomira-api-key").isEmpty() && m_zwoRequest.header("authorization").isEmpty());
        if (cached.isEmpty()) {
            QVERIFY(m_zwoRequest.header("if-modified-since").isEmpty());
        } else {
            QCOMPARE(m_zwoRequest.header("if-modified-since"),
                     QLocale::c().toString(written, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1());
        }
    }

    void cachePathsStayInsideTheCache_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("file"); // empty: no caching
        QTest::addColumn<QString>("warning");

        QTest::newRow("plain") << "https://cdn.example/w/a.zwo?sig=1" << "a.zwo" << QString();
        QTest::newRow("same name elsewhere shares the file") << "https://other.example/x/y/a.zwo" << "a.zwo"
                                                             << QString();
        QTest::newRow("two dots inside the name") << "https://cdn.example/w/a..b.zwo" << QString()
                                                  << "rejecting suspicious filename";
        QTest::newRow("ends in a slash") << "https://cdn.example/w/" << QString() << "rejecting suspicious filename";
        QTest::newRow("encoded parent") << "https://cdn.example/w/%2E%2E" << QString()
                                        << "rejecting suspicious filename";
        QTest::newRow("a single dot") << "https://cdn.example/w/." << QString() << "escapes cache dir";
        QTest::newRow("encoded slash cut") << "https://cdn.example/w/evil%2Fb.zwo" << "b.zwo" << QString();
    }

    void cachePathsStayInsideTheCache()
    {
        QFETCH(QString, address);
        QFETCH(QString, file);
        QFETCH(QString, warning);
        MessageLog log("velomira.network");
        const QString path = WorkoutApiImpl::determineCacheFilePath(QUrl(address, QUrl::StrictMode), m_cache);
        QCOMPARE(path, file.isEmpty() ? QString() : QDir::cleanPath(m_cache) + QLatin1Char('/') + file);
        if (!warning.isEmpty())
            QVERIFY2(log.has(warning), qPrintable(log.all()));
        QVERIFY(!log.all().contains(QStringLiteral("sig=1")));
        QVERIFY(WorkoutApiImpl::determineCacheFilePath(QUrl(address), QString()).isEmpty());
    }

    void aSuspiciousAddressIsStillFetchedWithoutCache()
    {
        m_web.service().server().route("GET", QStringLiteral("/files/a..b.zwo"), FakeHttpResponse::ok(zwo("Odd")));
        ZwoWorkoutReply* reply = m_api->requestWorkout(m_web.service().server().url("/files/a..b.zwo"), m_cache);
        QString name;
        connect(reply, &NetworkReply::finished, this, [&] { name = reply->workout().name(); });
        QVERIFY(waitForReply(reply));
        QCOMPARE(name, QStringLiteral("Odd"));
        QCOMPARE(QDir(m_cache).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
    }

    void theTrainingLibraryFeedsTheWorkoutLibrary()
    {
        const QString data = m_environment.filePath(QStringLiteral("data-library"));
        velomira::util::WorkoutManager library(
            QFileInfo(data), m_cache, std::make_unique<WebWorkoutRequests>(std::make_unique<WorkoutApiImpl>(m_network, m_web.client())));
        QSignalSpy done(&library, &velomira::util::WorkoutManager::trainingLibraryFinished);
        library.fetchWorkouts();
        QVERIFY(done.wait(10000));
        QCOMPARE(done.first().first().toBool(), true);
        const auto model = library.workoutItemModel();
        QStringList names;
        for (const auto& workout : library.workouts())
            names.append(workout.name());
        QVERIFY2(names.contains("Tempo") && names.contains("Spin-ups"), qPrintable(names.join(", ")));
        QCOMPARE(model->rowCount(), int(library.workouts().size()));
    }

    void theOlderListIsFetchedAndItsFilesCachedWhenTheLibraryFails()
    {
        m_web.service().setStatus("requestTrainingLibrary", 500);
        m_web.service().setBody(
            "requestWorkoutsForUser",
            QStringLiteral(R"({"Workouts": [{"workoutID": 11, "WorkoutFile": "%1"}, {"workoutID": 12}]})")
                .arg(zwoUrl().toString())
                .toUtf8());
        const QString data = m_environment.filePath(QStringLiteral("data-list"));
        velomira::util::WorkoutManager library(
            QFileInfo(data), m_cache, std::make_unique<WebWorkoutRequests>(std::make_unique<WorkoutApiImpl>(m_network, m_web.client())));
        QSignalSpy added(&library, &velomira::util::WorkoutManager::workoutAdded);
        library.fetchWorkouts();
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), 2, 10000);
        QStringList names;
        for (const auto& workout : library.workouts())
            names.append(workout.name());
        QVERIFY2(names.contains("Threshold") && names.contains("Over-unders"), qPrintable(names.join(", ")));
        QCOMPARE(readFile(m_cache + QStringLiteral("/Workouts/threshold.zwo")), zwo("Threshold"));
    }

    void theTrainingLibraryIsKeptWhole()
    {
        std::unique_ptr<JsonReply> reply(m_api->requestTrainingLibrary());
        QVERIFY(waitForReply(reply.get()));
        QCOMPARE(reply->jsonObject().value("workouts").toArray().size(), 2);
        QCOMPARE(m_web.service().requests("requestTrainingLibrary").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkoutApi)
#include "tst_workoutapi.moc"
