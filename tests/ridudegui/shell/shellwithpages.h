#pragma once

#include "ridudegui/controls/qmlmodule.h"
#include "tests/ridudegui/shell/shellstandins.h"
#include "tests/ridudegui/training/faketraining.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <array>

namespace velomira::test {

// The application window over its stand-ins, Home on screen and the pages
// behind it built too: Rides, Home, Challenges, Training and Settings.
class ShellWithPages
{
public:
    static constexpr int kHome = 3;
    static constexpr std::array<int, 5> kPages{0, 3, 4, 5, 6};

    // An empty answer once the window is shown and every page built; else what is missing.
    QString open()
    {
        velomira::ridudegui::prepareQmlEngine(m_engine);
        QVariantMap properties = putShellStandIns(&m_training, true, &m_owner);
        properties.insert(QStringLiteral("normalPage"), kHome);
        m_engine.setInitialProperties(properties);
        m_engine.load(QUrl(velomira::ridudegui::qmlFileUrl(QStringLiteral("MainWindowShell.qml"))));
        if (m_engine.rootObjects().isEmpty())
            return QStringLiteral("the window did not load");
        m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().first());
        if (!m_window || !QTest::qWaitForWindowExposed(m_window))
            return QStringLiteral("the window was not shown");
        m_window->setProperty("preloadPages", true);
        m_stack = m_window->findChild<QQuickItem*>(QStringLiteral("pageStack"));
        if (!m_stack)
            return QStringLiteral("the window has no page stack");
        for (int index : kPages) {
            if (!QTest::qWaitFor([this, index] { return page(index) != nullptr; }, 30000))
                return QStringLiteral("page %1 was not built").arg(index);
        }
        return {};
    }

    QQuickWindow* window() const { return m_window; }

    QQuickItem* page(int index) const
    {
        return qobject_cast<QQuickItem*>(m_stack->childItems().at(index)->property("item").value<QObject*>());
    }

private:
    QObject m_owner;
    FakeTraining m_training;
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_stack = nullptr;
};

} // namespace velomira::test
