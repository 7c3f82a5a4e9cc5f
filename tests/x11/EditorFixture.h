// The Linux editor as a user drives it through the library's dispatcher:
// the context menu and its submenu by the right button, the drop-down lists
// by clicks, each laid out as the library lays them out.
#pragma once

#include "platform/widgets/PopupMenuView.h"
#include "tests/x11/PluginFixture.h"

inline const MenuItem kContextMenu[] = {
    {MenuItem::submenu, "Look Ahead", 0, 3}, {MenuItem::command, "0 ms", 40002, 0},
    {MenuItem::command, "5 ms", 40003, 0},   {MenuItem::command, "10 ms", 40004, 0},
    {MenuItem::separator, nullptr, 0, 0},    {MenuItem::command, "Info", 40005, 0},
    {MenuItem::command, "Help", 40006, 0},
};

// The menu font of the library's popups, and the menu's levels laid out in it.
struct MenuLayout {
    MenuLayout() { font.create(14, 5); }
    Font font;
};

class EditorTest : public PluginTest, private MenuLayout {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        ASSERT_TRUE(font.valid());
    }

    // The context menu by the right button; its top level's origin.
    bool openContextMenu(int x, int y) {
        host->click(originX + x, originY + y, 3);
        if (!xtest::waitFor([&] { return host->popups().size() == 1; }))
            return false;
        host->rootOrigin(host->popups()[0], menuX, menuY);
        return true;
    }
    void chooseTopLevel(int entry) {
        const Rect r = top.entryRect(entry);
        host->click(menuX + r.left + 10, menuY + r.top + r.height() / 2);
    }
    // A "Look Ahead" item (0, 5 or 10 ms: 0, 1, 2) from the context menu opened at (x, y).
    bool chooseLookAhead(int item, int x = 200, int y = 100) {
        if (!openContextMenu(x, y))
            return false;
        const Rect lookAhead = top.entryRect(0);
        host->moveTo(menuX + lookAhead.left + 10, menuY + lookAhead.top + 5);
        if (!xtest::waitFor([&] { return host->popups().size() == 2; }))
            return false;
        const Rect r = sub.entryRect(item);
        host->click(menuX + top.submenuX() + r.left + 10, menuY + top.submenuY(0) + r.top + 5);
        return xtest::waitFor([&] { return host->popups().empty(); });
    }
    bool dropList(const Rect& box) {
        host->click(originX + box.left + 20, originY + box.top + 10);
        if (!xtest::waitFor([&] { return host->popups().size() == 1; }))
            return false;
        host->rootOrigin(host->popups()[0], listX, listY);
        return true;
    }
    void chooseListItem(int k) { host->click(listX + 10, listY + 1 + k * 16 + 8); }

    Colour helpPixel(xcb_window_t help, int x, int y) {
        Surface s;
        return host->read(help, {x, y, x + 1, y + 1}, s) ? s.colourAt(0, 0) : Colour{1, 2, 3};
    }

    widgets::PopupMenuView top{kContextMenu, 0, 7, font};
    widgets::PopupMenuView sub{kContextMenu, 1, 3, font};
    int menuX = 0, menuY = 0, listX = 0, listY = 0;
};
