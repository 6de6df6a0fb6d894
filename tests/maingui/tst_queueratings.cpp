/*
 * Checks that saveRideRating posts one rating to a local HTTP server and logs the outcome, once
 * for an accepted reply and once for a refused one. The server, settings, profile and client are
 * built once in initTestCase and shared by both rows, so request counts are compared with the
 * count before the call.
 */
#include "maingui/queueratings.h"

#include "config/velomirasettings.h"
#include "network/velomiraapiclient.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using velomira::config::ApiUserProfile;
using velomira::config::FullUserProfile;
using velomira::config::SavedUserProfile;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;

class TestQueueRatings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ratingIsPosted_data();
    void ratingIsPosted();

private:
    // Members are destroyed in reverse order, so the client goes before the settings and profile
    // it was given access to.
    velomira::test::TestEnvironment m_env;
    FakeHttpServer m_server;
    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    FullUserProfile m_profile;
    std::unique_ptr<velomira::network::VelomiraApiClient> m_client;
};

void TestQueueRatings::initTestCase()
{
    QVERIFY(m_server.listen());
    // The port is only known once the server listens, and the address has to be in the environment
    // before the settings and client are built.
    qputenv("VELOMIRA_API_URL", m_server.url(QString()).toString().toUtf8());
    m_settings = std::make_unique<velomira::config::VelomiraSettings>();
    m_profile = FullUserProfile(ApiUserProfile::fromJson({{"userID", 31}, {"userName", "Rider"}, {"jwt_token", "x"}}),
                                SavedUserProfile("r@example.org", "sub", "", QImage(), {}));
    // The explicit return type makes the lambda hand out m_profile itself; without it the lambda
    // would return a copy.
    m_client = std::make_unique<velomira::network::VelomiraApiClient>(
        false, *m_settings, [this]() -> const FullUserProfile& { return m_profile; });
}

void TestQueueRatings::ratingIsPosted_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("log");
    QTest::newRow("saved") << 200 << "Queue rating: ride 42 rated 4";
    QTest::newRow("refused") << 500 << "Queue rating: ride 42 4 stars NOT saved -- 500";
}

void TestQueueRatings::ratingIsPosted()
{
    QFETCH(int, status);
    QFETCH(QString, log);
    m_server.clearRoutes();
    m_server.route("POST", "/api/user/rating/save", FakeHttpResponse{status, "{}", {}});
    const int before = int(m_server.requests("/api/user/rating/save").size());
    // The expected line must be announced before the call, and the test fails if it never appears.
    // Status 200 logs at info level, 500 as a warning.
    QTest::ignoreMessage(status == 200 ? QtInfoMsg : QtWarningMsg, qPrintable(log));
    velomira::maingui::saveRideRating(*m_client, 42, 4);
    QTRY_COMPARE(int(m_server.requests("/api/user/rating/save").size()), before + 1);
    const QJsonObject body = QJsonDocument::fromJson(m_server.requests("/api/user/rating/save").last().body).object();
    // The call passes only ride 42 and rating 4; user 31 has to come from the profile.
    QCOMPARE(body, (QJsonObject{{"rideID", 42}, {"userID", 31}, {"rideRating", 4}}));
    // The reply is handled and released on a later turn.
    QTest::qWait(50);
}

QTEST_MAIN(TestQueueRatings)
#include "tst_queueratings.moc"
