// The whole start-up against the fake web service: composition root, the
// start-up sequence with its dialogs and boxes answered here, the account's
// verification, the catalogue and the teardown.
#include "app/applicationrun.h"
#include "app/applicationstate.h"
#include "app/startupsequence.h"
#include "config/credentialstore.h"
#include "config/fallbackcredentialstore.h"
#include "config/profilesettings.h"
#include "config/usersimulationsettings.h"
#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "maingui/mainwindow.h"
#include "network/velomiraaccounthandler.h"
#include "ride/storage/activityautosavemanager.h"
#include "ride/storage/activitydatabase.h"
#include "ride/storage/databasemanager.h"
#include "ride/storage/ridetostore.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/details/videodetailsbackend.h"
#include "ridudegui/home/homebackend.h"
#include "ridudegui/ridestart/ridedetailsbackend.h"
#include "ridudegui/settings/generalpanebackend.h"
#include "ridudegui/settings/integrationspanebackend.h"
#include "ridudegui/setup/firstrunwizardbackend.h"
#include "ridudegui/setup/termsandconditionsdialogbackend.h"
#include "ridudegui/training/trainingbackend.h"
#include "tests/importer/webimportfixtures.h"
#include "tests/support/sensor/fakesensorhub.h"
#include "tests/support/testenvironment.h"
#include "tests/support/unwritablefolder.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "tests/support/web/fakewebservice.h"
#include "util/desktop/flagprovider.h"
#include "util/upload/ridesaver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using velomira::ridudegui::FirstRunWizardBackend;
using velomira::ridudegui::GeneralPaneBackend;
using velomira::ridudegui::IntegrationsPaneBackend;

using velomira::app::ApplicationState;
using velomira::app::StartupDialog;
using velomira::app::StartupSequence;
using velomira::test::FakeCatalogueRide;
using velomira::test::FakeWebService;

namespace {

// Saved by makeState as the rider's account and used again as the key that it waits for in the
// credential store, so both must use this one constant.
const QString kRiderEmail = QStringLiteral("rider@velomira.test");

// Looks for the name among the window's own QObject descendants first, then below the content
// item. findChild follows QObject parentage, and items that hang from the content item need not be
// reached from the window itself. Returns null when the shell root is no QQuickWindow or when
// neither tree has the name, so callers can poll it until a page has been built.
QObject* shellObject(velomira::maingui::MainWindow& window, const QString& name)
{
    auto* root = qobject_cast<QQuickWindow*>(window.shellRoot());
    if (!root)
        return nullptr;
    QObject* found = root->findChild<QObject*>(name);
    return found ? found : root->contentItem()->findChild<QObject*>(name);
}

// What one run from the splash to the quit shows of the first-run wizard.
struct WizardRun
{
    // Set from the mainWindowShown callback, and true only if the window already had a shell root
    // at that moment.
    bool mainWindowShown = false;
    // It came up over the shell by itself once the window stood.
    bool wizardAtStart = false;
    // It came up over the shell on the General pane's request, with onboarding cleared meanwhile.
    bool wizardFromGeneralPane = false;
    // Read when the second wizard is first seen, before it is cancelled. The first-run test
    // expects the flag to be set again by the end of that run, so a later reading would miss the
    // cleared state.
    bool onboardingClearedWhileRerun = false;
    // Recorded by the time the rider left the main window.
    bool onboardingCompleted = false;
};

// What the rider does in the terms dialog.
enum class TermsAnswer { Accept, Disagree, ReconsiderThenAccept };

} // namespace

// The slots share one environment, one fake service and one catalogue for the whole program, while
// each slot makes its own ApplicationState. Dialogs and message boxes are not shown to anybody:
// dialogRunner and the automatic box answer record them in m_dialogs and m_boxes and reply at
// once. init() resets the settings, answers and records, but not the activity database, so a slot
// that writes rides there removes the file itself.
class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    // Declared before m_catalogue, which is constructed on a reference to it. Members are
    // destroyed in reverse order, so the catalogue goes first.
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<velomira::test::FakeRideCatalogue> m_catalogue;
    // Titles of the start-up dialogs in the order they were opened, terms and sign-in alike. A
    // test proves that the rider was not asked again by finding no further entry here.
    QStringList m_dialogs;
    // Titles of the message boxes in the order they came up, repeats included.
    QStringList m_boxes;
    // The mark each box wore, by its title.
    QHash<QString, int> m_boxIcons;
    // Answers for the coming boxes, taken from the front, one for each box. Once the list is empty
    // a box gets -1, which stands for a box closed without a choice. A test must therefore queue
    // its answers in the order in which the boxes will appear.
    QList<int> m_boxAnswers;

    // With held set, the credential store keeps its answers until the caller releases them;
    // with a credential file, the store is the keyring and that file, as on a desktop.
    std::unique_ptr<ApplicationState> makeState(bool riderSaved,
                                                velomira::config::MemoryCredentialStore** held = nullptr,
                                                const QString& credentialFile = QString())
    {
        // The rider is saved through a temporary ProfileSettings on this very store, before the
        // store is moved into the state. The ApplicationState then finds the rider as if an
        // earlier run had left it there.
        auto credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        if (riderSaved) {
            velomira::config::ProfileSettings profiles(*credentials);
            profiles.saveUserProfile(velomira::config::SavedUserProfile(
                kRiderEmail, QStringLiteral("subject-1"), QString(), QImage(), velomira::config::UserSimulationSettings()));
            // Saving need not be finished when saveUserProfile returns, so this waits for the
            // subject entry to show up. QVERIFY cannot be used here because it returns without a
            // value. qFail records the failure but does not leave the function, so the state is
            // still built after it.
            if (!QTest::qWaitFor(
                    [&credentials] { return credentials->contains(kRiderEmail, QStringLiteral("subject")); }))
                QTest::qFail("the rider's credentials were never saved", __FILE__, __LINE__);
        }
        // Holding begins only once the rider has been saved, so it is the reading by the new state
        // that is delayed. The pointer handed out is not an owner: moving the unique_ptr leaves
        // the object where it is, and it lives as long as the state's store does.
        if (held) {
            credentials->holdAnswers(true);
            *held = credentials.get();
        }
        const QString root = m_environment->path();
        std::unique_ptr<velomira::config::CredentialStore> store = std::move(credentials);
        // The fallback store takes over the memory store and is given the file path as well.
        // Without a path the memory store is used alone and no credential file comes into play.
        if (!credentialFile.isEmpty())
            store = std::make_unique<velomira::config::FallbackCredentialStore>(std::move(store), credentialFile);
        // The update check asks the fake service, which knows no feed.
        return std::make_unique<ApplicationState>(
            false, ApplicationState::Folders{root + QStringLiteral("/data/"), root + QStringLiteral("/cache")},
            std::move(store), nullptr, m_service->rootUrl() + QStringLiteral("/appcast.xml"));
    }

    // Builds the function that takes the place of showing a dialog. It works the dialog's back-end
    // directly, and its return counts as the dialog being closed. The lambda holds this and a copy
    // of the answer, so it must not be called after the test object is gone.
    StartupSequence::DialogRunner dialogRunner(TermsAnswer terms)
    {
        return [this, terms](const StartupDialog& dialog) {
            // Recorded before the kind of dialog is looked at, so that a sign-in dialog, which is
            // left unanswered below, is counted too.
            m_dialogs.append(dialog.title);
            auto* tac = qobject_cast<velomira::ridudegui::TermsAndConditionsDialogBackend*>(dialog.backend);
            if (!tac)
                return; // a sign-in dialog closed without signing in
            // The reject request brings up the "Really disagree?" box, whose answer comes from
            // m_boxAnswers. Whether that box confirms (1) or is closed (-1), the runner returns
            // without accepting, so the terms stay unaccepted in both cases.
            if (terms == TermsAnswer::Disagree) {
                tac->requestReject();
                return;
            }
            // Here the reject request is only the first half. With 0 queued for the box the rider
            // goes back to the dialog, and the code runs on to agree and accept.
            if (terms == TermsAnswer::ReconsiderThenAccept)
                tac->requestReject();
            tac->setAgreed(true);
            tac->accept();
        };
    }

    // The runner has to be in place before start(), which may need a dialog right away. Callers
    // create their signal spies before this call and then wait on them. QSignalSpy::wait() only
    // counts emissions that come after it is entered, so the tests rely on the final signal
    // arriving from the event loop and not from within start().
    void runSequence(StartupSequence& sequence, TermsAnswer terms)
    {
        sequence.setDialogRunner(dialogRunner(terms));
        sequence.start();
    }

    // The rider finishes a wizard that opens by itself, asks the General pane
    // for it again when rerun is set (and cancels that one), then quits.
    WizardRun runUntilMainWindow(bool rerun, std::unique_ptr<ApplicationState> state = nullptr)
    {
        // With no state passed in, the run gets the ordinary one: a saved rider and the memory
        // store alone.
        if (!state)
            state = makeState(true);
        // The options carry plain pointers to these two hubs, so they must live until
        // runApplication has returned. As locals of this function they do.
        velomira::test::FakeSensorHub ant;
        velomira::test::FakeSensorHub ble;
        WizardRun run;
        velomira::app::RunOptions options;
        options.windowed = true;
        options.hubs = {&ant, &ble};
        options.startupDialogs = dialogRunner(TermsAnswer::Accept);
        // Called while runApplication is still on the stack, so the reference to run stays valid
        // here and in the timer below. The callback only sets up the polling and returns; the
        // rider's steps happen later, from the event loop.
        options.mainWindowShown = [&run, rerun](velomira::maingui::MainWindow& window) {
            run.mainWindowShown = window.shellRoot() != nullptr;
            auto* general =
                qobject_cast<GeneralPaneBackend*>(window.shellRoot()->property("general").value<QObject*>());
            // This flag and the pointer below are shared because the timer's lambda outlives the
            // callback's stack frame. The flag tells the wizard that opened by itself from the one
            // requested through the General pane.
            auto asked = std::make_shared<bool>(false);
            // The wizard answered last. It may still be found on the next ticks while it closes,
            // and without this memory it would be answered twice. The QPointer turns null when
            // that wizard is deleted, so a new one at the same address still counts as new.
            auto answered = std::make_shared<QPointer<FirstRunWizardBackend>>();
            // The wizard's own loop runs this timer too.
            auto* poll = new QTimer(&window);
            // Each tick takes at most one step: answer a wizard not seen before, or wait while a
            // dialog is open, or ask for the wizard again, or quit. With rerun set the usual
            // course is finish, ask, cancel, quit; without it, finish and quit. If no wizard comes
            // up by itself, the first free tick goes straight to asking or quitting.
            QObject::connect(poll, &QTimer::timeout, &window, [&run, rerun, general, asked, answered, shown = &window] {
                // Exactly one open dialog on the overlay host means that the wizard sits over the
                // shell. A wizard with no entry there, or stacked with another dialog, leaves the
                // result false.
                const bool overShell = velomira::ridudegui::ShellOverlayHost::instance().openDialogCount() == 1;
                auto* wizard = shown->findChild<FirstRunWizardBackend*>();
                if (wizard && wizard != answered->data()) {
                    *answered = wizard;
                    if (*asked) {
                        run.wizardFromGeneralPane = overShell;
                        // Must be read before cancelWizard(), after which the setting may be
                        // completed again.
                        run.onboardingClearedWhileRerun = !velomira::config::VelomiraSettings().onboardingCompleted();
                        wizard->cancelWizard();
                    } else {
                        run.wizardAtStart = overShell;
                        wizard->finishWizard();
                    }
                    return;
                }
                // A wizard that has been answered may still be closing. Quitting or asking again
                // now would collide with the dialog that is still open, so the next tick tries
                // again.
                if (velomira::ridudegui::ShellOverlayHost::instance().openDialogCount() > 0)
                    return;
                // The flag is set before the request on purpose. The wizard runs its own loop
                // inside rerunSetupWizard(), and this timer fires there as well. Were the flag set
                // after the call, the requested wizard would be taken for the one at the start and
                // be finished instead of cancelled.
                if (rerun && !*asked && general) {
                    *asked = true;
                    general->rerunSetupWizard();
                    return;
                }
                // The setting is read just before the close request, so the result shows what was
                // recorded while the rider was still in the window. The timer keeps running, so
                // the request is made again on the next tick if the window is still there.
                run.onboardingCompleted = velomira::config::VelomiraSettings().onboardingCompleted();
                shown->quitGuard().handleShellCloseRequest();
            });
            poll->start(20);
        };
        // Blocks until the quit and takes ownership of the state, so the services are gone when it
        // returns. The QApplication is the one that QTEST_MAIN created; the cast relies on that.
        const int result = velomira::app::runApplication(*static_cast<QApplication*>(QCoreApplication::instance()),
                                                         std::move(state), std::move(options));
        // An unexpected result is only logged here, because the callers judge the run by the
        // fields they get back. The exit code itself is checked by the two tests that call
        // runApplication directly.
        if (result != 0)
            qWarning() << "run ended with" << result;
        return run;
    }

private slots:
    // Runs once before all tests. The service has to listen before its address is read, and the
    // address has to be in the environment before the first ApplicationState is made. If listen()
    // fails, QVERIFY leaves this function and QTest skips the tests.
    void initTestCase()
    {
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        m_service = std::make_unique<FakeWebService>();
        QVERIFY(m_service->listen());
        qputenv("VELOMIRA_API_URL", m_service->rootUrl().toUtf8());
        m_catalogue = std::make_unique<velomira::test::FakeRideCatalogue>(*m_service);
        // Stands in for the rider at every message box in the program, whichever part raises it.
        // Answers are taken in order from m_boxAnswers, so an unexpected extra box would use up
        // the answer meant for the next one; the tests that queue answers therefore compare
        // m_boxes as well.
        velomira::ui::setMessageBoxAutoAnswer([this](const velomira::ui::MessageBoxRequest& box) {
            m_boxes.append(box.title);
            // Keyed by title, so a second box with the same title replaces the mark of the first,
            // whereas m_boxes keeps both entries.
            m_boxIcons.insert(box.title, box.icon);
            return m_boxAnswers.isEmpty() ? -1 : m_boxAnswers.takeFirst();
        });
    }

    // The handler captures this test object, so it is taken out before the object is destroyed.
    void cleanupTestCase() { velomira::ui::setMessageBoxAutoAnswer({}); }

    // QTest calls this before each test function and again before each row of a data-driven one,
    // so no row sees the answers or settings of the row before. The settings are cleared first;
    // the addresses written after that have to be set anew each time.
    void init()
    {
        velomira::config::VelomiraSettings().clear();
        fixtures::configureControlFileKey();
        QSettings().setValue(QStringLiteral("webApi/staticFileHostUrl"), m_catalogue->staticFileHostUrl());
        // Nothing may leave this machine: the live server is a closed local port.
        QSettings().setValue(QStringLiteral("live/serverUrl"), QStringLiteral("ws://127.0.0.1:9/live"));
        // Undoes replies replaced by setBody, such as the 503 for the login, and empties the
        // request log. Tests that count requests, for example two logins, depend on starting from
        // zero.
        m_service->restoreAnswers();
        m_service->clearRequests();
        // Two rides, and several tests rely on it: the catalogue and the main window must both
        // arrive at a count of 2. The id 9101 and the name Lake come back in the tests that store
        // a saved ride.
        m_catalogue->setRides({{9101, QStringLiteral("Lake"), fixtures::sealedControlFile(), QStringLiteral("flat")},
                               {9102, QStringLiteral("Hill"), fixtures::sealedControlFile(), QStringLiteral("steep")}});
        m_dialogs.clear();
        m_boxes.clear();
        m_boxIcons.clear();
        // An answer left unused by one test would otherwise be given to the first box of the next.
        m_boxAnswers.clear();
    }

    void signedInRiderReachesTheMainWindowWithTheCatalogue()
    {
        auto state = makeState(true);
        StartupSequence sequence(*state);
        // The spies are connected before the sequence starts, since the first message may be sent
        // from within start().
        QSignalSpy messages(&sequence, &StartupSequence::messageChanged);
        QSignalSpy ready(&sequence, &StartupSequence::startupReady);
        QSignalSpy aborted(&sequence, &StartupSequence::startupAborted);
        runSequence(sequence, TermsAnswer::Accept);
        QVERIFY(ready.wait(15000));
        QCOMPARE(aborted.count(), 0);

        QStringList sent;
        for (const auto& message : messages)
            sent.append(message.at(0).toString());
        // Compares the whole list, so a repeated, missing or misplaced message fails as well as a
        // wrong text.
        QCOMPARE(sent, (QStringList{QStringLiteral("Checking Terms & Conditions"), QStringLiteral("Signing in…"),
                                    QStringLiteral("Verifying your account…"), QStringLiteral("Loading ride catalog…"),
                                    QStringLiteral("Ready"), QStringLiteral("Startup OK")}));
        // No "Log in" entry means that the saved credentials were enough to sign in.
        QCOMPARE(m_dialogs, QStringList{QStringLiteral("Terms & Conditions")});
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(velomira::config::VelomiraSettings().termsAndConditionsAcceptedDateTime().isValid());
        QVERIFY(state->accountHandler()->isAccountVerified());
        // The rides may still be coming in when startupReady is sent, so this polls for up to ten
        // seconds. The cast to size_t is there because QCOMPARE wants both sides to have the same
        // type.
        QTRY_COMPARE_WITH_TIMEOUT(state->rideManager()->webRides().size(), std::size_t(2), 10000);

        // A second start does not ask for the terms again.
        StartupSequence again(*state);
        // The second sequence runs on the same state and settings. Its runner would disagree with
        // the terms, so if the dialog came up after all, the start would not get to ready and the
        // wait below would fail, besides the entry in m_dialogs.
        QSignalSpy readyAgain(&again, &StartupSequence::startupReady);
        m_dialogs.clear();
        runSequence(again, TermsAnswer::Disagree);
        QVERIFY(readyAgain.wait(15000));
        QVERIFY(m_dialogs.isEmpty());
    }

    // The keyring answers only after the sign-in step began (it may first ask
    // the rider to unlock it): the step waits for it instead of asking the
    // rider to sign in again.
    void lateCredentialStoreIsWaitedFor()
    {
        // Points into the store owned by the state, so it may be used only while the state lives.
        velomira::config::MemoryCredentialStore* store = nullptr;
        auto state = makeState(true, &store);
        StartupSequence sequence(*state);
        QSignalSpy messages(&sequence, &StartupSequence::messageChanged);
        QSignalSpy ready(&sequence, &StartupSequence::startupReady);
        runSequence(sequence, TermsAnswer::Accept);
        // Waits until the sign-in step is the current one, which shows that the sequence got that
        // far with no answer from the store. Releasing the answers earlier would only test the
        // ordinary start.
        QTRY_VERIFY(!messages.isEmpty() && messages.last().at(0).toString() == QStringLiteral("Signing in…"));
        QCOMPARE(m_dialogs, QStringList{QStringLiteral("Terms & Conditions")});
        store->releaseAnswers();
        QVERIFY(ready.wait(15000));
        // Same list as before the release: the late answer was used and no "Log in" dialog was
        // opened in the meantime.
        QCOMPARE(m_dialogs, QStringList{QStringLiteral("Terms & Conditions")});
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(state->accountHandler()->isAccountVerified());
    }

    // Each row gives the rider's answer, the replies queued for the "Really disagree?" box, and
    // whether the start gets through. The enum travels as an int and is cast back in the test.
    void termsDialogOutcomes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("boxAnswers");
        QTest::addColumn<bool>("reachesReady");
        QTest::newRow("disagree confirmed") << int(TermsAnswer::Disagree) << QList<int>{1} << false;
        // The box returns -1, which does not confirm the disagreement, so the dialog itself stays
        // open. The runner then returns without accepting, which is the same as closing the
        // dialog, and the start is aborted all the same.
        QTest::newRow("disagree box closed keeps the dialog; closing it aborts") << int(TermsAnswer::Disagree)
                                                                               << QList<int>{-1} << false;
        QTest::newRow("reconsider, then accept") << int(TermsAnswer::ReconsiderThenAccept) << QList<int>{0} << true;
    }

    void termsDialogOutcomes()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, boxAnswers);
        QFETCH(bool, reachesReady);
        m_boxAnswers = boxAnswers;
        auto state = makeState(true);
        StartupSequence sequence(*state);
        QSignalSpy ready(&sequence, &StartupSequence::startupReady);
        QSignalSpy aborted(&sequence, &StartupSequence::startupAborted);
        runSequence(sequence, TermsAnswer(answer));
        // Waits only for the signal that this row expects. If the other one comes instead, the
        // wait runs into its 15 seconds and fails.
        QVERIFY(reachesReady ? ready.wait(15000) : aborted.wait(15000));
        QCOMPARE(m_boxes, QStringList{QStringLiteral("Really disagree?")});
        // The time of acceptance is stored only when the terms were accepted. An aborted start
        // must leave it invalid, or the next start would skip the question.
        QCOMPARE(velomira::config::VelomiraSettings().termsAndConditionsAcceptedDateTime().isValid(), reachesReady);
    }

    void noSavedRiderAsksToTryAgainAndAbortsOnNo()
    {
        // Traced through the run: the first sign-in dialog closes without a sign-in, the box is
        // answered Yes, the dialog opens a second time, and the second box is answered No, which
        // aborts. That gives two "Log in" dialogs and two boxes.
        m_boxAnswers = {velomira::ui::Yes, velomira::ui::No};
        auto state = makeState(false);
        StartupSequence sequence(*state);
        QSignalSpy aborted(&sequence, &StartupSequence::startupAborted);
        runSequence(sequence, TermsAnswer::Accept);
        QVERIFY(aborted.wait(15000));
        QCOMPARE(m_dialogs, (QStringList{QStringLiteral("Terms & Conditions"), QStringLiteral("Log in"),
                                         QStringLiteral("Log in")}));
        QCOMPARE(m_boxes, (QStringList{QStringLiteral("Authentication aborted"), QStringLiteral("Authentication aborted")}));
    }

    // The service cannot be reached: the rider may check again, or ride
    // offline with the rides on this computer; nothing is imported from the web.
    void unreachableServiceOffersRetryOrOffline()
    {
        // A 503 for the login is enough to be treated as a connection error; the fake service
        // itself keeps listening, so the requests can still be counted.
        m_service->setBody(QStringLiteral("login"), QByteArray("{}"), 503);
        // Ok asks for another check, Cancel goes on offline. The first failed login raises a box
        // answered Ok, the second login fails as well, and its box is answered Cancel: two logins
        // and two boxes in all.
        m_boxAnswers = {velomira::ui::Ok, velomira::ui::Cancel};
        auto state = makeState(true);
        StartupSequence sequence(*state);
        QSignalSpy messages(&sequence, &StartupSequence::messageChanged);
        QSignalSpy ready(&sequence, &StartupSequence::startupReady);
        QSignalSpy localRides(state->rideManager(), &velomira::util::RideManager::localRidesChanged);
        runSequence(sequence, TermsAnswer::Accept);
        QVERIFY(ready.wait(15000));
        QCOMPARE(m_boxes, (QStringList{QStringLiteral("Connection Error"), QStringLiteral("Connection Error")}));
        QCOMPARE(m_service->requests(QStringLiteral("login")).size(), 2);
        QCOMPARE(m_service->requests(QStringLiteral("requestWebRides")).size(), 0);
        for (const auto& message : messages)
            QVERIFY(message.at(0).toString() != QStringLiteral("Loading ride catalog…"));
        // The local rides may have been announced before startupReady. A bare wait() would miss
        // that and time out, so the count is looked at first.
        QVERIFY(localRides.count() > 0 || localRides.wait(5000));
    }

    // The whole run as the program makes it: splash, start-up, the main window
    // with every screen's back-end, then the rider's quit from the window.
    void quittingFromTheMainWindowEndsTheRunInReverseOrderWithResultZero()
    {
        // The order is taken from the state before it is moved into the run, and the observer is
        // set then too. The window uses the services, so it must be the first to go; after it the
        // services follow in the reverse of their creation.
        auto state = makeState(true);
        QStringList expected = state->creationOrder();
        std::reverse(expected.begin(), expected.end());
        expected.prepend(QStringLiteral("main window"));
        // Shared with the observer and the window's destroyed handler, which both append during
        // the teardown. Each holds its own reference, so the list exists for as long as either can
        // be called.
        auto events = std::make_shared<QStringList>();
        state->setTeardownObserver([events](const QString& name) { events->append(name); });
        velomira::test::FakeSensorHub ant;
        velomira::test::FakeSensorHub ble;
        // A plain pointer kept because the state is moved into runApplication. It is valid only
        // during the run and is used only in the window's callback.
        ApplicationState* services = state.get();
        QStringList missing;
        QString pickedRide;
        int pickedRideId = 0;
        QString rideStartName;
        QString workoutOnRideStart;
        QString flagHost;
        QString settingsPaneShown;
        QString summaryTitle;
        QStringList boxesShown;
        QJsonObject ratingSent;
        // The slug is what openPlan asks for further down, and the name "Steady" is what the
        // ride-start page has to show once the workout has been taken over.
        m_service->setBody(QStringLiteral("requestTrainingPlan"), QByteArray(R"({"plan": {"planID": 1,
            "slug": "demo-plan", "name": "Plan", "weeks": 1,
            "schedule": [{"week": 1, "sessions": [{"workoutID": 1, "role": 1}]}]},
            "workouts": [{"workoutID": 1, "name": "Steady", "durationSec": 600, "typeName": "Endurance",
                          "steps": [{"type": "steady", "durationSec": 600, "power": 0.7}]}]})"));

        velomira::app::RunOptions options;
        options.windowed = true;
        options.hubs = {&ant, &ble};
        options.startupDialogs = dialogRunner(TermsAnswer::Accept);
        // QVERIFY inside a lambda leaves only that lambda, so most findings are stored in the
        // locals above and compared after the run. A step that was never reached leaves its local
        // empty and fails there.
        options.mainWindowShown = [&](velomira::maingui::MainWindow& window) {
            QObject::connect(&window, &QObject::destroyed, [events] { events->append(QStringLiteral("main window")); });
            // What the window's root is handed as it is made.
            for (const char* name : {"statusModel", "home", "rideStart", "challenges", "webCatalog", "localCatalog",
                                     "catalogDetails", "queueBuilder", "training", "settingsHost", "rider", "general",
                                     "account", "videos", "trainer", "rideExperience", "integrations", "sensors"}) {
                // Collects the names that are absent or hold no object instead of stopping at the
                // first, so one failure lists all of them.
                if (!window.shellRoot() || !window.shellRoot()->property(name).value<QObject*>())
                    missing.append(QString::fromLatin1(name));
            }
            // Read while the run is going on, because the services behind it are taken down before
            // runApplication returns.
            flagHost = velomira::util::FlagProvider::instance().staticFileHost();
            QObject* web = window.shellRoot() ? window.shellRoot()->property("webCatalog").value<QObject*>() : nullptr;
            // Deferred with a zero timer so that the callback returns and the event loop runs
            // before the rider acts. The window's address and web are captured by value, since the
            // callback's own variables are gone by then; the rest refers to locals of the test,
            // which outlive the run.
            QTimer::singleShot(0, &window, [&, web, shown = &window] {
                // The rider quits whatever the checks below find.
                auto quit = qScopeGuard([shown] { shown->quitGuard().handleShellCloseRequest(); });
                // The guard above is set up before this first check. A failing QVERIFY returns
                // from the lambda, and without the guard nobody would close the window and
                // runApplication would not come back.
                QVERIFY(shown->shellRoot());
                QVERIFY(web);
                QTRY_COMPARE_WITH_TIMEOUT(web->property("sourceCount").toInt(), 2, 10000);
                // A ride picked on Home opens on the ride-start page.
                const velomira::model::RealLifeVideo ride = services->rideManager()->webRides().back();
                pickedRide = ride.name();
                pickedRideId = ride.id();
                // Emitted as the Home page would do it. The ride's name is read straight after, so
                // the handler has to run within the emit; a queued one would leave the old name.
                emit shown->homeBackend()->openRideRequested(ride);
                rideStartName = shown->rideDetails()->rideName();

                // A workout of a training plan waits for a road; the ride picked in
                // Rides takes it to the ride-start page, once.
                auto* training = qobject_cast<velomira::ridudegui::TrainingBackend*>(
                    shown->shellRoot()->property("training").value<QObject*>());
                QVERIFY(training);
                training->openPlan(QStringLiteral("demo-plan"));
                // Opening a plan sends a request, so the workout can be picked only when loading
                // has ended and the plan is really open.
                QTRY_VERIFY_WITH_TIMEOUT(!training->planLoading() && training->planOpen(), 10000);
                // Must come before a ride is selected: the workout is set aside here and handed
                // over by the next ride picked. The empty pendingTitle checked below shows that it
                // was used up and would not be attached to a second ride.
                QVERIFY(training->rideWorkout(QStringLiteral("w:1")));
                auto* details = qobject_cast<velomira::ridudegui::VideoDetailsBackend*>(
                    shown->shellRoot()->property("catalogDetails").value<QObject*>());
                QVERIFY(details);
                // The details page has to know its ride before selectRide() can pass it on.
                details->setRlv(ride);
                details->selectRide();
                workoutOnRideStart = shown->rideDetails()->workoutName();
                QVERIFY(training->pendingTitle().isEmpty());

                // The Training page's "set up your profile" opens Settings on the rider's pane.
                // Pages not shown yet are built in the background after the first frame.
                QTRY_VERIFY_WITH_TIMEOUT(shellObject(*shown, QStringLiteral("page:Settings"))
                                             && shellObject(*shown, QStringLiteral("page:Training")),
                                         10000);
                QObject* settingsPage = shellObject(*shown, QStringLiteral("page:Settings"));
                QObject* trainingPage = shellObject(*shown, QStringLiteral("page:Training"));
                // Fires the page's QML signal by name and fails if there is no such signal. The
                // call is direct within one thread, so the key of the Settings page can be read in
                // the next line.
                QVERIFY(QMetaObject::invokeMethod(trainingPage, "settingsRequested", Q_ARG(QString, QStringLiteral("rider"))));
                settingsPaneShown = settingsPage->property("currentKey").toString();

                // A finished queue shows its totals; the stars given go to the service.
                QTimer closer;
                // This timer is started before the queue is reported complete, because the summary
                // dialog may keep control in its own loop; the timer goes on firing there. On each
                // tick it looks through the top-level windows for the visible dialog by its title.
                closer.callOnTimeout([&summaryTitle] {
                    for (QWindow* dialog : QGuiApplication::topLevelWindows()) {
                        auto* view = qobject_cast<QQuickView*>(dialog);
                        if (!view || !view->isVisible() || view->title() != QStringLiteral("Queue complete"))
                            continue;
                        summaryTitle = view->title();
                        // The summary's back-end is reached through the root object's qsum
                        // property. Row 0 is the only ride handed over with the queue, and it gets
                        // 4 stars; the request checked at the end must carry this ride's id and
                        // the rating 4.
                        QObject* summary =
                            (view->rootObject() ? view->rootObject()->property("qsum").value<QObject*>() : nullptr);
                        if (summary)
                            QMetaObject::invokeMethod(summary, "setRating", Q_ARG(int, 0), Q_ARG(int, 4));
                        // Closing the dialog lets the queue's end carry on. If it stayed open, the
                        // steps after the emit might not be reached.
                        view->close();
                    }
                });
                closer.start(20);
                emit shown->rides().queueCompleted({2, 5000.0, 40.0, 900, 120.0}, {{ride.id(), ride.name(), false}});
                QTRY_VERIFY_WITH_TIMEOUT(!summaryTitle.isEmpty(), 10000);
                // Expects exactly one rating request. The front() below is valid only because this
                // check has passed.
                QTRY_COMPARE_WITH_TIMEOUT(m_service->requests(QStringLiteral("saveRating")).size(), 1, 10000);
                ratingSent = QJsonDocument::fromJson(m_service->requests(QStringLiteral("saveRating")).front().body).object();

                // Integrations: a disconnect is asked first (the box answers no), a refused one is told.
                auto* integrations = qobject_cast<IntegrationsPaneBackend*>(
                    shown->shellRoot()->property("integrations").value<QObject*>());
                QVERIFY(integrations);
                // No answers are queued in this test, so the question gets -1 and the account is
                // not disconnected. Only the titles of this box and the next matter, and they are
                // copied before the rider quits.
                emit integrations->requestIntervalsIcuDisconnectConfirm();
                emit integrations->disconnectFailed(QStringLiteral("Strava"), QStringLiteral("refused"));
                boxesShown = m_boxes;
            });
        };
        const int result =
            velomira::app::runApplication(*static_cast<QApplication*>(QCoreApplication::instance()), std::move(state),
                                          std::move(options));
        QCOMPARE(result, 0);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
        QVERIFY(!pickedRide.isEmpty());
        QCOMPARE(rideStartName, pickedRide);
        QCOMPARE(workoutOnRideStart, QStringLiteral("Steady"));
        QCOMPARE(settingsPaneShown, QStringLiteral("rider"));
        QCOMPARE(summaryTitle, QStringLiteral("Queue complete"));
        QCOMPARE(ratingSent.value(QStringLiteral("rideID")).toInt(), pickedRideId);
        QCOMPARE(ratingSent.value(QStringLiteral("rideRating")).toInt(), 4);
        QVERIFY2(boxesShown.contains(QStringLiteral("Disconnect from Intervals.icu")), qPrintable(boxesShown.join(u',')));
        QVERIFY2(boxesShown.contains(QStringLiteral("Could not disconnect Strava")), qPrintable(boxesShown.join(u',')));
        // Country flags come from the service's file host, never a built-in one.
        QVERIFY(!flagHost.isEmpty());
        // The flag host is compared as a prefix, because the catalogue's address may go on with a
        // path. The emptiness check before it is needed, since each string starts with an empty
        // one.
        QVERIFY(m_catalogue->staticFileHostUrl().startsWith(flagHost));
        QCOMPARE(*events, expected);
    }

    // The rider closes the window as the window system asks: it is off the
    // screen once that close is handled, before anything else is processed,
    // and stays off while the window and the services are taken down; the
    // run ends with 0.
    void closingTakesTheWindowOffTheScreenAtOnce()
    {
        auto state = makeState(true);
        velomira::test::FakeSensorHub ant;
        velomira::test::FakeSensorHub ble;
        QPointer<QQuickWindow> shell;
        // These are optional so that a moment that was never reached stays apart from one at which
        // the window was hidden. A plain false would let the checks after the close pass without
        // any close.
        std::optional<bool> visibleBeforeClose;
        std::optional<bool> visibleAfterClose;
        std::optional<bool> visibleAtQuit;
        auto visibleAtTeardown = std::make_shared<QList<bool>>();
        // The QPointer becomes null when the shell is deleted, so a destroyed window counts as off
        // the screen and is not touched.
        const auto onScreen = [&shell] { return shell && shell->isVisible(); };
        state->setTeardownObserver(
            [visibleAtTeardown, onScreen](const QString&) { visibleAtTeardown->append(onScreen()); });
        // Before the run's own handler, which takes the window down.
        QObject quitWatch;
        // Qt calls slots in the order they were connected, so connecting before runApplication
        // puts this reading first. The local quitWatch is the context object: when the test ends
        // the connection goes with it, and later quits do not reach the dead locals.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &quitWatch, [&] { visibleAtQuit = onScreen(); });
        QElapsedTimer clock;
        qint64 closedAfterMs = -1;
        velomira::app::RunOptions options;
        options.windowed = true;
        options.hubs = {&ant, &ble};
        options.startupDialogs = dialogRunner(TermsAnswer::Accept);
        options.mainWindowShown = [&](velomira::maingui::MainWindow& window) {
            shell = qobject_cast<QQuickWindow*>(window.shellRoot());
            // Once the window stands and has drawn, as the rider sees it.
            QTimer::singleShot(0, &window, [&] {
                if (!shell)
                    return;
                // Closing a window that was never on the screen would prove nothing, so this waits
                // up to ten seconds for a first frame. The check of visibleBeforeClose confirms
                // that it was visible.
                if (!shell->isExposed())
                    QSignalSpy(shell.data(), &QQuickWindow::frameSwapped).wait(10000);
                visibleBeforeClose = onScreen();
                clock.start();
                // No events are processed between this call and the reading of visibleAfterClose,
                // so the window has to be hidden by the close handling itself and not by something
                // queued behind it.
                shell->close();
                closedAfterMs = clock.elapsed();
                visibleAfterClose = onScreen();
            });
        };
        const int result = velomira::app::runApplication(*static_cast<QApplication*>(QCoreApplication::instance()),
                                                         std::move(state), std::move(options));
        qInfo() << "the close was handled in" << closedAfterMs << "ms";
        QCOMPARE(result, 0);
        QCOMPARE(visibleBeforeClose, std::optional<bool>(true));
        QCOMPARE(visibleAfterClose, std::optional<bool>(false));
        QCOMPARE(visibleAtQuit, std::optional<bool>(false));
        // Needed for the next check to mean anything: an empty list contains no true either.
        QVERIFY(!visibleAtTeardown->isEmpty());
        QVERIFY(!visibleAtTeardown->contains(true));
    }

    // Both runs belong to one test function, so init() does not clear the settings between them.
    // What the first run records as completed is what keeps the wizard from opening by itself in
    // the second.
    void firstRunPassesThroughTheWizardIntoTheMainWindowOnce()
    {
        velomira::config::VelomiraSettings().setOnboardingCompleted(false);
        const WizardRun first = runUntilMainWindow(false);
        QVERIFY(first.mainWindowShown);
        QVERIFY(first.wizardAtStart);
        QVERIFY(first.onboardingCompleted);

        // The next start goes straight to the window; the General pane opens the wizard again.
        const WizardRun second = runUntilMainWindow(true);
        QVERIFY(second.mainWindowShown);
        QVERIFY(!second.wizardAtStart);
        QVERIFY(second.wizardFromGeneralPane);
        QVERIFY(second.onboardingClearedWhileRerun);
        // The second wizard was cancelled, not finished. Onboarding has to count as completed
        // again all the same, or the next start would open the wizard once more.
        QVERIFY(second.onboardingCompleted);
    }

    // A pipe where the sign-in file belongs and a settings file with a weight
    // that cannot be right: the start neither hangs nor keeps quiet; the
    // rider is told of each once the window stands, once.
    void damagedFilesAreToldOnceTheWindowStands()
    {
        // The folder must exist before mkfifo can make the pipe in it. Opening a pipe for reading
        // normally blocks until something opens it for writing, which is how such a file could
        // bring the whole start to a halt.
        const QString credentialFile = m_environment->filePath(QStringLiteral("profile/credentials.json"));
        QVERIFY(QDir().mkpath(QFileInfo(credentialFile).absolutePath()));
        QVERIFY(::mkfifo(QFile::encodeName(credentialFile).constData(), 0600) == 0);
        // Should the open of the pipe ever wait again, this lets it go so that the run ends (and fails).
        QSemaphore ended;
        // Written by the rescue thread and read by the test after the run, hence atomic.
        std::atomic<bool> rescued = false;
        std::unique_ptr<QThread> rescue(QThread::create([&ended, &rescued, credentialFile] {
            // Gives the run 60 seconds. If the test ends in time, the semaphore is released and
            // the thread leaves without touching the pipe.
            if (ended.tryAcquire(1, 60000))
                return;
            rescued = true;
            // Opening the writing end frees a reader that is stuck in its own open, and closing it
            // gives that reader the end of the file. With O_NONBLOCK the call fails at once if
            // nobody is reading, so the rescue thread cannot hang in turn.
            const int writer = ::open(QFile::encodeName(credentialFile).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }));
        rescue->start();
        // Declared after the thread object, so on any way out it runs first. A QThread must not be
        // destroyed while it still runs, so the thread is woken and waited for here.
        const auto stopRescue = qScopeGuard([&] {
            ended.release();
            rescue->wait();
        });
        // The damage is written and synced to the file before the start-up check is called, so
        // that the check finds it. That call does what the program does early in its start, and
        // the box shown later is based on what it noted.
        QSettings().setValue(QStringLiteral("userProfiles/someone%40example.com/user.weight"), 7600);
        QSettings().sync();
        velomira::config::VelomiraSettings::noteStoreStateAtStartup();

        velomira::config::VelomiraSettings().setOnboardingCompleted(false);
        const WizardRun run = runUntilMainWindow(false, makeState(true, nullptr, credentialFile));
        QVERIFY(run.mainWindowShown);
        QVERIFY2(!rescued, "the start waited on the pipe");
        // The whole list in order: the settings first, then the sign-in, each once and with
        // nothing else in between.
        QCOMPARE(m_boxes, (QStringList{QStringLiteral("Your settings file was damaged"),
                                       QStringLiteral("Your saved sign-in could not be used")}));
        // Failures, told with the warning's mark.
        QCOMPARE(m_boxIcons.value(QStringLiteral("Your settings file was damaged")), int(velomira::ui::Warning));
        QCOMPARE(m_boxIcons.value(QStringLiteral("Your saved sign-in could not be used")), int(velomira::ui::Warning));
        // The pipe must not be left behind. Either nothing is there any more or an ordinary file
        // has taken its place; isFile() is false for a pipe.
        QVERIFY(!QFileInfo(credentialFile).exists() || QFileInfo(credentialFile).isFile());

        m_boxes.clear();
        // A second start with the same file path and the check made afresh. Empty boxes show that
        // the first run mended or set aside both files, so the rider is not told again.
        velomira::config::VelomiraSettings::noteStoreStateAtStartup();
        const WizardRun again = runUntilMainWindow(false, makeState(true, nullptr, credentialFile));
        QVERIFY(again.mainWindowShown);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u',')));
    }

    // The notice says all went back only when all did, and names only what the check named.
    void damagedSettingsTextSaysOnlyWhatIsKnown_data()
    {
        QTest::addColumn<bool>("allReset");
        QTest::addColumn<QStringList>("reset");
        QTest::addColumn<QString>("said");
        // allReset decides before the list does: the second row names a setting and still expects
        // only the sentence about all of them. The list is used when allReset is false, and if it
        // is empty too, the text stays vague.
        QTest::newRow("all reset") << true << QStringList() << "All your settings went back to their defaults.";
        QTest::newRow("all reset, some named")
            << true << QStringList{"your weight"} << "All your settings went back to their defaults.";
        QTest::newRow("some named") << false << QStringList{"your weight", "the setting on line 7 of the file"}
                                    << "These settings went back to their defaults: your weight, the setting on "
                                       "line 7 of the file.";
        QTest::newRow("none named") << false << QStringList()
                                    << "Some of your settings may have gone back to their defaults.";
    }

    void damagedSettingsTextSaysOnlyWhatIsKnown()
    {
        QFETCH(bool, allReset);
        QFETCH(QStringList, reset);
        QFETCH(QString, said);
        velomira::config::SettingsFileReport report;
        report.copy = QStringLiteral("/home/rider/.config/Velomira.conf.damaged-1");
        report.allReset = allReset;
        report.reset = reset;
        const QString text = ApplicationState::damagedSettingsText(report);
        QVERIFY2(text.contains(said), qPrintable(text));
        // The notice has to name the kept copy in each case, so that the rider can find the old
        // file.
        QVERIFY2(text.contains(report.copy), qPrintable(text));
        // Compared in both directions: the sentence must be there when all was reset and must be
        // missing when it was not.
        QCOMPARE(text.contains(QStringLiteral("All your settings")), allReset);
    }

    // A data folder that takes no new files: the start goes on, and the rider
    // is told that rides cannot be kept there, as of settings that cannot be.
    void readOnlyDataFolderIsToldOnceTheWindowStands()
    {
        const QString data = m_environment->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        // Optional so that the folder can be made writable again in the middle of the test by
        // reset(). On an early return its destructor does the same.
        std::optional<velomira::test::UnwritableFolder> unwritable(data);
        // Permission bits do not stop every user, root for one. If the folder still takes files,
        // the test would prove nothing, so it is skipped.
        if (!unwritable->holds())
            QSKIP("this folder cannot be made read-only here");
        velomira::config::VelomiraSettings().setOnboardingCompleted(false);
        const WizardRun run = runUntilMainWindow(false);
        QVERIFY(run.mainWindowShown);
        // Counts this one title instead of comparing the whole list, because a folder that takes
        // no files may lead to other notices too.
        QCOMPARE(m_boxes.count(QStringLiteral("Your rides cannot be saved")), 1);
        QCOMPARE(m_boxIcons.value(QStringLiteral("Your rides cannot be saved")), int(velomira::ui::Warning));

        unwritable.reset();
        m_boxes.clear();
        const WizardRun again = runUntilMainWindow(false);
        QVERIFY(again.mainWindowShown);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u',')));
    }

    // A ride saved in an earlier run whose store had failed: this start
    // stores it from its copy, writes its ride file and tells the rider,
    // once the window stands; nothing of it is left to recover.
    void savedRideNotStoredBeforeIsStoredAtTheStart()
    {
        const QString copies = m_environment->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(copies));
        // The ride file, the copy and the note below all use this one start time, given in UTC so
        // that the local time zone plays no part.
        const QDateTime started(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
        velomira::model::ActivityFile ride(QStringLiteral("Lake"), QStringLiteral("Full"), started, true);
        // Samples at the seconds 0 to 29, so there are 30 of them but the ride lasts 29 seconds.
        // That is the duration the query at the end looks for.
        for (int second = 0; second < 30; ++second)
            ride.addSample(velomira::model::ActivitySample::builder(std::chrono::seconds(second))
                               .distance(second * 10.0)
                               .speed(10.0)
                               .power(200)
                               .type(velomira::model::ActivitySample::RIDE)
                               .build());
        QFile copy(copies + QStringLiteral("/activity-autosave-20240305-070810.dat"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(velomira::ride::ActivityAutoSaveManager::fileBytes(ride));
        copy.close();
        // The note says to which ride, course and rider the copy belongs. It is written after the
        // copy is complete and closed, and an empty return value means that it could not be
        // written.
        velomira::ride::RideToStore noted;
        noted.rideName = QStringLiteral("Lake");
        noted.rideId = 9101;
        noted.rideFileType = velomira::model::RealLifeVideoFileType::WEB;
        noted.courseName = QStringLiteral("Full");
        noted.courseType = velomira::model::Course::COMPLETE_DISTANCE;
        noted.courseEnd = 300;
        noted.riderName = QStringLiteral("Anna");
        noted.riderWeight = 70;
        noted.startTime = started;
        QVERIFY(!velomira::ride::writeRideToStore(copies, noted).isEmpty());

        // Closes the connection left over from earlier tests, so that this run opens the database
        // itself, as a new start of the program would.
        velomira::util::DatabaseManager::globalShutdownDatabase();
        velomira::config::VelomiraSettings().setOnboardingCompleted(true);
        const WizardRun run = runUntilMainWindow(false, makeState(true));
        QVERIFY(run.mainWindowShown);
        QCOMPARE(m_boxes.count(QStringLiteral("Your saved ride is stored")), 1);
        // Good news: the information's mark.
        QCOMPARE(m_boxIcons.value(QStringLiteral("Your saved ride is stored")), int(velomira::ui::Information));
        {
            // A connection of its own, so the one used by the program is left alone. The inner
            // block ends the life of the query and the handle before removeDatabase(), which must
            // not be called while either is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               + QStringLiteral("/Velomira/velomira.db"));
            QVERIFY(db.open());
            QSqlQuery stored(db);
            QVERIFY(stored.exec(QStringLiteral("SELECT count(*) FROM activity a JOIN ride r ON r.id = a.ride_id "
                                               "WHERE r.name = 'Lake' AND a.ride_duration_seconds = 29")));
            QVERIFY(stored.next());
            QCOMPARE(stored.value(0).toInt(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        // Both the note and the copy have to be gone. If either stayed, the next start would try
        // to store the same ride again.
        QVERIFY(velomira::ride::rideToStoreNotes(copies).isEmpty());
        QVERIFY(velomira::ride::autoSaveCopiesIn(copies).isEmpty());
        // The next starts find a history without it.
        velomira::util::DatabaseManager::globalShutdownDatabase();
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                      + QStringLiteral("/Velomira/velomira.db"));
    }

    // A saved ride the history refuses for a reason room does not mend, and
    // one whose ride carries the id of another stored ride: the start tells
    // each once, in words that fit (not to make room, not as an interrupted
    // ride), keeps nothing of it waiting, and the next start says nothing.
    void savedRideTheHistoryRefusesIsToldOnce_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("told");
        QTest::newRow("its ride's id held by another ride") << "id of another ride"
                                                            << "Your saved ride is stored";
        QTest::newRow("refused by the history") << "refused"
                                                << "A saved ride is kept as a ride file";
    }

    void savedRideTheHistoryRefusesIsToldOnce()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, told);
        const QString copies = m_environment->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(copies));
        const QDateTime started(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
        // Leaves two copies of the same ride, with 30 and 20 samples, in files ending in 070830
        // and 070820. Both have the same start time, and the check for leftover copies at the end
        // covers the two of them. Each file is closed, and so written out, when its turn of the
        // loop ends.
        for (const int seconds : {30, 20}) {
            velomira::model::ActivityFile ride(QStringLiteral("Lake"), QStringLiteral("Full"), started, true);
            for (int second = 0; second < seconds; ++second)
                ride.addSample(velomira::model::ActivitySample::builder(std::chrono::seconds(second))
                                   .distance(second * 10.0)
                                   .speed(10.0)
                                   .power(200)
                                   .type(velomira::model::ActivitySample::RIDE)
                                   .build());
            QFile copy(copies + QStringLiteral("/activity-autosave-20240305-0708%1.dat").arg(seconds));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(velomira::ride::ActivityAutoSaveManager::fileBytes(ride));
        }
        velomira::ride::RideToStore noted;
        noted.rideName = QStringLiteral("Lake");
        // The refused row uses the catalogue's own ride 9101. The other row uses the id that is
        // given to the ride named Other below, so that two different rides lay claim to one id.
        noted.rideId = refusal == "refused" ? 9101 : 2147483647;
        noted.rideFileType = refusal == "refused" ? velomira::model::RealLifeVideoFileType::WEB
                                                  : velomira::model::RealLifeVideoFileType::UNKNOWN;
        noted.courseName = QStringLiteral("Full");
        noted.riderName = QStringLiteral("Anna");
        noted.riderWeight = 70;
        noted.startTime = started;
        QVERIFY(!velomira::ride::writeRideToStore(copies, noted).isEmpty());
        const QString databasePath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                     + QStringLiteral("/Velomira/velomira.db");
        // Set up before the database is prepared, so that it is removed on each way out. The
        // trigger is stored in the file and would otherwise refuse the activities of the tests
        // that follow. The connection is shut down first, as the file should not be deleted while
        // open.
        const auto removeDatabase = qScopeGuard([databasePath] {
            velomira::util::DatabaseManager::globalShutdownDatabase();
            QFile::remove(databasePath);
        });
        velomira::util::DatabaseManager::globalShutdownDatabase();
        {
            QVERIFY(QDir().mkpath(QFileInfo(databasePath).absolutePath()));
            // Creating the manager first gives the new file its tables; the trigger needs the
            // activity table to exist.
            velomira::util::DatabaseManager manager(databasePath);
            if (refusal == "refused") {
                // RAISE(ABORT) makes each insert into activity fail with an SQL error. The failure
                // has nothing to do with disk space or a lock, so trying again later would not
                // help.
                QVERIFY(QSqlQuery(manager.db())
                            .exec(QStringLiteral("CREATE TRIGGER refuse_lake BEFORE INSERT ON activity BEGIN "
                                                 "SELECT RAISE(ABORT, 'this ride is refused'); END")));
            } else {
                velomira::ride::ActivityDatabase database(manager);
                // A ride from the day before under the same id, saved through the regular path.
                // The start then has to store Lake although its id already belongs to Other.
                velomira::model::ActivityFile other(QStringLiteral("Other"), QString(), started.addDays(-1), true);
                other.addSample(velomira::model::ActivitySample::builder(std::chrono::seconds(0)).build());
                other.addSample(velomira::model::ActivitySample::builder(std::chrono::seconds(5)).distance(50).build());
                const velomira::model::RealLifeVideoDetails details(
                    2147483647, QString(), QStringLiteral("Other"), QString(), QString(), QDate(), QUrl(), 0, 0, false,
                    0, 0.0f, false, false, velomira::model::RealLifeVideoFileType::WEB, QUrl(), false,
                    velomira::model::RideType::ROAD, 0.0);
                QVERIFY(database
                            .saveActivity(velomira::model::RealLifeVideo(details, {}, {}, {},
                                                                         velomira::model::Profile(), {}, {}, {}),
                                          velomira::model::Course(), other, QString(),
                                          velomira::model::ActivityMetaData(), 7, QStringLiteral("Anna"), 70)
                            .id()
                        > 0);
            }
        }
        // Closes what the preparation opened, so the start below opens the prepared file anew,
        // trigger or ride included.
        velomira::util::DatabaseManager::globalShutdownDatabase();

        velomira::config::VelomiraSettings().setOnboardingCompleted(true);
        const WizardRun run = runUntilMainWindow(false, makeState(true));
        QVERIFY(run.mainWindowShown);
        // The complete list must be this one title. A second notice, such as one about making room
        // or about an interrupted ride, would fail here.
        QVERIFY2(m_boxes == QStringList{told}, qPrintable(m_boxes.join(u',')));
        QVERIFY(velomira::ride::rideToStoreNotes(copies).isEmpty());
        QVERIFY(velomira::ride::autoSaveCopiesIn(copies).isEmpty());

        m_boxes.clear();
        velomira::util::DatabaseManager::globalShutdownDatabase();
        const WizardRun again = runUntilMainWindow(false, makeState(true));
        QVERIFY(again.mainWindowShown);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u',')));
    }

    // The activity database held by another program at the start: the
    // start goes on without it and keeps trying, a ride saved meanwhile waits
    // for it (told, whoever owns the save) and is stored once it answers.
    void activityDatabaseHeldAtTheStartIsOpenedOnceItAnswers()
    {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velomira");
        QVERIFY(QDir().mkpath(folder));
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("another program"));
            other.setDatabaseName(folder + QStringLiteral("/velomira.db"));
            QVERIFY(other.open());
            // From here until the rollback this connection holds the exclusive lock, so the
            // program can neither set up the database nor write to it.
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        // Called in the middle of the test and once more by the scope guard. The first line makes
        // the second call do nothing, and after an early failure the guard's call is the one that
        // frees the lock. The handle lives in an inner block because removeDatabase() needs it
        // gone.
        const auto release = [] {
            if (!QSqlDatabase::contains(QStringLiteral("another program")))
                return;
            {
                QSqlDatabase other = QSqlDatabase::database(QStringLiteral("another program"));
                QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("another program"));
        };
        const auto released = qScopeGuard(release);
        // The connection of the starts before is forgotten, as at a program's start.
        velomira::util::DatabaseManager::globalShutdownDatabase();
        // Made while the lock is held, so the state has to come up without its activity database
        // and report that it is waiting.
        auto state = makeState(true);
        QVERIFY(state->activityDatabaseWaiting());
        QSignalSpy told(state.get(), &ApplicationState::rideStorageChanged);

        velomira::model::ActivityFile ride(QStringLiteral("Lake"), QStringLiteral("Full"),
                                           QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC), true);
        for (int second = 0; second < 30; ++second)
            ride.addSample(velomira::model::ActivitySample::builder(std::chrono::seconds(second))
                               .distance(second * 10.0)
                               .speed(10.0)
                               .power(200)
                               .build());
        const velomira::model::RealLifeVideo lake(
            velomira::model::RealLifeVideoDetails(9101, "control.vmrt", QStringLiteral("Lake"), "", "", QDate(), QUrl(),
                                                  0, 0, false, 0, 0.0f, false, false,
                                                  velomira::model::RealLifeVideoFileType::WEB, QUrl(), false,
                                                  velomira::model::RideType::ROAD, 25.0),
            {}, {}, {}, velomira::model::Profile(), {}, {}, {});
        const velomira::model::Course full =
            velomira::model::Course::createCompleteDistanceCourse(QStringLiteral("Full"), 300);
        {
            std::unique_ptr<velomira::util::RideSaver> saver = state->createActivitySaver();
            // A short interval, so that many attempts go by in little time and the check below
            // need not wait long.
            saver->setStoreRetryInterval(10);
            saver->saveRide(ride, velomira::model::RideStartModel::forSimModeRide(lake, full, {}, false, 0, false),
                            velomira::model::ActivityMetaData());
            QTRY_COMPARE(state->ridesWaitingForStorage(), 1);
            QVERIFY(told.count() >= 1);
            // More than 15 failed attempts without giving up: the ride is still waiting and so is
            // the database. This keeps a limit on retries from slipping in unnoticed.
            QTRY_VERIFY(saver->storeAttempts() > 15);
            QVERIFY(state->activityDatabaseWaiting());

            release();
            QTRY_VERIFY_WITH_TIMEOUT(!state->activityDatabaseWaiting(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(state->ridesWaitingForStorage(), 0, 10000);
            // A locked database counts as a delay, not as a failure of the save.
            QVERIFY(!saver->storeFailed());
        }
        // Uses the program's own connection by its name. The false keeps Qt from opening it if it
        // is closed, so a connection that was never opened makes the query fail instead of being
        // opened by the test.
        QSqlQuery stored(QSqlDatabase::database(QStringLiteral("VMRA_DB"), false));
        QVERIFY(stored.exec(QStringLiteral("SELECT a.start_time FROM activity a JOIN ride r ON r.id = a.ride_id "
                                           "WHERE r.name = 'Lake'")));
        QVERIFY(stored.next());
        // The start time must survive the way into the database and back. The check after it
        // allows no second row, so the many attempts stored the ride just once.
        QCOMPARE(QDateTime::fromString(stored.value(0).toString(), Qt::ISODateWithMs), ride.startTime());
        QVERIFY(!stored.next());
        // Lets go of the query before the connection under it is closed. After that the order is
        // state, shared connection, file: each step needs the one before it to have ended.
        stored = QSqlQuery();
        state.reset();
        velomira::util::DatabaseManager::globalShutdownDatabase();
        QFile::remove(folder + QStringLiteral("/velomira.db"));
    }

    void servicesAreTornDownInReverseOrderOfCreation()
    {
        auto state = makeState(true);
        const QStringList created = state->creationOrder();
        // Keeps the comparison at the end from passing on a nearly empty list. The two checks
        // below pin pairs whose order matters: the settings before the account handler, and the
        // importer before the ride manager.
        QVERIFY(created.size() > 20);
        QVERIFY(created.indexOf(QStringLiteral("settings")) < created.indexOf(QStringLiteral("account handler")));
        QVERIFY(created.indexOf(QStringLiteral("web ride importer")) < created.indexOf(QStringLiteral("ride manager")));
        auto destroyed = std::make_shared<QStringList>();
        // The observer holds its own reference to the list because it is called while the state is
        // being destroyed. The expected order comes from the copy in created, as the state can no
        // longer be asked after reset().
        state->setTeardownObserver([destroyed](const QString& name) { destroyed->append(name); });
        state.reset();
        QStringList expected = created;
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(*destroyed, expected);
    }
};

// Supplies main() and the QApplication that the runs cast to. The moc file is included because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
