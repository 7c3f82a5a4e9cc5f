/*
 * Copies menu items into storage the record owns, keeps their check marks by index, and hands out
 * list texts cut to the caller's buffer.
 */
#include "platform/widgets/WidgetRecords.h"

#include <algorithm>
#include <cstring>

namespace widgets {

void MenuRecord::copyFrom(const MenuItem* source, int count) {
    texts.clear();
    items.clear();
    texts.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        texts.emplace_back(source[i].text != nullptr ? source[i].text : "");
    // Pointers are taken only once texts is complete, since a growing vector would move its
    // strings and leave earlier c_str() results dangling.
    for (int i = 0; i < count; ++i) {
        MenuItem item = source[i];
        item.text = source[i].text != nullptr ? texts[std::size_t(i)].c_str() : nullptr;
        // With 5 items, a submenu at index 3 claiming 4 children keeps 1; other kinds get 0.
        item.children = std::clamp(item.kind == MenuItem::submenu ? item.children : 0, 0, count - 1 - i);
        items.push_back(item);
    }
    checked.assign(std::size_t(count), false);
}

void MenuRecord::check(int commandId, bool on) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == MenuItem::command && items[i].commandId == commandId)
            checked[i] = on;
}

bool MenuRecord::isChecked(int commandId) const {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == MenuItem::command && items[i].commandId == commandId)
            return checked[i];
    return false;
}

int ListRecord::itemText(int k, char* text, int size) const {
    if (k < 0 || k >= count())
        return -1;
    const std::string& item = items[std::size_t(k)];
    if (text != nullptr && size > 0) {
        // One byte is kept for the terminator: "Hello" with size 4 copies "Hel", yet 5 is
        // returned, so a caller can detect the cut.
        const std::size_t n = std::min(item.size(), std::size_t(size - 1));
        std::memcpy(text, item.data(), n);
        text[n] = '\0';
    }
    return int(item.size());
}

void createMenuFont(Font& font) { font.create(14, 5); }

}  // namespace widgets
