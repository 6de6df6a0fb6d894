/*
 * Drives an AccountPaneBackend against a fake web service and checks what the pane reports for a
 * signed-out and a signed-in rider, for sign-out, activity sharing and a change of profile. The
 * service starts once, and its root URL goes into VELOMIRA_API_URL before a fixture or pane is
 * built. Each test row then gets a new RiderFixture and a new pane on top of its handler and api.
 * Tests arrange state through the fixture, act through the pane, and check signals, getters and
 * the requests that the service recorded.
 */
#include "ridudegui/settings/accountpanebackend.h"
#include "tests/ridudegui/settings/riderfixture.h"
#include "tests/support/web/fakewebservice.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::AccountPaneBackend;

using velomira::config::SavedUserProfile;
using velomira::config::UserSimulationSettings;
using velomira::test::RiderFixture;

namespace {
const QString OTHER = QStringLiteral("other@example.com");
}

class TestAccountPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::FakeWebService> m_service;
    std::unique_ptr<RiderFixture> m_rider;
    // Declared after the fixture it is built on, so that default destruction, in reverse order,
    // also takes the pane first.
    std::unique_ptr<AccountPaneBackend> m_pane;

    QString rider() const { return QString::fromLatin1(RiderFixture::RIDER); }

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<velomira::test::FakeWebService>();
        QVERIFY(m_service->listen());
        qputenv("VELOMIRA_API_URL", m_service->rootUrl().toUtf8());
    }

    void init()
    {
        // The service outlives the single test. Without this reset a 500 set by a "refused" row
        // would still answer in the next row, and the request counts would include earlier rows.
        m_service->restoreAnswers();
        m_service->clearRequests();
        m_rider = std::make_unique<RiderFixture>();
        m_pane = std::make_unique<AccountPaneBackend>(*m_rider->handler, *m_rider->api);
    }

    void cleanup()
    {
        m_pane.reset();
        m_rider.reset();
    }

    void signedOutShowsNobody()
    {
        QVERIFY(!m_pane->isLoggedIn());
        QVERIFY(!m_pane->property("signOutVisible").toBool());
        QVERIFY(!m_pane->activitySharingEnabled());
        QVERIFY(m_pane->userEmail().isEmpty());
        QVERIFY(m_pane->userName().isEmpty());
        QVERIFY(m_pane->userPictureDataUrl().isEmpty());
        QCOMPARE(m_pane->signInButtonText(), QStringLiteral("Sign In"));
        QCOMPARE(m_pane->currentProfileIndex(), -1);
        // The question is asked even with nobody signed in; its first argument is then empty.
        QSignalSpy question(m_pane.get(), &AccountPaneBackend::signOutConfirmRequested);
        m_pane->requestSignOut();
        QCOMPARE(question.size(), 1);
        QVERIFY(question.first().first().toString().isEmpty());
    }

    void signedInShowsTheRider()
    {
        m_rider->signIn(220);
        QImage picture(4, 4, QImage::Format_ARGB32);
        // One solid colour and a lossless format let the decoded pixel be compared exactly.
        picture.fill(Qt::red);
        m_rider->handler->replaceSavedUserProfile(m_rider->handler->userProfile().savedUserProfile().withPicture(picture));
        QVERIFY(m_pane->isLoggedIn());
        QCOMPARE(m_pane->userEmail(), rider());
        QCOMPARE(m_pane->userName(), QStringLiteral("Rider"));
        QCOMPARE(m_pane->signInButtonText(), QStringLiteral("Sign in as different user"));
        QCOMPARE(m_pane->currentProfileIndex(), 0);
        QVERIFY(m_pane->profilePickerEnabled());
        const QString url = m_pane->userPictureDataUrl();
        QVERIFY(url.startsWith(QLatin1String("data:image/png;base64,")));
        QImage decoded;
        // 22 is the length of the prefix "data:image/png;base64,", so mid(22) leaves just the
        // encoded picture.
        QVERIFY(decoded.loadFromData(QByteArray::fromBase64(url.mid(22).toLatin1()), "PNG"));
        QCOMPARE(decoded.pixelColor(1, 1), QColor(Qt::red));
    }

    void signOutDeletesTheRidersCredentialsAndSaysWhatItKeeps()
    {
        m_rider->signIn(220);
        m_rider->handler->replaceSavedUserProfile(m_rider->handler->userProfile()
                                                      .savedUserProfile()
                                                      .withStravaRefreshToken(QStringLiteral("s-1"))
                                                      .withIntervalsIcuApiKey(QStringLiteral("k-1")));
        // Polls because the credentials may be stored after the profile call returns. Once this
        // key is there, the Strava token is expected without a further wait.
        QTRY_VERIFY(m_rider->credentials->contains(rider(), QStringLiteral("intervalsIcuApiKey")));
        QVERIFY(m_rider->credentials->contains(rider(), QStringLiteral("stravaRefreshToken")));
        // The notice may name just the services this rider has connected: two were given
        // credentials above, TrainingPeaks was not.
        const QString notice = m_pane->signOutNotice();
        QVERIFY(notice.contains(QLatin1String("Strava connection")));
        QVERIFY(notice.contains(QLatin1String("intervals.icu key")));
        QVERIFY(!notice.contains(QLatin1String("TrainingPeaks connection")));
        QVERIFY(notice.contains(QLatin1String("keep their permission")));

        QSignalSpy profiles(m_pane.get(), &AccountPaneBackend::profilesChanged);
        m_pane->confirmSignOut();
        // Checked without a wait, so the signal has to be emitted before confirmSignOut() returns.
        QCOMPARE(profiles.size(), 1);
        QVERIFY(!m_pane->isLoggedIn());
        for (const QVariant& entry : m_pane->availableProfiles())
            QVERIFY(entry.toMap().value(QStringLiteral("email")).toString() != rider());
        QTRY_VERIFY(!m_rider->credentials->contains(rider(), QStringLiteral("intervalsIcuApiKey")));
        QVERIFY(!m_rider->credentials->contains(rider(), QStringLiteral("stravaRefreshToken")));
    }

    void activitySharingFollowsTheServicesAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sharing");
        QTest::newRow("saved") << 200 << true;
        QTest::newRow("refused") << 500 << false;
    }

    void activitySharingFollowsTheServicesAnswer()
    {
        QFETCH(int, status);
        QFETCH(bool, sharing);
        m_rider->signIn(220);
        m_service->setStatus(QStringLiteral("saveUserInformation"), status);
        QSignalSpy changed(m_pane.get(), &AccountPaneBackend::activitySharingChanged);
        m_pane->setActivitySharing(true);
        // The announcement is due in both rows, also after a 500, where the getter must read
        // false. wait() ignores signals emitted before it starts, so the answer has to arrive
        // after setActivitySharing() has returned.
        QVERIFY(changed.wait(10000));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_pane->activitySharingEnabled(), sharing);
        const auto sent = QJsonDocument::fromJson(m_service->requests(QStringLiteral("saveUserInformation")).last().body);
        // The service gets the number 1, not a JSON true, which toInt() would turn into 0.
        QCOMPARE(sent.object().value(QStringLiteral("activity_sharing")).toInt(), 1);

        // The same state again, or nobody at the service: nothing is sent.
        m_pane->setActivitySharing(sharing);
        m_rider->signIn(0);
        m_pane->setActivitySharing(true);
        QVERIFY(!changed.wait(200));
        // Still the one request from the first call. The repeated state was true in the "saved"
        // row and false in the "refused" row.
        QCOMPARE(m_service->requests(QStringLiteral("saveUserInformation")).size(), 1);
    }

    void selectingAProfileSwitchesRiders_data()
    {
        QTest::addColumn<int>("loginStatus");
        QTest::addColumn<bool>("fails");
        QTest::newRow("switched") << 200 << false;
        QTest::newRow("refused") << 500 << true;
    }

    void selectingAProfileSwitchesRiders()
    {
        QFETCH(int, loginStatus);
        QFETCH(bool, fails);
        m_rider->signIn(220);
        // Puts a second rider straight into the saved profiles, without a sign-in, so the current
        // rider stays selected.
        m_rider->profiles->saveUserProfile(
            SavedUserProfile(OTHER, QStringLiteral("sub-2"), QString(), QImage(), UserSimulationSettings()));
        const int count = int(m_pane->availableProfiles().size());
        QCOMPARE(count, 2);
        const int current = m_pane->currentProfileIndex();
        QSignalSpy busy(m_pane.get(), &AccountPaneBackend::userSwitchInProgressChanged);
        // With two profiles these are -1, 2 (one past the end) and the rider already in use. None
        // may raise the busy flag or send a login.
        for (int ignored : {-1, count, current})
            m_pane->selectProfile(ignored);
        QCOMPARE(busy.size(), 0);
        QVERIFY(m_service->requests(QStringLiteral("login")).isEmpty());

        if (loginStatus != 200)
            m_service->setStatus(QStringLiteral("login"), loginStatus);
        QSignalSpy failed(m_pane.get(), &AccountPaneBackend::userSwitchFailed);
        // What the pane said at each announcement: busy, then (after the sign-in's refresh) done.
        QList<bool> said;
        // Repeated announcements of the same value are dropped, so the list records changes of
        // state and not the number of signals.
        connect(m_pane.get(), &AccountPaneBackend::userSwitchInProgressChanged, this, [&] {
            if (said.isEmpty() || said.last() != m_pane->userSwitchInProgress())
                said.append(m_pane->userSwitchInProgress());
        });
        // With exactly two profiles, 1 - current is the other one: 0 gives 1 and 1 gives 0.
        m_pane->selectProfile(1 - current);
        // Read before the event loop runs again, so the flag must already be up when
        // selectProfile() returns.
        QVERIFY(m_pane->userSwitchInProgress());
        QTRY_VERIFY_WITH_TIMEOUT(!m_pane->userSwitchInProgress(), 10000);
        QCOMPARE(said, (QList<bool>{true, false}));
        QCOMPARE(failed.size(), fails ? 1 : 0);
        if (!fails)
            QCOMPARE(m_pane->userEmail(), OTHER);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAccountPane)
#include "tst_accountpane.moc"
