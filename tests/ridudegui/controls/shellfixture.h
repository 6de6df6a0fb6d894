#pragma once

// A stand-in for the shell window: an overlay item named "overlayContent",
// a focused text field and an Escape shortcut of its own, registered with
// the overlay host like the real shell.

#include "ridudegui/controls/qmlmodule.h"
#include "ridudegui/controls/shelloverlayhost.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

class ShellFixture
{
public:
    ShellFixture()
    {
        view = std::make_unique<QQuickView>();
        velomira::ridudegui::prepareQmlEngine(*view->engine());
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(QUrl(QStringLiteral("qrc:/shellfixture/Shell.qml")));
        view->resize(800, 600);
        view->show();
        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        overlay = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("overlayContent"));
        editor = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("editor"));
        QVERIFY(overlay && editor);
        editor->forceActiveFocus();
        velomira::ridudegui::ShellOverlayHost::instance().registerShell(view->engine(), overlay);
    }

    ~ShellFixture()
    {
        velomira::ridudegui::ShellOverlayHost::instance().registerShell(nullptr, nullptr);
        velomira::ridudegui::ShellOverlayHost::instance().setMountedHook({});
    }

    bool shortcutFired() const { return view->rootObject()->property("shortcutFired").toBool(); }

    std::unique_ptr<QQuickView> view;
    QQuickItem* overlay = nullptr;
    QQuickItem* editor = nullptr;
};
