/*
 * Starts compiling the shell's QML in the background on an engine of its own and announces the end
 * through compiled(). The engine owns the component, so handing the engine over takes both away.
 */
#include "maingui/preparedshellengine.h"

#include "ridudegui/controls/qmlmodule.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>

namespace velomira::maingui {

PreparedShellEngine::PreparedShellEngine(QObject* parent)
    : QObject(parent), m_engine(std::make_unique<QQmlApplicationEngine>())
{
    velomira::ridudegui::prepareQmlEngine(*m_engine);
    m_shell = new QQmlComponent(m_engine.get(),
                                QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("MainWindowShell.qml"))),
                                QQmlComponent::Asynchronous, m_engine.get());
    // Compiling may already be over here, with no status change left to come. The signal is queued
    // because nobody can have connected to it during construction.
    if (!m_shell->isLoading()) {
        QMetaObject::invokeMethod(this, &PreparedShellEngine::compiled, Qt::QueuedConnection);
        return;
    }
    connect(m_shell, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading)
            emit compiled();
    });
}

PreparedShellEngine::~PreparedShellEngine() = default;

bool PreparedShellEngine::isCompiled() const { return m_shell && !m_shell->isLoading(); }

std::unique_ptr<QQmlApplicationEngine> PreparedShellEngine::takeEngine()
{
    // The component lives on inside the engine, so its later status changes must no longer reach
    // this object. Afterwards isCompiled() returns false.
    if (m_shell)
        disconnect(m_shell, nullptr, this, nullptr);
    m_shell = nullptr;
    return std::move(m_engine);
}

} // namespace velomira::maingui
