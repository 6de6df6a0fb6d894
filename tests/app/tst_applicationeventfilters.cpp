// Return and Enter on a focused button press it as Space does; every other
// key, modifier and focus item is left alone.
#include "app/applicationeventfilters.h"
#include "ridudegui/controls/qmlmodule.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// Each control counts what reached it; the column records a key nobody took.
const QByteArray kControls = R"(
import QtQuick
import QtQuick.Controls

Column {
    property int lastUntakenKey: 0
    Keys.onPressed: (event) => lastUntakenKey = event.key

    Button {
        objectName: "button"
        property int clicks: 0
        onClicked: clicks++
    }
    Switch {
        objectName: "switch"
        property int clicks: 0
        onClicked: clicks++
    }
    CheckBox {
        objectName: "checkBox"
        property int clicks: 0
        onClicked: clicks++
    }
    RadioButton {
        objectName: "radioButton"
        property int clicks: 0
        onClicked: clicks++
    }
    // Clickable but not a Quick Controls button.
    Rectangle {
        objectName: "clickableItem"
        width: 20; height: 20
        activeFocusOnTab: true
        property int clicks: 0
        signal clicked()
        onClicked: clicks++
        Keys.onSpacePressed: clicked()
        Keys.onReturnPressed: (event) => event.accepted = false
    }
    TextField {
        objectName: "textField"
        property int clicks: 0
        onAccepted: clicks++
    }
}
)";

} // namespace

// Each row of keys() gets a window and controls of its own: init() builds them, cleanup() drops
// them, while the engine and the filter installed in initTestCase() last for the whole run. A row
// sends one key to the window and then reads the counters that the QML controls keep.
class TestApplicationEventFilters : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // Declared after the engine, so it is destroyed before it, along with the QML items it owns.
    std::unique_ptr<QQuickWindow> m_window;
    // Owned by m_window through its QObject parent; valid from init() to cleanup().
    QQuickItem* m_column = nullptr;

    // Finds by objectName at any depth below the column; null when no control has that name.
    QQuickItem* control(const QString& name) { return m_column->findChild<QQuickItem*>(name); }

private slots:
    void initTestCase()
    {
        velomira::ridudegui::prepareQmlEngine(m_engine);
        velomira::app::installApplicationEventFilters(*QCoreApplication::instance());
        // A second call (another start-up path) must not press twice.
        velomira::app::installApplicationEventFilters(*QCoreApplication::instance());
    }

    // Runs before each data row too, so clicks, checked and lastUntakenKey start from 0, false and
    // 0, and the rows can expect absolute values.
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(300, 300);
        QQmlComponent component(&m_engine);
        // The QML comes from the string; the address serves as its base and as the name in error
        // messages.
        component.setData(kControls, QUrl(QStringLiteral("qrc:/keytest/Controls.qml")));
        m_column = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(m_column, qPrintable(component.errorString()));
        // Two parents with two jobs: the QObject parent deletes the column with the window, the
        // visual parent puts it into the scene, where it can take focus and keys.
        m_column->setParent(m_window.get());
        m_column->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // Deletes the column as well, so the pointer is cleared next and not left dangling.
        m_window.reset();
        m_column = nullptr;
    }

    // The values of a row follow the order of the columns. Keys and modifiers travel as plain
    // ints; keys() turns the modifiers back into flags.
    void keys_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("checked"); // the control's state after the key
        QTest::addColumn<int>("untaken"); // the key that went past the control

        const int none = int(Qt::NoModifier);
        // Enter on the numeric keypad carries this modifier, so it has to count as unmodified;
        // with Shift added the key passes.
        const int keypad = int(Qt::KeypadModifier);
        const QString button = QStringLiteral("button");
        QTest::newRow("Return presses a button") << button << int(Qt::Key_Return) << none << false << 1 << false << 0;
        QTest::newRow("Enter presses a button") << button << int(Qt::Key_Enter) << none << false << 1 << false << 0;
        QTest::newRow("keypad Enter presses a button")
            << button << int(Qt::Key_Enter) << keypad << false << 1 << false << 0;
        // keys() sends a single press marked as a repeat, so the one click here comes from the
        // repeat itself.
        QTest::newRow("held Return presses again") << button << int(Qt::Key_Return) << none << true << 1 << false << 0;
        QTest::newRow("Space still presses") << button << int(Qt::Key_Space) << none << false << 1 << false << 0;
        // Where a key passes, the button counts 0 and the key climbs to the column, which records
        // it. A pressed button leaves 0 there.
        QTest::newRow("Shift+Return passes")
            << button << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << 0 << false << int(Qt::Key_Return);
        QTest::newRow("Control+Return passes")
            << button << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << 0 << false << int(Qt::Key_Return);
        QTest::newRow("Alt+Enter passes")
            << button << int(Qt::Key_Enter) << int(Qt::AltModifier) << false << 0 << false << int(Qt::Key_Enter);
        QTest::newRow("Meta+Return passes")
            << button << int(Qt::Key_Return) << int(Qt::MetaModifier) << false << 0 << false << int(Qt::Key_Return);
        QTest::newRow("keypad Shift+Enter passes")
            << button << int(Qt::Key_Enter) << int(Qt::KeypadModifier | Qt::ShiftModifier) << false << 0 << false
            << int(Qt::Key_Enter);
        QTest::newRow("Escape passes") << button << int(Qt::Key_Escape) << none << false << 0 << false
                                       << int(Qt::Key_Escape);
        // The switch starts off, so one click leaves it on; a second would turn it off again and
        // count 2.
        QTest::newRow("Return flips a switch")
            << QStringLiteral("switch") << int(Qt::Key_Return) << none << false << 1 << true << 0;
        QTest::newRow("Enter ticks a check box")
            << QStringLiteral("checkBox") << int(Qt::Key_Enter) << keypad << false << 1 << true << 0;
        QTest::newRow("Return checks a radio button")
            << QStringLiteral("radioButton") << int(Qt::Key_Return) << none << false << 1 << true << 0;
        // This item answers Space with clicked(), so a Space sent in place of the Return would
        // show as 1 click.
        QTest::newRow("clicked() without checkable passes") << QStringLiteral("clickableItem") << int(Qt::Key_Return)
                                                            << none << false << 0 << false << int(Qt::Key_Return);
        // The field takes the Return as its own and lets it go on, as without the filter.
        QTest::newRow("a text field keeps its Return")
            << QStringLiteral("textField") << int(Qt::Key_Return) << none << false << 1 << false << int(Qt::Key_Return);
    }

    void keys()
    {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, autoRepeat);
        QQuickItem* item = control(focused);
        QVERIFY(item);
        item->forceActiveFocus(Qt::TabFocusReason);
        // The window hands keys to its active focus item; without this check, a row expecting 0
        // clicks could pass just because the focus was elsewhere.
        QCOMPARE(m_window->activeFocusItem(), item);

        // Built by hand to set the repeat flag. sendEvent() delivers at once, so the counters can
        // be read right after the release.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
        QCoreApplication::sendEvent(m_window.get(), &press);
        // A Quick Controls button clicks when Space goes up, so the Space row needs the release
        // too.
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
        QCoreApplication::sendEvent(m_window.get(), &release);

        QTEST(item->property("clicks").toInt(), "clicks");
        // Items without a checked property give an invalid value, read as false, which is what
        // their rows expect.
        QTEST(item->property("checked").toBool(), "checked");
        QTEST(m_column->property("lastUntakenKey").toInt(), "untaken");
        // The Space sent for a Return is not typed anywhere.
        QCOMPARE(control(QStringLiteral("textField"))->property("text").toString(), QString());
    }

    // A button disabled while it holds the focus is not pressed.
    void disabledButtonIsNotPressed()
    {
        QQuickItem* button = control(QStringLiteral("button"));
        button->forceActiveFocus(Qt::TabFocusReason);
        // Disabled only after taking the focus, since a button disabled from the start would be a
        // different case.
        button->setEnabled(false);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(button->property("clicks").toInt(), 0);
    }

    // Without any focus item the key goes on to the window as it came.
    void noFocusItemPasses()
    {
        // Moves the focus to the window's root item, so that none of the controls holds it.
        m_window->contentItem()->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(control(QStringLiteral("button"))->property("clicks").toInt(), 0);
    }
};

// A QQuickWindow needs a GUI application, which this macro creates before running the slots.
QTEST_MAIN(TestApplicationEventFilters)
#include "tst_applicationeventfilters.moc"
