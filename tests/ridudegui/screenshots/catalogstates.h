#pragma once

class QApplication;
class QString;

// Draws the ride catalogue over a demo catalogue in its states; returns the
// number of states that could not be drawn.
int drawCatalogStates(QApplication& app, const QString& outDir);
