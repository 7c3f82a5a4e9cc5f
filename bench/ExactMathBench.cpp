// The portable elementary functions against the C runtime's, over the same
// arguments in the same run, so that each pair reads as a ratio.
//
// exactLog10 runs on every sample of a logarithmic release, whose positions
// 1..100 give arguments in [1, 101); it must keep up with std::log10.
// Sine, cosine and the power run once per block (filter coefficients from
// w0 = 2 pi f / fs and 10^((90 - t) / 20) for a threshold t), so they only
// need to stay in the same range as the runtime's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ExactMath.h"

namespace {

constexpr std::size_t kCount = 4096;

// Evenly spread over [lo, hi), in a shuffled order so that neighbouring calls
// do not share table entries more than a real signal would.
std::vector<double> arguments(double lo, double hi) {
    std::vector<double> v(kCount);
    std::size_t j = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        j = (j + 2654435761u) % kCount;  // a permutation: the step is odd
        v[i] = lo + (hi - lo) * (double(j) + 0.5) / double(kCount);
    }
    return v;
}

template <class F>
void run(benchmark::State& state, const std::vector<double>& in, F f) {
    std::vector<double> out(in.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = f(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(in.size()));
}

const std::vector<double>& releasePositions() {
    static const std::vector<double> v = arguments(1.0, 101.0);
    return v;
}

const std::vector<double>& angularFrequencies() {
    static const std::vector<double> v = arguments(1e-4, 10.0);
    return v;
}

// (90 - t) / 20 for thresholds t in [1, 60].
const std::vector<double>& thresholdExponents() {
    static const std::vector<double> v = arguments(1.5, 4.45);
    return v;
}

const std::vector<double>& wideExponents() {
    static const std::vector<double> v = arguments(-10.0, 10.0);
    return v;
}

void Log10_Exact(benchmark::State& s) {
    run(s, releasePositions(), [](double x) { return exactLog10(x); });
}
void Log10_Runtime(benchmark::State& s) {
    run(s, releasePositions(), [](double x) { return std::log10(x); });
}
BENCHMARK(Log10_Exact);
BENCHMARK(Log10_Runtime);

void Sin_Exact(benchmark::State& s) {
    run(s, angularFrequencies(), [](double x) { return exactSin(x); });
}
void Sin_Runtime(benchmark::State& s) {
    run(s, angularFrequencies(), [](double x) { return std::sin(x); });
}
BENCHMARK(Sin_Exact);
BENCHMARK(Sin_Runtime);

void Cos_Exact(benchmark::State& s) {
    run(s, angularFrequencies(), [](double x) { return exactCos(x); });
}
void Cos_Runtime(benchmark::State& s) {
    run(s, angularFrequencies(), [](double x) { return std::cos(x); });
}
BENCHMARK(Cos_Exact);
BENCHMARK(Cos_Runtime);

void Pow10Threshold_Exact(benchmark::State& s) {
    run(s, thresholdExponents(), [](double y) { return exactPow(10.0, y); });
}
void Pow10Threshold_Runtime(benchmark::State& s) {
    run(s, thresholdExponents(), [](double y) { return std::pow(10.0, y); });
}
BENCHMARK(Pow10Threshold_Exact);
BENCHMARK(Pow10Threshold_Runtime);

void Pow10Wide_Exact(benchmark::State& s) {
    run(s, wideExponents(), [](double y) { return exactPow(10.0, y); });
}
void Pow10Wide_Runtime(benchmark::State& s) {
    run(s, wideExponents(), [](double y) { return std::pow(10.0, y); });
}
BENCHMARK(Pow10Wide_Exact);
BENCHMARK(Pow10Wide_Runtime);

}  // namespace
