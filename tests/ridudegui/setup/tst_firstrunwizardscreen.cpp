// The wizard's screen over its real back-end: what only the QML does, the
// moves between pages with the back-end call each makes, the keys, the
// weight boxes and the short-window layout.
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/setup/firstrunwizard.h"
#include "ridudegui/setup/firstrunwizardbackend.h"

#include "config/sensorconfiguration.h"
#include "config/velomirasettings.h"
#include "importer/rideetaestimator.h"
#include "model/unitconverter.h"
#include "tests/ridudegui/setup/wizardfixture.h"
#include "util/errorreport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QGuiApplication>
#include <QQuickView>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using velomira::ridudegui::FirstRunWizardBackend;

using velomira::test::RiderFixture;

// Loads FirstRunWizard.qml into a real view over a real back-end. Tests find items by object name,
// send them signals or keys, and then check the QML properties, the back-end and the stored
// settings. The last tests go through launchSetupWizard() instead, which makes its own window and
// back-end.
class TestFirstRunWizardScreen : public QObject
{
    Q_OBJECT

    velomira::test::WizardFixture m_fx;
    std::unique_ptr<FirstRunWizardBackend> m_wizard;
    // Declared after the back-end, so it is also destroyed first: the QML holds a pointer to the
    // back-end.
    std::unique_ptr<QQuickView> m_view;

    // Null when the QML could not be created, which one test relies on. page() and item() need a
    // loaded wizard.
    QQuickItem* root() const { return m_view->rootObject(); }
    int page() const { return root()->property("currentPage").toInt(); }

    // Searches the whole tree below the root by objectName. A miss returns null and logs the name,
    // so the output says which item was wanted.
    QObject* item(const char* name) const
    {
        QObject* found = root()->findChild<QObject*>(QString::fromLatin1(name));
        if (!found)
            qWarning() << "no item" << name;
        return found;
    }

    // Runs a script in the root's own context, where ids of the QML file such as riderWeightSb can
    // be used. A script error is logged and gives an invalid value, so the caller's comparison
    // fails with the reason in the output.
    QVariant evaluate(const QString& expression) const
    {
        QQmlExpression script(qmlContext(root()), root(), expression);
        const QVariant result = script.evaluate();
        if (script.hasError())
            qWarning() << script.error();
        return result;
    }

    // Emits the button's clicked signal without a mouse event, so neither position nor visibility
    // matters. A failed check here leaves only this helper; the test is marked failed but goes on.
    void click(const char* button) { QVERIFY(QMetaObject::invokeMethod(item(button), "clicked")); }

    // The order counts: the engine is prepared and the initial properties are set before
    // setSource(), because that call creates the root object and the properties are given to it
    // then.
    void load(bool withBackend)
    {
        m_fx.rider->signIn();
        m_wizard = std::make_unique<FirstRunWizardBackend>(*m_fx.rider->settings, *m_fx.rider->handler, *m_fx.estimator);
        m_view = std::make_unique<QQuickView>();
        velomira::ridudegui::prepareQmlEngine(*m_view->engine());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        if (withBackend)
            m_view->setInitialProperties({{QStringLiteral("wizard"), QVariant::fromValue<QObject*>(m_wizard.get())}});
        m_view->setSource(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("FirstRunWizard.qml"))));
    }

    // Returns once the window is exposed, so that keys and layout checks meet a window that is
    // really on screen. If loading failed, the first QML error is the message.
    void show(QSize size = QSize(720, 700))
    {
        load(true);
        QVERIFY2(root(), qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().front().toString()));
        m_view->resize(size);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // load() never writes this key and storing the Rider Profile page does, so its presence marks
    // that the page was stored.
    bool riderProfileStored() const { return QSettings().contains(QStringLiteral("units")); }

private slots:
    void initTestCase() { m_fx.startProgram(); }
    void init() { m_fx.startTest(); }

    void cleanup()
    {
        // The view goes before the back-end its QML is bound to, and both go before the fixture's
        // objects.
        m_view.reset();
        m_wizard.reset();
        m_fx.endTest();
    }

    // Next stores the Rider Profile page before the next page shows, Back
    // never calls the back-end, and Finish ends the run on the last page.
    void nextBackAndFinishWalkThePages()
    {
        show();
        QSignalSpy close(m_wizard.get(), &FirstRunWizardBackend::shouldClose);
        QSignalSpy cleared(m_fx.estimator.get(), &velomira::util::RideEtaEstimator::cleared);
        QList<bool> storedWhenPageChanged;
        // The signal comes from a property declared in QML, so no C++ member pointer exists for it
        // and the connection is made by name. The slot looks at the store at the very moment the
        // page changes.
        connect(root(), SIGNAL(currentPageChanged()), this, SLOT(noteStoredOnPageChange()));
        m_storedOnPageChange = &storedWhenPageChanged;

        QCOMPARE(item("wizardBack")->property("visible").toBool(), false);
        QCOMPARE(item("wizardStep")->property("text").toString(), QStringLiteral("Step 1 of 6"));
        click("wizardNext"); // 0 -> 1
        QVERIFY(!riderProfileStored());
        click("wizardNext"); // 1 -> 2, stored first
        // One entry for each page change: nothing was stored on the way to page 1, and the profile
        // was already there when page 2 came up.
        QCOMPARE(storedWhenPageChanged, (QList<bool>{false, true}));
        // Removed so that the next checks can tell a new write from the old one: Back must leave
        // it absent, Next must bring it back.
        QSettings().remove(QStringLiteral("units"));
        click("wizardBack"); // 2 -> 1
        QVERIFY(!riderProfileStored());
        click("wizardNext"); // stored again
        QVERIFY(riderProfileStored());
        // Leaving the profile page forwards twice stored it twice, and each time the estimator is
        // cleared. The signal may need the event loop, hence the retry.
        QTRY_COMPARE(cleared.size(), 2);
        // Three steps, from page 2 to page 5, the last.
        for (int i = 0; i < 3; ++i)
            click("wizardNext");
        QCOMPARE(page(), 5);
        QCOMPARE(item("wizardNext")->property("text").toString(), QStringLiteral("Finish"));
        QCOMPARE(item("wizardStep")->property("text").toString(), QStringLiteral("Step 6 of 6"));
        QCOMPARE(close.size(), 0);
        click("wizardNext");
        QCOMPARE(close.size(), 1);
        // Finish asks the host to close and does not move past the last page.
        QCOMPARE(page(), 5);
        QCOMPARE(m_fx.logLines, QStringList{QStringLiteral("Setup wizard finished: no sensors set up")});
        // The list is local to this test, so the slot must not keep pointing to it.
        m_storedOnPageChange = nullptr;
    }

    void escapeAndCancelEndTheRunWithoutStoring_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("escape") << true;
        QTest::newRow("cancel") << false;
    }

    void escapeAndCancelEndTheRunWithoutStoring()
    {
        QFETCH(bool, escape);
        show();
        // Starts as false, so the true checked below can only come from ending the run.
        m_fx.rider->settings->setOnboardingCompleted(false);
        QSignalSpy close(m_wizard.get(), &FirstRunWizardBackend::shouldClose);
        click("wizardNext");
        // Stands for picking the second entry in the box. Signalling with an index runs the QML's
        // handler, which passes Imperial on to the back-end.
        QVERIFY(QMetaObject::invokeMethod(item("unitsCombo"), "activated", Q_ARG(int, 1)));
        QCOMPARE(m_wizard->unitSystem(), QStringLiteral("Imperial"));
        if (escape) {
            // The key goes to whichever item has the focus, so the wizard's root takes it first.
            root()->forceActiveFocus();
            QTest::keyClick(m_view.get(), Qt::Key_Escape);
        } else {
            click("wizardCancel");
        }
        QCOMPARE(close.size(), 1);
        // The back-end already holds Imperial from the step above, but ending the run this way
        // writes none of it.
        QVERIFY(!riderProfileStored());
        QVERIFY(velomira::config::VelomiraSettings().onboardingCompleted());
        QCOMPARE(page(), 1);
    }

    // Tenths of the unit: the boxes show one decimal and follow a new unit.
    void weightBoxesShowAndTakeTheUnit()
    {
        show();
        click("wizardNext");
        QCOMPARE(evaluate(QStringLiteral("riderWeightSb.displayText")).toString(), QStringLiteral("75.0 kg"));
        QCOMPARE(evaluate(QStringLiteral("bikeWeightSb.displayText")).toString(), QStringLiteral("8.0 kg"));
        // The boxes count in whole tenths: 450 stands for 45.0 kg and 68 for 6.8 kg.
        QCOMPARE(evaluate(QStringLiteral("[riderWeightSb.from, riderWeightSb.to, bikeWeightSb.from, bikeWeightSb.to]"))
                     .toList(),
                 (QVariantList{450, 4000, 68, 600}));

        QVERIFY(QMetaObject::invokeMethod(item("unitsCombo"), "activated", Q_ARG(int, 1)));
        // 75 kg is 165.347 lbs, shown as 165.3. The retry gives the boxes time to follow the new
        // unit.
        QTRY_COMPARE(evaluate(QStringLiteral("riderWeightSb.displayText")).toString(), QStringLiteral("165.3 lbs"));
        QCOMPARE(evaluate(QStringLiteral("bikeWeightSb.displayText")).toString(), QStringLiteral("17.6 lbs"));
        // The same range in pounds: 99.2 to 881.8 lbs, 15.0 to 132.3 lbs for the bike.
        QCOMPARE(evaluate(QStringLiteral("[riderWeightSb.from, riderWeightSb.to, bikeWeightSb.from, bikeWeightSb.to]"))
                     .toList(),
                 (QVariantList{992, 8818, 150, 1323}));

        auto* rider = qobject_cast<QQuickItem*>(item("riderWeightSb"));
        rider->forceActiveFocus();
        QTest::keyClick(m_view.get(), Qt::Key_Up);
        // One step is five tenths and starts from the number shown: 165.3 becomes 165.8, not
        // 165.347 + 0.5.
        QVERIFY(qAbs(m_wizard->riderWeight() - 165.8) < 1e-9);

        QVERIFY(QMetaObject::invokeMethod(item("unitsCombo"), "activated", Q_ARG(int, 0)));
        // 165.8 lbs is 75.206 kg, so the step taken in pounds remains after the change back to
        // kilograms.
        QTRY_COMPARE(evaluate(QStringLiteral("riderWeightSb.displayText")).toString(), QStringLiteral("75.2 kg"));
        QCOMPARE(evaluate(QStringLiteral("bikeWeightSb.displayText")).toString(), QStringLiteral("8.0 kg"));
    }

    // Each row gives the box's unit, the typed text, the value expected in tenths of that unit,
    // and the note shown beside the box, empty when the text was taken as typed.
    void typedWeightTexts_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("note");
        const QString kg = QStringLiteral("Metric");
        const QString lbs = QStringLiteral("Imperial");
        // 72.25 kg is 722.5 tenths, and the half goes up to 723.
        QTest::newRow("decimal") << kg << QStringLiteral("72.25") << 723 << QString();
        QTest::newRow("with the unit") << kg << QStringLiteral("80.5 kg") << 805 << QString();
        QTest::newRow("unit without blank") << kg << QStringLiteral("80.5kg") << 805 << QString();
        QTest::newRow("comma") << kg << QStringLiteral("80,5") << 805 << QString();
        // A unit in the text overrides the box's own: 176.4 lbs is 80.01 kg, so 800.
        QTest::newRow("pounds") << kg << QStringLiteral("176.4 lbs") << 800 << QString();
        QTest::newRow("190 kilograms") << kg << QStringLiteral("190") << 1900 << QString();
        // 190 kg is 418.88 lbs, so 4189. Without a unit, as in the row above, the number is read
        // in the box's unit.
        QTest::newRow("190 kilograms in pounds") << lbs << QStringLiteral("190 kg") << 4189 << QString();
        QTest::newRow("400 pounds") << lbs << QStringLiteral("400") << 4000 << QString();
        QTest::newRow("400 pounds in kilograms") << kg << QStringLiteral("400 lbs") << 1814 << QString();
        // A text with no number keeps the weight the box had, 75.0 kg, and the note quotes both.
        QTest::newRow("no number") << kg << QStringLiteral("abc") << 750
                                   << QStringLiteral("abc is not a number: kept 75.0 kg.");
        QTest::newRow("no number in pounds")
            << lbs << QStringLiteral("abc") << 1653 << QStringLiteral("abc is not a number: kept 165.3 lbs.");
        QTest::newRow("zero") << kg << QStringLiteral("0") << 450
                              << QStringLiteral("0 is out of range (45.0 kg to 400.0 kg): set to 45.0 kg.");
        // 900 lbs is above the 881.8 that 400 kg comes to. The note gives the limits in the box's
        // unit, not in kilograms.
        QTest::newRow("too many pounds") << lbs << QStringLiteral("900") << 8818
                                         << QStringLiteral(
                                                "900 is out of range (99.2 lbs to 881.8 lbs): set to 881.8 lbs.");
        // In tenths this is 2147483649, two more than a 32-bit int can hold. The range must be
        // applied before the number becomes an int, or it would wrap instead of ending at 4000.
        QTest::newRow("beyond an int") << kg << QStringLiteral("214748364.9") << 4000
                                       << QStringLiteral(
                                              "214748364.9 is out of range (45.0 kg to 400.0 kg): set to 400.0 kg.");
        // The number would fit, but a unit that is neither kilograms nor pounds makes the text
        // unusable, so the old weight stays.
        QTest::newRow("another unit") << kg << QStringLiteral("80 W") << 750
                                      << QStringLiteral("80 W is not in kg: kept 75.0 kg.");
    }

    // What the box sets for a typed text, as a number the base control can
    // hold, and what it says beside it.
    void typedWeightTexts()
    {
        QFETCH(QString, units);
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(QString, note);
        // Written before show(), which makes the back-end, so the box starts out in this unit.
        QSettings().setValue(QStringLiteral("units"), units);
        show();
        // Calls the box's own functions instead of typing, so the page need not be turned to. The
        // text is put inside a quoted script string, so a row must not contain a double quote.
        QCOMPARE(evaluate(QStringLiteral("riderWeightSb.valueFromText(\"%1\", Qt.locale())").arg(text)).toInt(), value);
        QCOMPARE(evaluate(QStringLiteral("riderWeightSb.readTyped(\"%1\", Qt.locale()).note").arg(text)).toString(),
                 note);
    }

    // A weight typed out of range is set to the nearest and the box says so;
    // the note never covers the box the focus went on to, nor stays on the
    // one still being typed in.
    void weightNoteLeavesTheNextBoxInSight_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focused");
        QTest::newRow("Tab to the bike's weight") << int(Qt::Key_Tab) << QStringLiteral("bikeWeightSb");
        QTest::newRow("Return, staying in the box") << int(Qt::Key_Return) << QStringLiteral("riderWeightSb");
    }
    void weightNoteLeavesTheNextBoxInSight()
    {
        QFETCH(int, key);
        QFETCH(QString, focused);
        show();
        click("wizardNext");
        auto* rider = qobject_cast<QQuickItem*>(item("riderWeightSb"));
        // Keys have to reach the text field inside the spin box, not the spin box around it.
        auto* input = rider->property("contentItem").value<QQuickItem*>();
        input->forceActiveFocus(Qt::TabFocusReason);
        // Selected so that the 0 replaces the old text; otherwise it would be added to it and give
        // another number.
        QVERIFY(QMetaObject::invokeMethod(input, "selectAll"));
        QTest::keyClick(m_view.get(), Qt::Key_0);
        // Tab and Return both commit the text, which is when the range is applied and the note
        // opens.
        QTest::keyClick(m_view.get(), Qt::Key(key));
        auto* note = rider->findChild<QObject*>(QStringLiteral("rangeNote"));
        QVERIFY(note);
        QTRY_VERIFY(note->property("opened").toBool());
        QCOMPARE(note->property("text").toString(),
                 QStringLiteral("0 is out of range (45.0 kg to 400.0 kg): set to 45.0 kg."));
        auto* box = qobject_cast<QQuickItem*>(item(qPrintable(focused)));
        QVERIFY(box->hasActiveFocus());
        const QRectF noteArea(note->property("x").toReal(), note->property("y").toReal(),
                              note->property("width").toReal(), note->property("height").toReal());
        // The note's position is relative to the rider's box, so the focused box is mapped into
        // the same coordinates first. In the Return row that box is the rider's own, so the note
        // must not cover it either.
        QVERIFY2(!noteArea.intersects(box->mapRectToItem(rider, box->boundingRect())), qPrintable(focused));
    }

    // Without its back-end the wizard is not made at all, and says what it lacks.
    void withoutBackEndNothingIsMade()
    {
        // Uses load() and not show(), because show() requires a root object and here there must be
        // none.
        load(false);
        QCOMPARE(m_view->status(), QQuickView::Error);
        QVERIFY(!root());
        QVERIFY(!m_view->errors().isEmpty());
        QVERIFY2(m_view->errors().front().description().contains(QStringLiteral("wizard")),
                 qPrintable(m_view->errors().front().toString()));
    }

    void shortWindowsAreCompact_data()
    {
        // The two heights sit on either side of the limit: compact applies below 520, and 520
        // itself has the full layout.
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("compact");
        QTest::newRow("519") << 519 << true;
        QTest::newRow("520") << 520 << false;
    }

    void shortWindowsAreCompact()
    {
        QFETCH(int, height);
        QFETCH(bool, compact);
        show(QSize(640, height));
        // The root takes the view's size a little after the window does, so the derived properties
        // are read once the height has arrived.
        QTRY_COMPARE(root()->height(), qreal(height));
        QCOMPARE(root()->property("compact").toBool(), compact);
        QCOMPARE(root()->property("pad").toInt(), compact ? 16 : 32);
        QCOMPARE(root()->property("asCard").toBool(), false);
    }

    // The step bar's marks made anew while the window changes width: the
    // marks dropped, a turn of the event loop, then the marks anew and a new
    // width before the wizard lays itself out again, in either order. The
    // marks then share the bar's width, at the whole pixels a layout gives.
    void stepMarksShareTheBarWhenMadeAnewBeforeAResize_data()
    {
        QTest::addColumn<bool>("widthFirst");
        QTest::newRow("marks dropped, a turn, a new width, the marks") << true;
        QTest::newRow("marks dropped, a turn, the marks, a new width") << false;
    }
    void stepMarksShareTheBarWhenMadeAnewBeforeAResize()
    {
        QFETCH(bool, widthFirst);
        show(QSize(720, 700));
        auto* bar = qobject_cast<QQuickItem*>(item("wizardSteps"));
        QVERIFY(bar);
        QQuickItem* repeater = nullptr;
        // The repeater sits among the bar's child items beside the marks it makes. Its C++ class
        // is private to Qt Quick, so it is recognised by class name.
        for (QQuickItem* child : bar->childItems())
            if (QByteArray(child->metaObject()->className()) == "QQuickRepeater")
                repeater = child;
        QVERIFY(repeater);
        // Kept so that the same model can be put back after each time the marks are dropped.
        const QVariant marks = repeater->property("model");
        QCOMPARE(marks.toInt(), 6);
        // Gives an empty text when all six marks are in place, otherwise what is wrong with the
        // first bad one. Being a function, it can be asked again while the layout settles.
        const auto fault = [bar]() {
            QList<QQuickItem*> shown;
            for (QQuickItem* child : bar->childItems())
                if (child->isVisible() && QByteArray(child->metaObject()->className()) != "QQuickRepeater")
                    shown << child;
            if (shown.size() != 6)
                return QStringLiteral("%1 marks").arg(shown.size());
            // Six marks with five gaps of 6 pixels between them. A bar 656 wide leaves 104.33 for
            // each mark.
            const qreal share = (bar->width() - 5 * 6) / 6;
            for (int i = 0; i < 6; ++i) {
                // Both edges are rounded, not the width, so widths may differ by a pixel. At 656
                // the second mark runs from 110.33 to 214.67, which gives x 110 and width 105,
                // while the first is 104 wide.
                const qreal left = i * (share + 6);
                const qreal x = qRound(left);
                const qreal width = qRound(left + share) - x;
                if (width <= 0 || shown[i]->x() != x || shown[i]->width() != width)
                    return QStringLiteral("mark %1 at %2, %3 wide, not at %4, %5 wide")
                        .arg(i)
                        .arg(shown[i]->x())
                        .arg(shown[i]->width())
                        .arg(x)
                        .arg(width);
            }
            return QString();
        };
        QTRY_VERIFY2(fault().isEmpty(), qPrintable(fault()));
        for (int i = 1; i <= 50; ++i) {
            // Odd turns go to 1100 and even ones to 720. The window starts at 720, so each turn
            // really changes the width.
            const QSize size(i % 2 == 0 ? 720 : 1100, 700);
            repeater->setProperty("model", 0);
            // One pass of the event loop with no marks, so their removal is dealt with before the
            // new ones come.
            QTest::qWait(0);
            if (widthFirst)
                m_view->resize(size);
            repeater->setProperty("model", marks);
            if (!widthFirst)
                m_view->resize(size);
            // Waits for the new width first; otherwise the check could pass on marks still laid
            // out for the old one.
            QTRY_COMPARE(root()->width(), qreal(size.width()));
            QTRY_VERIFY2(fault().isEmpty(), qPrintable(QStringLiteral("turn %1: %2").arg(i).arg(fault())));
        }
    }

    // The host announces a new configuration; the card shows it without leaving the page.
    void sensorCardFollowsTheAnnouncement()
    {
        show();
        // Goes straight to the sensor page, without passing through Next and what it stores.
        root()->setProperty("currentPage", 2);
        QObject* card = item("sensorResult");
        QVERIFY(card->property("html").toString().contains(QStringLiteral("No sensor configurations yet")));
        const velomira::config::SensorConfiguration strap(velomira::ant::AntSensorType::HEART_RATE, 7,
                                                          velomira::ant::ProductInformation());
        velomira::config::NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(
            velomira::config::NamedSensorConfigurationGroup(
                QStringLiteral("Garage"), {{velomira::ant::AntSensorType::HEART_RATE, strap}},
                velomira::config::MEASURED_POWER));
        // Saving alone does not change the card: its text is renewed when the back-end announces
        // the summary.
        QVERIFY(!card->property("html").toString().contains(QStringLiteral("Garage")));
        m_wizard->refreshSensorSummary();
        QVERIFY(card->property("html").toString().contains(QStringLiteral("Garage")));
        QCOMPARE(page(), 2);
    }

    // Without the shell the wizard gets a window of its own and the call
    // returns at once; however that window closes, onboarding is recorded,
    // the panes are refreshed and the back-end goes.
    void withoutTheShellItRunsInAWindowOfItsOwn_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("close box") << true;
        QTest::newRow("cancel") << false;
    }

    void withoutTheShellItRunsInAWindowOfItsOwn()
    {
        QFETCH(bool, closeBox);
        m_fx.rider->signIn();
        // Starts as true to show that launching sets it back to false while the wizard is open, as
        // checked below.
        m_fx.rider->settings->setOnboardingCompleted(true);
        // The back-end becomes a child of this object, which is how the test gets hold of it.
        QObject owner;
        int refreshed = 0;
        velomira::ridudegui::FirstRunWizardServices services;
        services.settings = m_fx.rider->settings.get();
        services.accountHandler = m_fx.rider->handler.get();
        services.rideEtaEstimator = m_fx.estimator.get();
        services.afterRun = [&refreshed] { ++refreshed; };
        velomira::ridudegui::launchSetupWizard(services, &owner, nullptr);

        QQuickView* window = nullptr;
        // The window is picked out by its title among those on screen; hidden ones are passed
        // over.
        for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->isVisible() && candidate->title() == QStringLiteral("Velomira — First Run Setup"))
                window = qobject_cast<QQuickView*>(candidate);
        }
        QVERIFY(window);
        QCOMPARE(window->minimumSize(), QSize(560, 480));
        QVERIFY(window->rootObject());
        QCOMPARE(window->rootObject()->property("asCard").toBool(), false);
        QVERIFY(!velomira::config::VelomiraSettings().onboardingCompleted());
        auto* backend = owner.findChild<FirstRunWizardBackend*>();
        QVERIFY(backend);
        // Turns null by itself when the back-end is deleted. The deletion may come after the
        // closing call has returned, so the test waits for it at the end.
        const QPointer<FirstRunWizardBackend> alive(backend);
        if (closeBox)
            window->close();
        else
            backend->cancelWizard();
        QVERIFY(velomira::config::VelomiraSettings().onboardingCompleted());
        // Exactly once for either way of closing, so ending the run and the window's closing must
        // not each call it.
        QCOMPARE(refreshed, 1);
        QTRY_VERIFY(!alive);
    }

    // The window of its own is mapped before its first frame is drawn: until
    // then it is fully see-through (what lies behind it is not shown through
    // an empty window), cleared in the sheet's colour, and seen once drawn.
    void itsOwnWindowIsUnseenUntilItsFirstFrame()
    {
        m_fx.rider->signIn();
        QObject owner;
        velomira::ridudegui::FirstRunWizardServices services;
        services.settings = m_fx.rider->settings.get();
        services.accountHandler = m_fx.rider->handler.get();
        services.rideEtaEstimator = m_fx.estimator.get();
        velomira::ridudegui::launchSetupWizard(services, &owner, nullptr);

        QQuickView* window = nullptr;
        for (QWindow* candidate : QGuiApplication::topLevelWindows())
            if (candidate->isVisible() && candidate->title() == QStringLiteral("Velomira — First Run Setup"))
                window = qobject_cast<QQuickView*>(candidate);
        QVERIFY(window);
        // No event has been handled since the launch, so no frame has been drawn yet and the
        // window must still be fully transparent.
        QCOMPARE(window->opacity(), 0.0);
        QCOMPARE(window->color(), QGuiApplication::palette().color(QPalette::Window));
        // frameSwapped comes after a frame has been shown. The opacity may follow a moment later,
        // so it is retried.
        QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
        QVERIFY(drawn.wait());
        QTRY_COMPARE(window->opacity(), 1.0);
        auto* backend = owner.findChild<FirstRunWizardBackend*>();
        QVERIFY(backend);
        // Ends the run, so the window does not stay on screen into the next test. No afterRun was
        // given, so ending must work without one.
        backend->cancelWizard();
    }

    // A page's request opens its dialog only after the asking call has
    // returned; once the dialog is done the page's card is announced again.
    void pageRequestsRunTheirDialogThenRefreshTheCard()
    {
        m_fx.rider->signIn();
        QObject owner;
        QStringList dialogs;
        velomira::ridudegui::FirstRunWizardServices services;
        services.settings = m_fx.rider->settings.get();
        services.accountHandler = m_fx.rider->handler.get();
        services.rideEtaEstimator = m_fx.estimator.get();
        services.configureSensors = [&dialogs] { dialogs.append(QStringLiteral("sensors")); };
        services.runNetworkTest = [&dialogs] { dialogs.append(QStringLiteral("video test")); };
        velomira::ridudegui::launchSetupWizard(services, &owner, nullptr);
        auto* backend = owner.findChild<FirstRunWizardBackend*>();
        QVERIFY(backend);
        QSignalSpy sensorCard(backend, &FirstRunWizardBackend::sensorSummaryChanged);
        QSignalSpy networkCard(backend, &FirstRunWizardBackend::networkSummaryChanged);
        backend->requestConfigureSensors();
        backend->requestRunNetworkTest();
        // Both requests have returned and no dialog has run: they wait for the event loop, and
        // then run in the order they were asked for.
        QVERIFY(dialogs.isEmpty());
        QTRY_COMPARE(dialogs, (QStringList{QStringLiteral("sensors"), QStringLiteral("video test")}));
        // Counted without a further wait, so each card must be announced right after its own
        // dialog, and just once.
        QCOMPARE(sensorCard.size(), 1);
        QCOMPARE(networkCard.size(), 1);
        backend->cancelWizard();
    }

public slots:
    // Kept out of the private slots, because Qt Test would run it there as a test of its own.
    void noteStoredOnPageChange()
    {
        if (m_storedOnPageChange)
            m_storedOnPageChange->append(riderProfileStored());
    }

private:
    // Null except while the page-walking test is running, so page changes in other tests are not
    // noted.
    QList<bool>* m_storedOnPageChange = nullptr;
};

QTEST_MAIN(TestFirstRunWizardScreen)
#include "tst_firstrunwizardscreen.moc"
