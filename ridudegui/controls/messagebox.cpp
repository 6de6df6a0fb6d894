/*
 * Shows message boxes that block their caller until they are answered. The public functions turn
 * standard or custom buttons into one list and pass it to runMessageDialog(), which asks the
 * auto-answer hook first, then tries the shell's overlay, and last opens a window of its own. Both
 * ways of showing share one MessageBoxModel, which takes the clicked value and asks to be closed.
 * A result below zero means that no button was chosen and becomes the escape value.
 */
#include "ridudegui/controls/messagebox.h"

#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/controls/topleveldialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>

namespace velomira::ui {

namespace {

// Returns a reference, so that setMessageBoxAutoAnswer() replaces the very function that
// runMessageDialog() reads. Nothing locks it.
MessageBoxAutoAnswer& autoAnswer()
{
    static MessageBoxAutoAnswer answer;
    return answer;
}

const QString kDialogUrl = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/MessageDialog.qml");

// The box's window takes its sheet's whole size, wrapped text included, but
// never more than the screen: a taller text scrolls there, its buttons in
// sight. The text is laid out to its width only after the first polish, so
// the size follows the sheet's as it grows.
void fitToSheet(QQuickView& view, const QRect& area)
{
    QQuickItem* root = view.rootObject();
    if (!root)
        return;
    // Rounded up so that a fractional size loses no pixel: 300.4 becomes 301, unless the screen
    // area is narrower.
    const int width = std::min(int(std::ceil(root->implicitWidth())), area.width());
    const int height = std::min(int(std::ceil(root->implicitHeight())), area.height());
    // A sheet not yet laid out can report no size; the window then waits for the next change of
    // its implicit size.
    if (width <= 0 || height <= 0)
        return;
    const QSize size(width, height);
    // Width and height signal separately, so this often runs again with nothing new. Returning
    // here also keeps the box where it was moved to, as the code below centres it again.
    if (view.size() == size && view.minimumSize() == size && view.maximumSize() == size)
        return;
    // Neither wider nor narrower than its sheet: the rider does not resize a box.
    view.setMinimumSize(size);
    view.setMaximumSize(size);
    view.resize(size);
    // QRect's right and bottom are inclusive. On an area from 0 to 1919, a box 400 wide starts at
    // 959 - 200 = 759.
    view.setPosition((area.left() + area.right()) / 2 - width / 2, (area.top() + area.bottom()) / 2 - height / 2);
}

// Runs a nested event loop until the window closes. The model belongs to the caller and must
// outlive the view, which is destroyed on return. Closing the window without a click leaves the
// model's result at -1.
int runInWindow(MessageBoxModel& model, QWidget* parent)
{
    auto view = std::make_unique<QQuickView>();
    ridudegui::prepareQmlEngine(*view->engine());
    view->setTitle(model.title());
    view->setFlags(Qt::Dialog);
    view->setModality(Qt::ApplicationModal);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(QGuiApplication::palette().color(QPalette::Window));
    // Must come before setSource(), which creates the root object with these properties.
    view->setInitialProperties({{QStringLiteral("msgbox"), QVariant::fromValue<QObject*>(&model)}});
    QEventLoop loop;
    // clicked() stores its value before it signals, so the answer is in place when the window's
    // closing ends the loop.
    QObject::connect(&model, &MessageBoxModel::closeRequested, view.get(), &QWindow::close);
    // The close event type is private to Qt Quick, so this one connects by name.
    QObject::connect(view.get(), SIGNAL(closing(QQuickCloseEvent*)), &loop, SLOT(quit()));
    view->setSource(QUrl(kDialogUrl));

    QScreen* screen = nullptr;
    QWindow* parentWindow = nullptr;
    // A widget that has no native window yet gives no handle; the box then has no transient parent
    // and goes to the primary screen.
    if (parent && parent->window())
        parentWindow = parent->window()->windowHandle();
    if (parentWindow) {
        view->setTransientParent(parentWindow);
        screen = parentWindow->screen() ? parentWindow->screen() : QGuiApplication::primaryScreen();
    } else {
        screen = QGuiApplication::primaryScreen();
    }
    // Stands in when there is no screen at all: 1920 by 1080, as the corners are inclusive.
    QRect area(QPoint(0, 0), QPoint(1919, 1079));
    if (screen) {
        view->setScreen(screen);
        area = screen->availableGeometry();
    }
    if (QQuickItem* root = view->rootObject()) {
        QQuickView* shown = view.get();
        // Captures the area by value. The view is the connections' context, so they end with it.
        const auto follow = [shown, area] { fitToSheet(*shown, area); };
        QObject::connect(root, &QQuickItem::implicitWidthChanged, shown, follow);
        QObject::connect(root, &QQuickItem::implicitHeightChanged, shown, follow);
        fitToSheet(*view, area);
    }
    // Has to run before show(), while the window is still hidden.
    ridudegui::keepUnseenUntilFirstFrame(view.get());
    view->show();
    loop.exec();
    return model.result();
}

// The common path of standard and custom boxes. The escape value is returned for a dismissed box,
// whichever way it was shown or answered.
int runMessageDialog(Icon icon, QWidget* parent, const QString& title, const QString& text,
                     const QString& informativeText, const QVariantList& buttons, int escapeValue)
{
    MessageBoxRequest request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.informativeText = informativeText;
    request.richText = Qt::mightBeRichText(text) || Qt::mightBeRichText(informativeText);
    request.buttons = buttons;
    request.escapeValue = escapeValue;

    // Works on a copy, so a hook that replaces or clears itself while it answers stays alive until
    // it returns.
    if (const MessageBoxAutoAnswer answer = autoAnswer()) {
        const int result = answer(request);
        return result < 0 ? escapeValue : result;
    }

    // Lives on the stack: whatever shows the box must be finished with the model before this
    // function returns.
    MessageBoxModel model(request);
    bool shown = false;
    // The overlay is left out while another window is modal or a ride is on screen. If
    // runModalInShell() returns false, the box gets its own window below.
    if (!QGuiApplication::modalWindow() && !ridudegui::ShellOverlayHost::instance().rideOnScreen()) {
        shown =
            ridudegui::runModalInShell(kDialogUrl, ridudegui::OverlaySizing::Implicit,
                                       QVariantMap{{QStringLiteral("msgbox"), QVariant::fromValue<QObject*>(&model)}},
                                       [&model](QObject* context, const std::function<void()>& close) {
                                           QObject::connect(&model, &MessageBoxModel::closeRequested, context, close);
                                       });
    }
    const int result = shown ? model.result() : runInWindow(model, parent);
    // A custom button with a negative value can't be told from a dismissal: its click returns the
    // escape value as well.
    return result < 0 ? escapeValue : result;
}

// Labels are stored untranslated and only marked for extraction; showMessage() translates them on
// each call, so they follow the current language.
struct StandardButton
{
    Button button;
    const char* label;
};

// The order here is the order on screen, whatever the flags' values. A Button added to the enum
// needs a row here, or showMessage() leaves it out.
constexpr StandardButton kDisplayOrder[] = {
    {Ok, QT_TRANSLATE_NOOP("QObject", "OK")},
    {Save, QT_TRANSLATE_NOOP("QObject", "Save")},
    {Yes, QT_TRANSLATE_NOOP("QObject", "Yes")},
    {Retry, QT_TRANSLATE_NOOP("QObject", "Retry")},
    {Discard, QT_TRANSLATE_NOOP("QObject", "Discard")},
    {No, QT_TRANSLATE_NOOP("QObject", "No")},
    {Cancel, QT_TRANSLATE_NOOP("QObject", "Cancel")},
    {Abort, QT_TRANSLATE_NOOP("QObject", "Abort")},
    {Close, QT_TRANSLATE_NOOP("QObject", "Close")},
    {Ignore, QT_TRANSLATE_NOOP("QObject", "Ignore")},
};

QVariantMap buttonEntry(const QString& text, int value, bool isDefault)
{
    return {{QStringLiteral("text"), text},
            {QStringLiteral("value"), value},
            {QStringLiteral("isDefault"), isDefault}};
}

} // namespace

// The parent owns the model; with a null parent the caller has to delete it.
QObject* messageBoxModel(const MessageBoxRequest& request, QObject* parent)
{
    auto* model = new MessageBoxModel(request);
    model->setParent(parent);
    return model;
}

void setMessageBoxAutoAnswer(MessageBoxAutoAnswer answer)
{
    autoAnswer() = std::move(answer);
}

// Builds the button list from the flags in display order, then picks the value that a dismissal
// returns.
int showMessage(Icon icon, QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                Button defaultButton, const QString& informativeText)
{
    // A default that is not among the buttons is ignored, and the first button shown takes its
    // place: Yes | No with Ok as default makes Yes the default.
    const bool defaultValid = defaultButton != NoButton && (buttons & defaultButton) == defaultButton;
    QVariantList entries;
    for (const StandardButton& standard : kDisplayOrder) {
        if (!buttons.testFlag(standard.button))
            continue;
        const bool isDefault = defaultValid ? standard.button == defaultButton : entries.isEmpty();
        entries.append(buttonEntry(QCoreApplication::translate("QObject", standard.label), standard.button,
                                   isDefault));
    }
    int escapeValue = NoButton;
    // The first of these that the box has is the escape value: Yes | No gives No, Save | Discard |
    // Cancel gives Cancel. A box with Ok alone gives NoButton, so callers can't count on getting
    // Ok back.
    for (Button candidate : {Cancel, No, Abort, Close}) {
        if (buttons.testFlag(candidate)) {
            escapeValue = candidate;
            break;
        }
    }
    return runMessageDialog(icon, parent, title, text, informativeText, entries, escapeValue);
}

// Here the caller picks the escape value, which need not belong to a button. Without a button that
// matches defaultValue no entry is marked as default, unlike in showMessage().
int showMessageCustom(Icon icon, QWidget* parent, const QString& title, const QString& text,
                      const QList<MessageButton>& buttons, int defaultValue, int escapeValue,
                      const QString& informativeText)
{
    QVariantList entries;
    for (const MessageButton& button : buttons)
        entries.append(buttonEntry(button.text, button.value, button.value == defaultValue));
    return runMessageDialog(icon, parent, title, text, informativeText, entries, escapeValue);
}

int information(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button defaultButton)
{
    return showMessage(Information, parent, title, text, buttons, defaultButton);
}

int warning(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button defaultButton)
{
    return showMessage(Warning, parent, title, text, buttons, defaultButton);
}

int critical(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button defaultButton)
{
    return showMessage(Critical, parent, title, text, buttons, defaultButton);
}

int question(QWidget* parent, const QString& title, const QString& text, Buttons buttons, Button defaultButton)
{
    return showMessage(Question, parent, title, text, buttons, defaultButton);
}

} // namespace velomira::ui
