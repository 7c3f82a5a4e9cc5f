// The LV2 UI on a real X server, loaded as an LV2 host loads it: embedded
// in the host's window with the VST 2 editor's very pixels, edits by XTest
// input handed to the host's write function in idle, the host's port
// events followed, the display running without idle, the context menu's
// look-ahead reaching the latency port and the settings file; and what a
// host may get wrong: features missing or unknown, a second UI, a close
// from inside a write, many open and close cycles.
#include <cmath>
#include <cstring>
#include <thread>

#include "editor/EditorGeometry.h"
#include "lv2/Lv2Gate.h"
#include "platform/widgets/DropListPopup.h"
#include "platform/widgets/PopupMenuView.h"
#include "tests/x11/Lv2UiFixture.h"

namespace {

const MenuItem kContextMenu[] = {
    {MenuItem::submenu, "Look Ahead", 0, 3}, {MenuItem::command, "0 ms", 40002, 0},
    {MenuItem::command, "5 ms", 40003, 0},   {MenuItem::command, "10 ms", 40004, 0},
    {MenuItem::separator, nullptr, 0, 0},    {MenuItem::command, "Info", 40005, 0},
    {MenuItem::command, "Help", 40006, 0},
};

// The row of the threshold fader's handle for a threshold.
int thresholdHandleRow(float threshold) { return 118 + int((threshold - 1.0f) * 104.0f / 59.0f); }

}  // namespace

class Lv2UiEditorTest : public Lv2UiTest {
protected:
    float lv2Raw(int index) { return static_cast<Lv2Gate*>(instance)->effect().rawParameter(index); }

    // Idles the UI until the host got a write of `index`.
    bool writtenAfterIdle(int index) {
        return xtest::waitFor([&] {
            idle();
            return !std::isnan(lastWrite(index));
        });
    }
};

TEST_F(Lv2UiEditorTest, EmbedsInTheHostsWindowWithTheEditorsPictureAndWritesItsEdits) {
    const xcb_window_t child = openUi();
    ASSERT_NE(child, 0u);
    const auto kids = host->children(frame);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0], child) << "the widget the UI hands back is its window in the host's";
    const auto g = host->geometry(child);
    EXPECT_EQ((Rect{g.x, g.y, g.x + g.width, g.y + g.height}), (Rect{0, 0, 362, 283}));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], std::make_pair(362, 283)) << "the size is told through ui:resize";
    EXPECT_TRUE(showsThePicture(child)) << differences(child) << " pixels differ";
    EXPECT_TRUE(writes.empty()) << "opening writes nothing";

    // A click below the handle steps the threshold; the host hears it in idle.
    const float threshold = lv2Raw(0);
    host->click(originX + 34, originY + thresholdHandleRow(threshold) + 20);
    ASSERT_TRUE(writtenAfterIdle(0));
    EXPECT_EQ(lastWrite(0), threshold + 1.0f);
    EXPECT_EQ(lv2Raw(0), threshold + 1.0f);
    effect->setParameter(effect, 0, threshold + 1.0f);
    EXPECT_TRUE(showsThePicture(child)) << differences(child) << " pixels differ";

    // A drag: the host gets the value the instance has, and keeps it at run.
    const int row = thresholdHandleRow(threshold + 1.0f);
    host->moveTo(originX + 34, originY + row);
    host->press(1);
    host->moveTo(originX + 34, originY + row + 20);
    host->moveTo(originX + 34, originY + row + 40);
    host->release(1);
    ASSERT_TRUE(xtest::waitFor([&] {
        idle();
        return lastWrite(0) > threshold + 20.0f && lastWrite(0) == lv2Raw(0);
    })) << lastWrite(0)
        << " " << lv2Raw(0);
    run();
    EXPECT_EQ(lv2Raw(0), lastWrite(0));
    for (const auto& write : writes)
        EXPECT_EQ(write.first, parameterPort(0)) << "only the threshold port was written";
    effect->setParameter(effect, 0, lv2Raw(0));
    EXPECT_TRUE(showsThePicture(child)) << differences(child) << " pixels differ";

    // The curve button: the next curve, written as the port's value.
    const float curve = std::fmod(lv2Raw(paramReleaseCurve) + 1.0f, 3.0f);
    host->click(originX + 143, originY + 234);
    ASSERT_TRUE(writtenAfterIdle(paramReleaseCurve));
    EXPECT_EQ(lastWrite(paramReleaseCurve), curve);
    EXPECT_EQ(lv2Raw(paramReleaseCurve), curve);
    effect->setParameter(effect, paramReleaseCurve, curve);
    EXPECT_TRUE(showsThePicture(child)) << differences(child) << " pixels differ";
}

TEST_F(Lv2UiEditorTest, FollowsTheHostsPortEventsWhileTheInstanceDoesNotRun) {
    const xcb_window_t child = openUi();
    ASSERT_NE(child, 0u);
    hostSets(paramThreshold, 30.0f);
    hostSets(paramRelease, 600.0f);
    hostSets(paramTriggerSource, float(kTriggerSourceNone));
    hostSets(paramZoom, 4.0f);
    effect->setParameter(effect, paramThreshold, 30.0f);
    effect->setParameter(effect, paramRelease, 600.0f);
    effect->setParameter(effect, paramTriggerSource, float(kTriggerSourceNone));
    effect->setParameter(effect, paramZoom, 4.0f);
    EXPECT_TRUE(showsThePicture(child)) << differences(child) << " pixels differ";
    // "internal" on the port is the instance's own gate again.
    hostSets(paramTriggerSource, kOwnGatePortValue);
    effect->setParameter(effect, paramTriggerSource, 0.0f);
    EXPECT_TRUE(showsThePicture(child)) << differences(child) << " pixels differ";
    // Events the UI does not take change nothing.
    const float odd = 40.0f;
    ui->port_event(uiHandle, portLatency, sizeof(float), 0, &odd);
    ui->port_event(uiHandle, kLv2PortCount + 3, sizeof(float), 0, &odd);
    ui->port_event(uiHandle, parameterPort(0), 2, 0, &odd);
    ui->port_event(uiHandle, parameterPort(0), sizeof(float), 77, &odd);
    ui->port_event(uiHandle, parameterPort(0), sizeof(float), 0, nullptr);
    EXPECT_EQ(lv2Raw(0), 30.0f);
    EXPECT_TRUE(showsThePicture(child)) << differences(child) << " pixels differ";
    EXPECT_TRUE(writes.empty()) << "the host's own changes are not written back";
}

TEST_F(Lv2UiEditorTest, DisplayRunsWhileTheHostDoesNotIdle) {
    const xcb_window_t child = openUi();
    ASSERT_NE(child, 0u);
    const Rect wave{175, 13, 297, 269};
    Surface before;
    ASSERT_TRUE(host->read(child, wave, before));
    // A second of a loud tone, as the audio thread plays it; no idle at all.
    int phase = 0;
    for (int block = 0; block < 100; ++block) {
        for (int k = 0; k < kBlock; ++k, ++phase) {
            audio[0][k] = audio[1][k] = 0.8f * float(std::sin(phase * 0.05));
        }
        run();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(xtest::waitFor([&] {
        Surface after;
        if (!host->read(child, wave, after))
            return false;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y))
                    return true;
        return false;
    })) << "the wave view scrolled on its own timer";
}

TEST_F(Lv2UiEditorTest, ContextMenuSetsTheLookAheadForTheLatencyPortAndOpensHelpAndInfo) {
    const xcb_window_t child = openUi();
    ASSERT_NE(child, 0u);
    Font font;
    ASSERT_TRUE(font.create(14, 5));
    widgets::PopupMenuView top{kContextMenu, 0, 7, font};
    widgets::PopupMenuView sub{kContextMenu, 1, 3, font};
    int menuX = 0, menuY = 0;
    // At the editor's left edge, which the help window leaves free.
    auto openMenu = [&] {
        host->click(originX + 5, originY + 150, 3);
        if (!xtest::waitFor([&] { return host->popups().size() == 1; }))
            return false;
        host->rootOrigin(host->popups()[0], menuX, menuY);
        return true;
    };
    ASSERT_TRUE(openMenu());
    const Rect lookAhead = top.entryRect(0);
    host->moveTo(menuX + lookAhead.left + 10, menuY + lookAhead.top + 5);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().size() == 2; }));
    const Rect five = sub.entryRect(1);
    host->click(menuX + top.submenuX() + five.left + 10, menuY + top.submenuY(0) + five.top + 5);
    ASSERT_TRUE(xtest::waitFor([&] {
        idle();
        run();
        return host->popups().empty() && latency == 220.0f;
    })) << "latency port "
        << latency;
    EXPECT_EQ(settingsFile(), "lookAhead=5\n");
    EXPECT_TRUE(writes.empty()) << "the look-ahead is no port";

    // "Help": the help window; it goes with the UI.
    ASSERT_TRUE(openMenu());
    host->click(menuX + top.entryRect(3).left + 10, menuY + top.entryRect(3).top + top.entryRect(3).height() / 2);
    ASSERT_TRUE(xtest::waitFor([&] {
        idle();
        return host->windowsTitled("Hushwarden Help").size() == 1;
    }));
    // "Info": its box, closed by Return.
    ASSERT_TRUE(openMenu());
    host->click(menuX + top.entryRect(2).left + 10, menuY + top.entryRect(2).top + top.entryRect(2).height() / 2);
    ASSERT_TRUE(xtest::waitFor([&] {
        idle();
        return host->windowsTitled("Info").size() == 1;
    }));
    const xcb_window_t info = host->windowsTitled("Info")[0];
    // Keys go to the box once it has the focus it takes when mapped.
    ASSERT_TRUE(xtest::waitFor([&] {
        idle();
        return host->viewable(info) && host->focus() == info;
    }));
    host->key(0xff0d);
    ASSERT_TRUE(xtest::waitFor([&] {
        idle();
        return host->windowsTitled("Info").empty();
    }));
    closeUi();
    EXPECT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Hushwarden Help").empty(); }));
    EXPECT_TRUE(host->children(frame).empty());
}

// What a host may hand over, and whether the UI comes up; the plug-in runs
// on whatever the UI did.
TEST_F(Lv2UiEditorTest, RefusedWithoutInstanceAccessOrParentAndThePluginStillRuns) {
    unsigned char foreign[4096] = {};
    const void* parent = reinterpret_cast<void*>(std::uintptr_t(frame));
    struct Row {
        const char* what;
        std::vector<LV2_Feature> features;
        const char* pluginUri;
        bool opens;
    };
    const Row rows[] = {
        {"no features at all", {}, kLv2Uri, false},
        {"no instance-access",
         {{LV2_UI__parent, const_cast<void*>(parent)}, {LV2_UI__resize, &resize}},
         kLv2Uri,
         false},
        {"instance-access with a null instance",
         {{LV2_INSTANCE_ACCESS_URI, nullptr}, {LV2_UI__parent, const_cast<void*>(parent)}},
         kLv2Uri,
         false},
        {"a null parent", {{LV2_INSTANCE_ACCESS_URI, instance}, {LV2_UI__parent, nullptr}}, kLv2Uri, false},
        {"no parent", {{LV2_INSTANCE_ACCESS_URI, instance}, {LV2_UI__idleInterface, nullptr}}, kLv2Uri, false},
        {"a parent that is no window",
         {{LV2_INSTANCE_ACCESS_URI, instance}, {LV2_UI__parent, reinterpret_cast<void*>(std::uintptr_t(0x7fffffff))}},
         kLv2Uri,
         false},
        {"another plug-in's instance",
         {{LV2_INSTANCE_ACCESS_URI, foreign}, {LV2_UI__parent, const_cast<void*>(parent)}},
         kLv2Uri,
         false},
        {"another plug-in's URI", hostFeatures(frame), "urn:example:other", false},
        {"a null plug-in URI", hostFeatures(frame), nullptr, false},
        {"unknown features and one without a URI",
         {{"urn:example:unknown", foreign},
          {nullptr, foreign},
          {LV2_INSTANCE_ACCESS_URI, instance},
          {LV2_UI__parent, const_cast<void*>(parent)},
          {"http://lv2plug.in/ns/ext/data-access", nullptr},
          {LV2_UI__resize, nullptr}},
         kLv2Uri,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LV2UI_Handle handle = instantiateUi(row.features, row.pluginUri);
        EXPECT_EQ(handle != nullptr, row.opens);
        if (handle != nullptr) {
            EXPECT_TRUE(xtest::waitFor([&] { return host->children(frame).size() == 1; }));
            ui->cleanup(handle);
        }
        EXPECT_TRUE(xtest::waitFor([&] { return host->children(frame).empty(); })) << "no window is left";
        // The instance still gates: a loud block opens it.
        std::fill(audio[0].begin(), audio[0].end(), 0.5f);
        std::fill(audio[1].begin(), audio[1].end(), 0.5f);
        run();
        EXPECT_GT(audio[2][kBlock - 1], 0.0f);
        EXPECT_LE(audio[2][kBlock - 1], 0.5f);
    }
    // And a UI opens after all that.
    EXPECT_NE(openUi(), 0u);
}

TEST_F(Lv2UiEditorTest, SecondUiOfAnInstanceIsRefusedAndOpenCloseCyclesLeaveNothing) {
    const int clients = host->clientCount();
    ASSERT_NE(openUi(), 0u);
    EXPECT_EQ(instantiateUi(hostFeatures(frame)), nullptr) << "one UI per instance at a time";
    EXPECT_EQ(host->children(frame).size(), 1u);
    closeUi();
    for (int k = 0; k < 100; ++k) {
        uiHandle = instantiateUi(hostFeatures(frame));
        ASSERT_NE(uiHandle, nullptr) << "cycle " << k;
        idle();
        closeUi();
    }
    EXPECT_TRUE(xtest::waitFor([&] { return host->children(frame).empty(); }));
    EXPECT_TRUE(xtest::waitFor([&] { return host->clientCount() == clients; }))
        << "the UI's display connection went with its last window";
    const xcb_window_t child = openUi();
    ASSERT_NE(child, 0u);
    EXPECT_TRUE(showsThePicture(child)) << differences(child) << " pixels differ";
}

TEST_F(Lv2UiEditorTest, ClosedFromInsideItsOwnWrite) {
    const xcb_window_t child = openUi();
    ASSERT_NE(child, 0u);
    onWrite = [this] { closeUi(); };
    // Two edits before one idle: the host closes the UI at the first write.
    const float threshold = lv2Raw(0);
    host->click(originX + 34, originY + thresholdHandleRow(threshold) + 20);
    host->click(originX + 143, originY + 234);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const LV2UI_Handle handle = uiHandle;
    EXPECT_EQ(idleInterface->idle(handle), 1) << "idle tells the host the UI is gone";
    EXPECT_EQ(uiHandle, nullptr);
    EXPECT_EQ(writes.size(), 1u) << "nothing is written after the close";
    EXPECT_TRUE(xtest::waitFor([&] { return !host->exists(child); }));
    onWrite = nullptr;
    run();
    EXPECT_EQ(lv2Raw(0), threshold + 1.0f);
    EXPECT_NE(openUi(), 0u) << "a new UI opens on the same instance";
}

// As a host that removes its embedding window first (suil's plug removed)
// and cleans the UI up after; idles and port events in between are quiet.
TEST_F(Lv2UiEditorTest, HostWindowDestroyedBeforeCleanupEndsTheUiQuietly) {
    ASSERT_NE(openUi(), 0u);
    host->destroyWindow(frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(idle(), 0);
    hostSets(paramThreshold, 20.0f);
    closeUi();
    frame = host->makeWindow(400, 320);
    const xcb_window_t child = openUi();
    ASSERT_NE(child, 0u);
    effect->setParameter(effect, paramThreshold, 20.0f);
    EXPECT_TRUE(showsThePicture(child)) << differences(child) << " pixels differ";
}

// The trigger list asks which gates are held: the answer is the plug-in
// library's, whose instances hold them, not the UI library's own copy of
// the tables. With the UI on a second instance (gate 2), "Gate 1" (held by
// the first) is taken; "Gate 6" (held by nobody) is refused back to the own
// gate, which the port writes as "internal".
TEST_F(Lv2UiEditorTest, TriggerListKnowsTheGatesThePluginLibrarysInstancesHold) {
    LV2_Handle second = plugin->instantiate(plugin, 44100.0, HW_LV2_BUNDLE_PATH, nullptr);
    ASSERT_NE(second, nullptr);
    Lv2Gate& gate = *static_cast<Lv2Gate*>(second);
    ASSERT_EQ(gate.heldGateNumber(), 1.0f);
    std::vector<LV2_Feature> features = hostFeatures(frame);
    features[0].data = second;
    uiHandle = instantiateUi(features);
    ASSERT_NE(uiHandle, nullptr);
    const xcb_window_t child = xcb_window_t(reinterpret_cast<std::uintptr_t>(widget));
    ASSERT_TRUE(xtest::waitFor([&] { return host->viewable(child); }));
    host->rootOrigin(child, originX, originY);
    auto choose = [&](int item) {
        const Rect box = geometry::triggerListRect;
        host->click(originX + box.left + 20, originY + box.top + 10);
        if (!xtest::waitFor([&] { return host->popups().size() == 1; }))
            return false;
        int listX = 0, listY = 0;
        host->rootOrigin(host->popups()[0], listX, listY);
        writes.clear();
        host->click(listX + 10, listY + 1 + item * widgets::DropListPopup::kItemHeight + 8);
        return xtest::waitFor([&] {
            idle();
            return host->popups().empty() && !std::isnan(lastWrite(paramTriggerSource));
        });
    };
    ASSERT_TRUE(choose(0));
    EXPECT_EQ(lastWrite(paramTriggerSource), 0.0f) << "gate 1 is held by the first instance";
    EXPECT_EQ(gate.effect().rawParameter(paramTriggerSource), 0.0f);
    ASSERT_TRUE(choose(5));
    EXPECT_EQ(lastWrite(paramTriggerSource), kOwnGatePortValue) << "nobody holds gate 6";
    EXPECT_EQ(gate.effect().rawParameter(paramTriggerSource), 1.0f);
    closeUi();
    plugin->cleanup(second);
}
