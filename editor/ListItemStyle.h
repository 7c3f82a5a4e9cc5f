// How the editor draws the items of its two lists, dropped or closed: the
// text at x 6 of the item, centred on a 14-pixel line, over the item's
// ground; white ink for what can be chosen, grey for what cannot, and a
// green or red ground under the item the pointer is on.
#pragma once

#include "platform/gfx/Gfx.h"

namespace listItem {

inline constexpr Colour ground{0, 0, 0};
inline constexpr Colour ink{255, 255, 255};
inline constexpr Colour greyInk{90, 90, 90};
inline constexpr Colour litAvailable{0, 100, 0};
inline constexpr Colour litUnavailable{100, 0, 0};

inline void drawText(Surface& s, const char* text, const Rect& r, const Font& font, Colour textInk, Colour textGround) {
    s.drawTextOpaqueClipped(text, 6, (r.top + r.bottom - 14) / 2, r, font, textInk, textGround);
}

}  // namespace listItem
