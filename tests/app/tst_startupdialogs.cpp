// The back-ends of the terms and sign-in dialogs, without QML.
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/usersimulationsettings.h"
#include "config/velomirasettings.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/setup/logindialogbackend.h"
#include "ridudegui/setup/termsandconditionsdialogbackend.h"
#include "tests/support/fakehttpserver.h"
#include "tests/support/imagefixtures.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using velomira::config::FullUserProfile;
using velomira::config::GoogleUserProfile;
using velomira::config::SavedUserProfile;
using velomira::network::VelomiraAccountHandler;
using velomira::ridudegui::LoginDialogBackend;
using velomira::ridudegui::TermsAndConditionsDialogBackend;
using velomira::test::FakeHttpResponse;
using velomira::test::FakeHttpServer;

// The tests drive each back-end through its public calls and check its properties and signals. For
// sign-in, no account service takes part: a test emits the account handler's own signals, and the
// back-end built on that handler reacts as it would to a real login. Each test builds its own
// back-end, while the handler and the objects below it are made afresh by init().
class TestStartupDialogs : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    // Declared in order of dependence: the client uses the settings, and the handler uses the
    // client, the profiles and the settings.
    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    std::unique_ptr<velomira::config::MemoryCredentialStore> m_credentials;
    std::unique_ptr<velomira::config::ProfileSettings> m_profiles;
    std::unique_ptr<velomira::network::VelomiraApiClient> m_client;
    std::unique_ptr<VelomiraAccountHandler> m_handler;
    // Addresses the handler asked to open, in order; its size tells how many browser flows were
    // started.
    QList<QUrl> m_browserOpened;

    // 4 by 4 pixels, while the served pictures are 8 by 8, so the size alone shows which one is
    // stored.
    static QImage oldPicture() { return QImage::fromData(velomira::test::pngBytes(4, 4, Qt::blue)); }

    // A signed-in rider with a picture saved before.
    void signInRiderWithOldPicture()
    {
        // Only the saved half of the profile is replaced; the API half is carried over from the
        // handler's current profile.
        const SavedUserProfile saved(QStringLiteral("rider@velomira.test"), QStringLiteral("sub-1"), QString(),
                                     oldPicture(), velomira::config::UserSimulationSettings());
        m_handler->replaceUserProfile(FullUserProfile(m_handler->userProfile().apiUserProfile(), saved));
    }

    // The account handler reports a Google identity and a completed login.
    void completeGoogleLogin(LoginDialogBackend& backend, const QUrl& picture)
    {
        // The signals reach the back-end through the handler it was built on, so it must have been
        // constructed before this call.
        Q_UNUSED(backend)
        emit m_handler->googleSignInOAuthSucceeded(
            GoogleUserProfile(QStringLiteral("rider@velomira.test"), QStringLiteral("sub-1"), picture));
        emit m_handler->userLoginCompleted(m_handler->userProfile());
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // profile or browser list of another.
    void init()
    {
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
        m_credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        m_profiles = std::make_unique<velomira::config::ProfileSettings>(*m_credentials);
        // The client is built before the handler but asks for its profile, so the callback looks
        // m_handler up at each call and falls back to an empty profile. That one is static because
        // a reference to it is returned.
        m_client = std::make_unique<velomira::network::VelomiraApiClient>(
            false, *m_settings, [this]() -> const FullUserProfile& {
                static const FullUserProfile none;
                return m_handler ? m_handler->userProfile() : none;
            });
        m_handler = std::make_unique<VelomiraAccountHandler>(*m_client, *m_profiles, *m_settings);
        m_browserOpened.clear();
        // Stands in for the browser: the address is recorded and nothing is opened.
        m_handler->setGoogleBrowserOpener([this](const QUrl& url) {
            m_browserOpened.append(url);
            return true;
        });
    }

    void cleanup()
    {
        // Reverse order of init(), so that nothing outlives what it refers to. reset() clears
        // m_handler before it deletes the object, so the client's callback would give the empty
        // profile from then on.
        m_handler.reset();
        m_client.reset();
        m_profiles.reset();
        m_credentials.reset();
        m_settings.reset();
    }

    void termsOutcomes_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("viaReject");
        // The answer to the "do you really disagree" question; read only in rows with viaReject
        // set.
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("closes");
        QTest::newRow("agreed and accepted") << true << false << false << true << 1;
        QTest::newRow("accept without agreeing does nothing") << false << false << false << false << 0;
        QTest::newRow("reject confirmed") << true << true << true << false << 1;
        QTest::newRow("reject reconsidered") << true << true << false << false << 0;
    }

    void termsOutcomes()
    {
        QFETCH(bool, agree);
        QFETCH(bool, viaReject);
        QFETCH(bool, confirmed);
        QFETCH(bool, accepted);
        QFETCH(int, closes);
        TermsAndConditionsDialogBackend backend;
        QSignalSpy close(&backend, &TermsAndConditionsDialogBackend::shouldClose);
        QSignalSpy acceptedChanged(&backend, &TermsAndConditionsDialogBackend::acceptedChanged);
        QSignalSpy asked(&backend, &TermsAndConditionsDialogBackend::confirmDisagreeRequested);
        backend.setAgreed(agree);
        if (viaReject) {
            // Rejecting only asks for confirmation. The dialog closes once the answer comes in
            // through confirmDisagreeResult(), and only if it is true.
            backend.requestReject();
            QCOMPARE(asked.count(), 1);
            backend.confirmDisagreeResult(confirmed);
            QCOMPARE(backend.agreed(), agree);
        } else {
            backend.accept();
        }
        QCOMPARE(backend.accepted(), accepted);
        // Rejecting leaves accepted at false, where it began, so no change is signalled even
        // though the dialog closes.
        QCOMPARE(acceptedChanged.count(), accepted ? 1 : 0);
        QCOMPARE(close.count(), closes);
    }

    void termsTextLoadsOnceWithFallback()
    {
        TermsAndConditionsDialogBackend shipped;
        QVERIFY(shipped.termsHtml().contains(QStringLiteral("Terms")));
        QVERIFY(!shipped.termsHtml().startsWith(QChar(0xFEFF)));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("terms.html"));
        TermsAndConditionsDialogBackend missing;
        // The file does not exist yet, so the first read gives the fallback text. The file is then
        // written, and the second read must still give the fallback: the text is settled by the
        // first read.
        missing.setTermsResource(path);
        QCOMPARE(missing.termsHtml(), QStringLiteral("<html><body><p>Terms could not be loaded.</p></body></html>"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>late</p>");
        file.close();
        QVERIFY(missing.termsHtml().contains(QStringLiteral("could not be loaded")));
    }

    // A browser flow left from a timed-out attempt must not block the next
    // one, or "try again" would do nothing.
    void timedOutAttemptIsAbortedBeforeANewOne()
    {
        LoginDialogBackend backend(m_handler.get());
        QSignalSpy errors(&backend, &LoginDialogBackend::errorAuthenticating);
        // Short enough for the timeout to fire while QTRY_VERIFY below runs the event loop.
        backend.signInTimeout()->setInterval(20);
        backend.signInWithGoogle();
        QVERIFY(m_handler->isGoogleSignInRunning());
        QVERIFY(!backend.signInButtonEnabled());
        QCOMPARE(backend.statusTone(), QStringLiteral("working"));
        // The address the sign-in waits at is shown beside the waiting state.
        QCOMPARE(m_browserOpened.size(), 1);
        QCOMPARE(backend.browserAddress(), m_browserOpened.last().toString(QUrl::FullyEncoded));
        QTRY_VERIFY(backend.signInButtonEnabled());
        QCOMPARE(backend.statusText(),
                 QStringLiteral("Sign-in didn't complete. You can try again, or close this window and sign in later."));
        QCOMPARE(backend.statusTone(), QStringLiteral("failure"));
        QVERIFY(backend.browserAddress().isEmpty());
        QVERIFY(!m_handler->isGoogleSignInRunning());
        // A timeout shows in the status text and tone only; it is not reported as an
        // authentication error.
        QCOMPARE(errors.count(), 0);

        // Back to the regular interval, or the second attempt could expire before it is checked.
        backend.signInTimeout()->setInterval(LoginDialogBackend::kSignInTimeoutMs);
        backend.signInWithGoogle();
        QTRY_COMPARE(m_browserOpened.size(), 2);
        QVERIFY(m_handler->isGoogleSignInRunning());
        QCOMPARE(backend.statusText(), QStringLiteral("Performing sign in a web browser window."));
        QCOMPARE(errors.count(), 0);
        m_handler->cancelGoogleSignIn();
    }

    void failureEnablesSignInAndPassesTheReasonOn()
    {
        LoginDialogBackend backend(m_handler.get());
        QSignalSpy errors(&backend, &LoginDialogBackend::errorAuthenticating);
        QSignalSpy unknown(&backend, &LoginDialogBackend::accountUnknown);
        backend.signInWithGoogle();
        QVERIFY(!backend.browserAddress().isEmpty());
        emit m_handler->error(QStringLiteral("Unable to get user profile from API"));
        QVERIFY(backend.signInButtonEnabled());
        QVERIFY(backend.browserAddress().isEmpty());
        QCOMPARE(backend.statusText(), QStringLiteral("Error authenticating."));
        QCOMPARE(backend.statusTone(), QStringLiteral("failure"));
        // value(0) gives an empty entry when nothing was emitted, so a missing signal fails the
        // comparison instead of reading past the end.
        QCOMPARE(errors.value(0).value(0).toString(), QStringLiteral("Unable to get user profile from API"));
        emit m_handler->accountUnknown(SavedUserProfile(QStringLiteral("new@velomira.test"), QStringLiteral("s"),
                                                        QString(), QImage(), velomira::config::UserSimulationSettings()));
        QCOMPARE(unknown.value(0).value(0).toString(), QStringLiteral("new@velomira.test"));
        m_handler->cancelGoogleSignIn();
    }

    void profilePicture_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("https picture is stored") << "https" << velomira::test::pngBytes(8, 8, Qt::red) << true;
        QTest::newRow("plain http is never fetched") << "http" << velomira::test::pngBytes(8, 8, Qt::red) << false;
        // The body starts with a valid picture and runs past the cap by that picture's length, so
        // it is the size that must rule it out.
        QTest::newRow("oversized body keeps the old picture")
            << "https" << velomira::test::pngBytes(8, 8, Qt::red) + QByteArray(LoginDialogBackend::kPictureSizeCap, '\0')
            << false;
        QTest::newRow("undecodable body keeps the old picture") << "https" << QByteArray("not a picture") << false;
    }

    void profilePicture()
    {
        QFETCH(QString, scheme);
        QFETCH(QByteArray, body);
        QFETCH(bool, replaced);
        QTemporaryDir folder;
        // Made for the http row too, since its CA certificate is read below whatever the scheme.
        auto tls = velomira::test::FakeTlsIdentity::create(folder.path());
        if (!tls)
            QSKIP("openssl is missing");
        FakeHttpServer server;
        QVERIFY(scheme == QLatin1String("https") ? server.listen(tls) : server.listen());
        server.route("GET", QStringLiteral("/picture.png"), FakeHttpResponse::ok(body, "image/png"));
        signInRiderWithOldPicture();

        LoginDialogBackend backend(m_handler.get());
        // The test server's certificate is issued by this CA, which the system does not know;
        // without it the https download would fail.
        backend.setPictureCaCertificates({tls->caCertificate});
        QSignalSpy close(&backend, &LoginDialogBackend::shouldClose);
        QSignalSpy front(&backend, &LoginDialogBackend::bringToFront);
        completeGoogleLogin(backend, server.url(QStringLiteral("/picture.png")));
        QCOMPARE(front.count(), 1);
        QTRY_COMPARE(backend.statusText(), QStringLiteral("Signing in complete, this dialog will close automatically."));
        QCOMPARE(backend.statusTone(), QStringLiteral("success"));
        // wait() counts only a new emission, so the close must come after the success text is
        // shown, not together with it.
        QVERIFY(close.wait(3000));
        // Zero requests shows that a plain http address is turned down before anything is sent,
        // not that its answer is dropped.
        QCOMPARE(server.requests().size(), scheme == QLatin1String("https") ? 1 : 0);
        const QImage stored = m_handler->userProfile().savedUserProfile().picture();
        QCOMPARE(stored.size(), replaced ? QSize(8, 8) : QSize(4, 4));
        QVERIFY(!backend.signInButtonEnabled());
    }

    void deletedBackendEmitsNothingLater()
    {
        auto backend = std::make_unique<LoginDialogBackend>(m_handler.get());
        QSignalSpy close(backend.get(), &LoginDialogBackend::shouldClose);
        emit m_handler->userLoginCompleted(m_handler->userProfile());
        // The login has completed but the back-end goes before its delayed close is due. The wait
        // then runs the event loop, giving anything left pending the chance to fire. The count
        // also rules out a close emitted at once, during the completion signal.
        backend.reset();
        QTest::qWait(1200);
        QCOMPARE(close.count(), 0);
    }
};

QTEST_MAIN(TestStartupDialogs)
#include "tst_startupdialogs.moc"
