#include "ridudegui/controls/topleveldialog.h"

#include "config/velomirasettings.h"
#include "ridudegui/controls/shelloverlayhost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>

namespace velomira::ridudegui {

namespace {
Q_LOGGING_CATEGORY(lcGui, "velomira.gui")
} // namespace

void keepUnseenUntilFirstFrame(QQuickWindow* window)
{
    window->setOpacity(0.0);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [window] { window->setOpacity(1.0); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

std::optional<QRect> restorableDialogGeometry(const QVariant& saved, const QSize& minimum)
{
    if (saved.typeId() != QMetaType::QRect)
        return std::nullopt;
    const QRect rect = saved.toRect();
    if (!rect.isValid() || rect.width() < minimum.width() || rect.height() < minimum.height()
        || !isRectVisibleOnAnyScreen(rect))
        return std::nullopt;
    return rect;
}

QRect fittedToScreen(const QRect& rect)
{
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = rect.intersected(screen->availableGeometry());
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    if (!best)
        return rect;
    const QRect bounds = best->availableGeometry().adjusted(0, 32, 0, 0);
    if (bounds.contains(rect))
        return rect;
    QRect fitted(rect.topLeft(), rect.size().boundedTo(bounds.size()));
    fitted.moveLeft(rect.left() < bounds.left() ? bounds.left()
                                                : std::min(rect.left(), bounds.right() + 1 - fitted.width()));
    fitted.moveTop(rect.top() < bounds.top() ? bounds.top()
                                             : std::min(rect.top(), bounds.bottom() + 1 - fitted.height()));
    return fitted;
}

void runTopLevelDialog(const TopLevelDialog& dialog, QWidget* parent, const std::function<void(QQuickView*)>& wire)
{
    auto view = std::make_unique<QQuickView>();
    view->setTitle(QCoreApplication::translate("QObject", dialog.title.toUtf8().constData()));
    view->setFlags(Qt::Dialog);
    view->setModality(Qt::ApplicationModal);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    // The sheet's colour from the first clear on, never the default white.
    view->setColor(QGuiApplication::palette().color(QPalette::Window));
    view->setMinimumSize(dialog.minimumSize);
    QVariantMap properties = dialog.properties;
    if (!dialog.propertyName.isEmpty())
        properties.insert(dialog.propertyName, QVariant::fromValue(dialog.backend));
    view->setInitialProperties(properties);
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

    std::optional<QRect> saved;
    if (!dialog.geometryKey.isEmpty()) {
        saved = restorableDialogGeometry(config::VelomiraSettings().value(dialog.geometryKey), dialog.minimumSize);
        // Kept when the window goes out of sight: a window hidden for a while (the end-of-ride
        // dialog during its save) is closed later without being seen again.
        QObject::connect(view.get(), &QWindow::visibleChanged, view.get(), [view = view.get(), key = dialog.geometryKey] {
            if (view->isVisible())
                return;
            config::VelomiraSettings().setValue(key, view->geometry());
        });
    }

    view->setSource(QUrl(dialog.source));
    // The window is shown only with its content whole: a source that still
    // loads (a file not in the resources) is waited for without blocking.
    if (view->status() == QQuickView::Loading) {
        QEventLoop loading;
        QObject::connect(view.get(), &QQuickView::statusChanged, &loading, &QEventLoop::quit);
        while (view->status() == QQuickView::Loading)
            loading.exec();
    }
    if (view->status() != QQuickView::Ready || !view->rootObject()) {
        qCWarning(lcGui).noquote() << "Dialog" << dialog.source << "failed to load:" << view->errors();
        return;
    }
    keepUnseenUntilFirstFrame(view.get());
    if (saved) {
        const QRect fitted = fittedToScreen(*saved);
        if (fitted != *saved)
            qCInfo(lcGui) << dialog.source << "saved geometry" << *saved << "did not fit the screen ->" << fitted;
        view->setGeometry(fitted);
        view->show();
    } else {
        placeDialogWindow(view.get(), parent, dialog.openingSize.width(), dialog.openingSize.height());
    }
    // The window may already have been closed while its QML was loading.
    if (view->isVisible())
        loop->exec();
    if (!dialog.geometryKey.isEmpty() && view->isVisible())
        config::VelomiraSettings().setValue(dialog.geometryKey, view->geometry());
    loop.reset();
    view.reset();
}

} // namespace velomira::ridudegui
