/*
 * Loads the settings panes' QML in a real window over real back-ends and drives it through
 * properties, signals and key presses. A test first prepares the rider and the stored settings,
 * then calls makeBackends, then loads one pane or the whole page, and compares what QML shows with
 * what the back-ends hold. A message handler gathers QML warnings into a global list while a test
 * runs. Window, back-ends and rider are torn down in that order, because each uses the one after
 * it.
 */
#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/settings/riderfixture.h"
#include "tests/ridudegui/settings/settingspanes.h"
#include "tests/ridudegui/tabwalk.h"
#include "tests/support/testenvironment.h"

#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <memory>
#include <utility>

using namespace velomira::ridudegui;
using velomira::config::VelomiraSettings;
using velomira::test::RiderFixture;

namespace {

// Global because a Qt message handler is a plain function with no object to write to. Emptied in
// init, so a test sees only its own warnings.
QStringList g_qmlWarnings;

// Each pane's file and the name of its back-end; the About pane makes its own.
constexpr std::pair<const char*, const char*> kPanes[] = {
    {"General", "general"}, {"RideExperience", "rideExperience"},
    {"Account", "account"}, {"RiderProfile", "rider"},
    {"Videos", "videos"},   {"Sensors", "sensors"},
    {"Trainer", "trainer"}, {"Integrations", "integrations"},
    {"About", ""},
};

// Keeps warnings and worse that mention a qrc: path, so platform noise does not fail a test.
// Nothing is handed to the previous handler, so other messages vanish while a test runs.
void collectQmlWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:")))
        g_qmlWarnings.append(message);
}

// Stands in for the settings host, which the page refreshes and flushes.
class StandInHost : public QObject
{
    Q_OBJECT
    // The About pane's update check, which a rider may reach with Tab.
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates CONSTANT)

public:
    // These do nothing but must exist and be invokable: a call from QML to a missing method raises
    // a warning.
    Q_INVOKABLE void refreshPanes() {}
    Q_INVOKABLE void flushSettings() {}
    Q_INVOKABLE void checkForUpdates() {}
    // Never changes, as CONSTANT promises, so bindings may read it without a notify signal.
    bool canCheckForUpdates() const { return true; }
};

} // namespace

// The panes' QML over their real back-ends, as the settings host publishes
// them: each pane reads only what its back-end has (a property it lacks would
// be read as undefined and warned about), and the few things only the QML decides.
class TestSettingsPanesQml : public QObject
{
    Q_OBJECT

    // The settings store of this process alone: another run of the same test
    // must not change the unit system under a row.
    std::unique_ptr<velomira::test::TestEnvironment> m_env;
    // The members are declared in order of dependence: the back-ends refer to objects of the
    // rider, and the view's QML refers to the back-ends. Destruction runs the other way.
    std::unique_ptr<RiderFixture> m_rider;
    std::unique_ptr<velomira::test::SettingsPanes> m_panes;
    std::unique_ptr<QQuickView> m_view;
    // The handler found by init, which cleanup puts back.
    QtMessageHandler m_previousHandler = nullptr;

    // Not part of init, because several tests first sign the rider in or store a unit system. It
    // must run before loadPane, which takes the back-ends from m_panes.
    void makeBackends()
    {
        m_panes = std::make_unique<velomira::test::SettingsPanes>(*m_rider->handler, *m_rider->api, *m_rider->settings);
    }

    // A pane's QML over the back-end of that name, as the page hands it; the
    // About pane takes none.
    QQuickItem* loadPane(const QString& file, const QString& backend = {})
    {
        // Stays empty for a pane without a back-end, since an initial property that the root
        // object does not declare causes a warning.
        QVariantMap properties;
        if (!backend.isEmpty())
            properties.insert(QStringLiteral("m"), m_panes->properties().value(backend));
        return load(file, properties);
    }

    // Returns the root item, which the view owns, or null if the QML did not load. Callers check
    // for null before using it. A second call in the same test would destroy the first view and
    // its items.
    QQuickItem* load(const QString& file, const QVariantMap& properties)
    {
        m_view = std::make_unique<QQuickView>();
        // The engine has to be prepared before setSource, which compiles the file and resolves its
        // imports.
        prepareQmlEngine(*m_view->engine());
        // Initial properties are applied while the root object is created, so setting them after
        // setSource would be too late for the first bindings.
        m_view->setInitialProperties(properties);
        // The root item follows the window, which tabShowsEveryStopOfAPane relies on when it
        // resizes the view.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(900, 700);
        m_view->setSource(QUrl(qmlFileUrl(file)));
        if (m_view->status() != QQuickView::Ready)
            return nullptr;
        m_view->show();
        return m_view->rootObject();
    }

    // Searches the whole object tree below root by objectName and returns null if there is no
    // match. Where a name may occur more than once, pass a narrower root.
    static QQuickItem* byName(QQuickItem* root, const char* name)
    {
        return root->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

private slots:
    // Created once, ahead of the first fixture, so that the fixtures and back-ends work on this
    // process's own store.
    void initTestCase() { m_env = std::make_unique<velomira::test::TestEnvironment>(); }

    void init()
    {
        g_qmlWarnings.clear();
        // Installed before the rider and the QML exist, so their messages are caught from the
        // start.
        m_previousHandler = qInstallMessageHandler(collectQmlWarnings);
        m_rider = std::make_unique<RiderFixture>();
    }

    void cleanup()
    {
        // QML goes first, so no binding is evaluated against a deleted back-end. The handler is
        // put back last, so messages from the teardown still reach the collector.
        m_view.reset();
        m_panes.reset();
        m_rider.reset();
        qInstallMessageHandler(m_previousHandler);
    }

    void everyPaneLoadsWithoutAWarning_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("signedIn");
        // Two rows for each entry, so the nine panes give 18 rows.
        for (const auto& [pane, backend] : kPanes) {
            // "General" becomes SettingsGeneralPane.qml.
            const QString file = QStringLiteral("Settings%1Pane.qml").arg(QLatin1String(pane));
            QTest::newRow(qPrintable(file + QStringLiteral(" signed in")))
                << file << QString::fromLatin1(backend) << true;
            QTest::newRow(qPrintable(file + QStringLiteral(" signed out")))
                << file << QString::fromLatin1(backend) << false;
        }
    }

    void everyPaneLoadsWithoutAWarning()
    {
        QFETCH(QString, file);
        QFETCH(QString, backend);
        QFETCH(bool, signedIn);
        if (signedIn)
            m_rider->signIn(220, true);
        // Comes after the sign-in, so the back-ends start out in the state the row asks for.
        makeBackends();
        QQuickItem* pane = loadPane(file, backend);
        QVERIFY(pane);
        // Gives the event loop a turn, so that warnings from work queued during loading are in the
        // list before it is compared.
        QTest::qWait(0);
        QCOMPARE(g_qmlWarnings, QStringList());
    }

    // The page hands each pane the back-end of its own name, and the host to
    // the About pane.
    void thePageHandsEachPaneItsBackEnd_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("property");
        for (const auto& [pane, backend] : kPanes) {
            // The About entry has an empty back-end name and is skipped here; it gets its own row
            // below, for the host.
            if (*backend)
                QTest::newRow(backend) << QString::fromLatin1(backend) << QStringLiteral("m");
        }
        QTest::newRow("about") << QStringLiteral("about") << QStringLiteral("host");
    }

    void thePageHandsEachPaneItsBackEnd()
    {
        QFETCH(QString, key);
        QFETCH(QString, property);
        makeBackends();
        StandInHost host;
        QVariantMap properties = m_panes->properties();
        // Stored as a plain QObject pointer, the type the comparison at the end reads back.
        properties.insert(QStringLiteral("host"), QVariant::fromValue<QObject*>(&host));
        QQuickItem* page = load(QStringLiteral("SettingsPage.qml"), properties);
        QVERIFY(page);
        // A function written in QML takes its arguments as QVariant, so the key has to be wrapped
        // in one for the call to match.
        QVERIFY(QMetaObject::invokeMethod(page, "openPane", Q_ARG(QVariant, key)));
        page->setProperty("active", true);
        auto* stack = byName(page, "paneStack");
        QVERIFY(stack);
        // Read after openPane, which decides the slot of the pane under test.
        const int slot = page->property("currentIndex").toInt();
        QObject* pane = nullptr;
        // The slot's item may be created only later, so the lookup is retried. The assignment
        // inside the condition keeps the pointer from the successful try.
        QTRY_VERIFY((pane = stack->childItems().value(slot)->property("item").value<QObject*>()));
        const QVariant given = properties.value(key == QLatin1String("about") ? QStringLiteral("host") : key);
        // Compares addresses: the pane must hold the very object that was handed to the page, not
        // merely one of the same type.
        QCOMPARE(pane->property(qPrintable(property)).value<QObject*>(), given.value<QObject*>());
        QCOMPARE(g_qmlWarnings.join(QLatin1Char('\n')), QString());
    }

    void belowTheVideoTheOrientationRowRests()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsRideExperiencePane.qml"), QStringLiteral("rideExperience"));
        QVERIFY(pane);
        // The choice control sits two levels inside its row, and it is the row that is disabled
        // and dimmed.
        QQuickItem* row = byName(pane, "metricsOrientationChoice")->parentItem()->parentItem();
        QVERIFY(row->isEnabled());
        m_panes->rideExperience.setRideControlsPlacement(VelomiraSettings::BELOW_VIDEO);
        // Checked without waiting, so the binding has to follow the back-end's change signal at
        // once.
        QVERIFY(!row->isEnabled());
        QCOMPARE(row->opacity(), 0.5);
        // Going back must restore the row, which shows that the dimming follows the placement and
        // is not set once.
        m_panes->rideExperience.setRideControlsPlacement(VelomiraSettings::OVER_VIDEO);
        QCOMPARE(row->opacity(), 1.0);
    }

    void listRowsWriteTheChosenId()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsRideExperiencePane.qml"), QStringLiteral("rideExperience"));
        QVERIFY(pane);
        QQuickItem* orientation = byName(pane, "metricsOrientationChoice");
        // Fixes the order of the options, on which the index 0 sent next depends.
        QCOMPARE(orientation->property("options").toStringList(), QStringList({"Left side", "Bottom"}));
        // Sends the control's own signal, as a pick from the list would, without opening the list.
        // Index 0, "Left side", must arrive as VERTICAL_LEFT.
        QVERIFY(QMetaObject::invokeMethod(orientation, "activated", Q_ARG(int, 0)));
        QCOMPARE(m_panes->rideExperience.metricsOrientation(), int(VelomiraSettings::VERTICAL_LEFT));
        // Here the second option stands for false, so the index cannot simply be stored as the
        // value.
        QVERIFY(QMetaObject::invokeMethod(byName(pane, "videoFillScreenChoice"), "activated", Q_ARG(int, 1)));
        QCOMPARE(m_panes->rideExperience.videoFillScreen(), false);
    }

    void generalWritesTheEnglishWords()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsGeneralPane.qml"), QStringLiteral("general"));
        QVERIFY(pane);
        QQuickItem* units = byName(pane, "unitCombo");
        // Imperial comes first, so the Metric check below has a real change behind it even if the
        // store started out metric.
        QVERIFY(QMetaObject::invokeMethod(units, "activated", Q_ARG(int, 1)));
        QCOMPARE(m_panes->general.unitSystem(), QStringLiteral("Imperial"));
        QVERIFY(QMetaObject::invokeMethod(units, "activated", Q_ARG(int, 0)));
        QCOMPARE(m_panes->general.unitSystem(), QStringLiteral("Metric"));
    }

    void signedOutIntegrationsSayWhyAndDoNothing()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsIntegrationsPane.qml"), QStringLiteral("integrations"));
        QVERIFY(pane);
        QVERIFY(byName(pane, "signedOutNotice")->isVisible());
        QVERIFY(!byName(pane, "saveKeyButton")->isEnabled());
        QVERIFY(!byName(pane, "apiKeyField")->isEnabled());
        // Looked up inside the Strava card, so a connectButton elsewhere in the pane cannot be
        // taken for it.
        QVERIFY(!byName(byName(pane, "stravaCard"), "connectButton")->isEnabled());

        // Signs in with the pane already open; notice and button must follow without a reload.
        m_rider->signIn(220);
        QVERIFY(!byName(pane, "signedOutNotice")->isVisible());
        QVERIFY(byName(byName(pane, "stravaCard"), "connectButton")->isEnabled());
    }

    // What the rider types into the Rider Profile boxes and leaves with Tab:
    // a point or the locale's own separator reads as the number typed, a unit
    // after it is allowed, and a number out of range takes the box's end and
    // says so beside the box.
    void typedNumbersReadAsTyped_data()
    {
        // The stored column is in the unit the box shows, not always in kilograms. The shown
        // column has a decimal point even in the German rows.
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("note");
        const QString lbs = QStringLiteral("Imperial");
        const QString kg = QStringLiteral("Metric");
        QTest::newRow("pounds with a point") << lbs << "en_US"
                                             << "userWeightSb"
                                             << "178.6" << 178.6 << "178.6 lbs"
                                             << "";
        // The comma is not the separator of en_US, and would group thousands there, yet it must
        // read as a decimal here.
        QTest::newRow("pounds with a comma") << lbs << "en_US"
                                             << "userWeightSb"
                                             << "178,6" << 178.6 << "178.6 lbs"
                                             << "";
        QTest::newRow("pounds with the unit") << lbs << "en_US"
                                              << "userWeightSb"
                                              << "178.6 lbs" << 178.6 << "178.6 lbs"
                                              << "";
        // One range whatever the unit: 45 to 400 kg, so 99.2 to 881.8 lbs.
        QTest::newRow("pounds too many") << lbs << "en_US"
                                         << "userWeightSb"
                                         << "900" << 881.8 << "881.8 lbs"
                                         << "900 is out of range (99.2 lbs to 881.8 lbs): set to 881.8 lbs.";
        // The lower end is 45 kg, and 45 x 2.2046 gives 99.2 lbs.
        QTest::newRow("pounds too few") << lbs << "en_US"
                                        << "userWeightSb"
                                        << "60.5" << 99.2 << "99.2 lbs"
                                        << "60.5 is out of range (99.2 lbs to 881.8 lbs): set to 99.2 lbs.";
        QTest::newRow("190 kilograms") << kg << "en_US"
                                       << "userWeightSb"
                                       << "190" << 190.0 << "190.0 kg"
                                       << "";
        // A typed unit beats the box's own: 190 x 2.2046 is 418.9. Read as pounds, the number
        // would have been stored as 190.
        QTest::newRow("190 kilograms in pounds") << lbs << "en_US"
                                                 << "userWeightSb"
                                                 << "190 kg" << 418.9 << "418.9 lbs"
                                                 << "";
        // 400 lbs is about 181.4 kg, well inside the range, so it must not be treated as the upper
        // end in kilograms.
        QTest::newRow("400 pounds") << lbs << "en_US"
                                    << "userWeightSb"
                                    << "400" << 400.0 << "400.0 lbs"
                                    << "";
        QTest::newRow("400 pounds in kilograms") << kg << "en_US"
                                                 << "userWeightSb"
                                                 << "400 lbs" << 181.4 << "181.4 kg"
                                                 << "";
        QTest::newRow("kilograms with a point") << kg << "en_US"
                                                << "userWeightSb"
                                                << "80.5" << 80.5 << "80.5 kg"
                                                << "";
        QTest::newRow("kilograms, German comma") << kg << "de_DE"
                                                 << "userWeightSb"
                                                 << "80,5" << 80.5 << "80.5 kg"
                                                 << "";
        QTest::newRow("kilograms, point in German") << kg << "de_DE"
                                                    << "userWeightSb"
                                                    << "80.5" << 80.5 << "80.5 kg"
                                                    << "";
        // The note repeats the typed text with its comma, while the limits are written with a
        // point.
        QTest::newRow("kilograms too many") << kg << "de_DE"
                                            << "userWeightSb"
                                            << "412,5" << 400.0 << "400.0 kg"
                                            << "412,5 is out of range (45.0 kg to 400.0 kg): set to 400.0 kg.";
        // Text without a number changes nothing: the weight stays at the 75 kg the rider signed in
        // with.
        QTest::newRow("no number keeps the weight") << kg << "en_US"
                                                    << "userWeightSb"
                                                    << "heavy" << 75.0 << "75.0 kg"
                                                    << "heavy is not a number: kept 75.0 kg.";
        // The kept 75 kg reads as 165.3 lbs, since 75 x 2.20462 is 165.35 before rounding to the
        // one decimal shown.
        QTest::newRow("no number keeps the weight in pounds") << lbs << "en_US"
                                                              << "userWeightSb"
                                                              << "abc" << 165.3 << "165.3 lbs"
                                                              << "abc is not a number: kept 165.3 lbs.";
        QTest::newRow("kilograms in pounds") << lbs << "en_US"
                                             << "userWeightSb"
                                             << "81 kg" << 178.6 << "178.6 lbs"
                                             << "";
        // The singular "lb" counts as pounds too: 165 / 2.2046 is 74.8 kg.
        QTest::newRow("pounds in kilograms") << kg << "de_DE"
                                             << "userWeightSb"
                                             << "165 lb" << 74.8 << "74.8 kg"
                                             << "";
        // 450 kg is about 992.1 lbs and is compared with the limit after conversion. No space is
        // needed before the unit.
        QTest::newRow("kilograms in pounds too many")
            << lbs << "en_US"
            << "userWeightSb"
            << "450kg" << 881.8 << "881.8 lbs"
            << "450kg is out of range (99.2 lbs to 881.8 lbs): set to 881.8 lbs.";
        // Counted in tenths this is 2147483649, two more than the largest 32-bit int. It must
        // still end at the upper limit and not wrap to a negative number.
        QTest::newRow("weight beyond an int") << kg << "en_US"
                                              << "userWeightSb"
                                              << "214748364.9" << 400.0 << "400.0 kg"
                                              << "214748364.9 is out of range (45.0 kg to 400.0 kg): set to 400.0 kg.";
        // A unit of another quantity rejects the entry as a whole; the 80 is not taken as
        // kilograms.
        QTest::newRow("weight in watts") << kg << "en_US"
                                         << "userWeightSb"
                                         << "80 W" << 75.0 << "75.0 kg"
                                         << "80 W is not in kg: kept 75.0 kg.";
        QTest::newRow("bike in pounds") << lbs << "en_US"
                                        << "roadBikeWeightSb"
                                        << "18.7" << 18.7 << "18.7 lbs"
                                        << "";
        // The road bike has a range of its own, 6.8 to 60 kg, so 75 is too much here though it is
        // a normal rider weight.
        QTest::newRow("bike in kilograms too heavy") << kg << "en_US"
                                                     << "roadBikeWeightSb"
                                                     << "75" << 60.0 << "60.0 kg"
                                                     << "75 is out of range (6.8 kg to 60.0 kg): set to 60.0 kg.";
        // The same upper end in pounds: 60 x 2.2046 is 132.3.
        QTest::newRow("bike in pounds too heavy") << lbs << "en_US"
                                                  << "roadBikeWeightSb"
                                                  << "150" << 132.3 << "132.3 lbs"
                                                  << "150 is out of range (15.0 lbs to 132.3 lbs): set to 132.3 lbs.";
        // FTP is kept in whole watts, rounded to the nearest: 212.6 becomes 213, and 212,4 in the
        // next row becomes 212.
        QTest::newRow("FTP with a point") << kg << "en_US"
                                          << "customFtpSb"
                                          << "212.6" << 213.0 << "213 W"
                                          << "";
        QTest::newRow("FTP with a German comma") << lbs << "de_DE"
                                                 << "customFtpSb"
                                                 << "212,4 W" << 212.0 << "212 W"
                                                 << "";
        QTest::newRow("FTP too high") << lbs << "en_US"
                                      << "customFtpSb"
                                      << "750" << 700.0 << "700 W"
                                      << "750 is out of range (25 W to 700 W): set to 700 W.";
        QTest::newRow("FTP too low") << kg << "en_US"
                                     << "customFtpSb"
                                     << "12" << 25.0 << "25 W"
                                     << "12 is out of range (25 W to 700 W): set to 25 W.";
        // One more than the largest 32-bit int.
        QTest::newRow("FTP at 2^31") << kg << "en_US"
                                     << "customFtpSb"
                                     << "2147483648" << 700.0 << "700 W"
                                     << "2147483648 is out of range (25 W to 700 W): set to 700 W.";
        // Cut to 32 bits this would be 100, a valid FTP, and would be stored with no note. The
        // range check has to see the full number.
        QTest::newRow("FTP at 2^32 + 100") << kg << "en_US"
                                           << "customFtpSb"
                                           << "4294967396" << 700.0 << "700 W"
                                           << "4294967396 is out of range (25 W to 700 W): set to 700 W.";
        QTest::newRow("FTP without a number") << kg << "en_US"
                                              << "customFtpSb"
                                              << "abc" << 220.0 << "220 W"
                                              << "abc is not a number: kept 220 W.";
        // Zero is a number, so it is moved to the lower end and not rejected like "abc".
        QTest::newRow("FTP zero") << kg << "en_US"
                                  << "customFtpSb"
                                  << "0" << 25.0 << "25 W"
                                  << "0 is out of range (25 W to 700 W): set to 25 W.";
        // %1 is the place marker of QString::arg. The note must show it as typed, and what follows
        // the 7 is not watts, so the FTP is kept.
        QTest::newRow("FTP with a marker") << kg << "en_US"
                                           << "customFtpSb"
                                           << "7%1" << 220.0 << "220 W"
                                           << "7%1 is not in W: kept 220 W.";
        // The 800 W is read and limited despite the text behind it, and the marker must again
        // survive in the note.
        QTest::newRow("FTP too high with a marker") << kg << "en_US"
                                                    << "customFtpSb"
                                                    << "800 W %1" << 700.0 << "700 W"
                                                    << "800 W %1 is out of range (25 W to 700 W): set to 700 W.";
        QTest::newRow("FTP in kilograms") << kg << "en_US"
                                          << "customFtpSb"
                                          << "250 kg" << 220.0 << "220 W"
                                          << "250 kg is not in W: kept 220 W.";
    }

    void typedNumbersReadAsTyped()
    {
        QFETCH(QString, units);
        QFETCH(QString, locale);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(QString, note);
        // A default-constructed QLocale is the current default, saved here before it is replaced.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        // A failed check returns from the function at once; the guard restores the locale on that
        // path as well.
        const auto restore = qScopeGuard([previous] { QLocale::setDefault(previous); });
        QSettings().setValue(QStringLiteral("units"), units);
        // The converter remembers the unit system, so a value written straight to the settings
        // takes effect only once the cache is dropped. Both steps come before the pane is loaded.
        velomira::model::UnitConverter::invalidateSystemCache();
        velomira::config::UserSimulationSettings simulation;
        // The FTP rows read back userSuppliedFtp, so the rider signs in with the choice to use it
        // switched on.
        simulation = simulation.withUseUserSuppliedFtp(true);
        m_rider->signIn(220, false, simulation);
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsRiderProfilePane.qml"), QStringLiteral("rider"));
        QVERIFY(pane);
        // Key events and focus need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QQuickItem* spin = byName(pane, qPrintable(box));
        QVERIFY(spin);
        // The text field inside the spin box, which receives the keys and shows the formatted
        // value.
        auto* input = spin->property("contentItem").value<QQuickItem*>();
        QVERIFY(input);
        input->forceActiveFocus(Qt::TabFocusReason);
        // With the old text selected, the first key replaces it and the typed text is not added to
        // it.
        QVERIFY(QMetaObject::invokeMethod(input, "selectAll"));
        // Sent as single key presses, so the field's own input handling runs as it does for a
        // rider. Only the letter matters, hence the unknown key code.
        for (const QChar letter : typed)
            QTest::sendKeyEvent(QTest::KeyAction::Click, m_view.get(), Qt::Key_unknown, letter, Qt::NoModifier);
        // Leaving the box is what makes it accept the text.
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QVERIFY(!input->hasActiveFocus());

        // Reads the value in the box's own unit, afresh on each retry. The tolerance of 0.051
        // covers the rounding to one decimal: a kept 75 kg is 165.347 lbs in the back-end but
        // 165.3 in the row. For whole watts it amounts to equality.
        const auto storedValue = [this, box] {
            if (box == QLatin1String("customFtpSb"))
                return double(m_panes->rider.userSuppliedFtp());
            return box == QLatin1String("userWeightSb") ? m_panes->rider.userWeight() : m_panes->rider.roadBikeWeight();
        };
        // The FTP is written a moment after its last change.
        QTRY_VERIFY2(qAbs(storedValue() - stored) < 0.051, qPrintable(QString::number(storedValue())));
        QCOMPARE(input->property("text").toString(), shown);
        QCOMPARE(spin->property("rangeNote").toString(), note);
        // The note never covers the box Tab went on to, where the rider types next.
        if (!note.isEmpty()) {
            // Looked up as a QObject because a popup is not an item; its geometry is therefore
            // read through properties.
            auto* tip = spin->findChild<QObject*>(QStringLiteral("rangeNote"));
            QVERIFY(tip);
            // "opened" turns true only once the popup has finished appearing.
            QTRY_VERIFY(tip->property("opened").toBool());
            QQuickItem* next = m_view->activeFocusItem();
            QVERIFY(next);
            const QRectF noteArea(tip->property("x").toReal(), tip->property("y").toReal(),
                                  tip->property("width").toReal(), tip->property("height").toReal());
            // The popup's position counts from the spin box, so the next box is mapped into the
            // same coordinates before the two areas are compared.
            const QRectF nextArea = next->mapRectToItem(spin, next->boundingRect());
            QVERIFY2(!noteArea.intersects(nextArea), qPrintable(next->objectName()));
        }
    }

    // A stored weight shows whole in either unit, also when the unit changes while the pane is
    // open, and a step of the box goes from it, never from an end of the box the weight lay beyond.
    void storedWeightShowsAndStepsInEitherUnit_data()
    {
        // Unlike in the rows for typed numbers, the weights here are in kilograms whatever the
        // unit shown.
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("chosenWhileOpen");
        QTest::addColumn<double>("storedKg");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("afterStepDownKg");
        const double lbs = 2.20462262;
        QTest::newRow("190 kg in kilograms") << "Metric"
                                             << "" << 190.0 << "190.0 kg" << 189.5;
        // A step is 0.5 in the shown unit and starts from the shown, rounded number: 418.9 - 0.5
        // is 418.4 lbs, or about 189.78 kg. Starting from the exact 418.878 would give about
        // 189.77 kg and fail.
        QTest::newRow("190 kg in pounds") << "Imperial"
                                          << "" << 190.0 << "418.9 lbs" << 418.4 / lbs;
        QTest::newRow("190 kg, pounds chosen") << "Metric"
                                               << "Imperial" << 190.0 << "418.9 lbs" << 418.4 / lbs;
        // 400 lbs is 181.437 kg, shown as 181.4, so one step down gives 180.9.
        QTest::newRow("400 lbs, kilograms chosen") << "Imperial"
                                                   << "Metric" << 400 / lbs << "181.4 kg" << 180.9;
    }

    void storedWeightShowsAndStepsInEitherUnit()
    {
        QFETCH(QString, units);
        QFETCH(QString, chosenWhileOpen);
        QFETCH(double, storedKg);
        QFETCH(QString, shown);
        QFETCH(double, afterStepDownKg);
        QSettings().setValue(QStringLiteral("units"), units);
        velomira::model::UnitConverter::invalidateSystemCache();
        // Stored in full precision and in kilograms, past the box and its rounding.
        m_rider->signIn(220, false, velomira::config::UserSimulationSettings().withUserWeight(storedKg));
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsRiderProfilePane.qml"), QStringLiteral("rider"));
        QVERIFY(pane);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Changes the unit under the open pane. The setting is written first, then the cache is
        // dropped, and only then is the back-end told to refresh, so that it reads the new unit.
        if (!chosenWhileOpen.isEmpty()) {
            QSettings().setValue(QStringLiteral("units"), chosenWhileOpen);
            velomira::model::UnitConverter::invalidateSystemCache();
            m_panes->rider.refreshUnitDependent();
        }
        QQuickItem* spin = byName(pane, "userWeightSb");
        auto* input = spin->property("contentItem").value<QQuickItem*>();
        QTRY_COMPARE(input->property("text").toString(), shown);
        // Reads the rider's saved profile and not the pane, so it shows what was really written.
        const auto riderKg = [this] {
            return m_rider->handler->userProfile().savedUserProfile().simulationSettings().userWeight();
        };
        // Merely showing a weight must not write it back rounded: 418.9 lbs would return as about
        // 190.01 kg instead of 190.
        QVERIFY(qAbs(riderKg() - storedKg) < 1e-9);

        // Focus goes to the spin box itself, where the Down key means one step.
        spin->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        // Checked without a retry, so the step has to reach the profile at once.
        QVERIFY2(qAbs(riderKg() - afterStepDownKg) < 1e-6, qPrintable(QString::number(riderKg())));
    }

    // Other text formats could read markup in a message as formatting; plain text shows it as it
    // is.
    void theMoveMessageIsPlainText()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsVideosPane.qml"), QStringLiteral("videos"));
        QVERIFY(pane);
        // Qt's Text.PlainText.
        QCOMPARE(byName(pane, "moveMessage")->property("textFormat").toInt(), 0);
        // File names come from the rider's disk.
        QCOMPARE(byName(pane, "refusedFilesMessage")->property("textFormat").toInt(), 0);
    }

    // Each pane tabbed through in a window of a rider's size: every stop comes
    // into sight with its ring, and Tab leaves every box, the note for
    // support's too.
    void tabShowsEveryStopOfAPane_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSize>("window");
        // Two window sizes for each of the nine panes give 18 rows.
        for (const QSize size : {QSize(1280, 720), QSize(1600, 1000)}) {
            for (const auto& [pane, backend] : kPanes) {
                // The page knows the About pane as "about", although it has no back-end of that
                // name.
                const QString key = *backend ? QString::fromLatin1(backend) : QStringLiteral("about");
                QTest::addRow("%s at %dx%d", pane, size.width(), size.height()) << key << size;
            }
        }
    }

    void tabShowsEveryStopOfAPane()
    {
        QFETCH(QString, key);
        QFETCH(QSize, window);
        // Signing in matters for coverage: controls such as Strava's connect button are disabled
        // without a rider, and Tab passes over disabled controls.
        m_rider->signIn(220, true);
        makeBackends();
        StandInHost host;
        QVariantMap properties = m_panes->properties();
        properties.insert(QStringLiteral("host"), QVariant::fromValue<QObject*>(&host));
        QQuickItem* page = load(QStringLiteral("SettingsPage.qml"), properties);
        QVERIFY(page);
        // load gives the window 900 x 700, so the row's size has to be set afterwards.
        m_view->resize(window);
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QVERIFY(QMetaObject::invokeMethod(page, "openPane", Q_ARG(QVariant, key)));
        page->setProperty("active", true);
        auto* stack = byName(page, "paneStack");
        QVERIFY(stack);
        QQuickItem* pane = nullptr;
        QTRY_VERIFY((pane = stack->childItems()
                                .value(page->property("currentIndex").toInt())
                                ->property("item")
                                .value<QQuickItem*>()));
        // The pane may exist before it is laid out. Positions are judged only once it fills the
        // stack.
        QTRY_COMPARE(pane->height(), stack->height());
        // Starts the walk inside the pane and not in the page around it.
        pane->forceActiveFocus();
        const velomira::test::TabWalk walk = velomira::test::walkTabStops(m_view.get(), pane);
        QVERIFY2(walk.faults.isEmpty(), qPrintable(walk.faults.join(QLatin1Char('\n'))));
        // A walk that found no stops would report no faults either, so an empty one must fail.
        QVERIFY(!walk.stops.isEmpty());
        // And back: Shift+Tab's stops are in sight too.
        for (int press = 0; press < 3; ++press) {
            QTest::keyClick(m_view.get(), Qt::Key_Backtab);
            QQuickItem* stop = m_view->activeFocusItem();
            // Going back may lead out of the pane; stops beyond it are not judged here.
            if (stop && pane->isAncestorOf(stop)) {
                // Lets pending scrolling and focus changes take effect before the window is
                // grabbed for the check.
                QCoreApplication::processEvents();
                const QString fault = velomira::test::tabStopFault(stop, m_view->grabWindow());
                QVERIFY2(fault.isEmpty(), qPrintable(velomira::test::tabStopName(stop) + QStringLiteral(": ") + fault));
            }
        }
    }

    // A folder added makes a new list; the rider has still picked no row to remove.
    void addingAFolderSelectsNoRow()
    {
        makeBackends();
        QQuickItem* pane = loadPane(QStringLiteral("SettingsVideosPane.qml"), QStringLiteral("videos"));
        QVERIFY(pane);
        QQuickItem* list = byName(pane, "folderList");
        // -1 means that no row is current, both before the folder is added and after.
        QCOMPARE(list->property("currentIndex").toInt(), -1);
        m_panes->videos.tryAddVideoFolder(m_env->filePath(QStringLiteral("More rides")));
        // Waits until the list shows as many rows as there are stored folders, so the selection is
        // checked on the new list and not on the old one.
        QTRY_COMPARE(list->property("count").toInt(), int(m_rider->settings->videoFolders().size()));
        // With at least two rows there is something to select by mistake, which gives the next
        // check its meaning.
        QVERIFY(list->property("count").toInt() >= 2);
        QCOMPARE(list->property("currentIndex").toInt(), -1);
        // With no row chosen there is nothing to remove, so the button must be off.
        QVERIFY(!byName(pane, "removeFolderButton")->isEnabled());
    }
};

QTEST_MAIN(TestSettingsPanesQml)
#include "tst_settingspanesqml.moc"
