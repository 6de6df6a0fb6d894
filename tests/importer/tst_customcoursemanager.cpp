/*
 * Drives CustomCourseManager over HTTP against a fake server and compares the ride, the local
 * settings and the requests received. init builds the whole chain anew with default routes, and a
 * test replaces a route or the course list before it acts. Results arrive through
 * customCoursesForRlvChanged, which can fire several times for one action, so the tests count
 * signals and not just wait for one.
 */
#include "importer/customcoursemanager.h"

#include "etafixtures.h"
#include "httpwebapi.h"

#include "config/velomirasettings.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/testenvironment.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using velomira::model::RealLifeVideo;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;
using velomira::config::VelomiraSettings;

using velomira::model::Course;
using velomira::test::FakeHttpRequest;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;
using velomira::util::CustomCourseManager;

namespace {

// Has to be the id given to etaRide, since the routes below are built from it.
const int kRideId = 42;

QString coursesPath()
{
    return QStringLiteral("/api/customcourse/%1/%2").arg(kRideId).arg(fixtures::HttpWebApi::kUserId);
}

QString resumePath()
{
    return QStringLiteral("/api/user/checkride/%1/%2").arg(kRideId).arg(fixtures::HttpWebApi::kUserId);
}

// The ride keeps courses of all kinds in one list; this picks one kind and keeps the order.
QStringList courseNames(const RealLifeVideo& ride, Course::Type type)
{
    QStringList names;
    for (const Course& course : ride.courses()) {
        if (course.type() == type)
            names << course.name();
    }
    return names;
}

} // namespace

class TestCustomCourseManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    std::unique_ptr<VelomiraSettings> m_settings;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<fixtures::HttpWebApi> m_api;
    std::unique_ptr<CustomCourseManager> m_manager;
    // Body of the course list route. It is read at each request, so a test can change what the
    // service holds between two fetches.
    QByteArray m_webCourses = "[]";

private slots:
    void init()
    {
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        m_settings = std::make_unique<VelomiraSettings>();
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->listen());
        m_api = std::make_unique<fixtures::HttpWebApi>(m_server->url());
        m_manager = std::make_unique<CustomCourseManager>(*m_settings, *m_api);
        m_webCourses = "[]";
        // Answered by a lambda so that the current m_webCourses is sent; a fixed response would
        // keep the value from setup.
        m_server->route("GET", coursesPath(),
                        [this](const FakeHttpRequest&) { return FakeHttpResponse::json(m_webCourses); });
        m_server->route("GET", resumePath(), FakeHttpResponse::json(R"([{"fullride":0.5,"enddistance":3000}])"));
        m_server->route("POST", QStringLiteral("/api/customcourse"), FakeHttpResponse::json("{}"));
    }

    void cleanup()
    {
        // Torn down in reverse order of creation: the manager was given references to the settings
        // and the API, so it goes first.
        m_manager.reset();
        m_api.reset();
        m_server.reset();
        m_settings.reset();
        m_environment.reset();
    }

    void fetchesCoursesAndTheResumableRide()
    {
        m_webCourses = R"([{"id":5,"name":"Climb","start":1000,"end":4000}])";
        RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Alpe"), kRideId, 8000);
        QSignalSpy changed(m_manager.get(), &CustomCourseManager::customCoursesForRlvChanged);
        m_manager->requestCustomCoursesForRlv(ride);
        QVERIFY(changed.wait());
        QCOMPARE(courseNames(ride, Course::CUSTOM_WEB), QStringList{"Climb"});
        // Courses and resumable ride are two requests with a signal each. The count is checked
        // first because both may already be in, and a further wait would then time out.
        QVERIFY(changed.count() == 2 || changed.wait());
        QCOMPARE(ride.courses().back().type(), Course::RESUMABLE_RIDE);
        // The service reports 3000 m of an 8000 m ride with fullride 0.5, so the rest, from 3000
        // to 8000, is offered as a course.
        QCOMPARE(ride.courses().back().start(), 3000.0);
        QCOMPARE(ride.courses().back().end(), 8000.0);

        // A failed fetch answers with no courses and no resumable ride.
        m_server->route("GET", coursesPath(), FakeHttpResponse::withStatus(500));
        m_server->route("GET", resumePath(), FakeHttpResponse::withStatus(500));
        // Forgets the signals of the first fetch, so that the loop below counts only the failed
        // one.
        changed.clear();
        m_manager->requestCustomCoursesForRlv(ride);
        while (changed.count() < 2)
            QVERIFY(changed.wait());
        // The ride still held Climb from the first fetch, so an empty list shows that the failed
        // answer replaced it.
        QVERIFY(courseNames(ride, Course::CUSTOM_WEB).isEmpty());
        QVERIFY(courseNames(ride, Course::RESUMABLE_RIDE).isEmpty());
    }

    void localRidesSendNothing()
    {
        // The new details turn the web ride into a GPX ride, which makes the manager treat it as
        // local.
        RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Local"), 0, 8000)
                                 .withNewDetails(RealLifeVideoDetails(QStringLiteral("Local.gpx"), QStringLiteral("Local"),
                                                                      QString(), RealLifeVideoFileType::GPX));
        QSignalSpy changed(m_manager.get(), &CustomCourseManager::customCoursesForRlvChanged);
        m_manager->requestCustomCoursesForRlv(ride);
        QCOMPARE(changed.count(), 0);

        m_manager->addCustomCourseForRlv(ride, QStringLiteral("Mine"), 100, 900);
        // Local changes need no answer from a service, so the signal has come before the call
        // returns and no wait is needed.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(courseNames(ride, Course::CUSTOM_LOCAL), QStringList{"Mine"});
        QCOMPARE(m_settings->rlvSettings().customCoursesForRlv(ride).size(), std::size_t(1));

        m_manager->deleteCustomCourseForRlv(ride, ride.courses().back());
        QCOMPARE(changed.count(), 2);
        QVERIFY(courseNames(ride, Course::CUSTOM_LOCAL).isEmpty());
        QVERIFY(m_settings->rlvSettings().customCoursesForRlv(ride).empty());
        // Checked last, so it covers the fetch, the add and the delete together.
        QCOMPARE(m_server->requestCount(), 0);
    }

    void addsAWebCourse()
    {
        RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Alpe"), kRideId, 8000);
        QSignalSpy changed(m_manager.get(), &CustomCourseManager::customCoursesForRlvChanged);
        QSignalSpy notSaved(m_manager.get(), &CustomCourseManager::customCourseNotSaved);
        // Plays the service's memory: the posted name goes into the course list under id 9, so the
        // next fetch returns the saved course.
        m_server->route("POST", QStringLiteral("/api/customcourse"), [this](const FakeHttpRequest& request) {
            const QJsonObject course = QJsonDocument::fromJson(request.body).object();
            m_webCourses = QByteArray("[{\"id\":9,\"name\":\"") + course.value(QStringLiteral("courseName")).toString().toUtf8()
                           + "\",\"start\":100,\"end\":900}]";
            return FakeHttpResponse::json("{}");
        });
        m_manager->addCustomCourseForRlv(ride, QStringLiteral("Sprint"), 100, 900);
        QCOMPARE(changed.count(), 1);
        // The course is shown at once with the placeholder id -1, before the service has given it
        // a real one.
        QCOMPARE(ride.courses().back().id(), -1);
        // One signal came from the add itself; the others follow once the service has answered and
        // the ride is fetched again.
        while (changed.count() < 3)
            QVERIFY(changed.wait());
        // Exactly one Sprint: the fetched course takes the place of the provisional one and does
        // not stand beside it.
        QCOMPARE(courseNames(ride, Course::CUSTOM_WEB), QStringList{"Sprint"});
        QVERIFY(std::any_of(ride.courses().begin(), ride.courses().end(),
                            [](const Course& course) { return course.id() == 9; }));
        QCOMPARE(notSaved.count(), 0);
    }

    void aRefusedCourseIsReported()
    {
        RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Alpe"), kRideId, 8000);
        m_server->route("POST", QStringLiteral("/api/customcourse"), FakeHttpResponse::withStatus(400));
        QSignalSpy notSaved(m_manager.get(), &CustomCourseManager::customCourseNotSaved);
        QSignalSpy changed(m_manager.get(), &CustomCourseManager::customCoursesForRlvChanged);
        // Registered before the add, because the warning is logged while the answer is handled.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not save custom course \"Sprint\"")));
        m_manager->addCustomCourseForRlv(ride, QStringLiteral("Sprint"), 100, 900);
        QVERIFY(notSaved.wait());
        // The signal's second argument is the course, so a listener can name what was not saved.
        QCOMPARE(notSaved.at(0).at(1).value<Course>().name(), QStringLiteral("Sprint"));
        while (changed.count() < 3)
            QVERIFY(changed.wait());
        // The provisional course is shown first and has to be gone again after the refusal, as the
        // service's list is still empty.
        QVERIFY(courseNames(ride, Course::CUSTOM_WEB).isEmpty());
    }

    void deletesAWebCourse()
    {
        // The service fails on purpose: the API passes no status on for a delete, so the manager
        // carries on as after a success.
        m_server->route("POST", QStringLiteral("/api/customcourse/5/delete"), FakeHttpResponse::withStatus(500));
        RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Alpe"), kRideId, 8000);
        // Puts the course on the ride without a fetch; its id 5 has to match the delete route
        // above.
        ride.replaceCustomWebCourses({Course::createCustomWebCourseWithId(5, QStringLiteral("Climb"), 0, 100, true)});
        QSignalSpy changed(m_manager.get(), &CustomCourseManager::customCoursesForRlvChanged);
        m_manager->deleteCustomCourseForRlv(ride, ride.courses().back());
        // The course leaves the ride at once, before the request is answered.
        QCOMPARE(changed.count(), 1);
        QVERIFY(courseNames(ride, Course::CUSTOM_WEB).isEmpty());
        QVERIFY(changed.wait());
        QCOMPARE(m_server->requests(QStringLiteral("/api/customcourse/5/delete")).size(), 1);

        // Other kinds are left alone.
        m_manager->deleteCustomCourseForRlv(ride, Course::createResumableRide(10, 20));
        // Deleting a resumable ride must not add a signal to those of the web course.
        QCOMPARE(changed.count(), 3);
    }

    void uploadsLegacyCourses()
    {
        RealLifeVideo ride = fixtures::etaRide(QStringLiteral("Alpe"), kRideId, 8000);
        m_settings->rlvSettings().addCustomCourse(ride, Course::createCustomLocalCourse(QStringLiteral("Climb"), 0, 10));
        m_settings->rlvSettings().addCustomCourse(ride, Course::createCustomLocalCourse(QStringLiteral("Old"), 50, 500));
        // The service already has Climb with the same name and range as the local copy, but knows
        // nothing of Old.
        m_webCourses = R"([{"id":5,"name":"Climb","start":0,"end":10}])";
        QSignalSpy changed(m_manager.get(), &CustomCourseManager::customCoursesForRlvChanged);
        m_manager->requestCustomCoursesForRlv(ride);
        while (changed.count() < 3)
            QVERIFY(changed.wait());
        const auto uploads = m_server->requests(QStringLiteral("/api/customcourse"));
        // Only Old is sent. Uploading Climb as well would give the service a duplicate.
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(uploads.at(0).body).object().value(QStringLiteral("courseName")).toString(),
                 QStringLiteral("Old"));
        const auto left = m_settings->rlvSettings().customCoursesForRlv(ride);
        // An uploaded course is taken out of the local settings, so a later fetch does not send it
        // again. Climb was not uploaded and stays.
        QCOMPARE(left.size(), std::size_t(1));
        QCOMPARE(left.front().name(), QStringLiteral("Climb"));
    }
};

// Provides an application object without a GUI, whose event loop the network replies and the
// signal waits depend on.
QTEST_GUILESS_MAIN(TestCustomCourseManager)
#include "tst_customcoursemanager.moc"
