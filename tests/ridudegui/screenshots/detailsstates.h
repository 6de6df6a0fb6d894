#pragma once

class QApplication;
class QString;

// Draws the ride details pane, the queue builder and the queue summary
// dialog in their states; returns the number of states that could not be drawn.
int drawDetailsStates(QApplication& app, const QString& outDir);
