// How the benchmarks time their work: the thread's CPU time, work paired with its reference,
// and medians of the samples.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <optional>
#include <vector>

namespace brindle::bench {

// Samples of one measured quantity, one per iteration; the summary shows their median.
using Samples = std::vector<double>;

inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The thread CPU time the callable takes.
template <typename Work> double timed(Work&& work) {
    const double start = threadSeconds();
    work();
    return threadSeconds() - start;
}

// Runs work outside the benchmark library's timing and returns its own CPU time.
template <typename Work> double untimed(benchmark::State& state, Work&& work) {
    state.PauseTiming();
    const double seconds = timed(work);
    state.ResumeTiming();
    return seconds;
}

// One paired sample: the reference, run outside the benchmark library's timing, and the
// measured work (after its untimed preparation), in turns one first and then the other, so
// that whatever one of them leaves behind (freed memory to reuse, a warm cache) favours each
// side equally often. Returns the work's time and adds the ratio of work to reference to ratios
// (and the reference's time to referenceTimes when given).
template <typename Reference, typename Prepare, typename Work>
double paired(benchmark::State& state, std::size_t turn, Samples& ratios, Reference&& reference,
              Prepare&& prepare, Work&& work, Samples* referenceTimes = nullptr) {
    double referenceSeconds = 0;
    double seconds = 0;
    if (turn % 2 == 0)
        referenceSeconds = untimed(state, reference);
    untimed(state, prepare);
    seconds = timed(work);
    if (turn % 2 != 0)
        referenceSeconds = untimed(state, reference);
    ratios.push_back(seconds / referenceSeconds);
    if (referenceTimes)
        referenceTimes->push_back(referenceSeconds);
    return seconds;
}

inline std::optional<double> median(Samples samples) {
    if (samples.empty())
        return std::nullopt;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

inline std::optional<double> worst(const Samples& samples) {
    if (samples.empty())
        return std::nullopt;
    return *std::max_element(samples.begin(), samples.end());
}

} // namespace brindle::bench
