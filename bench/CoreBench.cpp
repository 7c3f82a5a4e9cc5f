// The cost of creating and destroying one instance, settings read included
// (hosts create instances by the dozen when they scan plug-ins), against
// baselines in the same run: a bare allocation of the same size with the
// record zeroed, and the settings read alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/LookAhead.h"
#include "core/SettingsFile.h"
#include "effect/GateEffectEdit.h"
#include "tests/support/CountingNew.h"

namespace {

std::atomic<long> allocations{0};

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// A settings file with a value, as a user who chose a look-ahead has.
void useSettingsFile() {
    static bool done = false;
    if (done)
        return;
    done = true;
    std::string folder = "/tmp/hw-bench-config-" + std::to_string(::getpid());
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    writeLookAheadFile(lookAheadSettingsPath(), 5);
}

void CreateAndDestroyInstance(benchmark::State& state) {
    useSettingsFile();
    long before = allocations.load();
    for (auto _ : state) {
        AEffect* e = createGateEffect(host);
        benchmark::DoNotOptimize(e);
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    }
    state.counters["allocations"] = benchmark::Counter(double(allocations.load() - before),
                                                       benchmark::Counter::kAvgIterations);
    state.counters["instance_bytes"] = double(sizeof(GateEffectEdit));
}
BENCHMARK(CreateAndDestroyInstance);

void BaselineAllocateAndZeroSameSize(benchmark::State& state) {
    for (auto _ : state) {
        void* p = ::operator new(sizeof(GateEffectEdit));
        std::memset(p, 0, sizeof(GateEffectEdit));
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
        ::operator delete(p);
    }
}
BENCHMARK(BaselineAllocateAndZeroSameSize);

void BaselineSettingsRead(benchmark::State& state) {
    useSettingsFile();
    for (auto _ : state) {
        std::uint32_t ms = 0;
        benchmark::DoNotOptimize(readLookAheadSetting(ms));
        benchmark::DoNotOptimize(ms);
    }
}
BENCHMARK(BaselineSettingsRead);

}  // namespace

// Counts every allocation of the process; the instance benchmark reports the
// allocations per create-and-destroy.
void countNew(std::size_t) noexcept {
    allocations.store(allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
