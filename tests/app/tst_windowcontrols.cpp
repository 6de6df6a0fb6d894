// The composed main window against the fake web service: each control a rider
// presses does what its label says, and every request a screen's back-end
// sends has someone listening.
#include "app/applicationstate.h"
#include "config/sensorconfiguration.h"
#include "config/settingsgroups.h"
#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "importer/sealedstorage.h"
#include "importer/webrideimporter.h"
#include "maingui/mainwindow.h"
#include "maingui/preferencesqmlwindow.h"
#include "network/uploadservices/stravaapiclient.h"
#include "network/velomiraaccounthandler.h"
#include "network/velomiraapiclient.h"
#include "ride/storage/activitydatabase.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/details/videodetailsbackend.h"
#include "ridudegui/settings/generalpanebackend.h"
#include "ridudegui/settings/riderprofilepanebackend.h"
#include "ridudegui/training/trainingbackend.h"
#include "tests/app/composedwindow.h"
#include "tests/importer/webimportfixtures.h"
#include "tests/support/web/fakedownloadlist.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "tests/support/web/fakewebservice.h"
#include "util/upload/queueuploadmerger.h"
#include "util/upload/ridesaver.h"
#include "video/predownloadmanager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <algorithm>
#include <set>

using velomira::app::ApplicationState;
using velomira::config::NamedSensorConfigurationGroup;
using velomira::maingui::MainWindow;
using velomira::test::FakeCatalogueRide;

namespace {

// The two accounts given to startApplication(). The rows expect this one to be signed in and the
// other one to be offered in the profile picker.
const QString kControlsRiderEmail = QStringLiteral("rider@velomira.test");
const QString kOtherEmail = QStringLiteral("second@velomira.test");
const QString kConfiguration = QStringLiteral("Home trainer");
constexpr int kRider = 1234; // of the canned login answer
constexpr int kDownloadedRide = 9101;
// Names the folder of the ride's downloaded segments: 9101 * 10 gives "91010".
constexpr int kDownloadedVideoFile = kDownloadedRide * 10;
// The ride in Home's recent rides, for which the service also reports an unfinished attempt.
constexpr int kRiddenAgain = 9103;
constexpr int kJoinsLake = 9104;

// A sealed control file of 60 points heading north from the given latitude (in 1e-7 degrees).
QByteArray sealedControlFileFrom(qint32 latitude)
{
    // Neighbouring points lie 1000 units apart, so the last of the 60 is 59 * 1000 = 59000 above
    // the first. Called with 450059000, the track runs up to 450118000.
    std::vector<fixtures::VmrtPoint> track;
    for (int i = 0; i < 60; ++i)
        track.push_back({latitude + i * 1000, 60000000, 10000 + i * 100});
    // The track is sealed with the fixtures' key, so the application has to open it like any other
    // control file of the service.
    const velomira::importer::SealedStorage storage(fixtures::controlFileKey());
    return storage.seal(fixtures::vmrtBody(track, {{0, 0, 0, 0}}));
}

// A back-end the window was handed: its root's property of that name.
QObject* shellBackend(MainWindow& window, const char* name)
{
    // Null when the window has no root yet, or when the root has no object under that name.
    QObject* root = window.shellRoot();
    return root ? root->property(name).value<QObject*>() : nullptr;
}

// Every text an item and its descendants show, the fields' texts among them.
QStringList textsOf(QObject* item)
{
    // Unlike a walk over the visual tree alone, this follows QObject children as well as visual
    // ones, because a QML item's visual parent and its owner may differ. That way it also finds
    // texts inside content that was moved into a dialog's frame.
    QStringList texts;
    const QMetaObject* meta = item->metaObject();
    // The property is read only when it is declared as a string, so a text property of another
    // type is not turned into a misleading entry.
    const int index = meta->indexOfProperty("text");
    if (index >= 0 && meta->property(index).metaType().id() == QMetaType::QString) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            texts.append(text);
    }
    for (QObject* child : item->children())
        texts.append(textsOf(child));
    if (auto* quickItem = qobject_cast<QQuickItem*>(item)) {
        for (QQuickItem* child : quickItem->childItems()) {
            // A child that is both owned and shown by this item was already visited in the loop
            // above. Skipping it here keeps its texts from being listed twice.
            if (!item->children().contains(child))
                texts.append(textsOf(child));
        }
    }
    return texts;
}

// A dialog that opened as a card over the shell, as the rider saw it.
struct Card
{
    // Copies, not pointers: the hook in initTestCase() closes the dialog right after reading it,
    // so its items may be gone when a test looks at the card.
    QStringList texts;
    QStringList backendNames; // the back-ends it was given
};

} // namespace

// The service and the application state are made once in initTestCase() and live for the whole
// run, while each test composes its own window and cleanup() takes it down. Message boxes,
// dialogs, the folder picker and the browser are replaced by hooks that write into the members
// below, so a test presses a control and then reads what was recorded. Settings changed by one row
// stay changed for the next, which is why rows set their own starting values in before.
class TestWindowControls : public QObject, public ComposedWindowFixture
{
    Q_OBJECT

public:
    // One control of the table: where it is, how it is pressed, what is set
    // up before and what must follow.
    struct Row
    {
        // The name of the test row. controls() takes the functions in a fixed order: before, then
        // the window and its page, then prepare, choose, the press and check. Functions a row
        // leaves out are empty, and controls() tests for that before calling them, except for
        // check, which each row must have.
        const char* name;
        // "settings:<pane>", "home", "rides" or "" for the page the window opens on.
        QString page;
        // The item's name as standingControl() looks it up. A path such as
        // "stravaCard/connectButton" picks the button inside one card.
        QString control;
        // Which entry of a choice is picked; none: the control is clicked.
        std::function<int(TestWindowControls&, QQuickItem* control)> choose;
        // Before the window is made; once it stands, on its page.
        std::function<void(TestWindowControls&)> before;
        // Runs with the page shown and the recorded boxes cleared. It suits spies on the window's
        // back-ends, which do not exist yet when before runs.
        std::function<void(TestWindowControls&)> prepare;
        std::function<void(TestWindowControls&)> check;
    };

    // The service's list of downloads, which holds the one ride begun on this computer.
    std::unique_ptr<velomira::test::FakeDownloadList> m_downloads;
    // One folder for the whole run, so each row that needs a folder uses a name of its own inside
    // it.
    QTemporaryDir m_folders;

    // Titles and texts are appended together, so the same index in both lists belongs to one
    // message box.
    QStringList m_boxes;
    QStringList m_boxTexts;
    // The answers per title, in turn; the last one stays.
    QHash<QString, QList<int>> m_boxAnswers;
    // One entry for each dialog opened over the shell, in the order they opened.
    QList<Card> m_cards;
    QStringList m_pickerTitles;
    // What the folder picker answers. It is read when the picker is called, so a row may set it
    // before the window exists.
    QString m_pickedFolder;
    QList<QUrl> m_browserOpened;
    // Kept in a member because it is made in prepare and read in check, which are separate
    // functions.
    std::unique_ptr<QSignalSpy> m_spy;

    MainWindow& window() { return *m_window; }
    ApplicationState& state() { return *m_state; }
    QObject* backendNamed(const char* name) { return shellBackend(*m_window, name); }

    void compose()
    {
        // Hides the fixture's compose() and calls it first, since the picker belongs to the
        // window's settings host and has to be set again for each new window. No real file dialog
        // opens; the title is recorded and the prepared folder returned.
        ComposedWindowFixture::compose();
        m_window->settingsHost()->setFolderPicker([this](const QString& title, const QString&) {
            m_pickerTitles.append(title);
            return m_pickedFolder;
        });
    }

    // The service as every test starts with it: the catalogue, the rider's
    // Home with a recent ride, and that ride left unfinished 200 m in.
    void resetService()
    {
        // The canned answers come back first, and the answers particular to these tests go on top
        // of them. In the other order they would be wiped out. Clearing the requests lets a test
        // count its own from zero.
        m_service->restoreAnswers();
        m_service->clearRequests();
        // The flags matter to later checks: two scheduled rides, Lake and Hill, are what the "all
        // scheduled rides" row counts, and Lake being a favourite is what the queue's summary must
        // show.
        FakeCatalogueRide lake{kDownloadedRide, QStringLiteral("Lake"), fixtures::sealedControlFile(), QStringLiteral("flat")};
        lake.scheduled = true;
        lake.favorite = true;
        FakeCatalogueRide hill{9102, QStringLiteral("Hill"), fixtures::sealedControlFile(), QStringLiteral("steep")};
        hill.scheduled = true;
        // It starts where Lake ends, so the two join up into one route.
        const FakeCatalogueRide lakeNorth{kJoinsLake, QStringLiteral("Lake north"), sealedControlFileFrom(450059000),
                                          QStringLiteral("on along the lake")};
        // Four rides in all. initTestCase() and noticesAfterStartUp() wait for exactly this
        // number, so a ride added here changes both.
        m_catalogue->setRides({lake, hill,
                               {kRiddenAgain, QStringLiteral("Coast"), fixtures::sealedControlFile(),
                                QStringLiteral("windy")},
                               lakeNorth});

        // The feed holds Coast as the one recent ride and no challenges or news. Rows that need
        // another Home replace this answer in before, through answerHome().
        m_service->setBody(QStringLiteral("requestHome"), QJsonDocument(QJsonObject{{"home", QJsonObject{
            {"level", 3}, {"explorer", QJsonObject{{"available", 10}, {"completed", 2}, {"pct", 20}}},
            {"recentRides", QJsonArray{QJsonObject{{"recordID", 1}, {"rideID", kRiddenAgain}, {"rideName", "Coast"},
                                                  {"rideDate", "2026-03-01T09:00:00Z"}, {"durationSeconds", 600}}}},
            {"challenges", QJsonArray()}, {"news", QJsonArray()}}}}).toJson());
        // The rider stopped the last ride 200 m in.
        m_service->setBody(QStringLiteral("requestResumableRide"), R"({"Ride": [{"fullride": 0, "EndDistance": 200}]})");
    }

    // A ride of the web catalogue as the ride manager holds it.
    velomira::model::RealLifeVideo webRide(int rideId) { return m_state->rideManager()->rideForId(rideId); }

    // Stores a configuration with a single heart rate sensor and selects it. The selection is
    // needed because Edit and Delete in the sensors pane work on the selected configuration.
    void saveConfiguration(const QString& name)
    {
        using velomira::ant::AntSensorType;
        velomira::config::SensorMap sensors;
        sensors[AntSensorType::HEART_RATE] =
            velomira::config::SensorConfiguration(AntSensorType::HEART_RATE, 4242, velomira::ant::ProductInformation());
        NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(
            NamedSensorConfigurationGroup(name, sensors, velomira::config::MEASURED_POWER));
        NamedSensorConfigurationGroup::saveSelectedConfigurationGroup(name);
    }

    bool configurationStored(const QString& name)
    {
        // Looks into the stored settings and not at the pane, so it tells whether a deletion
        // really reached the disk side and not just the list on screen.
        return NamedSensorConfigurationGroup::readFromSettings(false).count(name) > 0;
    }

    // A ride of the rider that the own service has not taken yet.
    void storeUnsentRide()
    {
        // Thirty samples one second apart, each 10 m further on: the last one stands at 29 s and
        // 290 m, which agrees with the speed of 10 m/s.
        velomira::model::ActivityFile::Lap lap;
        for (int second = 0; second < 30; ++second) {
            lap.samples.push_back(velomira::model::ActivitySample::builder(std::chrono::milliseconds(second * 1000LL))
                                      .distance(second * 10.0)
                                      .speed(10.0)
                                      .power(200)
                                      .build());
        }
        const velomira::model::ActivityFile activity =
            velomira::model::ActivityFile(QStringLiteral("Lake"), QStringLiteral("Full course"),
                                          QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9), Qt::UTC), true)
                .toBuilder()
                .laps({lap})
                .build();
        // Saved under the id of the signed-in rider, so the ride belongs to the account whose
        // uploads the window looks at.
        const velomira::model::ActivitySummary summary = m_state->rideDatabase()->saveActivity(
            webRide(kDownloadedRide), velomira::model::Course(), activity, QString(), velomira::model::ActivityMetaData(),
            kRider, QStringLiteral("Anna"), 70);
        // The FIT file goes beside the saved ride file under the same base name. For "lake.tcx"
        // that is "lake.fit"; with dots inside the name, only the last suffix is replaced.
        const QFileInfo tcx(summary.rideFilePath());
        velomira::util::RideSaver::saveFitToFile(tcx.dir().filePath(tcx.completeBaseName() + QStringLiteral(".fit")),
                                                 velomira::util::RideSaver::saveFitToBytes(activity));
        // Marks the ride as not yet taken by the own service, which is what gives Home something
        // to retry.
        m_state->rideDatabase()->saveActivityUploadStatus(summary.id(), velomira::model::UploadTarget::Velomira,
                                                          velomira::ride::ActivityDatabase::UploadStatus::INITIAL);
    }

    // This dialog is a window of its own and not a card over the shell, so the overlay hook does
    // not see it. A timer looks for it every 20 ms, and it has to be started before the button is
    // pressed.
    void answerCreateCourseDialog(const QString& name)
    {
        auto* closer = new QTimer(this);
        closer->callOnTimeout([closer, name] {
            for (QWindow* dialog : QGuiApplication::topLevelWindows()) {
                auto* view = qobject_cast<QQuickView*>(dialog);
                if (!view || !view->isVisible() || view->title() != QStringLiteral("Create new course"))
                    continue;
                // The dialog can be visible before its root or back-end is there. In that case the
                // loop passes on and the next tick tries again.
                QObject* backend =
                    (view->rootObject() ? view->rootObject()->property("cnc").value<QObject*>() : nullptr);
                if (!backend)
                    continue;
                // The course's end and name are filled in before accept(), which takes the
                // dialog's values as they stand.
                backend->setProperty("endDistanceMeters", 300);
                backend->setProperty("courseName", name);
                QMetaObject::invokeMethod(backend, "accept");
                // The timer is running its own callback here, so it may not be deleted directly.
                // deleteLater() removes it once control is back in the event loop.
                closer->deleteLater();
            }
        });
        closer->start(20);
    }

    // The release feed and the testers' one (the canned rider is a tester).
    void answerUpdateFeed(const velomira::test::FakeHttpResponse& answer)
    {
        // Both feeds get the same answer, so the outcome does not depend on which of them the
        // application asks.
        for (const char* feed : {"/appcast.xml", "/appcast-beta.xml"})
            m_service->server().route("GET", QString::fromLatin1(feed), answer);
    }

    // The rider's browser: the addresses it was asked to open.
    void recordBrowser()
    {
        // Returning true tells the client that a browser took the address. The connection then
        // stays open until a test emits its outcome.
        m_state->stravaApiClient()->setBrowserOpener([this](const QUrl& url) {
            m_browserOpened.append(url);
            return true;
        });
    }

    static const QList<Row>& rows();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyActionSignalHasAReceiver();
    void noticesAfterStartUp();
    void queueEndShowsWhatWasSaved();
    void homeOpensTheRideOnItsStartPage_data();
    void homeOpensTheRideOnItsStartPage();
    void controls_data();
    void controls();
    void sensorHubsReloadOnlyAfterASensorDialog();
};

namespace {

// As the rider's click or pick: a choice shows the entry picked before it announces it.
bool pressed(QQuickItem* item, int choice)
{
    // A negative choice means a plain click. The signal is raised directly, so no mouse position
    // is involved, and the result is false when the item has no such signal.
    if (choice < 0)
        return QMetaObject::invokeMethod(item, "clicked");
    // The index is set first because handlers of activated may read the control's current entry. A
    // control without a currentIndex, such as a custom picker, gets the signal alone.
    if (item->metaObject()->indexOfProperty("currentIndex") >= 0)
        item->setProperty("currentIndex", choice);
    return QMetaObject::invokeMethod(item, "activated", Q_ARG(int, choice));
}

// The index stays -1 when the value is not in the list or the call fails. controls() reports that
// as a choice that is not offered.
int entryOf(QQuickItem* combo, const QString& value)
{
    int index = -1;
    QMetaObject::invokeMethod(combo, "indexOfValue", Q_RETURN_ARG(int, index), Q_ARG(QVariant, value));
    return index;
}

// The service's Home feed as the fixture answers it, changed for one row.
void answerHome(velomira::test::FakeWebService& service, const std::function<void(QJsonObject& home)>& change)
{
    // The starting point is the canned Home answer and not the smaller one from resetService(). A
    // row that needs an empty list therefore has to empty it itself.
    QFile file(QStringLiteral(":/fakeweb/answers/home.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject answer = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject home = answer.value(QStringLiteral("home")).toObject();
    change(home);
    // The JSON objects are values, so the changed copy of "home" must be put back into the answer
    // before it is sent.
    answer.insert(QStringLiteral("home"), home);
    service.setBody(QStringLiteral("requestHome"), QJsonDocument(answer).toJson());
}

} // namespace

using Self = TestWindowControls;

// The order of the table matters in places, because init() resets the service's answers but not
// the stored settings, the download folder or the signed-in rider.
const QList<TestWindowControls::Row>& TestWindowControls::rows()
{
    static const QList<Row> table{
        {.name = "sensors: Create New Configuration opens the pairing dialog",
         .page = "settings:sensors",
         .control = "createConfigurationButton",
         .check =
             [](Self& t) {
                 // The hook has already closed the dialog by now; the checks read the card it
                 // recorded. The title shows which dialog came up, and the back-end's name shows
                 // that it was given something to work with.
                 QTRY_COMPARE(t.m_cards.size(), 1);
                 QVERIFY2(t.m_cards[0].texts.contains(QStringLiteral("Create New Sensor Configuration")),
                          qPrintable(t.m_cards[0].texts.join(u'|')));
                 QVERIFY(t.m_cards[0].backendNames.contains(QStringLiteral("addSensorConfig")));
             }},
        {.name = "sensors: Edit Configuration opens the dialog on the selected configuration",
         .page = "settings:sensors",
         .control = "editConfigurationButton",
         .before = [](Self& t) { t.saveConfiguration(kConfiguration); },
         .check =
             [](Self& t) {
                 QTRY_COMPARE(t.m_cards.size(), 1);
                 QVERIFY2(t.m_cards[0].texts.contains(QStringLiteral("Edit Sensor Configuration")),
                          qPrintable(t.m_cards[0].texts.join(u'|')));
                 // The configuration's name among the texts proves that the dialog was opened on
                 // the selected configuration and not on an empty one.
                 QVERIFY2(t.m_cards[0].texts.contains(kConfiguration), qPrintable(t.m_cards[0].texts.join(u'|')));
             }},
        {.name = "sensors: Delete Configuration asks, OK removes it",
         .page = "settings:sensors",
         .control = "deleteConfigurationButton",
         .before =
             [](Self& t) {
                 // Stored before the window is made, so the pane finds it when it loads. The
                 // answer is keyed by the box's title and must match it letter for letter.
                 t.saveConfiguration(kConfiguration);
                 t.m_boxAnswers.insert(QStringLiteral("Remove Sensor Configuration?"), {velomira::ui::Ok});
             },
         .check =
             [](Self& t) {
                 QTRY_VERIFY(t.m_boxes.contains(QStringLiteral("Remove Sensor Configuration?")));
                 QVERIFY(t.m_boxTexts.contains(
                     QStringLiteral("Sensor Configuration %1 will be removed.\nAre you sure?").arg(kConfiguration)));
                 // The removal follows the answer to the box, so it is waited for.
                 QTRY_VERIFY(!t.configurationStored(kConfiguration));
             }},
        {.name = "sensors: Delete Configuration answered Cancel keeps it",
         .page = "settings:sensors",
         .control = "deleteConfigurationButton",
         .before =
             [](Self& t) {
                 t.saveConfiguration(kConfiguration);
                 t.m_boxAnswers.insert(QStringLiteral("Remove Sensor Configuration?"), {velomira::ui::Cancel});
             },
         .check =
             [](Self& t) {
                 QTRY_VERIFY(t.m_boxes.contains(QStringLiteral("Remove Sensor Configuration?")));
                 // That something does not happen cannot be waited for. Letting the window settle
                 // gives a wrong removal the time to show before the configuration is looked up.
                 t.settle();
                 QVERIFY(t.configurationStored(kConfiguration));
             }},
        {.name = "sensors: another ANT channel group takes a restart",
         .page = "settings:sensors",
         .control = "channelCombo",
         .choose = [](Self&, QQuickItem* combo) { return entryOf(combo, QStringLiteral("alt1")); },
         .before = [](Self&) { velomira::config::AntChannelSettings().setAntChannel(QStringLiteral("default")); },
         .check =
             [](Self& t) {
                 // The row sets the group to "default" beforehand, so "alt1" is a real change in
                 // each run. Both the notice and the stored value are checked, since the new group
                 // is used after a restart.
                 QTRY_VERIFY(t.m_boxes.contains(QStringLiteral("Restart required")));
                 QCOMPARE(velomira::config::AntChannelSettings().antChannel(), QStringLiteral("alt1"));
             }},
        {.name = "sensors: Test BLE Scan opens the Bluetooth diagnostic",
         .page = "settings:sensors",
         .control = "bleScanButton",
         .check =
             [](Self& t) {
                 QTRY_COMPARE(t.m_cards.size(), 1);
                 QVERIFY2(t.m_cards[0].texts.contains(QStringLiteral("BLE Sensor Diagnostic")),
                          qPrintable(t.m_cards[0].texts.join(u'|')));
                 QVERIFY(t.m_cards[0].backendNames.contains(QStringLiteral("bleScan")));
             }},
        {.name = "account: Sign In opens the sign-in dialog",
         .page = "settings:account",
         .control = "signInButton",
         .check =
             [](Self& t) {
                 QTRY_COMPARE(t.m_cards.size(), 1);
                 QVERIFY2(t.m_cards[0].texts.contains(QStringLiteral("Log in")), qPrintable(t.m_cards[0].texts.join(u'|')));
                 QVERIFY(t.m_cards[0].backendNames.contains(QStringLiteral("loginDialog")));
             }},
        {.name = "account: Sign Out asks, Cancel keeps the rider signed in",
         .page = "settings:account",
         .control = "signOutButton",
         .before = [](Self& t) { t.m_boxAnswers.insert(QStringLiteral("Sign Out"), {velomira::ui::Cancel}); },
         .check =
             [](Self& t) {
                 // The question must name the account that would be signed out.
                 QTRY_VERIFY(t.m_boxes.contains(QStringLiteral("Sign Out")));
                 QVERIFY(t.m_boxTexts.last().contains(kControlsRiderEmail));
                 // Time for a sign-out that ignored the answer to show, before the profile is
                 // checked.
                 t.settle();
                 QCOMPARE(t.state().accountHandler()->userProfile().email(), kControlsRiderEmail);
                 QVERIFY(t.state().accountHandler()->userProfile().hasSavedUserProfile());
             }},
        {.name = "videos: Add Video Folder adds the folder picked",
         .page = "settings:videos",
         .control = "addFolderButton",
         .before = [](Self& t) { t.m_pickedFolder = t.m_folders.filePath(QStringLiteral("own-videos")); },
         .check =
             [](Self& t) {
                 // The picker must have been asked exactly once and with this title. The folder
                 // reaches the settings afterwards, hence the second wait.
                 QTRY_COMPARE(t.m_pickerTitles, QStringList{QStringLiteral("Open RLV Directory")});
                 QTRY_VERIFY(velomira::config::VelomiraSettings().videoFolders().contains(t.m_pickedFolder));
                 QVERIFY(!t.m_boxes.contains(QStringLiteral("Unable to add folder")));
             }},
        {.name = "videos: Add Video Folder refuses a folder listed already",
         .page = "settings:videos",
         .control = "addFolderButton",
         .before =
             [](Self& t) {
                 // The folder is already in the settings when the picker returns it, so adding it
                 // is a duplicate.
                 t.m_pickedFolder = t.m_folders.filePath(QStringLiteral("listed-videos"));
                 velomira::config::VelomiraSettings().addVideoFolder(t.m_pickedFolder);
             },
         .check =
             [](Self& t) {
                 QTRY_VERIFY(t.m_boxes.contains(QStringLiteral("Unable to add folder")));
                 // The box alone would not prove the refusal: the list must still hold the folder
                 // once.
                 QCOMPARE(velomira::config::VelomiraSettings().videoFolders().count(t.m_pickedFolder), 1);
             }},
        {.name = "videos: Change download location moves the downloaded rides",
         .page = "settings:videos",
         .control = "changeLocationButton",
         .before = [](Self& t) { t.m_pickedFolder = t.m_folders.filePath(QStringLiteral("new-downloads")); },
         .check =
             [](Self& t) {
                 QTRY_COMPARE(t.m_pickerTitles, QStringList{QStringLiteral("Select download location")});
                 // The file initTestCase() wrote is expected at "91010/segment-0" under the new
                 // folder. Checking the file itself shows that the data moved along with the
                 // setting.
                 const QString moved =
                     QDir(t.m_pickedFolder).filePath(QStringLiteral("%1/segment-0").arg(kDownloadedVideoFile));
                 QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(moved), 10000);
                 // init() does not undo this setting, so the tests that run later find the
                 // downloaded ride in the new folder.
                 QTRY_COMPARE(velomira::config::VelomiraSettings().preDownloadSettings().downloadFolder(),
                              t.m_pickedFolder);
                 QCOMPARE(t.backendNamed("videos")->property("downloadMoveMessage").toString(),
                          QStringLiteral("Download location changed. 1 downloaded ride(s) moved."));
             }},
        {.name = "general: another language is announced for the next start",
         .page = "",
         .control = "langCombo",
         .choose = [](Self&, QQuickItem* combo) { return entryOf(combo, QStringLiteral("de")); },
         .before = [](Self&) { velomira::config::VelomiraSettings().setLanguage(QStringLiteral("en")); },
         .prepare =
             [](Self& t) {
                 // Two translations beside each other, so the list offers a choice.
                 const QString folder = t.m_folders.filePath(QStringLiteral("i18n"));
                 // The files stay empty, since the list of languages needs nothing from them but
                 // their names.
                 QDir().mkpath(folder);
                 for (const char* name : {"velomira_de.qm", "velomira_en.qm"}) {
                     QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
                     QVERIFY(file.open(QIODevice::WriteOnly));
                 }
                 // The folder has to be set before the pane is shown, which is why this row has no
                 // page of its own and calls show() itself afterwards.
                 qobject_cast<velomira::ridudegui::GeneralPaneBackend*>(t.backendNamed("general"))
                     ->setTranslationFolder(folder);
                 t.show(QStringLiteral("settings:general"));
             },
         .check =
             [](Self& t) {
                 QTRY_VERIFY(t.m_boxes.contains(QStringLiteral("Language change")));
                 QCOMPARE(velomira::config::VelomiraSettings().language(), QStringLiteral("de"));
             }},
        {.name = "general: another unit system refreshes the rider's profile",
         .page = "settings:general",
         .control = "unitCombo",
         .choose = [](Self&, QQuickItem*) { return 1; },
         .before =
             [](Self&) {
                 // Starts from Metric, so that entry 1, which the check expects to be Imperial, is
                 // a change and sends the signal.
                 velomira::config::VelomiraSettings().setValue(QStringLiteral("units"), QStringLiteral("Metric"));
             },
         .prepare =
             [](Self& t) {
                 // The page refreshes every pane once one has loaded; that is not the news of a new unit.
                 t.settle();
                 // The spy is made after the window has settled, so it counts the news of the
                 // press alone. The signal is named as text because the back-end is known here as
                 // a plain QObject.
                 t.m_spy = std::make_unique<QSignalSpy>(t.backendNamed("rider"), SIGNAL(unitChanged()));
             },
         .check =
             [](Self& t) {
                 // Exactly one signal: none would leave the profile in the old unit, and a second
                 // would mean it is refreshed twice for one choice.
                 QTRY_COMPARE(t.m_spy->size(), 1);
                 QCOMPARE(velomira::config::VelomiraSettings().value(QStringLiteral("units")).toString(),
                          QStringLiteral("Imperial"));
             }},
        {.name = "general: Upload Logs tells how the upload went",
         .page = "settings:general",
         .control = "uploadLogsButton",
         .check = [](Self& t) { QTRY_VERIFY_WITH_TIMEOUT(t.m_boxes.contains(QStringLiteral("Upload Logs")), 15000); }},
        {.name = "integrations: Strava's outcome is told once for each connect",
         .page = "settings:integrations",
         .control = "stravaCard/connectButton",
         .check =
             [](Self& t) {
                 // The test plays Strava's part by emitting the client's signals. It waits for the
                 // browser to be asked first, because an outcome only counts while a connect is
                 // under way.
                 auto* strava = t.state().stravaApiClient();
                 QTRY_COMPARE(t.m_browserOpened.size(), 1);
                 emit strava->authorizationFailed(QStringLiteral("The rider did not allow it"));
                 QTRY_COMPARE(t.m_boxes, QStringList{QStringLiteral("Unable to connect to Strava")});
                 // The first attempt ended with its failure, so a second press has to open the
                 // browser again.
                 QVERIFY(pressed(t.shellItem(QStringLiteral("stravaCard/connectButton")), -1));
                 QTRY_COMPARE(t.m_browserOpened.size(), 2);
                 emit strava->authorizationSucceeded();
                 // A token renewal that fails later is no news of a connect.
                 emit strava->authorizationFailed(QStringLiteral("token renewal refused"));
                 t.settle();
                 // Three outcomes were emitted but two boxes are expected. The last failure came
                 // after the connect had ended, so comparing the whole list catches a third box.
                 QCOMPARE(t.m_boxes, (QStringList{QStringLiteral("Unable to connect to Strava"),
                                                  QStringLiteral("Connected to Strava")}));
             }},
        {.name = "integrations: Connect with Strava without a browser gives the address to open",
         .page = "settings:integrations",
         .control = "stravaCard/connectButton",
         .prepare =
             [](Self& t) {
                 // Replaces the recording opener with one that reports no browser. init() puts the
                 // recording one back for the next row.
                 t.state().stravaApiClient()->setBrowserOpener([](const QUrl&) { return false; });
                 t.m_spy = std::make_unique<QSignalSpy>(t.state().stravaApiClient(),
                                                        &velomira::network::ThirdPartyUploadClient::browserUnavailable);
             },
         .check =
             [](Self& t) {
                 QTRY_COMPARE(t.m_boxes, QStringList{QStringLiteral("Connect with Strava")});
                 QCOMPARE(t.m_spy->size(), 1);
                 // The address is taken from the signal, so the test does not have to know how it
                 // is put together.
                 const QUrl address = t.m_spy->at(0).at(0).toUrl();
                 QVERIFY(address.isValid());
                 // The box shows rich text, so the address stands there escaped: "a=1&b=2" reads
                 // "a=1&amp;b=2". Comparing with the plain form would fail on the first ampersand.
                 QVERIFY2(t.m_boxTexts.last().contains(address.toString(QUrl::FullyEncoded).toHtmlEscaped()),
                          qPrintable(t.m_boxTexts.last()));
             }},
        {.name = "integrations: a Strava connection left unfinished is not reported after the next sign-in",
         .page = "settings:integrations",
         .control = "stravaCard/connectButton",
         .check =
             [](Self& t) {
                 QTRY_COMPARE(t.m_browserOpened.size(), 1);
                 // The rider signs in again before finishing in the browser.
                 velomira::network::VelomiraAccountHandler* accounts = t.state().accountHandler();
                 // Emitted with the profile already signed in, which is enough to make the window
                 // forget the attempt under way.
                 emit accounts->userLoginCompleted(accounts->userProfile());
                 t.settle();
                 // Nor does a later token renewal's failure speak for that attempt.
                 emit t.state().stravaApiClient()->authorizationFailed(QStringLiteral("token renewal refused"));
                 t.settle();
                 QVERIFY2(!t.m_boxes.contains(QStringLiteral("Unable to connect to Strava")),
                          qPrintable(t.m_boxTexts.join(u'|')));
             }},
        {.name = "about: Check for updates says the rider is up to date",
         .page = "settings:about",
         .control = "checkUpdatesButton",
         .before =
             [](Self& t) {
                 // A valid feed without a single entry, so there is no newer release to offer.
                 t.answerUpdateFeed(velomira::test::FakeHttpResponse::ok(
                     "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Feed</title></channel></rss>",
                     "application/rss+xml"));
             },
         .check =
             [](Self& t) {
                 QTRY_VERIFY_WITH_TIMEOUT(t.m_boxes.contains(QStringLiteral("Check for updates")), 10000);
                 QCOMPARE(t.m_boxTexts.last(), QStringLiteral("You are up to date."));
             }},
        {.name = "about: Check for updates tells why the check failed",
         .page = "settings:about",
         .control = "checkUpdatesButton",
         .before = [](Self& t) { t.answerUpdateFeed(velomira::test::FakeHttpResponse::withStatus(404)); },
         .check =
             [](Self& t) {
                 QTRY_VERIFY_WITH_TIMEOUT(t.m_boxes.contains(QStringLiteral("Check for updates")), 10000);
                 // Only the beginning is compared, as the reason after it comes from the network
                 // layer.
                 QVERIFY2(t.m_boxTexts.last().startsWith(QStringLiteral("The check for updates failed: ")),
                          qPrintable(t.m_boxTexts.last()));
             }},
        {.name = "details: Create new course stores the course",
         .page = "rides",
         .control = "createCourseButton",
         .prepare =
             [](Self& t) {
                 auto* details =
                     qobject_cast<velomira::ridudegui::VideoDetailsBackend*>(t.backendNamed("catalogDetails"));
                 // The dialog makes a course for the ride on show in the details pane, so a ride
                 // is put there first. The helper that answers the dialog is started before the
                 // button is pressed.
                 details->setRlv(t.webRide(9102));
                 t.answerCreateCourseDialog(QStringLiteral("Morning loop"));
             },
         .check =
             [](Self& t) {
                 // One request, and with the name typed into the dialog in its body: the course
                 // has reached the service and not just the screen.
                 QTRY_COMPARE_WITH_TIMEOUT(t.m_service->requests(QStringLiteral("saveCustomCourse")).size(), 1, 10000);
                 const QByteArray sent = t.m_service->requests(QStringLiteral("saveCustomCourse")).front().body;
                 QVERIFY2(sent.contains("Morning loop"), sent.constData());
             }},
        {.name = "home: Ride again with an unfinished attempt shows the ride in Rides",
         .page = "home",
         .control = "rideAgainButton",
         .check =
             [](Self& t) {
                 // The service reports that the last attempt stopped at 200 m. Ride again then
                 // goes to Rides, where the rider can choose, and not to the start page as it does
                 // with nothing unfinished.
                 QTRY_COMPARE(t.window().shellRoot()->property("normalPage").toInt(), 0);
                 auto* details =
                     qobject_cast<velomira::ridudegui::VideoDetailsBackend*>(t.backendNamed("catalogDetails"));
                 QCOMPARE(details->rlv().id(), kRiddenAgain);
                 QObject* web = t.backendNamed("webCatalog");
                 velomira::model::RealLifeVideo selected;
                 // The catalogue's current row has to be the same ride as the details pane.
                 // Otherwise the list would mark one ride and the pane describe another.
                 QMetaObject::invokeMethod(web, "rlvAt", Q_RETURN_ARG(velomira::model::RealLifeVideo, selected),
                                           Q_ARG(int, web->property("currentRow").toInt()));
                 QCOMPARE(selected.id(), kRiddenAgain);
             }},
        {.name = "home: all scheduled rides opens Rides filtered to them",
         .page = "home",
         .control = "allScheduledButton",
         .check =
             [](Self& t) {
                 // Lake and Hill are the two scheduled rides of the four; a filter that was not
                 // applied would find all of them.
                 QTRY_COMPARE(t.backendNamed("webCatalog")->property("ridesFound").toInt(), 2);
                 QCOMPARE(t.window().shellRoot()->property("normalPage").toInt(), 0);
             }},
        {.name = "home: not ridden yet opens Rides on the top rated not ridden",
         .page = "home",
         .control = "notRiddenButton",
         .prepare =
             [](Self& t) {
                 // Made before the press, because the preset may be applied while the click is
                 // still being handled.
                 t.m_spy = std::make_unique<QSignalSpy>(t.backendNamed("webCatalog"), SIGNAL(presetApplied(int, int)));
             },
         .check =
             [](Self& t) {
                 QTRY_COMPARE(t.m_spy->size(), 1);
                 QCOMPARE(t.window().shellRoot()->property("normalPage").toInt(), 0);
             }},
        {.name = "home: Browse rides on the welcome card opens Rides",
         .page = "home",
         .control = "browseRidesButton",
         .before =
             [](Self& t) {
                 // A rider without rides yet, and on no plan (a plan's card would take the welcome's place).
                 answerHome(*t.m_service, [](QJsonObject& home) { home.insert(QStringLiteral("recentRides"), QJsonArray()); });
                 // Without this answer the Home page could show a training plan where the button
                 // is looked for.
                 t.m_service->setBody(QStringLiteral("requestMyTraining"), R"({"training": null})");
             },
         .check = [](Self& t) { QTRY_COMPARE(t.window().shellRoot()->property("normalPage").toInt(), 0); }},
        {.name = "home: a challenge's name opens it in Challenges",
         .page = "home",
         .control = "challengeName",
         .before =
             [](Self& t) {
                 answerHome(*t.m_service, [](QJsonObject& home) {
                     home.insert(QStringLiteral("challenges"),
                                 QJsonArray{QJsonObject{{"challengeID", 31}, {"name", "Alpine Week"}, {"totalRides", 3},
                                                        {"doneRides", 1}, {"daysLeft", 7}}});
                 });
             },
         .check =
             [](Self& t) {
                 QTRY_COMPARE(t.window().shellRoot()->property("normalPage").toInt(), 4);
                 // The page changes first and the challenge opens on it afterwards, so each is
                 // waited for.
                 QTRY_VERIFY(
                     t.window().shellRoot()->property("challenges").value<QObject*>()->property("detailOpen").toBool());
             }},
        {.name = "home: Retry now retries the uploads and tells what is left",
         .page = "home",
         .control = "retryUploadsButton",
         .before =
             [](Self& t) {
                 // The ride is stored before the window is made, so the window finds an unsent
                 // ride when it starts. The 500 answer makes the retry fail, which leaves
                 // something to tell about.
                 t.storeUnsentRide();
                 t.m_service->setStatus(QStringLiteral("saveActivityMetaData"), 500);
             },
         .check =
             [](Self& t) {
                 QTRY_VERIFY_WITH_TIMEOUT(t.m_boxes.contains(QStringLiteral("Retry upload")), 15000);
                 QVERIFY(!t.m_service->requests(QStringLiteral("saveActivityMetaData")).isEmpty());
                 // The button can be pressed again once the retry is over, and it stays visible
                 // because the ride is still unsent.
                 QTRY_VERIFY(t.window().shellStatus()->retryUploadsEnabled());
                 QVERIFY(t.window().shellStatus()->retryUploadsVisible());
             }},
        {.name = "rides: Start Queue with rides that join up holds their outside uploads for one activity",
         .page = "",
         .control = "startQueue",
         .before = [](Self& t) { t.m_boxAnswers.insert(QStringLiteral("Rides that join up"), {velomira::ui::Yes}); },
         .prepare =
             [](Self& t) {
                 // A workout waits for a road when the rider builds a queue instead.
                 QObject* root = t.window().shellRoot();
                 root->setProperty("normalPage", 5);
                 auto* training = qobject_cast<velomira::ridudegui::TrainingBackend*>(t.backendNamed("training"));
                 bool waiting = false;
                 // The macro evaluates its expression again after it has succeeded. The flag
                 // remembers the first success, so rideWorkout() is not called a second time once
                 // the workout is waiting.
                 QTRY_VERIFY_WITH_TIMEOUT(waiting || (waiting = training->rideWorkout(QStringLiteral("w:1"))), 10000);
                 QVERIFY(!training->pendingTitle().isEmpty());
                 QTRY_VERIFY(root->property("trainingPick").toBool());
                 t.shellItem(QStringLiteral("page:Rides"))->setProperty("buildQueueMode", true);
                 QObject* queue = t.backendNamed("queueBuilder");
                 // The order counts: Lake north begins where Lake ends, so only with Lake first do
                 // the two make one route.
                 for (int ride : {kDownloadedRide, kJoinsLake})
                     QMetaObject::invokeMethod(queue, "addRide", Q_ARG(velomira::model::RealLifeVideo, t.webRide(ride)));
             },
         .check =
             [](Self& t) {
                 QTRY_VERIFY(t.m_boxes.contains(QStringLiteral("Rides that join up")));
                 auto* training = qobject_cast<velomira::ridudegui::TrainingBackend*>(t.backendNamed("training"));
                 // Starting a queue drops the workout that was waiting for a road.
                 QVERIFY(training->pendingTitle().isEmpty());
                 auto* merger = t.window().findChild<velomira::util::QueueUploadMerger*>();
                 QVERIFY(merger);
                 // The arguments are the positions in the queue. Both rides belong to the joined
                 // route, so the uploads of both are held.
                 QVERIFY(merger->shouldDefer(0));
                 QVERIFY(merger->shouldDefer(1));
                 // The first segment's saver holds back what the merger sends as one.
                 std::unique_ptr<velomira::util::RideSaver> saver = t.state().createActivitySaver();
                 // The signal is what the window hears when a ride of the queue gets its saver.
                 // The saver remains owned here; the window just marks it.
                 emit t.window().rides().queueSegmentSaverCreated(0, saver.get());
                 QVERIFY(saver->thirdPartyUploadsAreDeferred());
             }},
        {.name = "account: a failed switch to another rider is told",
         .page = "settings:account",
         .control = "profilePicker",
         .choose =
             [](Self& t, QQuickItem*) {
                 // The entry is found by its address, since the order of the profiles is not fixed
                 // here. When the address is missing the result is -1 and controls() says that the
                 // choice is not offered.
                 const QVariantList profiles = t.backendNamed("account")->property("availableProfiles").toList();
                 for (int i = 0; i < profiles.size(); ++i) {
                     if (profiles[i].toMap().value(QStringLiteral("email")).toString() == kOtherEmail)
                         return i;
                 }
                 return -1;
             },
         .before = [](Self& t) { t.m_service->setStatus(QStringLiteral("login"), 500); },
         .check =
             [](Self& t) {
                 QTRY_VERIFY_WITH_TIMEOUT(t.m_boxes.contains(QStringLiteral("Velomira")), 10000);
                 QVERIFY(t.m_boxTexts.contains(QStringLiteral("Unable to switch user account.")));
             }},
        {.name = "account: Sign Out answered Yes signs the rider out",
         .page = "settings:account",
         .control = "signOutButton",
         .before = [](Self& t) { t.m_boxAnswers.insert(QStringLiteral("Sign Out"), {velomira::ui::Yes}); },
         .check =
             [](Self& t) {
                 QTRY_VERIFY(t.m_boxes.contains(QStringLiteral("Sign Out")));
                 // init() does not sign the rider in again, so rows that need a signed-in rider
                 // have to stand above this one.
                 QTRY_VERIFY(!t.state().accountHandler()->userProfile().hasSavedUserProfile());
             }},
    };
    return table;
}

// The order is needed: the begun download and the service's answers must exist before the
// application starts and looks for them, and the two hooks must be in place before anything can
// open a box or a dialog.
void TestWindowControls::initTestCase()
{
    QVERIFY(startService());
    m_downloads = std::make_unique<velomira::test::FakeDownloadList>(*m_service);

    // A ride downloaded on this computer, its download unfinished.
    velomira::config::VelomiraSettings settings;
    m_downloads->add(kRider, kDownloadedRide, QStringLiteral("Lake"), kDownloadedVideoFile, settings.clientId());
    // The folder is the one the application uses itself, with the video file's number as its name:
    // "91010".
    const QString downloaded = QDir(settings.preDownloadSettings().downloadFolder()).filePath(QString::number(kDownloadedVideoFile));
    QVERIFY(QDir().mkpath(downloaded));
    QFile segment(QDir(downloaded).filePath(QStringLiteral("segment-0")));
    QVERIFY(segment.open(QIODevice::WriteOnly));
    // One small segment is enough for the ride to count as begun but not finished. The file is
    // closed at once so that its bytes are on disk before the application reads the folder.
    segment.write(QByteArray(64, 'v'));
    segment.close();

    resetService();

    // The box is recorded before its answer is looked up, so a box without a prepared answer is
    // recorded too.
    velomira::ui::setMessageBoxAutoAnswer([this](const velomira::ui::MessageBoxRequest& box) {
        m_boxes.append(box.title);
        m_boxTexts.append(box.text);
        // Looking up a title that is not in the table adds an empty list for it, and the answer is
        // then -1.
        QList<int>& answers = m_boxAnswers[box.title];
        if (answers.isEmpty())
            return -1;
        // Answers are used up until one is left. With {Ok, Cancel} the first box gets Ok, the
        // second Cancel, and so does each one after that.
        return answers.size() > 1 ? answers.takeFirst() : answers.first();
    });
    velomira::ridudegui::ShellOverlayHost::instance().setMountedHook(
        [this](QQuickItem* root, const velomira::ridudegui::ShellOverlayHost::CloseFunction& close) {
            // A back-end is noted when the dialog's root holds an object under one of these names.
            // A new kind of dialog needs its name added here before a row can check for it.
            Card card;
            card.texts = textsOf(root);
            for (const char* name : {"addSensorConfig", "bleScan", "loginDialog", "wizard", "downloadTest"}) {
                if (root->property(name).value<QObject*>())
                    card.backendNames.append(QString::fromLatin1(name));
            }
            m_cards.append(card);
            // Closed after the texts and names were copied. Without this the dialog would stay
            // over the shell and a test would have to dismiss it.
            close();
        });

    QVERIFY(startApplication({kOtherEmail, kControlsRiderEmail}));
    // Possible only now, because the opener belongs to a client of the application state.
    recordBrowser();
    QTRY_COMPARE_WITH_TIMEOUT(m_state->rideManager()->webRides().size(), std::size_t(4), 10000);
    // The begun download has to be known before the first window is made, since the window asks
    // about it when it starts.
    QTRY_COMPARE_WITH_TIMEOUT(m_state->preDownloadManager()->getUnfinishedDownloadsForAppStart().size(), std::size_t(1),
                              10000);
}

void TestWindowControls::cleanupTestCase()
{
    // The window goes first, then the hooks, which hold a pointer to this object, and the
    // application state last.
    takeDown();
    velomira::ridudegui::ShellOverlayHost::instance().setMountedHook({});
    velomira::ui::setMessageBoxAutoAnswer({});
    m_state.reset();
}

void TestWindowControls::init()
{
    // Brings back the answers a row replaced or made fail. The recorded boxes and cards are not
    // cleared here; controls() does that once the window has settled.
    resetService();
    m_boxAnswers.clear();
    m_pickerTitles.clear();
    m_pickedFolder.clear();
    m_browserOpened.clear();
    recordBrowser();
    m_spy.reset();
}

void TestWindowControls::cleanup()
{
    // The spy watches an object of the window or the state, so it is let go before the window is
    // taken down.
    m_spy.reset();
    takeDown();
}

void TestWindowControls::controls_data()
{
    addRows(rows());
}

void TestWindowControls::controls()
{
    const Row& entry = currentRow(rows());
    // Runs before the window exists, so stored settings and service answers are already in place
    // when the window first reads them.
    if (entry.before)
        entry.before(*this);
    // A failed check inside a row's function returns from that function alone. Asking here stops
    // the row before later steps fail for the same reason. The same question follows prepare.
    if (QTest::currentTestFailed())
        return;
    compose();
    QVERIFY(m_window->shellRoot());
    // What the window says by itself once it stands is not this row's business.
    settle();
    // Cleared after settling, so notices such as the one about an unfinished download do not count
    // as answers to the press.
    m_boxes.clear();
    m_boxTexts.clear();
    m_cards.clear();
    show(entry.page);
    if (entry.prepare)
        entry.prepare(*this);
    if (QTest::currentTestFailed())
        return;
    QString found;
    // When the control cannot be found, the second argument holds what to print, so the failure
    // tells more than a missing item.
    QQuickItem* const control = standingControl(entry.control, &found);
    QVERIFY2(control, qPrintable(found));
    // The entry is chosen after the control is up, because its list is filled by then. A row
    // without a choice passes -1, which pressed() takes as a click.
    const int choice = entry.choose ? entry.choose(*this, control) : -1;
    if (entry.choose)
        QVERIFY2(choice >= 0, "the choice is not offered");
    QVERIFY(pressed(control, choice));
    entry.check(*this);
}

// What the window does by itself: the downloads an earlier run left, a
// catalogue that cannot be loaded, a ride saved meanwhile.
void TestWindowControls::noticesAfterStartUp()
{
    // The answer has to be in place before compose(), as the window asks by itself.
    m_boxAnswers.insert(QStringLiteral("Unfinished download(s)"), {velomira::ui::Yes});
    // Made before the window so that a download started while the window is being built is
    // counted.
    QSignalSpy started(m_state->preDownloadManager(), &velomira::util::PreDownloadManager::downloadStarted);
    compose();
    QTRY_VERIFY(m_boxes.contains(QStringLiteral("Unfinished download(s)")));
    QVERIFY(m_boxTexts.contains(
        QStringLiteral("You have 1 unfinished video downloads, do you want to continue downloading?")));
    QTRY_COMPARE(started.size(), 1);
    QCOMPARE(started[0][0].value<velomira::model::RealLifeVideo>().id(), kDownloadedRide);
    // Stops the download that Yes has started, so it does not run on into the rest of the test and
    // the tests after it.
    m_state->preDownloadManager()->abortAllCurrentRunningDownloads();

    // The rider tries once more, then goes on with what is here.
    m_boxes.clear();
    // Ok asks for another try and Cancel gives up, so two boxes are expected.
    m_boxAnswers.insert(QStringLiteral("Unable to download web rides"), {velomira::ui::Ok, velomira::ui::Cancel});
    m_service->setStatus(QStringLiteral("requestWebRides"), 500);
    m_service->clearRequests();
    // Without a catalogue kept from before there is nothing to go on with.
    QFile::remove(m_state->webRideImporter()->catalogueCache().searchResponseCachePath());
    m_state->rideManager()->importWebRides();
    // The first import fails and shows the first box, Ok starts a second import, and its failure
    // shows the second box. With two requests for each import, that makes the four requests
    // counted below.
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes.count(QStringLiteral("Unable to download web rides")), 2, 20000);
    settle();
    // Each import asks twice before it gives up.
    QCOMPARE(m_service->requests(QStringLiteral("requestWebRides")).size(), 4);
    // The service works again and the catalogue is loaded once more, because the rest of this test
    // and the tests after it need the four rides.
    resetService();
    m_state->rideManager()->importWebRides();
    QTRY_COMPARE_WITH_TIMEOUT(m_state->rideManager()->webRides().size(), std::size_t(4), 10000);

    // A ride saved meanwhile may have finished a course of the ride on show.
    auto* details = qobject_cast<velomira::ridudegui::VideoDetailsBackend*>(backendNamed("catalogDetails"));
    const auto coursesAsked = [this] {
        int asked = 0;
        // Only requests whose path ends in "/9102" count, so courses asked for another ride do not
        // disturb the numbers.
        for (const auto& request : m_service->requests(QStringLiteral("requestCustomCourses")))
            asked += request.path.endsWith(QStringLiteral("/9102")) ? 1 : 0;
        return asked;
    };
    details->setRlv(webRide(9102));
    QTRY_COMPARE(coursesAsked(), 1);
    // Stands for a ride the service has just stored. The pane must ask for the courses of the ride
    // on show a second time.
    emit m_state->apiClient()->activitySaved();
    QTRY_COMPARE(coursesAsked(), 2);
}

// The end of a queue sums up only what was saved, and the queue built is emptied.
void TestWindowControls::queueEndShowsWhatWasSaved()
{
    compose();
    settle();
    QObject* queue = backendNamed("queueBuilder");
    // Fills the queue with two rides. It is called again for the second half, because the end of a
    // queue empties it.
    const auto build = [this, queue] {
        for (int ride : {kDownloadedRide, kJoinsLake})
            QMetaObject::invokeMethod(queue, "addRide", Q_ARG(velomira::model::RealLifeVideo, webRide(ride)));
    };
    QStringList summaries;
    QList<QVariantList> ridesRated;
    QTimer closer;
    // The summary is a window of its own, so a timer looks for it every 20 ms, notes it, reads its
    // rides and closes it. Once closed it is no longer visible and is not counted again.
    closer.callOnTimeout([&summaries, &ridesRated] {
        for (QWindow* dialog : QGuiApplication::topLevelWindows()) {
            auto* view = qobject_cast<QQuickView*>(dialog);
            if (!view || !view->isVisible() || view->title() != QStringLiteral("Queue complete"))
                continue;
            summaries.append(view->title());
            if (QObject* summary =
                    (view->rootObject() ? view->rootObject()->property("qsum").value<QObject*>() : nullptr))
                ridesRated.append(summary->property("rides").toList());
            view->close();
        }
    });
    closer.start(20);

    // Nothing saved: nothing to sum up.
    build();
    QCOMPARE(queue->property("count").toInt(), 2);
    emit m_window->rides().queueCompleted({}, {});
    QTRY_COMPARE(queue->property("count").toInt(), 0);
    // Gives a summary that should not appear the time to appear and the timer the time to see it.
    settle();
    QVERIFY(summaries.isEmpty());

    // One segment saved: its totals, with the ride a favourite as the catalogue knows it.
    build();
    // The ride is handed over as no favourite on purpose. The summary must take the flag from the
    // catalogue, where Lake is one, so the check for true fails if the handed value is passed
    // through.
    emit m_window->rides().queueCompleted({1, 3000.0, 20.0, 600, 120.0},
                                          {{kDownloadedRide, QStringLiteral("Lake"), false}});
    QTRY_COMPARE(summaries.size(), 1);
    QCOMPARE(queue->property("count").toInt(), 0);
    QCOMPARE(ridesRated.size(), 1);
    QCOMPARE(ridesRated[0].size(), 1);
    QCOMPARE(ridesRated[0][0].toMap().value(QStringLiteral("favorite")).toBool(), true);
}

namespace {

// Whether anyone hears a signal, QML handlers and the composition's connections alike.
struct SignalProbe : QObject
{
    // isSignalConnected() is protected in QObject. A derived class may name it, and the pointer
    // obtained that way has QObject's own type, so it can be called on an object that is no
    // SignalProbe.
    static bool heard(const QObject* object, const QMetaMethod& signal)
    {
        return (object->*(&SignalProbe::isSignalConnected))(signal);
    }
};

} // namespace

// The action is the name of the method called on Home's back-end. The start button's text differs
// for the ride whose download is unfinished, which shows that the page looks at the ride's state
// on this computer.
void TestWindowControls::homeOpensTheRideOnItsStartPage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("rideId");
    QTest::addColumn<QString>("rideName");
    QTest::addColumn<QString>("startText");
    const QString startRide = QStringLiteral("\u25B6  Start Ride");
    // A tile, the hero's button and an article's "Ride it" all open a ride by its id.
    QTest::newRow("ride tile") << QStringLiteral("openRide") << 9102 << QStringLiteral("Hill") << startRide;
    QTest::newRow("ride tile, its download unfinished")
        << QStringLiteral("openRide") << kDownloadedRide << QStringLiteral("Lake")
        << QStringLiteral("\u2B07\uFE0E  Download in progress");
    QTest::newRow("Ride again, nothing left unfinished") << QStringLiteral("rideAgain") << kRiddenAgain
                                                         << QStringLiteral("Coast") << startRide;
}

// Opened from Home, the start page shows the ride as it does when opened from
// Rides: its name, its figures, its picture and a start button with its label.
void TestWindowControls::homeOpensTheRideOnItsStartPage()
{
    QFETCH(QString, action);
    QFETCH(int, rideId);
    QFETCH(QString, rideName);
    QFETCH(QString, startText);
    // Replaces the answer with the attempt stopped at 200 m. With that one in place, rideAgain
    // would lead to Rides and not to the start page.
    m_service->setBody(QStringLiteral("requestResumableRide"), R"({"Ride": []})");
    compose();
    settle();
    show(QStringLiteral("home"));
    QObject* home = backendNamed("home");
    bool opened = false;
    // The call and its answer are checked apart: the first shows that the method exists, the
    // second that Home found the ride.
    QVERIFY(QMetaObject::invokeMethod(home, action.toLatin1().constData(), Q_RETURN_ARG(bool, opened),
                                      Q_ARG(int, rideId)));
    QVERIFY(opened);
    QObject* root = m_window->shellRoot();
    QTRY_COMPARE(root->property("normalPage").toInt(), 1);
    QObject* start = backendNamed("rideStart");
    // The name, distance, button text and picture are expected as soon as the page is up. The two
    // estimated times are worked out afterwards, so they are waited for.
    QCOMPARE(start->property("rideName").toString(), rideName);
    QVERIFY(!start->property("courseDistanceText").toString().trimmed().isEmpty());
    QCOMPARE(start->property("startButtonText").toString(), startText);
    QVERIFY(start->property("heroImageSource").toString().startsWith(QLatin1String("image://hero/")));
    QTRY_VERIFY_WITH_TIMEOUT(!start->property("estimatedRideTimeText").toString().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!start->property("pacerEstimatedRideTimeText").toString().isEmpty(), 10000);
    // What the rider reads on the page itself.
    QQuickItem* page = nullptr;
    // The page is looked up again in each round, because it may be built after the back-end has
    // switched to it.
    QTRY_VERIFY((page = shellItem(QStringLiteral("page:rideStart"))) && page->isVisible());
    QTRY_VERIFY2(textsOf(page).contains(rideName), qPrintable(textsOf(page).join(u'|')));
    // The back-end's text is trimmed before the comparison, so spaces around it do not matter.
    QTRY_VERIFY2(textsOf(page).contains(start->property("estimatedRideTimeText").toString().trimmed()),
                 qPrintable(textsOf(page).join(u'|')));
    QVERIFY2(textsOf(page).contains(start->property("startButtonText").toString()), qPrintable(textsOf(page).join(u'|')));
}

// Each reload restarts the ANT search and rebuilds every Bluetooth link: a
// visit to Settings only shows the panes again, a closed sensor dialog reloads.
void TestWindowControls::sensorHubsReloadOnlyAfterASensorDialog()
{
    compose();
    settle();
    m_cards.clear();
    // This signal is what makes the sensor hubs reload, so counting it counts the reloads.
    QSignalSpy reloads(m_state->accountHandler(), &velomira::network::VelomiraAccountHandler::userAntProfileChanged);
    QObject* root = m_window->shellRoot();
    for (int visit = 0; visit < 3; ++visit) {
        show(QStringLiteral("settings:sensors"));
        QTRY_VERIFY(shellItem(QStringLiteral("createConfigurationButton")));
        settle();
        // The visits leave for page 3, then 0, then 3 again. Leaving through the navigation rail
        // takes the way a rider takes, and two different targets show that the page gone to makes
        // no difference.
        QVERIFY(QMetaObject::invokeMethod(shellItem(QStringLiteral("navRail")), "pageSelected",
                                          Q_ARG(int, visit == 1 ? 0 : 3)));
        settle();
    }
    QCOMPARE(root->property("normalPage").toInt(), 3);
    // Counted after all three visits, so a reload on entering or on leaving Settings would show
    // here.
    QCOMPARE(reloads.size(), 0);

    show(QStringLiteral("settings:sensors"));
    QQuickItem* create = nullptr;
    // The button must be visible and not just exist, since the pane was built on an earlier visit.
    QTRY_VERIFY((create = shellItem(QStringLiteral("createConfigurationButton"))) && create->isVisible());
    QVERIFY(pressed(create, -1));
    // The hook closes the dialog as soon as it opens, and that closing is what has to bring the
    // one reload.
    QTRY_COMPARE(m_cards.size(), 1);
    QTRY_COMPARE(reloads.size(), 1);
    // A second reload might come a little later, so the count is taken again once the window is
    // quiet.
    settle();
    QCOMPARE(reloads.size(), 1);
}

// Every request a screen's back-end sends must reach someone: a back-end
// that passes its own tests but is never connected does nothing for the rider.
void TestWindowControls::everyActionSignalHasAReceiver()
{
    // What the screens only announce; a page shows it or not, and nothing is lost when no one listens.
    static const QStringList informational{
        // Only web rides carry flags; the local tab never asks.
        QStringLiteral("localCatalog.rideFlagToggleRequested"),
        // Only the web tab loads from the service: the local one has nothing to retry or sign in for.
        QStringLiteral("localCatalog.retryRequested"),
        QStringLiteral("localCatalog.signInRequested"),
        // A picture has arrived: a card on screen shows it again, and with no card there is nothing to show.
        QStringLiteral("localCatalog.imageReady"),
        QStringLiteral("localCatalog.flagReady"),
        QStringLiteral("home.imageReady"),
        QStringLiteral("home.flagReady"),
        // The queue's list already shows the segment added.
        QStringLiteral("queueBuilder.rideAdded"),
    };
    compose();
    settle();
    // Every page and pane once, so that the QML listening on them is there;
    // the pages not on screen are built after the window's first frame.
    QObject* root = m_window->shellRoot();
    // Pages that are still loading have not connected their handlers, and their signals would be
    // reported as unheard without cause.
    QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(root->property("pageLoaders").toList(),
                                                 [](const QVariant& loader) {
                                                     return loader.value<QObject*>()->property("ready").toBool();
                                                 }),
                             20000);
    for (int page : {3, 4, 5, 0})
        root->setProperty("normalPage", page);
    for (const char* pane : {"general", "rideExperience", "account", "rider", "videos", "sensors", "trainer",
                             "integrations", "about"})
        QMetaObject::invokeMethod(root, "openSettings", Q_ARG(QVariant, QVariant(QString::fromLatin1(pane))));
    settle();

    QStringList unheard;
    // Each of these must be found on the shell's root, so a back-end that was renamed or not
    // handed over fails here by name.
    for (const char* name : {"statusModel", "webCatalog", "localCatalog", "catalogDetails", "queueBuilder", "rideStart",
                             "home", "challenges", "training", "rider", "general", "account", "videos", "trainer",
                             "rideExperience", "integrations", "sensors"}) {
        QObject* backend = backendNamed(name);
        QVERIFY2(backend, name);
        const QMetaObject* meta = backend->metaObject();
        const QMetaObject* ours = meta;
        // Climbs to the topmost class of the application's own namespace. Signals declared above
        // it, such as QObject's destroyed, have lower indexes than first and are left out.
        while (ours->superClass() && QByteArray(ours->superClass()->className()).startsWith("velomira::"))
            ours = ours->superClass();
        const int first = ours->superClass() ? ours->superClass()->methodCount() : 0;
        // Signals that tell of a property's change are not requests, and a property may well have
        // no reader on screen. A set is used because several properties can share one signal.
        std::set<int> notifiers;
        for (int i = 0; i < meta->propertyCount(); ++i) {
            if (meta->property(i).hasNotifySignal())
                notifiers.insert(meta->property(i).notifySignalIndex());
        }
        for (int i = first; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal || notifiers.count(i))
                continue;
            // Written as "home.imageReady", the same form as the entries of the informational
            // list.
            const QString signal = QString::fromLatin1(name) + u'.' + QString::fromLatin1(method.name());
            if (!SignalProbe::heard(backend, method) && !informational.contains(signal))
                unheard.append(signal);
        }
    }
    // The names are collected and reported together, so one run shows each request that no one
    // hears.
    QVERIFY2(unheard.isEmpty(), qPrintable(unheard.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestWindowControls)
#include "tst_windowcontrols.moc"
