/*
 * Shows QML dialogs inside the shell's window and places separate dialog windows on a screen.
 * registerShell supplies the engine and the overlay item; runModalInShell then loads a dialog into
 * that overlay and blocks in its own event loop until the dialog's close function is called. Open
 * dialogs nest as nested calls, and their close functions lie on one shared stack whose last entry
 * is the dialog on top. A guard per dialog uses that stack's depth to decide whether Escape and
 * Tab are its business.
 */
#include "ridudegui/controls/shelloverlayhost.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#ifdef VELOMIRA_QT_PRIVATE
#include <QtQuick/private/qquickitem_p.h>
#endif

#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcGuiOverlay, "velomira.gui")

namespace velomira::ridudegui {

namespace {

bool isPlainEscape(const QEvent* event)
{
    // The cast holds only for key events, so callers must check the type first. The keypad flag is
    // ignored; Shift+Escape and the like do not count.
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isInside(QObject* object, const QQuickItem* root)
{
    // A receiver that is no item, such as the window itself, counts as outside.
    auto* item = qobject_cast<QQuickItem*>(object);
    return item && (item == root || root->isAncestorOf(item));
}

// Tab or Shift+Tab without another modifier, and which way it goes.
std::optional<bool> tabForward(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (others != Qt::NoModifier)
        return std::nullopt;
    // Shift+Tab arrives as Key_Backtab or as Key_Tab with Shift, depending on the platform; both
    // mean backwards.
    if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier)))
        return false;
    if (key->key() == Qt::Key_Tab)
        return true;
    return std::nullopt;
}

// Keeps Escape pressed in a mounted dialog with that dialog: the shell's own
// Escape shortcut must not fire, and a dialog that leaves the key unhandled
// is closed by it, never the window behind it. Tab pressed on the dialog
// itself goes to its own first (or, with Shift, last) control.
class EscapeGuard : public QObject
{
public:
    EscapeGuard(QQuickItem* root, QQuickItem* overlay, std::function<bool()> isTop, std::function<void()> close)
        : m_root(root), m_overlay(overlay), m_isTop(std::move(isTop)), m_close(std::move(close))
    {
        // Installed on the application, the filter sees a key before the item it is sent to,
        // whichever item has the focus.
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The guard lives a little longer than the dialog, until runModalInShell returns, and the
        // shell can go first; both pointers are then null.
        if (!m_root || !m_overlay)
            return false;
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        // The dialog itself holds the focus until the rider moves it: the
        // window would take Tab from there to its own first control.
        if (type == QEvent::KeyPress && watched == m_root && m_isTop()) {
            if (const std::optional<bool> forward = tabForward(event)) {
                QQuickItem* next = m_root->nextItemInFocusChain(*forward);
                // The focus chain can lead out of the dialog or back to its root. The key is
                // swallowed in that case too, so the focus stays where it is.
                if (next && next != m_root && isInside(next, m_root))
                    next->forceActiveFocus(*forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                event->accept();
                return true;
            }
        }
        if (!isPlainEscape(event) || !m_isTop())
            return false;
        // Accepting the override makes Qt skip the shortcut and deliver Escape as an ordinary key
        // press, which gives the dialog's own controls the first chance at it.
        if (type == QEvent::ShortcutOverride && isInside(watched, m_root)) {
            event->accept();
            return true;
        }
        // The dialog let the key pass up to the overlay: it closes the dialog.
        if (type == QEvent::KeyPress && watched == m_overlay) {
            m_close();
            event->accept();
            return true;
        }
        return false;
    }

private:
    QPointer<QQuickItem> m_root;
    QPointer<QQuickItem> m_overlay;
    std::function<bool()> m_isTop;
    std::function<void()> m_close;
};

} // namespace

// Gives a dialog's place in the overlay, centred unless it fills it. Bounded keeps 24 px free on
// each side: an 900 x 800 dialog in a 1024 x 600 overlay becomes 900 x 552 at (62, 24). The limit
// does not fall below 200, and a dialog without an implicit size gets 560 x 640 at most.
QRectF overlayGeometry(OverlaySizing sizing, const QSizeF& overlay, const QSizeF& implicit, const QSizeF& current)
{
    qreal w = 0;
    qreal h = 0;
    switch (sizing) {
    case OverlaySizing::Fill:
        return QRectF(QPointF(0, 0), overlay);
    case OverlaySizing::Implicit:
        // With no implicit size the current one is kept, so repeated sizing does not change it.
        w = implicit.width() > 0 ? implicit.width() : current.width();
        h = implicit.height() > 0 ? implicit.height() : current.height();
        break;
    case OverlaySizing::Bounded:
        w = std::min(std::max<qreal>(200, overlay.width() - 48), implicit.width() > 0 ? implicit.width() : 560);
        h = std::min(std::max<qreal>(200, overlay.height() - 48), implicit.height() > 0 ? implicit.height() : 640);
        break;
    }
    return QRectF((overlay.width() - w) * 0.5, (overlay.height() - h) * 0.5, w, h);
}

ShellOverlayHost& ShellOverlayHost::instance()
{
    static ShellOverlayHost host;
    return host;
}

void ShellOverlayHost::registerShell(QQmlEngine* engine, QQuickItem* overlay)
{
    m_engine = engine;
    m_overlay = overlay;
}

bool ShellOverlayHost::rideOnScreen() const
{
    if (!m_overlay || !m_overlay->window())
        return false;
    QQuickWindow* window = m_overlay->window();
    // A property the window does not have reads as false, thus as no ride.
    return window->property("rideActive").toBool() || window->property("queueAdvancing").toBool();
}

bool ShellOverlayHost::closeTopModal()
{
    if (m_modalStack.empty())
        return false;
    // Closing only ends the dialog's loop; its stack entry goes when runModalInShell unwinds, so
    // the stack does not change during this call.
    const CloseFunction close = m_modalStack.back();
    close();
    return true;
}

// Returns false if the dialog could not be mounted, in each case before wire has been called, and
// true once it has been shown and closed. Events go on being handled meanwhile, so a dialog may
// open another through a further call.
bool runModalInShell(const QString& url, OverlaySizing sizing, const QVariantMap& properties,
                     const std::function<void(QObject*, const ShellOverlayHost::CloseFunction&)>& wire)
{
    ShellOverlayHost& host = ShellOverlayHost::instance();
    QQmlEngine* engine = host.m_engine;
    QPointer<QQuickItem> overlay = host.m_overlay;
    if (!engine || !overlay)
        return false;

    auto* context = new QQmlContext(engine->rootContext());
    QQmlComponent component(engine, QUrl(url));
    if (component.isError()) {
        qCWarning(lcGuiOverlay).noquote() << "runModalInShell: failed to load" << url << component.errorString();
        delete context;
        return false;
    }
    QObject* object = component.createWithInitialProperties(properties, context);
    // A property the root does not have is an error too: the card would show without its back-end.
    if (!object || component.isError()) {
        delete object;
        qCWarning(lcGuiOverlay).noquote() << "runModalInShell: failed to create" << url << component.errorString();
        delete context;
        return false;
    }
    auto* root = qobject_cast<QQuickItem*>(object);
    if (!root) {
        qCWarning(lcGuiOverlay).noquote() << "runModalInShell: root of" << url << "is not a QQuickItem";
        delete object;
        delete context;
        return false;
    }

    // Held weakly, because the item may be destroyed while the dialog is open.
    QPointer<QQuickItem> previousFocus = overlay->window() ? overlay->window()->activeFocusItem() : nullptr;

    root->setParentItem(overlay);
    root->setZ(1);
    // Tab and Shift+Tab go round the dialog on top: the window behind it
    // (the shell, or the wizard under a dialog of its own) takes no keys.
    // Only Qt's private item has that fence.
#ifdef VELOMIRA_QT_PRIVATE
    QQuickItemPrivate::get(root)->isTabFence = true;
#endif
    // Runs again whenever the overlay or the dialog's implicit size changes, which keeps the
    // dialog centred. The root is the context of these connections, so they end with it.
    const auto applySizing = [root, overlay, sizing] {
        if (!overlay)
            return;
        const QRectF geometry = overlayGeometry(sizing, overlay->size(),
                                                QSizeF(root->implicitWidth(), root->implicitHeight()),
                                                root->size());
        root->setSize(geometry.size());
        root->setPosition(geometry.topLeft());
    };
    applySizing();
    QObject::connect(overlay, &QQuickItem::widthChanged, root, applySizing);
    QObject::connect(overlay, &QQuickItem::heightChanged, root, applySizing);
    QObject::connect(root, &QQuickItem::implicitWidthChanged, root, applySizing);
    QObject::connect(root, &QQuickItem::implicitHeightChanged, root, applySizing);
    root->forceActiveFocus();

    QEventLoop loop;
    bool closed = false;
    // May be called repeatedly; only the first call counts. It refers to locals of this call, so
    // copies kept by wire or the hook must not be called after the return.
    const ShellOverlayHost::CloseFunction close = [&closed, &loop] {
        if (closed)
            return;
        closed = true;
        loop.quit();
    };
    // A shell torn down under an open dialog must not leave its caller waiting.
    QObject::connect(overlay, &QObject::destroyed, &loop, close);
    wire(context, close);
    // The dialog is on top while the stack holds exactly one entry more than before it. The first
    // dialog has depth 0 and expects size 1; a second makes it 2, and the first guard stands
    // aside.
    const std::size_t depth = host.m_modalStack.size();
    host.m_modalStack.push_back(close);
    EscapeGuard escapeGuard(root, overlay, [&host, depth] { return host.m_modalStack.size() == depth + 1; },
                            close);
    if (host.m_mountedHook && !closed)
        host.m_mountedHook(root, close);
    // If wire or the hook has closed the dialog already, the loop must not start: a quit() before
    // exec() has no effect, and the call would hang.
    if (!closed)
        loop.exec();

    // Inner calls return before outer ones, even if the outer dialog was closed first, so the last
    // entry is this dialog's own.
    host.m_modalStack.pop_back();
    root->setParentItem(nullptr);
    // The root goes before the context its bindings are evaluated in.
    delete root;
    delete context;
    if (previousFocus)
        previousFocus->forceActiveFocus();
    return true;
}

QPoint dialogWindowPosition(const QRect& area, const QSize& size, bool clamp)
{
    const int width = size.width();
    const int height = size.height();
    // QRect's right() and bottom() are the last pixels inside: 1919 for a width of 1920 from 0. A
    // window 800 wide there starts at 959 - 400 = 559.
    int x = (area.left() + area.right()) / 2 - width / 2;
    int y = (area.top() + area.bottom()) / 2 - height / 2;
    if (clamp) {
        if (x + width - 1 > area.right())
            x = area.right() - width + 1;
        if (y + height - 1 > area.bottom())
            y = area.bottom() - height + 1;
        // Top and left are corrected last, so a window larger than the area keeps its top left
        // corner visible. At 2200 wide in 1920, x goes from -141 to -280 and then to 0.
        if (y < area.top())
            y = area.top();
        if (x < area.left())
            x = area.left();
    }
    return QPoint(x, y);
}

// Picks the screen in order of preference: the parent's window if it is visible, the largest
// visible window of the application, the dialog's own screen, the primary one. Only a visible
// parent becomes the transient parent.
void placeDialogWindow(QWindow* dialog, QWidget* parent, int width, int height)
{
    QScreen* screen = nullptr;
    QWindow* parentWindow = nullptr;
    if (parent) {
        QWidget* top = parent->window();
        QWindow* handle = top ? top->windowHandle() : nullptr;
        if (handle && handle->isVisible() && handle->geometry().isValid())
            parentWindow = handle;
    }
    if (parentWindow) {
        dialog->setTransientParent(parentWindow);
        screen = parentWindow->screen();
    } else {
        QWindow* largest = nullptr;
        // Starting below zero lets even a window without area be chosen; of equal windows the
        // first wins.
        qint64 largestArea = -1;
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow* window : windows) {
            if (window == dialog || !window->isVisible())
                continue;
            const qint64 area = qint64(window->width()) * window->height();
            if (area > largestArea) {
                largest = window;
                largestArea = area;
            }
        }
        if (largest)
            screen = largest->screen();
    }
    if (!screen)
        screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();

    QRect area;
    if (screen) {
        dialog->setScreen(screen);
        area = screen->availableGeometry();
    }
    // Without a screen a 1920 x 1080 area is assumed, given by its corner pixels, and the position
    // is not clamped to it.
    if (area.width() == 0 && area.height() == 0)
        area = QRect(QPoint(0, 0), QPoint(1919, 1079));

    const QPoint position = dialogWindowPosition(area, QSize(width, height), screen != nullptr);
    dialog->resize(width, height);
    dialog->setPosition(position);
    dialog->show();
}

bool isRectVisibleOnAnyScreen(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        const QRect overlap = rect.intersected(screen->availableGeometry());
        // One screen alone must show 120 x 60 pixels of it; parts on several screens are not added
        // up. A window with 100 px of its width on each of two screens counts as not visible.
        if (overlap.width() >= 120 && overlap.height() >= 60)
            return true;
    }
    return false;
}

} // namespace velomira::ridudegui
