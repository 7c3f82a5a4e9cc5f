// An LV2 host that does whatever the bytes say: instantiate at any rate with
// odd features, connect any port index to audio buffers, control words or
// null, set control words to any float, run any number of frames up to the
// buffers' length, activate, deactivate and clean up in any order, on up to
// three instances.
//
// Fails (through the sanitizers) on any memory fault or undefined
// behaviour, and traps when a run writes outside its buffers.
#include <lv2/core/lv2.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "tests/fuzz/FuzzInput.h"

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

constexpr int kInstances = 3;
constexpr std::uint32_t kFrames = 4096;
constexpr std::uint32_t kGuard = 8;
constexpr std::uint32_t kGuardBits = 0x7fa5a5a5u;
constexpr int kBuffers = 4;
constexpr int kWords = 24;

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

struct Buffer {
    float samples[kFrames + 2 * kGuard];
    void reset() {
        for (std::uint32_t k = 0; k < kFrames + 2 * kGuard; ++k)
            std::memcpy(&samples[k], &kGuardBits, 4);
        for (std::uint32_t k = 0; k < kFrames; ++k)
            samples[kGuard + k] = 0.0f;
    }
    float* data() { return samples + kGuard; }
    bool intact() const {
        for (std::uint32_t k = 0; k < kGuard; ++k) {
            std::uint32_t a, b;
            std::memcpy(&a, &samples[k], 4);
            std::memcpy(&b, &samples[kGuard + kFrames + k], 4);
            if (a != kGuardBits || b != kGuardBits)
                return false;
        }
        return true;
    }
};

double rate(FuzzInput& in) {
    static constexpr double special[] = {44100.0, 48000.0, 0.0, -1.0, 1e300, -1e300, 1e-300, 3.5e38,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(), 192000.0};
    const std::uint8_t kind = in.byte();
    if (kind < 200)
        return special[kind % (sizeof special / sizeof special[0])];
    const std::uint64_t bits = std::uint64_t(in.u32()) | std::uint64_t(in.u32()) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

Buffer buffers[kBuffers];
float words[kWords];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const LV2_Descriptor* d = lv2_descriptor(0);
    check(d != nullptr && lv2_descriptor(1) == nullptr);
    for (Buffer& b : buffers)
        b.reset();
    for (float& w : words)
        w = 0.0f;
    LV2_Handle handles[kInstances] = {};
    int junk = 0;
    const LV2_Feature odd[] = {{"urn:nobody:knows", &junk}, {"http://lv2plug.in/ns/ext/urid#map", nullptr}};
    const LV2_Feature* const features[] = {&odd[0], &odd[1], nullptr};

    while (!in.done()) {
        LV2_Handle& h = handles[in.byte() % kInstances];
        switch (in.byte() % 8) {
        case 0:
            if (h == nullptr)
                h = d->instantiate(d, rate(in), "/nonexistent/", in.byte() % 2 ? features : nullptr);
            break;
        case 1: {
            // Audio ports go to a buffer or null, every other index to a
            // control word or null; an index may be anything.
            const std::uint8_t pick = in.byte();
            const std::uint32_t port = pick < 240 ? pick % 20 : in.u32();
            const std::uint8_t target = in.byte();
            void* where = nullptr;
            if (target % 5 != 0)
                where = port < 4 ? static_cast<void*>(buffers[target % kBuffers].data())
                                 : static_cast<void*>(&words[target % kWords]);
            if (h != nullptr)
                d->connect_port(h, port, where);
            break;
        }
        case 2:
            words[in.byte() % kWords] = in.value();
            break;
        case 3:
            if (h != nullptr)
                d->run(h, in.u16() % (kFrames + 1));
            break;
        case 4:
            if (h != nullptr)
                d->activate(h);
            break;
        case 5:
            if (h != nullptr)
                d->deactivate(h);
            break;
        case 6:
            if (h != nullptr)
                d->cleanup(h);
            h = nullptr;
            break;
        default:
            // Samples a host might hand over: anything, NaN included.
            buffers[in.byte() % kBuffers].data()[in.u16() % kFrames] = in.value();
            break;
        }
        for (const Buffer& b : buffers)
            check(b.intact());
    }
    for (LV2_Handle h : handles)
        if (h != nullptr)
            d->cleanup(h);
    return 0;
}
