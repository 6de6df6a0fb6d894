/*
 * Pins the exact wording, separators and inline markup that the HomeTexts functions produce from
 * loosely typed values and maps. Most checks are table-driven: Qt Test first calls the slot whose
 * name ends in _data to fill the rows, then runs the slot of the same name once per row, which
 * fetches its columns by name. The rows put ordinary input beside missing keys, nulls and numbers
 * too large for an int, so the fallbacks are fixed as firmly as the normal text. The slots share
 * one piece of state, the default locale, which has to be set before the first of them runs.
 */
#include "ridudegui/home/hometexts.h"

#include <QLocale>
#include <QTest>

using velomira::ridudegui::HomeTexts;

namespace {

// A valid variant that holds a null pointer, as opposed to QVariant(), which holds nothing, and to
// a key absent from a map. The tests use all three because data can lack a value in each of these
// ways.
const QVariant null = QVariant::fromValue(nullptr);

} // namespace

class TestHomeTexts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. The expected strings contain grouped numbers
    // such as 12,230 and decimals such as 12.5, which would otherwise depend on the locale of the
    // machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void levelNamesAndNumbers()
    {
        // Indexes 0 and 9 are the two ends of the level list. One step outside it on either side,
        // or no index at all, gives an empty string and not the nearest name.
        QCOMPARE(HomeTexts::levelName(0), QStringLiteral("Grey"));
        QCOMPARE(HomeTexts::levelName(9), QStringLiteral("Eternal"));
        QCOMPARE(HomeTexts::levelName(10), QString());
        QCOMPARE(HomeTexts::levelName(-1), QString());
        QCOMPARE(HomeTexts::levelName(QVariant()), QString());
        QCOMPARE(HomeTexts::fmt(12230), QStringLiteral("12,230"));
        QCOMPARE(HomeTexts::fmt(QVariant()), QStringLiteral("0"));
        QCOMPARE(HomeTexts::fmt(null), QStringLiteral("0"));
        QCOMPARE(HomeTexts::fmt(1e300), QStringLiteral("0")); // not three hundred digits
        // Large but within a 32-bit int, which reaches down to about -2.1 billion, so the number
        // keeps its sign and grouping and does not fall back to 0.
        QCOMPARE(HomeTexts::fmt(-1e9), QStringLiteral("-1,000,000,000"));
    }

    void stars_data()
    {
        QTest::addColumn<QVariantMap>("level");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three of five") << QVariantMap{{"stars", 3}, {"starsPerLevel", 5}} << "★★★☆☆";
        QTest::newRow("all earned") << QVariantMap{{"stars", 5}, {"starsPerLevel", 5}} << "★★★★★";
        // A missing starsPerLevel and a zero one both mean five, so the row of stars never comes
        // out empty for lack of a length.
        QTest::newRow("per level missing is five") << QVariantMap{{"stars", 1}} << "★☆☆☆☆";
        QTest::newRow("per level zero is five") << QVariantMap{{"stars", 2}, {"starsPerLevel", 0}} << "★★☆☆☆";
        // The earned count is clamped to the range from 0 to the level's length: 9 of 3 fills all
        // three, and -4 of 2 in the next row fills none.
        QTest::newRow("more than the level holds") << QVariantMap{{"stars", 9}, {"starsPerLevel", 3}} << "★★★";
        QTest::newRow("negative") << QVariantMap{{"stars", -4}, {"starsPerLevel", 2}} << "☆☆";
        // Neither number fits an int, so each falls back by itself: 3e9 earned becomes 0 and 1e300
        // per level becomes 5, giving five hollow stars.
        QTest::newRow("counts past an int") << QVariantMap{{"stars", 3e9}, {"starsPerLevel", 1e300}} << "☆☆☆☆☆";
        // This length does fit an int, so the fallback to five does not apply. The row is capped
        // at ten characters, here 2 filled and 8 hollow, which keeps a bad value from building a
        // string of millions.
        QTest::newRow("per level in millions")
            << QVariantMap{{"stars", 2}, {"starsPerLevel", 200000000}} << "★★☆☆☆☆☆☆☆☆";
    }
    void stars()
    {
        QFETCH(QVariantMap, level);
        QFETCH(QString, expected);
        QCOMPARE(HomeTexts::stars(level), expected);
    }

    void progressLine_data()
    {
        QTest::addColumn<QVariantMap>("level");
        QTest::addColumn<QString>("expected");
        // Has no stars key on purpose: the maps below are copies that add one, and the "stars
        // missing" row uses it as it is. Index 4 is what turns into the name Diamond in the
        // expected text.
        const QVariantMap gold{{"nextIndex", 4}, {"nextColor", "#1c7ed6"}, {"toNextLevel", 5500}, {"toNextStar", 1},
                               {"starsPerLevel", 5}};
        QVariantMap starsLeft = gold;
        starsLeft["stars"] = 2;
        QVariantMap allStars = gold;
        // Equal to starsPerLevel, so there is no next star to count down to and the sentence keeps
        // just its level part, although toNextStar is still 1.
        allStars["stars"] = 5;
        QVariantMap badColour = allStars;
        // The quote and bracket would end the font tag's attribute and let the rest in as markup.
        // The expected text has the grey #868e96 in its place, with the remaining sentence
        // unchanged.
        badColour["nextColor"] = "red\"><script>";
        QTest::newRow("top level") << QVariantMap{{"nextIndex", null}, {"stars", 0}}
                                   << "The highest level — the equivalent of riding our entire catalogue.";
        // A missing nextIndex reads the same as a null one. Taking it for 0 would announce Grey as
        // the next level.
        QTest::newRow("next level missing") << QVariantMap{{"stars", 2}}
                                            << "The highest level — the equivalent of riding our entire catalogue.";
        QTest::newRow("stars to earn")
            << starsLeft << "<b>1</b> Ring(s) to the next star · <b>5,500</b> to <font color=\"#1c7ed6\"><b>Diamond</b></font>";
        QTest::newRow("all stars earned") << allStars << "<b>5,500</b> to <font color=\"#1c7ed6\"><b>Diamond</b></font>";
        QTest::newRow("stars missing") << gold << "<b>5,500</b> to <font color=\"#1c7ed6\"><b>Diamond</b></font>";
        QTest::newRow("colour not a colour")
            << badColour << "<b>5,500</b> to <font color=\"#868e96\"><b>Diamond</b></font>";
    }
    void progressLine()
    {
        QFETCH(QVariantMap, level);
        QFETCH(QString, expected);
        QCOMPARE(HomeTexts::progressLine(level), expected);
    }

    void weekLine_data()
    {
        QTest::addColumn<QVariantMap>("level");
        QTest::addColumn<QString>("expected");
        const QString week = QStringLiteral("This week: 1,240 Ring(s)");
        const QVariantMap base{{"thisWeek", 1240}, {"nextIndex", 4}};
        // Works on a copy, so no row affects another. Keys in extra replace those of the base, and
        // the base's nextIndex of 4 supplies the Diamond in the pace rows.
        const auto with = [&](const QVariantMap& extra) {
            QVariantMap map = base;
            map.insert(extra);
            return map;
        };
        QTest::newRow("no delta, no pace") << base << week;
        // Zero is a real figure and is shown with the rising arrow, while a null or missing delta
        // drops the whole comparison.
        QTest::newRow("zero delta") << with({{"weekDeltaPct", 0}}) << week + "  ▲ 0% vs last week";
        // The arrow carries the direction, so the number is printed without its minus sign.
        QTest::newRow("falling delta") << with({{"weekDeltaPct", -12.5}}) << week + "  ▼ 12.5% vs last week";
        QTest::newRow("null delta") << with({{"weekDeltaPct", null}}) << week;
        // A pace of 0.2 weeks would round to 0, which would read as already there, so one week is
        // the least that is shown.
        QTest::newRow("short weeks round up to one")
            << with({{"etaWeeks", 0.2}}) << week + " · At your recent pace: Diamond in about 1 week(s)";
        QTest::newRow("ten weeks") << with({{"etaWeeks", 10}}) << week + " · At your recent pace: Diamond in about 10 week(s)";
        // Exactly 10 still reads in weeks; anything above moves to months. With about 4.35 weeks
        // to a month, 10.5 weeks are roughly 2.4 months and show as 2, and 30 weeks are roughly
        // 6.9 and show as 7.
        QTest::newRow("over ten weeks in months")
            << with({{"etaWeeks", 10.5}}) << week + " · At your recent pace: Diamond in about 2 month(s)";
        QTest::newRow("thirty weeks") << with({{"etaWeeks", 30}}) << week + " · At your recent pace: Diamond in about 7 month(s)";
        QTest::newRow("rides win over weeks")
            << with({{"etaRides", 3}, {"etaWeeks", 30}}) << week + " · At your recent pace: Diamond in about 3 ride(s)";
        // With no next level there is nothing to name as the goal, so etaWeeks is ignored even
        // though it is usable.
        QTest::newRow("top level has no pace")
            << QVariantMap{{"thisWeek", 1240}, {"nextIndex", null}, {"etaWeeks", 3}} << week;
        QTest::newRow("nothing sent") << QVariantMap{} << "This week: 0 Ring(s)";
        // Both estimates are unusable, one too large and one negative, so rejecting the rides must
        // not lead to the weeks being printed instead.
        QTest::newRow("pace past any count is no pace")
            << with({{"etaRides", 1e300}, {"etaWeeks", -3e9}}) << week;
        QTest::newRow("week past any count") << QVariantMap{{"thisWeek", 1e300}} << "This week: 0 Ring(s)";
    }
    void weekLine()
    {
        QFETCH(QVariantMap, level);
        QFETCH(QString, expected);
        QCOMPARE(HomeTexts::weekLine(level), expected);
    }

    void levelHelpListsTheThresholds()
    {
        const QString help = HomeTexts::levelHelp();
        // Just the opening words and the closing list are compared, which leaves the explanation
        // between them free to change. The list follows the index order of levelName, and Grey
        // carries no number because it is the starting level.
        QVERIFY(help.startsWith(QStringLiteral("Every ride earns Rings")));
        QVERIFY(help.endsWith(QStringLiteral("<br><br>Grey · Bronze 100 · Silver 500 · Gold 2,000 · Diamond 7,500 · "
                                             "Royal 20,000 · Legend 40,000 · Immortal 80,000 · Transcendent 160,000 · "
                                             "Eternal 320,000")));
    }

    void explorerLine()
    {
        QCOMPARE(
            HomeTexts::explorerLine({{"completed", 1234}, {"available", 2400}, {"pct", 51.4}}),
            QStringLiteral(
                "<font size=\"5\" color=\"#4299e1\"><b>1,234</b></font> of 2,400 ride(s) completed · <b>51.4%</b>"));
        // Missing numbers count as 0, and the percentage then reads 0% without a decimal, where
        // 51.4 above keeps its one.
        QCOMPARE(
            HomeTexts::explorerLine({{"available", 10}}),
            QStringLiteral("<font size=\"5\" color=\"#4299e1\"><b>0</b></font> of 10 ride(s) completed · <b>0%</b>"));
    }

    void planLine_data()
    {
        QTest::addColumn<QVariantMap>("plan");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full")
            << QVariantMap{{"name", "Base"}, {"currentWeek", 2}, {"weeks", 8}, {"done", 5}, {"total", 32}}
            << "Base  ·  Week 2 of 8  ·  5 of 32 session(s) done";
        // Weeks are counted from 1 for the reader, so week 0 and a missing length both become 1,
        // while missing session counts stay 0.
        QTest::newRow("week zero, no length, no counts")
            << QVariantMap{{"name", "Base"}, {"currentWeek", 0}} << "Base  ·  Week 1 of 1  ·  0 of 0 session(s) done";
        // The name's place is kept when it is missing, so the line begins with the separator.
        // sessionFacts and rideFigures differ here: they drop empty parts together with their
        // separators.
        QTest::newRow("no name") << QVariantMap{{"currentWeek", 3}, {"weeks", 4}, {"done", 1}, {"total", 9}}
                                 << "  ·  Week 3 of 4  ·  1 of 9 session(s) done";
        QTest::newRow("counts past an int")
            << QVariantMap{{"name", "Base"}, {"currentWeek", 3e9}, {"weeks", 1e300}, {"done", 3e9}, {"total", -1e300}}
            << "Base  ·  Week 1 of 1  ·  0 of 0 session(s) done";
    }
    void planLine()
    {
        QFETCH(QVariantMap, plan);
        QFETCH(QString, expected);
        QCOMPARE(HomeTexts::planLine(plan), expected);
    }

    void sessionFacts_data()
    {
        QTest::addColumn<QVariantMap>("session");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all four") << QVariantMap{{"roleText", "Key"}, {"typeName", "Intervals"}, {"durationText", "1h"}, {"tssText", "TSS 70"}}
                                  << "Key  ·  Intervals  ·  1h  ·  TSS 70";
        // The role is an empty string and the stress key is absent; both are skipped alike,
        // leaving no separator at either end.
        QTest::newRow("role and stress empty") << QVariantMap{{"roleText", ""}, {"typeName", "Endurance"}, {"durationText", "45 min"}}
                                               << "Endurance  ·  45 min";
        QTest::newRow("none") << QVariantMap{{"roleText", ""}, {"tssText", ""}} << "";
    }
    void sessionFacts()
    {
        QFETCH(QVariantMap, session);
        QFETCH(QString, expected);
        QCOMPARE(HomeTexts::sessionFacts(session), expected);
    }
    void greetingAndRidersOnline_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasRidden");
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("riding");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<QString>("riders");
        // Each row feeds two independent functions: name and hasRidden go to greeting, online and
        // riding to ridersOnline. A zero riding count leaves out the second part.
        QTest::newRow("one online, none riding") << "Anna" << true << 1 << 0 << "Welcome back, Anna"
                                                 << "1 rider(s) online";
        // The name is trimmed before use. The no-break space keeps the 3 on the same line as
        // "riding now" when the text wraps.
        QTest::newRow("many online, some riding") << "  Anna  " << true << 12 << 3 << "Welcome back, Anna"
                                                  << "12 rider(s) online  ·  3\u00a0riding now";
        // Nobody online empties the line, even with a riding count of 5 that contradicts it.
        QTest::newRow("no name, no one online") << "" << true << 0 << 5 << "Welcome back"
                                                << "";
        // Spaces alone count as no name, so the greeting ends without a dangling comma.
        QTest::newRow("blank name") << "   " << true << 2 << 0 << "Welcome back"
                                    << "2 rider(s) online";
        QTest::newRow("first start: nothing ridden yet") << "Anna" << false << 0 << 0 << "Welcome, Anna"
                                                         << "";
        QTest::newRow("first start without a name") << "" << false << 3 << 0 << "Welcome"
                                                    << "3 rider(s) online";
    }
    void greetingAndRidersOnline()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasRidden);
        QFETCH(int, online);
        QFETCH(int, riding);
        QFETCH(QString, greeting);
        QFETCH(QString, riders);
        QCOMPARE(HomeTexts::greeting(name, hasRidden), greeting);
        QCOMPARE(HomeTexts::ridersOnline(online, riding), riders);
    }

    void heroTag_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("expected");
        // The day is upper-cased along with the tag. It belongs to new rides alone: the
        // "scheduled" row passes the same day and its tag leaves it out.
        QTest::newRow("new with its day") << "new" << "9 Nov" << "NEW RIDE  ·  9 NOV";
        QTest::newRow("new without a day") << "new" << "" << "NEW RIDE";
        QTest::newRow("scheduled") << "scheduled" << "9 Nov" << "UP NEXT";
        QTest::newRow("top rated") << "topRated" << "" << "TOP RATED, NOT RIDDEN YET";
        // An unrecognised reason gives an empty tag and does not show the raw key to the rider.
        QTest::newRow("unknown reason") << "other" << "" << "";
    }
    void heroTag()
    {
        QFETCH(QString, reason);
        QFETCH(QString, release);
        QFETCH(QString, expected);
        QCOMPARE(HomeTexts::heroTag(reason, release), expected);
    }

    void heroFacts_data()
    {
        QTest::addColumn<QVariantMap>("hero");
        QTest::addColumn<QStringList>("expected");
        const QVariantMap all{{"distanceText", "21.5 km"}, {"elevationText", "1,533 m"}, {"etaText", "~1:52"},
                              {"ratingText", "4.86"}};
        QTest::newRow("all four") << all
                                  << QStringList{"21.5 km|Distance", "1,533 m|Climbing", "~1:52|Est. time",
                                                 "★ 4.86|Rating"};
        QVariantMap noRating = all;
        noRating.remove("ratingText");
        QTest::newRow("no rating")
            << noRating << QStringList{"21.5 km|Distance", "1,533 m|Climbing", "~1:52|Est. time"};
        QVariantMap gap = all;
        // An empty text is treated like a removed key: the fact disappears and the later ones move
        // up, keeping their order.
        gap["elevationText"] = QString();
        QTest::newRow("a gap closes up")
            << gap << QStringList{"21.5 km|Distance", "~1:52|Est. time", "★ 4.86|Rating"};
        QTest::newRow("none") << QVariantMap{} << QStringList{};
    }
    void heroFacts()
    {
        QFETCH(QVariantMap, hero);
        QFETCH(QStringList, expected);
        QStringList facts;
        // Each fact is a map with a value and a caption. Joining the two with a bar makes the list
        // comparable in one step, so order, count and pairing are all checked and a failure prints
        // readable text.
        for (const QVariant& fact : HomeTexts::heroFacts(hero))
            facts << fact.toMap().value("value").toString() + u'|' + fact.toMap().value("caption").toString();
        QCOMPARE(facts, expected);
    }

    void rideFigures_data()
    {
        QTest::addColumn<QVariantMap>("ride");
        QTest::addColumn<QString>("expected");
        // The star comes with its own colour tag, so the result is rich text, which is why the
        // last row needs its input escaped.
        const QString star = QStringLiteral("<font color=\"#f59f00\">★</font> ");
        QTest::newRow("all")
            << QVariantMap{{"distanceText", "24.3 km"}, {"elevationText", "1,120 m"}, {"etaText", "~1:05"}, {"ratingText", "4.60"}}
            << "24.3 km  ·  1,120 m  ·  ~1:05  ·  " + star + "4.60";
        QTest::newRow("no time, no doubled separator")
            << QVariantMap{{"distanceText", "24.3 km"}, {"elevationText", "1,120 m"}, {"etaText", ""}, {"ratingText", "4.60"}}
            << "24.3 km  ·  1,120 m  ·  " + star + "4.60";
        QTest::newRow("rating alone") << QVariantMap{{"ratingText", "4.10"}} << star + "4.10";
        QTest::newRow("nothing") << QVariantMap{} << QString();
        // The angle brackets in the data become entities, so the rider sees the characters
        // themselves and the text cannot restyle the line.
        QTest::newRow("markup stays text")
            << QVariantMap{{"distanceText", "<b>5</b> km"}} << QStringLiteral("&lt;b&gt;5&lt;/b&gt; km");
    }
    void rideFigures()
    {
        QFETCH(QVariantMap, ride);
        QFETCH(QString, expected);
        QCOMPARE(HomeTexts::rideFigures(ride), expected);
    }
};

// A QCoreApplication is enough here because the tests compare strings and open no window, so they
// run without a display. The moc include after it is needed because the Q_OBJECT class is declared
// in a .cpp file.
QTEST_GUILESS_MAIN(TestHomeTexts)
#include "tst_hometexts.moc"
