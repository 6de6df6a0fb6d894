#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QObject;
class QQuickView;
class QWidget;

namespace velomira::ridudegui {

// How one dialog of its own window is shown: its back-end under one context
// property, its QML file, its title and sizes.
struct TopLevelDialog
{
    QObject* backend = nullptr;
    QString contextName;
    QString source;
    QString title;
    QSize minimumSize;
    QSize openingSize;
};

// Shows the dialog in an application-modal window and waits in a nested loop
// until that window closes, whether the back-end emitted shouldClose() or the
// rider closed the window. wire connects what the runner serves itself (message
// boxes and such), with the view as the context object.
void runTopLevelDialog(const TopLevelDialog& dialog, QWidget* parent,
                       const std::function<void(QQuickView* view)>& wire = {});

} // namespace velomira::ridudegui
