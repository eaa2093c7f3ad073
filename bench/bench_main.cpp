// The benchmarks' entry point: runs them as usual, then prints how each
// measured case compares with its floor or its textbook rival, from the same
// run, so the ratios never mix figures from different machines or loads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Runs the selected benchmarks through a console reporter that also stores each measured CPU time
// under its benchmark's name. Once the run ends, main looks up both names of each table row there
// and prints the first time divided by the second.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                cpuTime[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }

    // Per-iteration CPU time in the run's own time unit; with repetitions, the last one overwrites
    // the earlier.
    std::map<std::string, double> cpuTime;
};

struct Ratio {
    const char *measured;
    const char *against;
    const char *what;
};

// Names must match the reported ones exactly, including an argument such as /halves, and both
// sides of a pair need the same time unit.
const Ratio ratios[] = {
    {"BM_FillWholeMask_Scanline", "BM_FillWholeMask_Floor", "whole-mask fill / read-write floor"},
    {"BM_FillWholeMask_Textbook", "BM_FillWholeMask_Scanline", "textbook fill / our fill, whole mask"},
    {"BM_FillCapture_Textbook/halves", "BM_FillCapture/halves", "textbook fill / our fill, halves capture"},
    {"BM_FillCapture_Textbook/edge", "BM_FillCapture/edge", "textbook fill / our fill, edge capture"},
    {"BM_MenuFrame", "BM_PlayFrame_Floor", "menu frame / two-screen copy"},
    {"BM_PlayFrame_Typical", "BM_PlayFrame_Floor", "typical play frame / two-screen copy"},
    {"BM_PlayFrame_Halves", "BM_PlayFrame_Floor", "halves play frame / two-screen copy"},
    {"BM_PlayFrame_Edge", "BM_PlayFrame_Floor", "edge play frame (costliest) / two-screen copy"},
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool header = false;
    for (const Ratio &r : ratios) {
        auto a = reporter.cpuTime.find(r.measured);
        auto b = reporter.cpuTime.find(r.against);
        // A filter can leave either side unmeasured; the end checks come first because b is
        // dereferenced last, and a zero divisor is skipped too.
        if (a == reporter.cpuTime.end() || b == reporter.cpuTime.end() || b->second <= 0)
            continue;
        // Delayed until a pair is complete, so a run without one prints no heading.
        if (!header) {
            std::printf("\nRatios of CPU time, this run:\n");
            header = true;
        }
        // For example, 300 against 100 prints 3.00.
        std::printf("  %-48s %6.2f\n", r.what, a->second / b->second);
    }
    return 0;
}
