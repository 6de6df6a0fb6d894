#pragma once

#include <QString>

class QQuickWindow;

namespace velomira::util {

// Makes the application's fonts available before the first window exists.
// The product's seven- and fourteen-segment families are served by the DSEG
// fonts through font substitution.
void registerFonts();

// The shell's scenes draw with "Inter", but a text that names no family takes
// the application's font, the desktop's: this makes that Inter too, at the
// desktop's size. Does nothing when Inter could not be registered.
void useInterAsApplicationFont();

// Arranges one log line per process naming the graphics interface Qt Quick
// draws with, at the first scene-graph initialisation of any window passed here.
void logRenderingAdapterOnce(QQuickWindow* window, const QString& windowLabel);

// The name of a value of Qt Quick's graphics-interface enumeration.
QString graphicsApiName(int api);

} // namespace velomira::util
