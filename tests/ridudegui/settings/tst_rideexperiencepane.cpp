/*
 * Checks how the ride experience pane maps its properties to stored settings: the text each setter
 * writes, what the getter reads back and when a change is announced. Properties are set by name
 * through emitted(), which counts the notify signal, and the stored text is read from the settings
 * directly. The settings object is a real one that persists, so the groups the pane writes to are
 * emptied before and after each test. A last test compares the signals of a full refresh with
 * those the meta-object lists.
 */
#include "config/velomirasettings.h"
#include "ridudegui/settings/rideexperiencepanebackend.h"
#include "tests/ridudegui/settings/panerows.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::RideExperiencePaneBackend;

class TestRideExperiencePane : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    std::unique_ptr<RideExperiencePaneBackend> m_pane;

    // Sets a property by name and returns how often its notify signal fired during that one call.
    // The spy lives only as long as the call, so counts never add up across calls. It must be
    // created before the property is set, since the signal comes from inside the setter.
    int emitted(const char* property, const QVariant& value)
    {
        const QMetaProperty meta = m_pane->metaObject()->property(m_pane->metaObject()->indexOfProperty(property));
        QSignalSpy spy(m_pane.get(), meta.notifySignal());
        m_pane->setProperty(property, value);
        return int(spy.size());
    }

    // Gives the raw text under a key, past the pane's own reading of it. A key that is not stored
    // gives an empty text.
    QString stored(const QString& key) const { return m_settings->value(key).toString(); }

private slots:
    void init()
    {
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
        // A value left by a run that was cut short would make a setter see no change, and the
        // expected signal would be missing.
        for (const char* group : {"display", "ride", "workouts"})
            m_settings->remove(QString::fromLatin1(group));
        m_pane = std::make_unique<RideExperiencePaneBackend>(*m_settings);
    }

    void cleanup()
    {
        // The pane was built on a reference to the settings, so it goes before them.
        m_pane.reset();
        for (const char* group : {"display", "ride", "workouts"})
            m_settings->remove(QString::fromLatin1(group));
        m_settings.reset();
    }

    // One row or more for each of the pane's rows in the settings' table.
    void settersWriteThroughOnAChangeOnly_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        // What the getter gives back, which differs from the value set when that value is unknown:
        // opacity 7 reads as 2.
        QTest::addColumn<QVariant>("reads");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("storedText");
        QTest::addColumn<int>("announced");
        // Remembers which properties have a row, for the comparison with the pane's table at the
        // end.
        QList<QByteArray> tested;
        const auto row = [&tested](const char* tag, const char* property, const QVariant& value, const QVariant& reads,
                                   const char* key, const char* storedText, int announced) {
            QTest::newRow(tag) << QByteArray(property) << value << reads << QString::fromLatin1(key)
                               << QString::fromLatin1(storedText) << announced;
            tested << property;
        };
        row("controls below", "rideControlsPlacement", 1, 1, "display/rideControlsPlacement", "below_video", 1);
        // Stored as over the video, which it already was: nothing changed to announce.
        row("controls unknown", "rideControlsPlacement", 5, 0, "display/rideControlsPlacement", "over_video", 0);
        row("orientation left", "metricsOrientation", 1, 1, "display/layoutOrientationMetricsBar", "vertical_left", 1);
        // An unknown number falls back to normal, as the controls row above falls back to
        // over_video, but here the fallback differs from what was in effect, so it is announced.
        row("opacity unknown", "metricsOpacity", 7, 2, "display/metrics_opacity", "normal", 1);
        // Not every switch is stored as true or false: this one is stored as the name of an aspect
        // ratio mode.
        row("keep aspect", "videoFillScreen", false, false, "display/aspectRatioMode", "KeepAspectRatio", 1);
        row("map large", "mapSize", "large", "large", "display/rideMapSize", "large", 1);
        row("warming up off", "warmingUpEnabled", false, false, "ride/warmingUpEnabled", "false", 1);
        row("no beeps", "playBeepsForIntervalChanges", false, false, "workouts/playBeeps", "false", 1);
        row("averaging 10 s", "powerAveragingMs", 10000, 10000, "display/powerAveragingMilliseconds", "10000", 1);
        row("essentials", "metricsPreset", "essentials", "essentials", "display/metricsPreset", "essentials", 1);
        row("no restore", "restoreRideView", false, false, "display/restoreRideView", "false", 1);
        row("altitude as gain", "altitudeDisplay", 1, 1, "display/elevationDisplay", "1", 1);
        row("no points of interest", "poiEnabled", false, false, "display/poiEnabled", "false", 1);
        row("no zone colours", "powerZoneColorEnabled", false, false, "display/powerZoneColorEnabled", "false", 1);
        row("no path on the map", "pathOnMapEnabled", false, false, "display/pathOnMapEnabled", "false", 1);
        row("tcx without warm-up", "includeWarmingUpAndCoolingDownInTcx", false, false,
            "ride/includeWarmingUpAndCoolingDownInTcx", "false", 1);
        row("no laps on loops", "rideLapsOnLoopRides", false, false, "ride/rideLapsOnLoopRides", "false", 1);
        row("no interval list", "showIntervalList", false, false, "workouts/showIntervalList", "false", 1);
        // Each property passed to the callback gets a row with an invalid value. The test turns
        // such a row into a failure that carries the property's name, so a setting added to the
        // pane's table cannot go untested unnoticed.
        velomira::test::addRowsWithoutTest(
            velomira::test::rideExperiencePaneRows(), tested, [](const QByteArray& property) {
                QTest::newRow(property + ": no test row")
                    << property << QVariant() << QVariant() << QString() << QString() << 0;
            });
    }

    void settersWriteThroughOnAChangeOnly()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, reads);
        QFETCH(QString, key);
        QFETCH(QString, storedText);
        QFETCH(int, announced);
        // Comes before any setter is called, so a missing row is reported as such and not as a
        // wrong value.
        QVERIFY2(value.isValid(), "a row of the pane's table without its row in this test");
        QCOMPARE(emitted(property, value), announced);
        QCOMPARE(m_pane->property(property), reads);
        QCOMPARE(stored(key), storedText);
        // Setting what the property already reads is no change. With opacity, 7 is announced once
        // and reads as 2, and setting 2 afterwards announces nothing.
        QCOMPARE(emitted(property, reads), 0);
    }

    // Writes to the settings behind the pane's back, which shows that the getter looks at them on
    // each call. With no theme stored and the controls below the video, it reads classic.
    void hudThemeReadsOneOfThree()
    {
        m_settings->setValue(QStringLiteral("display/rideControlsPlacement"), QStringLiteral("below_video"));
        QCOMPARE(m_pane->rideHudTheme(), QStringLiteral("classic"));
        // A theme the pane does not know reads as modern.
        m_settings->setValue(QStringLiteral("display/rideHudTheme"), QStringLiteral("neon"));
        QCOMPARE(m_pane->rideHudTheme(), QStringLiteral("modern"));
        // The pane already reads modern here, yet setting it counts as a change, because the
        // stored text is still neon. Afterwards the store holds modern.
        QCOMPARE(emitted("rideHudTheme", QStringLiteral("modern")), 1);
        QCOMPARE(stored(QStringLiteral("display/rideHudTheme")), QStringLiteral("modern"));
    }

    // Setting 3000 ms while nothing is stored neither announces a change nor writes the key, so
    // the rider stays on the default.
    void defaultAveragingIsNoChange()
    {
        QCOMPARE(emitted("powerAveragingMs", 3000), 0);
        QVERIFY(!m_settings->contains(QStringLiteral("display/powerAveragingMilliseconds")));
    }

    // The list does not follow the order of the ids: 1, stored as vertical_left, comes first and 0
    // last. A position in the list can therefore not be used as an id.
    void orientationsListLeftFirst()
    {
        const QVariantList list = m_pane->availableMetricsOrientations();
        QCOMPARE(list.first().toMap().value(QStringLiteral("id")).toInt(), 1);
        QCOMPARE(list.last().toMap().value(QStringLiteral("id")).toInt(), 0);
    }

    // Every setting the pane shows is announced exactly once, and nothing
    // else is: the notify signals come from the meta-object, so a new
    // setting is covered without touching this test.
    void refreshAnnouncesEverySettingOnce()
    {
        const QMetaObject* meta = m_pane->metaObject();
        QStringList notifying;
        // Starts at the pane class's own properties, so objectName and its signal are not
        // expected.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            if (meta->property(i).hasNotifySignal())
                notifying << QString::fromLatin1(meta->property(i).notifySignal().methodSignature()) + " x1";
        }
        notifying.sort();
        // Properties that share a notify signal expect it once, not once for each property.
        notifying.removeDuplicates();
        QVERIFY(!notifying.isEmpty());
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        // Listens to every signal the class declares, including those that belong to no property,
        // so an extra emission shows up as well as a missing one.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(m_pane.get(), meta->method(i)));
        }
        m_pane->refreshAll();
        QStringList fired;
        for (const auto& spy : spies) {
            // A signal that fired twice is listed as x2 and does not match the expected x1. Both
            // lists are sorted, so the order in which the pane emits them does not matter.
            if (!spy->isEmpty())
                fired << QStringLiteral("%1 x%2").arg(QString::fromLatin1(spy->signal())).arg(spy->size());
        }
        fired.sort();
        QCOMPARE(fired, notifying);
    }
};

QTEST_MAIN(TestRideExperiencePane)
#include "tst_rideexperiencepane.moc"
