#pragma once

class QCoreApplication;

namespace velomira::app {

// The application-wide event filters, installed on the application before any
// window exists and owned by it. One of them makes Return and Enter (the
// keypad's too, no other modifier held) press the focused button, switch,
// check box or segment of any Qt Quick window, as Space does: the dialogs of
// every engine, the shell's cards and the windows of their own alike. A
// second call installs nothing more.
void installApplicationEventFilters(QCoreApplication& app);

} // namespace velomira::app
