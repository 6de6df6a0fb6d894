/*
 * Checks how points of interest are made from type texts, rendered as HTML and compared, and how a
 * score maps to a difficulty category with its name and colour. Qt Test pairs a slot ending in
 * _data with the slot of the same name and runs that slot once per row. The two halves share
 * nothing but column names, which are looked up at run time, so a changed name or type must be
 * changed in both.
 */
#include "model/pointofinterest.h"

#include <QtTest>

using namespace velomira::model;
using namespace std::chrono_literals;

class TestPointOfInterest : public QObject
{
    Q_OBJECT

private slots:
    void typeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("warns");
        QTest::newRow("climb") << "climb" << int(PointOfInterest::CLIMB) << false;
        QTest::newRow("climb_bot") << "climb_bot" << int(PointOfInterest::CLIMB_BOTTOM) << false;
        QTest::newRow("climb_top") << "climb_top" << int(PointOfInterest::CLIMB_TOP) << false;
        QTest::newRow("geographical") << "geographical" << int(PointOfInterest::GEOGRAPHICAL) << false;
        // The lookup is case-sensitive: "Climb" differs from "climb" in one letter, yet ends as
        // UNKNOWN with a warning.
        QTest::newRow("case matters") << "Climb" << int(PointOfInterest::UNKNOWN) << true;
        QTest::newRow("empty") << "" << int(PointOfInterest::UNKNOWN) << true;
    }
    void typeTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(bool, warns);
        // Must be registered before the call that warns. An expected message that never arrives
        // fails the test too, so these rows demand the warning.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, qPrintable("Unknown POI type " + text));
        // Turns warnings not announced above into failures, which proves that known types are
        // accepted silently.
        QTest::failOnWarning(QRegularExpression(".*"));
        const auto poi = PointOfInterest::createWithTypeString(text, 120.5, "Top", "Nice", 8s);
        QCOMPARE(int(poi.type()), type);
        QCOMPARE(poi.distance(), 120.5);
        QCOMPARE(poi.name(), QStringLiteral("Top"));
        QCOMPARE(poi.description(), QStringLiteral("Nice"));
        QCOMPARE(poi.displayDuration(), 8s);
    }

    void html_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("html");
        QTest::newRow("name and description")
            << "Col" << "2000 m" << "<center><b>Col</b></center>2000 m";
        QTest::newRow("placeholder in description stays")
            << "Col" << "up %1 down" << "<center><b>Col</b></center>up %1 down";
        // Two chained QString::arg() calls would also fill the %2 brought in by the name and turn
        // the title into "100x".
        QTest::newRow("placeholder in name is not filled again")
            << "100%2" << "x" << "<center><b>100%2</b></center>x";
        // With an empty name the description moves into the bold title and is not repeated after
        // it.
        QTest::newRow("no name: description is the title")
            << "" << "Bridge" << "<center><b>Bridge</b></center>";
    }
    void html()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, html);
        QCOMPARE(PointOfInterest(PointOfInterest::GEOGRAPHICAL, 1, name, description, 5s).toHtml(),
                 html);
    }

    void equalityIgnoresDisplayDuration()
    {
        const PointOfInterest a(PointOfInterest::CLIMB, 100, "n", "d", 5s);
        QCOMPARE(a, PointOfInterest(PointOfInterest::CLIMB, 100, "n", "d", 30s));
        QVERIFY(a != a.withDescription("other"));
        QVERIFY(a != PointOfInterest(PointOfInterest::CLIMB_TOP, 100, "n", "d", 5s));
        // QVariant falls back on the type's own operator==, so a separate copy must compare equal
        // through it.
        QVERIFY(QVariant::fromValue(a) == QVariant::fromValue(PointOfInterest(a)));
    }

    void empty()
    {
        const PointOfInterest e = PointOfInterest::createEmpty();
        QVERIFY(e.isEmpty());
        QCOMPARE(e.type(), PointOfInterest::UNKNOWN);
        QCOMPARE(e.displayDuration(), 0s);
        // One filled field is enough to end the empty state.
        QVERIFY(!e.withDescription("d").isEmpty());
    }

    void difficulty_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<DifficultyCategory>("category");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("color");
        // Upper limits are inclusive: 360 is still Easy and 361 Moderate, 720 Moderate and 721
        // Hard, 1440 Very Hard and 1441 Extreme. Negative scores fall into the lowest category.
        QTest::newRow("-5") << -5 << DifficultyCategory::EASY << "Easy" << "#2fb344";
        QTest::newRow("360") << 360 << DifficultyCategory::EASY << "Easy" << "#2fb344";
        QTest::newRow("361") << 361 << DifficultyCategory::MODERATE << "Moderate" << "#f6ad00";
        QTest::newRow("720") << 720 << DifficultyCategory::MODERATE << "Moderate" << "#f6ad00";
        QTest::newRow("721") << 721 << DifficultyCategory::HARD << "Hard" << "#f76707";
        QTest::newRow("1440") << 1440 << DifficultyCategory::VERY_HARD << "Very Hard" << "#e63f3f";
        QTest::newRow("1441") << 1441 << DifficultyCategory::EXTREME << "Extreme" << "#7c3aed";
    }
    void difficulty()
    {
        QFETCH(int, score);
        QFETCH(DifficultyCategory, category);
        QFETCH(QString, name);
        QFETCH(QString, color);
        QCOMPARE(difficultyCategoryfromScore(score), category);
        QCOMPARE(difficultyCategoryName(category), name);
        QCOMPARE(difficultyCategoryColor(category), color);
    }
};

QTEST_GUILESS_MAIN(TestPointOfInterest)
#include "tst_pointofinterest.moc"
