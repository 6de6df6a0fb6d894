/*
 * Runs the adapters that let other modules reach the web service, with a real client sending its
 * requests to a fake service. The service and client are made once and shared by the tests, while
 * init puts back the usual answers and empties the request log, so the request counts in a test
 * start from zero. A test sets the answer, status or delay it needs before it calls the adapter,
 * waits for a signal or callback, and then reads from the service's log what was sent.
 */
#include "config/velomirasettings.h"
#include "importer/customcoursemanager.h"
#include "network/servicehooks.h"
#include "network/velomiraapiclient.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/webclientfixture.h"
#include "util/errorreport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velomira::network;
using velomira::test::FakeWebService;

// The seams in front of the web service, filled by the real client.
class TestServiceHooks : public QObject
{
    Q_OBJECT

private:
    // Declared before m_web, so the environment is in place before the fixture is built and is
    // destroyed after it.
    velomira::test::TestEnvironment m_environment;
    velomira::test::WebClientFixture m_web;

private slots:
    void initTestCase()
    {
        // QVERIFY returns from the function when it fails, so no client is made without a running
        // service.
        QVERIFY(m_web.startService());
        m_web.makeClient();
    }

    void init()
    {
        m_web.service().restoreAnswers();
        m_web.service().clearRequests();
    }

    void customCourseManagerTalksToTheService()
    {
        ApiCustomCourseRequests requests(m_web.client());
        velomira::util::CustomCourseManager manager(m_web.settings(), requests);
        QSignalSpy changed(&manager, &velomira::util::CustomCourseManager::customCoursesForRlvChanged);
        RealLifeVideo ride = velomira::test::flatWebRide(42, 10000);
        manager.requestCustomCoursesForRlv(ride);
        // Once for the courses, once for the resumable ride.
        QTRY_COMPARE(changed.size(), 2);
        // Only the last signal is sure to carry the ride with both answers merged in; the first
        // one holds whichever arrived earlier.
        const RealLifeVideo updated = changed.last().first().value<RealLifeVideo>();
        QStringList names;
        for (const auto& course : updated.courses()) {
            if (course.isCustomWebCourse())
                names << course.name();
        }
        // Sorting makes the check independent of the order in which the courses were added.
        // QString sorts by character code, so the empty name comes first and capitals come before
        // small letters.
        names.sort();
        QCOMPARE(names, (QStringList{"", "A", "B", "a", "b"}));
        QVERIFY(std::any_of(updated.courses().begin(), updated.courses().end(),
                            [](const auto& course) { return course.isResumableRide() && course.start() == 4200; }));
        QCOMPARE(m_web.service().requests("requestCustomCourses").size(), 1);
        QCOMPARE(m_web.service().requests("requestResumableRide").size(), 1);
    }

    void refusedSaveIsReported()
    {
        // Set before the manager sends anything, so that the save is answered with 500.
        m_web.service().setStatus("saveCustomCourse", 500);
        ApiCustomCourseRequests requests(m_web.client());
        velomira::util::CustomCourseManager manager(m_web.settings(), requests);
        QSignalSpy notSaved(&manager, &velomira::util::CustomCourseManager::customCourseNotSaved);
        RealLifeVideo ride = velomira::test::flatWebRide(42, 10000);
        manager.addCustomCourseForRlv(ride, QStringLiteral("Mine"), 100, 900);
        QVERIFY(notSaved.wait());
        const auto saved = m_web.service().requests("saveCustomCourse");
        QCOMPARE(saved.size(), 1);
        // The request went out with the rider's chosen name, so the failure signal comes from the
        // service's refusal and not from a save that was never sent.
        QCOMPARE(QJsonDocument::fromJson(saved.first().body).object().value("courseName").toString(),
                 QStringLiteral("Mine"));
    }

    void answerForAGoneContextIsDropped()
    {
        ApiCustomCourseRequests requests(m_web.client());
        auto context = std::make_unique<QObject>();
        bool called = false;
        // The 100 ms delay keeps the answer back until the context object has been destroyed.
        m_web.service().setDelay("deleteCustomCourse", 100);
        requests.deleteCustomCourse(velomira::model::Course::createCustomWebCourseWithId(5, "x", 0, 1, false),
                                    context.get(), [&called] { called = true; });
        context.reset();
        // The request itself must still arrive; otherwise the callback would stay silent merely
        // because no answer was due.
        QTRY_COMPARE(m_web.service().requests("deleteCustomCourse").size(), 1);
        // Three times the answer's delay, so a callback that was still going to run would have run
        // by now.
        QTest::qWait(300);
        QVERIFY(!called);
    }

    void logUploadLinks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("error");
        // The empty body selects the service's standard answer in the test, and the two links
        // expected here are the ones that answer holds.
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
        m_web.service().setBody("logUploadUrls", body.isEmpty() ? m_web.service().answerBody("logUploadUrls") : body, status);
        const auto provider = logUploadUrlProvider(m_web.client());
        // Counts the calls, since the provider has to report links or an error through one and the
        // same callback. The lambda writes to these locals by reference, so the test has to wait
        // for it before returning.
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
        const auto seen = m_web.service().requests("logUploadUrls");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(seen.first().body).object().value("host").toString(), QStringLiteral("host-1"));
    }

    void logLinesAndErrorReportsReachTheService()
    {
        // Log lines and error reports are kept outside this object, so entries left from before
        // are dropped first; the checks below expect just one request of each kind.
        velomira::util::testing::resetLogLines();
        velomira::util::testing::resetErrorReports();
        // The sinks have to be in place before the line and the report are made for this test to
        // see them sent.
        registerRemoteLogSinks(m_web.client());
        velomira::util::logLineToApi(QStringLiteral("pre-download started"), velomira::util::Normal, 42, 7001);
        velomira::util::reportError(velomira::util::Cache, QStringLiteral("segment unreadable"), Q_FUNC_INFO,
                                    __LINE__, 1);
        QTRY_COMPARE(m_web.service().requests("logEvent").size(), 1);
        QTRY_COMPARE(m_web.service().requests("logError").size(), 1);
        const QJsonObject line = QJsonDocument::fromJson(m_web.service().requests("logEvent").first().body).object();
        QCOMPARE(line.value("logEntry").toString(), QStringLiteral("pre-download started"));
        QCOMPARE(line.value("rideID").toInt(), 42);
        QCOMPARE(line.value("videoFileID").toInt(), 7001);
        QCOMPARE(line.value("logSource").toInt(), 0);
        QVERIFY(m_web.service().requests("logError").first().body.contains("segment unreadable"));
        velomira::util::testing::resetLogLines();
        velomira::util::testing::resetErrorReports();
    }
};

QTEST_GUILESS_MAIN(TestServiceHooks)
#include "tst_servicehooks.moc"
