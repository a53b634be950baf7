#pragma once
// Keeps the best time of every benchmark's repetitions, so that a program can print the ratios
// of its pairs after the runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vimago {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                // The best of the repetitions: other work on the machine only ever adds time.
                auto [it, fresh] = times.emplace(nameOf(r), r.GetAdjustedRealTime());
                if (!fresh)
                    it->second = std::min(it->second, r.GetAdjustedRealTime());
                auto [cpu, first] = cpuTimes.emplace(nameOf(r), r.GetAdjustedCPUTime());
                if (!first)
                    cpu->second = std::min(cpu->second, r.GetAdjustedCPUTime());
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // The best time of a run, 0 when it did not run.
    double timeOf(const std::string& name) const
    {
        auto it = times.find(name);
        return it == times.end() ? 0 : it->second;
    }

    // One line of the ratio table: ours / theirs of the best times beside the goal, "MISSED"
    // when above it; nothing when either did not run.
    void printRatio(const std::string& what, const std::string& ours, const std::string& theirs,
                    double goal) const
    {
        const double a = timeOf(ours), b = timeOf(theirs);
        if (a > 0 && b > 0)
            std::printf("%-34s %7.3f  (goal <= %.1f)%s\n", what.c_str(), a / b, goal,
                        a / b <= goal ? "" : "  MISSED");
    }

    // A ratio that has no goal of its own, printed beside those that do.
    void printRatio(const std::string& what, const std::string& ours, const std::string& theirs) const
    {
        const double a = timeOf(ours), b = timeOf(theirs);
        if (a > 0 && b > 0)
            std::printf("%-34s %7.3f\n", what.c_str(), a / b);
    }

    // The same of the process's processor time, all threads together: on a machine whose cores
    // are busy with other work it leaves out the waits for a core that a hand-over between
    // threads meets.
    void printCpuRatio(const std::string& what, const std::string& ours, const std::string& theirs) const
    {
        const auto a = cpuTimes.find(ours), b = cpuTimes.find(theirs);
        if (a != cpuTimes.end() && b != cpuTimes.end() && a->second > 0 && b->second > 0)
            std::printf("%-34s %7.3f  (processor time)\n", what.c_str(), a->second / b->second);
    }

    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;

private:
    static std::string nameOf(const Run& r)
    {
        const auto& n = r.run_name;
        return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
    }
};

// Milliseconds of real time over three repetitions, each reported: the reporter keeps the best.
inline benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* b)
{
    return b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(3)
        ->ReportAggregatesOnly(false);
}

}  // namespace vimago
