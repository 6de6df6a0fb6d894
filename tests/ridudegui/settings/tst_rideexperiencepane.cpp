#include "config/velomirasettings.h"
#include "ridudegui/settings/rideexperiencepanebackend.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::RideExperiencePaneBackend;

class TestRideExperiencePane : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    std::unique_ptr<RideExperiencePaneBackend> m_pane;

    int emitted(const char* property, const QVariant& value)
    {
        const QMetaProperty meta = m_pane->metaObject()->property(m_pane->metaObject()->indexOfProperty(property));
        QSignalSpy spy(m_pane.get(), meta.notifySignal());
        m_pane->setProperty(property, value);
        return int(spy.size());
    }

    QString stored(const QString& key) const { return m_settings->value(key).toString(); }

private slots:
    void init()
    {
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
        for (const char* group : {"display", "ride", "workouts"})
            m_settings->remove(QString::fromLatin1(group));
        m_pane = std::make_unique<RideExperiencePaneBackend>(*m_settings);
    }

    void cleanup()
    {
        m_pane.reset();
        for (const char* group : {"display", "ride", "workouts"})
            m_settings->remove(QString::fromLatin1(group));
        m_settings.reset();
    }

    void settersWriteThroughOnAChangeOnly_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("reads");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("storedText");
        QTest::newRow("controls below") << QByteArray("rideControlsPlacement") << QVariant(1) << QVariant(1)
                                        << "display/rideControlsPlacement" << "below_video";
        QTest::newRow("controls unknown") << QByteArray("rideControlsPlacement") << QVariant(5) << QVariant(0)
                                          << "display/rideControlsPlacement" << "over_video";
        QTest::newRow("orientation left") << QByteArray("metricsOrientation") << QVariant(1) << QVariant(1)
                                          << "display/layoutOrientationMetricsBar" << "vertical_left";
        QTest::newRow("opacity unknown") << QByteArray("metricsOpacity") << QVariant(7) << QVariant(2)
                                         << "display/metrics_opacity" << "normal";
        QTest::newRow("keep aspect") << QByteArray("videoFillScreen") << QVariant(false) << QVariant(false)
                                     << "display/aspectRatioMode" << "KeepAspectRatio";
        QTest::newRow("map large") << QByteArray("mapSize") << QVariant("large") << QVariant("large")
                                   << "display/rideMapSize" << "large";
        QTest::newRow("warming up off") << QByteArray("warmingUpEnabled") << QVariant(false) << QVariant(false)
                                        << "ride/warmingUpEnabled" << "false";
        QTest::newRow("no beeps") << QByteArray("playBeepsForIntervalChanges") << QVariant(false) << QVariant(false)
                                  << "workouts/playBeeps" << "false";
        QTest::newRow("averaging 10 s") << QByteArray("powerAveragingMs") << QVariant(10000) << QVariant(10000)
                                        << "display/powerAveragingMilliseconds" << "10000";
    }

    void settersWriteThroughOnAChangeOnly()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, reads);
        QFETCH(QString, key);
        QFETCH(QString, storedText);
        QCOMPARE(emitted(property, value), 1);
        QCOMPARE(m_pane->property(property), reads);
        QCOMPARE(stored(key), storedText);
        QCOMPARE(emitted(property, reads), 0);
    }

    void hudThemeReadsOneOfThree()
    {
        m_settings->setValue(QStringLiteral("display/rideControlsPlacement"), QStringLiteral("below_video"));
        QCOMPARE(m_pane->rideHudTheme(), QStringLiteral("classic"));
        m_settings->setValue(QStringLiteral("display/rideHudTheme"), QStringLiteral("neon"));
        QCOMPARE(m_pane->rideHudTheme(), QStringLiteral("modern"));
        QCOMPARE(emitted("rideHudTheme", QStringLiteral("modern")), 1);
        QCOMPARE(stored(QStringLiteral("display/rideHudTheme")), QStringLiteral("modern"));
    }

    void defaultAveragingIsNoChange()
    {
        QCOMPARE(emitted("powerAveragingMs", 3000), 0);
        QVERIFY(!m_settings->contains(QStringLiteral("display/powerAveragingMilliseconds")));
    }

    void orientationsListLeftFirst()
    {
        const QVariantList list = m_pane->availableMetricsOrientations();
        QCOMPARE(list.first().toMap().value(QStringLiteral("id")).toInt(), 1);
        QCOMPARE(list.last().toMap().value(QStringLiteral("id")).toInt(), 0);
    }

    void refreshAnnouncesEverySetting()
    {
        int count = 0;
        const QMetaObject* meta = m_pane->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            if (meta->property(i).hasNotifySignal())
                connect(m_pane.get(), meta->property(i).notifySignal(), this,
                        metaObject()->method(metaObject()->indexOfSlot("count()")));
        m_count = 0;
        m_pane->refreshAll();
        count = m_count;
        QCOMPARE(count, 18);
    }

public slots:
    void count() { ++m_count; }

private:
    int m_count = 0;
};

QTEST_MAIN(TestRideExperiencePane)
#include "tst_rideexperiencepane.moc"
