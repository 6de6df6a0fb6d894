#pragma once

#include <QString>

namespace velomira::util {

// The processor's marketing name for the start-up log, from the kernel's
// processor table ("model name"); empty when it has none.
QString processorName(const QString& cpuInfoPath = QStringLiteral("/proc/cpuinfo"));

// The machine's model as the firmware names it, or the hardware kind
// (uname's machine field) when the firmware says nothing.
QString machineName(const QString& productNamePath = QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));

// Shows a file in the desktop's file manager by opening the folder that
// holds it. Nothing is reported when that fails.
void revealInFolder(const QString& path);

} // namespace velomira::util
