#pragma once

#include <QTest>

// Skips a row that fails in this build for a cause the build knows: a piece
// it leaves out (Qt's private parts, VELOMIRA_QT_PRIVATE off) whose stand-in
// has the fault. The row is not passed over in silence: the test command
// lists every row skipped so, by name, as the known faults of that build
// (scripts/known-faults.sh). `why` says what fails.
#define VELOMIRA_KNOWN_FAULT(why) QSKIP("known fault of this build: " why)
