/*
 * Tests which feed is chosen, when the updater is started and what a check of the feed reports.
 * PlatformAutoUpdater is driven either with a ScriptedFramework, which just counts calls, or with
 * a real FeedUpdateFramework that fetches from a FakeHttpServer. Where the framework is tested
 * alone, a RecordingDelegate supplies the feed address and notes the outcomes in order. A fetch is
 * asynchronous, so those tests put a spy on checkFinished before starting the check and then wait
 * on it.
 */
#include "util/net/autoupdater.h"

#include "tests/support/fakehttpserver.h"
#include "tests/support/setuprequirement.h"
#include "tests/support/testenvironment.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace velomira::util;
using namespace velomira::test;

namespace {

// Kept apart from the framework because the updater takes ownership of that. A test declares its
// Calls before the updater, so the counters outlive the pointer the framework holds.
struct Calls
{
    int createController = 0;
    int start = 0;
    int userChecks = 0;
    int backgroundChecks = 0;
};

// Counts what the updater asks for and otherwise does nothing. The flag answers both
// createController and hasUpdater, so false plays a platform on which no controller can be made.
class ScriptedFramework : public UpdateFramework
{
public:
    ScriptedFramework(Calls* calls, bool controller)
        : m_calls(calls)
        , m_controller(controller)
    {
    }
    QString name() const override { return QStringLiteral("Scripted"); }
    std::optional<QString> bundlePath() const override { return std::nullopt; }
    bool createController(UpdaterDelegate* delegate) override
    {
        ++m_calls->createController;
        m_delegate = delegate;
        return m_controller;
    }
    bool hasUpdater() const override { return m_controller; }
    std::optional<UpdateError> startUpdater() override
    {
        ++m_calls->start;
        // An empty optional means the start succeeded.
        return std::nullopt;
    }
    void checkForUpdates() override { ++m_calls->userChecks; }
    void checkForUpdatesInBackground() override { ++m_calls->backgroundChecks; }
    bool canCheckForUpdates() const override { return true; }
    bool sessionInProgress() const override { return false; }
    bool automaticallyChecksForUpdates() const override { return true; }
    std::optional<QDateTime> lastUpdateCheckDate() const override { return std::nullopt; }

private:
    Calls* m_calls;
    bool m_controller;
    UpdaterDelegate* m_delegate = nullptr;
};

// Turns each outcome into a short word, so that a test can compare the whole sequence at once: a
// check that finds an update gives "loaded", then "found". The feed must be set before a check,
// since the framework asks for it through feedUrlString.
class RecordingDelegate : public UpdaterDelegate
{
public:
    QString feed;
    QStringList events;
    std::optional<UpdateItem> found;
    QString feedUrlString() override { return feed; }
    void didFailToStart(const UpdateError*) override { events << "failToStart"; }
    void didFinishLoadingAppcast() override { events << "loaded"; }
    void didFindValidUpdate(const UpdateItem& item) override
    {
        events << "found";
        found = item;
    }
    void didNotFindUpdate() override { events << "none"; }
    // The description follows the colon, so a test can compare the exact error or just the prefix.
    // A null error leaves the bare prefix.
    void didAbortWithError(const UpdateError* error) override { events << "abort:" + (error ? error->description : ""); }
    void userDidCancelDownload(const UpdateItem&) override {}
    void willInstallUpdate(const UpdateItem&) override {}
    void didInstallUpdate(const UpdateItem&) override {}
};

const QByteArray kAppcast =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
    "  <channel>\n"
    "    <title>Velomira</title>\n"
    "    <item>\n"
    "      <title>Version 2.3</title>\n"
    "      <sparkle:version>2.3.0.120</sparkle:version>\n"
    "      <sparkle:shortVersionString>2.3</sparkle:shortVersionString>\n"
    "      <link>https://example.invalid/notes/2.3</link>\n"
    "    </item>\n"
    "    <item>\n"
    "      <title>Version 2.2</title>\n"
    "      <enclosure url=\"https://example.invalid/2.2.zip\" sparkle:version=\"2.2.0.100\"/>\n"
    "    </item>\n"
    "  </channel>\n"
    "</rss>\n";

} // namespace

class TestAutoUpdater : public QObject
{
    Q_OBJECT

private slots:
    void chooseFeed_data()
    {
        QTest::addColumn<bool>("tester");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("expected");
        const QString release = "https://dl.example/download/appcast-macos-qt6.xml";
        QTest::newRow("release") << false << release << release;
        QTest::newRow("tester") << true << release << "https://dl.example/download/appcast-macos-qt6-beta.xml";
        // Only the ending is changed: the host also holds ".xml" and must stay as it is.
        QTest::newRow("twice") << true << "https://a.xml/feed.xml" << "https://a.xml/feed-beta.xml";
        QTest::newRow("no xml") << true << "https://a/feed.rss" << "https://a/feed.rss";
        // The ending is matched with its case, so capitals leave the address unchanged, as a feed
        // without the ending does.
        QTest::newRow("capitals") << true << "https://a/feed.XML" << "https://a/feed.XML";
        // With nothing in front of the ending there is no name to extend, so no suffix is added.
        QTest::newRow("at start") << true << ".xml" << ".xml";
    }
    void chooseFeed()
    {
        QFETCH(bool, tester);
        QFETCH(QString, feed);
        QFETCH(QString, expected);
        Calls calls;
        PlatformAutoUpdater updater(feed, nullptr, std::make_unique<ScriptedFramework>(&calls, true));
        updater.isTester = [tester] { return tester; };
        // Besides hiding the line, this makes the test fail if it is not logged, so the log must
        // name the kind of feed that was chosen. It has to be set up before the call.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(tester ? "TEST-build feed" : "release feed"));
        QCOMPARE(updater.chooseFeed(feed), expected);
    }

    void unsetTesterGetsRelease()
    {
        Calls calls;
        PlatformAutoUpdater updater("https://a/feed.xml", nullptr, std::make_unique<ScriptedFramework>(&calls, true));
        // No isTester was set, and the address comes back without the beta suffix.
        QCOMPARE(updater.chooseFeed("https://a/feed.xml"), QStringLiteral("https://a/feed.xml"));
    }

    void accessLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("test");
        QTest::newRow("admin") << 0 << true;
        QTest::newRow("tester") << 1 << true;
        QTest::newRow("rider") << 2 << false;
        // Levels 0 and 1 get the test feed; a record without a real level must fall on the release
        // side.
        QTest::newRow("empty record") << 999 << false;
    }
    void accessLevels()
    {
        QFETCH(int, level);
        QFETCH(bool, test);
        QCOMPARE(accessLevelGetsTestFeed(level), test);
        // Built by the factory this time, so the level travels through the callback into
        // chooseFeed: level 1 gives "feed-beta.xml", level 2 leaves "feed.xml". No check is
        // started, so nothing is fetched.
        auto updater = createAutoUpdater("https://a/feed.xml", [level] { return accessLevelGetsTestFeed(level); });
        QVERIFY(updater->parent() == nullptr);
        QCOMPARE(updater->chooseFeed("https://a/feed.xml").contains("-beta"), test);
    }

    // The controller is made lazily. Neither construction nor a ride starting and ending may
    // create it; the first check does, and later checks reuse it.
    void firstCheckInitialisesOnce()
    {
        Calls calls;
        PlatformAutoUpdater updater("https://a/feed.xml", nullptr, std::make_unique<ScriptedFramework>(&calls, true));
        updater.isTester = [] { return true; };
        QCOMPARE(calls.createController, 0);
        updater.setRideActive(true);
        updater.setRideActive(false);
        QCOMPARE(calls.createController, 0);
        updater.checkForUpdatesInBackground();
        // Changed after the first check on purpose: the feed was settled then, so chosenFeed below
        // must still be the beta one.
        updater.isTester = [] { return false; };
        updater.checkForUpdates();
        updater.checkForUpdates();
        // Three checks in all, one in the background and two by the user, share a single creation
        // and a single start.
        QCOMPARE(calls.createController, 1);
        QCOMPARE(calls.start, 1);
        QCOMPARE(calls.backgroundChecks, 1);
        QCOMPARE(calls.userChecks, 2);
        QCOMPARE(updater.chosenFeed(), QStringLiteral("https://a/feed-beta.xml"));
    }

    // A refused controller is not asked for again. Both checks end in a warning, but
    // createController is called once, the updater is never started and no check reaches the
    // framework.
    void missingControllerDoesNothing()
    {
        Calls calls;
        PlatformAutoUpdater updater("https://a/feed.xml", nullptr, std::make_unique<ScriptedFramework>(&calls, false));
        // Expected once, by the first check, while the warning is expected from both checks. Each
        // ignoreMessage covers one occurrence, so the warning is announced again before the second
        // check.
        QTest::ignoreMessage(QtCriticalMsg, "creating the standard update controller returned nothing");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the updater is missing"));
        updater.checkForUpdates();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the updater is missing"));
        updater.checkForUpdatesInBackground();
        QCOMPARE(calls.createController, 1);
        QCOMPARE(calls.start, 0);
        QCOMPARE(calls.userChecks + calls.backgroundChecks, 0);
    }

    void newestItem()
    {
        const auto item = FeedUpdateFramework::newestItem(kAppcast);
        QVERIFY(item);
        QCOMPARE(item->version, QStringLiteral("2.3.0.120"));
        QCOMPARE(item->displayVersion, QStringLiteral("2.3"));
        QCOMPARE(item->infoUrl, QUrl("https://example.invalid/notes/2.3"));
        // Text that is not a feed yields an empty optional, not an item with blank fields.
        QVERIFY(!FeedUpdateFramework::newestItem("<html>not a feed"));
        // Parts are compared as numbers: 10 is above 9, although as text "2.10.0" would sort
        // before "2.9.5".
        QVERIFY(FeedUpdateFramework::isNewer("2.10.0", "2.9.5"));
        // An equal version is not newer; otherwise a current program would be offered itself.
        QVERIFY(!FeedUpdateFramework::isNewer("2.3.0.120", "2.3.0.120"));
        // The missing third part does not make the shorter version win: 1.0 stays below 1.0.1.
        QVERIFY(!FeedUpdateFramework::isNewer("1.0", "1.0.1"));
    }

    void feedCheckOverHttps_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("older running") << "2.2.0.100" << QStringList({"loaded", "found"});
        QTest::newRow("current") << "2.3.0.120" << QStringList({"loaded", "none"});
        QTest::newRow("newer running") << "3.0" << QStringList({"loaded", "none"});
    }
    void feedCheckOverHttps()
    {
        QFETCH(QString, running);
        QFETCH(QStringList, events);
        QTemporaryDir dir;
        const auto identity = FakeTlsIdentity::create(dir.path());
        VELOMIRA_REQUIRE_SETUP(identity, "openssl is not available");
        FakeHttpServer server;
        QVERIFY(server.listen(identity));
        server.route("GET", "/download/appcast-macos-qt6.xml", FakeHttpResponse::ok(kAppcast, "application/xml"));

        FeedUpdateFramework framework(running);
        // Without this the server's certificate is refused, as untrustedOrFailingFeedAborts shows.
        framework.addCaCertificates({identity->caCertificate});
        RecordingDelegate delegate;
        delegate.feed = server.url("/download/appcast-macos-qt6.xml").toString();
        QVERIFY(framework.createController(&delegate));
        // startUpdater returns an error if there is one, so the negation checks for success.
        QVERIFY(!framework.startUpdater());
        QSignalSpy finished(&framework, &FeedUpdateFramework::checkFinished);
        framework.checkForUpdatesInBackground();
        QVERIFY(finished.wait(20000));
        QCOMPARE(delegate.events, events);
        // Filled only in the row with the older running version; the events already compared rule
        // out a missing item there.
        if (delegate.found)
            QCOMPARE(delegate.found->version, QStringLiteral("2.3.0.120"));
        // The date is recorded whether or not an update was found.
        QVERIFY(framework.lastUpdateCheckDate());
    }

    // A plain http address on another host is refused. The events are compared without waiting, so
    // the abort has to be reported before checkForUpdates returns, and no "loaded" may come before
    // it.
    void feedMustBeHttps()
    {
        FeedUpdateFramework framework("1.0");
        RecordingDelegate delegate;
        delegate.feed = "http://updates.velomira.test/feed.xml";
        framework.createController(&delegate);
        framework.startUpdater();
        framework.checkForUpdates();
        QCOMPARE(delegate.events, QStringList({"abort:the update feed must be an https address"}));
    }

    // A service on this machine (the demo's) may serve its feed without TLS.
    void localFeedOverHttp()
    {
        FakeHttpServer server;
        // Listening without an identity makes this a plain http server.
        QVERIFY(server.listen());
        server.route("GET", "/feed.xml", FakeHttpResponse::ok(kAppcast));
        FeedUpdateFramework framework("3.0");
        RecordingDelegate delegate;
        delegate.feed = server.url("/feed.xml").toString();
        framework.createController(&delegate);
        framework.startUpdater();
        QSignalSpy finished(&framework, &FeedUpdateFramework::checkFinished);
        framework.checkForUpdates();
        QVERIFY(finished.wait(20000));
        QCOMPARE(delegate.events, QStringList({"loaded", "none"}));
        QCOMPARE(server.requestCount(), 1);
    }

    // Without a setting the address is the one built in, known here by its ending. A stored
    // webApi/updateFeedUrl replaces it whole and is returned unchanged, plain http to this machine
    // included.
    void deployedFeedReplacesTheBuildFeed()
    {
        velomira::test::TestEnvironment environment;
        QVERIFY(velomira::util::defaultUpdateFeedUrl().endsWith("/download/appcast-macos-qt6.xml"));
        QSettings().setValue("webApi/updateFeedUrl", "http://127.0.0.1:4321/appcast.xml");
        QCOMPARE(velomira::util::defaultUpdateFeedUrl(), QStringLiteral("http://127.0.0.1:4321/appcast.xml"));
        QSettings().clear();
    }

    // Two failures against one server: first the connection is refused for its certificate, then a
    // trusted connection answers with status 500. Both must end in a single abort. The request
    // count tells them apart, since it stays 0 when the certificate is refused.
    void untrustedOrFailingFeedAborts()
    {
        QTemporaryDir dir;
        const auto identity = FakeTlsIdentity::create(dir.path());
        VELOMIRA_REQUIRE_SETUP(identity, "openssl is not available");
        FakeHttpServer server;
        QVERIFY(server.listen(identity));
        server.route("GET", "/feed.xml", FakeHttpResponse::withStatus(500));
        {
            // No extra CA: the certificate is not trusted, and no error is ignored.
            FeedUpdateFramework framework("1.0");
            RecordingDelegate delegate;
            delegate.feed = server.url("/feed.xml").toString();
            framework.createController(&delegate);
            framework.startUpdater();
            QSignalSpy finished(&framework, &FeedUpdateFramework::checkFinished);
            framework.checkForUpdates();
            QVERIFY(finished.wait(20000));
            // Exactly one event, so "loaded" was not reported before the abort.
            QCOMPARE(delegate.events.size(), 1);
            QVERIFY(delegate.events.first().startsWith("abort:"));
            QCOMPARE(server.requestCount(), 0);
        }
        FeedUpdateFramework framework("1.0");
        // Now the certificate is accepted, and the abort below can only come from the status.
        framework.addCaCertificates({identity->caCertificate});
        RecordingDelegate delegate;
        delegate.feed = server.url("/feed.xml").toString();
        framework.createController(&delegate);
        framework.startUpdater();
        QSignalSpy finished(&framework, &FeedUpdateFramework::checkFinished);
        framework.checkForUpdates();
        QVERIFY(finished.wait(20000));
        QCOMPARE(delegate.events.size(), 1);
        QVERIFY(delegate.events.first().startsWith("abort:"));
        // The first round added nothing, so this one request belongs to the second.
        QCOMPARE(server.requestCount(), 1);
    }

    void platformCheckerReportsThroughItsDelegate()
    {
        QTemporaryDir dir;
        const auto identity = FakeTlsIdentity::create(dir.path());
        VELOMIRA_REQUIRE_SETUP(identity, "openssl is not available");
        FakeHttpServer server;
        QVERIFY(server.listen(identity));
        // Only the beta path has a route, while the updater is given the release address. The
        // message about version 2.3 can therefore appear only if the tester's suffix was added
        // before the fetch.
        server.route("GET", "/download/appcast-macos-qt6-beta.xml", FakeHttpResponse::ok(kAppcast));
        auto framework = std::make_unique<FeedUpdateFramework>("2.0");
        framework->addCaCertificates({identity->caCertificate});
        // Ownership moves into the updater below; the raw pointer is kept for the spy and stays
        // valid while the updater lives.
        FeedUpdateFramework* raw = framework.get();
        PlatformAutoUpdater updater(server.url("/download/appcast-macos-qt6.xml").toString(), nullptr,
                                    std::move(framework));
        updater.isTester = [] { return true; };
        QSignalSpy finished(raw, &FeedUpdateFramework::checkFinished);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^FeedUpdater: update available — version: 2.3 \\| info URL:"));
        updater.checkForUpdatesInBackground();
        QVERIFY(finished.wait(20000));
        QCOMPARE(server.requestCount(), 1);
    }

    // The rider who asks is told what came of it; the checks the program makes by itself stay quiet.
    void checkTellsTheRiderWhoAsked_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("riderAsked");
        QTest::addColumn<QString>("told");
        QTest::newRow("newer version") << "2.0" << 200 << true << "available 2.3 https://example.invalid/notes/2.3";
        QTest::newRow("up to date") << "3.0" << 200 << true << "up to date";
        QTest::newRow("feed fails") << "2.0" << 500 << true << "failed";
        // An empty text means that no signal may be heard, whether an update exists or the feed
        // fails.
        QTest::newRow("in the background") << "2.0" << 200 << false << "";
        QTest::newRow("in the background, feed fails") << "2.0" << 500 << false << "";
    }

    void checkTellsTheRiderWhoAsked()
    {
        QFETCH(QString, running);
        QFETCH(int, status);
        QFETCH(bool, riderAsked);
        QFETCH(QString, told);
        FakeHttpServer server;
        QVERIFY(server.listen());
        server.route("GET", "/feed.xml",
                     status == 200 ? FakeHttpResponse::ok(kAppcast) : FakeHttpResponse::withStatus(status));
        auto framework = std::make_unique<FeedUpdateFramework>(running);
        FeedUpdateFramework* raw = framework.get();
        PlatformAutoUpdater updater(server.url("/feed.xml").toString(), nullptr, std::move(framework));
        QStringList heard;
        connect(&updater, &AutoUpdater::upToDate, this, [&heard] { heard << "up to date"; });
        connect(&updater, &AutoUpdater::updateAvailable, this, [&heard](const QString& version, const QUrl& info) {
            heard << "available " + version + ' ' + info.toString();
        });
        connect(&updater, &AutoUpdater::checkFailed, this, [&heard](const QString& error) {
            // In a lambda QVERIFY returns from the lambda alone: an empty error marks the test as
            // failed and "failed" is not added, but the test body goes on.
            QVERIFY(!error.isEmpty());
            heard << "failed";
        });
        QSignalSpy finished(raw, &FeedUpdateFramework::checkFinished);
        if (riderAsked)
            updater.checkForUpdates();
        else
            updater.checkForUpdatesInBackground();
        QVERIFY(finished.wait(20000));
        QCOMPARE(heard, told.isEmpty() ? QStringList() : QStringList{told});
        // The next check the program makes by itself is not the rider's.
        updater.checkForUpdatesInBackground();
        // The same spy waits for a further checkFinished, so the list is looked at only after the
        // second check has ended.
        QVERIFY(finished.wait(20000));
        // Still one entry where the rider asked: the first answer used up the request, and a newer
        // version found again in the background is not announced.
        QCOMPARE(heard.size(), told.isEmpty() ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestAutoUpdater)
#include "tst_autoupdater.moc"
