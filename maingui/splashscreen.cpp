#include "maingui/splashscreen.h"

#include "config/version.h"
#include "ridudegui/controls/qmlmodule.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickView>
#include <QScreen>

namespace velomira::maingui {

SplashScreen::SplashScreen(QObject* parent) : QObject(parent), m_view(std::make_unique<QQuickView>())
{
    velomira::ridudegui::prepareQmlEngine(*m_view->engine());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setFlags(Qt::FramelessWindowHint);
    m_view->resize(WIDTH, HEIGHT);
    m_view->rootContext()->setContextProperty(QStringLiteral("splash"), this);
    m_view->setSource(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("SplashScreen.qml"))));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_view->setPosition(centredPosition(screen->geometry()));
}

SplashScreen::~SplashScreen() = default;

QPoint SplashScreen::centredPosition(const QRect& screen)
{
    return QPoint((screen.left() + screen.right()) / 2 - WIDTH / 2, (screen.top() + screen.bottom()) / 2 - HEIGHT / 2);
}

void SplashScreen::setWindowTitle(const QString& title) { m_view->setTitle(title); }

void SplashScreen::show() { m_view->show(); }

void SplashScreen::close() { m_view->close(); }

QString SplashScreen::version() const { return velomira::config::currentApplicationVersion().toString(); }

void SplashScreen::showMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

} // namespace velomira::maingui
