#include "ridudegui/topleveldialog.h"

#include "ridudegui/shelloverlayhost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQuickView>

namespace velomira::ridudegui {

void runTopLevelDialog(const TopLevelDialog& dialog, QWidget* parent, const std::function<void(QQuickView*)>& wire)
{
    auto view = std::make_unique<QQuickView>();
    view->setTitle(QCoreApplication::translate("QObject", dialog.title.toUtf8().constData()));
    view->setFlags(Qt::Dialog);
    view->setModality(Qt::ApplicationModal);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setMinimumSize(dialog.minimumSize);
    view->rootContext()->setContextProperty(dialog.contextName, dialog.backend);
    if (wire)
        wire(view.get());

    auto loop = std::make_unique<QEventLoop>();
    if (dialog.backend) {
        QObject::connect(dialog.backend, SIGNAL(shouldClose()), view.get(), SLOT(close()));
        // A hidden window (the end-of-ride dialog during its save) gets no close event.
        QObject::connect(dialog.backend, SIGNAL(shouldClose()), loop.get(), SLOT(quit()));
    }
    // The close event's type is private to Qt Quick, so the signal is named.
    QObject::connect(view.get(), SIGNAL(closing(QQuickCloseEvent*)), loop.get(), SLOT(quit()));

    view->setSource(QUrl(dialog.source));
    placeDialogWindow(view.get(), parent, dialog.openingSize.width(), dialog.openingSize.height());
    // The window may already have been closed while its QML was loading.
    if (view->isVisible())
        loop->exec();
    loop.reset();
    view.reset();
}

} // namespace velomira::ridudegui
