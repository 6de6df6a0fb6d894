#include "maingui/splashscreen.h"

#include "config/version.h"
#include "ridudegui/controls/qmlmodule.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace velomira::maingui {

SplashScreen::SplashScreen(QObject* parent) : QObject(parent), m_view(std::make_unique<QQuickView>())
{
    velomira::ridudegui::prepareQmlEngine(*m_view->engine());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setFlags(Qt::FramelessWindowHint);
    m_view->resize(WIDTH, HEIGHT);
    m_view->setInitialProperties({{QStringLiteral("splash"), QVariant::fromValue<QObject*>(this)}});
    m_view->setSource(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("SplashScreen.qml"))));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_view->setPosition(centredPosition(screen->geometry()));
}

SplashScreen::~SplashScreen()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

QPoint SplashScreen::centredPosition(const QRect& screen)
{
    return QPoint((screen.left() + screen.right()) / 2 - WIDTH / 2, (screen.top() + screen.bottom()) / 2 - HEIGHT / 2);
}

void SplashScreen::setWindowTitle(const QString& title)
{
    if (m_view)
        m_view->setTitle(title);
}

// While a modal window is up the splash only waits behind it: its animation
// would keep the application drawing frames for nothing.
void SplashScreen::show()
{
    if (!m_view)
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_view->show();
}

// The splash is not shown again: its window goes with its engine, its
// pictures and its render thread, which would otherwise stay beside the
// main window for the whole run.
void SplashScreen::close()
{
    QCoreApplication::instance()->removeEventFilter(this);
    m_view.reset();
    const bool wasWaiting = waitingForRider();
    m_modalWindows.clear();
    if (wasWaiting)
        emit waitingForRiderChanged();
}

bool SplashScreen::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        bool modal = false;
        if (auto* window = qobject_cast<QWindow*>(watched))
            modal = window->modality() != Qt::NonModal;
        else if (auto* widget = qobject_cast<QWidget*>(watched))
            modal = widget->isWindow() && widget->isModal();
        if (modal)
            setModalWindowShown(watched, type == QEvent::Show);
    }
    return QObject::eventFilter(watched, event);
}

void SplashScreen::setModalWindowShown(QObject* window, bool shown)
{
    const bool wasWaiting = waitingForRider();
    if (shown && !m_modalWindows.contains(window)) {
        m_modalWindows.insert(window);
        // A dialog deleted while shown sends no hide event.
        connect(window, &QObject::destroyed, this, [this](QObject* gone) { setModalWindowShown(gone, false); });
    } else if (!shown && m_modalWindows.remove(window)) {
        disconnect(window, nullptr, this, nullptr);
    }
    if (wasWaiting != waitingForRider())
        emit waitingForRiderChanged();
}

QString SplashScreen::version() const { return velomira::config::currentApplicationVersion().toString(); }

void SplashScreen::showMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

} // namespace velomira::maingui
