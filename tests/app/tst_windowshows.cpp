// The composed main window against the fake web service, read as the rider
// reads it: the Training page's workouts once the service's library answers
// again, the tip of a queue that cannot start, and the article title at the
// header's width. Each row starts the application afresh, on folders of its
// own, so that what the start-up fetched is the row's own.
#include "importer/ridemanager.h"
#include "importer/workoutmanager.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/training/trainingbackend.h"
#include "tests/app/composedwindow.h"
#include "tests/importer/webimportfixtures.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "tests/support/web/fakewebservice.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <chrono>
#include <functional>

using velomira::ridudegui::TrainingBackend;

namespace {

// Runs a table of rows through one data-driven test, with a fresh application and window for each
// row and one fake service shared by all of them. The test slot resets the service, applies the
// row's answers, starts the application, waits for the two rides, composes the window and only
// then runs the row. The answers thus have to be in place before the start, and the row's body
// finds a window already on screen. Helpers that look for an item wait for it and hand back null
// on a timeout, which the row then checks. Cleanup removes the window, the application state and
// its folders.
const QString kShowsRider = QStringLiteral("rider@velomira.test");
const QString kQueueTip = QStringLiteral("Add at least 2 rides to start a queue.");
// The value of the shell root's normalPage that shows Training. The bare 0 and 3 passed to
// showPage below are the Rides and Home pages.
constexpr int kTrainingPage = 5;
// In milliseconds, the unit of the clock in ageTheLibrary; qint64, so that products such as 30 *
// kMinute (1,800,000) are 64-bit.
constexpr qint64 kMinute = 60 * 1000;

// The texts that show: of items visible themselves and in every parent.
QStringList shownTexts(QQuickItem* item)
{
    QStringList texts;
    // A hidden item ends the walk for its whole subtree, and null gives an empty list. Opacity and
    // clipping play no part: a fully transparent text still counts as shown.
    if (!item || !item->isVisible())
        return texts;
    // An item without a text property gives an invalid variant, hence an empty string, and is
    // skipped.
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        texts.append(text);
    for (QQuickItem* child : item->childItems())
        texts.append(shownTexts(child));
    return texts;
}

// Names in the page's own order. A row without a name adds an empty string, so it still upsets a
// comparison with the expected list.
QStringList workoutNames(const TrainingBackend& training)
{
    QStringList names;
    for (const QVariant& row : training.workouts())
        names.append(row.toMap().value(QStringLiteral("name")).toString());
    return names;
}

// A service answer with one workout per name, numbered from 701 in list order: two names give 701
// and 702. The steps are the same for all, so workouts differ by id and name alone.
QByteArray libraryWith(const QStringList& names)
{
    QJsonArray workouts;
    for (int i = 0; i < names.size(); ++i)
        workouts.append(
            QJsonObject{{"workoutID", 701 + i},
                        {"name", names[i]},
                        {"steps", QJsonArray{QJsonObject{{"type", "steady"}, {"durationSec", 300}, {"power", 0.7}}}}});
    return QJsonDocument(QJsonObject{{"workouts", workouts}}).toJson();
}

} // namespace

// QObject has to stay the first base, as moc requires. The service, state, window, catalogue and
// environment members come from the fixture.
class TestWindowShows : public QObject, public ComposedWindowFixture
{
    Q_OBJECT

public:
    // The table fills this by designated initializers, so the fields must keep the order name,
    // atStart, run. An empty atStart is skipped, but run is called unchecked and has to be set.
    struct Row
    {
        const char* name;
        // Before the application starts: the service as the start-up meets it.
        std::function<void(TestWindowShows&)> atStart;
        std::function<void(TestWindowShows&)> run;
    };

    // Milliseconds added to the steady clock. The clock function reads it at every call, so a new
    // value counts at once without installing the clock again; cleanup sets it back to 0.
    qint64 m_clockAhead = 0;

    // A back-end of the window's, by its root property.
    QObject* context(const char* name) const { return m_window->shellRoot()->property(name).value<QObject*>(); }
    // Needs the composed window, since the back-end is found through the shell root; workouts()
    // needs only the started application.
    TrainingBackend& training() const { return *qobject_cast<TrainingBackend*>(context("training")); }
    velomira::util::WorkoutManager& workouts() const { return *m_state->workoutManager(); }
    void showPage(int page) { m_window->shellRoot()->setProperty("normalPage", page); }

    // The start-up's own library request has had its answer.
    void startUpLibraryAnswered()
    {
        // The request must be seen first: before it is sent nothing is loading either, and the
        // second condition alone would pass too early.
        QTRY_VERIFY_WITH_TIMEOUT(!m_service->requests(QStringLiteral("requestTrainingLibrary")).isEmpty()
                                     && !workouts().isTrainingLibraryLoading(),
                                 10000);
    }

    // The Training page shown, and everything it asked for answered.
    void showTrainingSettled()
    {
        showPage(kTrainingPage);
        QTRY_VERIFY_WITH_TIMEOUT(!training().loading() && !workouts().isTrainingLibraryLoading(), 10000);
    }

    // The library's age read on the steady clock, put ahead by m_clockAhead.
    void ageTheLibrary()
    {
        // Captures this, so the clock must not be asked after the fixture is gone. Steady time
        // keeps a change of the computer's date from altering the library's age.
        workouts().setClock([this] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + m_clockAhead;
        });
    }

    // The queue builder holding the first rides of the catalogue, the
    // pointer over Start Queue as its holder sees it; the button.
    QQuickItem* pointAtStartQueue(int rides)
    {
        // Null when the page, the button, its hover object or the pointer's arrival is missing, or
        // when the queue does not hold the number of rides asked for.
        showPage(0);
        QQuickItem* page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = shellItem(QStringLiteral("page:Rides"))) != nullptr; }, 10000))
            return nullptr;
        page->setProperty("buildQueueMode", true);
        QObject* queue = context("queueBuilder");
        // The ids are those shows() puts in the catalogue. 0 adds nothing, 1 adds 9101, 2 adds
        // both; 3 would still add two and fail the count check below.
        for (int ride : QList<int>{9101, 9102}.mid(0, rides))
            QMetaObject::invokeMethod(queue, "addRide",
                                      Q_ARG(velomira::model::RealLifeVideo, m_state->rideManager()->rideForId(ride)));
        if (queue->property("count").toInt() != rides)
            return nullptr;
        QQuickItem* button = nullptr;
        // Waits for visible, not enabled: with fewer than two rides the button is expected to be
        // disabled.
        if (!QTest::qWaitFor([&] { return (button = shellItem(QStringLiteral("startQueue"))) && button->isVisible(); },
                             10000))
            return nullptr;
        settle();
        // Looked up under the button's parent, because a disabled item gets no pointer events of
        // its own and the tip is wanted exactly then.
        QObject* hover = button->parentItem()->findChild<QObject*>(QStringLiteral("startQueueHover"));
        if (!hover)
            return nullptr;
        // Starts from the corner, so that the pointer has to enter the button rather than already
        // rest there.
        QTest::mouseMove(shell(), QPoint(2, 2));
        // A rider's pointer arrives in many moves; a single made-up move can
        // go unseen by the hover handling, and nothing would repeat it. So the
        // pointer keeps moving by a pixel over the button until it is seen.
        int nudge = 0;
        const bool over = QTest::qWaitFor(
            [&] {
                // For a button 120 wide, x goes 60, 61, 60, 61, so each try is a real change of
                // position.
                const QPointF centre(button->width() / 2 + (nudge++ % 2), button->height() / 2);
                QTest::mouseMove(shell(), button->mapToScene(centre).toPoint());
                return hover->property("hovered").toBool();
            },
            10000);
        return over ? button : nullptr;
    }

    // The article on Home, its header as wide as the window lets it be.
    QQuickItem* articleTitleAt(int windowWidth, const QString& title)
    {
        // Set before the article is opened, so that the opening is answered with this title.
        m_service->setBody(QStringLiteral("requestPost"),
                           QJsonDocument(QJsonObject{{"post", QJsonObject{{"type", "news"},
                                                                          {"date", "2026-12-01"},
                                                                          {"title", title},
                                                                          {"url", "https://velomira.com/news/1"},
                                                                          {"body", "Ride."}}}})
                               .toJson());
        shell()->resize(windowWidth, 900);
        // The resize may take effect later, and a window held to another width never matches: the
        // result is then null after ten seconds.
        if (!QTest::qWaitFor([&] { return shell()->contentItem()->width() == windowWidth; }, 10000))
            return nullptr;
        showPage(3);
        QMetaObject::invokeMethod(context("home"), "openArticle", Q_ARG(QString, QStringLiteral("welcome")));
        QQuickItem* label = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                label = shellItem(QStringLiteral("articleHeader/articleHeaderTitle"));
                // The title is compared because a row may open the article twice: a label still
                // showing the earlier title must not pass. A width above 0 means it has been laid
                // out.
                return label && label->isVisible() && label->property("text").toString() == title && label->width() > 0;
            },
            10000);
        settle();
        return shown ? label : nullptr;
    }

    static const QList<Row>& rows();

private slots:
    // Qt Test finds these slots by name: the TestCase pair runs once around all rows, cleanup
    // after every row, failed ones included, and shows_data feeds shows.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void shows_data();
    void shows();
};

using ShowsTest = TestWindowShows;

// Built once, at the first call. shows_data and shows both read this same table, so a new row
// needs only an entry here.
const QList<TestWindowShows::Row>& TestWindowShows::rows()
{
    static const QList<Row> table{
        {.name = "training library failed at start, answering now: the Training page asks again",
         .atStart = [](ShowsTest& t) { t.m_service->setStatus(QStringLiteral("requestTrainingLibrary"), 500); },
         .run =
             [](ShowsTest& t) {
                 // The failed answer has to arrive before it is cleared; otherwise the start-up
                 // itself could fetch the workouts and the page would have nothing to ask again.
                 t.startUpLibraryAnswered();
                 QVERIFY(t.workouts().trainingLibrary().isEmpty());
                 t.m_service->clearAnswer(QStringLiteral("requestTrainingLibrary"));
                 t.showPage(kTrainingPage);
                 QTRY_COMPARE_WITH_TIMEOUT(workoutNames(t.training()), QStringList({"Tempo", "Spin-ups"}), 10000);
             }},
        {.name = "training library failed at start and at the page: Try again gives the workouts",
         .atStart =
             [](ShowsTest& t) {
                 // Both requests keep failing until restoreAnswers, so the page settles as failed
                 // and without workouts before the retry.
                 t.m_service->setStatus(QStringLiteral("requestTrainingLibrary"), 500);
                 t.m_service->setStatus(QStringLiteral("requestMyTraining"), 500);
             },
         .run =
             [](ShowsTest& t) {
                 t.startUpLibraryAnswered();
                 t.showTrainingSettled();
                 QVERIFY(t.training().failed());
                 QCOMPARE(workoutNames(t.training()), QStringList());
                 t.m_service->restoreAnswers();
                 QQuickItem* retry = t.standingControl(QStringLiteral("trainingRetry"));
                 QVERIFY(retry);
                 // Raises the button's signal by name, so neither pointer nor position matters
                 // here.
                 QMetaObject::invokeMethod(retry, "clicked");
                 QTRY_COMPARE_WITH_TIMEOUT(workoutNames(t.training()), QStringList({"Tempo", "Spin-ups"}), 10000);
                 QTRY_VERIFY(!t.training().failed());
             }},
        {.name = "training library 30 minutes old: shown again, the page asks for it again",
         .run =
             [](ShowsTest& t) {
                 t.startUpLibraryAnswered();
                 t.ageTheLibrary();
                 t.showTrainingSettled();
                 QTRY_COMPARE(workoutNames(t.training()), QStringList({"Tempo", "Spin-ups"}));
                 t.m_service->setBody(QStringLiteral("requestTrainingLibrary"), libraryWith({"Over-unders"}));
                 // Counted after the page has settled, so that requests made by its first showing
                 // are not taken for new ones.
                 const qsizetype asked = t.m_service->requests(QStringLiteral("requestTrainingLibrary")).size();
                 // 29 minutes: the library is reused.
                 t.m_clockAhead = 29 * kMinute;
                 // Leaves the page and comes back, since setting normalPage to the value it
                 // already has would change nothing.
                 t.showPage(3);
                 t.showPage(kTrainingPage);
                 // Checked at once, before events run, and again by the request count after
                 // settling: no load may begin on showing the page.
                 QVERIFY(!t.workouts().isTrainingLibraryLoading());
                 t.settle();
                 QCOMPARE(t.m_service->requests(QStringLiteral("requestTrainingLibrary")).size(), asked);
                 // Real time since the start adds to the 1,800,000 ms, so the age is at least 30
                 // minutes. At 29 the row had nearly a minute to spare.
                 t.m_clockAhead = 30 * kMinute;
                 t.showPage(3);
                 t.showPage(kTrainingPage);
                 QTRY_COMPARE_WITH_TIMEOUT(workoutNames(t.training()), QStringList({"Over-unders"}), 10000);
             }},
        {.name = "queue of no ride: Start Queue tells what it needs",
         .run =
             [](ShowsTest& t) {
                 QQuickItem* start = t.pointAtStartQueue(0);
                 QVERIFY(start);
                 QVERIFY(!start->isEnabled());
                 // Retried, as the tip may come some time after the hover. On failure the message
                 // lists the texts that do show.
                 QTRY_VERIFY2(shownTexts(t.shell()->contentItem()).contains(kQueueTip),
                              qPrintable(shownTexts(t.shell()->contentItem()).join(u'|')));
             }},
        {.name = "queue of one ride: Start Queue tells what it needs",
         .run =
             [](ShowsTest& t) {
                 QQuickItem* start = t.pointAtStartQueue(1);
                 QVERIFY(start);
                 QVERIFY(!start->isEnabled());
                 QTRY_VERIFY2(shownTexts(t.shell()->contentItem()).contains(kQueueTip),
                              qPrintable(shownTexts(t.shell()->contentItem()).join(u'|')));
             }},
        {.name = "queue of two rides: Start Queue starts, no tip",
         .run =
             [](ShowsTest& t) {
                 QQuickItem* start = t.pointAtStartQueue(2);
                 QVERIFY(start);
                 QVERIFY(start->isEnabled());
                 // The pointer is over it, and it says nothing.
                 t.settle();
                 // A plain check after settling: a retried one would pass at its first look,
                 // before a late tip could appear.
                 QVERIFY(!shownTexts(t.shell()->contentItem()).contains(kQueueTip));
             }},
        {.name = "article title whole in a wide header",
         .run =
             [](ShowsTest& t) {
                 QQuickItem* title = t.articleTitleAt(1400, QStringLiteral("Welcome to the demo"));
                 QVERIFY(title);
                 QVERIFY2(!title->property("truncated").toBool(), qPrintable(QString::number(title->width())));
             }},
        {.name = "article titles in the narrowest window: a short one whole, a long one elided",
         .run =
             [](ShowsTest& t) {
                 QQuickItem* title = t.articleTitleAt(1024, QStringLiteral("Welcome to the demo"));
                 QVERIFY(title);
                 QVERIFY2(!title->property("truncated").toBool(), qPrintable(QString::number(title->width())));
                 QMetaObject::invokeMethod(t.context("home"), "closeArticle");
                 // 29 characters and 40 times 7 make 309, far more than a header 1024 wide can
                 // show.
                 const QString longTitle =
                     QStringLiteral("Everything about the season: ") + QString(QStringLiteral("rides, ")).repeated(40);
                 QQuickItem* label = t.articleTitleAt(1024, longTitle);
                 QVERIFY(label);
                 QVERIFY(label->property("truncated").toBool());
                 // The globe after it stays in the header.
                 QQuickItem* header = t.shellItem(QStringLiteral("articleHeader"));
                 QQuickItem* globe = t.shellItem(QStringLiteral("articleHeader/articleWebsite"));
                 QVERIFY(header && globe && globe->isVisible());
                 // The globe's right edge in the header's coordinates: at x 960 and 40 wide it
                 // ends at 1000, which a header 1000 wide just holds.
                 QVERIFY(globe->mapToItem(header, QPointF(globe->width(), 0)).x() <= header->width());
             }},
    };
    return table;
}

void TestWindowShows::initTestCase()
{
    // A box the window raises by itself is dismissed; it is not these rows' business.
    velomira::ui::setMessageBoxAutoAnswer([](const velomira::ui::MessageBoxRequest&) { return -1; });
    // Started once for all rows, which is why shows() resets its answers and requests each time.
    QVERIFY(startService());
}

void TestWindowShows::cleanupTestCase()
{
    velomira::ui::setMessageBoxAutoAnswer({});
}

void TestWindowShows::cleanup()
{
    // The window goes before the state it reads, and the folders after both, when the application
    // no longer uses them. Removing a folder that was never made also succeeds.
    takeDown();
    m_state.reset();
    // The next row's application starts as on a new computer.
    for (const char* folder : {"data", "cache"})
        QVERIFY(QDir(m_environment->filePath(QString::fromLatin1(folder))).removeRecursively());
    m_clockAhead = 0;
}

void TestWindowShows::shows_data()
{
    addRows(rows());
}

void TestWindowShows::shows()
{
    const Row& row = currentRow(rows());
    // Before atStart, or it would undo the row's own answers. Old requests must go too:
    // startUpLibraryAnswered would take one from the previous row for this start-up's.
    m_service->restoreAnswers();
    m_service->clearRequests();
    m_catalogue->setRides({{9101, QStringLiteral("Lake"), fixtures::sealedControlFile(), QStringLiteral("flat")},
                           {9102, QStringLiteral("Hill"), fixtures::sealedControlFile(), QStringLiteral("steep")}});
    if (row.atStart)
        row.atStart(*this);
    QVERIFY(startApplication({kShowsRider}));
    // What the program does once its start-up is through: the workouts are fetched among others.
    m_state->onStartupReady();
    // The rides must be in before the row runs, since pointAtStartQueue looks them up by id
    // without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(m_state->rideManager()->webRides().size(), std::size_t(2), 10000);
    compose();
    QVERIFY(shell());
    // Pointer moves and layout in the rows need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(shell()));
    settle();
    row.run(*this);
}

QTEST_MAIN(TestWindowShows)
#include "tst_windowshows.moc"
