/*
 * Checks that small settings classes use fixed QSettings keys, with the right default when a key
 * is missing. init builds a new TestEnvironment and empties the store, and cleanup undoes both, so
 * a test sees only what it wrote itself. Settings are written through a settings object and looked
 * up through a plain QSettings, or the other way round, which ties both ends to the same key text.
 */
#include "config/settingsgroups.h"
#include "tests/support/testenvironment.h"

#include <QStandardPaths>
#include <QtTest>

#include <memory>

using velomira::config::AntChannelSettings;
using velomira::config::PreDownloadSettings;
using velomira::config::SensorHealthSettings;
using velomira::config::VazeZuziduSettings;
using velomira::config::WorkoutSettings;

class TestSettingsGroups : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_env;

    static QString documents()
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }

private slots:
    void init() { m_env = std::make_unique<velomira::test::TestEnvironment>(); QSettings().clear(); }
    // Goes in the reverse order of init: the store is emptied while the environment the test ran
    // in still exists.
    void cleanup() { QSettings().clear(); m_env.reset(); }

    void defaultsOnEmptyStore()
    {
        QVERIFY(!VazeZuziduSettings().showWattbikeIndicator());
        QCOMPARE(PreDownloadSettings().downloadFolder(), documents() + "/Velomira/Download");
        QVERIFY(WorkoutSettings().playBeepsForIntervalChanges());
        QVERIFY(WorkoutSettings().showIntervalList());
        QCOMPARE(AntChannelSettings().antChannel(), QStringLiteral("default"));
    }

    void valuesLandInTheirGroups()
    {
        VazeZuziduSettings().setShowWattbikeIndicator(true);
        PreDownloadSettings().setDownloadFolder("/data/offline");
        WorkoutSettings workouts;
        workouts.setPlayBeepsForIntervalChanges(false);
        workouts.setShowIntervalList(false);
        AntChannelSettings().setAntChannel("alt1");

        // The raw key texts are spelled out here because a getter and setter that both moved to a
        // new key would still agree with each other.
        QSettings store;
        QCOMPARE(store.value("vazeZuzidu/wattbikeShowIndicator").toBool(), true);
        QCOMPARE(store.value("preDownload/downloadFolder").toString(), QStringLiteral("/data/offline"));
        QCOMPARE(store.value("workouts/playBeeps").toBool(), false);
        QCOMPARE(store.value("workouts/showIntervalList").toBool(), false);
        QCOMPARE(store.value("Sensor_Configuration/antChannelSegment").toString(), QStringLiteral("alt1"));

        QVERIFY(VazeZuziduSettings().showWattbikeIndicator());
        QCOMPARE(PreDownloadSettings().downloadFolder(), QStringLiteral("/data/offline"));
        QVERIFY(!WorkoutSettings().playBeepsForIntervalChanges());
        QVERIFY(!WorkoutSettings().showIntervalList());
    }

    void emptyDownloadFolderReadsAsDefault()
    {
        // The key exists but holds an empty text, which this getter treats like a missing key.
        QSettings().setValue("preDownload/downloadFolder", QString());
        QCOMPARE(PreDownloadSettings().downloadFolder(), documents() + "/Velomira/Download");
    }

    void channelNumbers_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<int>("send");
        QTest::addColumn<int>("pairedFec");
        QTest::newRow("default") << "default" << 1 << 2;
        QTest::newRow("alt1") << "alt1" << 3 << 4;
        QTest::newRow("alt2") << "alt2" << 5 << 6;
        // Case counts: "Default" is not "default", so it gets 5 and 6 like the unknown text below,
        // not 1 and 2.
        QTest::newRow("other case") << "Default" << 5 << 6;
        QTest::newRow("unknown") << "xyz" << 5 << 6;
    }
    void channelNumbers()
    {
        QFETCH(QString, segment);
        QFETCH(int, send);
        QFETCH(int, pairedFec);
        AntChannelSettings settings;
        settings.setAntChannel(segment);
        QCOMPARE(settings.CHANNEL_NUMBER(), 0);
        QCOMPARE(settings.SEND_CHANNEL_NUMBER(), send);
        QCOMPARE(settings.PAIRED_FE_C_SEND_CHANNEL_NUMBER(), pairedFec);
    }

    void sensorKeysWithSlashShareARecord()
    {
        // QSettings takes a slash as a group separator, so the slash in a sensor key is stored as
        // an underscore. AA/BB and AA_BB thus name one record, from either side.
        SensorHealthSettings health;
        health.setFailedSessions("AA/BB", 4);
        QCOMPARE(QSettings().value("sensorHealth/AA_BB/failedSessions").toInt(), 4);
        QCOMPARE(health.failedSessions("AA_BB"), 4);
        health.setRemindSuppressed("AA_BB", true);
        QVERIFY(health.remindSuppressed("AA/BB"));
    }

    void emptySensorKeyIsIgnored()
    {
        SensorHealthSettings health;
        health.setFailedSessions("", 3);
        health.setRemindSuppressed("", true);
        // Looked at before the getters run, so it judges the two setters alone.
        QVERIFY(QSettings().allKeys().isEmpty());
        QCOMPARE(health.failedSessions(""), 0);
        QVERIFY(!health.remindSuppressed(""));
    }

    void forgetRemovesOnlyThatSensor()
    {
        SensorHealthSettings health;
        health.setFailedSessions("one", 10);
        health.setRemindSuppressed("one", true);
        health.setFailedSessions("two", 2);
        health.forget("one");
        QCOMPARE(health.failedSessions("one"), 0);
        QVERIFY(!health.remindSuppressed("one"));
        QCOMPARE(health.failedSessions("two"), 2);
        // The whole key list is compared, so a key of "one" left behind would fail even where its
        // getter answers with the default.
        QCOMPARE(QSettings().allKeys(), QStringList{"sensorHealth/two/failedSessions"});
    }
};

QTEST_GUILESS_MAIN(TestSettingsGroups)
#include "tst_settingsgroups.moc"
