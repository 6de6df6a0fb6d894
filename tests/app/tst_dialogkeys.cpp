// The keys a rider answers the program's dialogs with: Return, Enter and
// Space on the focused button, Tab to the next one, in the shell's cards and
// in dialogs of their own windows, with the event filters main installs.
#include "app/applicationeventfilters.h"
#include "config/sensorconfiguration.h"
#include "config/settingsgroups.h"
#include "config/velomirasettings.h"
#include "importer/ridemanager.h"
#include "maingui/ridehost.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "tests/app/composedwindow.h"
#include "tests/importer/webimportfixtures.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using velomira::app::StartupSequence;
using velomira::ridudegui::ShellOverlayHost;

namespace {

const QString kKeysRiderEmail = QStringLiteral("rider@velomira.test");
constexpr int kRide = 9201;

QQuickItem* findItem(QQuickItem* item, const std::function<bool(QQuickItem*)>& wanted)
{
    if (!item)
        return nullptr;
    for (QQuickItem* child : item->childItems()) {
        if (wanted(child))
            return child;
        if (QQuickItem* found = findItem(child, wanted))
            return found;
    }
    return nullptr;
}

// The visible dialog window of that title, its scene loaded.
QQuickView* dialogWindow(const QString& title)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* view = qobject_cast<QQuickView*>(window);
        if (view && view->isVisible() && view->isExposed() && view->title() == title && view->rootObject())
            return view;
    }
    return nullptr;
}

// Keys that press nothing leave a dialog window up: it is closed after them,
// so that the row fails rather than hangs.
void closeIfLeft(const QString& title)
{
    if (QQuickView* left = dialogWindow(title))
        left->close();
}

void pressKeys(QWindow* window, const QList<QKeyCombination>& keys)
{
    for (const QKeyCombination& key : keys)
        QTest::keyClick(window, key.key(), key.keyboardModifiers());
}

// Runs act once, from the event loop, as soon as ready answers true; it keeps
// looking inside the nested loops the dialogs run.
class WhenReady : public QObject
{
public:
    WhenReady(std::function<bool()> ready, std::function<void()> act)
        : m_ready(std::move(ready))
        , m_act(std::move(act))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] {
            if (!m_ready())
                return;
            m_poll.stop();
            // Posted: the act may open a dialog with a loop of its own, which must
            // not hold up this poll's timer.
            QTimer::singleShot(0, this, m_act);
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
    std::function<bool()> m_ready;
    std::function<void()> m_act;
};

} // namespace

class TestDialogKeys : public QObject, public ComposedWindowFixture
{
    Q_OBJECT

public:
    struct Row
    {
        const char* name;
        // Over the composed main window; the start-up's dialogs come before it.
        bool composed;
        std::function<void(TestDialogKeys&)> run;
    };

    QPointer<QQuickItem> m_card;

    void composeShown()
    {
        compose();
        QVERIFY(shell());
        QVERIFY(QTest::qWaitForWindowExposed(shell()));
        // What the window posts by itself once it stands is not a row's business.
        settle();
    }

    // A settings pane's control, once the pane stands.
    QQuickItem* paneControl(const QString& pane, const QString& name)
    {
        show(QStringLiteral("settings:") + pane);
        return standingControl(name);
    }

    // A question over the composed window, answered with keys once it shows as a card.
    int answerCardWith(const QList<QKeyCombination>& keys)
    {
        WhenReady keysWhenShown([this] { return !m_card.isNull(); },
                                [this, keys] {
                                    pressKeys(shell(), keys);
                                    // Keys that press nothing leave the card up: the row fails, it does not hang.
                                    QTimer::singleShot(0, [] { ShellOverlayHost::instance().closeTopModal(); });
                                });
        return velomira::ui::showMessage(
            velomira::ui::Question, m_window, QStringLiteral("Ride saved"), QStringLiteral("Keep the ride?"),
            velomira::ui::Save | velomira::ui::Discard | velomira::ui::Cancel, velomira::ui::Save);
    }

    // Opens a dialog card by a settings pane's button, as the rider's click
    // does, and answers it with keys once it is mounted. The card runs its own
    // loop: one that the keys left open is closed after them, so that the row
    // fails rather than hangs.
    void answerCard(const QString& pane, const QString& button, const std::function<void()>& keys)
    {
        QQuickItem* opener = paneControl(pane, button);
        QVERIFY(opener);
        bool mounted = false;
        WhenReady answer([this] { return !m_card.isNull(); },
                         [keys, &mounted] {
                             mounted = true;
                             keys();
                             QTimer::singleShot(0, [] { ShellOverlayHost::instance().closeTopModal(); });
                         });
        QMetaObject::invokeMethod(opener, "clicked");
        QTRY_VERIFY(mounted);
        QTRY_VERIFY(!m_card);
    }

    // The start-up with the terms not yet accepted, its dialogs in windows of
    // their own as the rider sees them; act answers them. True when it got
    // to the main window, false when it was aborted.
    bool runStartupOverTerms(const std::function<void(QQuickView* terms)>& act)
    {
        velomira::config::VelomiraSettings().setTermsAndConditionsAcceptedDateTime(QDateTime());
        StartupSequence sequence(*m_state);
        QSignalSpy ready(&sequence, &StartupSequence::startupReady);
        QSignalSpy aborted(&sequence, &StartupSequence::startupAborted);
        const QString title = QStringLiteral("Terms & Conditions");
        WhenReady answer([title] { return dialogWindow(title) != nullptr; },
                         [act, title] {
                             QQuickView* terms = dialogWindow(title);
                             act(terms);
                             QTimer::singleShot(0, [title] { closeIfLeft(title); });
                         });
        sequence.start();
        if (!QTest::qWaitFor([&] { return !ready.isEmpty() || !aborted.isEmpty(); }, 20000))
            qWarning("the start-up never ended");
        return !ready.isEmpty();
    }

    static const QList<Row>& rows();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void keys_data();
    void keys();
};

using KeysTest = TestDialogKeys;

namespace {

QKeyCombination key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QKeyCombination(modifiers, key);
}

// The terms' box ticked and OK pressed, each with Return on it.
void agreeWithReturn(QQuickView* terms)
{
    QQuickItem* box = itemNamed(terms->contentItem(), QStringLiteral("agreeBox"));
    QQuickItem* ok = itemNamed(terms->contentItem(), QStringLiteral("okButton"));
    QVERIFY(box && ok);
    box->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(terms, Qt::Key_Return);
    QVERIFY(box->property("checked").toBool());
    QVERIFY(ok->isEnabled());
    ok->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(terms, Qt::Key_Return);
}

// The terms' Cancel pressed with Return on it: the rider is asked whether they really disagree.
void cancelWithReturn(QQuickView* terms)
{
    QQuickItem* cancel = itemNamed(terms->contentItem(), QStringLiteral("cancelButton"));
    QVERIFY(cancel);
    cancel->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(terms, Qt::Key_Return);
}

} // namespace

const QList<TestDialogKeys::Row>& TestDialogKeys::rows()
{
    static const QList<Row> table{
        {"message box: Return presses the default button", true,
         [](KeysTest& t) { QCOMPARE(t.answerCardWith({key(Qt::Key_Return)}), int(velomira::ui::Save)); }},
        {"message box: Enter presses the default button", true,
         [](KeysTest& t) { QCOMPARE(t.answerCardWith({key(Qt::Key_Enter)}), int(velomira::ui::Save)); }},
        {"message box: keypad Enter presses the default button", true,
         [](KeysTest& t) {
             QCOMPARE(t.answerCardWith({key(Qt::Key_Enter, Qt::KeypadModifier)}), int(velomira::ui::Save));
         }},
        {"message box: Space presses the default button", true,
         [](KeysTest& t) { QCOMPARE(t.answerCardWith({key(Qt::Key_Space)}), int(velomira::ui::Save)); }},
        {"message box: Tab then Return presses the next button", true,
         [](KeysTest& t) {
             QCOMPARE(t.answerCardWith({key(Qt::Key_Tab), key(Qt::Key_Return)}), int(velomira::ui::Discard));
         }},
        {"settings: Return on a focused segment picks it", true,
         [](KeysTest& t) {
             velomira::config::VelomiraSettings().setValue(QStringLiteral("units"), QStringLiteral("Metric"));
             QQuickItem* choice = t.paneControl(QStringLiteral("general"), QStringLiteral("unitCombo"));
             QVERIFY(choice);
             QQuickItem* imperial = findItem(choice, [](QQuickItem* item) {
                 return item->property("chosen").isValid() && item->property("index").toInt() == 1;
             });
             QVERIFY(imperial);
             imperial->forceActiveFocus(Qt::TabFocusReason);
             QTest::keyClick(t.shell(), Qt::Key_Return);
             QTRY_COMPARE(velomira::config::VelomiraSettings().value(QStringLiteral("units")).toString(),
                          QStringLiteral("Imperial"));
             QTRY_COMPARE(choice->property("currentIndex").toInt(), 1);
         }},
        {"settings: Enter on a focused switch flips it", true,
         [](KeysTest& t) {
             QQuickItem* toggle = t.paneControl(QStringLiteral("rideExperience"), QStringLiteral("poiEnabledSwitch"));
             QVERIFY(toggle);
             const bool was = toggle->property("checked").toBool();
             toggle->forceActiveFocus(Qt::TabFocusReason);
             QTest::keyClick(t.shell(), Qt::Key_Enter, Qt::KeypadModifier);
             QCOMPARE(toggle->property("checked").toBool(), !was);
         }},
        {"sensor configuration: Return on the focused Save saves", true,
         [](KeysTest& t) {
             using velomira::config::NamedSensorConfigurationGroup;
             const QString before = QStringLiteral("Home trainer");
             const QString after = QStringLiteral("Keyboard trainer");
             const auto stored = [](const QString& name) {
                 return NamedSensorConfigurationGroup::readFromSettings(false).count(name) > 0;
             };
             velomira::config::SensorMap sensors;
             // A power meter, so that Save is not held back for the power source.
             sensors[velomira::ant::AntSensorType::POWER] = velomira::config::SensorConfiguration(
                 velomira::ant::AntSensorType::POWER, 4242, velomira::ant::ProductInformation());
             NamedSensorConfigurationGroup::addNamedSensorConfigurationGroup(
                 NamedSensorConfigurationGroup(before, sensors, velomira::config::MEASURED_POWER));
             NamedSensorConfigurationGroup::saveSelectedConfigurationGroup(before);

             bool savedByFieldReturn = true;
             t.answerCard(QStringLiteral("sensors"), QStringLiteral("editConfigurationButton"),
                          [&t, after, stored, &savedByFieldReturn] {
                              QQuickItem* field = itemNamed(t.m_card, QStringLiteral("nameField"));
                              QQuickItem* save = itemNamed(t.m_card, QStringLiteral("saveButton"));
                              QVERIFY(field && save);
                              field->forceActiveFocus(Qt::TabFocusReason);
                              QTest::keyClick(t.shell(), Qt::Key_A, Qt::ControlModifier);
                              for (const QChar letter : after)
                                  QTest::keyClick(t.shell(), letter.toLatin1());
                              QCOMPARE(field->property("text").toString(), after);
                              // Return in the name field neither saves nor closes.
                              QTest::keyClick(t.shell(), Qt::Key_Return);
                              savedByFieldReturn = stored(after);
                              QVERIFY(save->isEnabled());
                              save->forceActiveFocus(Qt::TabFocusReason);
                              QTest::keyClick(t.shell(), Qt::Key_Return);
                          });
             QVERIFY(!savedByFieldReturn);
             QVERIFY(stored(after));
             QVERIFY(!stored(before));
         }},
        {"video settings test: Return on the focused Cancel closes it", true,
         [](KeysTest& t) {
             int closeRequests = 0;
             t.answerCard(QStringLiteral("videos"), QStringLiteral("runTestButton"), [&t, &closeRequests] {
                 QObject* backend = t.m_card->property("downloadTest").value<QObject*>();
                 QVERIFY(backend);
                 QSignalSpy closing(backend, SIGNAL(shouldClose()));
                 QQuickItem* cancel = findItem(t.m_card, [](QQuickItem* item) {
                     return item->property("text").toString() == QStringLiteral("Cancel")
                            && item->metaObject()->indexOfSignal("clicked()") >= 0;
                 });
                 QVERIFY(cancel);
                 cancel->forceActiveFocus(Qt::TabFocusReason);
                 QTest::keyClick(t.shell(), Qt::Key_Return);
                 closeRequests = int(closing.size());
             });
             QCOMPARE(closeRequests, 1);
         }},
        {"terms: Return ticks the box and presses OK", false,
         [](KeysTest& t) {
             QVERIFY(t.runStartupOverTerms(agreeWithReturn));
             QVERIFY(velomira::config::VelomiraSettings().termsAndConditionsAcceptedDateTime().isValid());
         }},
        {"terms: Return on Cancel asks, Return on the question reconsiders", false,
         [](KeysTest& t) {
             QStringList questions;
             const bool ready = t.runStartupOverTerms([&questions](QQuickView* terms) {
                 const QString title = QStringLiteral("Really disagree?");
                 // The question runs in a window of its own over the terms.
                 WhenReady reconsider([title] { return dialogWindow(title) != nullptr; },
                                      [&questions, title] {
                                          QQuickView* question = dialogWindow(title);
                                          questions.append(
                                              question->activeFocusItem()
                                                  ? question->activeFocusItem()->property("text").toString()
                                                  : QString());
                                          QTest::keyClick(question, Qt::Key_Return);
                                          closeIfLeft(title);
                                      });
                 cancelWithReturn(terms);
                 // Reconsidered: the terms stay up and take the rider's yes.
                 QVERIFY(dialogWindow(QStringLiteral("Terms & Conditions")));
                 agreeWithReturn(terms);
             });
             QCOMPARE(questions, QStringList{QStringLiteral("Reconsider")});
             QVERIFY(ready);
         }},
        {"terms: Tab then Return on the question disagrees", false,
         [](KeysTest& t) {
             bool asked = false;
             const bool ready = t.runStartupOverTerms([&asked](QQuickView* terms) {
                 const QString title = QStringLiteral("Really disagree?");
                 WhenReady disagree([title] { return dialogWindow(title) != nullptr; },
                                    [&asked, title] {
                                        asked = true;
                                        QQuickView* question = dialogWindow(title);
                                        // From "Reconsider", the default, on to "I Disagree".
                                        pressKeys(question, {key(Qt::Key_Tab), key(Qt::Key_Return)});
                                        closeIfLeft(title);
                                    });
                 cancelWithReturn(terms);
             });
             QVERIFY(asked);
             QVERIFY(!ready);
             QVERIFY(!velomira::config::VelomiraSettings().termsAndConditionsAcceptedDateTime().isValid());
         }},
        {"queue summary: Done holds the focus in its own window, Return closes it", true,
         [](KeysTest& t) {
             const QString title = QStringLiteral("Queue complete");
             QString focused;
             bool shown = false;
             bool closedByKey = false;
             WhenReady answer([title] { return dialogWindow(title) != nullptr; },
                              [&focused, &shown, &closedByKey, title] {
                                  shown = true;
                                  QQuickView* summary = dialogWindow(title);
                                  if (!QTest::qWaitForWindowActive(summary))
                                      qWarning("the summary never became the active window");
                                  focused =
                                      summary->activeFocusItem() ? summary->activeFocusItem()->objectName() : QString();
                                  QTest::keyClick(summary, Qt::Key_Return);
                                  closedByKey = !dialogWindow(title);
                                  if (!closedByKey)
                                      summary->close();
                              });
             emit t.m_window->rides().queueCompleted({2, 3000.0, 20.0, 600, 120.0}, {});
             QTRY_VERIFY(shown);
             QTRY_VERIFY(!dialogWindow(title));
             QCOMPARE(focused, QStringLiteral("doneButton"));
             QVERIFY(closedByKey);
         }},
    };
    return table;
}

void TestDialogKeys::initTestCase()
{
    velomira::app::installApplicationEventFilters(*QCoreApplication::instance());

    QVERIFY(startService());
    m_catalogue->setRides({{kRide, QStringLiteral("Lake"), fixtures::sealedControlFile(), QStringLiteral("flat")}});

    ShellOverlayHost::instance().setMountedHook(
        [this](QQuickItem* root, const ShellOverlayHost::CloseFunction&) { m_card = root; });

    QVERIFY(startApplication({kKeysRiderEmail}));
}

void TestDialogKeys::cleanupTestCase()
{
    ShellOverlayHost::instance().setMountedHook({});
    m_state.reset();
}

void TestDialogKeys::cleanup()
{
    takeDown();
}

void TestDialogKeys::keys_data()
{
    addRows(rows());
}

void TestDialogKeys::keys()
{
    const Row& entry = currentRow(rows());
    if (entry.composed)
        composeShown();
    if (QTest::currentTestFailed())
        return;
    entry.run(*this);
}

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
