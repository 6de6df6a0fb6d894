/*
 * Sends canned HTTP answers from a test service through the web client and checks what each reply
 * class makes of them: the JSON object it keeps, the status it reports and the warning it logs.
 * Each table row sets a body and status on the service, then ask() fetches it, wraps the raw reply
 * in the class its kind selects, and waits for the finished signal. The service is started once
 * and shared, while init() resets its answers and makes a client before each row, so rows do not
 * depend on each other.
 */
#include "network/jsonreplies.h"
#include "network/networkaccessmanager.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/messagelog.h"
#include "tests/support/web/webclientfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velomira::network;
using velomira::test::MessageLog;

class TestJsonReplies : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    velomira::test::WebClientFixture m_web;

    // Asks the endpoint through the web API client, as the screens do, and
    // returns the kept object once the answer arrived.
    QJsonObject ask(const QString& kind, const QString& path, int* status = nullptr)
    {
        QNetworkRequest request = m_web.client().createRequest(path);
        QNetworkReply* sent = m_web.client().get(request, std::chrono::milliseconds(10000));
        // Kinds other than "home" and "post" become a plain JsonReply, which is how the "json"
        // rows reach the base behaviour.
        std::unique_ptr<NetworkReply> reply;
        if (kind == "home")
            reply = std::make_unique<HomeReply>(sent);
        else if (kind == "post")
            reply = std::make_unique<PostReply>(sent);
        else
            reply = std::make_unique<JsonReply>(sent);
        // The spy has to be connected before wait() runs the event loop, because it cannot count a
        // signal emitted earlier.
        QSignalSpy finished(reply.get(), &NetworkReply::finished);
        // The marker object equals none of the expected results. An empty object would look like
        // success in the rows that expect {}.
        if (!finished.wait(10000))
            return {{"timed out", true}};
        if (status)
            *status = reply->statusCode();
        if (auto* home = qobject_cast<HomeReply*>(reply.get()))
            return home->home();
        if (auto* post = qobject_cast<PostReply*>(reply.get()))
            return post->post();
        // The static cast holds because the two other classes created above have already returned.
        // The object is returned by value, so it outlives the reply destroyed here.
        return static_cast<JsonReply*>(reply.get())->jsonObject();
    }

private slots:
    void initTestCase() { QVERIFY(m_web.startService()); }

    void init()
    {
        m_web.service().restoreAnswers();
        m_web.makeClient();
    }

    void answersAreKeptForTheScreens_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body"); // empty with status 200: an empty body
        QTest::addColumn<int>("status");
        // Written as JSON text and parsed before comparing, so spacing does not matter.
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QString>("warning"); // empty: none

        QTest::newRow("home") << "home" << QByteArray(R"({"home": {"level": 3}})") << 200
                              << QByteArray(R"({"level": 3})") << QString();
        // The body is a valid object and only its "home" value has the wrong type, so {} is kept
        // without a warning.
        QTest::newRow("home not an object") << "home" << QByteArray(R"({"home": []})") << 200 << QByteArray("{}")
                                            << QString();
        QTest::newRow("home missing") << "home" << QByteArray("{}") << 200 << QByteArray("{}") << QString();
        // A top-level array is well-formed JSON, so the warning is expected even though the quoted
        // parser text reports no error.
        QTest::newRow("array body") << "home" << QByteArray("[]") << 200 << QByteArray("{}")
                                    << R"(HomeReply: unexpected response: "no error occurred")";
        // The expected text stops at the opening quote, which keeps the row independent of the
        // parser's wording.
        QTest::newRow("post cut off") << "post" << QByteArray(R"({"post": )") << 200 << QByteArray("{}")
                                      << "PostReply: unexpected response: \"";
        QTest::newRow("post") << "post" << QByteArray(R"({"post": {"title": "New rides"}})") << 200
                              << QByteArray(R"({"title": "New rides"})") << QString();
        QTest::newRow("empty body") << "json" << QByteArray() << 200 << QByteArray("{}")
                                    << R"(JsonReply: unexpected response: "no error occurred")";
        QTest::newRow("kept whole") << "json" << QByteArray(R"({"challenges": {"live": []}})") << 200
                                    << QByteArray(R"({"challenges": {"live": []}})") << QString();
        // This body would parse, so keeping {} shows that the status of 500 decides.
        QTest::newRow("HTTP error is not parsed") << "json" << QByteArray(R"({"challenges": 1})") << 500
                                                  << QByteArray("{}") << QString();
    }

    void answersAreKeptForTheScreens()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, kept);
        QFETCH(QString, warning);
        // The endpoint name selects the canned answer and the path is what the client requests, so
        // both must stand for the same route.
        const QString endpoint = kind == "home" ? "requestHome" : kind == "post" ? "requestPost" : "requestTrainingLibrary";
        const QString path = kind == "home"   ? "/api/user/home"
                             : kind == "post" ? "/api/user/posts/new-rides"
                                              : "/api/training/workouts";
        m_web.service().setBody(endpoint, body, status);
        MessageLog log("velomira.network");
        int answered = 0;
        QCOMPARE(ask(kind, path, &answered), QJsonDocument::fromJson(kept).object());
        QCOMPARE(answered, status);
        if (warning.isEmpty())
            QVERIFY2(!log.has(QStringLiteral("unexpected response")), qPrintable(log.all()));
        else
            QVERIFY2(log.has(warning), qPrintable(log.all()));
        if (kind == "post")
            QCOMPARE(m_web.service().requests(endpoint).last().path, path);
    }

    // Sets no body, so the values come from the answers that init() restored.
    void theCannedFeedAndPostArrive()
    {
        QCOMPARE(ask("home", "/api/user/home").value("level").toInt(), 3);
        QCOMPARE(ask("post", "/api/user/posts/new-rides").value("title").toString(), QStringLiteral("New rides"));
    }
};

QTEST_GUILESS_MAIN(TestJsonReplies)
#include "tst_jsonreplies.moc"
