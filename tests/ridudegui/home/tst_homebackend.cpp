/*
 * Checks HomeBackend against a local web service that gives prepared answers, from the request for
 * the feed to the rows, texts and links the page reads. The service starts once, and init() then
 * puts back its answers, makes a new client, signs a rider in and clears the rides, opened links
 * and clock. A test usually sets the service's answer and the catalogue in m_rides before it calls
 * makeBackend(), since the backend reads the catalogue when it is built. It then triggers a
 * request, waits for the answer and compares the results. The last tests call safeArticleHtml()
 * directly, without a backend.
 */
#include "ridudegui/home/homebackend.h"
#include "sectionfixture.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/webclientfixture.h"
#include "util/desktop/flagprovider.h"
#include "video/rideimageprovider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace velomira::ridudegui;
using velomira::config::ApiUserProfile;
using velomira::config::SavedUserProfile;
using velomira::model::Profile;
using velomira::model::ProfileEntry;
using velomira::model::ProfileType;
using velomira::model::RealLifeVideoDetails;
using velomira::model::RealLifeVideoFileType;

namespace {

// Filled by position in the tests, so the order of the fields matters: {5, QDate(), 0, 500, 5.0f,
// true, true} is difficulty 0, popularity 500, rating 5, completed and scheduled. Swapping two
// fields of like type would still compile and change what the tests mean.
struct RideSpec
{
    int id;
    QDate released;
    int difficulty = 0;
    int popularity = 0;
    float rating = 0.0f;
    bool completed = false;
    bool scheduled = false;
    double length = 10000.0;
};

// Makes a catalogue ride with a profile as long as the spec says, so that tests on distance, such
// as resuming near the end, have a real length to work with. The name comes from the id, and the
// country is the same for every ride.
RealLifeVideo webRide(const RideSpec& spec)
{
    std::vector<ProfileEntry> entries;
    // The end is included: with the default 10000 this gives 201 entries, the last exactly at
    // 10000. Steps of 50 are exact in a double, so no rounding drops the last one.
    for (double d = 0; d <= spec.length; d += 50.0)
        entries.emplace_back(d, 0.0, 100.0 + d / 100.0);
    const RealLifeVideoDetails details(spec.id, "control.vmrt", QStringLiteral("Ride %1").arg(spec.id), "", "Costa Rica",
                                       spec.released, QUrl("https://img.example.com/r.jpg"), spec.difficulty, 5430,
                                       false, spec.popularity, spec.rating, spec.completed, spec.scheduled,
                                       RealLifeVideoFileType::WEB, QUrl(), false, velomira::model::RideType::ROAD, 25.0);
    return RealLifeVideo(details, {}, {}, {}, Profile(ProfileType::SLOPE, entries), {}, {}, {});
}

// Wraps the feed in the "home" object the backend looks for. An empty argument still gives valid
// JSON, which the backend takes as a failed feed.
QByteArray homeBody(const QJsonObject& home) { return QJsonDocument(QJsonObject{{"home", home}}).toJson(); }

} // namespace

class TestHomeBackend : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    // Shared by all the tests in the class, since starting the service is done once. Whatever a
    // test changes in it is put back by init().
    velomira::test::WebClientFixture m_web;
    std::vector<RealLifeVideo> m_rides;
    QList<QUrl> m_opened;
    qint64 m_now = 0;

    // The lambdas capture this and read m_rides and m_now when called, so a test can move the
    // clock or add rides after the backend exists. The website domain and image host are made-up
    // names that the link and picture tests compare against.
    std::unique_ptr<HomeBackend> makeBackend()
    {
        SectionServices services;
        services.api = &m_web.client();
        services.webRides = [this] { return m_rides; };
        services.websiteDomain = "velomira.example";
        services.imageHosts = {"img.velomira.example"};
        services.openUrl = [this](const QUrl& url) { m_opened << url; };
        auto backend = std::make_unique<HomeBackend>(services);
        backend->setClock([this] { return m_now; });
        return backend;
    }

    // Replaces the rider the client signs its requests for. A backend that already exists is told
    // separately, through onUserLoginCompleted().
    void signIn(int id, const QString& name) { m_web.profile = velomira::test::signedInRider(m_web.service(), id, name); }

    // Waits for a single stateChanged, at most 10 seconds, and returns at once when nothing is
    // loading. It does not look at loading() again, so it should be called when the next change
    // expected is the end of the request; the tests check loaded() or failed() afterwards.
    static bool settle(HomeBackend& backend)
    {
        QSignalSpy state(&backend, &HomeBackend::stateChanged);
        return !backend.loading() || state.wait(10000);
    }

private slots:
    // A failure here makes Qt Test skip all the test functions, which could get no answers without
    // the service.
    void initTestCase() { QVERIFY(m_web.startService()); }

    // Answers and recorded requests are cleared before the new client is made, so a stall, reset
    // or error status set by one test does not reach the next. The rider's name has spaces around
    // it on purpose: riderName() has to come out trimmed.
    void init()
    {
        m_web.service().restoreAnswers();
        m_web.service().clearRequests();
        m_web.makeClient();
        signIn(1234, "  Rider One ");
        m_rides.clear();
        m_opened.clear();
        m_now = 0;
    }

    // Home's pictures and flags ask again on these; nothing else tells them.
    void relaysArrivedPicturesAndFlags()
    {
        // The two image providers are shared by the whole process, so the test emits their signals
        // itself. The backend must pass each on once, with the URL or country unchanged.
        auto backend = makeBackend();
        QSignalSpy pictures(backend.get(), &HomeBackend::imageReady);
        QSignalSpy flags(backend.get(), &HomeBackend::flagReady);
        const QUrl picture(QStringLiteral("https://img.velomira.example/rides/lake.jpg"));
        emit velomira::util::RideImageProvider::instance()->imageLoaded(picture);
        emit velomira::util::FlagProvider::instance().flagLoaded(QStringLiteral("Norway"));
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures[0][0].toUrl(), picture);
        QCOMPARE(flags.size(), 1);
        QCOMPARE(flags[0][0].toString(), QStringLiteral("Norway"));
    }

    // Follows the feed through its life: building the backend asks nothing, showing the page asks
    // once, and showing it again asks just when the feed is too old or has been marked as out of
    // date.
    void feedIsFetchedOnlyWhenDue()
    {
        m_web.service().setBody("requestHome", homeBody({{"news", QJsonArray()}}));
        auto backend = makeBackend();
        QCOMPARE(backend->riderName(), QString("Rider One"));
        QCOMPARE(m_web.service().requests("requestHome").size(), 0);
        backend->setActive(true);
        backend->setActive(true); // in flight: no second request
        QVERIFY(settle(*backend));
        QVERIFY(backend->loaded());
        QCOMPARE(m_web.service().requests("requestHome").size(), 1);

        // The feed was taken at time 0. At exactly kFreshMs it still counts as fresh, and one
        // millisecond later it is fetched again, which makes the second request.
        m_now = HomeBackend::kFreshMs;
        backend->setActive(true);
        QVERIFY(!backend->loading());
        m_now = HomeBackend::kFreshMs + 1;
        backend->setActive(true);
        QVERIFY(settle(*backend));
        QCOMPARE(m_web.service().requests("requestHome").size(), 2);

        // The clock has not moved since the last fetch, so age alone would not cause another. The
        // saved activity marks the feed as due, and the request waits until the page is shown
        // again.
        backend->setActive(false);
        backend->onActivitySaved(); // off screen: waits for the page
        QVERIFY(!backend->loading());
        backend->setActive(true);
        QVERIFY(backend->loading());
        QVERIFY(settle(*backend));
    }

    void failureShowsOnlyBeforeAFeedWasTaken()
    {
        auto backend = makeBackend();
        // Status 200 does not make a success: an empty "home" object counts as a failure.
        m_web.service().setBody("requestHome", homeBody({}), 200);
        backend->setActive(true);
        QVERIFY(settle(*backend));
        QVERIFY(backend->failed());
        m_web.service().setBody("requestHome", homeBody({{"news", QJsonArray{QJsonObject{{"title", "A"}}}}}));
        backend->refresh();
        // The failure stays up while the retry runs, so the page does not flicker between states.
        // It goes once a feed has been taken.
        QVERIFY(backend->failed() && backend->loading());
        QVERIFY(settle(*backend));
        QVERIFY(!backend->failed());
        // After one good feed a server error leaves the old post in place and failed() false, so
        // the rider keeps something to read.
        m_web.service().setStatus("requestHome", 500);
        backend->refresh();
        QVERIFY(settle(*backend));
        QVERIFY(!backend->failed());
        QCOMPARE(backend->posts().size(), 1);
    }

    // Nobody signed in: nothing is asked for, the page may ask for a sign-in, and
    // the rider signing in loads the feed.
    void withoutARiderTheFeedWaitsForASignIn()
    {
        // The profile is emptied before the backend is built, so the backend starts with nobody
        // signed in. Showing the page then counts neither as loading nor as failed.
        m_web.profile = {};
        auto backend = makeBackend();
        backend->setActive(true);
        QVERIFY(!backend->signedIn());
        QVERIFY(!backend->loading() && !backend->failed());
        QCOMPARE(m_web.service().requests("requestHome").size(), 0);
        QSignalSpy signInAsked(backend.get(), &HomeBackend::signInRequested);
        backend->requestSignIn();
        QCOMPARE(signInAsked.size(), 1);

        // The login itself sets the feed going, because the page is already active. No second
        // setActive() is needed.
        QSignalSpy state(backend.get(), &HomeBackend::stateChanged);
        signIn(1234, "Rider One");
        backend->onUserLoginCompleted();
        QVERIFY(backend->signedIn());
        QVERIFY(!state.isEmpty());
        QVERIFY(settle(*backend));
        QVERIFY(backend->loaded());
    }

    void anotherRiderDropsTheFeedInFlight()
    {
        auto backend = makeBackend();
        // The stall holds the first rider's request open, so the change of rider falls in the
        // middle of it. The answers are restored before the login is reported, so the second
        // request can be answered.
        m_web.service().setStall("requestHome");
        backend->setActive(true);
        QVERIFY(backend->loading());
        signIn(99, "Other");
        m_web.service().restoreAnswers();
        backend->onUserLoginCompleted();
        QCOMPARE(backend->riderName(), QString("Other"));
        QVERIFY(backend->loading()); // a new request for the new rider
        QVERIFY(settle(*backend));
        // The request that was dropped must not show up as a failure of the new rider's feed.
        QVERIFY(backend->loaded() && !backend->failed());
    }

    // Feeds one answer with good, odd and absent values side by side and checks each field by
    // itself, so one bad field does not cost the whole row.
    void feedRowsAreBuilt()
    {
        // Ride 7 is in the catalogue and ride 8 is not. Difficulty comes from the catalogue, so
        // the row for 7 reads "Hard 850" and the row for 8 stays empty.
        m_rides = {webRide({7, QDate(), 850})};
        const QJsonObject home{
            {"recentRides", QJsonArray{QJsonObject{{"rideID", 7},
                                                   {"durationSeconds", 3900},
                                                   {"distanceKm", "12"},
                                                   {"rideDate", "2026-03-01T10:00:00Z"},
                                                   {"rings", 3},
                                                   {"ringsColor", "red;}</style>"},
                                                   {"ringsTextColor", "#fff"},
                                                   {"ringsTier", "big"}},
                                       QJsonObject{{"rideID", 8}, {"durationSeconds", 59}}}},
            {"challenges", QJsonArray{QJsonObject{{"challengeID", 4}, {"daysLeft", 3}}, QJsonObject{{"challengeID", 5}},
                                      QJsonObject{{"challengeID", 6}, {"lastDay", "2099-12-31"}, {"daysLeft", 30}}}},
            {"news",
             QJsonArray{
                 QJsonObject{{"type", "newRide"}, {"country", "Costa_Rica"}, {"distanceKm", 42.5}, {"rideID", 7}},
                 QJsonObject{{"type", "Event"}, {"summary", "S"}, {"date", "nonsense"}}}},
            {"level", QJsonObject{{"color", "url(javascript:x)"},
                                  {"nextColor", "#2fb344"},
                                  {"stars", 40},
                                  {"starsPerLevel", 5},
                                  {"starPct", 250},
                                  {"nextIndex", QJsonValue()}}},
            {"explorer", QJsonObject{{"pct", -5}}}};
        m_web.service().setBody("requestHome", homeBody(home));
        auto backend = makeBackend();
        backend->setActive(true);
        QVERIFY(settle(*backend));

        const QVariantMap first = backend->recentRides().at(0).toMap();
        // 3900 seconds are 1:05:00, and 59 seconds in the second row are 0:59, with no hours part.
        QCOMPARE(first["durationText"].toString(), QString("1:05:00"));
        // The distance came as the string "12". A number is expected, so it reads as 0.
        QCOMPARE(first["distanceText"].toString(), QString::fromUtf8("0.00\u00a0km"));
        // Colours from the service end up in the page's styling, so a value that is not a plain
        // colour becomes empty, while "#fff" is let through.
        QCOMPARE(first["ringsColor"].toString(), QString());
        QCOMPARE(first["ringsTextColor"].toString(), QString("#fff"));
        QCOMPARE(first["ringsTierText"].toString(), QString());
        QCOMPARE(first["difficultyText"].toString(), QString("Hard 850"));
        const QVariantMap second = backend->recentRides().at(1).toMap();
        QCOMPARE(second["durationText"].toString(), QString("0:59"));
        // A row without rings has no ringsText key at all, so the page can tell "no figure" from a
        // count of zero.
        QVERIFY(!second.contains("ringsText"));
        QCOMPARE(second["difficultyText"].toString(), QString());

        QCOMPARE(backend->challenges().at(0).toMap()["daysLeft"].toInt(), 3);
        // -1 stands for an unknown number of days. 0 can't be used for that, as it is a real
        // count.
        QCOMPARE(backend->challenges().at(1).toMap()["daysLeft"].toInt(), -1);
        // An open challenge's stand-in end leaves no days to count.
        QCOMPARE(backend->challenges().at(2).toMap()["daysLeft"].toInt(), -1);
        // The keys tell rows apart in a list, so two rows in one list must not share one.
        QVERIFY(first["key"] != second["key"]);
        QVERIFY(backend->challenges().at(0).toMap()["key"] != backend->challenges().at(1).toMap()["key"]);

        const QVariantMap ride = backend->posts().at(0).toMap();
        // The underscore in "Costa_Rica" becomes a space in both the subtitle and the flag's name.
        // The space before "km" is a no-break space, which a plain space would not match.
        QCOMPARE(ride["subtitle"].toString(), QString::fromUtf8("Costa Rica  \u00b7  42.50\u00a0km"));
        QCOMPARE(ride["flagCountry"].toString(), QString("Costa Rica"));
        const QVariantMap other = backend->posts().at(1).toMap();
        QCOMPARE(other["labelColor"].toString(), QString("#206bc4"));
        QCOMPARE(other["dateText"].toString(), QString());

        QCOMPARE(backend->level()["color"].toString(), QString());
        QCOMPARE(backend->level()["nextColor"].toString(), QString("#2fb344"));
        // Figures slightly out of bounds are drawn back to the nearest limit: 40 stars become the
        // level's 5, 250 percent becomes 100, and the explorer's -5 becomes 0.
        QCOMPARE(backend->level()["stars"].toInt(), 5);
        QCOMPARE(backend->level()["starPct"].toDouble(), 100.0);
        // A null from the service is kept as a key with a null value, which differs from the key
        // being absent.
        QVERIFY(backend->level().contains("nextIndex") && backend->level()["nextIndex"].isNull());
        QCOMPARE(backend->explorer()["pct"].toDouble(), 0.0);
    }

    // Here 3e9 is more than a 32-bit int can hold, and 1e300 is more than any integer type can.
    // Converting such a double straight to an int is undefined in C++, so the range has to be
    // checked first, and a figure outside it counts as not given.
    void figuresPastTheirRangeAreUnknown()
    {
        const QJsonObject home{
            {"recentRides", QJsonArray{QJsonObject{{"rideID", 3e9}, {"durationSeconds", 1e300}, {"avgPwr", 3e9},
                                                   {"avgHR", -1e300}, {"distanceKm", 1e300}, {"elevationM", -5},
                                                   {"rings", 1e300}}}},
            {"challenges", QJsonArray{QJsonObject{{"challengeID", 1e300}, {"daysLeft", 3e9}, {"totalRides", 1e300}}}},
            {"news", QJsonArray{QJsonObject{{"type", "newRide"}, {"distanceKm", 1e300}, {"climbM", 1e300}}}},
            {"level", QJsonObject{{"stars", 3e9}, {"starsPerLevel", 1e300}}}};
        m_web.service().setBody("requestHome", homeBody(home));
        auto backend = makeBackend();
        backend->setActive(true);
        QVERIFY(settle(*backend));

        const QVariantMap ride = backend->recentRides().at(0).toMap();
        QCOMPARE(ride["rideID"].toInt(), 0);
        QCOMPARE(ride["durationText"].toString(), QString("0:00"));
        QCOMPARE(ride["avgPwr"].toInt(), 0);
        QCOMPARE(ride["avgHR"].toInt(), 0);
        QCOMPARE(ride["distanceText"].toString(), QString::fromUtf8("0.00\u00a0km"));
        QCOMPARE(ride["elevationText"].toString(), QString::fromUtf8("0\u00a0m"));
        QCOMPARE(ride["ringsText"].toString(), QString("0 Ring(s)"));
        const QVariantMap challenge = backend->challenges().at(0).toMap();
        QCOMPARE(challenge["challengeID"].toInt(), 0);
        // Dropped figures take each field's own "unknown" value: -1 for the days left, 0 for ids
        // and counts.
        QCOMPARE(challenge["daysLeft"].toInt(), -1);
        QCOMPARE(challenge["totalRides"].toInt(), 0);
        QCOMPARE(backend->posts().at(0).toMap()["subtitle"].toString(),
                 QString::fromUtf8("0.00\u00a0km  \u00b7  0\u00a0m climbing"));
        // The stars per level fall back to 1 and not 0, which keeps a share of a level computable.
        // The 3e9 stars are dropped to 0 and not capped to that 1, unlike the 40 in the test
        // above.
        QCOMPARE(backend->level()["starsPerLevel"].toInt(), 1);
        QCOMPARE(backend->level()["stars"].toInt(), 0);
    }

    void catalogueListsAndHero()
    {
        m_rides = {webRide({1, QDate(), 0, 24, 4.9f}), webRide({2, QDate(), 0, 100, 4.5f}),
                   webRide({3, QDate(), 0, 300, 4.5f}), webRide({4, QDate(), 0, 30, 4.6f}),
                   webRide({5, QDate(), 0, 500, 5.0f, true, true}), webRide({6, QDate(), 0, 25, 0.0f})};
        auto backend = makeBackend();
        QStringList ids;
        for (const QVariant& row : backend->topRatedNotDone())
            ids << row.toMap()["rideID"].toString();
        // Ride 1 has too little popularity at 24, ride 5 is completed and ride 6 has no rating.
        // Ride 4 leads with 4.6, then 3 comes before 2, as both have 4.5 and popularity 300 beats
        // 100.
        QCOMPARE(ids, QStringList({"4", "3", "2"}));
        QCOMPARE(backend->scheduledCount(), 1);
        // None of these rides has a release date, so there is no new one to show and the scheduled
        // ride 5 takes the place, even though it is completed.
        QCOMPARE(backend->heroRide()["reason"].toString(), QString("scheduled"));
        QCOMPARE(backend->heroRide()["etaText"].toString(), QString("~1:31"));
        QCOMPARE(backend->heroRide()["ratingText"].toString(), QString("5.00"));

        m_rides.push_back(webRide({9, QDate(2026, 5, 2)}));
        m_rides.push_back(webRide({10, QDate(2026, 5, 2)}));
        // The lists are built ahead and kept, so the two added rides do not count until this call.
        // A newly released ride then goes before the scheduled one, and of two with the same date
        // the first, 9, is taken.
        backend->rebuildCatalogueLists();
        QCOMPARE(backend->heroRide()["rideID"].toInt(), 9);
        QCOMPARE(backend->heroRide()["reason"].toString(), QString("new"));
    }

    // The rides are 10000 m long, so 4200 lies inside and is resumed, while 9950 lies in the last
    // 100 m and starts over. A ride marked as full, or an answer that can't be read, also starts
    // from the beginning, so the button works whatever the service says.
    void rideAgainResumesOnlyInsideTheRide_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("resumes");
        QTest::newRow("half way") << QByteArray("{\"Ride\": [{\"fullride\": 0, \"EndDistance\": 4200}]}") << true;
        QTest::newRow("at the start") << QByteArray("{\"Ride\": [{\"fullride\": 0, \"EndDistance\": 0}]}") << false;
        QTest::newRow("before the start") << QByteArray("{\"Ride\": [{\"fullride\": 0, \"EndDistance\": -20}]}") << false;
        QTest::newRow("last 100 m") << QByteArray("{\"Ride\": [{\"fullride\": 0, \"EndDistance\": 9950}]}") << false;
        QTest::newRow("finished") << QByteArray("{\"Ride\": [{\"fullride\": 1, \"EndDistance\": 4200}]}") << false;
        QTest::newRow("unreadable") << QByteArray("<html>") << false;
    }

    void rideAgainResumesOnlyInsideTheRide()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, resumes);
        m_rides = {webRide({7, QDate()}), webRide({8, QDate()})};
        m_web.service().setBody("requestResumableRide", answer);
        auto backend = makeBackend();
        QSignalSpy start(backend.get(), &HomeBackend::openRideRequested);
        QSignalSpy resume(backend.get(), &HomeBackend::openRideInRidesRequested);
        // The true result says that the ride is known and the call was accepted, not that it has
        // opened. That comes later through one of the two signals, once the service has answered.
        QVERIFY(backend->rideAgain(7));
        // Also returns true, but the check under way is not repeated or replaced: a single request
        // is made and a single signal comes.
        QVERIFY(backend->rideAgain(8)); // one check at a time
        QTRY_COMPARE(start.size() + resume.size(), 1);
        QCOMPARE(resume.size(), resumes ? 1 : 0);
        QCOMPARE(m_web.service().requests("requestResumableRide").size(), 1);
        // Ride 42 is not in the catalogue, so there is nothing to open.
        QVERIFY(!backend->openRide(42));
        QVERIFY(backend->openRide(8));
    }

    // A link has to use https, and its host has to be the domain itself or end in a dot and the
    // domain. "evilvelomira.example" ends in the same letters but lacks the dot, so comparing the
    // ending alone would let it in.
    void onlyWebsiteLinksOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("site") << "https://velomira.example/news" << true;
        QTest::newRow("subdomain") << "https://www.velomira.example/x" << true;
        QTest::newRow("http") << "http://velomira.example/news" << false;
        QTest::newRow("lookalike") << "https://evilvelomira.example/" << false;
        QTest::newRow("other") << "https://example.com/" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyWebsiteLinksOpen()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        auto backend = makeBackend();
        backend->openUrl(link);
        QCOMPARE(m_opened.size(), opens ? 1 : 0);
    }

    void articleLoadsAndRestarts()
    {
        // The format is written "Markdown" with a capital, and isMarkdown is expected to be false:
        // the name is matched by exact case, and other values are treated as HTML.
        m_web.service().setBody("requestPost", "{\"post\": {\"type\": \"event\", \"title\": \"T\", \"bodyFormat\": \"Markdown\",\n                                                  \"body\": \"<b>x</b>\", \"date\": \"2026-01-05\"}}");
        auto backend = makeBackend();
        backend->openArticle("");
        QVERIFY(!backend->articleOpen());
        // The delay of 300 ms keeps the first request in flight when the second is made. Without
        // it the first might be finished and nothing would be aborted.
        m_web.service().setDelay("requestPost", 300);
        backend->openArticle("first");
        backend->openArticle("second"); // the first is aborted
        QVERIFY(backend->articleLoading());
        QTRY_VERIFY(!backend->articleLoading());
        // The abort of the first request must not be reported as a failure of the second.
        QVERIFY(!backend->articleFailed());
        QCOMPARE(backend->article()["isMarkdown"].toBool(), false);
        QCOMPARE(backend->article()["label"].toString(), QString("Event"));
        QCOMPARE(m_web.service().requests("requestPost").last().path, QString("/api/user/posts/second"));

        backend->openArticle("a b/c");
        QTRY_VERIFY(!backend->articleLoading());
        // The id is one part of the path, so its space becomes %20 and its slash %2F. A bare slash
        // would ask for a different address. The raw target is compared, as it shows the encoding
        // that was sent.
        QCOMPARE(m_web.service().allRequests().last().target, QByteArray("/api/user/posts/a%20b%2Fc"));

        m_web.service().setStatus("requestPost", 404);
        backend->openArticle("gone");
        QTRY_VERIFY(backend->articleFailed());
        // A failed article stays open, so the page has somewhere to show the failure and offer
        // another try. Closing it clears the failure too.
        QVERIFY(backend->articleOpen());
        backend->closeArticle();
        QVERIFY(!backend->articleOpen() && !backend->articleFailed());
    }

    void articleThatIsResetStopsLoading()
    {
        // The connection is cut with no HTTP status at all. This has to end the loading as surely
        // as an error status does.
        m_web.service().setReset("requestPost");
        auto backend = makeBackend();
        backend->openArticle("x");
        QTRY_VERIFY(!backend->articleLoading());
        QVERIFY(backend->articleFailed());

        // Try again asks for the same post, which now comes.
        m_web.service().restoreAnswers();
        // The backend remembers the id "x" after the failure, so the page need not pass it again.
        // The failure is cleared as soon as the retry begins.
        backend->retryArticle();
        QVERIFY(backend->articleLoading() && !backend->articleFailed());
        QTRY_VERIFY(!backend->articleLoading());
        QVERIFY(!backend->articleFailed());
        QCOMPARE(m_web.service().requests("requestPost").last().path, QString("/api/user/posts/x"));
        // Nothing to ask again for once it is shown.
        backend->retryArticle();
        QVERIFY(!backend->articleLoading());
    }

    // Each row lists what must remain and what must be gone. A script goes together with its
    // contents, while a link with a refused address keeps its text and loses just the href.
    // Pictures need both https and the allowed host, so "b.jpg" goes for using http and "p.gif"
    // for its host. In Markdown, HTML is shown as escaped text.
    void articleBodyPassesTheAllowList_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("markdown");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("script") << "<p>Hi<script>alert(1)</script></p>" << false << QStringList{"<p>Hi</p>"}
                                << QStringList{"script", "alert"};
        QTest::newRow("links") << "<a href=\"javascript:x()\">a</a><a href=\"https://x.org/\">b</a><a href='mailto:m@x.org'>c</a>"
                               << false << QStringList{"<a>a</a>", "href=\"https://x.org/\"", "mailto:m@x.org"}
                               << QStringList{"javascript"};
        QTest::newRow("events") << "<b onclick=\"x()\">b</b>" << false << QStringList{"<b>b</b>"}
                                << QStringList{"onclick"};
        QTest::newRow("images") << "<img src=\"https://img.velomira.example/a.jpg\"><img src=\"https://t.org/p.gif\"><img src=\"http://img.velomira.example/b.jpg\">"
                                << false << QStringList{"img.velomira.example/a.jpg"}
                                << QStringList{"t.org", "b.jpg"};
        QTest::newRow("markdown keeps no html") << "Hi <b>x</b> [l](javascript:y) ![p](https://t.org/p.png)" << true
                                                << QStringList{"&lt;b&gt;x&lt;/b&gt;"}
                                                << QStringList{"<b>", "javascript", "t.org"};
        QTest::newRow("markdown text") << "**Three** [site](https://velomira.example/n)" << true
                                       << QStringList{"Three", "href=\"https://velomira.example/n\""}
                                       << QStringList{"<style", "<head"};
    }

    void articleBodyPassesTheAllowList()
    {
        QFETCH(QString, body);
        QFETCH(bool, markdown);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Called without a backend, with the allowed image host passed in, so the result depends
        // on the three arguments given here.
        const QString html = safeArticleHtml(body, markdown, {"img.velomira.example"});
        for (const QString& text : present)
            QVERIFY2(html.contains(text), qPrintable(html));
        // Compared without regard to case, since HTML names mean the same in either case. The
        // whole output is printed when a check fails.
        for (const QString& text : absent)
            QVERIFY2(!html.contains(text, Qt::CaseInsensitive), qPrintable(html));
    }
};

// Runs initTestCase() once, then init() before each test function and again before each row of a
// test table, so every row starts from a new client and an empty request record.
QTEST_MAIN(TestHomeBackend)
#include "tst_homebackend.moc"
