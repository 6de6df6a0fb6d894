#pragma once

// A console reporter that prints, after the usual table, each figure's time
// divided by its baseline's from the same run, so the ratio holds on a
// busy machine where the raw times do not. A benchmark run in repetitions
// counts by its median. Names may leave out what follows the arguments
// ("BM_Parse/hours:16" for "BM_Parse/hours:16/repeats:5").

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velomira::bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Pairs of (figure, baseline) benchmark names.
    RatioReporter(std::initializer_list<std::pair<std::string, std::string>> ratios) : m_ratios(ratios) {}

    // How a longer input's ratio to its baseline compares with a shorter
    // one's: 1.0 when the cost grows as the input does.
    struct Growth
    {
        std::string longFigure, longBaseline, shortFigure, shortBaseline;
    };
    void addGrowth(Growth growth) { m_growths.push_back(std::move(growth)); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // Work spread over other threads is measured in wall time
            // (UseRealTime); such a figure is known by its plain name too.
            const bool realTime = !run.run_name.time_type.empty();
            const double time = realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            std::string shortName = run.run_name.function_name;
            if (!run.run_name.args.empty())
                shortName += "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    m_times[shortName] = time;
                    m_medians.insert(shortName);
                }
                continue;
            }
            m_times[run.benchmark_name()] = time;
            if (realTime)
                m_times[run.run_name.function_name] = time;
            if (!m_medians.count(shortName))
                m_times[shortName] = time;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [figure, baseline] : m_ratios)
            printRatio(figure, baseline);
        for (const Growth& growth : m_growths)
            printGrowth(growth);
    }

private:
    double timeOf(const std::string& name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() ? 0.0 : found->second;
    }

    void printGrowth(const Growth& g) const
    {
        const double lf = timeOf(g.longFigure), lb = timeOf(g.longBaseline);
        const double sf = timeOf(g.shortFigure), sb = timeOf(g.shortBaseline);
        if (lf <= 0.0 || lb <= 0.0 || sf <= 0.0 || sb <= 0.0)
            return;
        std::printf("(%s / %s) / (%s / %s) = %.2f\n", g.longFigure.c_str(), g.longBaseline.c_str(),
                    g.shortFigure.c_str(), g.shortBaseline.c_str(), (lf / lb) / (sf / sb));
    }

    void printRatio(const std::string& figure, const std::string& baseline) const
    {
        const auto f = m_times.find(figure);
        const auto b = m_times.find(baseline);
        if (f == m_times.end() || b == m_times.end() || b->second <= 0.0)
            return;
        std::printf("%s / %s = %.2f\n", figure.c_str(), baseline.c_str(), f->second / b->second);
    }

    std::vector<std::pair<std::string, std::string>> m_ratios;
    std::vector<Growth> m_growths;
    std::map<std::string, double> m_times;
    std::set<std::string> m_medians;
};

} // namespace velomira::bench
