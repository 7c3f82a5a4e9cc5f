// A test of the X11 backend: the server (started by the program), a test
// host with its top-level window, the backend's services, and a handler
// that paints a pattern and records what its window tells it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorWindows.h"
#include "editor/HelpWindow.h"
#include "platform/x11/X11WindowServices.h"
#include "tests/x11/TestDisplay.h"

// Holds the user interface lock for a test's look at handler state.
struct UiTurn {
    UiTurn() { x11::x11WindowServices().enterUserInterface(); }
    ~UiTurn() { x11::x11WindowServices().leaveUserInterface(); }
};

struct RecordingHandler final : WindowHandler {
    // The meaning of a and b depends on what: coordinates for the mouse and context events, the id
    // for command and list, request and position for scroll. Outside the three mouse events keys
    // is 0.
    struct Event {
        std::string what;
        int a, b;
        unsigned keys;
    };

    void paint(Surface& target, const Rect& invalid) override {
        ++paints;
        lastInvalid = invalid;
        // Fills the whole target, not just invalid, so a pixel depends on its position and seed
        // alone.
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                target.row(y)[x] = patternAt(x, y);
    }
    // Red steps by 5 per column and green by 3 per row, both modulo 256, and seed fills the blue
    // byte: x = 10, y = 20 with seed 0x40 gives 0x00323c40. A seed above 0xff would spill into
    // green.
    std::uint32_t patternAt(int x, int y) const {
        return std::uint32_t(x * 5 & 0xff) << 16 | (y * 3 & 0xff) << 8 | seed;
    }

    void mouseDown(int x, int y, unsigned keys) override { events.push_back({"down", x, y, keys}); }
    void mouseMove(int x, int y, unsigned keys) override { events.push_back({"move", x, y, keys}); }
    void mouseUp(int x, int y, unsigned keys) override { events.push_back({"up", x, y, keys}); }
    void contextMenu(int x, int y) override { events.push_back({"context", x, y, 0}); }
    void timer(int id) override { ++ticks, lastTimer = id; }
    void command(int id) override {
        // Recorded before the callback runs, so onCommand already finds its own event in the list.
        events.push_back({"command", id, 0, 0});
        if (onCommand)
            onCommand(id);
    }
    void listSelectionChanged(int id) override { events.push_back({"list", id, 0, 0}); }
    void drawListItem(int listId, const ListItemDrawing& d) override {
        ++itemsDrawn;
        const bool lit = d.highlighted;
        d.surface->fillRect(d.itemRect, lit ? Colour{0, 100, 0} : Colour{0, 0, std::uint8_t(40 + listId)});
        // The bar grows with the item's index, 4 pixels wide for item 0 and 10 for item 3, so the
        // pixels tell which item was drawn; a negative item gets the background alone.
        if (d.item >= 0)
            d.surface->fillRect(rectAt(d.itemRect.left + 2, d.itemRect.top + 2, 4 + 2 * d.item, 4), {255, 255, 255});
    }
    void scroll(int request, int position) override { events.push_back({"scroll", request, position, 0}); }
    void destroyed() override { ++destroyedCalls; }

    int count(const std::string& what) const {
        int n = 0;
        for (const Event& e : events)
            n += e.what == what;
        return n;
    }
    // The pointer leads into events, and a later push_back can invalidate it, so use it within the
    // same UiTurn. Null when no such event was recorded.
    const Event* last(const std::string& what) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->what == what)
                return &*it;
        return nullptr;
    }

    std::vector<Event> events;
    int paints = 0;
    Rect lastInvalid;
    int ticks = 0;
    int lastTimer = 0;
    int itemsDrawn = 0;
    int destroyedCalls = 0;
    std::uint32_t seed = 0x40;
    std::function<void(int)> onCommand;
};

class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xtest::startServer()) << "Xvfb could not be started";
        host = std::make_unique<xtest::Host>();
        frame = host->makeWindow(400, 320, 20, 30);
        ASSERT_TRUE(services().acquireWindowKind(editorWindowKind));
    }

    void TearDown() override {
        services().releaseWindowKind(editorWindowKind);
        EXPECT_EQ(host->errorsSeen(), 0) << "an X error reached the host";
        host.reset();
    }

    static WindowServices& services() { return x11::x11WindowServices(); }
    static void* asParent(xcb_window_t w) { return reinterpret_cast<void*>(std::uintptr_t(w)); }

    // Our window's id: the only child of the host's window.
    xcb_window_t childOf(xcb_window_t w) {
        const auto kids = host->children(w);
        // No child and several children both give 0.
        return kids.size() == 1 ? kids[0] : 0;
    }

    template <class F>
    bool eventually(F f, int timeoutMs = 3000) {
        return xtest::waitFor(
            [&] {
                // The lock is taken anew for each poll and released between polls, so the thread
                // that feeds the handler can get its turn. The result of f becomes a bool while
                // the lock is still held.
                UiTurn turn;
                return bool(f());
            },
            timeoutMs);
    }

    std::unique_ptr<xtest::Host> host;
    xcb_window_t frame = 0;
};
