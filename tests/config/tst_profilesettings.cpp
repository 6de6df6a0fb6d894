/*
 * Checks how ProfileSettings splits a rider's profile between QSettings, which holds the ordinary
 * values, and a credential store, which holds the tokens and the sign-in subject. The store
 * answers asynchronously, so tests save or read, call settle() to let the answers arrive, and then
 * look at both places. By holding answers back or making the store unavailable, they examine the
 * states in between, where a wrong order could lose a credential or leave it in clear text.
 * Further tests cover migration from older key layouts, the escaping of addresses used as group
 * names, and the rules of the profile value types.
 */
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "tests/support/testenvironment.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using velomira::config::ApiUserProfile;
using velomira::config::FullUserProfile;
using velomira::config::GoogleUserProfile;
using velomira::config::ProfileSettings;
using velomira::config::SavedUserProfile;

using velomira::config::MemoryCredentialStore;
using velomira::config::RefusingCredentialStore;
using velomira::config::UserSimulationSettings;

namespace {

// These names serve both as keys in the credential store and as the last part of the clear-text
// settings keys that the migration tests plant.
const QString kStrava = QStringLiteral("stravaRefreshToken");
const QString kTrainingPeaks = QStringLiteral("trainingPeaksRefreshToken");
const QString kIntervals = QStringLiteral("intervalsIcuApiKey");

// A rider with a subject but no tokens, so a test adds just the credential it is about. The
// subject alone already makes one entry in the store.
SavedUserProfile rider(const QString& email = "rider@example.com")
{
    return SavedUserProfile(email, "subject-1", QString(), QImage(), UserSimulationSettings());
}

// No settings value anywhere may hold the secret.
bool storedInTheClear(const QString& secret)
{
    QSettings settings;
    // Called outside any group, allKeys() also returns the keys of nested groups, so the search
    // covers every profile. A value matches only when it equals the secret as a whole.
    for (const QString& key : settings.allKeys()) {
        if (settings.value(key).toString() == secret)
            return true;
    }
    return false;
}

// Lets every queued answer of the credential store arrive.
void settle()
{
    // One pass may not be enough, because handling an answer can start another request, as when a
    // finished read leads to a write.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Each test starts with empty settings and a new, empty memory store, since init() and cleanup()
// surround every test function and every data row.
class TestProfileSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    // Declared after m_env so that it is also destroyed first if cleanup() did not run.
    std::unique_ptr<MemoryCredentialStore> m_store;

private slots:
    void init()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        // Settings are cleared only once the environment exists, and again in cleanup() while it
        // still does.
        QSettings().clear();
        m_store = std::make_unique<MemoryCredentialStore>();
    }
    void cleanup()
    {
        // Tears down in the reverse order of init(): the store goes first and the environment
        // last.
        m_store.reset();
        QSettings().clear();
        m_env.reset();
    }

    void saveAndReadBack()
    {
        ProfileSettings profiles(*m_store);
        // A small picture of one colour makes the round trip checkable with a single pixel.
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const auto simulation = UserSimulationSettings().withUserWeight(70).withUserSuppliedFtp(250).withUseUserSuppliedFtp(true);
        profiles.saveUserProfile(SavedUserProfile("rider@example.com", "sub", "strava-token", picture, simulation)
                                     .withTrainingPeaksRefreshToken("tp-token")
                                     .withIntervalsIcuApiKey("icu-key"));
        // Checked before settle(): whether a profile is set does not depend on an answer from the
        // credential store.
        QVERIFY(profiles.isProfileSet());
        settle();
        QCOMPARE(m_store->value("rider@example.com", kStrava), QStringLiteral("strava-token"));
        QCOMPARE(m_store->value("rider@example.com", kTrainingPeaks), QStringLiteral("tp-token"));
        QCOMPARE(m_store->value("rider@example.com", kIntervals), QStringLiteral("icu-key"));
        // The subject is not searched for here; the two checks cover tokens that must exist in the
        // credential store only.
        QVERIFY(!storedInTheClear("strava-token"));
        QVERIFY(!storedInTheClear("icu-key"));

        // A fresh object reads the credentials from the store once it answers.
        ProfileSettings other(*m_store);
        settle();
        const SavedUserProfile read = other.currentUserProfile();
        QVERIFY(read.isValid());
        QCOMPARE(read.email(), QStringLiteral("rider@example.com"));
        QCOMPARE(read.subject(), QStringLiteral("sub"));
        QCOMPARE(read.stravaRefreshToken(), QStringLiteral("strava-token"));
        QCOMPARE(read.trainingPeaksRefreshToken(), QStringLiteral("tp-token"));
        QCOMPARE(read.intervalsIcuApiKey(), QStringLiteral("icu-key"));
        QCOMPARE(read.picture().pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(read.simulationSettings().userWeight(), 70.0);
        QCOMPARE(read.simulationSettings().userSuppliedFtp(), 250);
        QVERIFY(read.simulationSettings().useUserSuppliedFtp());
    }

    void credentialsArriveLater()
    {
        // Puts the token in the store directly, so the profile saved next knows nothing of it and
        // carries an empty one.
        m_store->setValue("rider@example.com", kStrava, "stored-token");
        { ProfileSettings(*m_store).saveUserProfile(rider()); }
        settle();
        // Must come before the object is built, because its first reads of the store are the
        // answers to be held back.
        m_store->holdAnswers(true);
        ProfileSettings profiles(*m_store);
        QSignalSpy changed(&profiles, &ProfileSettings::credentialsChanged);
        // Until the store answers, the token reads as empty and the call does not wait for it.
        QCOMPARE(profiles.currentUserProfile().stravaRefreshToken(), QString());
        m_store->releaseAnswers();
        settle();
        // The token and the sign-in subject both arrive from the store.
        QCOMPARE(changed.count(), 2);
        // The signal's argument is the address of the profile whose credentials arrived.
        QCOMPARE(changed.first().first().toString(), QStringLiteral("rider@example.com"));
        QCOMPARE(profiles.currentUserProfile().stravaRefreshToken(), QStringLiteral("stored-token"));
    }

    // A profile saved before the store answered carries an empty token the
    // caller never saw; that must not delete the stored one.
    void emptySaveWhileTheStoreHasNotAnsweredKeepsTheCredential()
    {
        m_store->setValue("rider@example.com", kStrava, "stored-token");
        { ProfileSettings(*m_store).saveUserProfile(rider()); }
        settle();
        // With answers held, the profile read below still has an empty token, which is the state
        // this test needs at the moment of saving.
        m_store->holdAnswers(true);
        ProfileSettings profiles(*m_store);
        // An empty token means removal only when the stored value was already known to the caller;
        // compare emptyTokenRemovesTheCredential, where settle() runs before the save.
        profiles.saveUserProfile(profiles.currentUserProfile());
        m_store->releaseAnswers();
        settle();
        QCOMPARE(m_store->value("rider@example.com", kStrava), QStringLiteral("stored-token"));
        QCOMPARE(profiles.currentUserProfile().stravaRefreshToken(), QStringLiteral("stored-token"));
    }

    void aNewerWriteIsNotUndoneByALateRead()
    {
        m_store->setValue("rider@example.com", kStrava, "old-token");
        { ProfileSettings(*m_store).saveUserProfile(rider()); }
        settle();
        // The read of the old token is now pending, so its answer arrives after the new token has
        // been saved.
        m_store->holdAnswers(true);
        ProfileSettings profiles(*m_store);
        profiles.saveUserProfile(rider().withStravaRefreshToken("new-token"));
        m_store->releaseAnswers();
        settle();
        QCOMPARE(m_store->value("rider@example.com", kStrava), QStringLiteral("new-token"));
        // Both sides are checked: a late read could overwrite the value in memory even if the
        // store itself held the new token.
        QCOMPARE(profiles.currentUserProfile().stravaRefreshToken(), QStringLiteral("new-token"));
    }

    void emptyTokenRemovesTheCredential()
    {
        ProfileSettings profiles(*m_store);
        profiles.saveUserProfile(rider().withStravaRefreshToken("token"));
        // The store has to answer before the removal below, otherwise the empty token would count
        // as not yet known and be kept.
        settle();
        QVERIFY(m_store->contains("rider@example.com", kStrava));
        // Plants a clear-text copy next to the stored token. Removal has to delete both, or the
        // leftover copy could be taken for a credential still to be migrated.
        QSettings().setValue("userProfiles/rider@example.com/stravaRefreshToken", "old plain token");
        profiles.saveUserProfile(profiles.currentUserProfile().withStravaTokensRemoved());
        settle();
        QVERIFY(!m_store->contains("rider@example.com", kStrava));
        QVERIFY(!QSettings().contains("userProfiles/rider@example.com/stravaRefreshToken"));
        QCOMPARE(profiles.currentUserProfile().stravaRefreshToken(), QString());
    }

    void saveWithoutEmailWritesNothing()
    {
        ProfileSettings profiles(*m_store);
        profiles.saveUserProfile(rider("first@example.com"));
        // Taken after the first save, so any key the rejected save added would show up as a
        // difference.
        const QStringList before = QSettings().allKeys();
        // Qt Test fails the test if an expected message never comes, so this line also checks that
        // the warning is given.
        QTest::ignoreMessage(QtWarningMsg, "ProfileSettings::saveUserProfile: ignoring save for empty-email profile");
        profiles.saveUserProfile(rider("").withStravaRefreshToken("token"));
        settle();
        QCOMPARE(QSettings().allKeys(), before);
        // The rejected profile must not become the current one either.
        QCOMPARE(QSettings().value("userProfiles/current").toString(), QStringLiteral("first@example.com"));
        // Only the first profile's sign-in subject.
        QCOMPARE(m_store->entryCount(), 1);
        QVERIFY(m_store->contains("first@example.com", "subject"));
    }

    void plainCredentialOfAnEarlierVersionMovesToTheStore()
    {
        QSettings settings;
        settings.setValue("userProfiles/current", "rider@example.com");
        settings.setValue("userProfiles/rider@example.com/email", "rider@example.com");
        settings.setValue("userProfiles/rider@example.com/subject", "sub");
        // The API key lies in clear text among the profile's settings, and the store has no entry
        // for it yet.
        settings.setValue("userProfiles/rider@example.com/intervalsIcuApiKey", "icu-key");
        // Holding the answers lets the loop below stop after each one and inspect the settings in
        // between.
        m_store->holdAnswers(true);
        ProfileSettings profiles(*m_store);
        // The clear value is used while the store is silent, so the rider does not lose the
        // connection during the move.
        QCOMPARE(profiles.readUserProfile("rider@example.com").intervalsIcuApiKey(), QStringLiteral("icu-key"));
        // The clear copy stays until the store has confirmed the write.
        int answered = 0;
        // The count is asked again on each turn because an answer can trigger a new request: the
        // read finds nothing, and that leads to the write.
        while (m_store->pendingAnswers() > 0) {
            // Checked before each answer is released, the last one included, so the clear copy can
            // go only after the final confirmation.
            QVERIFY(settings.contains("userProfiles/rider@example.com/intervalsIcuApiKey"));
            m_store->answerHeld();
            ++answered;
        }
        QVERIFY(answered >= 2); // the read, then the write
        m_store->holdAnswers(false);
        settle();
        QCOMPARE(m_store->value("rider@example.com", kIntervals), QStringLiteral("icu-key"));
        QVERIFY(!settings.contains("userProfiles/rider@example.com/intervalsIcuApiKey"));
        QCOMPARE(profiles.readUserProfile("rider@example.com").intervalsIcuApiKey(), QStringLiteral("icu-key"));
    }

    // A refusing store must lose nothing: the clear value stays until a later
    // try succeeds.
    void refusedMigrationKeepsTheValueAndRetries()
    {
        QSettings settings;
        settings.setValue("userProfiles/current", "rider@example.com");
        settings.setValue("userProfiles/rider@example.com/email", "rider@example.com");
        settings.setValue("userProfiles/rider@example.com/subject", "sub");
        settings.setValue("userProfiles/rider@example.com/stravaRefreshToken", "strava-token");
        // The store is made unavailable before the object is built, so the very first attempt to
        // migrate meets the failure.
        m_store->setAvailable(false);
        // Has to be registered before the constructor and settle(), during which the warning is
        // given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not answer"));
        ProfileSettings profiles(*m_store);
        settle();
        QCOMPARE(settings.value("userProfiles/rider@example.com/stravaRefreshToken").toString(), QStringLiteral("strava-token"));
        QCOMPARE(profiles.currentUserProfile().stravaRefreshToken(), QStringLiteral("strava-token"));
        // A store that stays away is reported once, not at every try.
        QTest::failOnWarning(QRegularExpression("did not answer"));
        settle();
        QCOMPARE(m_store->entryCount(), 0);

        m_store->setAvailable(true);
        // This read is the only call on the object between the store's return and the check, so no
        // restart or new save is needed for the move to succeed.
        QCOMPARE(profiles.currentUserProfile().stravaRefreshToken(), QStringLiteral("strava-token"));
        settle();
        QCOMPARE(m_store->value("rider@example.com", kStrava), QStringLiteral("strava-token"));
        QVERIFY(!settings.contains("userProfiles/rider@example.com/stravaRefreshToken"));
    }

    void refusingStoreNeverLeadsToClearText()
    {
        // Declared before the profiles object that is given it, so it is destroyed after that
        // object.
        RefusingCredentialStore refusing;
        ProfileSettings profiles(refusing);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
        // The warning about the refusal is the only trace of the failed write; the token must not
        // fall back to the settings.
        profiles.saveUserProfile(rider().withStravaRefreshToken("secret-token"));
        settle();
        QVERIFY(!storedInTheClear("secret-token"));
        // The session keeps working with the value it was given.
        QCOMPARE(profiles.currentUserProfile().stravaRefreshToken(), QStringLiteral("secret-token"));
    }

    void legacySingleProfileIsMigrated()
    {
        QSettings settings;
        // The single-profile layout uses the group userProfile, without the s, and keeps weight
        // and difficulty in keys outside that group.
        settings.setValue("userProfile/email", "a@example.com");
        settings.setValue("userProfile/subject", "S");
        settings.setValue("userProfile/stravaRefreshToken", "legacy-token");
        // A nested key that no profile field reads shows that the whole group is copied, not just
        // the known names.
        settings.setValue("userProfile/extra/nested", 5);
        settings.setValue("user.weight", 80);
        settings.setValue("simulation/difficultySetting", 70);

        ProfileSettings profiles(*m_store);
        // Checked without settle(): the constructor itself copies the settings and makes the
        // legacy profile the current one.
        QCOMPARE(settings.value("userProfiles/current").toString(), QStringLiteral("a@example.com"));
        QCOMPARE(settings.value("userProfiles/a@example.com/extra/nested").toInt(), 5);
        // The token is not copied in clear text into the new group, yet the profile read below
        // must already deliver it before the store has answered.
        QVERIFY(!settings.contains("userProfiles/a@example.com/stravaRefreshToken"));
        const SavedUserProfile migrated = profiles.readUserProfile("a@example.com");
        QCOMPARE(migrated.subject(), QStringLiteral("S"));
        QCOMPARE(migrated.simulationSettings().userWeight(), 80.0);
        QCOMPARE(migrated.simulationSettings().difficultySetting(), 70);
        QCOMPARE(migrated.stravaRefreshToken(), QStringLiteral("legacy-token"));
        settle();
        QCOMPARE(m_store->value("a@example.com", kStrava), QStringLiteral("legacy-token"));
        // Only the credentials leave the old group once they are stored; the check after this one
        // expects the rest of the group to remain.
        QVERIFY(!settings.contains("userProfile/stravaRefreshToken"));
        QVERIFY(velomira::config::isGroupPresent(settings, "userProfile"));

        QCOMPARE(m_store->value("a@example.com", "subject"), QStringLiteral("S"));
        QVERIFY(!settings.contains("userProfile/subject"));
        QVERIFY(!settings.contains("userProfiles/a@example.com/subject"));
        // A second start must not migrate again. If it did, the changed subject would replace the
        // S that is already in the store.
        settings.setValue("userProfile/subject", "changed");
        ProfileSettings again(*m_store);
        settle();
        QCOMPARE(again.readUserProfile("a@example.com").subject(), QStringLiteral("S"));
    }

    void removeProfile()
    {
        ProfileSettings profiles(*m_store);
        profiles.saveUserProfile(rider("other@example.com").withStravaRefreshToken("t1"));
        // The profile saved last becomes the current one, so the removal that follows concerns a
        // profile that is not current.
        profiles.saveUserProfile(rider("current@example.com").withStravaRefreshToken("t2"));
        settle();
        profiles.removeUserProfile("other@example.com");
        settle();
        // Removing another profile leaves the current one set and its token in place.
        QVERIFY(profiles.isProfileSet());
        QVERIFY(!m_store->contains("other@example.com", kStrava));
        QVERIFY(m_store->contains("current@example.com", kStrava));
        QVERIFY(!profiles.readUserProfile("other@example.com").isValid());

        profiles.removeUserProfile("current@example.com");
        settle();
        QVERIFY(!profiles.isProfileSet());
        QVERIFY(!QSettings().contains("userProfiles/current"));
        // Zero entries means that the subjects of both riders were removed along with their
        // tokens.
        QCOMPARE(m_store->entryCount(), 0);
        QVERIFY(!profiles.currentUserProfile().isValid());
    }

    void profileWithoutEmailIsNotSet()
    {
        QSettings settings;
        settings.setValue("userProfiles/current", "x@example.com");
        // The current key names an existing group, but without an address in it the profile does
        // not count as set.
        settings.setValue("userProfiles/x@example.com/email", "");
        settings.setValue("userProfiles/x@example.com/subject", "s");
        ProfileSettings profiles(*m_store);
        QVERIFY(!profiles.isProfileSet());
    }

    void allProfilesInStoreOrder()
    {
        ProfileSettings profiles(*m_store);
        // Saved as b, then a, but expected back as a, then b: the list follows the sorted group
        // names and not the order of saving.
        profiles.saveUserProfile(rider("b@example.com"));
        profiles.saveUserProfile(rider("a@example.com"));
        const auto all = profiles.allUserProfiles();
        QCOMPARE(all.size(), std::size_t(2));
        QCOMPARE(all[0].email(), QStringLiteral("a@example.com"));
        QCOMPARE(all[1].email(), QStringLiteral("b@example.com"));
    }

    // An address is a group name: "/" must not reach into another group.
    void addressWithSlashStaysInItsOwnGroup()
    {
        ProfileSettings profiles(*m_store);
        profiles.saveUserProfile(rider("victim@example.com"));
        // Taken as a path, this address would lead to a simulation group inside the first rider's
        // group. The difficulty of 0 acts as a marker, since the first rider must still read 100.
        profiles.saveUserProfile(
            SavedUserProfile("victim@example.com/simulation", "evil", QString(), QImage(),
                             UserSimulationSettings().withDifficultySetting(0)));
        QSettings settings;
        settings.beginGroup("userProfiles");
        // The slash is written as %2F, which gives two groups side by side instead of one nested
        // in the other.
        QCOMPARE(settings.childGroups(), (QStringList{"victim@example.com", "victim@example.com%2Fsimulation"}));
        settings.endGroup();
        QCOMPARE(profiles.readUserProfile("victim@example.com").simulationSettings().difficultySetting(), 100);
        QCOMPARE(profiles.readUserProfile("victim@example.com/simulation").subject(), QStringLiteral("evil"));
        QCOMPARE(profiles.allUserProfiles().size(), std::size_t(2));
    }

    void unescapedGroupOfAnEarlierVersionIsStillRead()
    {
        QSettings settings;
        // The percent sign stands unescaped in this group name, while a save now writes it as %25.
        settings.setValue("userProfiles/50%off@example.com/email", "50%off@example.com");
        settings.setValue("userProfiles/50%off@example.com/subject", "old");
        ProfileSettings profiles(*m_store);
        QCOMPARE(profiles.readUserProfile("50%off@example.com").subject(), QStringLiteral("old"));
        // Saving what was read moves the profile: only the escaped group is left afterwards, so
        // the rider does not appear twice.
        profiles.saveUserProfile(profiles.readUserProfile("50%off@example.com"));
        settings.beginGroup("userProfiles");
        QCOMPARE(settings.childGroups(), QStringList{"50%25off@example.com"});
        settings.endGroup();
        QCOMPARE(profiles.readUserProfile("50%off@example.com").subject(), QStringLiteral("old"));
    }

    // The derived target in these rows is 80 percent of the FTP, rounded to the nearest 5: 220
    // gives 176 and then 175, while 222 gives 177.6 and then 180.
    void fullProfileFtp_data()
    {
        QTest::addColumn<int>("serviceFtp");
        QTest::addColumn<bool>("useOwn");
        QTest::addColumn<int>("ftp");
        QTest::addColumn<int>("derived");
        QTest::newRow("service 220") << 220 << false << 220 << 175;
        QTest::newRow("service 222") << 222 << false << 222 << 180;
        QTest::newRow("service 250") << 250 << false << 250 << 200;
        QTest::newRow("service 0") << 0 << false << 0 << 0;
        // With the rider's own FTP switched on, the 180 from the service is ignored and 300
        // counts, so the target is 240.
        QTest::newRow("own 300") << 180 << true << 300 << 240;
    }
    void fullProfileFtp()
    {
        QFETCH(int, serviceFtp);
        QFETCH(bool, useOwn);
        QFETCH(int, ftp);
        QFETCH(int, derived);
        const ApiUserProfile api = ApiUserProfile::fromJson(
            {{"userID", 5}, {"userName", "R"}, {"jwt_token", "a.eyJleHAiOjYwfQ.c"}, {"FTP", serviceFtp}});
        // The own FTP is set to 300 in every row; only the flag decides whether it is used.
        const auto simulation = UserSimulationSettings().withUserSuppliedFtp(300).withUseUserSuppliedFtp(useOwn);
        const FullUserProfile full(api, rider().withUserSimulationSettings(simulation));
        QVERIFY(full.isValid());
        QCOMPARE(full.ftp(), ftp);
        QCOMPARE(full.derivedErgModeTargetPower(), derived);
        QCOMPARE(full.ergModeTargetPower(), derived);
        // An explicit target of 190 goes before the derived one, whatever the FTP of the row is.
        const FullUserProfile own(api, rider().withUserSimulationSettings(
                                           simulation.withUserSuppliedDefaultTargetPower(190).withUseUserSuppliedTargetPower(true)));
        QCOMPARE(own.ergModeTargetPower(), 190);
    }

    void fullProfileValidity()
    {
        QVERIFY(!FullUserProfile().isValid());
        QVERIFY(!FullUserProfile().hasSavedUserProfile());
        // A saved profile without the service's profile is enough for the address, but not for a
        // valid full profile.
        const FullUserProfile savedOnly(ApiUserProfile(), rider());
        QVERIFY(savedOnly.hasSavedUserProfile());
        QVERIFY(!savedOnly.isValid());
        QCOMPARE(savedOnly.email(), QStringLiteral("rider@example.com"));
    }

    void tokensRemovedOneAtATime()
    {
        // The with functions return changed copies. The full profile therefore keeps its three
        // tokens and can be used again for the later checks.
        const SavedUserProfile full = rider().withStravaRefreshToken("s").withTrainingPeaksRefreshToken("t").withIntervalsIcuApiKey("i");
        const SavedUserProfile noStrava = full.withStravaTokensRemoved();
        QVERIFY(!noStrava.hasStravaRefreshToken());
        // A removed token is a null string, not merely an empty one.
        QVERIFY(noStrava.stravaRefreshToken().isNull());
        QCOMPARE(noStrava.trainingPeaksRefreshToken(), QStringLiteral("t"));
        QCOMPARE(noStrava.intervalsIcuApiKey(), QStringLiteral("i"));
        QVERIFY(!full.withTrainingPeaksTokensRemoved().hasTrainingPeaksRefreshToken());
        QVERIFY(full.withTrainingPeaksTokensRemoved().hasStravaRefreshToken());
    }

    void googleProfile()
    {
        QVERIFY(!GoogleUserProfile().isValid());
        // Validity depends on the subject: a missing address is accepted, a missing subject is
        // not.
        QVERIFY(GoogleUserProfile("", "sub", QUrl()).isValid());
        QVERIFY(!GoogleUserProfile("a@b.c", "", QUrl("https://example.com/p.png")).isValid());
    }
};

QTEST_GUILESS_MAIN(TestProfileSettings)
#include "tst_profilesettings.moc"
