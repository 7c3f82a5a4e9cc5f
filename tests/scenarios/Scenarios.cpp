/*
 * Runs a fixed list of audio scenarios through a plug-in's entry point and reduces each to a
 * 64-bit checksum. Run creates the effect instances, feeds them generated audio block by block,
 * folds the output bits into a Checksum, then closes the instances and stores the result under the
 * scenario's name. The look-ahead setting lives outside the instances, so it has to be written
 * before an instance is created. Most scenarios come from a table; the later ones are written out
 * because they change parameters between blocks, use several instances or draw the editor.
 */
#include "tests/scenarios/Scenarios.h"

#include <cstring>

#include "core/EditorPicture.h"

namespace {

// Answers the version query with a non-zero number, since an entry point may refuse a host that
// returns 0; every other request gets 0.
VstIntPtr VSTCALLBACK scenarioHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct Checksum {
    std::uint64_t h = 1469598103934665603ull;
    // Folds the low byte first by shifting, so the machine's byte order does not matter:
    // 0x01020304 goes in as 04, 03, 02, 01. The multiply after each xor makes the result depend on
    // order.
    void add(std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            h ^= (word >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    // Hashes the bit pattern, not the value, so even +0 and -0 give different sums.
    void add(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        add(bits);
    }
};

// Test signal from integer arithmetic and basic float operations only, so it
// is the same on every target: noise bursts with a decaying envelope, a
// triangle tone, and silences of several lengths between them.
struct Signal {
    std::uint32_t seed;
    std::int64_t t = 0;
    // Both channels are read at the same t before it advances; value itself changes nothing.
    float next(float& right) {
        float l = value(0);
        right = value(1);
        ++t;
        return l;
    }
    float value(int channel) const {
        // The seed picks one of seven periods, and the second half of each is silent. Seed 7 gives
        // 9000 frames: sound up to phase 4500, then zeros to 8999.
        const std::int64_t period = 9000 + (seed % 7) * 1100;
        const std::int64_t phase = t % period;
        if (phase > period / 2)
            return 0.0f;
        // The noise is a hash of seed, time and channel with no running state; the products are
        // cut to 32 bits, and the channel term keeps left and right different.
        std::uint32_t x = seed ^ std::uint32_t(t * 2654435761u) ^ std::uint32_t(channel * 0x9e3779b9u);
        x ^= x >> 15;
        x *= 0x2c1b3c6du;
        x ^= x >> 12;
        const float noise = float(std::int32_t(x)) * (1.0f / 2147483648.0f);
        const float decay = 1.0f - float(phase) / float(period / 2);
        // The triangle repeats every 100 frames, rising from -0.5 at 0 to 0.5 at 50 and falling
        // back.
        const std::int64_t tri = t % 100;
        const float tone = (tri < 50 ? float(tri) : float(100 - tri)) / 50.0f - 0.5f;
        return (channel == 0 ? 0.6f : 0.3f) * noise * decay * decay + 0.2f * tone * decay;
    }
};

struct Instance {
    AEffect* e;
    Signal signal;
};

struct Run {
    PluginEntry entry;
    LookAheadWriter writeLookAhead;
    std::vector<ScenarioResult> results;

    // The setting is written before the entry call because a new instance reads it then. Rate and
    // block size are announced before the effect is switched on. The caller owns the instance
    // until finish closes it.
    AEffect* create(std::uint32_t lookAheadMs, float rate) {
        writeLookAhead(lookAheadMs);
        AEffect* e = entry(scenarioHost);
        e->dispatcher(e, effOpen, 0, 0, nullptr, 0);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
        e->dispatcher(e, effSetBlockSize, 0, 4096, nullptr, 0);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
        return e;
    }

    // Processes `blocks` blocks of `size` frames for each instance in turn,
    // calling between(block) before each round.
    template <class Between>
    void process(std::vector<Instance>& instances, int blocks, int size, Checksum& sum, Between between) {
        std::vector<float> buffers[4];
        // At least one element, so the zero-frame scenario still passes valid pointers.
        for (auto& b : buffers)
            b.assign(std::size_t(size > 0 ? size : 1), 0.0f);
        for (int block = 0; block < blocks; ++block) {
            between(block);
            for (Instance& in : instances) {
                for (int i = 0; i < size; ++i)
                    buffers[0][i] = in.signal.next(buffers[1][i]);
                float* inputs[2] = {buffers[0].data(), buffers[1].data()};
                float* outputs[2] = {buffers[2].data(), buffers[3].data()};
                // Blocks 4, 9, 14 and so on take the accumulating call; the outputs are refilled
                // first because the previous block's audio is still in them.
                if (block % 5 == 4) {
                    // Every fifth block accumulates into a known signal.
                    for (int i = 0; i < size; ++i)
                        buffers[2][i] = buffers[3][i] = 0.125f;
                    in.e->process(in.e, inputs, outputs, size);
                } else {
                    in.e->processReplacing(in.e, inputs, outputs, size);
                }
                for (int i = 0; i < size; ++i) {
                    sum.add(buffers[2][i]);
                    sum.add(buffers[3][i]);
                }
            }
        }
        // Latency and the first ten parameters join the sum after the last block; with zero-frame
        // blocks they are all that is summed.
        for (Instance& in : instances) {
            sum.add(std::uint32_t(in.e->initialDelay));
            for (int p = 0; p < 10; ++p)
                sum.add(in.e->getParameter(in.e, p));
        }
    }

    void finish(const char* name, std::vector<Instance>& instances, Checksum& sum) {
        // Closing every instance here means none is alive when the next scenario starts; the
        // pointers in the vector are dead afterwards.
        for (Instance& in : instances)
            in.e->dispatcher(in.e, effClose, 0, 0, nullptr, 0);
        results.push_back({name, sum.h});
    }

    struct Setup {
        const char* name;
        int program;
        float rate;
        std::uint32_t lookAhead;
        int blockSize;
        int blocks;
        int param;  // -1: none
        float value;
    };

    void single(const Setup& s) {
        std::vector<Instance> one{{create(s.lookAhead, s.rate), Signal{std::uint32_t(s.program * 31 + 7)}}};
        AEffect* e = one[0].e;
        e->dispatcher(e, effSetProgram, 0, s.program, nullptr, 0);
        // Set after the program change, so that loading the program cannot overwrite it.
        if (s.param >= 0)
            e->setParameter(e, s.param, s.value);
        Checksum sum;
        process(one, s.blocks, s.blockSize, sum, [](int) {});
        finish(s.name, one, sum);
    }
};

}  // namespace

std::vector<ScenarioResult> runScenarios(PluginEntry entry, LookAheadWriter writeLookAhead) {
    Run run{entry, writeLookAhead, {}};
    // Columns follow Setup: name, program, rate in Hz, look-ahead in ms, block size, block count,
    // parameter index, value.
    const Run::Setup setups[] = {
        {"program 0 Init", 0, 44100, 0, 512, 200, -1, 0},
        {"program 1 Snare", 1, 44100, 0, 512, 200, -1, 0},
        {"program 2 BD", 2, 44100, 0, 512, 200, -1, 0},
        {"program 3 Toms", 3, 44100, 0, 512, 200, -1, 0},
        {"program 4 Soft Gating", 4, 44100, 0, 512, 200, -1, 0},
        {"filter high 48k", 0, 48000, 0, 37, 2000, 9, 1},
        {"filter mid 96k", 1, 96000, 0, 441, 200, 9, 2},
        {"filter low 22k", 2, 22050, 0, 64, 1000, 9, 3},
        {"filter 4", 0, 44100, 0, 256, 300, 9, 4},
        {"curve linear", 3, 44100, 0, 300, 300, 8, 0},
        {"curve log", 1, 44100, 0, 300, 300, 8, 1},
        {"curve soft", 0, 44100, 0, 300, 300, 8, 2},
        {"look-ahead 5 ms", 1, 44100, 5, 512, 200, -1, 0},
        {"look-ahead 10 ms 192k", 2, 192000, 10, 4096, 30, -1, 0},
        {"look-ahead 7 ms", 3, 48000, 7, 1, 40000, -1, 0},
        {"source none softgate", 4, 44100, 0, 512, 200, 4, 16},
        {"zero-frame blocks", 1, 44100, 0, 0, 10, -1, 0},
    };
    for (const auto& s : setups)
        run.single(s);

    {
        // Automation between blocks: threshold, curve, softgate and times move.
        std::vector<Instance> one{{run.create(10, 44100), Signal{99}}};
        AEffect* e = one[0].e;
        Checksum sum;
        run.process(one, 400, 333, sum, [e](int block) {
            e->setParameter(e, 0, float(5 + block % 40));
            // Every 17th block selects another curve: block 0 gives 0, block 17 gives 2, block 34
            // gives 1.
            if (block % 17 == 0)
                e->setParameter(e, 8, float(block % 3));
            if (block % 23 == 0)
                e->setParameter(e, 7, float((block * 31) % 1000));
            e->setParameter(e, 1, float(block % 70));
            e->setParameter(e, 3, float(20 + (block * 7) % 880));
            // The effect is switched off here and not on again, so blocks 200 to 399 run while
            // suspended.
            if (block == 200)
                e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0);
        });
        run.finish("automation and suspend", one, sum);
    }
    {
        // Three gates in one process: 1 follows 0, 2 follows 1, and a gate
        // numbered 20 sends into the sink row.
        std::vector<Instance> three;
        // Seeds 1000 to 1003 give the four instances different burst periods (15600, 9000, 10100
        // and 11200 frames), so their gates do not move in step.
        for (std::uint32_t k = 0; k < 4; ++k)
            three.push_back({run.create(0, 44100), Signal{1000 + k}});
        three[1].e->setParameter(three[1].e, 4, 0);
        three[2].e->setParameter(three[2].e, 4, 1);
        three[2].e->setParameter(three[2].e, 9, 2);
        three[3].e->setParameter(three[3].e, 5, 20);
        three[0].e->setParameter(three[0].e, 0, 30);
        Checksum sum;
        run.process(three, 300, 128, sum, [&](int block) {
            // Halfway through, before any instance runs that round, instance 0 gets the source
            // value that the "source none softgate" row uses.
            if (block == 150)
                three[0].e->setParameter(three[0].e, 4, 16);
        });
        run.finish("synced instances", three, sum);
    }
    {
        // The editor's picture as the binary draws it, after display ticks
        // through the audio. Only the wave view and the gate state display
        // are summed: text elsewhere comes from each platform's font engine.
        std::vector<Instance> one{{run.create(5, 44100), Signal{4242}}};
        AEffect* e = one[0].e;
        e->dispatcher(e, effSetProgram, 0, 1, nullptr, 0);
        e->setParameter(e, 6, 3);  // zoom
        Checksum sum;
        run.process(one, 120, 5512, sum, [e](int block) {
            // No tick before the first block, as no audio has run yet; 120 blocks give 119 ticks.
            if (block > 0)
                e->dispatcher(e, effVendorSpecific, kEditorPictureTag, kEditorDisplayTick, nullptr, 0);
        });
        std::vector<std::uint32_t> pixels(362 * 283, 0);
        EditorPicture picture{sizeof(EditorPicture), 362, 283, 362, pixels.data()};
        // The reply is summed too, so a refused request shows in the checksum and not just as
        // blank pixels.
        sum.add(std::uint32_t(e->dispatcher(e, effVendorSpecific, kEditorPictureTag, kEditorDrawPicture, &picture, 0)));
        for (int y = 13; y < 270; ++y)
            for (int x = 175; x < 345; ++x)
                sum.add(pixels[std::size_t(y) * 362 + std::size_t(x)]);
        run.finish("editor wave view and gate state", one, sum);
    }
    // Puts the setting back to 0, so instances created after the run do not inherit the last
    // scenario's 5 ms.
    writeLookAhead(0);
    return run.results;
}
