/*
 * Checks the dialogs that run modally inside the shell, and the functions that size and place
 * cards and dialog windows. The modal cases share one path: a ShellFixture provides the overlay,
 * and runModalInShell mounts a card there and waits until it is closed, so whatever closes it has
 * to be arranged beforehand or from the hook or wire callback. The call returns whether the dialog
 * was shown, not how it was answered. ShellOverlayHost is a single shared instance, and its count
 * of open dialogs has to be back at zero once they have closed. The geometry cases compare fixed
 * numbers.
 */
#include "shellfixture.h"

#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/controls/topleveldialog.h"
#include "tests/support/knownfault.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

using namespace velomira::ridudegui;

namespace {

// A card that can be created without initial properties and does not accept a backend property;
// one case below uses the latter to make creation fail.
const QString kPlainCard = QStringLiteral("qrc:/shellfixture/PlainCard.qml");

const QVariantMap noProperties;
// The message dialog's root as a card with no box behind it.
const QVariantMap withoutMessageBox{{QStringLiteral("msgbox"), QVariant::fromValue<QObject*>(nullptr)}};
// The setup dialogs' roots with no back-end behind them.
const QVariant noBackend = QVariant::fromValue<QObject*>(nullptr);
// The property is given, though the pointer in it is null. Leaving it out makes creation fail, as
// the cases without a back-end expect, whereas a null back-end still lets the dialog be created.
const QVariantMap withoutWizard{{QStringLiteral("wizard"), noBackend}};
// Pairs each file with the properties its root is created with. The Tab test runs every entry
// twice, over the shell and over the wizard.
const QList<std::pair<const char*, QVariantMap>> setupDialogs{
    {"AddSensorConfigDialog.qml",
     {{QStringLiteral("addSensorConfig"), noBackend}, {QStringLiteral("addSensorConfigTitle"), QString()}}},
    {"BleScanDialog.qml", {{QStringLiteral("bleScan"), noBackend}}},
    {"DownloadTestDialog.qml", {{QStringLiteral("downloadTest"), noBackend}}},
    {"LoginDialog.qml", {{QStringLiteral("loginDialog"), noBackend}}},
    {"MessageDialog.qml", withoutMessageBox}};
// Connects nothing, so a dialog opened with it stays until something else closes it.
auto noWire = [](QObject*, const ShellOverlayHost::CloseFunction&) {};

} // namespace

class TstModalDialogs : public QObject
{
    Q_OBJECT

private slots:
    void sizing_data()
    {
        // Cast to OverlaySizing in the test, so the numbers depend on the order of its values: 0
        // fills, 1 uses the implicit size, 2 is bounded.
        QTest::addColumn<int>("sizing");
        QTest::addColumn<QSizeF>("overlay");
        QTest::addColumn<QSizeF>("implicit");
        QTest::addColumn<QSizeF>("current");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("fill") << 0 << QSizeF(1000, 700) << QSizeF(300, 200) << QSizeF() << QRectF(0, 0, 1000, 700);
        // Centring keeps fractions: (1000 - 460) / 2 = 270 and (700 - 201) / 2 = 249.5.
        QTest::newRow("implicit centred") << 1 << QSizeF(1000, 700) << QSizeF(460, 201) << QSizeF()
                                          << QRectF(270, 249.5, 460, 201);
        // Width and height fall back separately: the implicit width 0 gives way to the current 50,
        // while the implicit height 100 is used and the current 60 ignored.
        QTest::newRow("implicit falls back to current") << 1 << QSizeF(1000, 700) << QSizeF(0, 100)
                                                        << QSizeF(50, 60) << QRectF(475, 300, 50, 100);
        // A card larger than the overlay hangs over evenly on both sides: (300 - 460) / 2 = -80.
        QTest::newRow("implicit not capped") << 1 << QSizeF(300, 200) << QSizeF(460, 300) << QSizeF()
                                             << QRectF(-80, -50, 460, 300);
        // With no implicit size the card is 560 x 640, which fits within the overlay less 48 in
        // each direction, 952 x 652.
        QTest::newRow("bounded default 1000x700") << 2 << QSizeF(1000, 700) << QSizeF() << QSizeF()
                                                  << QRectF(220, 30, 560, 640);
        // Here the overlay limits the card: 500 - 48 = 452 and 400 - 48 = 352, which leaves 24 on
        // each side.
        QTest::newRow("bounded default 500x400") << 2 << QSizeF(500, 400) << QSizeF() << QSizeF()
                                                 << QRectF(24, 24, 452, 352);
        // 200 - 48 would be 152, but the limit does not go below 200, so the card covers the
        // overlay exactly.
        QTest::newRow("bounded default 200x200") << 2 << QSizeF(200, 200) << QSizeF() << QSizeF()
                                                 << QRectF(0, 0, 200, 200);
        // The lower bound of 200 holds even in an overlay of 100, so the card starts at (100 -
        // 200) / 2 = -50.
        QTest::newRow("bounded tiny overlay") << 2 << QSizeF(100, 100) << QSizeF() << QSizeF()
                                              << QRectF(-50, -50, 200, 200);
        // The 200 bounds the limit, not the card itself: an implicit height of 100 is kept.
        QTest::newRow("bounded implicit smaller") << 2 << QSizeF(1000, 700) << QSizeF(300, 100) << QSizeF()
                                                  << QRectF(350, 300, 300, 100);
    }

    void sizing()
    {
        QFETCH(int, sizing);
        QFETCH(QSizeF, overlay);
        QFETCH(QSizeF, implicit);
        QFETCH(QSizeF, current);
        QFETCH(QRectF, expected);
        QCOMPARE(overlayGeometry(OverlaySizing(sizing), overlay, implicit, current), expected);
    }

    void nothingShownWithoutShell()
    {
        // The host outlives each test, so a registration left from before is cleared first.
        // Without a shell the call has to return false at once, since there is no dialog whose
        // closing could end a wait.
        ShellOverlayHost::instance().registerShell(nullptr, nullptr);
        QVERIFY(!runModalInShell(kPlainCard, OverlaySizing::Implicit, noProperties, noWire));
        QVERIFY(!ShellOverlayHost::instance().closeTopModal());
        QVERIFY(!ShellOverlayHost::instance().rideOnScreen());
    }

    void nothingShownAfterShellDestroyed()
    {
        {
            ShellFixture shell;
            // The host is given the engine and the overlay explicitly, and then the view that owns
            // them is destroyed. It has to notice that they are gone and refuse, not mount a card
            // in them.
            ShellOverlayHost::instance().registerShell(shell.view->engine(), shell.overlay);
            shell.view.reset();
        }
        QVERIFY(!runModalInShell(kPlainCard, OverlaySizing::Implicit, noProperties, noWire));
    }

    void badQmlLeavesNothing_data()
    {
        // The warnings tell three failures apart: the file does not load, its root is not an item,
        // or the root cannot be created with the properties given. Creation fails both for a
        // required property left out and for one the root does not have.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("withBackend");
        QTest::addColumn<QString>("warning");
        const QString backed = QStringLiteral("qrc:/shellfixture/BackedCard.qml");
        QTest::newRow("broken") << "qrc:/shellfixture/Broken.qml" << false << "runModalInShell: failed to load";
        QTest::newRow("missing") << "qrc:/shellfixture/Missing.qml" << false << "runModalInShell: failed to load";
        QTest::newRow("not an item") << "qrc:/shellfixture/NotAnItem.qml" << false << "runModalInShell: root of";
        QTest::newRow("back-end not given") << backed << false << "runModalInShell: failed to create";
        QTest::newRow("back-end the root does not take") << kPlainCard << true << "runModalInShell: failed to create";
        for (const char* file : {"AddSensorConfigDialog.qml", "BleScanDialog.qml", "FirstRunWizard.qml",
                                 "LoginDialog.qml", "TermsAndConditionsDialog.qml"}) {
            QTest::addRow("%s without its back-end", file)
                << qmlFileUrl(QString::fromLatin1(file)) << false << "runModalInShell: failed to create";
        }
    }

    void badQmlLeavesNothing()
    {
        QFETCH(QString, url);
        QFETCH(bool, withBackend);
        QFETCH(QString, warning);
        ShellFixture shell;
        QObject backend;
        const QVariantMap properties =
            withBackend ? QVariantMap{{"backend", QVariant::fromValue(&backend)}} : noProperties;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + QRegularExpression::escape(warning)));
        QVERIFY(!runModalInShell(url, OverlaySizing::Implicit, properties, noWire));
        // A failed attempt must leave neither an item in the overlay nor an entry in the host's
        // count, or the next dialog would be taken for a nested one.
        QVERIFY(shell.overlay->childItems().isEmpty());
        QCOMPARE(ShellOverlayHost::instance().openDialogCount(), 0);
    }

    // The wire callback calls close while runModalInShell is still on its way to waiting. The call
    // has to see that and return, because a wait begun afterwards would have nothing left to end
    // it. The result is still true, since the dialog was shown.
    void wireThatClosesAtOnceReturnsWithoutWaiting()
    {
        ShellFixture shell;
        QObject backend;
        bool mounted = false;
        const bool shown = runModalInShell(
            "qrc:/shellfixture/BackedCard.qml", OverlaySizing::Implicit,
            QVariantMap{{"backend", QVariant::fromValue(&backend)}},
            [&](QObject* context, const ShellOverlayHost::CloseFunction& close) {
                // By now the card is in the overlay and its back-end is set, so a wire callback
                // can rely on both.
                mounted =
                    context && shell.overlay->childItems().size() == 1
                    && shell.overlay->childItems().constFirst()->property("backend").value<QObject*>() == &backend;
                close();
            });
        QVERIFY(shown);
        QVERIFY(mounted);
        QVERIFY(shell.overlay->childItems().isEmpty());
        QCOMPARE(ShellOverlayHost::instance().openDialogCount(), 0);
    }

    void cardFollowsOverlaySize()
    {
        ShellFixture shell;
        QList<QRectF> seen;
        ShellOverlayHost::instance().setMountedHook([&](QQuickItem* root, const ShellOverlayHost::CloseFunction& close) {
            seen << QRectF(root->position(), root->size());
            shell.view->resize(500, 400);
            // The resize reaches the overlay through events, so the test waits for the new width
            // before it reads the card's geometry again.
            QTRY_COMPARE(shell.overlay->width(), 500.0);
            seen << QRectF(root->position(), root->size());
            close();
        });
        QVERIFY(runModalInShell("qrc:/shellfixture/Blank.qml", OverlaySizing::Bounded, noProperties, noWire));
        // In the 800 x 600 shell the width is the default 560 and the height is limited to 600 -
        // 48 = 552; at 500 x 400 both are limited. value() gives an empty rectangle for an entry
        // the hook never added, so the comparison fails and nothing is read past the list's end.
        QCOMPARE(seen.value(0), QRectF(120, 24, 560, 552));
        QCOMPARE(seen.value(1), QRectF(24, 24, 452, 352));
    }

    void escapeClosesTheCardNotTheShell_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("card without key handling") << kPlainCard << noProperties;
        QTest::newRow("message dialog without a model") << qmlFileUrl("MessageDialog.qml") << withoutMessageBox;
    }

    void escapeClosesTheCardNotTheShell()
    {
        QFETCH(QString, url);
        QFETCH(QVariantMap, properties);
        ShellFixture shell;
        ShellOverlayHost::instance().setMountedHook([&](QQuickItem* root, const ShellOverlayHost::CloseFunction&) {
            QVERIFY(root->hasActiveFocus());
            // Pressed from the event loop, after the hook has returned. Nothing else closes the
            // card here, so runModalInShell returns only if Escape does.
            QTimer::singleShot(0, shell.view.get(), [&] { QTest::keyClick(shell.view.get(), Qt::Key_Escape); });
        });
        QVERIFY(runModalInShell(url, OverlaySizing::Implicit, properties, noWire));
        QVERIFY(!shell.shortcutFired());
        QVERIFY(shell.view->isVisible());
        // Focus is back where it was, and Escape belongs to the shell again.
        QVERIFY(shell.editor->hasActiveFocus());
        QTest::keyClick(shell.view.get(), Qt::Key_Escape);
        QVERIFY(shell.shortcutFired());
    }

    // Tab and Shift+Tab go round the dialog on top: over the shell or over the
    // wizard, the focus never reaches what lies behind, where Return would
    // press a button the rider cannot see is focused.
    void tabStaysInTheTopDialog_data()
    {
        // The dialog opened first, beneath the tested one. Empty means that the tested dialog lies
        // directly over the shell.
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QVariantMap>("properties");
        const QString wizard = qmlFileUrl(QStringLiteral("FirstRunWizard.qml"));
        QTest::newRow("wizard over the shell") << QString() << wizard << withoutWizard;
        for (const auto& [file, properties] : setupDialogs) {
            const QString url = qmlFileUrl(QString::fromLatin1(file));
            QTest::addRow("%s over the shell", file) << QString() << url << properties;
            QTest::addRow("%s over the wizard", file) << wizard << url << properties;
        }
    }

    void tabStaysInTheTopDialog()
    {
        if (!velomira::ridudegui::builtWithQtPrivateParts())
            VELOMIRA_KNOWN_FAULT("Tab leaves the dialog on top: the tab fence is Qt's private item's "
                                 "(VELOMIRA_QT_PRIVATE is off)");
        QFETCH(QString, under);
        QFETCH(QString, dialog);
        QFETCH(QVariantMap, properties);
        ShellFixture shell;
        QQuickWindow* window = shell.view.get();
        QStringList strays;
        int reached = 0;
        ShellOverlayHost::instance().setMountedHook(
            [&](QQuickItem* root, const ShellOverlayHost::CloseFunction& close) {
                // The hook runs for both dialogs. With one underneath, a count of 1 means the
                // wizard has just been mounted, so the tested dialog is opened over it; at the
                // second mount the count is 2 and the Tab presses below begin.
                if (!under.isEmpty() && ShellOverlayHost::instance().openDialogCount() == 1) {
                    QTimer::singleShot(0, [&, close] {
                        // The wizard closes whatever the dialog over it does, or the test would wait on it.
                        const bool shown = runModalInShell(dialog, OverlaySizing::Bounded, properties, noWire);
                        close();
                        QVERIFY(shown);
                    });
                    return;
                }
                // root and close are copied because they are parameters of a hook call that has
                // returned when the timer fires. The captured references are to locals of the test
                // function, which is still waiting in runModalInShell.
                QTimer::singleShot(0, [&, root, close] {
                    QSet<QQuickItem*> seen;
                    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
                        // Round the whole chain twice, so that every way out is tried.
                        for (int press = 0; press < 80; ++press) {
                            // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, so the
                            // backward round sends that key.
                            QTest::keyClick(window, modifiers ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
                            QQuickItem* focused = window->activeFocusItem();
                            // The root itself may hold the focus. No focused item at all counts as
                            // a stray too, since the next key would then reach no control of the
                            // dialog.
                            if (!focused || (focused != root && !root->isAncestorOf(focused)))
                                strays << QStringLiteral("%1 after %2 presses")
                                              .arg(focused ? QString::fromLatin1(focused->metaObject()->className())
                                                                 + QLatin1Char(' ') + focused->objectName()
                                                           : QStringLiteral("nothing"))
                                              .arg(press + 1);
                            else
                                seen.insert(focused);
                        }
                    }
                    // Counts distinct items over both directions, so a focus that stays on one
                    // item all the time gives 1.
                    reached = int(seen.size());
                    close();
                });
            });
        // With a dialog underneath, this call opens the wizard and the hook opens the tested
        // dialog in a nested call; otherwise it opens the tested one itself.
        QVERIFY(runModalInShell(under.isEmpty() ? dialog : under, OverlaySizing::Bounded,
                                under.isEmpty() ? properties : withoutWizard, noWire));
        QVERIFY2(strays.isEmpty(), qPrintable(strays.mid(0, 3).join(QStringLiteral("; "))));
        // The dialog's own controls took the focus.
        QVERIFY(reached >= 1);
    }

    // The second runModalInShell is called from a timer while the first still waits, so the waits
    // are nested and the inner one has to end first. The depths come out as 1 at the first mount,
    // 2 at the second, and 1 again when the inner call has returned.
    void nestedDialogsCloseNewestFirst()
    {
        ShellFixture shell;
        QList<int> depths;
        int mounts = 0;
        ShellOverlayHost::instance().setMountedHook([&](QQuickItem*, const ShellOverlayHost::CloseFunction&) {
            ++mounts;
            depths << ShellOverlayHost::instance().openDialogCount();
            if (mounts == 1) {
                QTimer::singleShot(0, [&] {
                    QVERIFY(runModalInShell(kPlainCard, OverlaySizing::Implicit, noProperties, noWire));
                    // The older dialog is still open after the newer one closed.
                    depths << ShellOverlayHost::instance().openDialogCount();
                    QVERIFY(ShellOverlayHost::instance().closeTopModal());
                });
            } else {
                QTimer::singleShot(0, [] { QVERIFY(ShellOverlayHost::instance().closeTopModal()); });
            }
        });
        QVERIFY(runModalInShell(kPlainCard, OverlaySizing::Implicit, noProperties, noWire));
        QCOMPARE(depths, (QList<int>{1, 2, 1}));
        QCOMPARE(ShellOverlayHost::instance().openDialogCount(), 0);
        // With no dialog open there is nothing to close, which the host reports as false.
        QVERIFY(!ShellOverlayHost::instance().closeTopModal());
    }

    void shellDestroyedWhileOpenEndsTheWait()
    {
        ShellFixture shell;
        ShellOverlayHost::instance().setMountedHook([&](QQuickItem*, const ShellOverlayHost::CloseFunction&) {
            // Destroys the window from inside the wait. The card goes with it, and that has to end
            // the wait, as nobody is left to close it. The first call still returns true because
            // its dialog was shown; the next returns false for want of a shell.
            QTimer::singleShot(0, [&] { shell.view.reset(); });
        });
        QVERIFY(runModalInShell(kPlainCard, OverlaySizing::Implicit, noProperties, noWire));
        QCOMPARE(ShellOverlayHost::instance().openDialogCount(), 0);
        QVERIFY(!runModalInShell(kPlainCard, OverlaySizing::Implicit, noProperties, noWire));
    }

    void focusNotRestoredToDestroyedItem()
    {
        ShellFixture shell;
        ShellOverlayHost::instance().setMountedHook([&](QQuickItem*, const ShellOverlayHost::CloseFunction& close) {
            // The editor is the item the focus would go back to. Deleting it while the card is up
            // makes the host cope with its disappearance when it closes; the fixture's pointer is
            // cleared because the item is gone.
            delete shell.editor;
            shell.editor = nullptr;
            close();
        });
        QVERIFY(runModalInShell(kPlainCard, OverlaySizing::Implicit, noProperties, noWire));
    }

    // Either property alone is enough to count as a ride. The invalid QVariants in the last row
    // leave both unset on the view, which has to read as no ride.
    void rideOnScreen_data()
    {
        QTest::addColumn<QVariant>("rideActive");
        QTest::addColumn<QVariant>("queueAdvancing");
        QTest::addColumn<bool>("expected");
        QTest::newRow("neither") << QVariant(false) << QVariant(false) << false;
        QTest::newRow("ride") << QVariant(true) << QVariant(false) << true;
        QTest::newRow("queue") << QVariant(false) << QVariant(true) << true;
        QTest::newRow("unset") << QVariant() << QVariant() << false;
    }

    void rideOnScreen()
    {
        QFETCH(QVariant, rideActive);
        QFETCH(QVariant, queueAdvancing);
        QFETCH(bool, expected);
        ShellFixture shell;
        shell.view->setProperty("rideActive", rideActive);
        shell.view->setProperty("queueAdvancing", queueAdvancing);
        QCOMPARE(ShellOverlayHost::instance().rideOnScreen(), expected);
    }

    void dialogPosition_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("clamp");
        QTest::addColumn<QPoint>("expected");
        const QRect hd(0, 0, 1920, 1080);
        // QRect's right edge is left + width - 1, so its centre here is (959, 539), which gives
        // 959 - 150 = 809 and 539 - 100 = 439.
        QTest::newRow("centred") << hd << QSize(300, 200) << true << QPoint(809, 439);
        QTest::newRow("larger than the screen") << hd << QSize(3000, 2000) << true << QPoint(0, 0);
        // Across, 2559 - 200 = 2359. Down, 526 - 600 = -74 lies above the area, so the top is held
        // at 30 and the excess runs off the bottom.
        QTest::newRow("second screen, too tall") << QRect(1920, 30, 1280, 994) << QSize(400, 1200) << true
                                                 << QPoint(2359, 30);
        // The same area as the first row, unclamped: 959 - 1500 = -541 and 539 - 1000 = -461.
        QTest::newRow("no screen, not clamped") << QRect(QPoint(0, 0), QPoint(1919, 1079)) << QSize(3000, 2000)
                                                << false << QPoint(-541, -461);
    }

    void dialogPosition()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, size);
        QFETCH(bool, clamp);
        QFETCH(QPoint, expected);
        QCOMPARE(dialogWindowPosition(area, size, clamp), expected);
    }

    void placeDialogWindowCentresOnTheLargestWindowsScreen()
    {
        QWindow other;
        other.resize(400, 300);
        other.show();
        QWindow dialog;
        // No parent is given, so the screen is taken from the other window. The expected position
        // comes from dialogWindowPosition, whose own numbers are checked above; what matters here
        // is the screen, the size, and that the dialog is shown without a transient parent.
        velomira::ridudegui::placeDialogWindow(&dialog, nullptr, 300, 200);
        const QRect area = other.screen()->availableGeometry();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.size(), QSize(300, 200));
        QCOMPARE(dialog.position(), dialogWindowPosition(area, QSize(300, 200), true));
        QCOMPARE(dialog.transientParent(), nullptr);
    }

    void rectVisibility_data()
    {
        QTest::addColumn<QRect>("relative");
        QTest::addColumn<bool>("expected");
        // Rectangles given relative to the screen's bottom-right corner.
        QTest::newRow("119 x 500 overlap") << QRect(-119, -500, 400, 900) << false;
        // The smallest overlap that counts is 120 wide and 60 high, and both are needed: 119 x 500
        // fails on its width, 120 x 59 on its height.
        QTest::newRow("120 x 60 overlap") << QRect(-120, -60, 400, 400) << true;
        QTest::newRow("120 x 59 overlap") << QRect(-120, -59, 400, 400) << false;
        QTest::newRow("off screen") << QRect(100, 100, 400, 400) << false;
    }

    void rectVisibility()
    {
        QFETCH(QRect, relative);
        QFETCH(bool, expected);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // right() and bottom() are the last pixels inside the area, so adding 1 gives the corner
        // just outside it. A rectangle starting at (-120, -60) from there overlaps by exactly 120
        // x 60.
        const QRect rect = relative.translated(area.right() + 1, area.bottom() + 1);
        QCOMPARE(isRectVisibleOnAnyScreen(rect), expected);
        QVERIFY(isRectVisibleOnAnyScreen(area));
    }

    void savedGeometryIsFittedToItsScreen_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("fitted");
        // Relative to the screen's available area, whose top 32 pixels stay clear.
        QTest::newRow("inside stays") << QRect(10, 40, 300, 200) << QRect(10, 40, 300, 200);
        QTest::newRow("under the top strip moves down") << QRect(10, 0, 300, 200) << QRect(10, 32, 300, 200);
        // A rectangle that fits is moved and keeps its size: 700 + 300 passes the edge at 800, so
        // x becomes 500.
        QTest::newRow("past the right edge moves left") << QRect(700, 40, 300, 200) << QRect(500, 40, 300, 200);
        QTest::newRow("left of the screen moves right") << QRect(-50, 40, 300, 200) << QRect(0, 40, 300, 200);
        // Shrinks to what is left below the strip, 800 wide and 800 - 32 = 768 high, and starts at
        // its top left corner.
        QTest::newRow("larger than the screen shrinks")
            << QRect(100, 100, 2000, 2000) << QRect(0, 32, 800, 768);
    }

    void savedGeometryIsFittedToItsScreen()
    {
        QFETCH(QRect, saved);
        QFETCH(QRect, fitted);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(area.size(), QSize(800, 800)); // the cases are drawn for the offscreen screen
        // Both rectangles are shifted by the area's corner, so the table also holds when the
        // available area does not start at (0, 0).
        QCOMPARE(velomira::ridudegui::fittedToScreen(saved.translated(area.topLeft())),
                 fitted.translated(area.topLeft()));
    }
};

QTEST_MAIN(TstModalDialogs)
#include "tst_modaldialogs.moc"
