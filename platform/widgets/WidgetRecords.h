// What the software-drawn backends (headless, X11) keep of a popup menu and
// of a drop-down list: the records behind the contract's menu and list
// calls, with the rules those calls follow. The backends keep the records
// in their own tables and draw them with the views of this folder.
//
// User interface thread.
#pragma once

#include <string>
#include <vector>

#include "platform/WindowServices.h"
#include "platform/gfx/Gfx.h"

namespace widgets {

// A popup menu: its items (texts owned, each submenu's count of children
// clamped to the items that follow it) and a check mark per item.
struct MenuRecord {
    std::vector<std::string> texts;
    std::vector<MenuItem> items;
    std::vector<bool> checked;

    void copyFrom(const MenuItem* source, int count);
    // Sets the check mark of every command item with the id.
    void check(int commandId, bool on);
    // The check mark of the first command item with the id; false for none.
    bool isChecked(int commandId) const;
    bool checkedAt(int index) const { return checked[std::size_t(index)]; }
};

// A drop-down list: its items, the selection (-1: none) and whether it
// takes input.
struct ListRecord {
    std::vector<std::string> items;
    int selection = -1;
    bool enabled = true;

    int count() const { return int(items.size()); }
    void add(const char* text) { items.emplace_back(text != nullptr ? text : ""); }
    void clear() {
        items.clear();
        selection = -1;
    }
    // As CB_SETCURSEL: an index outside the items clears the selection.
    void select(int k) { selection = k >= 0 && k < count() ? k : -1; }
    // Copies item k's text (cut to size - 1, zero-terminated); its length,
    // or -1 (text untouched) when there is no such item.
    int itemText(int k, char* text, int size) const;
};

// The font of the software-drawn menus and message boxes.
void createMenuFont(Font& font);

}  // namespace widgets
