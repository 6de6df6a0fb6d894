// The composed main window against the fake web service, its units switched
// in Settings while it runs: every page writes its distances and climbs in
// the new units at once, and back again, without a restart.
#include "importer/ridemanager.h"
#include "maingui/preferencesqmlwindow.h"
#include "tests/app/composedwindow.h"
#include "tests/importer/webimportfixtures.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "tests/support/web/fakewebservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

// The account the application is started with in initTestCase().
const QString kUnitsRider = QStringLiteral("rider@velomira.test");
// The Lake ride carries this id in the catalogue, in Home's recent rides and in the challenge, so
// the rows can open the same ride from different pages.
constexpr int kLakeRide = 9101;
constexpr int kChallenge = 31;

// Every text an item and the items under it hold, shown or not: a text kept
// in a hidden form would show as soon as the window's width asks for it.
QStringList textsUnder(QQuickItem* item)
{
    // The walk is depth first, an item's own text before those of its children. A null item gives
    // an empty list, so a page that is not built yet reads as a page without figures and the
    // caller's retry goes on.
    QStringList texts;
    if (!item)
        return texts;
    // An item without a text property answers with an invalid variant, which turns into an empty
    // string and is dropped. Layouts and rectangles therefore add nothing of their own, but their
    // children are still visited.
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        texts.append(text);
    for (QQuickItem* child : item->childItems())
        texts.append(textsUnder(child));
    return texts;
}

// The figures of one unit system among a page's texts: "2.36 km", "25 m" or "1.5 mi", "82 ft".
QStringList figuresIn(const QStringList& texts, bool imperial)
{
    // A metre is never written without its space ("0m" is a time, in minutes).
    static const QRegularExpression metric(
        QStringLiteral("\\d[\\d.,]*(?:[\\s\\x{00a0}\\x{202f}]*km|[\\s\\x{00a0}\\x{202f}]+m)\\b"));
    // The word boundary at the end keeps "5 min" out: "mi" is followed by "n" there, so it is no
    // figure in miles. The space is optional here, so "82ft" counts as well as "82 ft".
    static const QRegularExpression inches(QStringLiteral("\\d[\\d.,]*[\\s\\x{00a0}\\x{202f}]*(mi|ft)\\b"));
    QStringList found;
    for (const QString& text : texts) {
        // One text may hold several figures: "2.36 km, 25 m" gives two entries in the metric
        // search. Each entry carries the figure and the whole text around it, so a failure message
        // shows which label it came from.
        auto matches = (imperial ? inches : metric).globalMatch(text);
        while (matches.hasNext())
            found.append(matches.next().captured(0) + QStringLiteral(" in \"") + text + u'"');
    }
    return found;
}

// Home's feed with one recent ride and one news post, each with a distance and a climb. The Home
// row waits until both lists are filled, so taking either one out here would make that row time
// out.
QByteArray homeAnswer()
{
    const QJsonObject ride{
        {"recordID", 1},          {"rideID", kLakeRide}, {"rideName", "Lake"}, {"rideDate", "2026-03-01T09:00:00Z"},
        {"durationSeconds", 600}, {"distanceKm", 2.36},  {"elevationM", 25}};
    const QJsonObject post{{"type", "newRide"},  {"date", "2026-03-02"}, {"title", "A new ride"}, {"country", "Italy"},
                           {"distanceKm", 12.5}, {"climbM", 410},        {"slug", "a-new-ride"},  {"rideID", 9102}};
    return QJsonDocument(QJsonObject{{"home", QJsonObject{{"level", 3},
                                                          {"recentRides", QJsonArray{ride}},
                                                          {"challenges", QJsonArray()},
                                                          {"news", QJsonArray{post}}}}})
        .toJson();
}

// One live challenge with a single ride, and the same leaderboard entry under "fastest" and
// "distance". The figures are sent in kilometres and metres, so figures in miles or feet on the
// page must have been converted by the application.
QByteArray challengeAnswer()
{
    const QJsonObject ride{{"rideID", kLakeRide}, {"sortOrder", 1},     {"rideName", "Lake"},
                           {"distanceKm", 24.3},  {"elevationM", 1120}, {"difficulty", 400}};
    const QJsonObject entry{
        {"rank", 1},          {"name", "Ana"},         {"rides", 1}, {"timeSeconds", 3600}, {"distanceKm", 24.3},
        {"elevationM", 1120}, {"percentComplete", 100}};
    const QJsonObject challenge{
        {"challengeID", kChallenge},
        {"name", "Alpine Week"},
        {"status", "live"},
        {"rides", QJsonArray{ride}},
        {"leaderboards", QJsonObject{{"fastest", QJsonObject{{"entries", QJsonArray{entry}}, {"riders", 1}}},
                                     {"distance", QJsonObject{{"entries", QJsonArray{entry}}, {"riders", 1}}}}}};
    return QJsonDocument(QJsonObject{{"challenge", challenge}}).toJson();
}

} // namespace

// One test runs over a table of pages. A row's open function brings its page up and waits for the
// back-end's data; the test then searches the texts under that page for figures of either unit
// system. QObject has to stay the first base class, as moc requires.
class TestUnitsFollow : public QObject, public ComposedWindowFixture
{
    Q_OBJECT

public:
    // One page of the table. The name labels the test row, and page is the item name the test
    // hands to shellItem() to find the texts it searches.
    struct Row
    {
        const char* name;
        const char* page;
        // Brings the page up with its figures; false when it never showed.
        std::function<bool(TestUnitsFollow&)> open;
    };

    // A back-end as the shell's root item holds it. The result is null when the property does not
    // exist or holds no object.
    QObject* context(const char* name) const { return m_window->shellRoot()->property(name).value<QObject*>(); }
    void showPage(int page) { m_window->shellRoot()->setProperty("normalPage", page); }

    // As the rider does it: the General pane's unit choice.
    void chooseUnits(const QString& units)
    {
        // The value is read back after it is set, so a pane that ignores or changes the choice
        // fails here and not later as a puzzling figure on a page. A failed check leaves this
        // helper only; the caller runs on with the test marked as failed.
        QObject* general = m_window->settingsHost()->pane(QStringLiteral("general"));
        QVERIFY(general);
        QVERIFY(general->setProperty("unitSystem", units));
        QCOMPARE(general->property("unitSystem").toString(), units);
    }

    // The table is a function's static, so the reference the test keeps to its row stays valid for
    // the whole run.
    static const QList<Row>& rows();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void everyPageFollowsTheUnits_data();
    void everyPageFollowsTheUnits();
};

const QList<TestUnitsFollow::Row>& TestUnitsFollow::rows()
{
    static const QList<Row> table{
        {"Home: recent rides, news and the rides to come", "page:Home",
         [](TestUnitsFollow& t) {
             // Both lists must have arrived. With the recent rides alone the page would already
             // have figures, and those of the news would go unchecked.
             t.showPage(3);
             QObject* home = t.context("home");
             return QTest::qWaitFor(
                 [home] {
                     return !home->property("recentRides").toList().isEmpty()
                            && !home->property("posts").toList().isEmpty();
                 },
                 10000);
         }},
        {"Challenges: a challenge open, its rides and leaderboards", "page:Challenges",
         [](TestUnitsFollow& t) {
             // The page is brought up first and the challenge opened on it. The wait then asks for
             // the challenge's rides and for the end of its loading.
             t.showPage(4);
             QObject* challenges = t.context("challenges");
             QMetaObject::invokeMethod(challenges, "openChallenge", Q_ARG(int, kChallenge));
             return QTest::qWaitFor(
                 [challenges] {
                     return !challenges->property("rides").toList().isEmpty()
                            && !challenges->property("detailLoading").toBool();
                 },
                 10000);
         }},
        {"Rides: the cards, the filter bar and the details pane", "page:Rides",
         [](TestUnitsFollow& t) {
             // Selecting the ride fills the details pane. The row counts as open once the page is
             // visible, a card's figures exist and the pane has its distance, so that cards and
             // pane are both there when the units change.
             t.showPage(0);
             QObject* details = t.context("catalogDetails");
             QObject* web = t.context("webCatalog");
             if (web)
                 QMetaObject::invokeMethod(web, "selectRide", Q_ARG(int, kLakeRide));
             return QTest::qWaitFor(
                 [&t, details] {
                     QQuickItem* page = t.shellItem(QStringLiteral("page:Rides"));
                     return page && page->isVisible() && t.shellItem(QStringLiteral("page:Rides/cardFigures"))
                            && !details->property("distanceText").toString().isEmpty();
                 },
                 10000);
         }},
        {"Ride start: the course's figures", "page:rideStart",
         [](TestUnitsFollow& t) {
             // The start page is reached through Home's openRide(). When that answers false the
             // row fails at once, without waiting ten seconds for a page that will not come.
             t.showPage(3);
             bool opened = false;
             QMetaObject::invokeMethod(t.context("home"), "openRide", Q_RETURN_ARG(bool, opened),
                                       Q_ARG(int, kLakeRide));
             QObject* start = t.context("rideStart");
             return opened
                    && QTest::qWaitFor(
                        [&t, start] {
                            QQuickItem* page = t.shellItem(QStringLiteral("page:rideStart"));
                            return page && page->isVisible()
                                   && !start->property("courseDistanceText").toString().isEmpty();
                        },
                        10000);
         }},
    };
    return table;
}

// The rides and answers are put into the service before the application starts, because the
// application imports the web rides on its own afterwards. The last line waits until that import
// has brought both rides.
void TestUnitsFollow::initTestCase()
{
    QVERIFY(startService());
    FakeCatalogueRide lake{kLakeRide, QStringLiteral("Lake"), fixtures::sealedControlFile(), QStringLiteral("flat")};
    lake.scheduled = true;
    FakeCatalogueRide hill{9102, QStringLiteral("Hill"), fixtures::sealedControlFile(), QStringLiteral("steep")};
    hill.rating = 4.5;
    hill.popularity = 300;
    m_catalogue->setRides({lake, hill});
    m_service->setBody(QStringLiteral("requestHome"), homeAnswer());
    m_service->setBody(QStringLiteral("requestChallenge"), challengeAnswer());
    // The list's own descriptions are the service's words, figures and all.
    m_service->setBody(QStringLiteral("requestChallenges"), "{}");
    // An empty list means that no earlier attempt is waiting to be resumed.
    m_service->setBody(QStringLiteral("requestResumableRide"), R"({"Ride": []})");
    QVERIFY(startApplication({kUnitsRider}));
    // The expected number is written as std::size_t because QCOMARE wants the same type on both
    // sides.
    QTRY_COMPARE_WITH_TIMEOUT(m_state->rideManager()->webRides().size(), std::size_t(2), 10000);
}

void TestUnitsFollow::cleanupTestCase()
{
    // The window goes before the state it works on.
    takeDown();
    m_state.reset();
}

void TestUnitsFollow::cleanup()
{
    // The unit choice outlives the window, and the test expects metric figures at its start. Going
    // back to Metric here also covers a row that failed while Imperial was chosen. A test that
    // failed before compose() has no window to choose in.
    if (m_window)
        chooseUnits(QStringLiteral("Metric"));
    takeDown();
}

void TestUnitsFollow::everyPageFollowsTheUnits_data()
{
    addRows(rows());
}

void TestUnitsFollow::everyPageFollowsTheUnits()
{
    const Row& row = currentRow(rows());
    compose();
    settle();
    QVERIFY(row.open(*this));
    // The page is looked up again at each call, so an item that was rebuilt in between is never
    // read through an old pointer.
    const auto texts = [this, &row] { return textsUnder(shellItem(QString::fromLatin1(row.page))); };
    // Labels may fill a moment after the back-end has its data, so the first look is repeated. The
    // line after it then confirms that the page starts without an imperial figure.
    QTRY_VERIFY2(!figuresIn(texts(), false).isEmpty(), qPrintable(texts().join(u'|')));
    QVERIFY2(figuresIn(texts(), true).isEmpty(), qPrintable(figuresIn(texts(), true).join(u'|')));

    // The page starts in Metric, so Imperial has to come first: each pass is then a real change,
    // and the second one proves the way back.
    for (const bool imperial : {true, false}) {
        chooseUnits(imperial ? QStringLiteral("Imperial") : QStringLiteral("Metric"));
        // At once: nothing on the page keeps a figure of the other system.
        QVERIFY2(figuresIn(texts(), !imperial).isEmpty(), qPrintable(figuresIn(texts(), !imperial).join(u'|')));
        // An empty page would pass the check above, so the page must also show figures of the
        // system just chosen. Neither check retries, since the change has to be visible as soon as
        // the choice is made.
        QVERIFY2(!figuresIn(texts(), imperial).isEmpty(), qPrintable(texts().join(u'|')));
    }
}

QTEST_MAIN(TestUnitsFollow)
#include "tst_unitsfollow.moc"
