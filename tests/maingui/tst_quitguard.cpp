#include "maingui/quitguard.h"

#include "ridehostfixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>

using velomira::maingui::QuitGuard;
using velomira::maingui::QuitGuardServices;
using velomira::test::RideHostFixture;

namespace {

struct Services
{
    bool downloads = false;
    bool answer = false;
    bool modalOpen = false;
    QStringList asked;
    int aborted = 0;
    int antClosed = 0;
    // What happened to the window and the stick, in order.
    QStringList steps;

    QuitGuardServices make()
    {
        QuitGuardServices s;
        s.anyCurrentDownloads = [this] { return downloads; };
        s.currentDownloadNamesHtml = [] { return QStringLiteral("<ul><li>Col</li></ul>"); };
        s.abortAllDownloads = [this] {
            ++aborted;
            downloads = false;
        };
        s.ask = [this](const QString& title, const QString&) {
            asked << title;
            return answer;
        };
        s.closeTopModal = [this] {
            const bool was = modalOpen;
            modalOpen = false;
            return was;
        };
        s.closeAnt = [this] {
            ++antClosed;
            steps << QStringLiteral("ant closed");
        };
        s.hideWindow = [this] { steps << QStringLiteral("hidden"); };
        s.showWindow = [this] { steps << QStringLiteral("shown"); };
        return s;
    }
};

bool quitPasses(QuitGuard& guard)
{
    QEvent quit(QEvent::Quit);
    return !guard.eventFilter(qApp, &quit);
}

} // namespace

class TestQuitGuard : public QObject
{
    Q_OBJECT

private slots:
    void downloadsNeedConsent_data();
    void downloadsNeedConsent();
    void rideOnScreenIsStoppedNotQuit();
    void closingDuringARideQuitsOnceItIsSaved();
    void ridingOnKeepsTheApplicationOpen();
    void saveInProgressIsWaitedFor();
    void openDialogIsClosedFirst();
    void otherEventsPass();
    void terminationAsksNobody_data();
    void terminationAsksNobody();
    void windowLeavesTheScreenFirst_data();
    void windowLeavesTheScreenFirst();
    void refusedQuitBringsTheWindowBack();
    void rideNotStoredIsAskedAboutAndTriedOnceMore_data();
    void rideNotStoredIsAskedAboutAndTriedOnceMore();
};

void TestQuitGuard::downloadsNeedConsent_data()
{
    QTest::addColumn<bool>("downloads");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("quits");
    QTest::addColumn<int>("questions");
    QTest::newRow("nothing running") << false << false << true << 0;
    QTest::newRow("downloads, Yes") << true << true << true << 1;
    QTest::newRow("downloads, No") << true << false << false << 1;
}

void TestQuitGuard::downloadsNeedConsent()
{
    QFETCH(bool, downloads);
    QFETCH(bool, answer);
    QFETCH(bool, quits);
    QFETCH(int, questions);
    RideHostFixture f;
    Services services;
    services.downloads = downloads;
    services.answer = answer;
    QuitGuard guard(f.host, nullptr, services.make());
    QCOMPARE(quitPasses(guard), quits);
    QCOMPARE(services.asked.size(), questions);
    // Only agreement stops the downloads; they are offered again at the next start.
    QCOMPARE(services.aborted, downloads && answer ? 1 : 0);
}

void TestQuitGuard::rideOnScreenIsStoppedNotQuit()
{
    RideHostFixture f;
    Services services;
    QuitGuard guard(f.host, nullptr, services.make());
    QVERIFY(f.host.startQueue(f.segments(2), false));
    QVERIFY(!quitPasses(guard));
    guard.handleShellCloseRequest();
    QCoreApplication::processEvents();
    // The ride asks the rider in its own stop dialog, once, and stays on screen.
    QVERIFY(f.host.rideMounted());
    QCOMPARE(f.dialogs.questions.size(), 1);
    QCOMPARE(services.antClosed, 0);
    QVERIFY(services.asked.isEmpty());
}

// The rider closes the window during a ride, answers the stop dialog with a
// save: the application waits for the save without asking again, then quits.
void TestQuitGuard::closingDuringARideQuitsOnceItIsSaved()
{
    RideHostFixture f;
    Services services;
    services.answer = false;
    velomira::ride::PendingRideSaves saves;
    QuitGuard guard(f.host, &saves, services.make());
    QVERIFY(f.host.startSingleRide(f.model()));
    guard.handleShellCloseRequest();
    QVERIFY(f.host.rideMounted());
    auto* saver = new velomira::test::FakeSaver;
    saves.track(saver);
    f.stopRide();
    QTRY_VERIFY(!f.host.rideMounted());
    f.turnEventLoop();
    QCOMPARE(services.antClosed, 0);
    QVERIFY2(services.asked.isEmpty(), qPrintable(services.asked.join(QLatin1Char('|'))));
    emit saver->finished();
    QCOMPARE(services.antClosed, 1);
    delete saver;
}

void TestQuitGuard::ridingOnKeepsTheApplicationOpen()
{
    RideHostFixture f;
    Services services;
    QuitGuard guard(f.host, nullptr, services.make());
    QVERIFY(f.host.startSingleRide(f.model()));
    guard.handleShellCloseRequest();
    emit f.host.rideContext()->rideResumed();
    // Ended later from the ride screen: no quit comes of the earlier close.
    f.stopRide();
    QTRY_VERIFY(!f.host.rideMounted());
    f.turnEventLoop();
    QCOMPARE(services.antClosed, 0);
}

void TestQuitGuard::saveInProgressIsWaitedFor()
{
    RideHostFixture f;
    Services services;
    services.answer = true;
    velomira::ride::PendingRideSaves saves;
    auto* saver = new velomira::test::FakeSaver;
    saves.track(saver);
    QuitGuard guard(f.host, &saves, services.make());
    QVERIFY(!quitPasses(guard));
    QCOMPARE(services.asked.size(), 1);
    // Asking again while waiting asks nothing more.
    QVERIFY(!quitPasses(guard));
    QCOMPARE(services.asked.size(), 1);
    QCOMPARE(services.antClosed, 0);
    // Once the saver is done, the application quits by itself.
    emit saver->finished();
    QCOMPARE(services.antClosed, 1);
    delete saver;
}

void TestQuitGuard::openDialogIsClosedFirst()
{
    RideHostFixture f;
    Services services;
    services.modalOpen = true;
    QuitGuard guard(f.host, nullptr, services.make());
    QVERIFY(!quitPasses(guard));
    QVERIFY(quitPasses(guard));
}

void TestQuitGuard::otherEventsPass()
{
    RideHostFixture f;
    Services services;
    services.modalOpen = true;
    QuitGuard guard(f.host, nullptr, services.make());
    QEvent other(QEvent::User);
    QVERIFY(!guard.eventFilter(qApp, &other));
    QVERIFY(services.modalOpen);
}

void TestQuitGuard::terminationAsksNobody_data()
{
    QTest::addColumn<bool>("riding");
    QTest::addColumn<bool>("saving");
    QTest::newRow("idle") << false << false;
    QTest::newRow("ride on screen") << true << false;
    QTest::newRow("save under way") << false << true;
    QTest::newRow("ride on screen, an earlier segment still saving") << true << true;
}

// SIGTERM or SIGINT: nobody is there to answer, so no dialog opens; a save
// under way ends first, a ride on screen is left as it is (its recording
// stays for the next start), and then the application ends.
void TestQuitGuard::terminationAsksNobody()
{
    QFETCH(bool, riding);
    QFETCH(bool, saving);
    RideHostFixture f;
    Services services;
    services.answer = true;
    velomira::ride::PendingRideSaves saves;
    auto* saver = new velomira::test::FakeSaver;
    if (saving)
        saves.track(saver);
    QuitGuard guard(f.host, &saves, services.make());
    if (riding)
        QVERIFY(f.host.startSingleRide(f.model()));
    guard.handleTerminationRequest();
    f.turnEventLoop();
    QCOMPARE(services.antClosed, saving ? 0 : 1);
    if (saving) {
        emit saver->finished();
        QCOMPARE(services.antClosed, 1);
    }
    QVERIFY2(services.asked.isEmpty(), qPrintable(services.asked.join(QLatin1Char('|'))));
    QVERIFY(f.dialogs.questions.isEmpty());
    QCOMPARE(f.host.rideMounted(), riding);
    delete saver;
}

void TestQuitGuard::windowLeavesTheScreenFirst_data()
{
    QTest::addColumn<bool>("downloads");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("saving");
    QTest::addColumn<bool>("terminate");
    QTest::addColumn<QStringList>("steps");
    const QStringList out{"hidden", "ant closed"};
    QTest::newRow("closed, nothing running") << false << false << false << false << out;
    QTest::newRow("closed, downloads, Yes") << true << true << false << false << out;
    QTest::newRow("closed, downloads, No") << true << false << false << false << QStringList();
    QTest::newRow("closed, save under way, quit once saved") << false << true << true << false << out;
    QTest::newRow("closed, save under way, stay") << false << false << true << false << QStringList();
    QTest::newRow("terminated") << false << false << false << true << out;
    QTest::newRow("terminated, save under way") << false << false << true << true << out;
}

// The rider sees the window go the moment the program is to end; closing the
// stick and what follows happen out of sight. A refused quit leaves it up.
void TestQuitGuard::windowLeavesTheScreenFirst()
{
    QFETCH(bool, downloads);
    QFETCH(bool, answer);
    QFETCH(bool, saving);
    QFETCH(bool, terminate);
    QFETCH(QStringList, steps);
    RideHostFixture f;
    Services services;
    services.downloads = downloads;
    services.answer = answer;
    velomira::ride::PendingRideSaves saves;
    auto* saver = new velomira::test::FakeSaver;
    if (saving)
        saves.track(saver);
    QuitGuard guard(f.host, &saves, services.make());
    if (terminate)
        guard.handleTerminationRequest();
    else
        guard.handleShellCloseRequest();
    // While a save is under way the window stays: the rider was asked, or nobody can be.
    if (saving) {
        QVERIFY(services.steps.isEmpty());
        emit saver->finished();
    }
    QCOMPARE(services.steps, steps);
    delete saver;
}

void TestQuitGuard::refusedQuitBringsTheWindowBack()
{
    RideHostFixture f;
    Services services;
    QuitGuard guard(f.host, nullptr, services.make());
    guard.handleShellCloseRequest();
    QCOMPARE(services.steps, QStringList({"hidden", "ant closed"}));
    // A download started before the quit came through, and the rider keeps it.
    services.downloads = true;
    services.answer = false;
    QVERIFY(!quitPasses(guard));
    QCOMPARE(services.steps.last(), QStringLiteral("shown"));
}

QTEST_MAIN(TestQuitGuard)
#include "tst_quitguard.moc"

void TestQuitGuard::rideNotStoredIsAskedAboutAndTriedOnceMore_data()
{
    QTest::addColumn<bool>("terminated");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("quits");
    QTest::newRow("the rider stays") << false << false << false;
    QTest::newRow("the rider quits") << false << true << true;
    QTest::newRow("SIGTERM") << true << false << true;
}

// A ride the database did not take lives in memory only: closing the window
// asks first, saying what is kept, and then offers the ride to the database
// once more; the program ends once that try has ended. SIGTERM asks nobody
// and tries once more all the same.
void TestQuitGuard::rideNotStoredIsAskedAboutAndTriedOnceMore()
{
    QFETCH(bool, terminated);
    QFETCH(bool, answer);
    QFETCH(bool, quits);
    RideHostFixture f;
    Services services;
    services.answer = answer;
    velomira::ride::PendingRideSaves saves;
    QuitGuardServices wired = services.make();
    QString askedText;
    wired.ask = [&services, &askedText](const QString& title, const QString& text) {
        services.asked << title;
        askedText = text;
        return services.answer;
    };
    int unstored = 1;
    int tries = 0;
    velomira::test::FakeSaver retried;
    wired.unstoredRideCount = [&unstored] { return unstored; };
    wired.unstoredRidesText = [] { return QStringLiteral("Your ride Alpe is not stored yet. <Nothing> is kept."); };
    wired.storeUnstoredRides = [&] {
        ++tries;
        saves.track(&retried);
    };
    QuitGuard guard(f.host, &saves, wired);
    if (terminated)
        guard.handleTerminationRequest();
    else
        guard.handleShellCloseRequest();
    f.turnEventLoop();
    QCOMPARE(services.asked.size(), terminated ? 0 : 1);
    if (!terminated) {
        QCOMPARE(services.asked.first(), QStringLiteral("Your ride is not stored yet"));
        // What is kept, as told, its outside words escaped.
        QVERIFY2(askedText.contains("&lt;Nothing&gt; is kept."), qPrintable(askedText));
    }
    QCOMPARE(tries, quits ? 1 : 0);
    // The try runs before anything ends; then the program ends.
    QCOMPARE(services.antClosed, 0);
    if (quits) {
        unstored = 1; // refused again: the ride stays held, and the program ends all the same
        emit retried.finished();
        f.turnEventLoop();
        QCOMPARE(services.antClosed, 1);
        QCOMPARE(tries, 1);
        QCOMPARE(services.asked.size(), terminated ? 0 : 1);
    }
}
