/*
 * Checks ChallengesBackend against a fake web service: the list of challenges, one opened
 * challenge with its rides and leaderboards, and the rows made from JSON for the page.
 * makeBackend() gives the backend a clock and a date under the test's control, so results do not
 * depend on the day of the run. setActive() loads the list when it is due and openChallenge()
 * loads a detail; the answers come later, so the tests wait for loading to end before they read.
 * challengeRow() and leaderboardRow() are called directly, without a request.
 */
#include "ridudegui/challenges/challengesbackend.h"
#include "sectionfixture.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/webclientfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace velomira::ridudegui;
using velomira::config::ApiUserProfile;
using velomira::config::SavedUserProfile;

class TestChallengesBackend : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    velomira::test::WebClientFixture m_web;
    // The backend reads these through a lambda. Ride 101 is the one entry, which is what decides
    // inCatalogue and the result of openRide().
    std::vector<RealLifeVideo> m_rides;
    // What the backend's clock reads. It stands still until a test moves it, so a list does not
    // grow old by itself.
    qint64 m_now = 0;

    // The lambdas capture this, so the clock and the rides are read afresh at each call and the
    // backend must not outlive the test object.
    std::unique_ptr<ChallengesBackend> makeBackend(bool imperial = false)
    {
        SectionServices services;
        services.imperial = imperial;
        services.api = &m_web.client();
        services.webRides = [this] { return m_rides; };
        services.websiteDomain = "velomira.example";
        services.openUrl = [](const QUrl&) {};
        auto backend = std::make_unique<ChallengesBackend>(services);
        backend->setClock([this] { return m_now; });
        backend->setToday([] { return QDate(2026, 12, 16); });
        return backend;
    }

    // Returns true at once when nothing is loading. Otherwise it waits up to ten seconds for one
    // stateChanged, so it suits places where the next change is the end of the load. The spy
    // exists before loading() is asked, so no change can fall between the two.
    static bool settleList(ChallengesBackend& backend)
    {
        QSignalSpy state(&backend, &ChallengesBackend::stateChanged);
        return !backend.loading() || state.wait(10000);
    }

private slots:
    void initTestCase() { QVERIFY(m_web.startService()); }

    void init()
    {
        m_web.service().restoreAnswers();
        m_web.service().clearRequests();
        // Each test starts with a new client and a signed-in rider; a test that wants nobody
        // signed in clears the profile before it builds its backend.
        m_web.makeClient();
        m_web.profile = velomira::test::signedInRider(m_web.service());
        m_rides = {velomira::test::flatWebRide(101, 24300)};
        m_now = 0;
    }

    void listLoadsWhenDueAndKeepsItOnLaterFailures()
    {
        auto backend = makeBackend();
        backend->setActive(true);
        QVERIFY(settleList(*backend));
        QCOMPARE(backend->live().size(), 1);
        QCOMPARE(backend->past().size(), 1);
        // The clock has not moved since the first load, so the list is not due and becoming active
        // again asks for nothing.
        backend->setActive(true);
        QVERIFY(!backend->loading());
        // Far enough on for the list to be due again, this time against a service that answers
        // 503.
        m_now = 300001;
        m_web.service().setStatus("requestChallenges", 503);
        backend->setActive(true);
        QVERIFY(backend->loading());
        QVERIFY(settleList(*backend));
        // A failed reload with a list in hand is not shown as a failure: the old rows stay.
        // Compare emptyChallengesObjectIsAFailure(), where the first load fails and there is
        // nothing to keep.
        QVERIFY(!backend->failed());
        QCOMPARE(backend->live().size(), 1);
    }

    // Nobody signed in: nothing is asked for, the page may ask for a sign-in, and
    // the rider signing in loads the list.
    void withoutARiderTheListWaitsForASignIn()
    {
        m_web.profile = {};
        auto backend = makeBackend();
        backend->setActive(true);
        QVERIFY(!backend->signedIn());
        QVERIFY(!backend->loading() && !backend->failed());
        // No request and no failure either: a missing rider is a state of its own, told by
        // signedIn().
        QCOMPARE(m_web.service().requests("requestChallenges").size(), 0);
        QSignalSpy signInAsked(backend.get(), &ChallengesBackend::signInRequested);
        backend->requestSignIn();
        QCOMPARE(signInAsked.size(), 1);

        QSignalSpy state(backend.get(), &ChallengesBackend::stateChanged);
        m_web.profile = velomira::test::signedInRider(m_web.service());
        backend->onUserLoginCompleted();
        QVERIFY(backend->signedIn());
        // No event loop has run since the login was reported, so the state change must be sent
        // within onUserLoginCompleted() itself.
        QVERIFY(!state.isEmpty());
        QVERIFY(settleList(*backend));
        QVERIFY(backend->loaded());
    }

    void emptyChallengesObjectIsAFailure()
    {
        // The JSON is valid but holds none of the lists, so it must count as a failure and not as
        // a rider without challenges.
        m_web.service().setBody("requestChallenges", R"({"challenges": {}})");
        auto backend = makeBackend();
        backend->setActive(true);
        QVERIFY(settleList(*backend));
        QVERIFY(backend->failed());
    }

    // All rows are judged on 16 December 2026, the date set in makeBackend(). The figures elapsed
    // and progress are shares from 0 to 1, and -1 in daysLeft means there is no count to show.
    void challengeRows_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<QString>("range");
        // The status decides before the dates do: an upcoming challenge has 0 elapsed even though
        // these dates lie behind today. Both ends fall in 2025, so the year is written once.
        QTest::newRow("same year") << QByteArray(R"({"startDate": "2025-03-05", "lastDay": "2025-04-10", "daysLeft": 2})")
                                   << "upcoming" << 0.0 << 0.0 << 2 << QString::fromUtf8("5 Mar \u2013 10 Apr 2025");
        // A past challenge is wholly elapsed whatever its dates. The years differ, so both are
        // written, and a missing daysLeft becomes -1.
        QTest::newRow("years apart") << QByteArray(R"({"startDate": "2025-03-05", "lastDay": "2026-01-10"})") << "past"
                                     << 1.0 << 0.0 << -1 << QString::fromUtf8("5 Mar 2025 \u2013 10 Jan 2026");
        // Both end days count, so 12 to 19 December is 8 days, of which 4 are over on the 16th: 4
        // / 8 = 0.5. Five rides done of four would be 1.25 and is held at 1.0.
        QTest::newRow("live half") << QByteArray(R"({"startDate": "2026-12-12", "lastDay": "2026-12-19", "totalRides": 4, "doneRides": 5})")
                                   << "live" << 0.5 << 1.0 << -1 << QString::fromUtf8("12 Dec \u2013 19 Dec 2026");
        // The page's answer lists the rides: their ticks are the figure.
        QTest::newRow("ticks count") << QByteArray(R"({"startDate": "2026-12-12", "lastDay": "2026-12-19", "totalRides": 4, "doneRides": 0, "rides": [{"completed": true}, {"completed": false}, {"completed": true}, {}]})")
                                     << "live" << 0.5 << 0.5 << -1 << QString::fromUtf8("12 Dec \u2013 19 Dec 2026");
        // The last day is behind today, so elapsed stops at 1.0. With totalRides 0 the progress is
        // 0 and nothing is divided by it.
        QTest::newRow("live ended") << QByteArray(R"({"startDate": "2026-11-01", "lastDay": "2026-11-02", "totalRides": 0})")
                                    << "live" << 1.0 << 0.0 << -1 << QString::fromUtf8("1 Nov \u2013 2 Nov 2026");
        // Without a start no share of the time can be told, so elapsed is 0 and the range is the
        // last day alone. The daysLeft here is text, not a number, and counts as missing.
        QTest::newRow("no start") << QByteArray(R"({"lastDay": "2026-11-02", "daysLeft": "3"})") << "live" << 0.0 << 0.0
                                  << -1 << QString("2 Nov 2026");
        // An open challenge's stand-in end is no date to show, nor a count of days to it.
        QTest::newRow("open: ends in 2099")
            << QByteArray(R"({"startDate": "2026-12-01", "lastDay": "2099-12-31", "daysLeft": 30})") << "live" << 0.0
            << 0.0 << -1 << QString();
        // The end is dropped together with its daysLeft of 2, and as there is no start either, the
        // range text is empty.
        QTest::newRow("open: ends later still")
            << QByteArray(R"({"lastDay": "9999-12-31", "daysLeft": 2})") << "upcoming" << 0.0 << 0.0 << -1 << QString();
        QTest::newRow("a real end in 2098")
            << QByteArray(R"({"startDate": "2098-12-01", "lastDay": "2098-12-31", "daysLeft": 30})") << "live" << 0.0
            << 0.0 << 30 << QString::fromUtf8("1 Dec – 31 Dec 2098");
    }

    void challengeRows()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, status);
        QFETCH(double, elapsed);
        QFETCH(double, progress);
        QFETCH(int, daysLeft);
        QFETCH(QString, range);
        // The date texts are written in the default locale, so it is fixed to the one the expected
        // ranges are spelled in.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        auto backend = makeBackend();
        const QVariantMap row = backend->challengeRow(QJsonDocument::fromJson(json).object(), status);
        QCOMPARE(row["elapsed"].toDouble(), elapsed);
        QCOMPARE(row["progress"].toDouble(), progress);
        QCOMPARE(row["daysLeft"].toInt(), daysLeft);
        QCOMPARE(row["dateRangeText"].toString(), range);
    }

    void detailOpensWithItsBoards()
    {
        auto backend = makeBackend();
        // 0 is no challenge id, so nothing opens.
        backend->openChallenge(0);
        QVERIFY(!backend->detailOpen());
        backend->openChallenge(31);
        // The detail opens at once and shows itself as loading; its rides and boards follow with
        // the answer.
        QVERIFY(backend->detailOpen() && backend->detailLoading());
        QTRY_VERIFY(!backend->detailLoading());
        QVERIFY(!backend->detailFailed());
        QCOMPARE(backend->rides().size(), 3);
        const QVariantMap first = backend->rides().at(0).toMap();
        QCOMPARE(first["difficultyText"].toString(), QString("850 (Hard)"));
        // Ride 101 is in m_rides and the second ride of the challenge is not, so it is listed but
        // marked as missing from the catalogue.
        QVERIFY(first["inCatalogue"].toBool());
        QVERIFY(!backend->rides().at(1).toMap()["inCatalogue"].toBool());
        QCOMPARE(backend->challenge()["totalDifficulty"].toInt(), 2770);
        const QVariantList fastest = backend->fastest()["entries"].toList();
        QCOMPARE(fastest.at(2).toMap()["timeText"].toString(), QString("1:02:05"));
        // The rider has no place on the fastest board, so its "you" is an invalid value, while the
        // distance board has one at rank 17.
        QVERIFY(!backend->fastest()["you"].isValid());
        QCOMPARE(backend->distance()["you"].toMap()["rank"].toInt(), 17);
        // The set is as large as both lists together only if no key occurs twice, within a list or
        // between rides and entries. A single empty key would pass that count, so it is checked
        // apart.
        QSet<QString> keys;
        for (const QVariant& row : backend->rides() + fastest)
            keys.insert(row.toMap()["key"].toString());
        QCOMPARE(keys.size(), backend->rides().size() + fastest.size());
        QVERIFY(!keys.contains(QString()));
        // The result tells whether the ride was found in the catalogue: 101 is there, 102 is not.
        QVERIFY(backend->openRide(101));
        QVERIFY(!backend->openRide(102));
        backend->closeChallenge();
        QVERIFY(!backend->detailOpen() && backend->rides().isEmpty());
    }

    void leaderboardPercentKeepsItsOwnFigure_data()
    {
        // The column holds a QJsonValue so that a missing key, a null and a text can be told
        // apart; the -1 in the second column means the row must have no percent.
        QTest::addColumn<QJsonValue>("sent");
        QTest::addColumn<int>("shown");
        QTest::newRow("above the whole") << QJsonValue(135) << 135;
        QTest::newRow("the whole") << QJsonValue(100) << 100;
        QTest::newRow("inside") << QJsonValue(33) << 33;
        // A percentage is raised to 0 from below but not cut at 100: -4 gives 0, while 135 above
        // stays 135.
        QTest::newRow("below nothing") << QJsonValue(-4) << 0;
        // No figure at all: the row has none to show.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << -1;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << -1;
        // Text that looks like a number is not converted.
        QTest::newRow("not a number") << QJsonValue("135") << -1;
    }

    void leaderboardPercentKeepsItsOwnFigure()
    {
        QFETCH(QJsonValue, sent);
        QFETCH(int, shown);
        auto backend = makeBackend();
        QJsonObject entry{{"rank", 1}};
        // For the missing case the key is left out altogether instead of being sent with some
        // empty value.
        if (!sent.isUndefined())
            entry["percentComplete"] = sent;
        const QVariantMap row = backend->leaderboardRow(entry);
        // A missing figure shows as a missing key, not as 0, so the page can tell "no figure" from
        // "nothing done yet".
        QCOMPARE(row.contains(QStringLiteral("percent")), shown >= 0);
        if (shown >= 0) {
            // toInt() would convert a double or a text as well, so the stored type is checked on
            // its own.
            QCOMPARE(row.value(QStringLiteral("percent")).typeId(), QMetaType::Int);
            QCOMPARE(row.value(QStringLiteral("percent")).toInt(), shown);
        }
    }

    // Distances and climbs are written the rider's way, whatever the answer's
    // full stop says; a rating keeps its full stop.
    void figuresFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<QString>("distance");
        QTest::addColumn<QString>("climb");
        // The number and its unit are joined by a no-break space, which a plain space in the
        // comparison would not match.
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << false
                                 << QString::fromUtf8("1,234.50\u00a0km") << QString::fromUtf8("1,234\u00a0m");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << false
                                << QString::fromUtf8("1.234,50\u00a0km") << QString::fromUtf8("1.234\u00a0m");
        // 1234.5 km is 767.08 miles and 1234 m is 4048.6 feet, rounded to 4049. The unit comes
        // from the imperial flag and the separators from the locale, each without regard to the
        // other.
        QTest::newRow("German, imperial") << QLocale(QLocale::German, QLocale::Germany) << true
                                          << QString::fromUtf8("767,08\u00a0mi") << QString::fromUtf8("4.049\u00a0ft");
        // The C locale writes no thousands separator.
        QTest::newRow("C") << QLocale::c() << false << QString::fromUtf8("1234.50\u00a0km")
                           << QString::fromUtf8("1234\u00a0m");
    }

    void figuresFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, imperial);
        QFETCH(QString, distance);
        QFETCH(QString, climb);
        // A default QLocale is a copy of the current default, so the guard must be made before
        // setDefault(). Its destructor puts the old one back even when a failing QCOMPARE leaves
        // the function early.
        struct LocaleGuard
        {
            QLocale before;
            ~LocaleGuard() { QLocale::setDefault(before); }
        } guard;
        QLocale::setDefault(locale);
        // The same figures go into the ride, the board entry and "you". With a single ride the
        // challenge's totals equal that ride's, so one expected pair serves all the checks below.
        const QJsonObject figures{{"distanceKm", 1234.5}, {"elevationM", 1234}};
        QJsonObject ride = figures;
        ride["rideID"] = 101;
        ride["rating"] = 4.5;
        QJsonObject entry = figures;
        entry["rank"] = 1;
        const QJsonObject challenge{
            {"challengeID", 31},
            {"status", "live"},
            {"rides", QJsonArray{ride}},
            {"leaderboards", QJsonObject{{"distance", QJsonObject{{"entries", QJsonArray{entry}}, {"you", entry}}}}}};
        m_web.service().setBody("requestChallenge", QJsonDocument(QJsonObject{{"challenge", challenge}}).toJson());
        auto backend = makeBackend(imperial);
        backend->openChallenge(31);
        QTRY_VERIFY(!backend->detailLoading());
        QCOMPARE(backend->rides().size(), 1);
        const QVariantMap row = backend->rides().at(0).toMap();
        const QVariantMap board = backend->distance();
        // value(0) gives an empty row when the list has no entries, so a missing entry fails the
        // comparison instead of stopping the program as at(0) might.
        const QVariantMap entryRow = board["entries"].toList().value(0).toMap();
        const QVariantMap you = board["you"].toMap();
        QCOMPARE(row["distanceText"].toString(), distance);
        QCOMPARE(row["elevationText"].toString(), climb);
        // 4.50 in German too: the rating does not follow the locale.
        QCOMPARE(row["ratingText"].toString(), QString("4.50"));
        QCOMPARE(backend->challenge()["totalDistanceText"].toString(), distance);
        QCOMPARE(backend->challenge()["totalElevationText"].toString(), climb);
        QCOMPARE(entryRow["distanceText"].toString(), distance);
        QCOMPARE(entryRow["elevationText"].toString(), climb);
        QCOMPARE(you["distanceText"].toString(), distance);
        QCOMPARE(you["elevationText"].toString(), climb);
    }

    void leaderboardFiguresPastTheirRangeAreNone()
    {
        auto backend = makeBackend();
        // 3e9 is more than an int can hold (2147483647), and 1e300 is beyond any integer type.
        // Such figures become 0 and are not held at the largest value, so even the percent, which
        // may pass 100, is 0 here.
        const QVariantMap row = backend->leaderboardRow({{"distanceKm", 1e300}, {"elevationM", 1e300},
                                                         {"timeSeconds", 3e9}, {"rank", 3e9}, {"percentComplete", 1e300}});
        QCOMPARE(row["distanceText"].toString(), QString::fromUtf8("0.00\u00a0km"));
        QCOMPARE(row["elevationText"].toString(), QString::fromUtf8("0\u00a0m"));
        QCOMPARE(row["timeText"].toString(), QString("0:00:00"));
        QCOMPARE(row["rank"].toInt(), 0);
        QCOMPARE(row["percent"].toInt(), 0);
    }

    void rideFiguresPastTheirRangeAreNone()
    {
        // Scores that would overflow a sum of ints, lengths and a rating no ride has.
        const QJsonObject ride{{"rideID", 101}, {"difficulty", 2147483647}, {"distanceKm", 1e300},
                               {"elevationM", 1e300}, {"rating", 1e300}};
        // The same ride is sent three times, so the total would be three times the largest int if
        // the scores were added up.
        m_web.service().setBody(
            "requestChallenge",
            QJsonDocument(QJsonObject{{"challenge", QJsonObject{{"challengeID", 31}, {"status", "live"},
                                                                {"rides", QJsonArray{ride, ride, ride}}}}})
                .toJson());
        auto backend = makeBackend();
        backend->openChallenge(31);
        QTRY_VERIFY(!backend->detailLoading());
        QCOMPARE(backend->rides().size(), 3);
        const QVariantMap first = backend->rides().at(0).toMap();
        // The score is dropped, not cut down: its text is empty and it adds 0 to totalDifficulty.
        // The lengths and the rating are still written, as 0.
        QCOMPARE(first["difficultyText"].toString(), QString());
        QCOMPARE(first["distanceText"].toString(), QString::fromUtf8("0.00\u00a0km"));
        QCOMPARE(first["elevationText"].toString(), QString::fromUtf8("0\u00a0m"));
        QCOMPARE(first["ratingText"].toString(), QString("0.00"));
        QCOMPARE(backend->challenge()["totalDifficulty"].toInt(), 0);
        QCOMPARE(backend->challenge()["totalDistanceText"].toString(), QString::fromUtf8("0.00\u00a0km"));
    }

    void secondOpenReplacesTheFirst()
    {
        auto backend = makeBackend();
        // The delay keeps the request for 30 under way while 31 is asked for.
        m_web.service().setDelay("requestChallenge", 200);
        backend->openChallenge(30);
        backend->openChallenge(31);
        QTRY_VERIFY(!backend->detailLoading());
        // Loading may end with the answer for 31 alone. The request it replaced must neither show
        // its challenge nor count as a failure.
        QCOMPARE(backend->challenge()["challengeID"].toInt(), 31);
        QVERIFY(!backend->detailFailed());
    }

    void failedOrVanishedDetailStopsLoading_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("404") << "404";
        QTest::newRow("reset") << "reset";
    }

    void failedOrVanishedDetailStopsLoading()
    {
        QFETCH(QString, how);
        // One row breaks the connection and the other gets a proper answer saying the challenge is
        // not there; both must end in the same state.
        if (how == "reset")
            m_web.service().setReset("requestChallenge");
        else
            m_web.service().setStatus("requestChallenge", 404);
        auto backend = makeBackend();
        backend->openChallenge(31);
        QTRY_VERIFY(!backend->detailLoading());
        // The detail stays open when it fails, so the page has a place to offer another try.
        QVERIFY(backend->detailFailed() && backend->detailOpen());

        // Try again asks for the same challenge, which now comes.
        m_web.service().restoreAnswers();
        backend->retryChallenge();
        // The failure is cleared and loading set within the call, before any answer.
        QVERIFY(backend->detailLoading() && !backend->detailFailed());
        QTRY_VERIFY(!backend->detailLoading());
        QVERIFY(!backend->detailFailed());
        // retryChallenge() takes no id, so the path proves that the backend kept 31 from the
        // failed opening.
        QCOMPARE(m_web.service().requests("requestChallenge").last().path, QString("/api/user/challenges/31"));
        QCOMPARE(backend->rides().size(), 3);
        // Nothing to ask again for once it is shown.
        backend->retryChallenge();
        QVERIFY(!backend->detailLoading());
    }
};

QTEST_MAIN(TestChallengesBackend)
#include "tst_challengesbackend.moc"
