// The Linux editor through the library's own dispatcher on a real X
// server: opened by the host's window id, compared pixel for pixel with the
// library's off-screen picture, driven by XTest clicks, with the lists,
// the context menu, the Info box and the help window, and the ways hosts
// end an editor.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <future>
#include <cstdlib>
#include <malloc.h>
#include <thread>

#include "platform/widgets/DropListPopup.h"
#include "platform/widgets/ScrollBarView.h"
#include "tests/editor/PngFile.h"
#include "tests/support/RawValue.h"
#include "tests/x11/EditorFixture.h"

namespace {

constexpr unsigned kReturn = 0xff0d;
constexpr unsigned kEscape = 0xff1b;

constexpr Colour kHeadingBand{220, 242, 255};
constexpr Colour kEntryBand{240, 240, 240};
constexpr Colour kPaper{255, 255, 255};

}  // namespace

TEST_F(EditorTest, OpensAsAChildOfTheHostsWindowIdAndShowsTheLibrarysOwnPicture) {
    const xcb_window_t child = openEditor(frame);
    ASSERT_NE(child, 0u);
    const auto g = host->geometry(child);
    EXPECT_EQ((Rect{g.x, g.y, g.x + g.width, g.y + g.height}), (Rect{0, 0, 362, 283}));
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";

    // A host change shows after effEditIdle.
    effect->setParameter(effect, 0, 30.0f);
    effect->setParameter(effect, 3, 600.0f);
    dispatch(effEditIdle);
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";

    // A click 20 rows below the threshold handle steps the threshold.
    const float before = rawValue(effect, 0);
    host->click(originX + 34, originY + 118 + (30 - 1) * 104 / 59 + 20);
    ASSERT_TRUE(xtest::waitFor([&] { return automated(0) >= 0.0f; }));
    EXPECT_EQ(rawValue(effect, 0), before + 1.0f);
    EXPECT_FLOAT_EQ(automated(0), (before + 1.0f) / 1000.0f);
    dispatch(effEditIdle);
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";
    // The handle dragged 40 rows down: the threshold follows the pointer.
    const int handleRow = 118 + int((rawValue(effect, 0) - 1.0f) * 104.0f / 59.0f);
    host->moveTo(originX + 34, originY + handleRow);
    host->press(1);
    host->moveTo(originX + 34, originY + handleRow + 20);
    host->moveTo(originX + 34, originY + handleRow + 40);
    host->release(1);
    EXPECT_TRUE(xtest::waitFor([&] { return rawValue(effect, 0) > before + 20.0f; })) << rawValue(effect, 0);
    dispatch(effEditIdle);
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";
    // An expose repaints it all from the editor's surfaces.
    host->expose(child);
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";
    dispatch(effEditClose);
}

TEST_F(EditorTest, TriggerListRefusesAGateNobodyHoldsAndTakesNoTrigger) {
    const xcb_window_t child = openEditor(frame);
    ASSERT_NE(child, 0u);
    const Rect triggerBox{60, 249, 122, 269}, filterBox{120, 249, 167, 269};
    ASSERT_TRUE(dropList(triggerBox));
    EXPECT_EQ(host->geometry(host->popups()[0]).height, 17 * widgets::DropListPopup::kItemHeight + 2);
    chooseListItem(4);  // "Gate 5": no instance holds gate number 4
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty() && automated(4) >= 0.0f; }));
    EXPECT_EQ(automated(4), 0.0f);  // back to the own gate: internal
    EXPECT_EQ(rawValue(effect, 4), 0.0f);
    dispatch(effEditIdle);
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";

    ASSERT_TRUE(dropList(triggerBox));
    chooseListItem(16);  // "-----"
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty() && rawValue(effect, 4) == 16.0f; }));
    // The host hears of it once the editor has let go of its lock.
    EXPECT_TRUE(xtest::waitFor([&] { return automated(4) == 16.0f / 1000.0f; })) << automated(4);
    dispatch(effEditIdle);
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";

    // Not internal now: the filter list is disabled and does not drop.
    host->click(originX + filterBox.left + 20, originY + filterBox.top + 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(host->popups().empty());
    dispatch(effEditClose);
}

TEST_F(EditorTest, ContextMenuSetsTheLookAheadAndOpensTheHelpWindow) {
    const xcb_window_t child = openEditor(frame);
    ASSERT_NE(child, 0u);
    ASSERT_TRUE(openContextMenu(200, 100));
    const Rect lookAhead = top.entryRect(0);
    host->moveTo(menuX + lookAhead.left + 10, menuY + lookAhead.top + 5);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().size() == 2; }));
    const Rect five = sub.entryRect(1);
    host->click(menuX + top.submenuX() + five.left + 10, menuY + top.submenuY(0) + five.top + 5);
    ASSERT_TRUE(xtest::waitFor(
        [&] { return host->popups().empty() && __atomic_load_n(&effect->initialDelay, __ATOMIC_RELAXED) == 220; }));
    EXPECT_EQ(settingsFile(), "lookAhead=5\n");

    // The check mark moved to "5 ms".
    ASSERT_TRUE(openContextMenu(200, 100));
    host->moveTo(menuX + lookAhead.left + 10, menuY + lookAhead.top + 5);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().size() == 2; }));
    Surface expected(sub.width(), sub.height());
    sub.draw(expected, -1, [](int i) { return i == 2; });
    xcb_window_t subWindow = 0;
    for (xcb_window_t w : host->popups())
        if (host->geometry(w).height == sub.height())
            subWindow = w;
    EXPECT_TRUE(xtest::waitFor([&] {
        Surface seen;
        if (!host->read(subWindow, seen))
            return false;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                if (seen.pixel(x, y) != expected.pixel(x, y))
                    return false;
        return true;
    }));

    // "Help": the help window, found by its title.
    chooseTopLevel(3);
    ASSERT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Hushwarden Help").size() == 1; }));
    xcb_window_t help = host->windowsTitled("Hushwarden Help")[0];
    ASSERT_TRUE(xtest::waitFor([&] { return host->viewable(help); }));
    const auto g = host->geometry(help);
    int hx, hy;
    host->rootOrigin(help, hx, hy);
    const int barX = hx + g.width - widgets::ScrollBarView::kWidth + 8;
    // Position 0: the features heading band spans rows 51..74.
    EXPECT_TRUE(xtest::waitFor([&] { return helpPixel(help, 1, 60) == kHeadingBand; }));
    EXPECT_EQ(helpPixel(help, 1, 40), kPaper);

    // A line down by the bar's arrow: the band moves up 14 rows.
    host->click(barX, hy + g.height - 5);
    EXPECT_TRUE(xtest::waitFor([&] { return helpPixel(help, 1, 40) == kHeadingBand; }));
    // Two wheel steps: position 3, the band at 23..46 and "Tips :" at 224..237.
    host->click(hx + 100, hy + 200, 5);
    host->click(hx + 100, hy + 200, 5);
    EXPECT_TRUE(xtest::waitFor([&] { return helpPixel(help, 1, 230) == kEntryBand; }));
    EXPECT_EQ(helpPixel(help, 1, 25), kHeadingBand);
    // The thumb dragged to the bottom: position 87, the example's heading at 23.
    widgets::ScrollBarView view(g.height);
    view.set(0, 120, 34, 3);
    host->moveTo(barX, hy + view.thumbRect().top + 2);
    host->press(1);
    host->moveTo(barX, hy + g.height / 2);
    host->moveTo(barX, hy + g.height + 40);
    host->release(1);
    EXPECT_TRUE(
        xtest::waitFor([&] { return helpPixel(help, 1, 230) == kPaper && helpPixel(help, 1, 25) == kHeadingBand; }));

    // "Help" again brings the same window back, scrolled where it was (the
    // click beside it: the help window covers most of the editor).
    ASSERT_TRUE(openContextMenu(5, 150));
    chooseTopLevel(3);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(host->windowsTitled("Hushwarden Help").size(), 1u);
    EXPECT_EQ(helpPixel(help, 1, 230), kPaper);

    // Closed by the window manager's close, and opened afresh at the top.
    host->askToClose(help);
    ASSERT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Hushwarden Help").empty(); }));
    ASSERT_TRUE(openContextMenu(5, 150));
    chooseTopLevel(3);
    ASSERT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Hushwarden Help").size() == 1; }));
    help = host->windowsTitled("Hushwarden Help")[0];
    EXPECT_TRUE(xtest::waitFor([&] { return helpPixel(help, 1, 60) == kHeadingBand; }));
    dispatch(effEditClose);
    // The help window outlives the editor.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(host->windowsTitled("Hushwarden Help").size(), 1u);
}

// The help window opens beside the host's window that holds the editor
// (at its right, else at its left when the screen ends there), and pages
// with Page Down and Page Up as with its bar.
TEST_F(EditorTest, HelpWindowOpensBesideTheHostsWindowAndPagesWithTheKeys) {
    struct Case {
        int hostX, hostY;
        int helpX, helpY;
    };
    // The help frame is 354 x 459; the screen 1280 x 1024.
    const Case cases[] = {{20, 30, 420, 30}, {860, 60, 506, 60}, {500, 800, 900, 565}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostX);
        const xcb_window_t hostFrame = host->makeWindow(400, 320, c.hostX, c.hostY);
        ASSERT_NE(openEditor(hostFrame), 0u);
        host->click(originX + 310, originY + 190);  // the help mark
        ASSERT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Hushwarden Help").size() == 1; }));
        const xcb_window_t help = host->windowsTitled("Hushwarden Help")[0];
        ASSERT_TRUE(xtest::waitFor([&] { return host->viewable(help); }));
        int hx = 0, hy = 0;
        host->rootOrigin(help, hx, hy);
        EXPECT_EQ(hx, c.helpX);
        EXPECT_EQ(hy, c.helpY);
        ASSERT_TRUE(xtest::waitFor([&] { return helpPixel(help, 1, 60) == Colour{220, 242, 255}; }));

        // Keys go where the pointer is, as without a window manager.
        xcb_set_input_focus(host->connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
        host->moveTo(hx + 100, hy + 200);
        Surface top, paged;
        ASSERT_TRUE(host->read(help, top));
        auto same = [&](const Surface& a) {
            Surface now;
            if (!host->read(help, now))
                return false;
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width() - widgets::ScrollBarView::kWidth; ++x)
                    if (now.pixel(x, y) != a.pixel(x, y))
                        return false;
            return true;
        };
        host->key(0xff56);  // Page Down
        ASSERT_TRUE(xtest::waitFor([&] { return !same(top); })) << "Page Down did not scroll";
        host->key(0xff55);  // Page Up
        EXPECT_TRUE(xtest::waitFor([&] { return same(top); })) << "Page Up did not come back to the top";
        host->askToClose(help);
        ASSERT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Hushwarden Help").empty(); }));
        dispatch(effEditClose);
        host->destroyWindow(hostFrame);
    }
}

TEST_F(EditorTest, InfoBoxShowsAndClosesWithReturnOrEscape) {
    const xcb_window_t child = openEditor(frame);
    ASSERT_NE(child, 0u);
    for (unsigned key : {kReturn, kEscape}) {
        ASSERT_TRUE(openContextMenu(200, 100));
        chooseTopLevel(2);
        ASSERT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Info").size() == 1; }));
        const xcb_window_t box = host->windowsTitled("Info")[0];
        ASSERT_TRUE(xtest::waitFor([&] { return host->viewable(box) && host->focus() == box; }));
        // While it is up the display tick goes on and the host's calls are answered.
        dispatch(effEditIdle);
        host->key(key);
        ASSERT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Info").empty(); }));
    }
    EXPECT_TRUE(showsItsPicture(child));
    dispatch(effEditClose);
}

TEST_F(EditorTest, HostWindowDestroyedBeforeEditCloseEndsTheEditorQuietly) {
    ASSERT_NE(openEditor(frame), 0u);
    host->destroyWindow(frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dispatch(effEditClose);
    dispatch(effEditIdle);
    // The editor opens again on another window.
    frame = host->makeWindow(400, 320);
    const xcb_window_t child = openEditor(frame);
    ASSERT_NE(child, 0u);
    EXPECT_TRUE(showsItsPicture(child));
    dispatch(effEditClose);
}

TEST_F(EditorTest, RunsAndAnswersWithoutEffEditIdle) {
    const xcb_window_t child = openEditor(frame);
    ASSERT_NE(child, 0u);
    const Rect wave = rectAt(175, 13, 122, 256);
    Surface before;
    ASSERT_TRUE(host->read(child, wave, before));
    // Loud audio for a second, in blocks, as a host's audio thread plays it.
    std::vector<float> l(441), r(441), ol(441), orr(441);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (int block = 0; block < 100; ++block) {
        for (int k = 0; k < 441; ++k)
            l[std::size_t(k)] = r[std::size_t(k)] = 0.8f * float(std::sin(0.05 * (block * 441 + k)));
        effect->processReplacing(effect, in, out, 441);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Surface after;
    ASSERT_TRUE(host->read(child, wave, after));
    int changed = 0;
    for (int y = 0; y < wave.height(); ++y)
        for (int x = 0; x < wave.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, 500) << "the display tick did not run";

    // A click's value text shows by the next tick, without an idle call.
    host->click(originX + 34, originY + 118 + (10 - 1) * 104 / 59 + 20);
    ASSERT_TRUE(xtest::waitFor([&] { return automated(0) >= 0.0f; }));
    playSilence(200);
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";
    dispatch(effEditClose);
}

TEST_F(EditorTest, EffectDestroyedWithItsEditorAndHelpOpenLeavesNoWindow) {
    ASSERT_NE(openEditor(frame), 0u);
    ASSERT_TRUE(openContextMenu(200, 100));
    chooseTopLevel(3);
    ASSERT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Hushwarden Help").size() == 1; }));
    dispatch(effClose);
    effect = nullptr;
    EXPECT_TRUE(xtest::waitFor([&] { return host->children(frame).empty(); }));
    EXPECT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Hushwarden Help").empty(); }));
}

TEST_F(EditorTest, ThousandOpenCloseCyclesLeaveNoWindowAndNoGrowth) {
    xcb_window_t child = openEditor(frame);
    ASSERT_NE(child, 0u);
    const int resourcesFirst = host->resourceTotalOfClientOwning(child);
    dispatch(effEditClose);
    ASSERT_TRUE(xtest::waitFor([&] { return host->children(frame).empty(); }));
    const int clients = host->clientCount();
    for (int k = 0; k < 1000; ++k) {
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(frame))), 1) << k;
        if (k % 2 == 1)
            dispatch(effEditIdle);
        dispatch(effEditClose);
    }
    host->sync();
    EXPECT_TRUE(host->children(frame).empty());
    EXPECT_TRUE(xtest::waitFor([&] { return host->clientCount() == clients; }));
    child = openEditor(frame);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(host->resourceTotalOfClientOwning(child), resourcesFirst);
    EXPECT_TRUE(showsItsPicture(child));
    dispatch(effEditClose);
}

// The bytes the process's allocator has handed out and not had back, in
// every arena and in chunks of their own (mallinfo2: in use, mapped). An
// editor window's pixels are the library's own memory (its surface and the
// copy of what the server was last sent, about 0.8 MB a window), not the
// server's, and unlike the resident size this count does not depend on
// what the allocator returns to the system or on pages touched elsewhere.
std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

int windowResourcesOfClientOwning(xtest::Host& host, xcb_window_t w) {
    for (const auto& [type, count] : host.resourcesOfClientOwning(w))
        if (type == "WINDOW")
            return count;
    return -1;
}

// A host that keeps its editor frame and opens the editor into it again and
// again, while another instance's editor stays open (so the last close never
// comes between): the windows left by the closes neither keep memory nor
// pile up, and none outlives the last editor.
TEST_F(EditorTest, ReopeningIntoAKeptWindowWhileAnotherEditorStaysOpenCostsNothing) {
    AEffect* second = entry(hostCallback);
    ASSERT_NE(second, nullptr);
    second->dispatcher(second, effOpen, 0, 0, nullptr, 0.0f);
    const xcb_window_t otherFrame = host->makeWindow(400, 320, 600, 30);
    const int clients = host->clientCount();
    ASSERT_EQ(second->dispatcher(second, effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(otherFrame)), 0.0f),
              1);
    ASSERT_TRUE(xtest::waitFor([&] { return host->children(otherFrame).size() == 1; }));
    const xcb_window_t secondChild = host->children(otherFrame)[0];
    void* parent = reinterpret_cast<void*>(std::uintptr_t(frame));
    auto cycle = [&](int k) {
        dispatch(effEditClose);
        if (dispatch(effEditOpen, 0, 0, parent) != 1)
            return false;
        if (k % 2 == 1)
            dispatch(effEditIdle);
        return true;
    };
    ASSERT_NE(openEditor(frame), 0u);
    for (int k = 0; k < 20; ++k)
        ASSERT_TRUE(cycle(k));
    host->sync();
    const std::size_t heapBefore = heapInUse();
    const int windowsBefore = windowResourcesOfClientOwning(*host, secondChild);
    for (int k = 0; k < 1000; ++k)
        ASSERT_TRUE(cycle(k)) << k;
    host->sync();
    // The library's event thread reads the events of those windows (kept
    // on the connection's queue until then) a moment later.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::size_t heapAfter = 0;
    const std::size_t bound = heapBefore + 2 * 1024 * 1024;
    EXPECT_TRUE(xtest::waitFor([&] { return (heapAfter = heapInUse()) < bound; }))
        << "heap in use before " << heapBefore << ", after 1000 reopenings " << heapAfter << " bytes";
    std::printf("heap in use before %zu, after 1000 reopenings %zu bytes\n", heapBefore, heapAfter);
    EXPECT_EQ(windowResourcesOfClientOwning(*host, secondChild), windowsBefore);
    EXPECT_EQ(host->children(frame).size(), 1u);
    const xcb_window_t child = host->children(frame).at(0);
    EXPECT_TRUE(xtest::waitFor([&] { return host->viewable(child); }));
    EXPECT_TRUE(showsItsPicture(child)) << differences(child) << " pixels differ";

    dispatch(effEditClose);
    second->dispatcher(second, effEditClose, 0, 0, nullptr, 0.0f);
    host->sync();
    EXPECT_TRUE(host->children(frame).empty()) << "the kept window holds nothing of ours";
    EXPECT_TRUE(host->children(otherFrame).empty());
    EXPECT_TRUE(xtest::waitFor([&] { return host->clientCount() == clients; })) << "the connection closed";
    second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f);
    host->destroyWindow(otherFrame);
}

// Two instances' editors share the plug-in's connection and skin: closing
// the first leaves the second drawing and answering.
TEST_F(EditorTest, TwoEditorsOpenAtOnceAndTheSecondOutlivesTheFirst) {
    AEffect* second = entry(hostCallback);
    ASSERT_NE(second, nullptr);
    second->dispatcher(second, effOpen, 0, 0, nullptr, 0.0f);
    const xcb_window_t otherFrame = host->makeWindow(400, 320, 600, 30);
    ASSERT_NE(openEditor(frame), 0u);
    ASSERT_EQ(second->dispatcher(second, effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(otherFrame)), 0.0f),
              1);
    ASSERT_TRUE(xtest::waitFor([&] { return host->children(otherFrame).size() == 1; }));
    const xcb_window_t secondChild = host->children(otherFrame)[0];
    dispatch(effEditClose);
    host->destroyWindow(frame);
    // The second editor still takes clicks: a fine step on its threshold fader.
    int sx, sy;
    host->rootOrigin(secondChild, sx, sy);
    const float before = rawValue(second, 0);
    host->click(sx + 34, sy + 118 + int((before - 1.0f) * 104.0f / 59.0f) + 20);
    EXPECT_TRUE(xtest::waitFor([&] { return rawValue(second, 0) == before + 1.0f; }));
    second->dispatcher(second, effEditIdle, 0, 0, nullptr, 0.0f);
    Surface seen, expected;
    ASSERT_TRUE(expected.create(362, 283));
    EditorPicture p{VstInt32(sizeof(EditorPicture)), 362, 283, 362, expected.row(0)};
    EXPECT_TRUE(xtest::waitFor([&] {
        if (second->dispatcher(second, effVendorSpecific, kEditorPictureTag, kEditorDrawPicture, &p, 0.0f) != 1 ||
            !host->read(secondChild, seen))
            return false;
        for (int y = 0; y < 283; ++y)
            for (int x = 0; x < 362; ++x)
                if (seen.pixel(x, y) != expected.pixel(x, y))
                    return false;
        return true;
    }));
    second->dispatcher(second, effEditClose, 0, 0, nullptr, 0.0f);
    second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_TRUE(xtest::waitFor([&] { return host->children(otherFrame).empty(); }));
    frame = host->makeWindow(10, 10);
}

// Hosts make and destroy instances on other threads than the one that
// opens editors; the event thread meanwhile closes editors whose host
// window went. No order of these may deadlock.
TEST_F(EditorTest, InstancesMadeOnAnotherThreadWhileEditorsComeAndGo) {
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::thread maker([&] {
        while (!stop.load()) {
            AEffect* other = entry(hostCallback);
            if (other != nullptr)
                other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);
            ++made;
        }
    });
    auto cycles = std::async(std::launch::async, [&] {
        for (int k = 0; k < 60; ++k) {
            const xcb_window_t parent = host->makeWindow(400, 320, 600, 30);
            if (dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(parent))) != 1)
                return false;
            if (k % 2 == 0)
                host->destroyWindow(parent);  // the editor closes on the event thread
            dispatch(effEditIdle);
            dispatch(effEditClose);
            if (k % 2 == 1)
                host->destroyWindow(parent);
        }
        return true;
    });
    if (cycles.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "deadlock: editors and instances on two threads\n");
        std::abort();
    }
    stop.store(true);
    maker.join();
    EXPECT_TRUE(cycles.get());
    EXPECT_GT(made.load(), 0);
}

// The README's picture of the Linux editor: the real window under Xvfb,
// after a second and a half of a drum-like loop, with the detailed wave a
// click on the wave view gives. Written where HW_SCREENSHOT says (the
// editor-linux-picture target), else only taken.
TEST_F(EditorTest, Screenshot) {
    const xcb_window_t child = openEditor(frame);
    ASSERT_NE(child, 0u);
    effect->setParameter(effect, 0, 20.0f);
    effect->setParameter(effect, 2, 30.0f);
    effect->setParameter(effect, 3, 200.0f);
    effect->setParameter(effect, 7, 150.0f);
    std::vector<float> l(441), r(441), ol(441), orr(441);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    for (int block = 0; block < 250; ++block) {
        for (int k = 0; k < 441; ++k) {
            const int n = block * 441 + k, t = n % 8820;
            const double hit = 0.45 * std::exp(-t / 900.0) * std::sin(t * (0.03 + 0.02 * std::exp(-t / 400.0)));
            l[std::size_t(k)] = r[std::size_t(k)] = float(hit + 0.03 * std::sin(n * 0.011));
        }
        effect->processReplacing(effect, in, out, 441);
    }
    host->click(originX + 230, originY + 140);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dispatch(effEditIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Surface seen;
    ASSERT_TRUE(host->read(child, seen));
    if (const char* path = std::getenv("HW_SCREENSHOT")) {
        EXPECT_TRUE(writePng(path, seen));
    }
    dispatch(effEditClose);
}
