#pragma once

// A console reporter that prints, after the usual table, each figure's time
// divided by its baseline's from the same run, so the ratio holds on a
// busy machine where the raw times do not.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velomira::bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Pairs of (figure, baseline) benchmark names.
    RatioReporter(std::initializer_list<std::pair<std::string, std::string>> ratios) : m_ratios(ratios) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // Work spread over other threads is measured in wall time
            // (UseRealTime); such a figure is known by its plain name too.
            const bool realTime = !run.run_name.time_type.empty();
            const double time = realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            m_times[run.benchmark_name()] = time;
            if (realTime)
                m_times[run.run_name.function_name] = time;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [figure, baseline] : m_ratios)
            printRatio(figure, baseline);
    }

private:
    void printRatio(const std::string& figure, const std::string& baseline) const
    {
        const auto f = m_times.find(figure);
        const auto b = m_times.find(baseline);
        if (f == m_times.end() || b == m_times.end() || b->second <= 0.0)
            return;
        std::printf("%s / %s = %.2f\n", figure.c_str(), baseline.c_str(), f->second / b->second);
    }

    std::vector<std::pair<std::string, std::string>> m_ratios;
    std::map<std::string, double> m_times;
};

} // namespace velomira::bench
