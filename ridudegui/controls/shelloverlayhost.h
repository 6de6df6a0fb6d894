#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class QObject;
class QQmlEngine;
class QQuickItem;
class QWidget;
class QWindow;

namespace velomira::ridudegui {

// How a dialog mounted in the shell's overlay is sized.
enum class OverlaySizing { Fill = 0, Implicit = 1, Bounded = 2 };

// The item's place in an overlay of the given size, for one sizing rule.
QRectF overlayGeometry(OverlaySizing sizing, const QSizeF& overlay, const QSizeF& implicit,
                       const QSizeF& current);

// Knows the shell's engine and overlay item, and the dialogs open in it.
class ShellOverlayHost
{
public:
    using CloseFunction = std::function<void()>;
    // Called for every dialog once it is mounted and wired; tests answer
    // dialogs through it without a person.
    using MountedHook = std::function<void(QQuickItem* root, const CloseFunction& close)>;

    static ShellOverlayHost& instance();

    void registerShell(QQmlEngine* engine, QQuickItem* overlay);
    QQmlEngine* engine() const { return m_engine; }
    QQuickItem* overlay() const { return m_overlay; }

    bool rideOnScreen() const;
    bool closeTopModal();
    int openDialogCount() const { return int(m_modalStack.size()); }

    void setMountedHook(MountedHook hook) { m_mountedHook = std::move(hook); }

private:
    friend bool runModalInShell(const QString&, OverlaySizing, const QVariantMap&,
                                const std::function<void(QObject*, const CloseFunction&)>&);

    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickItem> m_overlay;
    std::vector<CloseFunction> m_modalStack;
    MountedHook m_mountedHook;
};

// Mounts the QML at url as a card in the shell's overlay, its root made with
// the given initial properties (its back-end), and waits until it closes.
// False when nothing could be shown (a required property not given among
// them), so the caller can use a window.
bool runModalInShell(const QString& url, OverlaySizing sizing, const QVariantMap& properties,
                     const std::function<void(QObject* context, const ShellOverlayHost::CloseFunction& close)>& wire);

// Where a dialog window of the given size goes in a screen's area: centred,
// and kept inside the area when clamp is set (its top-left corner wins).
QPoint dialogWindowPosition(const QRect& area, const QSize& size, bool clamp);

// Sizes, places (over its parent's window, or the largest visible window)
// and shows a top-level dialog window.
void placeDialogWindow(QWindow* dialog, QWidget* parent, int width, int height);

// Whether a saved window rectangle shows enough of itself on some screen.
bool isRectVisibleOnAnyScreen(const QRect& rect);

} // namespace velomira::ridudegui
