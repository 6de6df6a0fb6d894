#pragma once

#include <QString>

class QApplication;

// Draws the application window on each section's page and in its banners'
// states; returns the number of states that could not be drawn.
int drawShellStates(QApplication& app, const QString& outDir);
