/*
 * Checks that the rider's simulation profile loads from and saves to the QSettings group the
 * caller has open, with defaults for missing keys and limits applied on the way. A profile is
 * built by chained with... calls, saved, and then read back by load or by raw key. The last test
 * is generated from VELOMIRA_SIMULATION_SETTINGS, the macro table that supplies each row's type,
 * key, default and limits, so a row added there is tested here as well.
 */
#include "config/usersimulationsettings.h"
#include "tests/support/testenvironment.h"

#include <QSettings>
#include <QtTest>

#include <memory>
#include <type_traits>

using velomira::config::UserSimulationSettings;
using velomira::model::RideType;

namespace {

// A value of the row's type other than its default and inside its limits.
template <typename T, typename Minimum, typename Maximum>
T otherThan(T fallback, Minimum, Maximum maximum)
{
    if constexpr (std::is_same_v<T, bool>) {
        return !fallback;
    } else {
        // Settled at compile time, so the conversion of maximum to T is not compiled for a row
        // without an upper limit.
        if constexpr (!std::is_same_v<Maximum, velomira::config::NoLimit>) {
            // Steps down only when a step up would pass the limit: a default of 100 with a maximum
            // of 150 gives 101, a default equal to its maximum gives one less.
            if (fallback + 1 > T(maximum))
                return fallback - 1;
        }
        return fallback + 1;
    }
}

QString storedKey(const char* group, const char* key)
{
    // An empty group adds no slash: "" and "user.weight" give user.weight, "simulation" and
    // "overrideFtp" give simulation/overrideFtp.
    return *group ? QString::fromLatin1(group) + u'/' + QString::fromLatin1(key) : QString::fromLatin1(key);
}

} // namespace

class TestUserSimulationSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<velomira::test::TestEnvironment> m_env;

private slots:
    void init() { m_env = std::make_unique<velomira::test::TestEnvironment>(); QSettings().clear(); }
    void cleanup() { QSettings().clear(); m_env.reset(); }

    void emptyGroupReadsTheDefaults()
    {
        QSettings settings;
        settings.beginGroup("someone");
        const auto s = UserSimulationSettings::load(settings);
        // load must leave the caller's group open as it found it, since the caller goes on using
        // the same QSettings.
        QCOMPARE(settings.group(), QStringLiteral("someone"));
        QCOMPARE(s.userWeight(), 75.0);
        QCOMPARE(s.roadBikeWeight(), 8.0);
        QCOMPARE(s.gravelBikeWeight(), 9.0);
        QCOMPARE(s.mountainBikeWeight(), 12.0);
        QCOMPARE(s.maximumUphillForSmartTrainer(), 25.0);
        QCOMPARE(s.maximumDownhillForSmartTrainer(), -25.0);
        QCOMPARE(s.difficultySetting(), 100);
        QCOMPARE(s.powerForElevationCorrection(), 0);
        QCOMPARE(s.userSuppliedFtp(), 220);
        QVERIFY(!s.useUserSuppliedFtp());
        QCOMPARE(s.userSuppliedDefaultTargetPower(), 176);
        QVERIFY(!s.useUserSuppliedDefaultTargetPower());
        QVERIFY(s.tacxNeoRoadFeelEnabled());
        QCOMPARE(s.pacerSlopePowerFactor(), 0.0);
    }

    void weightsAreRaisedToTheirMinimums()
    {
        QSettings settings;
        settings.setValue("user.weight", 30);
        // Text that is not a number does not bring back the default of 8.0; it reads as the
        // minimum, 6.8.
        settings.setValue("bike.weight", "heavy");
        QCOMPARE(UserSimulationSettings::load(settings).userWeight(), 45.0);
        QCOMPARE(UserSimulationSettings::load(settings).roadBikeWeight(), 6.8);

        // Saved values are checked by raw key, so the limit is seen in the store and not just put
        // right again by load.
        UserSimulationSettings().withUserWeight(40).withRoadBikeWeight(5).withGravelBikeWeight(5)
            .withMountainBikeWeight(5).save(settings);
        QCOMPARE(settings.value("user.weight").toDouble(), 45.0);
        QCOMPARE(settings.value("bike.weight").toDouble(), 6.8);
        QCOMPARE(settings.value("gravelbike.weight").toDouble(), 7.5);
        QCOMPARE(settings.value("mountainbike.weight").toDouble(), 7.5);

        // The profile in memory holds what the store will.
        QCOMPARE(UserSimulationSettings().withUserWeight(40).userWeight(), 45.0);
        // NaN compares false with every number, so a limit check can let it slip through unless
        // written with it in mind; here it ends at the minimum.
        QCOMPARE(UserSimulationSettings().withRoadBikeWeight(qQNaN()).roadBikeWeight(), 6.8);
    }

    void difficultyIsLimited_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("200") << 200 << 150;
        QTest::newRow("-5") << -5 << 0;
        QTest::newRow("80") << 80 << 80;
    }
    void difficultyIsLimited()
    {
        QFETCH(int, stored);
        QFETCH(int, read);
        QSettings settings;
        // Stored raw, past the with... calls, to show that load limits as well as
        // withDifficultySetting does: 200 becomes 150 and -5 becomes 0.
        settings.setValue("simulation/difficultySetting", stored);
        QCOMPARE(UserSimulationSettings::load(settings).difficultySetting(), read);
        QCOMPARE(UserSimulationSettings().withDifficultySetting(stored).difficultySetting(), read);
    }

    void bikeWeightFollowsTheRideType()
    {
        const auto s = UserSimulationSettings().withUserWeight(70).withRoadBikeWeight(7).withGravelBikeWeight(9.5)
                           .withMountainBikeWeight(13);
        QCOMPARE(s.bikeWeight(RideType::MOUNTAIN_BIKE), 13.0);
        QCOMPARE(s.bikeWeight(RideType::GRAVEL), 9.5);
        QCOMPARE(s.bikeWeight(RideType::ROAD), 7.0);
        // A ride type of 3 is weighed with the road bike: 70 + 7 = 77, where the mountain bike
        // gives 70 + 13 = 83.
        QCOMPARE(s.totalWeight(RideType(3)), 77.0);
        QCOMPARE(s.totalWeight(RideType::MOUNTAIN_BIKE), 83.0);
    }

    void saveThenLoadGivesAnEqualValue()
    {
        // Every value here differs from its default, so a field that save or load passed over
        // would come back wrong.
        const auto s = UserSimulationSettings()
                           .withUserWeight(68.5)
                           .withRoadBikeWeight(7.2)
                           .withGravelBikeWeight(9.1)
                           .withMountainBikeWeight(11.9)
                           .withMaximumUphillForSmartTrainer(18)
                           .withMaximumDownhillForSmartTrainer(-6)
                           .withDifficultySetting(60)
                           .withPowerForElevationCorrection(5)
                           .withUserSuppliedFtp(265)
                           .withUseUserSuppliedFtp(true)
                           .withUserSuppliedDefaultTargetPower(210)
                           .withUseUserSuppliedTargetPower(true)
                           .withTacxNeoRoadFeelEnabled(false)
                           .withPacerSlopePowerFactor(0.4);
        QSettings settings;
        settings.beginGroup("rider");
        s.save(settings);
        QCOMPARE(settings.group(), QStringLiteral("rider"));
        // The group is closed so that the next lookups can name the full key from the top,
        // "rider/" included.
        settings.endGroup();
        QCOMPARE(settings.value("rider/simulation/overrideFtp").toInt(), 265);
        QCOMPARE(settings.value("rider/user.weight").toDouble(), 68.5);

        settings.beginGroup("rider");
        const auto r = UserSimulationSettings::load(settings);
        QCOMPARE(r.userWeight(), s.userWeight());
        QCOMPARE(r.roadBikeWeight(), s.roadBikeWeight());
        QCOMPARE(r.gravelBikeWeight(), s.gravelBikeWeight());
        QCOMPARE(r.mountainBikeWeight(), s.mountainBikeWeight());
        QCOMPARE(r.maximumUphillForSmartTrainer(), 18.0);
        QCOMPARE(r.maximumDownhillForSmartTrainer(), -6.0);
        QCOMPARE(r.difficultySetting(), 60);
        QCOMPARE(r.powerForElevationCorrection(), 5);
        QCOMPARE(r.userSuppliedFtp(), 265);
        QVERIFY(r.useUserSuppliedFtp());
        QCOMPARE(r.userSuppliedDefaultTargetPower(), 210);
        QVERIFY(r.useUserSuppliedDefaultTargetPower());
        QVERIFY(!r.tacxNeoRoadFeelEnabled());
        QCOMPARE(r.pacerSlopePowerFactor(), 0.4);
    }
    // Every row of the table: an empty group reads its default, and a value
    // other than it is saved under the row's key and read back.
    void everyRowSavedUnderItsKey_data()
    {
        QTest::addColumn<QString>("key");
// One data row per table row; the getter's name is the tag, and the test body finds its block by
// that same text.
#define VELOMIRA_TEST_ROW(Type, getter, withName, group, key, ...) QTest::newRow(#getter) << storedKey(group, key);
        VELOMIRA_SIMULATION_SETTINGS(VELOMIRA_TEST_ROW)
#undef VELOMIRA_TEST_ROW
    }
    void everyRowSavedUnderItsKey()
    {
        QFETCH(QString, key);
        QSettings settings;
        settings.beginGroup("rider");
        // Derived, so that the rows' defaults and limits are found by their names.
        struct Rows : UserSimulationSettings
        {
            static void check(QSettings& settings, const QString& key)
            {
                using velomira::config::noLimit;
                // The table expands to one if block per row, and the tag picks the block that
                // runs.
                const QByteArray row = QTest::currentDataTag();
#define VELOMIRA_TEST_ROW(Type, getter, withName, group, rowKey, fallback, minimum, maximum, ...)                      \
    if (row == #getter) {                                                                                              \
        QCOMPARE(UserSimulationSettings::load(settings).getter(), Type(fallback));                                     \
        const Type value = otherThan(Type(fallback), minimum, maximum);                                                \
        UserSimulationSettings().withName(value).save(settings);                                                       \
        QCOMPARE(settings.value(key).value<Type>(), value);                                                            \
        QCOMPARE(UserSimulationSettings::load(settings).getter(), value);                                              \
    }
                // In a block the default is read before anything is saved; after the save the
                // group holds the other value and the order could not be turned round.
                VELOMIRA_SIMULATION_SETTINGS(VELOMIRA_TEST_ROW)
#undef VELOMIRA_TEST_ROW
            }
        };
        Rows::check(settings, key);
    }
};

QTEST_GUILESS_MAIN(TestUserSimulationSettings)
#include "tst_usersimulationsettings.moc"
