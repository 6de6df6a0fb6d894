#include "config/metricspresets.h"

#include <QtTest>

using velomira::config::MetricsPresets;

// The presets' labels are made from their cells: each label lists exactly
// the cells of its preset, in the preset's order, by the names the settings
// page shows.
class TestMetricsPresets : public QObject
{
    Q_OBJECT

private:
    // The cell whose name is `name` among the cells of every preset; empty when none has it.
    static QString cellNamed(const QString& name)
    {
        QStringList ids{QStringLiteral("balance")};
        for (const QString& preset : MetricsPresets::order())
            ids << MetricsPresets::setFor(preset);
        for (const QString& id : ids)
            if (MetricsPresets::cellName(id) == name)
                return id;
        return {};
    }

private slots:
    void labels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("full") << QStringLiteral("Full — all metrics")
                              << QStringList{"time", "hr", "cadence", "power", "speed", "distance", "slope"};
        QTest::newRow("essentials") << QStringLiteral("Essentials — Time, Heart Rate, Power, Speed")
                                    << QStringList{"time", "hr", "power", "speed"};
        QTest::newRow("training") << QStringLiteral("Training — Time, Heart Rate, Cadence, Power, L/R Balance")
                                  << QStringList{"time", "hr", "cadence", "power", "balance"};
        QTest::newRow("route") << QStringLiteral("Route — Time, Power, Speed, Distance, Slope")
                               << QStringList{"time", "power", "speed", "distance", "slope"};
    }
    void labels()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, cells);
        const QString id = QString::fromLatin1(QTest::currentDataTag());
        QCOMPARE(MetricsPresets::setFor(id), cells);
        QCOMPARE(MetricsPresets::label(id), label);
        const QString listed = label.section(QStringLiteral(" — "), 1);
        if (listed == QLatin1String("all metrics"))
            return;
        QStringList named;
        for (const QString& name : listed.split(QStringLiteral(", ")))
            named << (cellNamed(name).isEmpty() ? QStringLiteral("? ") + name : cellNamed(name));
        QCOMPARE(named, cells);
    }

    // Every preset the rider is offered has its row above, and its choice carries its label.
    void choicesInOrder()
    {
        const QStringList ids{"full", "essentials", "training", "route"};
        QCOMPARE(MetricsPresets::order(), ids);
        QCOMPARE(MetricsPresets::defaultId(), QStringLiteral("full"));
        const QVariantList choices = MetricsPresets::choices();
        QCOMPARE(choices.size(), ids.size());
        for (int i = 0; i < ids.size(); ++i) {
            const QVariantMap choice = choices.at(i).toMap();
            QCOMPARE(choice.value(QStringLiteral("id")).toString(), ids.at(i));
            QCOMPARE(choice.value(QStringLiteral("displayName")).toString(), MetricsPresets::label(ids.at(i)));
        }
    }

    void unknownIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("no preset of that name") << QStringLiteral("bogus");
        QTest::newRow("letter case counts") << QStringLiteral("Route");
    }
    // A stale or damaged setting shows, and is labelled as, the default preset.
    void unknownIds()
    {
        QFETCH(QString, id);
        QCOMPARE(MetricsPresets::setFor(id), MetricsPresets::setFor(MetricsPresets::defaultId()));
        QCOMPARE(MetricsPresets::label(id), MetricsPresets::label(MetricsPresets::defaultId()));
        QVERIFY(MetricsPresets::has(id, QStringLiteral("slope")));
        QVERIFY(!MetricsPresets::has(id, QStringLiteral("balance")));
        QVERIFY(MetricsPresets::cellName(QStringLiteral("workoutTargets")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMetricsPresets)
#include "tst_metricspresets.moc"
