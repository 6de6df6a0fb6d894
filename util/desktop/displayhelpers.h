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

// Before the application object (it may make the first OpenGL context): how
// the windows are drawn. They go without a depth and a stencil buffer: the
// scenes are flat layers, drawn back to front, and clipped by rectangles of
// the window only (scissors); a renderer in software would otherwise clear
// both buffers at every picture. Mesa's software rasteriser, where it draws
// them, works on `softwareRasteriserThreads()` threads. A variable the user
// set is left as it is.
void setWindowDrawing();

// Two threads, or one on a single core. Mesa's own choice, a thread for every
// core, shares each picture among them all; a ride's picture is too little
// work for that, and waking and joining them all at every picture costs more
// processor time than it saves, while two keep a full-screen picture within a
// film's pace.
int softwareRasteriserThreads();

// Arranges one log line per process naming the graphics interface Qt Quick
// draws with, at the first scene-graph initialisation of any window passed here.
void logRenderingAdapterOnce(QQuickWindow* window, const QString& windowLabel);

// The name of a value of Qt Quick's graphics-interface enumeration.
QString graphicsApiName(int api);

} // namespace velomira::util
