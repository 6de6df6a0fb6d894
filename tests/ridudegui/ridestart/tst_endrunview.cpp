/*
 * Builds rides with constant readings, hands them to the end-of-ride back-end and compares the
 * texts it derives with figures that can be worked out by hand. Tests of wording and of which
 * figures appear ask the formatting helpers or the back-end directly. Tests of layout, colour,
 * font and keys put the same back-end behind the QML dialog in a window and find items by object
 * name. Qt Test fills a table from a slot ending in _data and runs its partner once per row.
 * Theme, font and settings outlast a single test, so a test that depends on one sets it before
 * building its View.
 */
#include "config/themes.h"
#include "config/velomirasettings.h"
#include "i18n/translations.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/ridestart/endrundialog.h"
#include "ridudegui/ridestart/endrunfigures.h"
#include "tests/ridudegui/reachable.h"
#include "tests/ridudegui/ridestart/ridestartfixtures.h"
#include "tests/ridudegui/ridestart/ridestartworld.h"
#include "tests/support/glyphs/glyphcheck.h"
#include "tests/support/layout/layoutcheck.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using velomira::model::ActivityFile;
using velomira::model::ActivitySample;
using velomira::ride::EndRunDialogArguments;
using velomira::ridudegui::EndRunDialogBackend;
namespace endrun = velomira::ridudegui::endrun;

namespace {

// What a ride's sensors measured.
struct Measured
{
    // The order of these fields matters, because the tests fill them by position: Measured{true}
    // is a ride with power alone, Measured{false, true, true} one with heart rate and cadence, and
    // Measured{} one with no sensor at all.
    bool power = false;
    bool heartRate = false;
    bool cadence = false;
    bool balance = false;
};

// Ten minutes at 8 m/s up 60 m, one sample a second, with a minute of
// warm-up before it when asked.
ActivityFile rideMeasuring(Measured measured, bool warmUp = false)
{
    ActivityFile activity("Col", "Full", QDateTime(QDate(2026, 5, 1), QTime(9, 0)), true);
    // The warm-up shifts the ride rather than shortening it: samples 0 to 59 are warm-up and the
    // ride runs from second 60 to second 660.
    const int start = warmUp ? 60 : 0;
    // Both ends are included, so a ride without warm-up has 601 samples. The last one stands at
    // 600 s, 4800 m and 160 m of altitude, from which the expected 10:00, 4.80 km and 60 m of
    // climbing follow.
    for (int s = 0; s <= start + 600; ++s) {
        // Holds distance and altitude at their starting values during the warm-up. With a start of
        // 60, second 30 gives 0 m and an altitude of 100 m, and second 61 gives 8 m and 100.1 m.
        const int ride = std::max(0, s - start);
        // A sensor that is not there is written as 0, except the balance, which uses -1. The
        // warm-up samples carry the same power, heart rate and cadence as the ride, so a figure
        // that counted them would come out different: 200 W over 660 s is 132 kJ, not the expected
        // 120 kJ.
        activity.addSample(ActivitySample::builder(std::chrono::seconds(s))
                               .type(s < start ? ActivitySample::WARM_UP : ActivitySample::RIDE)
                               .power(measured.power ? 200 : 0)
                               .heartRate(measured.heartRate ? 140 : 0)
                               .cadence(measured.cadence ? 88 : 0)
                               .pedalBalance(measured.balance ? 52 : -1)
                               .speed(8.0)
                               .distance(ride * 8.0)
                               .distanceOnTrack(ride * 8.0)
                               .altitude(100 + ride * 0.1)
                               .build());
    }
    return activity;
}

// With the default profile the constant 200 W of rideMeasuring() gives round shares: 200 / 250 is
// 80% of FTP and 200 / 80 is 2.5 W/kg. A test passes 0 for either value to stand for a profile
// that lacks it.
EndRunDialogArguments argumentsFor(const ActivityFile& activity, int ftp = 250, double weightKg = 80)
{
    EndRunDialogArguments arguments;
    arguments.phase = velomira::model::ActivityPhase::RIDE;
    arguments.ftp = ftp;
    arguments.riderWeightKg = weightKg;
    arguments.activityFile = activity;
    return arguments;
}

// Takes one key out of each row, keeping the order of the rows, so that a comparison also checks
// the order in which the figures are offered.
QStringList column(const QVariantList& rows, const char* key)
{
    QStringList texts;
    for (const QVariant& row : rows)
        texts << row.toMap().value(QString::fromLatin1(key)).toString();
    return texts;
}

// Flattens each row to one string, its values in the order of the keys, so that a mismatch prints
// as readable text. An empty or absent value leaves its place between the bars: the time has no
// unit and reads "Time|10:00||28.8 km/h average".
QStringList joined(const QVariantList& rows, const QStringList& keys)
{
    QStringList texts;
    for (const QVariant& row : rows) {
        QStringList parts;
        for (const QString& key : keys)
            parts << row.toMap().value(key).toString();
        texts << parts.join(QLatin1Char('|'));
    }
    return texts;
}

// The big numbers that every ride in these tables is expected to show, whatever its sensors
// measured. They come first, so a figure that depends on a sensor starts at index 3.
const QStringList kAlways{"Time", "Distance", "Climbing"};

} // namespace

// Lets Measured be stored in a test table column and fetched again by type. The macro has to stand
// outside any namespace and ahead of the first addColumn<Measured>().
Q_DECLARE_METATYPE(Measured)

// The end-of-ride dialog's figures: which big numbers and labelled details a
// ride gets from what its sensors measured, their texts, the note on what the
// saved file holds beyond them, and the view that lays them out in a light and
// a dark theme, wide and narrow, with no text clipped, overlapped or faint.
class TestEndRunView : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_environment;

    // One dialog on screen together with its back-end. The constructor reads the palette and loads
    // the QML at once, so theme, application font and settings have to be in place before a View
    // is made.
    struct View
    {
        // The order of the steps counts: the engine is prepared and the initial properties are set
        // before setSource(), because that call creates the root object, which receives the
        // back-end as its "ert" property at that moment.
        View(const EndRunDialogArguments& arguments, QSize size)
            : backend(arguments)
        {
            velomira::ridudegui::prepareQmlEngine(*view.engine());
            view.setInitialProperties({{QStringLiteral("ert"), QVariant::fromValue<QObject*>(&backend)}});
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            // The window's background is taken from the palette once, here; a theme applied later
            // would not reach it through this line. The contrast checks measure against the same
            // palette colour.
            view.setColor(qApp->palette().color(QPalette::Window));
            view.setSource(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("EndRunDialog.qml"))));
            view.resize(size);
            view.show();
        }
        // The shown items of this name, in the order they are laid out.
        QList<QQuickItem*> shown(const char* name) const { return shownUnder(view.rootObject(), name); }
        // Walks the tree depth first, a parent before its children, and leaves out the given item
        // itself. It dereferences that item at once, so the dialog must have loaded before its
        // root is searched.
        static QList<QQuickItem*> shownUnder(QQuickItem* item, const char* name)
        {
            QList<QQuickItem*> items;
            for (QQuickItem* child : item->childItems()) {
                // A hidden item takes its whole subtree out of the search. An empty result
                // therefore means either that no item has the name or that it is not on show, and
                // a test that must tell the two apart uses findChild() instead.
                if (!child->isVisible())
                    continue;
                if (child->objectName() == QLatin1String(name))
                    items << child;
                items << shownUnder(child, name);
            }
            return items;
        }

        // Declared before the view on purpose of lifetime: members are destroyed in reverse order,
        // so the window and its QML objects go first, while the back-end they are bound to still
        // exists.
        EndRunDialogBackend backend;
        QQuickView view;
    };

private slots:
    // Qt Test runs this before the first test. The environment is kept in a member so that it
    // stays in place through all the tests that follow.
    void initTestCase() { m_environment = std::make_unique<velomira::test::TestEnvironment>(); }

    void valueTextSplitsIntoNumberAndUnit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("unit");
        QTest::newRow("watts") << "231 W"
                               << "231"
                               << "W";
        QTest::newRow("unit with a slash") << "10.4 km/h"
                                           << "10.4"
                                           << "km/h";
        // The no-break space counts as the gap between number and unit and ends up in neither
        // part, while the grouping comma and the decimal point stay with the number.
        QTest::newRow("no-break space") << "1,234.50\u00a0km"
                                        << "1,234.50"
                                        << "km";
        QTest::newRow("unit right after the digits") << "80%"
                                                     << "80"
                                                     << "%";
        // Blanks in front of a figure are dropped once a unit has been split off, unlike the
        // trailing blanks of the row without a unit further down.
        QTest::newRow("padded figure") << " 4.80 km"
                                       << "4.80"
                                       << "km";
        // A colon between digits does not begin a unit, so a duration remains one number with an
        // empty unit.
        QTest::newRow("duration stays whole") << "0:48:52"
                                              << "0:48:52"
                                              << "";
        QTest::newRow("no digit at all") << "—"
                                         << "—"
                                         << "";
        // Without a unit the text comes back exactly as it was given, here with its two trailing
        // blanks.
        QTest::newRow("only blanks after the digits") << "12  "
                                                      << "12  "
                                                      << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void valueTextSplitsIntoNumberAndUnit()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        QFETCH(QString, unit);
        const endrun::ValueParts parts = endrun::splitValueText(text);
        QCOMPARE(parts.number, number);
        QCOMPARE(parts.unit, unit);
    }

    void bestEffortWindowsAreSpelledOut_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("spelled");
        QTest::newRow("5s") << "5s"
                            << "5 s";
        QTest::newRow("30s") << "30s"
                             << "30 s";
        QTest::newRow("1m") << "1m"
                            << "1 min";
        QTest::newRow("20m") << "20m"
                             << "20 min";
        // Only a number followed by "s" or "m" is rewritten. Another ending passes through
        // unchanged, and so does "ms" below, which ends in "s" but has no number before it.
        QTest::newRow("any other form") << "1h"
                                        << "1h";
        QTest::newRow("no number") << "ms"
                                   << "ms";
    }

    void bestEffortWindowsAreSpelledOut()
    {
        QFETCH(QString, label);
        QFETCH(QString, spelled);
        QCOMPARE(endrun::spelledOutWindow(label), spelled);
    }

    // The cadence is a big number only without heart rate; otherwise it is
    // a detail. What was not measured shows nowhere.
    void figuresFollowWhatTheRideMeasured_data()
    {
        QTest::addColumn<Measured>("measured");
        QTest::addColumn<QStringList>("bigNumbers");
        QTest::addColumn<QStringList>("details");
        // These three are worked out from power, so they appear in the expected details just where
        // power was measured, always between the measured values and the work and calories.
        const QStringList load{"Norm. power", "Intensity", "TSS"};
        QTest::newRow("power, heart rate, cadence and balance")
            << Measured{true, true, true, true} << kAlways + QStringList{"Average power", "Heart rate"}
            << QStringList{"Max power", "Cadence", "Balance L / R"} + load + QStringList{"Work", "Calories"};
        QTest::newRow("power and cadence, no heart rate")
            << Measured{true, false, true, false} << kAlways + QStringList{"Average power", "Cadence"}
            << QStringList{"Max power"} + load + QStringList{"Work", "Calories"};
        QTest::newRow("heart rate and cadence, no power")
            << Measured{false, true, true, false} << kAlways + QStringList{"Heart rate"} << QStringList{"Cadence"};
        QTest::newRow("cadence only") << Measured{false, false, true, false} << kAlways + QStringList{"Cadence"}
                                      << QStringList{};
        QTest::newRow("nothing measured") << Measured{} << kAlways << QStringList{};
    }

    void figuresFollowWhatTheRideMeasured()
    {
        QFETCH(Measured, measured);
        QFETCH(QStringList, bigNumbers);
        QFETCH(QStringList, details);
        const EndRunDialogArguments arguments = argumentsFor(rideMeasuring(measured));
        const EndRunDialogBackend backend(arguments);
        QCOMPARE(column(backend.bigNumbers(), "label"), bigNumbers);
        QCOMPARE(column(backend.details(), "label"), details);
        // Best efforts are windows of power, so they have to be present exactly when power was
        // measured; heart rate or cadence alone gives none.
        QCOMPARE(backend.bestEfforts().isEmpty(), !measured.power);
    }

    // Each figure with its unit apart and the sub-lines written out.
    void figuresReadAsTheSummarySays()
    {
        // The expected texts follow from the constant readings: 8 m/s is 28.8 km/h, 200 W for 600
        // s is 120 kJ, and 200 W against an FTP of 250 W is an intensity of 0.80. The TSS is 600 s
        // x 0.80 x 0.80 / 3600 s x 100 = 10.7, shown as 11. The right side of the balance is what
        // 52% leaves, 48%.
        const EndRunDialogArguments arguments = argumentsFor(rideMeasuring({true, true, true, true}));
        const EndRunDialogBackend backend(arguments);
        QCOMPARE(joined(backend.bigNumbers(), {"label", "number", "unit", "subLine"}),
                 QStringList({"Time|10:00||28.8 km/h average", "Distance|4.80|km|max 28.8 km/h", "Climbing|60|m|↓ 0 m",
                              "Average power|200|W|80% of FTP · 2.5 W/kg", "Heart rate|140|bpm|max 140 bpm"}));
        QCOMPARE(joined(backend.details(), {"label", "value"}),
                 QStringList({"Max power|200 W", "Cadence|88 rpm (max 88 rpm)", "Balance L / R|52%  /  48%",
                              "Norm. power|200 W", "Intensity|0.80", "TSS|11", "Work|120 kJ", "Calories|120 kcal"}));
        // The windows stop at five minutes because the ride lasts ten: a twenty-minute window does
        // not fit into it and must not be listed.
        QCOMPARE(joined(backend.bestEfforts(), {"label", "number", "unit"}),
                 QStringList({"Best 5 s|200|W", "Best 30 s|200|W", "Best 1 min|200|W", "Best 5 min|200|W"}));
    }

    // The Rings a ride earned, counted by the word beside the figure: a flat
    // ride earns one for each kilometre, and none shows no chip at all.
    void ringsCountTheirWord_data()
    {
        QTest::addColumn<int>("rings");
        for (const int rings : {0, 1, 2, 5})
            QTest::addRow("%d rings", rings) << rings;
    }

    void ringsCountTheirWord()
    {
        QFETCH(int, rings);
        // The expected words are English and differ between one and several, so the English
        // translations are installed before the dialog creates its texts.
        QVERIFY(velomira::i18n::installTranslations(*QCoreApplication::instance(), QStringLiteral("en")));
        // A kilometre at 8 m/s, flat; a few seconds for none.
        ActivityFile activity("Flat", "Full", QDateTime(QDate(2026, 5, 1), QTime(9, 0)), true);
        // 1000 m at 8 m/s take 125 s, so five Rings need 625 s and end at exactly 5000 m. The case
        // without Rings stops after 5 s, at 40 m, well short of the first kilometre.
        const int seconds = rings > 0 ? rings * 125 : 5;
        for (int s = 0; s <= seconds; ++s)
            activity.addSample(ActivitySample::builder(std::chrono::seconds(s))
                                   .type(ActivitySample::RIDE)
                                   .speed(8.0)
                                   .distance(s * 8.0)
                                   .distanceOnTrack(s * 8.0)
                                   .altitude(100)
                                   .build());
        View view(argumentsFor(activity), QSize(1280, 720));
        QVERIFY(QTest::qWaitForWindowExposed(&view.view));
        // Searched with findChild() rather than shown(), because the chip has to exist even when
        // it is hidden; shown() would skip it and the check of its visibility could not be made.
        auto* chip = view.view.rootObject()->findChild<QQuickItem*>(QStringLiteral("ringsChip"));
        QVERIFY(chip);
        QCOMPARE(chip->isVisible(), rings > 0);
        // A hidden chip has no wording to compare, so the case without Rings ends here.
        if (rings == 0)
            return;
        auto* word = chip->findChild<QQuickItem*>(QStringLiteral("ringsWord"));
        QVERIFY(word);
        QCOMPARE(view.backend.summary()->ringsText(), QStringLiteral("+%1").arg(rings));
        QCOMPARE(word->property("text").toString(),
                 rings == 1 ? QStringLiteral("Ring · Short ride") : QStringLiteral("Rings · Short ride"));
    }

    // The average power's sub-line: the share of FTP and the watts per
    // kilogram, each only when the rider's profile allows it.
    void averagePowerSubLine_data()
    {
        QTest::addColumn<int>("ftp");
        QTest::addColumn<double>("weightKg");
        QTest::addColumn<QString>("subLine");
        // The dot stands between the two parts only when both are there; with one missing, the
        // other is written alone, without a separator.
        QTest::newRow("FTP and weight") << 250 << 80.0 << "80% of FTP · 2.5 W/kg";
        QTest::newRow("no weight") << 250 << 0.0 << "80% of FTP";
        QTest::newRow("no FTP") << 0 << 80.0 << "2.5 W/kg";
        QTest::newRow("neither") << 0 << 0.0 << "";
    }

    void averagePowerSubLine()
    {
        QFETCH(int, ftp);
        QFETCH(double, weightKg);
        QFETCH(QString, subLine);
        // Only power is measured here, which places the average power fourth, right after time,
        // distance and climbing. That is the index 3 read below.
        const EndRunDialogArguments arguments = argumentsFor(rideMeasuring({true}), ftp, weightKg);
        const EndRunDialogBackend backend(arguments);
        QCOMPARE(backend.bigNumbers().value(3).toMap().value("subLine").toString(), subLine);
    }

    // The view in both themes, at the opening size and narrow: the big
    // numbers in their rows, the note when the saved file holds the warm-up,
    // the details each with its label, and every text legible and whole.
    void viewShowsTheFigures_data()
    {
        QTest::addColumn<Measured>("measured");
        QTest::addColumn<bool>("warmUp");
        QTest::addColumn<bool>("warmUpInFile");
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("bigNumbers");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<bool>("note");
        // The same details are expected with and without a warm-up before the ride, since the
        // summary covers the ride itself; only the note changes with what the saved file holds.
        const QStringList all{"Max power|200 W",
                              "Cadence|88 rpm (max 88 rpm)",
                              "Balance L / R|52%  /  48%",
                              "Norm. power|200 W",
                              "Intensity|0.80",
                              "TSS|11",
                              "Work|120 kJ",
                              "Calories|120 kcal"};
        // Two themes by two sizes by five kinds of ride make twenty rows. Theme and width are part
        // of the row's name, which keeps the names distinct and tells which combination failed.
        for (const char* theme : {"light", "dark_carbon"}) {
            for (const QSize size : {QSize(1180, 860), QSize(760, 900)}) {
                const QByteArray where = QByteArray(theme) + ' ' + QByteArray::number(size.width());
                QTest::addRow("everything measured, warm-up in the file, %s", where.constData())
                    << Measured{true, true, true, true} << true << true << QByteArray(theme) << size
                    << kAlways + QStringList{"Average power", "Heart rate"} << all << true;
                // The note needs both conditions: a warm-up that was ridden and a setting that
                // keeps it in the file. This row has the first without the second; the two rows
                // after it have the second without the first.
                QTest::addRow("warm-up left out of the file, %s", where.constData())
                    << Measured{true, true, true, true} << true << false << QByteArray(theme) << size
                    << kAlways + QStringList{"Average power", "Heart rate"} << all << false;
                QTest::addRow("cadence without heart rate, %s", where.constData())
                    << Measured{true, false, true, false} << false << true << QByteArray(theme) << size
                    << kAlways + QStringList{"Average power", "Cadence"}
                    << QStringList{"Max power|200 W", "Norm. power|200 W", "Intensity|0.80",
                                   "TSS|11",          "Work|120 kJ",       "Calories|120 kcal"}
                    << false;
                QTest::addRow("heart rate and cadence without power, %s", where.constData())
                    << Measured{false, true, true, false} << false << true << QByteArray(theme) << size
                    << kAlways + QStringList{"Heart rate"} << QStringList{"Cadence|88 rpm (max 88 rpm)"} << false;
                QTest::addRow("nothing measured, %s", where.constData())
                    << Measured{} << true << true << QByteArray(theme) << size << kAlways << QStringList{} << true;
            }
        }
    }

    void viewShowsTheFigures()
    {
        QFETCH(Measured, measured);
        QFETCH(bool, warmUp);
        QFETCH(bool, warmUpInFile);
        QFETCH(QByteArray, theme);
        QFETCH(QSize, size);
        QFETCH(QStringList, bigNumbers);
        QFETCH(QStringList, details);
        QFETCH(bool, note);
        // Theme and settings are written before the back-end and the view are made, so that both
        // start from this row's values and not from those the previous row left behind.
        velomira::config::applyTheme(*qApp, theme);
        velomira::config::VelomiraSettings().setIncludeWarmingUpAndCoolingDownInTcx(warmUpInFile);
        // The expected note speaks of the .tcx file, so saving one has to be switched on.
        velomira::config::VelomiraSettings().setSaveTcxAlongsideFit(true);
        const EndRunDialogArguments arguments = argumentsFor(rideMeasuring(measured, warmUp));
        View view(arguments, size);
        QCOMPARE(view.view.status(), QQuickView::Ready);
        QVERIFY(QTest::qWaitForWindowExposed(&view.view));

        // Wide, the big numbers stand in one row; narrow, three to a row, and
        // a tile that begins a row has no divider before it.
        const QList<QQuickItem*> tiles = view.shown("bigNumber");
        QStringList labels;
        // Each label is looked up below its own tile, which ties it to that tile's position; the
        // row checks further down rely on labels and tiles being in the same order.
        for (QQuickItem* tile : tiles)
            labels << View::shownUnder(tile, "bigNumberLabel").value(0)->property("text").toString();
        QCOMPARE(labels, bigNumbers);
        // In the wide window the row is as long as the list, so just the first tile begins one. In
        // the narrow window five tiles give rows of three and two: tiles 3 and 4 lie below tile 0,
        // and tiles 0 and 3 begin a row.
        const int perRow = size.width() >= 1000 ? int(tiles.size()) : 3;
        for (int i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles[i]->y() > tiles[0]->y(), i >= perRow);
            QCOMPARE(tiles[i]->property("firstOfRow").toBool(), i % perRow == 0);
        }

        QQuickItem* noteLabel = view.shown("summaryNote").value(0);
        // Compares presence before the text is read. If a note is expected and none is shown, the
        // test returns here and the null pointer is not followed.
        QCOMPARE(noteLabel != nullptr, note);
        if (note)
            // The file holds a warm-up and no cool-down.
            QCOMPARE(noteLabel->property("text").toString(),
                     "Course only. Your warm-up is included in the saved .tcx file.");

        QStringList items;
        for (QQuickItem* item : view.shown("detailItem")) {
            QStringList parts;
            // Reads the direct children only: an item is expected to hold its label and then its
            // value, which gives "TSS|11". A further child would show up as an additional part and
            // fail the comparison.
            for (QQuickItem* text : item->childItems())
                parts << text->property("text").toString();
            items << parts.join(QLatin1Char('|'));
        }
        QCOMPARE(items, details);
        QCOMPARE(view.shown("detailsLine").isEmpty(), details.isEmpty());

        // What lies below the scrolled body's edge is read by scrolling.
        QQuickItem* body = view.view.rootObject()->findChild<QQuickItem*>(QStringLiteral("dialogBody"));
        QVERIFY(body);
        velomira::test::TextLayoutCheck check;
        // Text outside the scrolled body, such as the footer's, is checked in full. Text inside it
        // is checked only when its painted area lies wholly within the body's visible part; a line
        // half below the edge is cut by scrolling and not by the layout.
        check.ignore = [body](const QQuickItem* text) {
            if (!body->isAncestorOf(text))
                return false;
            const QRectF inSight = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
            return !inSight.contains(velomira::test::paintedTextRect(text));
        };
        check.cutIsProblem = true;
        const QStringList layout = check.problems(&view.view);
        // The problems are gathered first and joined into the failure message, so one run reports
        // them all instead of stopping at the first.
        QVERIFY2(layout.isEmpty(), qPrintable(layout.join(QLatin1Char('\n'))));
        // Figures and labels read as body text; the quiet sub-lines and the
        // note, the dialog's faintest ink, stay plainly visible.
        const QColor window = qApp->palette().color(QPalette::Window);
        QStringList contrast;
        for (QQuickItem* text : velomira::test::visibleTexts(view.view.rootObject())) {
            const bool quiet = text->objectName() == QLatin1String("bigNumberSubLine")
                               || text->objectName() == QLatin1String("summaryNote");
            // A sub-line's name also begins with "bigNumber", so it matches both tests. The limit
            // below asks for quiet first, and the sub-line gets the lower one: a ratio of 3.0
            // passes for it but fails for a number or a label. Texts that match neither are left
            // out.
            const bool figure = text->objectName().startsWith(QLatin1String("bigNumber"));
            if (!quiet && !figure)
                continue;
            const double ratio = velomira::test::textContrast(text, window);
            if (ratio < (quiet ? 2.5 : 4.5))
                contrast
                    << QStringLiteral("%1 reads %2:1").arg(velomira::test::describeItem(text)).arg(ratio, 0, 'f', 2);
        }
        QVERIFY2(contrast.isEmpty(), qPrintable(contrast.join(QLatin1Char('\n'))));
        const QStringList glyphs = velomira::test::missingGlyphs(view.view.rootObject());
        QVERIFY2(glyphs.isEmpty(), qPrintable(glyphs.join(QLatin1Char('\n'))));
    }

    // The climb card's profile stands in its slope colours on the card, and
    // the labels of its marks stand on plates of the window's colour, on
    // which their text reads (4.5:1), in a light theme and a dark one.
    void profileStandsInItsSlopeColours_data()
    {
        QTest::addColumn<QByteArray>("theme");
        QTest::newRow("light") << QByteArray("light");
        QTest::newRow("dark slate") << QByteArray("dark_slate");
        QTest::newRow("midnight blue") << QByteArray("midnight_blue");
    }

    void profileStandsInItsSlopeColours()
    {
        QFETCH(QByteArray, theme);
        velomira::config::applyTheme(*qApp, theme);
        EndRunDialogArguments arguments = argumentsFor(rideMeasuring({true, true, true, false}));
        // Gives the dialog a course to draw. The start model is filled in before the View is made,
        // because the back-end receives the arguments at construction.
        arguments.startModel = velomira::model::RideStartModel::forSimModeRide(
            velomira::test::startableRide("Col", false, true),
            velomira::model::Course::createCompleteDistanceCourse("Full", 1000), {}, false, 0, false);
        View view(arguments, QSize(1200, 860));
        QCOMPARE(view.view.status(), QQuickView::Ready);
        QVERIFY(QTest::qWaitForWindowExposed(&view.view));
        QQuickItem* profile = view.shown("elevationProfile").value(0);
        QVERIFY(profile);

        const QPalette palette = qApp->palette();
        const QColor window = palette.color(QPalette::Window);
        // The plates' colour is read from the item, and the contrast of the text on them is then
        // computed from the palette alone. That computation says something about the chart only as
        // long as this comparison holds.
        QCOMPARE(profile->property("labelGround").value<QColor>(), window);
        const double labels = velomira::test::contrastRatio(palette.color(QPalette::Text), window);
        QVERIFY2(labels >= 4.5, qPrintable(QStringLiteral("labels on their plates: %1:1").arg(labels)));

        const QImage drawn = view.view.grabWindow();
        // Item positions are in logical units while the grabbed image is in device pixels. At a
        // ratio of 2 the point (100, 40) is read from pixel (200, 80); without the factor a
        // high-density screen would be sampled in the wrong place.
        const double scale = drawn.devicePixelRatio();
        const QRect area = profile->mapRectToScene(QRectF(0, 0, profile->width(), profile->height())).toAlignedRect();
        int slope = 0;
        int plate = 0;
        // One sample is taken per logical unit, whatever the pixel ratio, so the counts can be
        // compared with the area's width times its height.
        for (int y = area.top(); y < area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x) {
                const QColor c = drawn.pixelColor(int(x * scale), int(y * scale));
                // A slope's colour, also under the course's band laid over it.
                slope += c.hsvSaturation() > 100 && c.value() > 150;
                // The match is exact, so pixels blended at a plate's edges or under its text do
                // not count.
                plate += c.rgb() == window.rgb();
            }
        // The silhouette in slope colours over much of the chart, not one
        // quiet tone; the plates in the window's colour, which the card
        // itself never shows.
        QVERIFY2(slope > area.width() * area.height() / 5,
                 qPrintable(QStringLiteral("%1 of %2").arg(slope).arg(area.width() * area.height())));
        QVERIFY2(plate > 100, qPrintable(QString::number(plate)));
    }

    // A watt reads as a capital beside its number ("200 W", not "200 w"), in
    // the big numbers and in the best efforts: its ink stands taller than
    // the number's lower-case letters would.
    void wattsReadAsCapitals()
    {
        velomira::config::applyTheme(*qApp, "light");
        // The back-end keeps a reference to its arguments.
        const EndRunDialogArguments arguments = argumentsFor(rideMeasuring(Measured{true, true, true, false}));
        View view(arguments, QSize(1180, 860));
        QVERIFY(QTest::qWaitForWindowExposed(&view.view));
        QStringList small;
        int watts = 0;
        // The big numbers and the best efforts use the same item name for their unit, so one
        // search covers both. Units such as "km" and "bpm" are passed over, as they are meant to
        // be lower case.
        for (QQuickItem* unit : view.shown("bigNumberUnit")) {
            const QString text = unit->property("text").toString();
            if (text != QLatin1String("W"))
                continue;
            ++watts;
            // The number is found through the unit's parent, so each unit is measured against the
            // figure it stands beside and not against the first one in the dialog.
            QQuickItem* number = View::shownUnder(unit->parentItem(), "bigNumberValue").value(0);
            QVERIFY(number);
            // Compares the painted height of the letter with the height of an "x" in the number's
            // font. An equal height counts as too small, since a capital would then look like a
            // lower-case letter.
            const double ink = QFontMetricsF(unit->property("font").value<QFont>()).tightBoundingRect(text).height();
            const double lowerCase = QFontMetricsF(number->property("font").value<QFont>()).xHeight();
            if (ink <= lowerCase)
                small << QStringLiteral("%1 %2: %3 px beside lower case of %4 px")
                             .arg(number->property("text").toString(), text)
                             .arg(ink)
                             .arg(lowerCase);
        }
        // The average power and the best 5 s, 30 s, 1 min and 5 min of ten minutes.
        QCOMPARE(watts, 5);
        QVERIFY2(small.isEmpty(), qPrintable(small.join(QLatin1Char('\n'))));
    }

    // A held Return on the focused Save reaches it as one click after another
    // (the application turns Return on a focused button into Space), and S and
    // Return come as keys: together they ask for one save.
    void saveKeysAskOneSave()
    {
        velomira::config::applyTheme(*qApp, "light");
        const EndRunDialogArguments arguments = argumentsFor(rideMeasuring(Measured{true, true, true, true}, false));
        View view(arguments, QSize(1180, 860));
        QVERIFY(QTest::qWaitForWindowExposed(&view.view));
        QSignalSpy saves(&view.backend, &EndRunDialogBackend::saveRequested);
        // Focus arrives some time after the window is shown. The keys are sent only once Save has
        // it, as a Space sent earlier would not press that button.
        QTRY_VERIFY(view.view.activeFocusItem()
                    && view.view.activeFocusItem()->objectName() == QLatin1String("saveRide"));
        // Three clicks, then S, then Return: five requests by two different ways, the button and
        // the dialog's keys, of which one may reach the signal.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&view.view, Qt::Key_Space);
        QTest::keyClick(&view.view, Qt::Key_S);
        QTest::keyClick(&view.view, Qt::Key_Return);
        QCOMPARE(saves.count(), 1);
    }

    // A rider's larger desktop font reaches every text of the summary, as it
    // reaches the other windows: none keeps a size of its own.
    void textsGrowWithTheApplicationFont()
    {
        velomira::config::applyTheme(*qApp, "light");
        const EndRunDialogArguments arguments = argumentsFor(rideMeasuring(Measured{true, true, true, true}));
        // Builds a new dialog on each call, under the font set at that moment, and returns copies
        // of texts and sizes, so the two results can be compared after both dialogs are gone.
        const auto textSizes = [&arguments] {
            View view(arguments, QSize(1180, 860));
            QList<std::pair<QString, qreal>> sizes;
            // A lambda cannot call itself by name unless it is stored, hence the std::function.
            // Labels are collected too, because they derive from QQuickText.
            const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
                for (QQuickItem* child : item->childItems()) {
                    if (!child->isVisible())
                        continue;
                    if (child->inherits("QQuickText"))
                        sizes.append(
                            {child->property("text").toString(), child->property("font").value<QFont>().pointSizeF()});
                    collect(child);
                }
            };
            collect(view.view.rootObject());
            return sizes;
        };
        const QFont usual = QApplication::font();
        // The check macros leave the function on failure, so the font is put back by a guard and
        // not by a last statement; otherwise a failure here would change the font for the tests
        // after it.
        const auto restore = qScopeGuard([usual] { QApplication::setFont(usual); });
        QFont font = usual;
        font.setPointSizeF(10);
        QApplication::setFont(font);
        const auto atTen = textSizes();
        font.setPointSizeF(14);
        QApplication::setFont(font);
        const auto atFourteen = textSizes();
        // The texts are paired by index below, which is meaningful only if both dialogs show the
        // same number of them. The check after it makes sure that there was a summary to compare.
        QCOMPARE(atFourteen.size(), atTen.size());
        QVERIFY(atTen.size() > 20);
        QStringList kept;
        // A size that stays equal is reported along with one that shrinks. A font set in pixels
        // gives -1 as its point size both times and is therefore caught as well.
        for (qsizetype i = 0; i < atTen.size(); ++i)
            if (atFourteen.at(i).second <= atTen.at(i).second)
                kept << QStringLiteral("\"%1\" stays at %2 pt").arg(atTen.at(i).first).arg(atTen.at(i).second);
        QVERIFY2(kept.isEmpty(), qPrintable(kept.join(QLatin1Char('\n'))));
    }

    // At the usual font and a rider's larger one, wide and narrow, each
    // figure, line and button is in sight or behind the body's shown scroll
    // bar: a line that wraps makes room for itself.
    void everyLineCanBeReachedAtALargerFont_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("standings");
        // Three scales, three sizes and two choices of standings make eighteen rows; the
        // combination is spelled out in the row's name.
        for (const double scale : {1.0, 1.4, 1.8})
            for (const QSize size : {QSize(1180, 1000), QSize(1180, 860), QSize(760, 900)})
                for (const bool standings : {false, true})
                    QTest::addRow("font x%.1f, %dx%d%s", scale, size.width(), size.height(),
                                  standings ? ", with standings" : "")
                        << scale << size << standings;
    }

    void everyLineCanBeReachedAtALargerFont()
    {
        QFETCH(double, scale);
        QFETCH(QSize, size);
        velomira::config::applyTheme(*qApp, "dark_slate");
        const QFont usual = QApplication::font();
        const auto restore = qScopeGuard([usual] { QApplication::setFont(usual); });
        QFont font = usual;
        // Scales the font of the machine that runs the test instead of setting a fixed size: 10 pt
        // becomes 14 pt at 1.4 and 18 pt at 1.8.
        font.setPointSizeF(usual.pointSizeF() * scale);
        QApplication::setFont(font);
        QFETCH(bool, standings);
        // The back-end keeps a reference to its arguments. A web ride, with
        // its rating row and its standings.
        EndRunDialogArguments arguments = argumentsFor(rideMeasuring(Measured{true, true, true, true}));
        if (standings)
            arguments.startModel = velomira::model::RideStartModel::forSimModeRide(
                velomira::test::rideStartCatalogueRide(false),
                velomira::model::Course::createCompleteDistanceCourse(QStringLiteral("Full ride"), 23400), {}, false, 0,
                false);
        View view(arguments, size);
        if (standings) {
            view.backend.setRating(4);
            std::vector<velomira::model::ActivitySummary> earlier;
            // Eight riders with times from 500 s to 640 s in steps of 20 s, placed around the ten
            // minutes of this ride, which equals the sixth of them. Each has an id of its own,
            // from 10 to 17.
            for (int i = 0; i < 8; ++i)
                earlier.push_back(velomira::model::ActivitySummary::builder()
                                      .riderName(QStringLiteral("Rider %1").arg(i))
                                      .riderId(10 + i)
                                      .rideDuration(std::chrono::seconds(500 + 20 * i))
                                      .build());
            view.backend.computeLeaderboardFromList(earlier);
        }
        QVERIFY(QTest::qWaitForWindowExposed(&view.view));
        // Waits until the details have been created, since the last one is taken from the list
        // below and an empty list has no last item.
        QTRY_VERIFY(!view.shown("detailItem").isEmpty());
        // The details line to its last figure.
        const QList<QQuickItem*> details = view.shown("detailItem");
        QQuickItem* line = view.shown("detailsLine").value(0);
        QVERIFY(line);
        // Both rectangles are brought into scene coordinates, because line and figure may have
        // different parents. If the line wrapped without growing, its last figure would lie
        // outside this area.
        const QRectF lineArea = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
        QQuickItem* last = details.last();
        QVERIFY2(lineArea.contains(last->mapRectToScene(QRectF(0, 0, last->width(), last->height()))),
                 "the details line holds its last figure");
        const QStringList problems = unreachableItems(view.view.rootObject());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Tabbed to another button, the key hint names it and Return presses it:
    // the footer never promises a save that Return would not make.
    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("discardAsked");
        // The results are stored as plain numbers, so the table needs no type registration for the
        // enumeration, and the comparison at the end casts the same way.
        QTest::newRow("save") << "saveRide"
                              << "Enter or S to save · Esc to cancel" << int(EndRunDialogBackend::Result::SAVE)
                              << false;
        QTest::newRow("cancel") << "continueRide"
                                << "Enter: Cancel · S to save · Esc to cancel"
                                << int(EndRunDialogBackend::Result::CONTINUE) << false;
        QTest::newRow("cool down") << "skipToCoolDown"
                                   << "Enter: Cool down · S to save · Esc to cancel"
                                   << int(EndRunDialogBackend::Result::SKIP_TO_COOLING_DOWN) << false;
        // Discard only asks for confirmation: the dialog stays open and its result remains
        // CONTINUE. The cancel row ends with the same result, and the count of close signals is
        // what separates the two.
        QTest::newRow("discard") << "discardRide"
                                 << "Enter: Discard · S to save · Esc to cancel"
                                 << int(EndRunDialogBackend::Result::CONTINUE) << true;
    }
    void returnPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        QFETCH(int, result);
        QFETCH(bool, discardAsked);
        velomira::config::applyTheme(*qApp, "light");
        // The back-end keeps a reference to its arguments.
        const EndRunDialogArguments arguments = argumentsFor(rideMeasuring(Measured{true, true, true, false}));
        View view(arguments, QSize(1180, 860));
        QVERIFY(QTest::qWaitForWindowExposed(&view.view));
        QSignalSpy saves(&view.backend, &EndRunDialogBackend::saveRequested);
        QSignalSpy closes(&view.backend, &EndRunDialogBackend::shouldClose);
        QSignalSpy discards(&view.backend, &EndRunDialogBackend::discardConfirmRequested);
        // Gives an empty name while no item has the focus, so it can be polled before the window
        // becomes active.
        const auto focusedName = [&view] {
            return view.view.activeFocusItem() ? view.view.activeFocusItem()->objectName() : QString();
        };
        QTRY_COMPARE(focusedName(), QStringLiteral("saveRide"));
        // Presses Tab until the wanted button has the focus, at most eight times so that a button
        // out of reach fails the comparison below instead of looping forever. For Save no Tab is
        // sent, as it has the focus from the start.
        for (int i = 0; i < 8 && focusedName() != button; ++i)
            QTest::keyClick(&view.view, Qt::Key_Tab);
        QCOMPARE(focusedName(), button);
        QQuickItem* keyHint = view.shown("keyHint").value(0);
        QVERIFY(keyHint);
        QCOMPARE(keyHint->property("text").toString(), hint);

        QTest::keyClick(&view.view, Qt::Key_Return);
        // All three signals are counted for every row, so a press that does too much fails as
        // well: Save asks once and closes, cancel and cool down close without a save, and discard
        // does neither.
        QCOMPARE(saves.count(), result == int(EndRunDialogBackend::Result::SAVE) ? 1 : 0);
        QCOMPARE(discards.count(), discardAsked ? 1 : 0);
        QCOMPARE(closes.count(), discardAsked ? 0 : 1);
        QCOMPARE(int(view.backend.result()), result);
    }
};

// Supplies main() with the application object whose palette and font the tests use. The class is
// declared in a .cpp file, so the moc code generated for its Q_OBJECT is included below it.
QTEST_MAIN(TestEndRunView)
#include "tst_endrunview.moc"
