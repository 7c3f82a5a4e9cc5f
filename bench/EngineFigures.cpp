// The engine's speed as figures, each the ratio of two workloads timed in
// turn inside one benchmark run, so that both see the same processor, clock
// and cache (their order flips every iteration). Each case reports its
// figure as the counter "figure"; bench/engine-figures.sh runs them with
// repetitions and prints the table.
//
// Baselines:
//   the clock          a dependent chain of 64-bit integer multiplies, 3
//                      cycles each on the x86 cores we build for, turns a
//                      time into cycles;
//   the recurrence     the "mid" band-pass alone, with the engine's
//                      roundings, on a cache-resident buffer;
//   the copy           a plain copy multiplied by a gain.
// The peer is another stereo gate loaded as a VST 2 library through the
// renderer's loading code (HW_PEER_PLUGIN, default LSP's stereo gate from
// Debian's lsp-plugins-vst) against ours loaded the same way (HW_PLUGIN).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/EngineFixtures.h"
#include "core/Parameters.h"
#include "engine/ExactMath.h"
#include "engine/GateEngine.h"
#include "host/PluginHost.h"

namespace {

using Clock = std::chrono::steady_clock;

// One side of a figure: each call of `run` does `units` units of work
// (frames, calls or multiply steps).
struct Side {
    std::function<void()> run;
    double units;
};

// Times a and b in turn and reports scale x (time per unit of a) / (time per
// unit of b) as "figure": the median over the iterations of the ratio within
// each iteration, so that a burst of other work on the machine, which slows
// one side of a few iterations, moves it little.
void figure(benchmark::State& state, Side a, Side b, double scale = 1.0) {
    a.run(), b.run();  // caches, branch history, lazily built tables
    std::vector<double> ratios;
    bool aFirst = true;
    for (auto _ : state) {
        Side& first = aFirst ? a : b;
        Side& second = aFirst ? b : a;
        const auto t0 = Clock::now();
        first.run();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        second.run();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double d1 = std::chrono::duration<double>(t1 - t0).count();
        const double d2 = std::chrono::duration<double>(t2 - t1).count();
        const double ta = aFirst ? d1 : d2, tb = aFirst ? d2 : d1;
        ratios.push_back((ta / a.units) / (tb / b.units));
        aFirst = !aFirst;
    }
    std::nth_element(ratios.begin(), ratios.begin() + std::ptrdiff_t(ratios.size() / 2), ratios.end());
    state.counters["figure"] = scale * ratios[ratios.size() / 2];
}

// ---- baselines -----------------------------------------------------------------------

constexpr int kChainSteps = 1 << 16;
constexpr double kChainCycles = 3.0;  // latency of one 64-bit imul

Side multiplyChain() {
    return {[] {
                std::uint64_t x = 0x9e3779b97f4a7c15u;
                const std::uint64_t k = 0xff51afd7ed558ccdu;
                for (int i = 0; i < kChainSteps; i += 8) {
                    // asm keeps the compiler from folding the chain
                    for (int u = 0; u < 8; ++u)
                        asm volatile("imul %1, %0" : "+r"(x) : "r"(k));
                }
                benchmark::DoNotOptimize(x);
            },
            double(kChainSteps)};
}

constexpr std::int32_t kResidentFrames = 4096;  // 32 KB in and out

// The "mid" band-pass at 44.1 kHz, coefficients as the engine derives them,
// over a buffer that stays in the first-level cache, `frames` at a time.
Side bareRecurrence(std::int32_t frames, std::int32_t chunk) {
    struct Buffers {
        std::vector<float> inL, inR, outL, outR;
        float memory[8] = {};
        float b0, b2, a1, a2;
        std::int32_t offset = 0;
    };
    auto b = std::make_shared<Buffers>();
    const Stereo& in = drums();
    b->inL.assign(in.left.begin(), in.left.begin() + kResidentFrames);
    b->inR.assign(in.right.begin(), in.right.begin() + kResidentFrames);
    b->outL.resize(kResidentFrames), b->outR.resize(kResidentFrames);
    const float w0 = float(6.2831855f / kRate) * 900.0f;
    const float alpha = float(exactSin(w0) / (2.0 * 1.8));
    const float a0 = float(1.0 + double(alpha));
    b->b0 = float(double(alpha) / a0), b->b2 = float(-double(alpha) / a0);
    b->a1 = float((-2.0 * exactCos(w0)) / a0), b->a2 = float((1.0 - double(alpha)) / a0);
    return {[b, frames, chunk] {
                for (std::int32_t done = 0; done < chunk; done += frames) {
                    float* m = b->memory;
                    float x1L = m[0], x2L = m[1], y1L = m[2], y2L = m[3];
                    float x1R = m[4], x2R = m[5], y1R = m[6], y2R = m[7];
                    const float* inL = b->inL.data() + b->offset;
                    const float* inR = b->inR.data() + b->offset;
                    float* outL = b->outL.data() + b->offset;
                    float* outR = b->outR.data() + b->offset;
                    const double b0 = b->b0, b2 = b->b2, a1 = b->a1, a2 = b->a2;
                    for (std::int32_t i = 0; i < frames; ++i) {
                        const float xL = inL[i], xR = inR[i];
                        const float yL = float(b0 * xL + b2 * x2L - a1 * y1L - a2 * y2L + double(1e-11f));
                        const float yR = float(b0 * xR + b2 * x2R - a1 * y1R - a2 * y2R + double(1e-11f));
                        outL[i] = yL, outR[i] = yR;
                        x2L = x1L, x1L = xL, y2L = y1L, y1L = yL;
                        x2R = x1R, x1R = xR, y2R = y1R, y1R = yR;
                    }
                    m[0] = x1L, m[1] = x2L, m[2] = y1L, m[3] = y2L;
                    m[4] = x1R, m[5] = x2R, m[6] = y1R, m[7] = y2R;
                    b->offset = b->offset + 2 * frames > kResidentFrames ? 0 : b->offset + frames;
                }
            },
            double(chunk)};
}

Side gainCopy(std::int32_t frames, std::int32_t chunk) {
    struct Buffers {
        Output out;
        std::int32_t offset = 0;
        float gain = 0.5f;
    };
    auto b = std::make_shared<Buffers>();
    benchmark::DoNotOptimize(b->gain);
    return {[b, frames, chunk] {
                const Stereo& in = drums();
                for (std::int32_t done = 0; done < chunk; done += frames) {
                    const float* inL = in.left.data() + b->offset;
                    const float* inR = in.right.data() + b->offset;
                    float* outL = b->out.left.data() + b->offset;
                    float* outR = b->out.right.data() + b->offset;
                    for (std::int32_t i = 0; i < frames; ++i) {
                        outL[i] = inL[i] * b->gain;
                        outR[i] = inR[i] * b->gain;
                    }
                    b->offset = b->offset + 2 * frames > kSignalFrames ? 0 : b->offset + frames;
                }
            },
            double(chunk)};
}

// ---- the engine ------------------------------------------------------------------------

// Gates on one sync matrix, run in turn over `in` in blocks of `frames`,
// `chunk` frames per call (each instance's frames count as units).
struct Gates {
    SyncMatrix sync{};
    std::vector<Gate> gates;
    Output out;
    const Stereo* in = nullptr;
    std::int32_t offset = 0;
    std::function<void(Gate&)> beforeBlock;
};

// The calls are what a host's processing loop makes and little more: the
// offset is kept in a register, and the hook before each block is looked at
// only by the sides that have one, so that the figures of short blocks are
// the engine's cost and not the harness's.
Side gateSide(std::shared_ptr<Gates> g, std::int32_t frames, std::int32_t chunk) {
    const double units = double(chunk) * double(g->gates.size());
    if (g->gates.size() == 1 && !g->beforeBlock) {
        // one gate: the buffer pointers move on by a block per call, as a
        // host's would, and go back to the start of the signal near its end
        return {[g, frames, chunk] {
                    Gate& gate = g->gates[0];
                    GateEngineState& state = *gate.state;
                    const BlockSettings settings = gate.settings;
                    SyncMatrix& sync = g->sync;
                    float* const start[4] = {const_cast<float*>(g->in->left.data()),
                                             const_cast<float*>(g->in->right.data()), g->out.left.data(),
                                             g->out.right.data()};
                    float* inputs[2] = {start[0] + g->offset, start[1] + g->offset};
                    float* outputs[2] = {start[2] + g->offset, start[3] + g->offset};
                    const float* const last = start[0] + (kSignalFrames - 2 * frames);
                    const std::int32_t n = frames, calls = chunk / frames;
                    for (std::int32_t k = 0; k < calls; ++k) {
                        runGateBlock(state, settings, sync, inputs, outputs, n, OutputMode::replace);
                        if (inputs[0] >= last) {
                            inputs[0] = start[0], inputs[1] = start[1], outputs[0] = start[2], outputs[1] = start[3];
                        } else {
                            inputs[0] += n, inputs[1] += n, outputs[0] += n, outputs[1] += n;
                        }
                    }
                    g->offset = std::int32_t(inputs[0] - start[0]);
                },
                units};
    }
    return {[g, frames, chunk] {
                std::int32_t offset = g->offset;
                const Stereo& in = *g->in;
                const bool hook = bool(g->beforeBlock);
                for (std::int32_t done = 0; done < chunk; done += frames) {
                    for (Gate& gate : g->gates) {
                        if (hook)
                            g->beforeBlock(gate);
                        gate.run(g->sync, in, g->out, offset, frames);
                    }
                    offset = offset + 2 * frames > kSignalFrames ? 0 : offset + frames;
                }
                g->offset = offset;
            },
            units};
}

std::shared_ptr<Gates> oneGate(const BlockSettings& s, const Stereo& in) {
    auto g = std::make_shared<Gates>();
    g->gates.resize(1);
    g->gates[0].settings = s;
    g->in = &in;
    return g;
}

Side gate(const BlockSettings& s, const Stereo& in, std::int32_t frames, std::int32_t chunk = 16384) {
    return gateSide(oneGate(s, in), frames, chunk);
}

// Each block starts at the top of a 900 ms release over quiet input.
Side releasing(float curve) {
    BlockSettings s = settings(0);
    s.release = 900;
    s.releaseCurve = curve;
    auto g = oneGate(s, hiss());
    g->beforeBlock = [](Gate& gate) {
        gate.state->envelopeState.store(Release);
        gate.state->releasePosition.store(1.0f);
        gate.state->gateGain.store(1.0f);
    };
    return gateSide(g, 512, 16384);
}

// The drum track times 2^-133: peaks near 1e-40, every quiet sample below
// the smallest normal float, and zeros where the track has them.
const Stereo& subnormalDrums() {
    static const Stereo s = [] {
        Stereo d = drums();
        for (std::int32_t i = 0; i < kSignalFrames; ++i) {
            d.left[std::size_t(i)] = std::ldexp(d.left[std::size_t(i)], -133);
            d.right[std::size_t(i)] = std::ldexp(d.right[std::size_t(i)], -133);
        }
        return d;
    }();
    return s;
}

// ---- the figures -----------------------------------------------------------------------

void Figure_AllCyclesPerFrame(benchmark::State& state) {
    figure(state, gate(settings(0), drums(), 512), multiplyChain(), kChainCycles);
}
BENCHMARK(Figure_AllCyclesPerFrame);

void Figure_AllOverGainCopy(benchmark::State& state) {
    figure(state, gate(settings(0), drums(), 512), gainCopy(512, 16384));
}
BENCHMARK(Figure_AllOverGainCopy);

// The peer and ours, both through their VST 2 entry points, processReplacing
// in 512-frame blocks at 44.1 kHz over the drum track; the peer at its own
// defaults, ours with the values of settings(0) (filter "all").
struct Plugged {
    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginInstance> instance;
    Output out;
    std::int32_t offset = 0;
};

std::shared_ptr<Plugged> plug(const std::string& path) {
    auto p = std::make_shared<Plugged>();
    p->library = std::make_unique<PluginLibrary>(path);
    p->instance = std::make_unique<PluginInstance>(*p->library, kRate, 512, false);
    return p;
}

Side pluggedSide(std::shared_ptr<Plugged> p) {
    return {[p] {
                const Stereo& in = drums();
                for (std::int32_t done = 0; done < 16384; done += 512) {
                    float* inputs[2] = {const_cast<float*>(in.left.data()) + p->offset,
                                        const_cast<float*>(in.right.data()) + p->offset};
                    float* outputs[2] = {p->out.left.data() + p->offset, p->out.right.data() + p->offset};
                    p->instance->process(inputs, outputs, 512);
                    p->offset = p->offset + 1024 > kSignalFrames ? 0 : p->offset + 512;
                }
            },
            16384.0};
}

std::string fromEnvironment(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != 0 ? v : fallback;
}

void Figure_PeerOverOurs(benchmark::State& state) {
    std::shared_ptr<Plugged> peer, ours;
    const std::string peerPath = fromEnvironment("HW_PEER_PLUGIN", "/usr/lib/vst/lsp-plugins/gate-stereo.so");
    const std::string oursPath = fromEnvironment("HW_PLUGIN", HW_PLUGIN_PATH);
    try {
        peer = plug(peerPath);
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("the peer does not load: ") + e.what()).c_str());
        return;
    }
    try {
        ours = plug(oursPath);
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("our plug-in does not load: ") + e.what()).c_str());
        return;
    }
    const BlockSettings s = settings(0);
    ours->instance->setParameter(paramThreshold, 25.0f);
    ours->instance->setParameter(paramAttack, s.attack);
    ours->instance->setParameter(paramHold, s.hold);
    ours->instance->setParameter(paramRelease, s.release);
    ours->instance->setParameter(paramSoftgate, s.softgate);
    ours->instance->setParameter(paramReleaseCurve, s.releaseCurve);
    ours->instance->setParameter(paramTriggerFilter, 0.0f);
    peer->instance->resume();
    ours->instance->resume();
    figure(state, pluggedSide(peer), pluggedSide(ours));
}
BENCHMARK(Figure_PeerOverOurs);

void Figure_LogOverLinearRelease(benchmark::State& state) { figure(state, releasing(1), releasing(0)); }
BENCHMARK(Figure_LogOverLinearRelease);

void Figure_SoftOverLinearRelease(benchmark::State& state) { figure(state, releasing(2), releasing(0)); }
BENCHMARK(Figure_SoftOverLinearRelease);

// The same gate over the same track scaled into the subnormal range, with
// the threshold scaled alike so that it opens and closes as on the drums.
void Figure_SubnormalOverNormal(benchmark::State& state) {
    BlockSettings tiny = settings(0);
    tiny.thresholdAmplitude = std::ldexp(tiny.thresholdAmplitude, -133);
    figure(state, gate(tiny, subnormalDrums(), 512), gate(settings(0), drums(), 512));
}
BENCHMARK(Figure_SubnormalOverNormal);

// Gate 0 on its own trigger, gates 1..15 listening to it, all sending across
// 16 columns, each on its own stretch of the track; per instance, over one
// instance alone.
void Figure_Synced16OverOne(benchmark::State& state) {
    auto g = std::make_shared<Gates>();
    g->gates.resize(16);
    g->in = &drums();
    for (int k = 0; k < 16; ++k) {
        Gate& gate = g->gates[std::size_t(k)];
        gate.settings = settings(0);
        gate.settings.gateNumber = float(k);
        gate.settings.triggerSource = 0;
        gate.settings.highestUsedGate = 15;
        gate.signalOffset = k * 7919;
    }
    figure(state, gateSide(g, 512, 2048), gate(settings(0), drums(), 512, 2048 * 16));
}
BENCHMARK(Figure_Synced16OverOne);

// Cycles of one call of one frame, filter "all".
void Figure_OneFrameCallCycles(benchmark::State& state) {
    figure(state, gate(settings(0), drums(), 1, 4096), multiplyChain(), kChainCycles);
}
BENCHMARK(Figure_OneFrameCallCycles);

void Figure_Block32Over512(benchmark::State& state) {
    figure(state, gate(settings(0), drums(), 32), gate(settings(0), drums(), 512));
}
BENCHMARK(Figure_Block32Over512);

void Figure_MidOverRecurrence(benchmark::State& state) {
    figure(state, gate(settings(2), drums(), 512), bareRecurrence(512, 16384));
}
BENCHMARK(Figure_MidOverRecurrence);

}  // namespace
