// The console table of a bench followed by its own closing lines, which set each figure beside
// its peer from the times of the same run.
#pragma once

#include "bench/support/ConsoleOutput.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Each run's CPU and wall time per iteration, in microseconds whatever the unit of the table.
class PeerTimes : public benchmark::ConsoleReporter {
public:
    using Closing = std::function<void(const PeerTimes&)>;

    explicit PeerTimes(Closing closing) : ConsoleReporter(consoleOptions()), closing_(std::move(closing)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            double toMicro = 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            cpu_[run.benchmark_name()] = run.GetAdjustedCPUTime() * toMicro;
            wall_[run.benchmark_name()] = run.GetAdjustedRealTime() * toMicro;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        closing_(*this);
    }

    // 0 for a figure that was not run (a filter left it out), so the closing lines still print.
    double cpu(const std::string& name) const { return find(cpu_, name); }
    double wall(const std::string& name) const { return find(wall_, name); }
    double cpuRatio(const std::string& a, const std::string& b) const { return ratio(cpu_, a, b); }
    double wallRatio(const std::string& a, const std::string& b) const { return ratio(wall_, a, b); }

private:
    using Times = std::map<std::string, double>;
    static double find(const Times& times, const std::string& name)
    {
        auto it = times.find(name);
        return it == times.end() ? 0.0 : it->second;
    }
    static double ratio(const Times& times, const std::string& a, const std::string& b)
    {
        return times.count(a) && find(times, b) > 0 ? find(times, a) / find(times, b) : 0.0;
    }

    Closing closing_;
    Times cpu_, wall_;
};

// The whole program: the benchmarks the command line picks, the table, then the closing lines.
inline int runWithPeerTimes(int argc, char** argv, PeerTimes::Closing closing)
{
    benchmark::Initialize(&argc, argv);
    PeerTimes reporter(std::move(closing));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
