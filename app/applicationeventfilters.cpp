#include "app/applicationeventfilters.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace velomira::app {

namespace {

// Quick Controls buttons press on Space only. Turning Return or Enter into
// Space on a focused button gives every dialog a keyboard default without a
// key handler of its own: a dialog hands its default button the focus, and
// Tab moves the default along with the focus. Text fields, spin boxes and
// drop-downs have no clicked() and checkable, so they keep their own Return.
class EnterActivatesFocusedButton : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* window = qobject_cast<QQuickWindow*>(watched);
        QQuickItem* item = window ? window->activeFocusItem() : nullptr;
        if (!item || !item->isEnabled())
            return false;
        const QMetaObject* meta = item->metaObject();
        if (meta->indexOfSignal("clicked()") < 0 || meta->indexOfProperty("checkable") < 0)
            return false;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(window, &release);
        return true;
    }
};

} // namespace

void installApplicationEventFilters(QCoreApplication& app)
{
    if (app.findChild<EnterActivatesFocusedButton*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new EnterActivatesFocusedButton(&app));
}

} // namespace velomira::app

#include "applicationeventfilters.moc"
