/*
 * Registers the audio path's Google Benchmark rows, runs them, and prints a summary table of
 * per-sample times, operation times, figures and target checks. Each registration function adds a
 * row to a function-local list and registers a library benchmark that wraps the body. Bodies
 * report through named counters, and CCollectingReporter gathers those counters from the aggregate
 * runs. main checks first whether it was started as a child, then runs the deferred registrations,
 * runs every benchmark through the reporter and prints the table from what it gathered. StopFigure
 * and the figure wrapper share StoppedFigures and RunningFigure, so a row stopped in one
 * repetition stays stopped in later ones.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "tests/Quarn/Audio/DSP/AllocationCounter.h"
#include "tests/ScratchFolder.h"

namespace QuarnBench {

// Each thread gets its own counter on its first call. Only the difference between two calls on the
// same thread means anything, as in TimeBlocks.
std::size_t AllocationCount()
{
    // Only this thread's: the timed loops run on it, while the plug-ins' worker threads allocate
    // at their own pace (a timer's wait) and would show in a count of the whole process.
    static thread_local Quarn::Testing::CAllocationCounter counter(Quarn::Testing::CAllocationCounter::eThisThread);
    return counter.GetCount();
}

namespace {

// Counter names link the setters below to the reporter's lookups, so a name changed on one side
// alone turns that column into "-" or "not measured".
const char* kTimeCounter = "t_per_sample";
const char* kAllocCounter = "allocs";
const char* kRatioCounter = "ratio";
const char* kOperationCounter = "t_per_op";
const char* kFigureCounter = "figure";
// Prefix of argv[1] that makes this program run one registered child. The rest of argv[1] is the
// child's name.
const char* kChildOption = "--quarn_bench_child=";
// The table's columns, which must match the Arg values that RegisterCase gives every case.
const int kBlocks[] = {64, 512, 4096};

// One row: rank orders the printed table, key is both the library benchmark's name and the key
// into the reporter's results, and label is the printed text.
struct CCase
{
    int rank;
    std::string key;
    std::string label;
};

// Built on first use, so a registration finds the list ready whatever order static objects are
// built in. The same holds for the other lists below.
std::vector<CCase>& Cases()
{
    static std::vector<CCase> cases;
    return cases;
}

std::vector<CCase>& Operations()
{
    static std::vector<CCase> operations;
    return operations;
}

// limit is the upper bound the chosen value is checked against. median picks the median aggregate
// over the lowest, and parts names extra counters printed after the figure.
struct CFigure
{
    int rank;
    std::string key;
    std::string label;
    std::string unit;
    double limit;
    bool median;
    std::vector<CFigurePart> parts;
};

std::vector<CFigure>& Figures()
{
    static std::vector<CFigure> figures;
    return figures;
}

// The figure rows that stopped, by key, with their message, and the row that is running.
std::map<std::string, std::string>& StoppedFigures()
{
    static std::map<std::string, std::string> stopped;
    return stopped;
}

std::string& RunningFigure()
{
    static std::string key;
    return key;
}

// Run by main before benchmark::Initialize, after all static registrations, so their benchmarks
// come last.
std::vector<std::function<void()>>& LastRegistrations()
{
    static std::vector<std::function<void()>> registrations;
    return registrations;
}

// Keyed by child name. A second RegisterChild with the same name replaces the first body.
std::map<std::string, std::function<int()>>& Children()
{
    static std::map<std::string, std::function<int()>> children;
    return children;
}

// Custom statistics for ComputeStatistics. An empty vector gives 0.
double Max(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double Min(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Keeps the fastest repetition's time (on a shared machine the figure least disturbed by other
// processes; the library's own output beside it shows the median and the spread) and the largest
// allocation count of every case and block size, and
// prints what the library prints.
class CCollectingReporter : public benchmark::ConsoleReporter
{
public:
    // OO_Tabular prints the counters as columns of the library's own console output.
    CCollectingReporter() : benchmark::ConsoleReporter(benchmark::ConsoleReporter::OO_Tabular) {}

    // -1 marks a value that no aggregate supplied. allocations starts at 0 so a missing count
    // reads as none.
    struct CResult
    {
        double nsPerSample = -1.0;
        double allocations = 0.0;
        double ratio = -1.0;
        double lowestRatio = -1.0;
        double highestRatio = -1.0;
        double usPerOperation = -1.0;
        double lowestFigure = -1.0;
        double medianFigure = -1.0;
        std::map<std::string, double> medianCounters;
    };

    // Every registration reports aggregates only, so plain runs are skipped. Each aggregate fills
    // the fields tied to its name: min for time, operation and the lowest figure; max for
    // allocations and the highest ratio; median for the ratio, the median figure and all counters.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Aggregate)
                continue;
            // Indexed by benchmark name, then by the argument string, such as "512" for a case's
            // block size or "" for rows registered without Arg.
            CResult& result = results[run.run_name.function_name][run.run_name.args];
            auto time = run.counters.find(kTimeCounter);
            auto allocs = run.counters.find(kAllocCounter);
            auto ratio = run.counters.find(kRatioCounter);
            auto operation = run.counters.find(kOperationCounter);
            auto figure = run.counters.find(kFigureCounter);
            if (run.aggregate_name == "min" && figure != run.counters.end())
                result.lowestFigure = figure->second.value;
            if (run.aggregate_name == "median" && figure != run.counters.end())
                result.medianFigure = figure->second.value;
            if (run.aggregate_name == "median")
                for (const auto& counter : run.counters)
                    result.medianCounters[counter.first] = counter.second.value;
            if (run.aggregate_name == "min" && operation != run.counters.end())
                result.usPerOperation = operation->second.value * 1e6;
            if (run.aggregate_name == "median" && ratio != run.counters.end())
                result.ratio = ratio->second.value;
            if (run.aggregate_name == "min" && ratio != run.counters.end())
                result.lowestRatio = ratio->second.value;
            if (run.aggregate_name == "max" && ratio != run.counters.end())
                result.highestRatio = ratio->second.value;
            if (run.aggregate_name == "min" && time != run.counters.end())
                result.nsPerSample = time->second.value * 1e9;
            if (run.aggregate_name == "max" && allocs != run.counters.end())
                result.allocations = allocs->second.value;
        }
        // Forwarded so the library's median and spread still print beside the summary.
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, std::map<std::string, CResult>> results;
};

// The fastest nanoseconds per channel-sample of one case and block, or -1 when that row or block
// did not run, for example under a filter.
double Figure(const CCollectingReporter& reporter, const std::string& key, int block)
{
    auto c = reporter.results.find(key);
    if (c == reporter.results.end())
        return -1.0;
    auto r = c->second.find(std::to_string(block));
    return r == c->second.end() ? -1.0 : r->second.nsPerSample;
}

// The table ratio divides two case rows. The paired ratio comes from a RegisterPair row, and when
// that row exists the target is judged on it alone. For example, a = 3.0 and b = 2.5 print "table
// 1.20"; a paired median of 1.05 against a limit of 1.0 prints NOT MET. Empty numerator and
// denominator keys find no row, so only the paired ratio can print.
void PrintRatio(const CCollectingReporter& reporter, const char* text, const char* numerator, const char* denominator,
                const char* pair, int block, double limit)
{
    const double a = Figure(reporter, numerator, block);
    const double b = Figure(reporter, denominator, block);
    double paired = -1.0, lowest = -1.0, highest = -1.0;
    auto c = reporter.results.find(pair);
    if (c != reporter.results.end())
    {
        auto r = c->second.find(std::to_string(block));
        if (r != c->second.end())
        {
            paired = r->second.ratio;
            lowest = r->second.lowestRatio;
            highest = r->second.highestRatio;
        }
    }
    // b must be positive as well as present, so a / b is never a division by zero.
    if ((a < 0.0 || b <= 0.0) && paired < 0.0)
    {
        std::printf("  %-44s not measured\n", text);
        return;
    }
    std::printf("  %-44s", text);
    if (a >= 0.0 && b > 0.0)
        std::printf("  table %5.2f", a / b);
    if (paired >= 0.0)
        std::printf("  paired %5.2f (%.2f-%.2f)", paired, lowest, highest);
    // When paired is negative, the check above guarantees that a and b are valid here.
    const double figure = paired >= 0.0 ? paired : a / b;
    std::printf("  (target <= %.2f: %s)\n", limit, figure <= limit ? "met" : "NOT MET");
}

// The largest of the rows' figures at one block size against an upper limit in nanoseconds.
void PrintLimit(const CCollectingReporter& reporter, const char* text, const char* keyPrefix, int block, double limit)
{
    double largest = -1.0;
    std::string slowest;
    for (const CCase& c : Cases())
    {
        // Prefix match: only rows whose key starts with keyPrefix compete.
        if (c.key.compare(0, std::strlen(keyPrefix), keyPrefix) != 0)
            continue;
        const double figure = Figure(reporter, c.key, block);
        // Rows that did not run give -1, which never beats the starting -1, so largest stays
        // negative only when no row ran.
        if (figure > largest)
        {
            largest = figure;
            // The printed name is the key minus the prefix.
            slowest = c.key.substr(std::strlen(keyPrefix));
        }
    }
    if (largest < 0.0)
    {
        std::printf("  %-44s not measured\n", text);
        return;
    }
    std::printf("  %-44s  %5.2f ns (%s)  (target <= %.2f: %s)\n", text, largest, slowest.c_str(), limit,
                largest <= limit ? "met" : "NOT MET");
}

void PrintTable(const CCollectingReporter& reporter)
{
    // Copied and stable-sorted, so rows with equal rank keep their registration order.
    std::vector<CCase> cases = Cases();
    std::stable_sort(cases.begin(), cases.end(), [](const CCase& a, const CCase& b) { return a.rank < b.rank; });

    std::printf("\nNanoseconds per channel-sample at %.0f Hz (fastest of the repetitions)\n\n", kSampleRate);
    std::printf("%-62s %9s %9s %9s  %s\n", "case", "64", "512", "4096", "allocations");
    bool anyAllocation = false;
    for (const CCase& c : cases)
    {
        auto found = reporter.results.find(c.key);
        if (found == reporter.results.end())
            continue;  // filtered out
        std::printf("%-62s", c.label.c_str());
        // One allocation figure per row: the largest over the three block sizes.
        double allocs = 0.0;
        for (int block : kBlocks)
        {
            auto r = found->second.find(std::to_string(block));
            if (r == found->second.end() || r->second.nsPerSample < 0.0)
                std::printf(" %9s", "-");
            else
                std::printf(" %9.3f", r->second.nsPerSample);
            if (r != found->second.end())
                allocs = std::max(allocs, r->second.allocations);
        }
        std::printf("  %.0f\n", allocs);
        // Feeds the final steady-state line of the targets.
        anyAllocation = anyAllocation || allocs > 0.0;
    }
    if (!Operations().empty())
        std::printf("\n%-62s %9s  %s\n", "operation (microseconds, fastest of the repetitions)", "time", "allocations each");
    for (const CCase& c : Operations())
    {
        auto found = reporter.results.find(c.key);
        if (found == reporter.results.end() || found->second.empty())
            continue;
        // Operations and figures are registered without Arg, so their one result sits under the ""
        // argument, which begin() reaches.
        const CCollectingReporter::CResult& r = found->second.begin()->second;
        std::printf("%-62s %9.1f  %.0f\n", c.label.c_str(), r.usPerOperation, r.allocations);
    }
    std::vector<CFigure> figures = Figures();
    std::stable_sort(figures.begin(), figures.end(), [](const CFigure& a, const CFigure& b) { return a.rank < b.rank; });
    if (!figures.empty())
        std::printf("\n%-62s %9s\n", "editor (lowest repetition, or median where marked)", "figure");
    for (const CFigure& f : figures)
    {
        auto stopped = StoppedFigures().find(f.key);
        // A stopped row prints its message. If the library still reported aggregates for it, the
        // row's value prints as well.
        if (stopped != StoppedFigures().end())
            std::printf("%-62s %9s: %s\n", f.label.c_str(), "stopped", stopped->second.c_str());
        auto found = reporter.results.find(f.key);
        if (found == reporter.results.end() || found->second.empty())
            continue;
        const CCollectingReporter::CResult& r = found->second.begin()->second;
        const double value = f.median ? r.medianFigure : r.lowestFigure;
        if (value < 0.0)
        {
            std::printf("%-62s %9s\n", f.label.c_str(), "-");
            continue;
        }
        std::printf("%-62s %9.2f %-3s (target <= %g %s: %s)", (f.label + (f.median ? " [median]" : "")).c_str(),
                    value, f.unit.c_str(), f.limit, f.unit.c_str(), value <= f.limit ? "met" : "NOT MET");
        // Each part prints only if a median counter of that name was reported.
        for (const CFigurePart& part : f.parts)
        {
            auto counter = r.medianCounters.find(part.counter);
            if (counter != r.medianCounters.end())
                std::printf("; %s %.2f", part.label.c_str(), counter->second);
        }
        std::printf("\n");
    }
    std::printf("\nTargets\n");
    std::printf("(table: the rows above; paired: median of nine repetitions that run both kinds of block in turn, "
                "lowest-highest in brackets)\n");
    PrintRatio(reporter, "a / interleaved reference, 512 samples", "eq_a_static", "ref_interleaved", "pair_a_ref", 512,
               1.0);
    PrintRatio(reporter, "a / interleaved reference, 64 samples", "eq_a_static", "ref_interleaved", "pair_a_ref", 64,
               1.3);
    PrintRatio(reporter, "e / a per channel-sample, 512 samples", "eq_e_stereo", "eq_a_static", "pair_e_a", 512, 0.6);
    // Empty case keys leave only the paired row to judge. The same holds for the editor rows
    // below.
    PrintRatio(reporter, "e / a, 512 samples, baseline kernel (two lanes)", "", "", "pair_e_a_two_lanes", 512, 0.6);
    for (int block : {512, 4096})
    {
        const std::string f = "f / b per channel-sample, " + std::to_string(block) + " samples";
        const std::string g = "g / c per channel-sample, " + std::to_string(block) + " samples";
        PrintRatio(reporter, f.c_str(), "eq_f_stereo_nonlinear", "eq_b_nonlinear_limiter", "pair_f_b", block, 1.0);
        PrintRatio(reporter, g.c_str(), "eq_g_stereo_oversampling", "eq_c_oversampling", "pair_g_c", block, 1.0);
    }
    PrintRatio(reporter, "c / b, 512 samples", "eq_c_oversampling", "eq_b_nonlinear_limiter", "pair_c_b", 512, 2.0);
    PrintRatio(reporter, "h / e (host path over the DSP object), 512 samples", "host_h_stereo", "eq_e_stereo",
               "pair_h_e", 512, 1.05);
    PrintRatio(reporter, "h / e (host path over the DSP object), 64 samples", "host_h_stereo", "eq_e_stereo",
               "pair_h_e", 64, 1.15);
    PrintRatio(reporter, "audio render, editor open / closed, 512 samples", "", "", "pair_editor_audio", 512, 1.02);
    PrintRatio(reporter, "full redraw, drawing weighed / unweighed", "", "", "pair_editor_redraw_weighed", 512, 1.02);
    PrintLimit(reporter, "peak meter, stereo pair, 512, slowest signal", "meter_pair_", 512, 1.5);
    PrintLimit(reporter, "peak meter, mono, 512, slowest signal", "meter_mono_", 512, 1.5);
    std::printf("  %-58s %s\n", "allocations in the timed loops (steady state)", anyAllocation ? "SOME" : "none");
}

}  // namespace

void RegisterCase(int rank, const char* key, const char* label, std::function<void(benchmark::State&)> body)
{
    Cases().push_back(CCase{rank, key, label});
    benchmark::RegisterBenchmark(key, [body](benchmark::State& state) { body(state); })
        ->Arg(64)
        ->Arg(512)
        ->Arg(4096)
        ->Unit(benchmark::kNanosecond)
        ->MinTime(0.1)
        ->Repetitions(7)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max)
        ->ReportAggregatesOnly(true);
}

void RegisterOperation(int rank, const char* key, const char* label, std::function<void(benchmark::State&)> body)
{
    Operations().push_back(CCase{rank, key, label});
    // Sorted after each push, so PrintTable can list operations in rank order without sorting them
    // again.
    std::stable_sort(Operations().begin(), Operations().end(),
                     [](const CCase& a, const CCase& b) { return a.rank < b.rank; });
    benchmark::RegisterBenchmark(key, [body](benchmark::State& state) { body(state); })
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.1)
        ->Repetitions(7)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max)
        ->ReportAggregatesOnly(true);
}

void SetOperationCounters(benchmark::State& state, std::size_t allocationCount)
{
    // A counter of 1 per iteration, taken as a rate and inverted, gives seconds per iteration.
    state.counters[kOperationCounter] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // kAvgIterations divides by the iteration count, so 70 allocations over 10 iterations report 7
    // per operation.
    state.counters[kAllocCounter] = benchmark::Counter(double(allocationCount), benchmark::Counter::kAvgIterations);
}

void RegisterPair(const char* key, std::function<void(benchmark::State&)> body, int block, bool realTime)
{
    benchmark::internal::Benchmark* pair =
        benchmark::RegisterBenchmark(key, [body](benchmark::State& state) { body(state); });
    if (realTime)
        pair->UseRealTime();
    pair->Arg(block)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.2)
        ->Repetitions(9)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max)
        ->ReportAggregatesOnly(true);
}

void RegisterFigure(int rank, const char* key, const char* label, const char* unit, double limit, bool median,
                    int repetitions, std::function<void(benchmark::State&)> body, int iterations,
                    std::vector<CFigurePart> parts)
{
    Figures().push_back(CFigure{rank, key, label, unit, limit, median, std::move(parts)});
    benchmark::internal::Benchmark* figure = benchmark::RegisterBenchmark(key,
                                 [body, name = std::string(key)](benchmark::State& state) {
                                     auto stopped = StoppedFigures().find(name);
                                     if (stopped != StoppedFigures().end())
                                     {
                                         state.SkipWithError(stopped->second.c_str());
                                         return;
                                     }
                                     RunningFigure() = name;
                                     body(state);
                                     RunningFigure().clear();
                                 });
    // A fixed iteration count holds each repetition to that many loops, whatever their length.
    // Otherwise MinTime decides the count from the recorded time.
    if (iterations > 0)
        figure->Iterations(iterations);
    else
        figure->MinTime(0.1);
    figure->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Repetitions(repetitions)
        ->ComputeStatistics("min", Min)
        ->ReportAggregatesOnly(true);
}

void SetFigure(benchmark::State& state, double value)
{
    state.counters[kFigureCounter] = benchmark::Counter(value);
}

void SetFigurePart(benchmark::State& state, const std::string& counter, double value)
{
    state.counters[counter] = benchmark::Counter(value);
}

void StopFigure(benchmark::State& state, const std::string& message)
{
    // emplace keeps the first message if the same row stops again.
    StoppedFigures().emplace(RunningFigure(), message);
    state.SkipWithError(message.c_str());
}

void RegisterLast(std::function<void()> registrations)
{
    LastRegistrations().push_back(std::move(registrations));
}

void RegisterChild(const char* name, std::function<int()> body)
{
    Children()[name] = std::move(body);
}

bool RunChildOf(int argc, char** argv, int& exitCode)
{
    const size_t length = std::strlen(kChildOption);
    // The child option must be the first argument, so an ordinary run with library flags is never
    // taken for a child.
    if (argc < 2 || std::strncmp(argv[1], kChildOption, length) != 0)
        return false;
    auto child = Children().find(argv[1] + length);
    // An unknown child name exits with 2, which RunChild treats as failure.
    exitCode = child != Children().end() ? child->second() : 2;
    return true;
}

std::string RunChild(const char* name)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the pipe's write end becomes standard output, and both original ends are
    // closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::string option = std::string(kChildOption) + name;
    // Starts this same executable again through the Linux /proc link. The array is writable
    // because argv takes non-const char pointers.
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, &option[0], nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading, so read returns 0 once the child exits.
    // Otherwise the loop would wait forever.
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    ssize_t got = 0;
    while (spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    // Output counts only when the spawn worked and the child exited normally with status 0. Any
    // other outcome returns "".
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::string();
    return output;
}

void UseTemporaryUserFolder()
{
    // Children inherit the folder through the environment.
    const char* const kMarker = "QUARN_BENCH_USER_FOLDER";
    if (std::getenv(kMarker) != nullptr)
        return;
    // Only the parent removes it, at its exit.
    TestSupport::UseScratchConfigurationFolder("quarn-bench");
    // Stores the folder now in XDG_CONFIG_HOME under the marker, so children started later return
    // early and keep the same folder.
    setenv(kMarker, std::getenv("XDG_CONFIG_HOME"), 1);
}

void SetRatio(benchmark::State& state, double numeratorSeconds, double denominatorSeconds)
{
    // -1 when the denominator is not positive, which PrintRatio treats as not measured.
    state.counters[kRatioCounter] =
        benchmark::Counter(denominatorSeconds > 0.0 ? numeratorSeconds / denominatorSeconds : -1.0);
}

void SetCounters(benchmark::State& state, int channels, std::size_t allocationCount)
{
    // Samples per iteration: 2 channels in blocks of 512 give 1024. Inverting the rate then gives
    // seconds per channel-sample.
    const double samples = double(channels) * double(state.range(0));
    state.counters[kTimeCounter] =
        benchmark::Counter(samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // A plain value, not averaged: the loop's total allocations. The reporter keeps the largest
    // over repetitions.
    state.counters[kAllocCounter] = benchmark::Counter(double(allocationCount));
}

const float* Noise(int channel)
{
    // Built once, on the first call, for both channels.
    static const std::vector<float> noise = [] {
        std::vector<float> samples(2 * kMaxBlock);
        std::uint32_t seed = 0x2545f491u;
        for (float& s : samples)
        {
            // A linear congruential step. The top 24 bits then map to [0, 1), are scaled to [-1,
            // 1) and multiplied by 0.25, roughly -12 dBFS.
            seed = seed * 1664525u + 1013904223u;
            s = 0.25f * (float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f);
        }
        return samples;
    }();
    // Channel 0 reads the first half. Any other channel reads the second half, so channels 0 and 1
    // differ.
    return noise.data() + (channel != 0 ? kMaxBlock : 0);
}

}  // namespace QuarnBench

int main(int argc, char** argv)
{
    int childExit = 0;
    // Checked before the library parses arguments, which would reject the child option as
    // unrecognized.
    if (QuarnBench::RunChildOf(argc, argv, childExit))
        return childExit;
    // Deferred registrations run after every static one, so their benchmarks run last.
    for (const auto& registrations : QuarnBench::LastRegistrations())
        registrations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QuarnBench::CCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after every benchmark has run, from the aggregates the reporter gathered.
    QuarnBench::PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
