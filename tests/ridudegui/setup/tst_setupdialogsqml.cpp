/*
 * Loads the set-up dialogs' QML over their back-ends and fails on a QML warning, then walks the
 * keyboard focus through the dialogs shown as cards, at two window sizes. Both tests take their
 * rows from addDialogRows, which stores functions that make the back-ends. QtTest builds the rows
 * before init runs, so these functions are called in the test bodies, once the settings and the
 * rider's accounts exist. The message handler gathers warnings in one global list, which init
 * empties and both tests compare with an empty one. What the back-ends work on has to outlive
 * them, and they have to outlive the view, which sets the order in cleanup.
 */
#include "ant/continuousscanningantcentraldispatch.h"
#include "config/velomirasettings.h"
#include "importer/rideetaestimator.h"
#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/setup/addsensorconfigdialogbackend.h"
#include "ridudegui/setup/blescandialogbackend.h"
#include "ridudegui/setup/downloadtestdialogbackend.h"
#include "ridudegui/setup/firstrunwizardbackend.h"
#include "ridudegui/setup/logindialogbackend.h"
#include "ridudegui/setup/termsandconditionsdialogbackend.h"
#include "tests/ridudegui/settings/riderfixture.h"
#include "tests/ridudegui/tabwalk.h"
#include "tests/support/ant/fakeantstick.h"
#include "tests/support/ble/fakeperipheral.h"
#include "tests/support/testenvironment.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <functional>
#include <memory>

using namespace velomira::ridudegui;

namespace {

// Global because a Qt message handler is a plain function pointer and can carry no state of its
// own.
QStringList g_qmlWarnings;

// Stands in for the handler that was there before and passes nothing on to it, so messages it does
// not keep are dropped while it is installed.
void collectQmlWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // A warning counts when its text names a qrc: address, as QML errors from compiled-in files
    // do. One from the window system, with no such address, does not fail the test.
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:")))
        g_qmlWarnings.append(message);
}

// Makes a dialog's back-end, owned by the given object.
using BackendMaker = std::function<QObject*(QObject* owner)>;

} // namespace
// Lets QTest carry the maker in a data column. The macro specialises a template of Qt's global
// namespace, so it has to stand outside the anonymous one.
Q_DECLARE_METATYPE(BackendMaker)

// The set-up dialogs' QML over their real back-ends, published as their hosts
// publish them: each dialog reads only what its back-end has (a property it
// lacks would be read as undefined and warned about).
class TestSetupDialogsQml : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_environment;
    // Made afresh by init for every row. The rows keep the address of this pointer and of
    // m_accounts, not of the objects, which do not exist yet when the rows are built.
    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    std::unique_ptr<velomira::test::RiderFixture> m_accounts;
    velomira::ble::test::FakeBleEnvironment m_ble;
    // Lives as long as the test object, so a row may hold its address directly.
    const velomira::config::FullUserProfile m_rider;
    // Parent handed to everything a maker creates. Resetting it is what ends the back-ends.
    std::unique_ptr<QObject> m_owner;
    std::unique_ptr<QQuickView> m_view;
    QtMessageHandler m_previousHandler = nullptr;

private slots:
    void init()
    {
        g_qmlWarnings.clear();
        m_previousHandler = qInstallMessageHandler(collectQmlWarnings);
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
        m_accounts = std::make_unique<velomira::test::RiderFixture>();
        m_owner = std::make_unique<QObject>();
    }

    // Runs after a failed check too. The view goes first, since its bindings read the back-ends;
    // then their owner, then the accounts and settings they were given. The handler is put back
    // last, so a QML warning during the teardown still goes to the list.
    void cleanup()
    {
        m_view.reset();
        m_owner.reset();
        m_accounts.reset();
        m_settings.reset();
        qInstallMessageHandler(m_previousHandler);
    }

    void everyDialogLoadsWithoutAWarning_data() { addDialogRows(true); }

    void everyDialogLoadsWithoutAWarning()
    {
        QFETCH(QString, file);
        QFETCH(QString, backendName);
        QFETCH(QVariantMap, properties);
        QFETCH(BackendMaker, makeBackend);
        m_view = std::make_unique<QQuickView>();
        prepareQmlEngine(*m_view->engine());
        // The back-end goes in with the initial properties, ahead of setSource, so the first
        // evaluation of the bindings already finds it. Set afterwards, it would be missing then
        // and cause the very warnings the test looks for.
        properties.insert(backendName, QVariant::fromValue(makeBackend(m_owner.get())));
        m_view->setInitialProperties(properties);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(700, 800);
        m_view->setSource(QUrl(qmlFileUrl(file)));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Compared after the window is exposed, so that warnings raised while it is first shown
        // count as well as those from loading.
        QCOMPARE(g_qmlWarnings, QStringList());
    }

    // Each dialog as the shell shows it, a card in a window of a rider's
    // size: its first box takes what the rider types at once, and Tab goes
    // through every control in sight with its ring, leaving every box.
    void tabGoesThroughEveryDialog_data() { addDialogRows(false); }

    void tabGoesThroughEveryDialog()
    {
        QFETCH(QString, file);
        QFETCH(QString, backendName);
        QFETCH(QVariantMap, properties);
        QFETCH(BackendMaker, makeBackend);
        QFETCH(QString, firstStop);
        for (const QSize window : {QSize(1280, 720), QSize(1600, 1000)}) {
            // Replacing the pointer destroys the view of the size before. That view's back-end
            // stays alive under m_owner until cleanup, so for a moment two back-ends of one kind
            // exist.
            m_view = std::make_unique<QQuickView>();
            prepareQmlEngine(*m_view->engine());
            // A copy, because the fetched properties serve both sizes and each needs its own
            // back-end.
            QVariantMap given = properties;
            given.insert(backendName, QVariant::fromValue(makeBackend(m_owner.get())));
            m_view->setInitialProperties(given);
            m_view->setResizeMode(QQuickView::SizeRootObjectToView);
            m_view->resize(window);
            m_view->setSource(QUrl(qmlFileUrl(file)));
            QCOMPARE(m_view->status(), QQuickView::Ready);
            QQuickItem* root = m_view->rootObject();
            m_view->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
            // A drawn frame has its layouts polished: the card's height is its body's.
            m_view->grabWindow();
            // The shell's card: no larger than the overlay leaves room for.
            const QRectF card = overlayGeometry(OverlaySizing::Bounded, QSizeF(window),
                                                QSizeF(root->implicitWidth(), root->implicitHeight()), root->size());
            // The view opened at the full window size to let the root report its implicit size;
            // now it shrinks to the card. The root follows the view, but a resize may arrive later
            // through the event loop, hence the retrying comparison.
            m_view->resize(card.size().toSize());
            QTRY_COMPARE(root->size(), card.size());
            // As the shell mounts it.
            root->forceActiveFocus();
            const QString size = QStringLiteral(" at %1x%2").arg(window.width()).arg(window.height());
            QQuickItem* first = m_view->activeFocusItem();
            QVERIFY2(first && first->objectName() == firstStop, qPrintable(velomira::test::tabStopName(first) + size));
            if (firstStop == QLatin1String("nameField")) {
                // Each letter is sent as text with an unknown key code, so the capital and the
                // space need no key mapping. It goes to the window and not to the field: the text
                // arrives only if the field really has the focus.
                for (const QChar letter : QStringLiteral("Spin bike"))
                    QTest::sendKeyEvent(QTest::KeyAction::Click, m_view.get(), Qt::Key_unknown, letter, Qt::NoModifier);
                QCOMPARE(first->property("text").toString(), QStringLiteral("Spin bike"));
            }
            const velomira::test::TabWalk walk = velomira::test::walkTabStops(m_view.get(), root);
            QVERIFY2(walk.faults.isEmpty(), qPrintable(walk.faults.join(QLatin1Char('\n')) + size));
            // A walk without faults could still have missed the control the dialog opened on, so
            // that one is looked for by itself.
            QVERIFY(walk.stops.contains(first));
        }
        QCOMPARE(g_qmlWarnings, QStringList());
    }

private:
    // The dialogs over their real back-ends, and the control each opens on;
    // the first-run wizard, a window of its own and no card, with them or not.
    void addDialogRows(bool withWizard)
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("backendName");
        // The root's other properties, besides its back-end.
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<BackendMaker>("makeBackend");
        QTest::addColumn<QString>("firstStop");
        // Captured as a pointer to the unique_ptr, which is still null here. In the makers,
        // **settings first reaches the unique_ptr and then the object init put in it; capturing
        // the object now would leave the row with nothing.
        auto* settings = &m_settings;
        QTest::newRow("terms") << QStringLiteral("TermsAndConditionsDialog.qml") << QStringLiteral("tac")
                               << QVariantMap() << BackendMaker([](QObject* owner) -> QObject* {
                                      return new TermsAndConditionsDialogBackend(owner);
                                  })
                               << QStringLiteral("agreeBox");
        QTest::newRow("video test") << QStringLiteral("DownloadTestDialog.qml") << QStringLiteral("downloadTest")
                                    << QVariantMap() << BackendMaker([settings](QObject* owner) -> QObject* {
                                           return new DownloadTestDialogBackend(**settings, {}, owner);
                                       })
                                    << QStringLiteral("startButton");
        auto* ble = &m_ble;
        QTest::newRow("Bluetooth test") << QStringLiteral("BleScanDialog.qml") << QStringLiteral("bleScan")
                                        << QVariantMap() << BackendMaker([ble](QObject* owner) -> QObject* {
                                               return new BleScanDialogBackend(owner, ble->context());
                                           })
                                        << QStringLiteral("modeChoice");
        const auto* rider = &m_rider;
        QTest::newRow("sensor configuration")
            << QStringLiteral("AddSensorConfigDialog.qml") << QStringLiteral("addSensorConfig")
            << QVariantMap{{QStringLiteral("addSensorConfigTitle"), QStringLiteral("Edit Sensor Configuration")}}
            << BackendMaker([settings, ble, rider](QObject* owner) -> QObject* {
                   auto* dispatch = new velomira::ant::ContinuousScanningAntCentralDispatch(
                       **settings, std::make_shared<velomira::ant::test::FakeAntStick>(), owner);
                   // Initialized before the back-end receives it, so the dialog starts over a
                   // running dispatch with a fake stick behind it.
                   dispatch->initialize();
                   return new AddSensorConfigDialogBackend(dispatch, *rider, {}, owner, ble->context());
               })
            << QStringLiteral("nameField");
        auto* accounts = &m_accounts;
        QTest::newRow("sign-in") << QStringLiteral("LoginDialog.qml") << QStringLiteral("loginDialog") << QVariantMap()
                                 << BackendMaker([accounts](QObject* owner) -> QObject* {
                                        return new LoginDialogBackend((*accounts)->handler.get(), owner);
                                    })
                                 << QStringLiteral("googleButton");
        // The focus test stops here, so the wizard's empty firstStop is never compared with a
        // control: the loading test does not fetch that column.
        if (!withWizard)
            return;
        QTest::newRow("first-run wizard")
            << QStringLiteral("FirstRunWizard.qml") << QStringLiteral("wizard") << QVariantMap()
            << BackendMaker([accounts](QObject* owner) -> QObject* {
                   auto& rider = **accounts;
                   // Refers to the fixture itself, and the estimator's function keeps using it
                   // after the maker returns. That holds because cleanup resets m_owner before
                   // m_accounts.
                   auto* estimator =
                       new velomira::util::RideEtaEstimator([&rider] { return rider.handler->userProfile(); }, owner);
                   return new FirstRunWizardBackend(*rider.settings, *rider.handler, *estimator, owner);
               })
            << QString();
    }
};

// The test class is declared in this source file and not in a header, so its moc output has to be
// included below.
QTEST_MAIN(TestSetupDialogsQml)
#include "tst_setupdialogsqml.moc"
