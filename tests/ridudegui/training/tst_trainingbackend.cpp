/*
 * Drives a TrainingBackend against a web service fixture and compares what it offers to the pages
 * with the requests it sent. Before each test the service gets its standard answers back and a new
 * client, rider and backend are made; after it the backend is dropped. The backend reads the rider
 * through a function, so a test changes rider or FTP by assigning the fixture's profile. Most
 * tests show the page, wait until nothing is loading or busy, then check values, signals and
 * request counts. Checks that something was not sent wait a little first, as a late request would
 * otherwise go unnoticed.
 */
#include "ridudegui/training/trainingbackend.h"

#include "config/apiuserprofile.h"
#include "config/saveduserprofile.h"
#include "importer/workoutmanager.h"
#include "ridudegui/controls/messagebox.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/webclientfixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using velomira::config::ApiUserProfile;
using velomira::config::SavedUserProfile;
using velomira::config::UserSimulationSettings;
using velomira::model::Interval;
using velomira::model::Workout;
using velomira::ridudegui::TrainingBackend;

// Lets the vector travel in a QVariant, which the interval column of powerGraphs_data and its
// QFETCH need. The macro has to stand at global scope, ahead of the first use of the type.
Q_DECLARE_METATYPE(std::vector<Interval>)

namespace {

// The FTP goes into the service's part of the profile. The saved part gets default simulation
// settings, so no FTP of the rider's own overrides it: rider(42) reads as 250, and an ftp of 0
// leaves the backend at its fallback of 200.
FullUserProfile rider(int id, int ftp = 250)
{
    // The parts of a JWT are Base64 in the URL alphabet without the trailing equals signs, so
    // plain toBase64 would not do.
    const auto part = [](const QByteArray& bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // Header, claims and signature are joined by dots. The exp claim counts seconds since 1970 and
    // lies in the year 2100, so the token does not run out while the tests run.
    const QString jwt = part(R"({"alg":"HS256"})") + "." + part(R"({"exp":4102444800})") + "." + part("signature");
    const QJsonObject user{{"userID", id}, {"userName", "Rider"}, {"enabled", true}, {"FTP", ftp}, {"jwt_token", jwt}};
    return FullUserProfile(ApiUserProfile::fromJson(user),
                           SavedUserProfile("rider@example.org", "subject", QString(), QImage(), UserSimulationSettings()));
}

// Looks through the weeks in order and returns the first match. An unknown id gives an empty map,
// whose values read as empty, 0 or false. A session without a userSessionID reads as 0, so 0 is no
// id to search for.
QVariantMap sessionById(const QVariantList& schedule, int id)
{
    for (const QVariant& week : schedule)
        for (const QVariant& session : week.toMap().value("sessions").toList())
            if (session.toMap().value("userSessionID").toInt() == id)
                return session.toMap();
    return {};
}

// The service's library, answered at once; the other requests are not made here.
class LibraryRequests : public velomira::util::WorkoutRequests
{
public:
    // Takes over the object that each library request is answered with. An object without workouts
    // stands for an empty library, as refusedFilesAreNamedWithTheirReason uses it.
    explicit LibraryRequests(QJsonObject answer) : m_answer(std::move(answer)) {}
    void requestWorkoutsForUser(QObject*, std::function<void(const std::vector<velomira::util::WorkoutListEntry>&)> done) override
    {
        done({});
    }
    void requestWorkout(int, QObject*, std::function<void(const Workout&)> done) override { done(Workout()); }
    void requestWorkout(const QUrl&, const QString&, QObject*, std::function<void(const Workout&)> done) override
    {
        done(Workout());
    }
    // The callback runs before this function returns, so the manager has its library without a
    // turn of the event loop. Status and ok flag are those of a successful answer, whatever the
    // object holds.
    void requestTrainingLibrary(QObject*, std::function<void(const velomira::util::TrainingLibraryAnswer&)> done) override
    {
        velomira::util::TrainingLibraryAnswer answer;
        answer.ok = true;
        answer.statusCode = 200;
        answer.object = m_answer;
        done(answer);
    }

private:
    QJsonObject m_answer;
};

// Writes a workout of 600 s at half the FTP, with name as both file name and title. The name goes
// into the XML unescaped, so it must hold no markup characters. An existing file is overwritten,
// and the file is closed on return, so a scan finds it complete. False means that it could not be
// opened or written.
bool writeZwo(const QString& folder, const QString& name)
{
    QFile file(folder + "/" + name + ".zwo");
    return file.open(QIODevice::WriteOnly)
           && file.write(QStringLiteral("<workout_file><name>%1</name><workout><SteadyState Duration=\"600\" "
                                        "Power=\"0.5\"/></workout></workout_file>")
                             .arg(name)
                             .toUtf8())
                  > 0;
}

// Turns a graph into text such as "0:200,600:200", seconds before the colon and watts behind it,
// so that one comparison covers the number, order and values of the points. A graph without
// samples gives an empty string.
QString pointsOf(const QVariantMap& graph)
{
    QStringList points;
    for (const QVariant& sample : graph.value("samples").toList())
        points << QString("%1:%2").arg(sample.toMap().value("t").toLongLong()).arg(sample.toMap().value("p").toInt());
    return points.join(',');
}

// Joins key and name of each row, as in "mine:0=apple". Comparing the list checks the order of the
// rows and which key belongs to which workout.
QStringList keysOf(const QVariantList& rows)
{
    QStringList keys;
    for (const QVariant& row : rows)
        keys << row.toMap().value("key").toString() + "=" + row.toMap().value("name").toString();
    return keys;
}

} // namespace

// Members are destroyed in reverse order of declaration, so the backend goes before the web
// fixture whose client it uses, and the test environment goes last. Keep them in this order.
class TstTrainingBackend : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    velomira::test::WebClientFixture m_web;
    std::unique_ptr<TrainingBackend> m_backend;

    // Counts since init cleared the record, so each test starts from 0. Tests compare exact
    // numbers to catch a doubled request as well as a missing one.
    int count(const QString& endpoint) { return int(m_web.service().requests(endpoint).size()); }

    // True as soon as neither a load nor an action is running, which can be at once; false after
    // 10 s. It relies on the flags going up within the call that starts the work, otherwise it
    // would return before the work had begun.
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !m_backend->loading() && !m_backend->busy(); }, 10000);
    }

    // The Training page shown for a signed-in rider, every answer taken over.
    bool showPage()
    {
        // Works for a page that is already shown too: the backend then asks again only for what is
        // stale. Several tests call it a second time to see whether a request follows.
        m_backend->setActive(true);
        return waitIdle();
    }

private slots:
    // The expected texts, such as "5 Jan" and "4.5 h / week", follow the default locale, so it is
    // fixed here and not left to the machine. The service is started once and serves all tests.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QVERIFY(m_web.startService());
    }

    // Answers, handlers and recorded requests of the test before are cleared first. The client and
    // the profile have to be there before the backend, which is given the one and reads the other.
    void init()
    {
        m_web.service().restoreAnswers();
        m_web.service().clearHandlers();
        m_web.service().clearRequests();
        m_web.makeClient();
        m_web.profile = rider(42);
        // The function returns a reference to the fixture's profile, so the backend sees whatever
        // is assigned there later without being told.
        m_backend = std::make_unique<TrainingBackend>(m_web.client(), [this]() -> const FullUserProfile& {
            return m_web.profile;
        });
    }

    // The automatic answer set in theOutdoorsQuestionIsAskedOutsideTheCall refers to local
    // variables of that test, so it has to be taken away once the test is over. Then the backend
    // goes, before init replaces the client.
    void cleanup()
    {
        velomira::ui::setMessageBoxAutoAnswer({});
        m_backend.reset();
    }

    // Walks one backend through signed out, Home only, and the whole page, counting requests at
    // each step. Home needs only the rider's plan; the catalogue is fetched when the Training page
    // is shown.
    void loadsOnlyWhatTheShownPageNeeds()
    {
        m_web.profile = FullUserProfile();
        m_backend->setActive(true);
        // Gives a request that should not be made the time to arrive, so that the count of 0 means
        // something.
        QTest::qWait(50);
        QCOMPARE(count("requestMyTraining"), 0); // nobody signed in
        QVERIFY(!m_backend->signedIn());
        QSignalSpy signInAsked(m_backend.get(), &TrainingBackend::signInRequested);
        m_backend->requestSignIn();
        QCOMPARE(signInAsked.size(), 1);

        m_web.profile = rider(42);
        QVERIFY(m_backend->signedIn());
        m_backend->setActive(false);
        m_backend->setHomeActive(true);
        QVERIFY(waitIdle());
        QCOMPARE(count("requestMyTraining"), 1);
        QCOMPARE(count("requestTrainingPlans"), 0);
        // The rider's own date is sent along, so the service need not guess which day it is where
        // the rider lives.
        QCOMPARE(m_web.service().requests("requestMyTraining").first().query.queryItemValue("today"),
                 QDate::currentDate().toString(Qt::ISODate));

        QVERIFY(showPage());
        QCOMPARE(count("requestMyTraining"), 1); // still fresh
        QCOMPARE(count("requestTrainingPlans"), 1);

        // Both answers now count as fresh for 200 ms only. After the 300 ms wait both are too old,
        // so showing the page asks for each of them once more.
        m_backend->setWindows(200, 200);
        QTest::qWait(300);
        QVERIFY(showPage());
        QCOMPARE(count("requestMyTraining"), 2);
        QCOMPARE(count("requestTrainingPlans"), 2);
    }

    // Checks the values derived from the service's standard answer, not just those copied from it.
    // The category name comes from the catalogue, a second request, which is why the whole page is
    // shown and not only Home.
    void myPlanIsReadFromTheAnswer()
    {
        QVERIFY(showPage());
        QVERIFY(m_backend->loaded());
        const QVariantMap plan = m_backend->myPlan();
        QCOMPARE(plan.value("name").toString(), "Base Builder");
        QCOMPARE(plan.value("color").toString(), "#206bc4");
        QCOMPARE(plan.value("levelName").toString(), "Beginner");
        QCOMPARE(plan.value("startText").toString(), "5 Jan");
        QCOMPARE(plan.value("endText").toString(), "1 Mar 2026");
        // The share of the plan that is behind the rider, 2 of 24, as a fraction from 0 to 1 and
        // not as a percentage.
        QCOMPARE(plan.value("progress").toDouble(), 2.0 / 24);
        QCOMPARE(plan.value("minDays").toInt(), 3); // week 2 has three rides ahead
        QCOMPARE(plan.value("categoryName").toString(), "All-round fitness"); // from the catalogue

        QCOMPARE(m_backend->nextSession().value("userSessionID").toInt(), 503);
        QCOMPARE(m_backend->nextSession().value("key").toString(), "w:1");
        const QVariantList schedule = m_backend->schedule();
        QCOMPARE(schedule.size(), 2);
        QCOMPARE(schedule.at(1).toMap().value("sessions").toList().size(), 3);

        const QVariantMap done = sessionById(schedule, 501);
        QCOMPARE(done.value("statusText").toString(), "Done");
        QCOMPARE(done.value("completionPct").toInt(), 96);
        QCOMPARE(done.value("canOutdoors").toBool(), false);
        const QVariantMap skipped = sessionById(schedule, 502);
        QCOMPARE(skipped.value("canUnskip").toBool(), false); // in the past
        QCOMPARE(skipped.value("roleText").toString(), "Recovery");
        const QVariantMap noWorkout = sessionById(schedule, 505);
        // A session without a workout has no key at all, rather than an empty one. Session 505 is
        // also the one that rideItParksAWorkout expects to be refused.
        QVERIFY(!noWorkout.contains("key"));
        QCOMPARE(noWorkout.value("roleText").toString(), "Test");
        QCOMPARE(noWorkout.value("dateIso").toString(), "2099-01-15");
    }

    void aFailedReloadKeepsThePlanAndItsStaleMark()
    {
        QVERIFY(showPage());
        m_web.service().setStatus("requestMyTraining", 500);
        // The expected warning has to be announced before the request fails. The text must match
        // exactly, status included.
        QTest::ignoreMessage(QtWarningMsg, "Training: my plan failed -- 500");
        m_backend->refresh();
        QVERIFY(waitIdle());
        QCOMPARE(count("requestMyTraining"), 2);
        // failed() stays false although the reload failed, since there is still a plan to show.
        // The plan read earlier is kept.
        QVERIFY(!m_backend->failed());
        QCOMPARE(m_backend->myPlan().value("name").toString(), "Base Builder");

        // Still stale: the next show tries again although the plan is young.
        m_web.service().restoreAnswers();
        // The failed reload did not count as an update, so this show sends the third request. It
        // succeeds, and the show after it sends none.
        QVERIFY(showPage());
        QCOMPARE(count("requestMyTraining"), 3);
        QVERIFY(showPage());
        QCOMPARE(count("requestMyTraining"), 3);
    }

    // A refresh during a load neither starts a second request beside the first nor gets lost. It
    // is remembered and leads to one more load when the running one is done.
    void aMarkWhileLoadingAsksForOneMoreLoad()
    {
        // The delay keeps the first request under way while refresh is called. Without it the
        // answer could be in already and the case would not arise.
        m_web.service().setDelay("requestMyTraining", 200);
        m_backend->setHomeActive(true);
        QVERIFY(m_backend->loading());
        m_backend->refresh();
        QVERIFY(QTest::qWaitFor([this] { return count("requestMyTraining") == 2; }, 10000));
        QVERIFY(waitIdle());
        // Two requests are expected in all. The extra wait would show a third one, set off by a
        // mark that was not cleared.
        QTest::qWait(50);
        QCOMPARE(count("requestMyTraining"), 2);
    }

    // A change of rider during a load: the old plan is emptied at once, with a single signal, and
    // the answer still on its way to the first rider must not fill it again.
    void anotherRiderForgetsThePlan()
    {
        QVERIFY(showPage());
        m_web.service().setDelay("requestMyTraining", 300);
        m_backend->refresh();
        QVERIFY(m_backend->loading());
        QSignalSpy changed(m_backend.get(), &TrainingBackend::myPlanChanged);
        m_web.profile = rider(43);
        // The second rider's request gets no answer. The plan can then only come back from the
        // first rider's late one, which makes the last check conclusive.
        m_web.service().setStall("requestMyTraining");
        m_backend->onLoginCompleted(m_web.profile);
        QCOMPARE(changed.size(), 1);
        QVERIFY(m_backend->myPlan().isEmpty());
        QVERIFY(!m_backend->loaded());
        QVERIFY(!m_backend->failed());
        QTest::qWait(500); // the first rider's answer arrives and is dropped
        QVERIFY(m_backend->myPlan().isEmpty());
    }

    // Logging in again with the same user id keeps the plan, so the page does not flash empty.
    // stateChanged is still sent, because other parts of the profile, such as the FTP, may have
    // changed.
    void theSameRiderAgainEmptiesNothing()
    {
        QVERIFY(showPage());
        QSignalSpy changed(m_backend.get(), &TrainingBackend::myPlanChanged);
        QSignalSpy state(m_backend.get(), &TrainingBackend::stateChanged);
        m_backend->onLoginCompleted(rider(42));
        QCOMPARE(changed.size(), 0);
        QVERIFY(state.size() >= 1);
        QCOMPARE(m_backend->myPlan().value("name").toString(), "Base Builder");
    }

    // The list comparison fixes the order of the categories as well as their names; it is not
    // alphabetical. Hours are written with one decimal even when whole, so five hours read "5.0 h
    // / week".
    void catalogueIsGroupedByCategory()
    {
        QVERIFY(showPage());
        const QVariantList categories = m_backend->categories();
        QStringList names;
        for (const QVariant& c : categories)
            names << c.toMap().value("name").toString();
        QCOMPARE(names, QStringList({"Threshold", "Getting started", "All-round fitness"}));
        const QVariantMap threshold = categories.first().toMap();
        QCOMPARE(threshold.value("color").toString(), "#f76707");
        const QVariantMap boost = threshold.value("plans").toList().first().toMap();
        QCOMPARE(boost.value("hoursText").toString(), "5.0 h / week");
        QCOMPARE(boost.value("ridesPerWeek").toInt(), 4);
        QCOMPARE(categories.at(2).toMap().value("plans").toList().first().toMap().value("hoursText").toString(),
                 "4.5 h / week");
    }

    // A slug becomes the last part of the request path. The accepted rows use ASCII letters,
    // digits, hyphen and underscore; a slash, dots, a question mark, a percent sign, a space or an
    // accented letter would change the path or need encoding, and the slug is refused.
    void onlyPlainSlugsReachTheRequestPath_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("sent");
        QTest::newRow("plain") << "ftp-boost" << true;
        QTest::newRow("digits and underscore") << "Plan_12" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent folder") << "../../user/training/stop" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("query") << "a?today=1" << false;
        QTest::newRow("encoded") << "a%2Fb" << false;
        QTest::newRow("space") << "a b" << false;
        QTest::newRow("accent") << QString::fromUtf8("café") << false;
    }

    void onlyPlainSlugsReachTheRequestPath()
    {
        QFETCH(QString, slug);
        QFETCH(bool, sent);
        // An empty slug is dropped silently, so no warning is announced for it: an announced
        // message that does not come makes the test fail.
        if (!sent && !slug.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Training: refused plan slug"));
        m_backend->openPlan(slug);
        QCOMPARE(m_backend->planOpen(), sent);
        // A refused slug starts no load, so the wait below would end at once. These 50 ms give a
        // stray request time to show up.
        QTest::qWait(sent ? 0 : 50);
        QVERIFY(QTest::qWaitFor([this] { return !m_backend->planLoading(); }, 10000));
        // All endpoints are counted here. The page is not shown in this test, so the plan's own
        // request is the only one there can be.
        QCOMPARE(m_web.service().allRequests().size(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(m_web.service().allRequests().first().path, "/api/training/plans/" + slug);
    }

    // Opening a plan works without the page being shown. Loading is already on when openPlan
    // returns, so that the view can show it from the start.
    void openPlanReadsWeeksAndSessions()
    {
        m_backend->openPlan("ftp-boost");
        QVERIFY(m_backend->planLoading());
        QVERIFY(QTest::qWaitFor([this] { return !m_backend->planLoading(); }, 10000));
        const QVariantMap plan = m_backend->plan();
        QCOMPARE(plan.value("ridesPerWeek").toInt(), 4);
        QCOMPARE(plan.value("defaultDays").toList(), QVariantList({2, 4, 6, 7}));
        // The sessions are counted over all weeks of the schedule. This is the number that decides
        // whether the plan can be started; at 0 it is blocked.
        QCOMPARE(plan.value("sessions").toInt(), 4);
        const QVariantList weeks = m_backend->planWeeks();
        QCOMPARE(weeks.first().toMap().value("tss").toInt(), 86);
        QCOMPARE(weeks.first().toMap().value("totalText").toString(),
                 QString::fromUtf8("2 ride(s) · 1 h 30 min · TSS 86"));
        // The second week's second session has no workout. It still gets a row with its notes, but
        // no key, so there is nothing in it to ride.
        const QVariantMap lonely = weeks.at(1).toMap().value("sessions").toList().at(1).toMap();
        QVERIFY(!lonely.contains("key"));
        QCOMPARE(lonely.value("notes").toString(), "No workout.");

        QVERIFY(plan.value("startable").toBool());
        QVERIFY(plan.value("startBlockedText").toString().isEmpty());

        m_backend->closePlan();
        QVERIFY(!m_backend->planOpen());
        QVERIFY(m_backend->plan().isEmpty());
    }

    // A plan whose weeks hold no session (or that has no weeks) cannot be
    // started: the plan says why, and a start is refused with that reason
    // before anything is sent.
    void aPlanWithoutSessionsCannotStart_data()
    {
        QTest::addColumn<QByteArray>("schedule");
        QTest::newRow("no weeks") << QByteArray("[]");
        QTest::newRow("weeks without sessions") << QByteArray(R"([{"week": 1, "sessions": []}])");
    }

    void aPlanWithoutSessionsCannotStart()
    {
        QFETCH(QByteArray, schedule);
        QVERIFY(showPage());
        // The schedule is pasted into the text as it is, so each row of the data has to be a valid
        // JSON array.
        m_web.service().setBody("requestTrainingPlan",
                                R"({"plan": {"planID": 12, "slug": "empty", "name": "Empty", "weeks": 0,
                                    "sessionsPerWeekMax": 0, "schedule": )"
                                    + schedule + "}}");
        m_backend->openPlan("empty");
        QVERIFY(QTest::qWaitFor([this] { return !m_backend->planLoading(); }, 10000));
        const QVariantMap plan = m_backend->plan();
        QVERIFY(!m_backend->planFailed());
        QCOMPARE(plan.value("sessions").toInt(), 0);
        QVERIFY(!plan.value("startable").toBool());
        const QString reason = "This plan has no sessions yet, so there is nothing to start.";
        QCOMPARE(plan.value("startBlockedText").toString(), reason);

        // The refusal comes within the call: the reason is set, busy stays off, and the text is
        // the same one that the plan shows beside its start button or wherever it reads
        // startBlockedText.
        m_backend->startPlan("2026-12-20", {2, 4, 6}, "keep");
        QCOMPARE(m_backend->actionError(), reason);
        QVERIFY(!m_backend->busy());
        QTest::qWait(50);
        QCOMPARE(count("startTrainingPlan"), 0);
    }

    void aLaterPlanReplacesAnEarlierOne()
    {
        // Answers with a plan named after the last part of the path. The first request is held
        // back for 300 ms and the second is not, so the answers arrive in the opposite order of
        // the calls.
        m_web.service().setHandler("requestTrainingPlan", [](const velomira::test::FakeHttpRequest& request) {
            const QString slug = request.path.section('/', -1);
            velomira::test::FakeHttpResponse response;
            response.delayMs = slug == "first" ? 300 : 0;
            response.body = QJsonDocument(QJsonObject{{"plan", QJsonObject{{"slug", slug}, {"name", slug}}}})
                                .toJson();
            return response;
        });
        m_backend->openPlan("first");
        m_backend->openPlan("second");
        QVERIFY(QTest::qWaitFor([this] { return !m_backend->planLoading(); }, 10000));
        // Longer than the 300 ms delay, so the first plan's answer has had time to arrive. It must
        // not replace the second plan, which was asked for later.
        QTest::qWait(400);
        QCOMPARE(m_backend->plan().value("slug").toString(), "second");
        QVERIFY(!m_backend->planFailed());

        // The status is 200 and the load fails all the same, because the object holds no plan.
        // That is why the expected warning ends in 200.
        QTest::ignoreMessage(QtWarningMsg, "Training: plan failed -- 200");
        m_web.service().setBody("requestTrainingPlan", "{}");
        m_backend->openPlan("empty");
        QVERIFY(QTest::qWaitFor([this] { return !m_backend->planLoading(); }, 10000));
        QVERIFY(m_backend->planFailed());
        // A failed plan stays open, so the view remains and can show the failure.
        QVERIFY(m_backend->planOpen());
    }

    // The reloads column holds the rule. After success, 404 or 409 the plan shown no longer
    // matches the service, so it is fetched again; after 400 or 500 nothing has changed there and
    // only the message is shown. The wording depends on the status, not on the action.
    void actionsReportTheirOutcome_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("skip ok") << "skip" << "skipTrainingSession" << 200 << QString() << true;
        QTest::newRow("skip 400") << "skip" << "skipTrainingSession" << 400
                                  << "That didn't work -- check your choices and try again." << false;
        QTest::newRow("skip 404") << "skip" << "skipTrainingSession" << 404
                                  << "That session can't be changed any more." << true;
        QTest::newRow("unskip 409") << "unskip" << "unskipTrainingSession" << 409
                                    << "You're already on a plan -- see My plan." << true;
        QTest::newRow("stop 500") << "stop" << "stopTrainingPlan" << 500
                                  << "Couldn't reach Velomira -- please try again." << false;
        QTest::newRow("settings ok") << "settings" << "saveTrainingSettings" << 200 << QString() << true;
        QTest::newRow("settings 404") << "settings" << "saveTrainingSettings" << 404
                                      << "That session can't be changed any more." << true;
    }

    void actionsReportTheirOutcome()
    {
        QFETCH(QString, action);
        QFETCH(QString, endpoint);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, reloads);
        QVERIFY(showPage());
        m_web.service().setStatus(endpoint, status);
        if (status != 200)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QString("Training: %1 failed -- %2").arg(action).arg(status)));
        // Taken after the page has loaded, so that only a reload caused by the action is counted.
        const int before = count("requestMyTraining");
        if (action == "skip")
            m_backend->skipSession(503);
        else if (action == "unskip")
            m_backend->unskipSession(502);
        else if (action == "stop")
            m_backend->stopPlan();
        else
            m_backend->saveSettings("keep", {2, 4, 6});
        // Busy goes up within the call itself. That is what makes the next line, sent straight
        // after, meet a running action.
        QVERIFY(m_backend->busy());
        m_backend->skipSession(504); // dropped while busy
        QVERIFY(waitIdle());
        QCOMPARE(count(endpoint), 1);
        // The sum covers both session endpoints, so the dropped skip of 504 would show up
        // whichever action is being tested: one request for skip and unskip, none for stop and
        // settings.
        QCOMPARE(count("skipTrainingSession") + count("unskipTrainingSession"), action == "skip" || action == "unskip" ? 1 : 0);
        QCOMPARE(m_backend->actionError(), message);
        QCOMPARE(count("requestMyTraining"), before + (reloads ? 1 : 0));
        if (action == "skip" || action == "unskip")
            QCOMPARE(m_web.service().requests(endpoint).first().query.queryItemValue("today"),
                     QDate::currentDate().toString(Qt::ISODate));
        // The days are sent as a JSON array of numbers in the order given, and the policy under
        // the name missedPolicy.
        if (action == "settings") {
            const QJsonObject body = QJsonDocument::fromJson(m_web.service().requests(endpoint).first().body).object();
            QCOMPARE(body.value("trainingDays").toArray(), QJsonArray({2, 4, 6}));
            QCOMPARE(body.value("missedPolicy").toString(), "keep");
        }
    }

    void actionsCheckTheirArguments()
    {
        QVERIFY(showPage());
        QSignalSpy state(m_backend.get(), &TrainingBackend::stateChanged);
        // Ids of 0 or below are ignored without a message or a signal. The single stateChanged
        // counted below therefore comes from saveSettings alone.
        m_backend->skipSession(0);
        m_backend->unskipSession(-3);
        // Two days are too few, as the plan's minDays is 3. The check is made before anything is
        // sent.
        m_backend->saveSettings("skip", {1, 2});
        QCOMPARE(m_backend->actionError(), "Pick at least 3 training day(s) -- a week ahead has 3 ride(s).");
        QCOMPARE(state.size(), 1);
        m_backend->clearActionError();
        // The second call finds no error to clear and stays silent, so the count goes from 1 to 2
        // and not to 3.
        m_backend->clearActionError();
        QCOMPARE(state.size(), 2);

        m_backend->openPlan("ftp-boost");
        QVERIFY(QTest::qWaitFor([this] { return !m_backend->planLoading(); }, 10000));
        // Three days would do for the running plan but not for this one, which has 4 rides in its
        // busiest week. Starting is measured against the opened plan.
        m_backend->startPlan("2026-12-20", {2, 4, 6}, "keep");
        QCOMPARE(m_backend->actionError(), "Pick at least 4 training day(s) -- the busiest week has 4 ride(s).");
        QTest::qWait(50);
        // If the three reading endpoints account for all requests, none of the refused actions has
        // reached the service.
        QCOMPARE(m_web.service().allRequests().size(), count("requestMyTraining") + count("requestTrainingPlans")
                                                           + count("requestTrainingPlan"));
    }

    void aStartedPlanClosesTheViewAndReloads()
    {
        QVERIFY(showPage());
        m_backend->openPlan("ftp-boost");
        QVERIFY(QTest::qWaitFor([this] { return !m_backend->planLoading(); }, 10000));
        QSignalSpy started(m_backend.get(), &TrainingBackend::planStarted);
        const int before = count("requestMyTraining");
        // startPlan gets no plan id; it starts the plan that is open, so openPlan must have
        // finished first. The capital K shows that the policy is compared exactly.
        m_backend->startPlan("2026-12-20", {2, 4, 6, 7}, "Keep");
        QVERIFY(started.wait(10000));
        QVERIFY(!m_backend->planOpen());
        QVERIFY(waitIdle());
        // Exactly one reload follows, so closing the view and reporting the start do not each
        // cause one.
        QCOMPARE(count("requestMyTraining"), before + 1);
        const QJsonObject body =
            QJsonDocument::fromJson(m_web.service().requests("startTrainingPlan").first().body).object();
        QCOMPARE(body.value("planID").toInt(), 7);
        QCOMPARE(body.value("startDate").toString(), "2026-12-20");
        QCOMPARE(body.value("missedPolicy").toString(), "skip"); // only "keep" keeps
        QCOMPARE(body.value("trainingDays").toArray(), QJsonArray({2, 4, 6, 7}));
    }

    // Only answer 1 confirms; 0 and -1 both leave the session alone. The question is rich text, so
    // the workout's name is escaped before it is put in, and an empty name is replaced by "this
    // workout".
    void theOutdoorsQuestionIsAskedOutsideTheCall_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("confirmed") << "Tempo" << 1 << "Mark <b>Tempo</b> as done?";
        QTest::newRow("markup escaped") << "<i>x</i>" << 1 << "Mark <b>&lt;i&gt;x&lt;/i&gt;</b> as done?";
        QTest::newRow("no name") << "" << 1 << "Mark <b>this workout</b> as done?";
        QTest::newRow("cancelled") << "Tempo" << 0 << "Mark <b>Tempo</b> as done?";
        QTest::newRow("escaped away") << "Tempo" << -1 << "Mark <b>Tempo</b> as done?";
    }

    void theOutdoorsQuestionIsAskedOutsideTheCall()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QStringList asked;
        // Replaces the message box, records the question and returns the row's answer. The lambda
        // refers to local variables, which is why cleanup removes it.
        velomira::ui::setMessageBoxAutoAnswer([&](const velomira::ui::MessageBoxRequest& request) {
            asked << request.text;
            return answer;
        });
        m_backend->completeOutdoors(503, name);
        m_backend->completeOutdoors(503, name); // a double click asks once
        // Still empty after both calls: the question comes later, from the event loop. The caller
        // has returned by then and is not held up by an open box.
        QVERIFY(asked.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 10000));
        QVERIFY(waitIdle());
        QCOMPARE(asked, QStringList{shown});
        // The list compared above holds one question in spite of the two calls, and one
        // confirmation leads to one request.
        QCOMPARE(count("outdoorsTrainingSession"), answer == 1 ? 1 : 0);
    }

    // A session can be ridden only while it is planned and has a workout. A workout from the
    // library is named by its key and has no session, hence the id 0.
    void rideItParksAWorkout_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("title"); // empty: nothing parked
        QTest::addColumn<int>("sessionId");
        QTest::newRow("planned session") << "session" << "503" << "Tempo" << 503;
        QTest::newRow("completed session") << "session" << "501" << QString() << 0;
        QTest::newRow("skipped session") << "session" << "502" << QString() << 0;
        QTest::newRow("session without workout") << "session" << "505" << QString() << 0;
        QTest::newRow("unknown session") << "session" << "999" << QString() << 0;
        QTest::newRow("library workout") << "workout" << "w:2" << "Spin-ups" << 0;
        QTest::newRow("unknown workout") << "workout" << "w:77" << QString() << 0;
        QTest::newRow("other prefix") << "workout" << "x:1" << QString() << 0;
    }

    void rideItParksAWorkout()
    {
        QFETCH(QString, how);
        QFETCH(QString, what);
        QFETCH(QString, title);
        QFETCH(int, sessionId);
        // The standard answer lists these workouts without steps, and a workout without steps
        // cannot be ridden. The replacement matches the text exactly, spaces included; if the
        // answer is laid out differently, nothing is inserted and the rows that expect a ride
        // fail.
        const QString answer = QString::fromUtf8(m_web.service().answerBody("requestMyTraining"))
                                   .replace("\"workoutID\": 2, \"name\": \"Spin-ups\", \"durationSec\": 900,",
                                            "\"workoutID\": 2, \"name\": \"Spin-ups\", \"durationSec\": 900, "
                                            "\"steps\": [{\"type\": \"steady\", \"durationSec\": 900, \"power\": 0.55}],")
                                   .replace("\"workoutID\": 1, \"name\": \"Tempo\", \"durationSec\": 1800,",
                                            "\"workoutID\": 1, \"name\": \"Tempo\", \"durationSec\": 1800, "
                                            "\"steps\": [{\"type\": \"steady\", \"durationSec\": 1800, \"power\": 0.8}],");
        m_web.service().setBody("requestMyTraining", answer.toUtf8());
        QVERIFY(showPage());
        QSignalSpy requested(m_backend.get(), &TrainingBackend::rideWorkoutRequested);
        const bool parked = how == "session" ? m_backend->rideSession(what.toInt()) : m_backend->rideWorkout(what);
        QCOMPARE(parked, !title.isEmpty());
        // The signal is sent only when something was parked, so a refused ride does not move the
        // rider to another page.
        QCOMPARE(requested.size(), parked ? 1 : 0);
        QCOMPARE(m_backend->pendingTitle(), title);

        velomira::model::Workout workout = velomira::model::Workout::createEmptyWorkout();
        // The value -1 shows that a refused take leaves the id untouched. It differs from 0, which
        // a library workout without a session really delivers.
        int taken = -1;
        QCOMPARE(m_backend->takePendingRide(&workout, &taken), parked);
        QCOMPARE(workout.name(), parked ? title : QString());
        QCOMPARE(taken, parked ? sessionId : -1);
        QVERIFY(m_backend->pendingTitle().isEmpty());
        // Taking empties the place, so a second take finds nothing. Null pointers are accepted
        // here, when there is nothing to hand over.
        QVERIFY(!m_backend->takePendingRide(nullptr, nullptr));
    }

    // A link opens only with https and when its host is the site's domain or ends in a dot
    // followed by it. The last rows have the domain's letters in the path, inside a longer name or
    // before an at sign, where they are not the host.
    void onlySiteLinksOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("site") << "https://velomira.com/plans/x" << true;
        QTest::newRow("subdomain") << "https://www.velomira.com/plans" << true;
        QTest::newRow("plain http") << "http://velomira.com/plans" << false;
        QTest::newRow("other host") << "https://example.org/velomira.com" << false;
        QTest::newRow("same letters") << "https://evilvelomira.com/" << false;
        QTest::newRow("domain as user") << "https://velomira.com@example.org/" << false;
    }

    void onlySiteLinksOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(TrainingBackend::isSiteLink(QUrl(url, QUrl::TolerantMode)), allowed);
    }

    void powerGraphs_data()
    {
        QTest::addColumn<std::vector<Interval>>("intervals");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("maxPower");
        QTest::addColumn<int>("seconds");
        // Watts by default; the one row that passes RELATIVE gives a share of the FTP.
        const auto steady = [](int s, double p, Interval::PowerType type = Interval::ABSOLUTE) {
            return Interval::createSteadyStateInterval(std::chrono::seconds(s), p, type, 0, {});
        };
        QTest::newRow("steady") << std::vector<Interval>{steady(600, 200)} << "0:200,600:200" << 200 << 600;
        // The ramp's last sample lies just short of its end. The graph still has to put the final
        // point at the full 300 s with the target power of 200 W.
        QTest::newRow("ramp ends a millisecond early")
            << std::vector<Interval>{Interval::createRampInterval(std::chrono::seconds(300), 100, 200, Interval::ABSOLUTE, 0, {})}
            << "0:100,300:200" << 200 << 300;
        // The interval of 0 s at 400 W adds no point and does not raise the maximum, which stays
        // at 250. Time 60 appears twice, once with each power, and so draws an upright step.
        QTest::newRow("empty intervals add nothing")
            << std::vector<Interval>{steady(60, 150), steady(0, 400), steady(120, 250)}
            << "0:150,60:150,60:250,180:250" << 250 << 180;
        QTest::newRow("relative to the FTP") << std::vector<Interval>{steady(60, 0.5, Interval::RELATIVE)}
                                             << "0:125,60:125" << 125 << 60;
        // Without intervals both figures are 1 and not 0, so a graph that divides by them gets no
        // division by zero.
        QTest::newRow("no intervals") << std::vector<Interval>{} << "" << 1 << 1;
    }

    void powerGraphs()
    {
        QFETCH(std::vector<Interval>, intervals);
        QFETCH(QString, points);
        QFETCH(int, maxPower);
        QFETCH(int, seconds);
        const Workout workout = Workout::createLocalWorkout("W", "", "", {}, intervals, {});
        const QVariantMap row = m_backend->workoutRowFor(workout, "mine:0", "mine", "", "");
        QCOMPARE(pointsOf(row), points); // the rider's FTP is 250
        QCOMPARE(row.value("maxPower").toInt(), maxPower);
        QCOMPARE(row.value("graphSeconds").toInt(), seconds);
    }

    // Seconds are rounded to whole minutes first and split into hours after that. So 3569 s is
    // 59.48 and stays "59 min", while 3570 s is 59.5, becomes 60 and reads "1 h" instead of "60
    // min".
    void durationTexts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 s") << 0 << "0 min";
        QTest::newRow("29 s") << 29 << "0 min";
        QTest::newRow("30 s") << 30 << "1 min";
        QTest::newRow("3569 s") << 3569 << "59 min";
        QTest::newRow("3570 s") << 3570 << "1 h";
        QTest::newRow("5400 s") << 5400 << "1 h 30 min";
        QTest::newRow("7200 s") << 7200 << "2 h";
    }

    void durationTexts()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(velomira::ridudegui::durationTextFor(seconds), text);
    }

    // The score is hours times intensity squared times 100, so a whole day at twice the threshold
    // gives 24 x 4 x 100 = 9600, which is still accepted. Values far beyond that, and negative
    // ones, give no text.
    void trainingStressTextStaysSane_data()
    {
        QTest::addColumn<QByteArray>("tss");
        QTest::addColumn<QString>("text");
        QTest::newRow("rounded") << QByteArray("54.5") << "TSS 55";
        QTest::newRow("a day at twice the threshold") << QByteArray("9600") << "TSS 9600";
        QTest::newRow("1e300") << QByteArray("1e300") << "";
        QTest::newRow("3e9") << QByteArray("3e9") << "";
        QTest::newRow("negative") << QByteArray("-1") << "";
    }

    void trainingStressTextStaysSane()
    {
        QFETCH(QByteArray, tss);
        QFETCH(QString, text);
        // The number is pasted in as text, so the parser meets 1e300 in the form in which a
        // service would send it.
        const QJsonObject entry = QJsonDocument::fromJson(
            R"({"workoutID":3000000000,"name":"Big","tssAt100":)" + tss
            + R"(,"steps":[{"type":"steady","durationSec":600,"power":0.8}]})").object();
        const QVariantMap row = m_backend->workoutRow(entry);
        QCOMPARE(row.value("tssText").toString(), text);
        QCOMPARE(row.value("tss").toDouble(), text.isEmpty() ? 0.0 : QJsonValue(entry.value("tssAt100")).toDouble());
        // An int ends at 2147483647 and this id is 3000000000. It becomes 0 and not some other
        // workout's number.
        QCOMPARE(row.value("workoutID").toInt(), 0); // an id past an int is no id
    }

    // Figures sent by the service win over those worked out from the steps; what it leaves out is
    // either derived or left empty. The graph is always drawn from the steps: 0.8 of 250 W is 200
    // W.
    void rowsCarryTheServiceFigures()
    {
        const QJsonObject entry = QJsonDocument::fromJson(
            R"({"workoutID":12,"name":"Over-unders","typeName":"Threshold","tssAt100":54.5,"intensityFactor":0.8,
                "durationSec":5400,"summary":"3 x 10","description":"Hard",
                "steps":[{"type":"steady","durationSec":600,"power":0.8}]})").object();
        const QVariantMap row = m_backend->workoutRow(entry);
        QCOMPARE(row.value("key").toString(), "w:12");
        QCOMPARE(row.value("source").toString(), "velomira");
        QCOMPARE(row.value("workoutID").toInt(), 12);
        QCOMPARE(row.value("typeName").toString(), "Threshold");
        QCOMPARE(row.value("tss").toDouble(), 54.5);
        QCOMPARE(row.value("tssText").toString(), "TSS 55");
        QCOMPARE(row.value("ifText").toString(), "0.80");
        QCOMPARE(row.value("durationSec").toInt(), 5400); // the service's figure, not the steps'
        QCOMPARE(row.value("durationText").toString(), "1 h 30 min");
        QCOMPARE(row.value("summary").toString(), "3 x 10");
        QCOMPARE(row.value("description").toString(), "Hard");
        QCOMPARE(pointsOf(row), "0:200,600:200");
        // The service's own field names must not reach the row, where tss and ifText take their
        // place.
        QVERIFY(!row.contains("intensityFactor") && !row.contains("tssAt100"));

        // Without the service's figures the length is taken from the steps, 600 s. Stress and
        // intensity are not estimated: their texts stay empty and tss is 0.
        QJsonObject bare = entry;
        bare.remove("tssAt100");
        bare.remove("intensityFactor");
        bare.remove("durationSec");
        const QVariantMap plain = m_backend->workoutRow(bare);
        QCOMPARE(plain.value("tssText").toString(), QString());
        QCOMPARE(plain.value("tss").toDouble(), 0.0);
        QCOMPARE(plain.value("ifText").toString(), QString());
        QCOMPARE(plain.value("durationSec").toInt(), 600);

        bare.insert("steps", QJsonArray());
        QVERIFY(m_backend->workoutRow(bare).isEmpty()); // no workout, no row

        // Tags are trimmed and put in lower case before they are compared, so the first two become
        // one, and the empty one is dropped.
        const Workout tagged = Workout::createLocalWorkout("T", "", "", {" Sweet Spot ", "sweet spot", "", "VO2"},
                                                           {Interval::createFreeRide(std::chrono::seconds(60), 0, 0, {})}, {});
        QCOMPARE(m_backend->workoutRowFor(tagged, "k", "mine", "", "").value("tags").toStringList(),
                 QStringList({"sweet spot", "vo2"}));
    }

    // One manager over a fixed library and a real folder. It shows how rows get their keys, when
    // they are rebuilt, and that a "mine" key is a position in the list and not a lasting name for
    // a file.
    void workoutRowsFollowTheLibraryAndTheFolder()
    {
        // The second workout has no steps, so it gets no row and its key w:8 is refused further
        // down.
        const QJsonObject library = QJsonDocument::fromJson(
            R"({"workouts":[{"workoutID":7,"name":"Tempo","steps":[{"type":"steady","durationSec":60,"power":0.8}]},
                            {"workoutID":8,"name":"Nothing","steps":[]}]})").object();
        const QString folder = m_environment.filePath("data/Workouts");
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"cherry", "Banana", "apple"})
            QVERIFY(writeZwo(folder, name));
        velomira::util::WorkoutManager manager(QFileInfo(m_environment.filePath("data")), m_environment.filePath("cache"),
                                               std::make_unique<LibraryRequests>(library));
        QSignalSpy rows(m_backend.get(), &TrainingBackend::workoutsChanged);
        m_backend->setWorkoutManager(&manager);
        manager.fetchWorkouts();
        m_backend->setActive(true);
        // The web's rows come first, keyed by workoutID. The rider's own follow, numbered by their
        // sorted position; case is ignored, or Banana would stand before apple.
        const QStringList expected{"w:7=Tempo", "mine:0=apple", "mine:1=Banana", "mine:2=cherry"};
        QVERIFY(QTest::qWaitFor([&] { return keysOf(m_backend->workouts()) == expected; }, 5000));
        QCOMPARE(m_backend->myWorkoutsFolder(), manager.workoutsPath());

        // Shown again with nothing changed: no rebuild.
        QVERIFY(QTest::qWaitFor([&] { return !rows.isEmpty(); }, 1000));
        rows.clear();
        m_backend->setActive(false);
        m_backend->setActive(true);
        QTest::qWait(50);
        QCOMPARE(rows.count(), 0);

        // A file that is no workout comes and goes: the folder is read again, the rows stay.
        QSignalSpy rescanned(&manager, &velomira::util::WorkoutManager::localWorkoutsImported);
        // The unnamed QFile is closed at the end of the statement, leaving an empty file that the
        // next line deletes. Watching the manager's own signal proves that the folder was read
        // again, so the missing row signal is not just a missed change.
        QVERIFY(QFile(folder + "/notes.txt").open(QIODevice::WriteOnly));
        QVERIFY(QFile::remove(folder + "/notes.txt"));
        QVERIFY(QTest::qWaitFor([&] { return !rescanned.isEmpty(); }, 5000));
        QVERIFY(!QTest::qWaitFor([&] { return !rows.isEmpty(); }, 300));

        QSignalSpy pending(m_backend.get(), &TrainingBackend::rideWorkoutRequested);
        QVERIFY(m_backend->rideWorkout("mine:1"));
        QCOMPARE(m_backend->pendingTitle(), "Banana");
        // In turn: past the last file, negative, an unknown prefix, a workout without steps, an
        // unknown id, and no number. Each is refused and leaves Banana parked.
        for (const char* key : {"mine:3", "mine:-1", "x:1", "w:8", "w:99", "mine:x"})
            QVERIFY2(!m_backend->rideWorkout(key), key);
        QCOMPARE(m_backend->pendingTitle(), "Banana");
        // A new ride replaces the parked one without a take in between, so Tempo is what comes
        // out. Two accepted rides make two signals; the refused keys added none.
        QVERIFY(m_backend->rideWorkout("w:7"));
        Workout taken;
        int sessionId = -1;
        QVERIFY(m_backend->takePendingRide(&taken, &sessionId));
        QCOMPARE(taken.name(), "Tempo");
        QCOMPARE(sessionId, 0);
        QCOMPARE(pending.count(), 2);

        // A new file sorting first takes the key mine:0 and shifts the others.
        QVERIFY(writeZwo(folder, "Aardvark"));
        QVERIFY(QTest::qWaitFor([&] { return m_backend->workouts().size() == 5; }, 5000));
        // Skips the web's row at the front and looks at the first two of the rider's own.
        QCOMPARE(keysOf(m_backend->workouts()).mid(1, 2), QStringList({"mine:0=Aardvark", "mine:1=apple"}));
        QVERIFY(m_backend->rideWorkout("mine:1"));
        QCOMPARE(m_backend->pendingTitle(), "apple");
        // The manager is local to this test, while the backend lives until cleanup. It has to be
        // let go before it is destroyed.
        m_backend->setWorkoutManager(nullptr);
    }

    // A file of the folder that is no workout is missing from the rows; the pane names it with its
    // reason, and says nothing once it reads whole.
    void refusedFilesAreNamedWithTheirReason()
    {
        // A folder of its own, so that files left by other tests do not mix with these rows and
        // messages.
        const QString folder = m_environment.filePath("refusing/Workouts");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeZwo(folder, "apple"));
        QFile empty(folder + "/Cut.zwo");
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Unable to import workout from file \\[.*/Cut.zwo\\]: "
                                                              "the file is empty$"));
        velomira::util::WorkoutManager manager(QFileInfo(m_environment.filePath("refusing")),
                                               m_environment.filePath("cache"),
                                               std::make_unique<LibraryRequests>(QJsonObject()));
        QSignalSpy changed(m_backend.get(), &TrainingBackend::refusedFilesMessageChanged);
        m_backend->setWorkoutManager(&manager);
        // Setting the manager alone reports nothing; the message appears after a scan.
        QCOMPARE(m_backend->refusedFilesMessage(), QString());
        manager.fetchWorkouts();
        m_backend->setActive(true);
        QVERIFY(QTest::qWaitFor([&] { return !m_backend->refusedFilesMessage().isEmpty(); }, 5000));
        QCOMPARE(m_backend->refusedFilesMessage(), "Could not import:\nCut.zwo: the file is empty");
        QVERIFY(QTest::qWaitFor([&] { return keysOf(m_backend->workouts()) == QStringList{"mine:0=apple"}; }, 5000));

        // The empty file is replaced by a whole one with the same name. The message has to vanish
        // and the row has to appear without the page being shown again.
        QVERIFY(QFile::remove(folder + "/Cut.zwo"));
        QVERIFY(writeZwo(folder, "Cut"));
        QVERIFY(QTest::qWaitFor([&] { return m_backend->refusedFilesMessage().isEmpty(); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return m_backend->workouts().size() == 2; }, 5000));
        // At least one signal for the message appearing and one for its going. More are allowed,
        // since the scan may run between the removal and the writing.
        QVERIFY(changed.count() >= 2);
        m_backend->setWorkoutManager(nullptr);
        QCOMPARE(m_backend->refusedFilesMessage(), QString());
    }

    // The rider's own FTP, set in Settings while Training and Home are off
    // screen, is the one they show when they come back: the page reads the
    // FTP again on each stateChanged.
    void showsTheFtpInForce_data()
    {
        // The service's FTP is 220 in each row. The rider's own replaces it only when switched on;
        // switched on with a value of 0 it does not fall back to 220 but to the default of 200.
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("useOwn");
        QTest::addColumn<int>("ownFtp");
        QTest::addColumn<int>("shown");
        QTest::newRow("Training, own FTP") << false << true << 250 << 250;
        QTest::newRow("Home's card, own FTP") << true << true << 250 << 250;
        QTest::newRow("Training, own FTP turned off") << false << false << 250 << 220;
        QTest::newRow("Training, own FTP of none") << false << true << 0 << 200;
    }

    void showsTheFtpInForce()
    {
        QFETCH(bool, home);
        QFETCH(bool, useOwn);
        QFETCH(int, ownFtp);
        QFETCH(int, shown);
        m_web.profile = rider(42, 220);
        m_backend = std::make_unique<TrainingBackend>(m_web.client(),
                                                      [this]() -> const FullUserProfile& { return m_web.profile; });
        int readByPage = m_backend->ftp();
        // Acts as the page does: the value is read again only when stateChanged arrives. If the
        // signal were missing, readByPage would stay at 220 although ftp() is already right.
        connect(m_backend.get(), &TrainingBackend::stateChanged, this, [&] { readByPage = m_backend->ftp(); });
        const auto show = [&](bool on) { home ? m_backend->setHomeActive(on) : m_backend->setActive(on); };
        show(true);
        QVERIFY(waitIdle());
        show(false);
        QCOMPARE(readByPage, 220);

        const SavedUserProfile saved = m_web.profile.savedUserProfile();
        // The profile is swapped while the page is hidden, and the backend is not told. It has to
        // notice, or at least signal, when it is shown again.
        m_web.profile =
            FullUserProfile(m_web.profile.apiUserProfile(),
                            saved.withUserSimulationSettings(
                                saved.simulationSettings().withUseUserSuppliedFtp(useOwn).withUserSuppliedFtp(ownFtp)));
        show(true);
        QVERIFY(waitIdle());
        QCOMPARE(m_backend->ftp(), shown);
        QCOMPARE(readByPage, shown);
    }

    // The day is read once and used for all the expected texts. Only today and tomorrow are
    // written as words; other days show the weekday, and isoDate stays the same in any locale.
    void helpers()
    {
        QCOMPARE(m_backend->ftp(), 250);
        m_web.profile = rider(42, 0);
        QCOMPARE(m_backend->ftp(), 200);
        QCOMPARE(m_backend->dayNames(), QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
        const QDate today = QDate::currentDate();
        const QLocale locale;
        QCOMPARE(m_backend->dateLabel(0), "Today, " + locale.toString(today, "d MMM"));
        QCOMPARE(m_backend->dateLabel(1), "Tomorrow, " + locale.toString(today.addDays(1), "d MMM"));
        QCOMPARE(m_backend->dateLabel(-1), locale.toString(today.addDays(-1), "ddd d MMM"));
        QCOMPARE(m_backend->isoDate(-1), today.addDays(-1).toString("yyyy-MM-dd"));
        QCOMPARE(TrainingBackend::durationText(3000), "50 min");
        QCOMPARE(TrainingBackend::durationText(3600), "1 h");
        QCOMPARE(TrainingBackend::durationText(5400), "1 h 30 min");
    }
};

// Supplies main, with an application object and its event loop, and runs the private slots. The
// class is declared in a source file, so moc's output has to be included below.
QTEST_MAIN(TstTrainingBackend)
#include "tst_trainingbackend.moc"
