/*
 * Drives the backend of the end-of-ride dialog from C++ and checks its texts, its answer, its
 * signals and what it sends to the web service. A test fills the dialog's arguments, builds a
 * backend from them, calls the request methods that the buttons stand for, then reads the result
 * and the signal counts. Backends that need a profile, a client or a database also get services,
 * which point into a signed-in web fixture and an activity store renewed before each test.
 * Questions to the rider are answered by a callback in place of a message box.
 */
#include "ridudegui/ridestart/endrundialog.h"

#include "ridudegui/controls/messagebox.h"
#include "ridudegui/ridestart/postridesummary.h"
#include "tests/ride/ridetesthelpers.h"
#include "tests/ride/signedinfixture.h"
#include "tests/ride/uploadfixtures.h"
#include "tests/support/testenvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using velomira::model::ActivityPhase;
using velomira::model::ActivitySummary;
using velomira::model::Course;
using velomira::model::RealLifeVideo;
using velomira::ride::EndRunDialogArguments;
using velomira::ride::EndRunResult;
using velomira::ridudegui::EndRunDialogBackend;
using velomira::ridudegui::EndRunDialogServices;
using namespace velomira::test;

namespace {

// A ride the leaderboard accepts: with a video and a distance mapping.
RealLifeVideo playableRide(velomira::model::RealLifeVideoFileType type, bool favorite = false)
{
    using namespace velomira::model;
    // The id, the favourite flag and the file type are what the tests build on: the type decides
    // whether the ride counts as a web ride or a local one, and the flag is what the dialog starts
    // from.
    const RealLifeVideoDetails details(42, "c.vmrt", "Col", "", "", QDate(), QUrl(), 0, 0, favorite, 0, 0.0f, false,
                                       false, type, QUrl(), false, RideType::ROAD, 25.0);
    // One video item is enough, but there must be one, because rideArguments() takes the front of
    // this list. Its codec name comes back in the saved metadata as the start of "h264 4K".
    const std::vector<VideoInformation> video = {VideoInformation(QUrl("https://videos.test/a.mp4"), QUrl(), 0,
                                                                  QString(), 30, "h264", 9, 1000, 0, 0, 100,
                                                                  QByteArray(), false, 3840)};
    // The course is 290 m long, so an activity has to reach 290 m to count as a whole ride of it.
    // Changing this length changes which rides the leaderboard tests expect to be ranked.
    return RealLifeVideo(details, video, {Course::createCompleteDistanceCourse("Full", 290)},
                         {DistanceMappingEntry(0, 0, 0.5)}, Profile(), {}, {}, {});
}

// 30 s over the whole 290 m course.
EndRunDialogArguments rideArguments(velomira::model::RealLifeVideoFileType type, bool favorite = false)
{
    EndRunDialogArguments arguments;
    // The same course length is given here as in playableRide(), so the course ridden and the
    // course the ride offers agree.
    arguments.startModel = velomira::model::RideStartModel::forSimModeRide(
        playableRide(type, favorite), Course::createCompleteDistanceCourse("Full", 290), {}, false, 0, false);
    // The session id and the 25 workout seconds below are set to values other than zero so that
    // the metadata test can tell a saved ride, which carries them, from a discarded one, which
    // reports 0 for both.
    arguments.startModel.trainingSessionId = 31;
    // The item is read back from the start model, so it is the same video the ride holds. front()
    // needs a list that is not empty, which playableRide() provides.
    arguments.videoInformation = arguments.startModel.rlv().videoInformationItems().front();
    arguments.workoutSecondsDone = 25;
    arguments.phase = ActivityPhase::RIDE;
    // The 30 samples run from 0:00 to 0:29 at ten metres a second, so the clock reads 29 s and the
    // last sample lies at 290 m, just the length of the course. One sample fewer would leave the
    // ride short of it.
    arguments.activityFile = activityWithLaps({30});
    arguments.riderWeightKg = 70;
    return arguments;
}

// An earlier ride for the leaderboard, with only a rider and a time. Zero seconds is allowed and
// gives an entry that the ranking has to leave out.
ActivitySummary earlier(const QString& rider, int seconds, int riderId = 0)
{
    return ActivitySummary::builder()
        .riderName(rider)
        .riderId(riderId)
        .rideDuration(std::chrono::seconds(seconds))
        .build();
}

// Flattens each row of the standings to "rank|name|time|gap|me", so that a whole table is compared
// as one list of strings. A field that is empty or not in the map becomes an empty string but
// keeps its bar: another rider's row ends in "|", and the separator row, which has only a name,
// reads "|…|||".
QStringList rowsOf(const QVariantList& standings)
{
    QStringList rows;
    for (const QVariant& row : standings) {
        const QVariantMap map = row.toMap();
        rows << QStringList{map["rank"].toString(), map["name"].toString(), map["timeText"].toString(),
                            map["gapText"].toString(), map["isMe"].toBool() ? "me" : ""}
                    .join("|");
    }
    return rows;
}

} // namespace

// Runs on Qt Test's order of calls: initTestCase() once, then init() and cleanup() around every
// test and around every row of its data. A test can therefore change the client, the store or the
// message box answer without undoing it itself.
class TestEndRunDialog : public QObject
{
    Q_OBJECT

    TestEnvironment m_environment;
    // Lives for the whole run, so its service keeps running between tests; the client in it is
    // made anew by init().
    SignedInFixture m_web;
    // Held by pointer so that each test gets a store of its own. It is null between cleanup() and
    // the next init().
    std::unique_ptr<ActivityStore> m_store;

    // Bundles what a backend needs to reach the service, the database and the rider. The api and
    // database members are plain pointers into m_web and m_store, so call this only after init(),
    // and do not keep the result beyond the test. The profile is a callback and is looked up when
    // it is called, not when the bundle is made.
    EndRunDialogServices services()
    {
        EndRunDialogServices services;
        services.api = &m_web.client();
        services.activityDatabase = &m_store->db();
        services.userProfile = [this] { return m_web.handler().userProfile(); };
        return services;
    }

private slots:
    // When the service does not start, the failed check here keeps Qt Test from running the tests
    // at all, instead of letting each one fail on its own.
    void initTestCase() { QVERIFY(m_web.startService()); }

    // The client is made before the sign-in that uses it, and the store comes last. If the sign-in
    // fails, QVERIFY returns at once, the test is not run and m_store stays null.
    void init()
    {
        m_web.makeClient();
        // The folder lies inside the test environment, so ride files are named there and not in
        // the rider's real folder. The save path test expects it as "rides/".
        m_web.settings().setTcxFolder(m_environment.filePath("rides"));
        QVERIFY(m_web.signIn());
        m_store = std::make_unique<ActivityStore>();
    }

    // Runs after a failed test too. The answer callbacks capture local variables of their test by
    // reference, so one left installed would reach into a stack frame that is gone when the next
    // box is asked for.
    void cleanup()
    {
        velomira::ui::setMessageBoxAutoAnswer({});
        // The backends are locals of the tests and are gone by now, so none still holds the
        // pointer to this database.
        m_store.reset();
    }
    // A backend that no action was called on already holds CONTINUE. Closing the window without
    // choosing therefore cannot save or discard a ride.
    void closingTheWindowAnswersContinue()
    {
        const EndRunDialogArguments arguments;
        EndRunDialogBackend backend(arguments);
        QCOMPARE(backend.result(), EndRunResult::CONTINUE);
    }

    // In the warm-up there is no jump to the cool-down, and in the cool-down neither that nor a
    // way back is offered, so only the ride part shows both buttons.
    void titleAndButtonsFollowThePhase_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("coolDown");
        QTest::newRow("warm-up") << int(ActivityPhase::WARM_UP) << "End and save ride?" << true << false;
        QTest::newRow("ride") << int(ActivityPhase::RIDE) << "End and save ride?" << true << true;
        QTest::newRow("cool-down") << int(ActivityPhase::COOL_DOWN) << "Save ride?" << false << false;
    }

    // The phase is the only argument set. No activity and no services are needed for the title and
    // the buttons.
    void titleAndButtonsFollowThePhase()
    {
        QFETCH(int, phase);
        QFETCH(QString, title);
        QFETCH(bool, cancel);
        QFETCH(bool, coolDown);
        EndRunDialogArguments arguments;
        arguments.phase = ActivityPhase(phase);
        EndRunDialogBackend backend(arguments);
        QCOMPARE(backend.title(), title);
        QCOMPARE(backend.showCancel(), cancel);
        QCOMPARE(backend.showCoolDown(), coolDown);
    }

    // The summary covers the ride part only, with the rider's FTP.
    void summaryLeavesOutWarmUpAndCoolDown()
    {
        using velomira::model::ActivitySample;
        // The percentage follows from these numbers: 200 W over the ride part divided by an FTP of
        // 250 W is 80 %.
        EndRunDialogArguments arguments;
        arguments.ftp = 250;
        arguments.riderWeightKg = 80;
        arguments.activityFile = velomira::model::ActivityFile("Col", "Full", true);
        // Seconds 0 to 299 are warm-up, 300 to 600 the ride and 601 to 900 cool-down. Both ends of
        // the ride part belong to it, so its 301 samples span 300 s, shown as 5:00.
        for (int s = 0; s <= 900; ++s) {
            const auto type = s < 300 ? ActivitySample::WARM_UP
                : s > 600           ? ActivitySample::COOL_DOWN
                                    : ActivitySample::RIDE;
            // The other phases are ridden at 100 W, so a single one of their samples in the
            // average would pull it below 200 W and show that the phases were mixed.
            arguments.activityFile.addSample(ActivitySample::builder(std::chrono::seconds(s))
                                                 .type(type)
                                                 .power(type == ActivitySample::RIDE ? 200 : 100)
                                                 .distance(s * 8.0)
                                                 .build());
        }
        EndRunDialogBackend backend(arguments);
        QCOMPARE(backend.summary()->durationText(), "5:00");
        QCOMPARE(backend.summary()->avgPowerText(), "200 W");
        QCOMPARE(backend.summary()->percentFtpText(), "80 %");
        // Read by name through the meta-object, as QML reads it, the summary must be the same
        // object that the C++ getter returns.
        QCOMPARE(backend.property("summary").value<QObject*>(), backend.summary());
    }

    // The last column counts the saveRequested signals expected. Asking for the cool-down while
    // already in it gives CONTINUE, as there is no phase left to skip to.
    void eachActionGivesItsAnswer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("saves");
        QTest::newRow("save") << "requestSave" << int(ActivityPhase::RIDE) << int(EndRunResult::SAVE) << 1;
        QTest::newRow("continue") << "requestContinue" << int(ActivityPhase::RIDE) << int(EndRunResult::CONTINUE)
                                  << 0;
        QTest::newRow("cool down while riding") << "requestCoolDown" << int(ActivityPhase::RIDE)
                                                << int(EndRunResult::SKIP_TO_COOLING_DOWN) << 0;
        QTest::newRow("cool down when cooling down already") << "requestCoolDown" << int(ActivityPhase::COOL_DOWN)
                                                             << int(EndRunResult::CONTINUE) << 0;
    }

    // The ride has 30 samples, since a ride with a clock at 0:00 would refuse the save and the
    // "save" row could not pass.
    void eachActionGivesItsAnswer()
    {
        QFETCH(QString, action);
        QFETCH(int, phase);
        QFETCH(int, result);
        QFETCH(int, saves);
        EndRunDialogArguments arguments;
        arguments.phase = ActivityPhase(phase);
        arguments.activityFile = activityWithLaps({30});
        EndRunDialogBackend backend(arguments);
        QList<QString> order;
        // Both signals write to one list, which keeps the order between them; two separate spies
        // would only give their counts. The backend emits in this thread, so the list is complete
        // as soon as the call returns.
        connect(&backend, &EndRunDialogBackend::saveRequested, this, [&] { order << "save"; });
        connect(&backend, &EndRunDialogBackend::shouldClose, this, [&] { order << "close"; });
        // The action is called by its name, as a button in QML would. invokeMethod returns false
        // when no such invokable method exists, so a renamed method fails here instead of passing
        // unnoticed.
        QVERIFY(QMetaObject::invokeMethod(&backend, action.toLatin1().constData()));
        QCOMPARE(int(backend.result()), result);
        QCOMPARE(order.count("save"), saves);
        // The save runs before the dialog closes with its answer.
        if (saves)
            QCOMPARE(order, QList<QString>({"save", "close"}));
    }

    // A ride whose clock reads 0:00 is not offered for saving, and the save
    // keys cannot save it either; from its first second on it is.
    void onlyARideOfASecondOrMoreIsSaved_data()
    {
        // Each number is a count of samples one second apart, starting at 0:00. One sample thus
        // still reads 0:00, and two are needed for 0:01, the shortest ride that can be saved.
        QTest::addColumn<QList<int>>("laps");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no sample at all") << QList<int>() << false;
        QTest::newRow("one sample at 0:00") << QList<int>{1} << false;
        QTest::newRow("0:01") << QList<int>{2} << true;
        QTest::newRow("two laps") << QList<int>{20, 10} << true;
    }

    void onlyARideOfASecondOrMoreIsSaved()
    {
        QFETCH(QList<int>, laps);
        QFETCH(bool, saved);
        EndRunDialogArguments arguments;
        // An empty list leaves the default activity in place, which is the case of a ride without
        // any sample.
        if (!laps.isEmpty())
            arguments.activityFile = activityWithLaps(std::vector<int>(laps.begin(), laps.end()));
        arguments.phase = ActivityPhase::RIDE;
        EndRunDialogBackend backend(arguments);
        QCOMPARE(backend.property("canSave").toBool(), saved);
        QSignalSpy saves(&backend, &EndRunDialogBackend::saveRequested);
        QSignalSpy closes(&backend, &EndRunDialogBackend::shouldClose);
        // The request is made even when canSave is false, which stands for the save keys. It then
        // has to do nothing at all: no save, no close, and the answer remains CONTINUE.
        backend.requestSave();
        QCOMPARE(saves.size(), saved ? 1 : 0);
        QCOMPARE(closes.size(), saved ? 1 : 0);
        QCOMPARE(int(backend.result()), int(saved ? EndRunResult::SAVE : EndRunResult::CONTINUE));
    }

    // The ride's distance is the distance ridden, the same figure as its
    // summary, wherever on the road the ride began.
    void distanceIsTheDistanceRidden_data()
    {
        // The second row begins at 5000 m on the road. If the position were shown instead of the
        // distance ridden, it would read 7.36 km and not 2.36 km.
        QTest::addColumn<double>("startOnTheRoad");
        QTest::newRow("from the start of the road") << 0.0;
        QTest::newRow("from km 5") << 5000.0;
    }

    void distanceIsTheDistanceRidden()
    {
        QFETCH(double, startOnTheRoad);
        EndRunDialogArguments arguments;
        arguments.phase = ActivityPhase::RIDE;
        // Samples ten metres apart for 236 s: 2.36 km ridden.
        arguments.activityFile = activityWithLaps({200, 37}, startOnTheRoad);
        EndRunDialogBackend backend(arguments);
        // The text holds a no-break space between figure and unit. simplified() turns any such
        // space into a plain one, so the next check compares only the figure and the unit.
        QCOMPARE(backend.distanceText(), QString::fromUtf8("2.36\u00a0km"));
        QCOMPARE(backend.summary()->distanceText().simplified(), QStringLiteral("2.36 km"));
    }

    // The rider's rating and favourite go with the saved ride; the training
    // plan session and the workout seconds only when the ride itself is saved.
    void metaDataCarriesTheRidersAnswers_data()
    {
        QTest::addColumn<bool>("withSession");
        QTest::addColumn<int>("sessionId");
        QTest::addColumn<int>("workoutSeconds");
        QTest::newRow("saved ride") << true << 31 << 25;
        QTest::newRow("discarded ride") << false << 0 << 0;
    }

    void metaDataCarriesTheRidersAnswers()
    {
        QFETCH(bool, withSession);
        QFETCH(int, sessionId);
        QFETCH(int, workoutSeconds);
        // The ride starts as a favourite, so clearing the flag below is a real change and the
        // metadata can show that the rider's choice won over the ride's own flag.
        const EndRunDialogArguments arguments = rideArguments(velomira::model::RealLifeVideoFileType::WEB, true);
        EndRunDialogBackend backend(arguments, services());
        QVERIFY(backend.favorite());
        QCOMPARE(backend.favoriteLabel(), "Keep ride as favorite?");
        QSignalSpy ratings(&backend, &EndRunDialogBackend::ratingChanged);
        QSignalSpy favorites(&backend, &EndRunDialogBackend::favoriteChanged);
        // Each value is set twice, but only the first call changes something. A single signal per
        // property shows that setting the same value again is not announced.
        backend.setRating(4);
        backend.setRating(4);
        backend.setFavorite(false);
        backend.setFavorite(false);
        QCOMPARE(ratings.count(), 1);
        QCOMPARE(favorites.count(), 1);
        QCOMPARE(backend.favoriteLabel(), "Keep ride as favorite?");

        // The rating, the favourite and the codec are expected whatever the flag is; only the
        // session id and the workout seconds depend on it.
        const velomira::model::ActivityMetaData metaData = backend.createActivityMetaData(withSession);
        QCOMPARE(metaData.rating(), 4);
        QCOMPARE(metaData.isFavorite(), false);
        QCOMPARE(metaData.userId(), 1234);
        QCOMPARE(metaData.videoCodec(), "h264 4K");
        QCOMPARE(metaData.trainingSessionId(), sessionId);
        QCOMPARE(metaData.workoutSeconds(), workoutSeconds);
    }

    void savePathNamesTheRideFile()
    {
        // The path is built from the folder set in init(), the ride's name and a time. Without
        // services, as in the last check, there is no path and the text is empty.
        const EndRunDialogArguments arguments = rideArguments(velomira::model::RealLifeVideoFileType::GPX);
        EndRunDialogBackend backend(arguments, services());
        // The FIT file is the one always written.
        QCOMPARE(backend.savePath(), m_environment.filePath("rides/Velomira-Col-2024_03_05_07_08_09.fit"));
        QCOMPARE(EndRunDialogBackend(arguments).savePath(), QString());
    }

    // The figures cover the ride part; the note says so when the saved file
    // holds more than that, names only what was ridden and a file that the
    // setting writes, and says why a web ride without its ride part is not sent.
    void noteTellsOfWarmUpInTheSavedFile_data()
    {
        // The letters in the phases column say which parts were ridden, in order. When a TCX file
        // is written as well, the note names that file instead of the FIT file. With the setting
        // off, or with nothing but the ride part, there is no note about a file.
        QTest::addColumn<bool>("webRide");
        QTest::addColumn<QString>("phases");
        QTest::addColumn<bool>("included");
        QTest::addColumn<bool>("withTcx");
        QTest::addColumn<QString>("note");
        const QString both = "Course only. Your warm-up and cool-down are included in the saved .fit file.";
        const QString bothTcx = "Course only. Your warm-up and cool-down are included in the saved .tcx file.";
        const QString warmUp = "Course only. Your warm-up is included in the saved .fit file.";
        const QString coolDownTcx = "Course only. Your cool-down is included in the saved .tcx file.";
        const QString notSent = "Not sent to Velomira: too little of the course was ridden.";
        QTest::newRow("warm-up and cool-down, FIT only") << false << "wrc" << true << false << both;
        QTest::newRow("warm-up and cool-down, FIT and TCX") << false << "wrc" << true << true << bothTcx;
        QTest::newRow("warm-up only") << false << "wr" << true << false << warmUp;
        QTest::newRow("cool-down only, FIT and TCX") << false << "rc" << true << true << coolDownTcx;
        QTest::newRow("warm-up left out, FIT only") << false << "wrc" << false << false << QString();
        QTest::newRow("warm-up left out, FIT and TCX") << false << "wrc" << false << true << QString();
        QTest::newRow("no warm-up, FIT only") << false << "r" << true << false << QString();
        QTest::newRow("no warm-up, FIT and TCX") << false << "r" << true << true << QString();
        QTest::newRow("web ride ridden") << true << "wr" << true << false << warmUp;
        // Two notes can apply at once. The reason for not sending comes first and the note on the
        // file follows after a space; in the next row the setting leaves the warm-up out, so only
        // the reason remains.
        QTest::newRow("web ride ended in its warm-up") << true << "w" << true << false << notSent + " " + warmUp;
        QTest::newRow("web ride ended in its warm-up, left out") << true << "w" << false << false << notSent;
        QTest::newRow("local ride ended in its warm-up") << false << "w" << true << false << warmUp;
    }

    void noteTellsOfWarmUpInTheSavedFile()
    {
        QFETCH(bool, webRide);
        QFETCH(QString, phases);
        QFETCH(bool, included);
        QFETCH(bool, withTcx);
        QFETCH(QString, note);
        using velomira::model::ActivitySample;
        // Both settings are written in every row and before the backend is built, so no row
        // depends on what an earlier one left behind.
        m_web.settings().setIncludeWarmingUpAndCoolingDownInTcx(included);
        m_web.settings().setSaveTcxAlongsideFit(withTcx);
        EndRunDialogArguments arguments = rideArguments(webRide ? velomira::model::RealLifeVideoFileType::WEB
                                                                : velomira::model::RealLifeVideoFileType::GPX);
        // Each phase ten seconds long: w the warm-up, r the ride part, c the cool-down.
        arguments.activityFile = velomira::model::ActivityFile("Col", "Full", true);
        // The second counts on across the phases, so time and distance keep rising. For "wr" the
        // warm-up takes seconds 0 to 9 and the ride part 10 to 19, ending at 95 m.
        int second = 0;
        for (const QChar phase : phases) {
            const ActivitySample::Type type = phase == 'w'   ? ActivitySample::WARM_UP
                                              : phase == 'r' ? ActivitySample::RIDE
                                                             : ActivitySample::COOL_DOWN;
            for (int i = 0; i < 10; ++i, ++second)
                arguments.activityFile.addSample(
                    ActivitySample::builder(std::chrono::seconds(second)).type(type).distance(second * 5.0).build());
        }
        EndRunDialogBackend backend(arguments);
        QCOMPARE(backend.summaryNote(), note);
    }

    // Discard asks first; only the rider's "Discard" ends the dialog.
    void discardWaitsForTheConfirmation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("closes");
        // Only the Discard button ends the dialog. The -1 stands for a box closed without a button
        // and must act like Cancel.
        QTest::newRow("confirmed") << int(velomira::ui::Discard) << int(EndRunResult::DISCARD) << 1;
        QTest::newRow("declined") << int(velomira::ui::Cancel) << int(EndRunResult::CONTINUE) << 0;
        QTest::newRow("box dismissed") << -1 << int(EndRunResult::CONTINUE) << 0;
    }

    void discardWaitsForTheConfirmation()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(int, closes);
        const EndRunDialogArguments arguments = rideArguments(velomira::model::RealLifeVideoFileType::GPX);
        EndRunDialogBackend backend(arguments);
        QSignalSpy asks(&backend, &EndRunDialogBackend::discardConfirmRequested);
        QSignalSpy closing(&backend, &EndRunDialogBackend::shouldClose);
        // The request alone only asks for the confirmation. Nothing has closed yet and the answer
        // is still CONTINUE.
        backend.requestDiscard();
        QCOMPARE(asks.count(), 1);
        QCOMPARE(closing.count(), 0);
        QCOMPARE(backend.result(), EndRunResult::CONTINUE);

        QList<velomira::ui::MessageBoxRequest> boxes;
        // Installed before askToDiscard(), which gets its answer from here. The callback also
        // keeps the request, so the words of the question can be checked.
        velomira::ui::setMessageBoxAutoAnswer([&](const velomira::ui::MessageBoxRequest& box) {
            boxes << box;
            return answer;
        });
        velomira::ridudegui::askToDiscard(backend, nullptr);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, "Really discard?");
        QCOMPARE(boxes[0].text, "Do you really want to discard this ride?");
        QCOMPARE(int(backend.result()), result);
        QCOMPARE(closing.count(), closes);
    }

    // A discarded web ride still tells the service its rating and favourite,
    // without the activity; a local or very short ride tells it nothing.
    void discardedWebRideSendsItsRating_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("sent");
        // The numbers are samples, so 30 gives a ride of 29 s, and 6 gives one of 5 s, which is
        // too short to be reported.
        QTest::newRow("web ride") << int(velomira::model::RealLifeVideoFileType::WEB) << 30 << true;
        QTest::newRow("web ride under 6 s") << int(velomira::model::RealLifeVideoFileType::WEB) << 6 << false;
        QTest::newRow("local ride") << int(velomira::model::RealLifeVideoFileType::GPX) << 30 << false;
    }

    void discardedWebRideSendsItsRating()
    {
        QFETCH(int, type);
        QFETCH(int, seconds);
        QFETCH(bool, sent);
        EndRunDialogArguments arguments = rideArguments(velomira::model::RealLifeVideoFileType(type));
        arguments.activityFile = activityWithLaps({seconds});
        EndRunDialogBackend backend(arguments, services());
        backend.setRating(5);
        backend.setFavorite(true);
        // Drops the requests made so far, so that those counted below come from the discard.
        m_web.service().clearRequests();
        backend.confirmDiscard();
        QCOMPARE(backend.result(), EndRunResult::DISCARD);
        if (!sent) {
            // That nothing is sent cannot be waited for as an event, so the test gives a late
            // request 50 ms to turn up before it counts.
            QTest::qWait(50);
            QCOMPARE(m_web.service().requests("saveActivityMetaData").size(), 0);
            return;
        }
        QTRY_COMPARE(m_web.service().requests("saveActivityMetaData").size(), 1);
        const QJsonObject body =
            QJsonDocument::fromJson(m_web.service().requests("saveActivityMetaData")[0].body).object();
        QCOMPARE(body["rideRating"].toInt(), 5);
        QCOMPARE(body["favoriteFlag"].toInt(), 1);
        // The key has to be absent from the body, not merely zero: a discarded ride must not mark
        // a training session as done.
        QVERIFY(body.value("trainingSessionID").isUndefined());
        QCOMPARE(m_web.service().requests("saveActivityFile").size(), 0);
    }

    void leaderboardRanksThisRide_data()
    {
        QTest::addColumn<QList<int>>("earlierSeconds");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("gap");
        QTest::addColumn<QStringList>("rows");
        // This ride takes 29 s.
        QTest::newRow("equal time ranks ahead") << QList<int>{20, 29, 40} << "3 of 4" << "+0:09 behind fastest"
                                                << QStringList{"1|A|0:20|—|", "2|B|0:29|+0:09|", "3|You|0:29|+0:09|me",
                                                               "4|C|0:40|+0:20|"};
        // The gaps are measured from the fastest ride, here the rider's own 29 s: 40 s gives +0:11
        // and 50 s gives +0:21. The first row has a dash in place of a gap.
        QTest::newRow("fastest") << QList<int>{40, 50} << "1 of 3" << "Fastest time!"
                                 << QStringList{"1|You|0:29|—|me", "2|A|0:40|+0:11|", "3|B|0:50|+0:21|"};
        QTest::newRow("sixth: no separator")
            << QList<int>{1, 2, 3, 4, 5, 40} << "6 of 7" << "+0:28 behind fastest"
            << QStringList{"1|A|0:01|—|", "2|B|0:02|+0:01|", "3|C|0:03|+0:02|", "4|D|0:04|+0:03|", "5|E|0:05|+0:04|",
                           "6|You|0:29|+0:28|me"};
        // The table shows the first five places and the rider's own. At seventh place the sixth is
        // left out and a separator stands for it, while at sixth place nothing lies between and
        // none is needed. The ride of 40 s behind the rider counts in "7 of 8" but gets no row.
        QTest::newRow("seventh: separator")
            << QList<int>{1, 2, 3, 4, 5, 6, 40} << "7 of 8" << "+0:28 behind fastest"
            << QStringList{"1|A|0:01|—|", "2|B|0:02|+0:01|", "3|C|0:03|+0:02|", "4|D|0:04|+0:03|", "5|E|0:05|+0:04|",
                           "|…|||", "7|You|0:29|+0:28|me"};
    }

    void leaderboardRanksThisRide()
    {
        QFETCH(QList<int>, earlierSeconds);
        QFETCH(QString, position);
        QFETCH(QString, gap);
        QFETCH(QStringList, rows);
        EndRunDialogArguments arguments = rideArguments(velomira::model::RealLifeVideoFileType::WEB);
        // A short course: no web request, the list comes from the test.
        arguments.startModel = velomira::model::RideStartModel::forSimModeRide(
            playableRide(velomira::model::RealLifeVideoFileType::WEB), Course::createCompleteDistanceCourse("F", 1.0),
            {}, false, 0, false);
        EndRunDialogBackend backend(arguments, services());
        std::vector<ActivitySummary> list;
        // Names run A, B, C in the order of the list, so the expected rows can be matched to the
        // times by eye.
        char name = 'A';
        for (int seconds : earlierSeconds)
            list.push_back(earlier(QString(QChar(name++)), seconds, 77));
        // A ride of zero seconds would be the fastest of all. The expected totals leave it out:
        // three earlier rides and this one make "3 of 4", not five.
        list.push_back(earlier("Broken", 0, 77));
        QSignalSpy changes(&backend, &EndRunDialogBackend::leaderboardChanged);
        backend.computeLeaderboardFromList(list);
        QCOMPARE(changes.count(), 1);
        QVERIFY(backend.hasLeaderboard());
        QCOMPARE(backend.positionText(), position);
        QCOMPARE(backend.gapText(), gap);
        QCOMPARE(rowsOf(backend.standings()), rows);
        // All the earlier rides belong to another rider, so even the fastest time here is no
        // personal best.
        QVERIFY(!backend.isPersonalBest());
    }

    // Only the rider's own earlier rides: a personal best and a place, without standings.
    void ownEarlierRidesMakeAPersonalBest()
    {
        EndRunDialogArguments arguments = rideArguments(velomira::model::RealLifeVideoFileType::GPX);
        EndRunDialogBackend backend(arguments, services());
        // This ride takes 29 s. An earlier 29 s only equals it, and a tie is no personal best;
        // against 35 s and 30 s it is one. The second call works out the standing anew from its
        // own list.
        backend.computeLeaderboardFromList({earlier("Rider One", 35), earlier("Rider One", 29)});
        QVERIFY(!backend.isPersonalBest());
        backend.computeLeaderboardFromList({earlier("Rider One", 35), earlier("Rider One", 30)});
        QVERIFY(backend.isPersonalBest());
        QVERIFY(backend.hasLeaderboard());
        QVERIFY(!backend.hasStandingsList());
        QVERIFY(backend.standings().isEmpty());
    }

    // A web ride's standing comes from the service; when the service fails the
    // standing stays unknown instead of reading as the only, fastest ride.
    void webLeaderboardFollowsTheService_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("known");
        QTest::newRow("answered") << 200 << true;
        QTest::newRow("failed") << 500 << false;
    }

    void webLeaderboardFollowsTheService()
    {
        QFETCH(int, status);
        QFETCH(bool, known);
        // The reply has to be in place before the backend is built, since building it is what
        // leads to the request. The rival's 40 s against 29 s gives first of two and a gap of
        // +0:11.
        m_web.service().setBody("retrieveActivitiesForRide",
                                R"({"Activities": [{"ActivityID": 1, "userName": "Rival", "userID": 77,
                                    "activityLocalTime": "2025-05-01T10:00:00Z", "rideTimeSec": 40,
                                    "startDistance": 0, "rideDistance": 290, "avgPwr": 200, "weight": 70}]})",
                                status);
        const EndRunDialogArguments arguments = rideArguments(velomira::model::RealLifeVideoFileType::WEB);
        EndRunDialogBackend backend(arguments, services());
        QSignalSpy changes(&backend, &EndRunDialogBackend::leaderboardChanged);
        QTRY_COMPARE(m_web.service().requests("retrieveActivitiesForRide").size(), 1);
        if (known) {
            QTRY_COMPARE(changes.count(), 1);
            QVERIFY(backend.hasLeaderboard());
            QCOMPARE(backend.positionText(), "1 of 2");
            QCOMPARE(backend.gapText(), "Fastest time!");
            QCOMPARE(rowsOf(backend.standings()), QStringList({"1|You|0:29|—|me", "2|Rival|0:40|+0:11|"}));
            return;
        }
        // The request has been seen by now, but its failed reply may still be on the way. The wait
        // gives it time to arrive, so the checks cover the state after the failure and not just
        // the one before it.
        QTest::qWait(200);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!backend.hasLeaderboard());
        QCOMPARE(backend.positionText(), QString());
        QCOMPARE(backend.gapText(), QString());
    }

    // Rides that prove nothing about the course are not ranked at all.
    void leaderboardOnlyForAWholeCourse_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("sharing");
        QTest::addColumn<int>("requests");
        // With samples from 0:00 at ten metres a second, 30 reach the full 290 m, while 25 end at
        // 0:24 and 240 m. The last row rides the whole course, so only the switched-off sharing
        // can hold the request back.
        QTest::newRow("whole course") << 30 << true << 1;
        QTest::newRow("under 5 s") << 5 << true << 0;
        QTest::newRow("short of the course") << 25 << true << 0;
        QTest::newRow("activity sharing off") << 30 << false << 0;
    }

    void leaderboardOnlyForAWholeCourse()
    {
        QFETCH(int, seconds);
        QFETCH(bool, sharing);
        QFETCH(int, requests);
        EndRunDialogArguments arguments = rideArguments(velomira::model::RealLifeVideoFileType::WEB);
        arguments.activityFile = activityWithLaps({seconds});
        EndRunDialogServices withSharing = services();
        // Wraps the signed-in profile and changes nothing but the sharing flag. The flag is
        // captured by value, and the profile is fetched at each call.
        withSharing.userProfile = [this, sharing] {
            const velomira::config::FullUserProfile rider = m_web.handler().userProfile();
            return velomira::config::FullUserProfile(rider.apiUserProfile().withActivitySharingEnabled(sharing),
                                                     rider.savedUserProfile());
        };
        m_web.service().clearRequests();
        EndRunDialogBackend backend(arguments, withSharing);
        QTRY_COMPARE(m_web.service().requests("retrieveActivitiesForRide").size(), requests);
        // With no request expected, the check above passes at once, before a wrong one could
        // arrive. Waiting and counting again catches that, and a second request in the first row
        // too.
        QTest::qWait(50);
        QCOMPARE(m_web.service().requests("retrieveActivitiesForRide").size(), requests);
        if (!requests) {
            QVERIFY(!backend.hasLeaderboard());
            QCOMPARE(backend.positionText(), QString());
        }
    }

    // The ride goes on while the box is up: the call returns before the box
    // is shown, and the box then comes with the ride's words.
    void informationDoesNotHoldTheRide()
    {
        QList<velomira::ui::MessageBoxRequest> boxes;
        velomira::ui::setMessageBoxAutoAnswer([&](const velomira::ui::MessageBoxRequest& box) {
            boxes << box;
            return int(velomira::ui::Ok);
        });
        velomira::ridudegui::WindowRideDialogs dialogs({}, {});
        dialogs.showInformation("No sensors configured", "Open Settings");
        // No event has been processed since the call, so a box here would mean that
        // showInformation() had opened it itself and held up the ride. The next line runs the
        // event loop, which brings the box.
        QVERIFY(boxes.isEmpty());
        QTRY_COMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, "No sensors configured");
        QCOMPARE(boxes[0].text, "Open Settings");
        QCOMPARE(boxes[0].icon, velomira::ui::Information);
    }
};

// The test class has its Q_OBJECT in a .cpp file, so the generated moc code is included after the
// class, where its full definition is known.
QTEST_MAIN(TestEndRunDialog)
#include "tst_endrundialog.moc"
