/*
 * Checks the general settings object against the raw QSettings keys behind it: defaults, fallbacks
 * for unknown texts, onboarding, video folders and the ride view's layout. Values live in the
 * store, so a write through one VelomiraSettings object shows at once in another. The exception is
 * the note taken by noteStoreStateAtStartup, which decides whether an installation counts as
 * fresh; init takes it on an emptied store, and a test that prepares keys for a start must take it
 * again. Reading and writing of the layout keys have separate tables because the two directions do
 * not mirror each other for unknown input.
 */
#include "config/velomirasettings.h"
#include "tests/support/testenvironment.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

using velomira::config::VelomiraSettings;

// A setting's getter and setter, over QVariant.
using Read = std::function<QVariant(const VelomiraSettings&)>;
using Write = std::function<void(VelomiraSettings&, const QVariant&)>;
// addColumn and QFETCH carry values through the metatype system, so both function types must be
// declared to it.
Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(Write)

class TestVelomiraSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_env;

    static QString documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
    static QString defaultVideoFolder() { return documents() + "/Velomira/Videos"; }

private slots:
    void init()
    {
        m_env = std::make_unique<velomira::test::TestEnvironment>();
        QSettings().clear();
        // Must follow the clear: the note records whether the store held keys, and here it has to
        // say that it was empty.
        VelomiraSettings::noteStoreStateAtStartup();
    }
    void cleanup()
    {
        QSettings().clear();
        m_env.reset();
    }

    void generalDefaults()
    {
        VelomiraSettings settings;
        QVERIFY(!settings.termsAndConditionsAcceptedDateTime().isValid());
        QCOMPARE(settings.tcxFolder(), documents() + "/Velomira/Rides");
        QCOMPARE(settings.screenshotFolder(), documents() + "/Velomira/Screenshots");
        QCOMPARE(settings.downloadRegion(), 0);
        QVERIFY(settings.hdVideoEnabled());
        QVERIFY(!settings.fourkVideoEnabled());
        // An unset theme stays empty instead of naming the default; applyTheme takes an empty id
        // as the default theme.
        QCOMPARE(settings.themeId(), QByteArray());
        QVERIFY(!settings.cloudSyncedDataFolderWarningShown());
        QCOMPARE(settings.language(), QStringLiteral("en"));
        QCOMPARE(settings.powerAveragingForDisplayMilliseconds(), 3000);
        QCOMPARE(settings.elevationDisplay(), 0);
        QVERIFY(settings.warmingUpEnabled());
        QVERIFY(settings.includeWarmingUpAndCoolingDownInTcx());
        QVERIFY(!settings.saveTcxAlongsideFit());
        QVERIFY(settings.poiEnabled());
        QVERIFY(settings.powerZoneColorEnabled());
        QVERIFY(settings.rideLapsOnLoopRides());
        QCOMPARE(settings.videoAspectRatio(), Qt::KeepAspectRatioByExpanding);
        // Reading a default must not write it. A key left by a getter would make the next start
        // look like an installation already set up.
        QVERIFY(QSettings().allKeys().isEmpty());
    }

    void valuesRoundTripThroughTheirKeys()
    {
        VelomiraSettings settings;
        const QDateTime accepted(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        settings.setTermsAndConditionsAcceptedDateTime(accepted);
        settings.setTcxFolder("/rides");
        settings.setDownloadRegion(2);
        settings.setHdVideoEnabled(false);
        settings.set4kVideoEnabled(true);
        settings.setThemeId("alpine");
        settings.setCloudSyncedDataFolderWarningShown(true);
        settings.setLanguage("de");
        // 0 is a value of its own and must not be read back as the default of 3000.
        settings.setPowerAveragingForDisplayMilliseconds(0);
        settings.setElevationDisplay(7);
        settings.setWarmingUpEnabled(false);
        settings.setIncludeWarmingUpAndCoolingDownInTcx(false);
        settings.setSaveTcxAlongsideFit(true);
        settings.setPoiEnabled(false);
        settings.setPowerZoneColorEnabled(false);
        settings.setRideLapsOnLoopRides(false);

        QSettings store;
        QCOMPARE(store.value("tcxSaveFolder").toString(), QStringLiteral("/rides"));
        QCOMPARE(store.value("4kVideoEnabled").toBool(), true);
        QCOMPARE(store.value("ui/theme").toString(), QStringLiteral("alpine"));
        QCOMPARE(store.value("display/powerAveragingMilliseconds").toInt(), 0);
        QCOMPARE(store.value("ride/saveTcxAlongsideFit").toBool(), true);
        QCOMPARE(store.value("warnings/cloudSyncedDataFolderShown").toBool(), true);

        // A second settings object sees every value at once.
        VelomiraSettings other;
        QCOMPARE(other.termsAndConditionsAcceptedDateTime(), accepted);
        QCOMPARE(other.tcxFolder(), QStringLiteral("/rides"));
        QCOMPARE(other.downloadRegion(), 2);
        QVERIFY(!other.hdVideoEnabled());
        QVERIFY(other.fourkVideoEnabled());
        QCOMPARE(other.themeId(), QByteArray("alpine"));
        QVERIFY(other.cloudSyncedDataFolderWarningShown());
        QCOMPARE(other.language(), QStringLiteral("de"));
        QCOMPARE(other.powerAveragingForDisplayMilliseconds(), 0);
        QCOMPARE(other.elevationDisplay(), 7);
        QVERIFY(!other.warmingUpEnabled());
        QVERIFY(!other.includeWarmingUpAndCoolingDownInTcx());
        QVERIFY(other.saveTcxAlongsideFit());
        QVERIFY(!other.poiEnabled());
        QVERIFY(!other.powerZoneColorEnabled());
        QVERIFY(!other.rideLapsOnLoopRides());
    }

    void emptyTcxFolderIsKept()
    {
        // The default folder stands in for a missing key only. An empty text that is present is
        // kept, unlike the download folder in PreDownloadSettings, which falls back to its
        // default.
        QSettings().setValue("tcxSaveFolder", QString());
        QCOMPARE(VelomiraSettings().tcxFolder(), QString());
    }

    void unconvertibleValueIsNotTheDefault()
    {
        // "lots" does not convert to a number, which gives 0. The default of 3000 is for a missing
        // key, not for one that cannot be read.
        QSettings().setValue("display/powerAveragingMilliseconds", "lots");
        QCOMPARE(VelomiraSettings().powerAveragingForDisplayMilliseconds(), 0);
    }

    void emptyStoreIsNotOnboarded()
    {
        VelomiraSettings settings;
        QVERIFY(!settings.onboardingCompleted());
        // Read before decideStartScreen runs, so "home" here comes from the fresh state and not
        // from a stored key.
        QCOMPARE(settings.startScreen(), QStringLiteral("home"));
        // Turns the answer worked out so far into a stored one, which later calls keep.
        settings.decideStartScreen();
        QCOMPARE(QSettings().value("ui/startScreen").toString(), QStringLiteral("home"));
    }

    void anyKeyMeansOnboarded()
    {
        QSettings().setValue("language", "fr");
        // The note from init was taken on an empty store, so it has to be renewed for the key to
        // count.
        VelomiraSettings::noteStoreStateAtStartup();
        VelomiraSettings settings;
        QVERIFY(settings.onboardingCompleted());
        QCOMPARE(settings.startScreen(), QStringLiteral("rides"));
    }

    // A deployment's values in the organisation's shared file are read beneath
    // the application's own, yet the installation still starts fresh.
    void deploymentValuesLeaveTheStoreFresh()
    {
        // Built with an organisation and no application name, this opens the file that QSettings
        // searches after the application's own when a key is missing there.
        QSettings shared(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName());
        shared.setValue("webApi/staticFileHostUrl", "http://127.0.0.1:4321/static");
        shared.sync();
        // Taken with the shared value in place, so the note has to judge the application's own
        // keys and leave out those found by fallback. A plain look at allKeys would count the
        // fallback ones too.
        VelomiraSettings::noteStoreStateAtStartup();
        VelomiraSettings settings;
        QCOMPARE(settings.staticFileHostUrl(), QStringLiteral("http://127.0.0.1:4321/static"));
        QVERIFY(!settings.onboardingCompleted());
        QCOMPARE(settings.startScreen(), QStringLiteral("home"));
        // cleanup empties only the application's own store, so the shared file has to be emptied
        // here.
        shared.clear();
    }

    // Keys written during start-up (client id, start screen, migrations) must
    // not make a fresh installation look set up.
    void freshInstallationStaysNotOnboardedAfterStartupWrites()
    {
        VelomiraSettings settings;
        settings.clientId();
        settings.decideStartScreen();
        QVERIFY(!settings.onboardingCompleted());
        // An explicit false must leave the state as it is; the explicit true that follows is what
        // changes it, with no new start needed.
        settings.setOnboardingCompleted(false);
        QVERIFY(!settings.onboardingCompleted());
        settings.setOnboardingCompleted(true);
        QVERIFY(settings.onboardingCompleted());
    }

    void startScreen_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("home") << "home" << "home";
        QTest::newRow("training") << "training" << "training";
        QTest::newRow("challenges") << "challenges" << "challenges";
        QTest::newRow("rides") << "rides" << "rides";
        QTest::newRow("capital H") << "Home" << "home";
        // An unknown text reads as "home", while the setter turns one into "rides"; the getter and
        // setter have different fallbacks.
        QTest::newRow("unknown") << "garage" << "home";
    }
    void startScreen()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QSettings().setValue("ui/startScreen", stored);
        QCOMPARE(VelomiraSettings().startScreen(), read);
    }

    void setStartScreenStoresRidesForUnknownTexts_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("home") << "home" << "home";
        QTest::newRow("training") << "training" << "training";
        QTest::newRow("challenges") << "challenges" << "challenges";
        QTest::newRow("other") << "Training" << "rides";
        QTest::newRow("empty") << "" << "rides";
    }
    void setStartScreenStoresRidesForUnknownTexts()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        VelomiraSettings().setStartScreen(given);
        QCOMPARE(QSettings().value("ui/startScreen").toString(), stored);
    }

    void decideStartScreenKeepsAStoredChoice()
    {
        // The installation is fresh here, so a decision made anew would store "home"; "training"
        // surviving shows that an existing choice is left alone.
        QSettings().setValue("ui/startScreen", "training");
        VelomiraSettings().decideStartScreen();
        QCOMPARE(QSettings().value("ui/startScreen").toString(), QStringLiteral("training"));
    }

    void clientIdIsMadeOnce()
    {
        VelomiraSettings settings;
        const QString first = settings.clientId();
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(first).hasMatch());
        QCOMPARE(settings.clientId(), first);
        // A new object gives the same id, so it was read from the store and not from a member.
        QCOMPARE(VelomiraSettings().clientId(), first);
        // With the key gone, even the object that has already handed out an id makes a new one, so
        // no id is remembered outside the store.
        QSettings().remove("clientId");
        const QString second = settings.clientId();
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(second).hasMatch());
        QVERIFY(second != first);
    }

    void videoFoldersOnEmptyStore()
    {
        QCOMPARE(VelomiraSettings().videoFolders(), QStringList{defaultVideoFolder()});
    }

    void legacyFolderEqualToDefaultIsListedTwice()
    {
        // The single videoFolder key is listed alongside the default without a check for equality,
        // so the same path appears twice. The array in the next test does drop the repeat.
        QSettings().setValue("videoFolder", defaultVideoFolder());
        QCOMPARE(VelomiraSettings().videoFolders(), (QStringList{defaultVideoFolder(), defaultVideoFolder()}));
    }

    void arrayFolderEqualToDefaultIsListedOnce()
    {
        QSettings store;
        // QSettings writes an array as a size key plus numbered groups counting from 1, here
        // videoFolders/size and videoFolders/1/videoFolder.
        store.beginWriteArray("videoFolders", 1);
        store.setArrayIndex(0);
        store.setValue("videoFolder", defaultVideoFolder());
        store.endArray();
        QCOMPARE(VelomiraSettings().videoFolders(), QStringList{defaultVideoFolder()});
    }

    void addVideoFolder()
    {
        VelomiraSettings settings;
        // The return value tells whether the list grew: the default folder is in it already, so
        // the answer is false and nothing is written.
        QVERIFY(!settings.addVideoFolder(defaultVideoFolder()));
        QVERIFY(QSettings().allKeys().isEmpty());
        QVERIFY(settings.addVideoFolder("/zz/videos"));
        QVERIFY(settings.addVideoFolder("/aa/videos"));
        // Added as zz, then aa, but listed in text order, with the default folder sorted in among
        // them.
        QCOMPARE(settings.videoFolders(), (QStringList{"/aa/videos", defaultVideoFolder(), "/zz/videos"}));
        // The default folder is not stored: the list shows three entries, the array holds two.
        QCOMPARE(QSettings().value("videoFolders/size").toInt(), 2);
        QVERIFY(!settings.addVideoFolder("/aa/videos"));
    }

    void removeVideoFolder()
    {
        VelomiraSettings settings;
        // Planted by raw key to give the list three sources at once: this key, the array that
        // addVideoFolder fills and the default.
        QSettings().setValue("videoFolder", "/legacy");
        settings.addVideoFolder("/extra");
        // The same call serves both sources; here it drops the single key, further down an entry
        // of the array.
        settings.removeVideoFolder("/legacy");
        QVERIFY(!QSettings().contains("videoFolder"));
        QCOMPARE(settings.videoFolders(), (QStringList{"/extra", defaultVideoFolder()}));
        settings.removeVideoFolder("/extra");
        QCOMPARE(settings.videoFolders(), QStringList{defaultVideoFolder()});
        // The default folder belongs to the list whatever the store says, so removing it changes
        // nothing.
        settings.removeVideoFolder(defaultVideoFolder());
        QCOMPARE(settings.videoFolders(), QStringList{defaultVideoFolder()});
    }

    void aspectRatio_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("keep") << "KeepAspectRatio" << int(Qt::KeepAspectRatio);
        QTest::newRow("expanding") << "KeepAspectRatioByExpanding" << int(Qt::KeepAspectRatioByExpanding);
        // Only the exact text counts, so this one gets the expanding mode, which is also what an
        // empty store gives.
        QTest::newRow("other case") << "keepaspectratio" << int(Qt::KeepAspectRatioByExpanding);
    }
    void aspectRatio()
    {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        QSettings().setValue("display/aspectRatioMode", stored);
        QCOMPARE(int(VelomiraSettings().videoAspectRatio()), mode);
    }

    void setAspectRatio()
    {
        VelomiraSettings settings;
        settings.setVideoAspectRatio(Qt::KeepAspectRatio);
        QCOMPARE(QSettings().value("display/aspectRatioMode").toString(), QStringLiteral("KeepAspectRatio"));
        // A third mode has no text of its own and is stored as the expanding one.
        settings.setVideoAspectRatio(Qt::IgnoreAspectRatio);
        QCOMPARE(QSettings().value("display/aspectRatioMode").toString(), QStringLiteral("KeepAspectRatioByExpanding"));
    }

    void syncLogsItsDiagnosticLine()
    {
        VelomiraSettings settings;
        settings.setLanguage("nl");
        // Has to be announced before sync runs. Qt Test then fails the test if no message fits, so
        // the wording and even the double spaces of the line are fixed by this pattern.
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("^SETTINGSDIAG: sync\\(\\) status= NoError  sharedFile= .+  probeFile= .+$"));
        settings.sync();
    }

    // Ride-view layout keys.

    void rideViewDefaults()
    {
        VelomiraSettings settings;
        QCOMPARE(settings.rideControlsPlacement(), VelomiraSettings::OVER_VIDEO);
        QVERIFY(!settings.rideControlsBelowVideo());
        QCOMPARE(settings.rideHudTheme(), QStringLiteral("modern"));
        QCOMPARE(settings.rideViewMainViewMode(), VelomiraSettings::ALL);
        QCOMPARE(settings.rideViewProfileMode(), VelomiraSettings::BOTH);
        QCOMPARE(settings.rideViewWorkoutProfileMode(), VelomiraSettings::WORKOUT);
        QCOMPARE(settings.rideViewMapMode(), VelomiraSettings::OFF);
        QVERIFY(settings.pathOnMapEnabled());
        QCOMPARE(settings.rideMapSize(), QStringLiteral("small"));
        QCOMPARE(settings.orientationMetricsBar(), VelomiraSettings::HORIZONTAL_BOTTOM);
        QCOMPARE(settings.metricsOpacity(), VelomiraSettings::LIGHTER);
        QCOMPARE(settings.metricsPreset(), QStringLiteral("full"));
        QVERIFY(settings.rideViewDoRestore());
    }

    void classicLayoutGivesControlsBelowVideo()
    {
        // This one key answers for two settings while their own keys are missing: the placement
        // goes below the video and the HUD theme becomes classic.
        QSettings().setValue("display/classicRideViewLayout", true);
        VelomiraSettings settings;
        QCOMPARE(settings.rideControlsPlacement(), VelomiraSettings::BELOW_VIDEO);
        QCOMPARE(settings.rideHudTheme(), QStringLiteral("classic"));
        // The classic layout key is still set, so this shows that the placement's own key goes
        // first.
        settings.setRideControlsPlacement(VelomiraSettings::OVER_VIDEO);
        QCOMPARE(settings.rideControlsPlacement(), VelomiraSettings::OVER_VIDEO);
    }

    void emptyHudThemeIsKept()
    {
        QSettings().setValue("display/rideHudTheme", QString());
        QCOMPARE(VelomiraSettings().rideHudTheme(), QString());
    }

    // Each row: the key, a stored text and what the getter answers (as the number).
    void enumReading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("value");
        QTest::newRow("placement below") << "rideControlsPlacement" << "below_video" << 1;
        // Differs from the row above by one capital and so falls back to 0.
        QTest::newRow("placement other") << "rideControlsPlacement" << "Below_video" << 0;
        QTest::newRow("view videoOnly") << "mainViewMode" << "videoOnly" << 4;
        QTest::newRow("view allProfileOnTop") << "mainViewMode" << "allProfileOnTop" << 1;
        QTest::newRow("view other") << "mainViewMode" << "ALL" << 0;
        QTest::newRow("profile short") << "profileMode" << "short" << 2;
        QTest::newRow("profile full") << "profileMode" << "full" << 1;
        QTest::newRow("profile workout") << "profileMode" << "workout" << 0;
        // profileMode gives 0 for this text, while profileModeWorkout reads it as 4: the two keys
        // take different sets of texts.
        QTest::newRow("profile workoutAndFull") << "profileMode" << "workoutAndFull" << 0;
        QTest::newRow("workout profile full") << "profileModeWorkout" << "full" << 1;
        QTest::newRow("workout profile workoutAndFull") << "profileModeWorkout" << "workoutAndFull" << 4;
        QTest::newRow("workout profile both") << "profileModeWorkout" << "both" << 3;
        QTest::newRow("workout profile short") << "profileModeWorkout" << "short" << 3;
        QTest::newRow("map street") << "mapMode" << "street" << 1;
        QTest::newRow("map satellite") << "mapMode" << "satellite" << 0;
        QTest::newRow("orientation vertical") << "layoutOrientationMetricsBar" << "vertical_left" << 1;
        QTest::newRow("orientation other") << "layoutOrientationMetricsBar" << "vertical" << 0;
        QTest::newRow("opacity dark") << "metrics_opacity" << "dark" << 4;
        QTest::newRow("opacity light") << "metrics_opacity" << "light" << 0;
        // Case matters here too: "Dark" is treated like the unknown "grey" and gives 2, not the 4
        // of "dark".
        QTest::newRow("opacity other case") << "metrics_opacity" << "Dark" << 2;
        QTest::newRow("opacity unknown") << "metrics_opacity" << "grey" << 2;
    }
    void enumReading()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, value);
        QSettings().setValue("display/" + key, stored);
        VelomiraSettings settings;
        // No row expects -1, so a key missing from the chain below fails instead of passing as a
        // real 0.
        int read = -1;
        if (key == "rideControlsPlacement")
            read = settings.rideControlsPlacement();
        else if (key == "mainViewMode")
            read = settings.rideViewMainViewMode();
        else if (key == "profileMode")
            read = settings.rideViewProfileMode();
        else if (key == "profileModeWorkout")
            read = settings.rideViewWorkoutProfileMode();
        else if (key == "mapMode")
            read = settings.rideViewMapMode();
        else if (key == "layoutOrientationMetricsBar")
            read = settings.orientationMetricsBar();
        else if (key == "metrics_opacity")
            read = settings.metricsOpacity();
        QCOMPARE(read, value);
    }

    void enumWriting_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("placement below") << "rideControlsPlacement" << 1 << "below_video";
        QTest::newRow("placement other") << "rideControlsPlacement" << 5 << "over_video";
        QTest::newRow("view videoAndMetrics") << "mainViewMode" << 3 << "videoAndMetrics";
        // The setters take plain numbers, so one outside the known range can arrive; it is stored
        // as a fixed text, here "all" for 9.
        QTest::newRow("view out of range") << "mainViewMode" << 9 << "all";
        QTest::newRow("profile short") << "profileMode" << 2 << "short";
        QTest::newRow("profile workout") << "profileMode" << 3 << "both";
        QTest::newRow("workout profile and full") << "profileModeWorkout" << 4 << "workoutAndFull";
        // 2 is stored as "workout" under this key, while profileMode stores the same number as
        // "short".
        QTest::newRow("workout profile short") << "profileModeWorkout" << 2 << "workout";
        QTest::newRow("map off") << "mapMode" << 0 << "off";
        // 2 is stored as "street", which reads back as 1, so this number does not survive a round
        // trip.
        QTest::newRow("map 2") << "mapMode" << 2 << "street";
        QTest::newRow("orientation vertical") << "layoutOrientationMetricsBar" << 1 << "vertical_left";
        QTest::newRow("orientation other") << "layoutOrientationMetricsBar" << 3 << "horizontal_bottom";
        QTest::newRow("opacity darker") << "metrics_opacity" << 3 << "darker";
        QTest::newRow("opacity 9") << "metrics_opacity" << 9 << "normal";
    }
    void enumWriting()
    {
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(QString, stored);
        VelomiraSettings settings;
        if (key == "rideControlsPlacement")
            settings.setRideControlsPlacement(value);
        else if (key == "mainViewMode")
            settings.setRideViewMainViewMode(value);
        else if (key == "profileMode")
            settings.setRideViewProfileMode(value);
        else if (key == "profileModeWorkout")
            settings.setRideViewWorkoutProfileMode(value);
        else if (key == "mapMode")
            settings.setRideViewMapMode(value);
        else if (key == "layoutOrientationMetricsBar")
            settings.setOrientationMetricsBar(value);
        else if (key == "metrics_opacity")
            settings.setMetricsOpacity(value);
        // Compared as raw text, since a getter with a fallback would hide a wrong text.
        QCOMPARE(QSettings().value("display/" + key).toString(), stored);
    }

    void mapSize()
    {
        VelomiraSettings settings;
        // The setter stores the text unchecked and the getter judges it: "huge" is in the store
        // but reads as "small".
        settings.setRideMapSize("huge");
        QCOMPARE(QSettings().value("display/rideMapSize").toString(), QStringLiteral("huge"));
        QCOMPARE(settings.rideMapSize(), QStringLiteral("small"));
        settings.setRideMapSize("large");
        QCOMPARE(settings.rideMapSize(), QStringLiteral("large"));
    }

    void textKeysRoundTrip()
    {
        VelomiraSettings settings;
        settings.setMetricsPreset("route");
        settings.setRideHudTheme("daylight");
        settings.setPathOnMapEnabled(false);
        settings.setRideViewDoRestore(false);
        VelomiraSettings other;
        QCOMPARE(other.metricsPreset(), QStringLiteral("route"));
        QCOMPARE(other.rideHudTheme(), QStringLiteral("daylight"));
        QVERIFY(!other.pathOnMapEnabled());
        QVERIFY(!other.rideViewDoRestore());
    }

    // The panes' settings whose getter and setter come from their row read and
    // write the keys riders' files already hold, with the same defaults.
    void keyedSettingsKeepTheirKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("fallback");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<Read>("read");
        QTest::addColumn<Write>("write");
// Packs getter and setter into functions over QVariant, so one test body serves bool, int and text
// settings alike. The Type casts give the expected variants the setting's own type; without them
// the literal "full" would not go in as a QString.
#define KEYED_ROW(getter, setter, key, fallback, stored, Type)                                                         \
    QTest::newRow(#getter) << QStringLiteral(key) << QVariant::fromValue(Type(fallback))                               \
                           << QVariant::fromValue(Type(stored))                                                        \
                           << Read([](const VelomiraSettings& s) { return QVariant::fromValue(s.getter()); })          \
                           << Write([](VelomiraSettings& s, const QVariant& v) { s.setter(v.value<Type>()); })
        // In these rows the stored value differs from the fallback, so an answer from the default
        // cannot pass for one from the store.
        KEYED_ROW(saveTcxAlongsideFit, setSaveTcxAlongsideFit, "ride/saveTcxAlongsideFit", false, true, bool);
        KEYED_ROW(downloadRegion, setDownloadRegion, "downloadRegion", 0, 2, int);
        KEYED_ROW(metricsPreset, setMetricsPreset, "display/metricsPreset", "full", "route", QString);
        KEYED_ROW(rideViewDoRestore, setRideViewDoRestore, "display/restoreRideView", true, false, bool);
        KEYED_ROW(elevationDisplay, setElevationDisplay, "display/elevationDisplay", 0, 1, int);
        KEYED_ROW(powerAveragingForDisplayMilliseconds, setPowerAveragingForDisplayMilliseconds,
                  "display/powerAveragingMilliseconds", 3000, 10000, int);
        KEYED_ROW(poiEnabled, setPoiEnabled, "display/poiEnabled", true, false, bool);
        KEYED_ROW(powerZoneColorEnabled, setPowerZoneColorEnabled, "display/powerZoneColorEnabled", true, false, bool);
        KEYED_ROW(pathOnMapEnabled, setPathOnMapEnabled, "display/pathOnMapEnabled", true, false, bool);
        KEYED_ROW(warmingUpEnabled, setWarmingUpEnabled, "ride/warmingUpEnabled", true, false, bool);
        KEYED_ROW(includeWarmingUpAndCoolingDownInTcx, setIncludeWarmingUpAndCoolingDownInTcx,
                  "ride/includeWarmingUpAndCoolingDownInTcx", true, false, bool);
        KEYED_ROW(rideLapsOnLoopRides, setRideLapsOnLoopRides, "ride/rideLapsOnLoopRides", true, false, bool);
#undef KEYED_ROW
    }

    void keyedSettingsKeepTheirKeys()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, fallback);
        QFETCH(QVariant, stored);
        QFETCH(Read, read);
        QFETCH(Write, write);

        QCOMPARE(read(VelomiraSettings()), fallback);
        QVERIFY(QSettings().allKeys().isEmpty());

        // As an existing rider's file holds it: a text, as the file gives it back.
        QSettings().setValue(key, stored.toString());
        // The getter has to turn the text into its own type: "10000" must come back as the number
        // 10000 and "false" as a bool.
        QCOMPARE(read(VelomiraSettings()), stored);

        VelomiraSettings settings;
        write(settings, fallback);
        QCOMPARE(QSettings().value(key).toString(), fallback.toString());
        // One key in the store shows that the setter writes where the file already has its value,
        // with no second key beside it.
        QCOMPARE(QSettings().allKeys(), QStringList{key});
    }
};

QTEST_GUILESS_MAIN(TestVelomiraSettings)
#include "tst_velomirasettings.moc"
