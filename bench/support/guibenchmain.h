#pragma once

// The main of a benchmark program over the screens' back-ends: offscreen
// unless QT_QPA_PLATFORM names a platform,
// with test-mode folders so that no rider's files are touched.

#include "bench/support/benchratio.h"
#include "util/desktop/displayhelpers.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QStandardPaths>

namespace velomira::bench {

inline int runGuiBenchmarks(int argc, char** argv, RatioReporter& reporter)
{
    // A benchmark of drawn frames runs on the window system it is given.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // Windows drawn as the program draws its own.
    velomira::util::setWindowDrawing();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace velomira::bench
