#pragma once

#include <QString>

class QApplication;

// Draws the Settings page on each of its panes, over the panes' real
// back-ends and a demo rider; returns the number of states that could not be drawn.
int drawSettingsStates(QApplication& app, const QString& outDir);
