#include "config/velomirasettings.h"
#include "importer/customcoursemanager.h"
#include "model/profile.h"
#include "network/servicehooks.h"
#include "network/velomiraapiclient.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakewebservice.h"
#include "util/errorreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velomira::network;
using velomira::test::FakeWebService;

namespace {

RealLifeVideo webRide(double length)
{
    std::vector<ProfileEntry> entries;
    for (double d = 0; d <= length; d += 100.0)
        entries.emplace_back(d, 0.0, 100.0);
    const RealLifeVideoDetails details(42, "control.vmrt", "Pass", "", "", QDate(), QUrl(), 0, 0, false, 0, 0.0f,
                                       false, false, RealLifeVideoFileType::WEB, QUrl(), false,
                                       velomira::model::RideType::ROAD, 25.0);
    return RealLifeVideo(details, {}, {}, {}, Profile(ProfileType::SLOPE, entries), {}, {}, {});
}

} // namespace

// The seams in front of the web service, filled by the real client.
class TestServiceHooks : public QObject
{
    Q_OBJECT

private:
    velomira::test::TestEnvironment m_environment;
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<VelomiraSettings> m_settings;
    std::unique_ptr<VelomiraApiClient> m_client;
    FullUserProfile m_profile;

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<FakeWebService>();
        QVERIFY(m_service->listen());
        qputenv("VELOMIRA_API_URL", m_service->rootUrl().toUtf8());
        m_settings = std::make_unique<VelomiraSettings>();
        m_client = std::make_unique<VelomiraApiClient>(false, *m_settings,
                                                       [this]() -> const FullUserProfile& { return m_profile; });
    }

    void init()
    {
        m_service->restoreAnswers();
        m_service->clearRequests();
    }

    void customCourseManagerTalksToTheService()
    {
        ApiCustomCourseRequests requests(*m_client);
        velomira::util::CustomCourseManager manager(*m_settings, requests);
        QSignalSpy changed(&manager, &velomira::util::CustomCourseManager::customCoursesForRlvChanged);
        RealLifeVideo ride = webRide(10000);
        manager.requestCustomCoursesForRlv(ride);
        // Once for the courses, once for the resumable ride.
        QTRY_COMPARE(changed.size(), 2);
        const RealLifeVideo updated = changed.last().first().value<RealLifeVideo>();
        QStringList names;
        for (const auto& course : updated.courses()) {
            if (course.isCustomWebCourse())
                names << course.name();
        }
        names.sort();
        QCOMPARE(names, (QStringList{"", "A", "B", "a", "b"}));
        QVERIFY(std::any_of(updated.courses().begin(), updated.courses().end(),
                            [](const auto& course) { return course.isResumableRide() && course.start() == 4200; }));
        QCOMPARE(m_service->requests("requestCustomCourses").size(), 1);
        QCOMPARE(m_service->requests("requestResumableRide").size(), 1);
    }

    void refusedSaveIsReported()
    {
        m_service->setStatus("saveCustomCourse", 500);
        ApiCustomCourseRequests requests(*m_client);
        velomira::util::CustomCourseManager manager(*m_settings, requests);
        QSignalSpy notSaved(&manager, &velomira::util::CustomCourseManager::customCourseNotSaved);
        RealLifeVideo ride = webRide(10000);
        manager.addCustomCourseForRlv(ride, QStringLiteral("Mine"), 100, 900);
        QVERIFY(notSaved.wait());
        const auto saved = m_service->requests("saveCustomCourse");
        QCOMPARE(saved.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(saved.first().body).object().value("courseName").toString(),
                 QStringLiteral("Mine"));
    }

    void answerForAGoneContextIsDropped()
    {
        ApiCustomCourseRequests requests(*m_client);
        auto context = std::make_unique<QObject>();
        bool called = false;
        m_service->setDelay("deleteCustomCourse", 100);
        requests.deleteCustomCourse(velomira::model::Course::createCustomWebCourseWithId(5, "x", 0, 1, false),
                                    context.get(), [&called] { called = true; });
        context.reset();
        QTRY_COMPARE(m_service->requests("deleteCustomCourse").size(), 1);
        QTest::qWait(300);
        QVERIFY(!called);
    }

    void logUploadLinks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("error");
        QTest::newRow("links") << QByteArray() << 200
                               << QStringList{"https://storage.example/logs/a.log?sig=1",
                                              "https://storage.example/logs/b.log?sig=2"}
                               << QString();
        QTest::newRow("none") << QByteArray("{\"urls\": []}") << 200 << QStringList() << "no links in the reply";
        QTest::newRow("refused") << QByteArray("{}") << 403 << QStringList() << "HTTP 403";
    }

    void logUploadLinks()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, urls);
        QFETCH(QString, error);
        m_service->setBody("logUploadUrls", body.isEmpty() ? m_service->answerBody("logUploadUrls") : body, status);
        const auto provider = logUploadUrlProvider(*m_client);
        int calls = 0;
        QList<QString> gotUrls;
        QString gotError;
        provider("host-1", QJsonArray{QJsonObject{{"name", "a.log"}, {"size", 3}}},
                 [&](const QList<QString>& links, const QString& why) {
                     ++calls;
                     gotUrls = links;
                     gotError = why;
                 });
        QTRY_COMPARE(calls, 1);
        QCOMPARE(QStringList(gotUrls), urls);
        QCOMPARE(gotError, error);
        const auto seen = m_service->requests("logUploadUrls");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(seen.first().body).object().value("host").toString(), QStringLiteral("host-1"));
    }

    void logLinesAndErrorReportsReachTheService()
    {
        velomira::util::testing::resetLogLines();
        velomira::util::testing::resetErrorReports();
        registerRemoteLogSinks(*m_client);
        velomira::util::logLineToApi(QStringLiteral("pre-download started"), velomira::util::Normal, 42, 7001);
        velomira::util::reportError(velomira::util::Cache, QStringLiteral("segment unreadable"), Q_FUNC_INFO,
                                    __LINE__, 1);
        QTRY_COMPARE(m_service->requests("logEvent").size(), 1);
        QTRY_COMPARE(m_service->requests("logError").size(), 1);
        const QJsonObject line = QJsonDocument::fromJson(m_service->requests("logEvent").first().body).object();
        QCOMPARE(line.value("logEntry").toString(), QStringLiteral("pre-download started"));
        QCOMPARE(line.value("rideID").toInt(), 42);
        QCOMPARE(line.value("videoFileID").toInt(), 7001);
        QCOMPARE(line.value("logSource").toInt(), 0);
        QVERIFY(m_service->requests("logError").first().body.contains("segment unreadable"));
        velomira::util::testing::resetLogLines();
        velomira::util::testing::resetErrorReports();
    }
};

QTEST_GUILESS_MAIN(TestServiceHooks)
#include "tst_servicehooks.moc"
