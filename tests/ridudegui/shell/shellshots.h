#pragma once

#include "screenshots/shotregistry.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class QQuickWindow;

// A state of the application window, saved as "shell--<state>[--<theme>]":
// MainWindowShell with its initial properties over the shell's stand-ins,
// which setup may replace (a page's own back-end); act runs on the shown
// window before the picture is taken.
struct ShellState
{
    QString state;
    QVariantMap properties;
    bool themed = false;
    bool signedIn = true;
    StateSetup setup;
    std::function<void(QQuickWindow*)> act;
};

// A screen adds the window's states that show its page from a static initialiser.
bool addShellStates(std::function<QList<ShellState>()> states);
