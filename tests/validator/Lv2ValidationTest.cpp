// The LV2 plug-in as a careless or hostile host drives it: rates no host
// should give, features nobody knows, ports connected late, to null or not at
// all, run before activate, out-of-range port values and indices, in-place
// buffers, more instances than there are gate numbers. Nothing crashes or
// writes outside its buffers, the latency port always names the delay the
// audio shows, and run allocates nothing. The UI library asked for a UI in
// ways it must refuse leaves the instance as it was.
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include "tests/support/CountingNew.h"
#include "tests/support/Lv2Library.h"
#include "tests/validator/ValidatorHost.h"

namespace {
std::atomic<bool> countAllocations{false};
std::atomic<int> runAllocations{0};
}  // namespace

void countNew(std::size_t) noexcept {
    if (countAllocations.load())
        runAllocations.fetch_add(1);
}

using Lv2Validation = ValidatorHost;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The gate opened at once by anything above its lowest threshold and held
// open, so the delayed input passes unchanged: an impulse shows where the
// delay puts it.
void openFully(Lv2Instance& lv2) {
    lv2.control("threshold") = 60.0f;
    lv2.control("attack") = 0.0f;
    lv2.control("hold") = 600.0f;
}

}  // namespace

TEST_F(Lv2Validation, EveryRateAtInstantiationGivesAnInstanceWhoseLatencyIsItsDelay) {
    storeLookAhead(10);
    struct Row {
        double rate;
        float latency;
    };
    const Row rows[] = {{44100, 441}, {48000, 480},   {204800, 2047}, {0, 0},       {-44100, 0},
                        {kNaN, 0},    {kInf, 2047},   {-kInf, 0},     {1e-300, 0},  {1e300, 2047},
                        {-1e300, 0},  {3.5e38, 2047}, {1.0, 0},       {4.9e-324, 0}};
    for (const Row& r : rows) {
        Lv2Instance lv2(r.rate);
        ASSERT_NE(lv2.handle, nullptr) << "rate " << r.rate;
        openFully(lv2);
        GuardedChannel inL(4096), inR(4096), outL(4096), outR(4096);
        inL[0] = 1.0f;
        inR[0] = -0.5f;
        lv2.connectAudio(inL.data(), inR.data(), outL.data(), outR.data());
        lv2.run(4096);
        EXPECT_EQ(lv2.control("latency"), r.latency) << "rate " << r.rate;
        EXPECT_TRUE(outL.guardsIntact() && outR.guardsIntact()) << "rate " << r.rate;
        for (std::size_t i = 0; i < 4096; ++i) {
            const bool at = float(i) == lv2.control("latency");
            ASSERT_EQ(outL[i], at ? 1.0f : 0.0f) << "rate " << r.rate << ", frame " << i;
            ASSERT_EQ(outR[i], at ? -0.5f : 0.0f) << "rate " << r.rate << ", frame " << i;
        }
    }
}

TEST_F(Lv2Validation, UnknownFeaturesAndNullFeatureDataAreIgnored) {
    int junk = 7;
    const LV2_Feature odd[] = {
        {"urn:nobody:knows", &junk}, {"http://lv2plug.in/ns/ext/urid#map", nullptr}, {"", nullptr}};
    const LV2_Feature* const features[] = {&odd[0], &odd[1], &odd[2], nullptr};
    Lv2Instance lv2(48000, features);
    ASSERT_NE(lv2.handle, nullptr);
    std::vector<float> in(64, 0.25f), out(64, 9.0f);
    openFully(lv2);
    lv2.connectAudio(in.data(), in.data(), out.data(), out.data());
    lv2.run(64);
    EXPECT_EQ(out[10], 0.25f) << "the instance made with odd features does not pass its input";
}

TEST_F(Lv2Validation, PortsConnectedLateToNullOrNeverAndRunBeforeActivate) {
    const LV2_Descriptor* d = lv2Descriptor();
    ASSERT_NE(d, nullptr);
    // Run before any port is connected and before activate: nothing to read
    // or write, no crash.
    LV2_Handle h = d->instantiate(d, 44100, HW_LV2_BUNDLE_PATH "/", nullptr);
    ASSERT_NE(h, nullptr);
    d->run(h, 512);
    d->run(h, 0);
    // Ports beyond the last, and null data on each port.
    float sink = 0.0f;
    d->connect_port(h, 4096, &sink);
    d->connect_port(h, UINT32_MAX, &sink);
    for (uint32_t p = 0; p < 32; ++p)
        d->connect_port(h, p, nullptr);
    d->run(h, 512);
    // Audio connected late, controls still null: the gate runs on its own
    // values and leaves the buffers' neighbours alone.
    GuardedChannel inL(300), inR(300), outL(300), outR(300);
    for (std::size_t i = 0; i < 300; ++i)
        inL[i] = inR[i] = 0.5f;
    d->connect_port(h, uint32_t(Lv2Bundle::get().port("in_left")), inL.data());
    d->connect_port(h, uint32_t(Lv2Bundle::get().port("in_right")), inR.data());
    d->connect_port(h, uint32_t(Lv2Bundle::get().port("out_left")), outL.data());
    d->connect_port(h, uint32_t(Lv2Bundle::get().port("out_right")), outR.data());
    d->run(h, 300);
    EXPECT_TRUE(inL.guardsIntact() && outL.guardsIntact() && outR.guardsIntact());
    EXPECT_GT(outL[299], 0.0f) << "a loud input does not open the gate of an instance without control ports";
    // One audio port taken away again: no frame is processed.
    outR[0] = 3.0f;
    d->connect_port(h, uint32_t(Lv2Bundle::get().port("in_right")), nullptr);
    d->run(h, 300);
    EXPECT_EQ(outR[0], 3.0f);
    d->activate(h);
    d->deactivate(h);
    d->deactivate(h);
    d->cleanup(h);
    // A null handle from a host that ignored a failed instantiation.
    d->connect_port(nullptr, 0, &sink);
    d->activate(nullptr);
    d->run(nullptr, 64);
    d->deactivate(nullptr);
    d->cleanup(nullptr);
    EXPECT_EQ(d->extension_data("urn:nobody:knows"), nullptr);
}

TEST_F(Lv2Validation, OutOfRangePortValuesStayInsideTheGateAndTheOutputFinite) {
    const float nasty[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           1e30f,
                           -1e30f,
                           0.5f,
                           -1.0f,
                           -2.0f,
                           128.0f,
                           999.0f,
                           1e-40f,
                           2147483648.0f};
    Lv2Instance lv2(44100), listener(44100);
    std::vector<float> in(8192), out(8192), quiet(8192, 0.001f), out2(8192);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(float(i) * 0.1f) * (i % 2000 < 300 ? 0.9f : 0.01f);
    lv2.connectAudio(in.data(), in.data(), out.data(), out.data());
    listener.connectAudio(quiet.data(), quiet.data(), out2.data(), out2.data());
    for (const char* symbol :
         {"threshold", "attack", "hold", "release", "source", "gate", "zoom", "softgate", "curve", "filter"})
        for (float v : nasty) {
            lv2.control(symbol) = v;
            listener.control("source") = v;
            lv2.run(1 + std::uint32_t(std::fabs(std::fmod(double(v), 8000.0))));
            listener.run(512);
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_TRUE(std::isfinite(out[i]) && std::isfinite(out2[i])) << symbol << " = " << v << ", frame " << i;
        }
}

TEST_F(Lv2Validation, InPlaceBuffersGiveWhatSeparateOnesGive) {
    Lv2Instance a(44100), b(44100);
    std::vector<float> left(5000), right(5000), outL(5000), outR(5000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = std::sin(float(i) * 0.05f) * (i % 1500 < 200 ? 0.8f : 0.0f);
        right[i] = -0.5f * left[i];
    }
    a.connectAudio(left.data(), right.data(), outL.data(), outR.data());
    a.run(5000);
    b.connectAudio(left.data(), right.data(), left.data(), right.data());
    b.run(5000);
    EXPECT_EQ(left, outL);
    EXPECT_EQ(right, outR);
}

TEST_F(Lv2Validation, MoreInstancesThanGateNumbersAllRunAndCloseCleanly) {
    std::vector<std::unique_ptr<Lv2Instance>> instances;
    std::vector<float> in(256, 0.5f), out(256);
    for (int k = 0; k < kGateSlots + 3; ++k) {
        instances.push_back(std::make_unique<Lv2Instance>(44100));
        ASSERT_NE(instances.back()->handle, nullptr) << "instance " << k;
        instances.back()->connectAudio(in.data(), in.data(), out.data(), out.data());
        instances.back()->run(256);
    }
    // Every other one goes, the rest keep running, new ones come.
    for (std::size_t k = 0; k < instances.size(); k += 2)
        instances[k].reset();
    for (auto& i : instances)
        if (i)
            i->run(256);
    for (int k = 0; k < 10; ++k) {
        instances.push_back(std::make_unique<Lv2Instance>(44100));
        instances.back()->connectAudio(in.data(), in.data(), out.data(), out.data());
        instances.back()->run(256);
    }
    instances.clear();
    // After all of them, a new one passes a loud signal as the first did.
    Lv2Instance fresh(44100);
    std::fill(out.begin(), out.end(), 0.0f);
    fresh.connectAudio(in.data(), in.data(), out.data(), out.data());
    fresh.run(256);
    EXPECT_GT(out[255], 0.0f);
}

TEST_F(Lv2Validation, RunAllocatesNothingWhateverThePortsSay) {
    Lv2Instance lv2(96000), other(44100);
    std::vector<float> in(8192, 0.3f), out(8192);
    lv2.connectAudio(in.data(), in.data(), out.data(), out.data());
    other.connectAudio(in.data(), in.data(), out.data(), out.data());
    lv2.run(16);
    runAllocations.store(0);
    for (int round = 0; round < 50; ++round) {
        lv2.control("threshold") = float(1 + round % 60);
        lv2.control("gate") = float(round % 20 - 1);
        lv2.control("source") = float(round % 18 - 1);
        lv2.control("curve") = float(round % 3);
        lv2.control("filter") = float(round % 4);
        countAllocations.store(true);
        lv2.run(std::uint32_t(1 + round * 163 % 8192));
        other.run(64);
        countAllocations.store(false);
    }
    EXPECT_EQ(runAllocations.load(), 0);
    // The count sees the plug-in's own allocations: making an instance is one.
    const LV2_Descriptor* d = lv2Descriptor();
    countAllocations.store(true);
    LV2_Handle counted = d->instantiate(d, 44100, HW_LV2_BUNDLE_PATH "/", nullptr);
    countAllocations.store(false);
    d->cleanup(counted);
    EXPECT_GT(runAllocations.load(), 0) << "the plug-in's allocations are not counted at all";
}

#ifdef HW_LV2_UI_PATH
// Asked for in ways it must refuse (no window can be had here either: the
// validator runs without a display, or with a parent that is no window),
// the UI answers null, touches nothing of the instance and can be asked
// again; its entry points take null handles.
TEST_F(Lv2Validation, RefusedUisLeaveTheInstanceRunningAsATwinWithoutOne) {
    void* library = dlopen(HW_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(library, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    const LV2UI_Descriptor* ui = entry(0);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(entry(1), nullptr);
    EXPECT_EQ(ui->extension_data("urn:nobody:knows"), nullptr);
    const auto* idle = static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->idle(nullptr), 1);
    ui->cleanup(nullptr);
    const float value = 3.0f;
    ui->port_event(nullptr, 5, sizeof value, 0, &value);

    Lv2Instance lv2(44100), twin(44100);
    ASSERT_TRUE(lv2.handle != nullptr && twin.handle != nullptr);
    int junk[64] = {};
    void* noWindow = reinterpret_cast<void*>(std::uintptr_t(0x7fffffff));
    struct Row {
        const char* what;
        std::vector<LV2_Feature> features;
    };
    const Row rows[] = {
        {"no features", {}},
        {"no instance-access", {{LV2_UI__parent, noWindow}}},
        {"a null instance", {{LV2_INSTANCE_ACCESS_URI, nullptr}, {LV2_UI__parent, noWindow}}},
        {"another plug-in's instance", {{LV2_INSTANCE_ACCESS_URI, junk}, {LV2_UI__parent, noWindow}}},
        {"a null parent", {{LV2_INSTANCE_ACCESS_URI, lv2.handle}, {LV2_UI__parent, nullptr}}},
        {"a parent that is no window, with unknown features",
         {{"urn:nobody:knows", junk},
          {nullptr, junk},
          {LV2_INSTANCE_ACCESS_URI, lv2.handle},
          {LV2_UI__parent, noWindow}}},
    };
    std::vector<float> in(256), outA(256), outB(256);
    for (std::size_t k = 0; k < in.size(); ++k)
        in[k] = (k % 37 == 0) ? 0.9f : 0.01f * float(k % 5);
    for (int round = 0; round < 2; ++round) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            std::vector<const LV2_Feature*> list;
            for (const LV2_Feature& f : row.features)
                list.push_back(&f);
            list.push_back(nullptr);
            LV2UI_Widget widget = nullptr;
            EXPECT_EQ(
                ui->instantiate(ui, "urn:tavro:hushwarden", "/nonexistent/", nullptr, nullptr, &widget, list.data()),
                nullptr);
            lv2.connectAudio(in.data(), in.data(), outA.data(), outA.data());
            twin.connectAudio(in.data(), in.data(), outB.data(), outB.data());
            lv2.run(256);
            twin.run(256);
            EXPECT_EQ(std::memcmp(outA.data(), outB.data(), outA.size() * sizeof(float)), 0)
                << "the instance a UI was refused for sounds as its twin";
        }
    }
    dlclose(library);
}
#endif
