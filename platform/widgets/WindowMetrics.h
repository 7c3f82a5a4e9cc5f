// The classic window metrics the software-drawn backends (headless, X11)
// lay their windows out by, so that a top-level window's client area and a
// list's closed box come out as large as on Windows.
#pragma once

namespace widgets::metrics {

inline constexpr int kFrameWidth = 3;          // SM_CXFIXEDFRAME: a fixed (not sizing) frame
inline constexpr int kCaptionHeight = 19;      // SM_CYCAPTION
inline constexpr int kScrollBarWidth = 17;     // SM_CXVSCROLL
inline constexpr int kScrollArrowHeight = 17;  // SM_CYVSCROLL
inline constexpr int kListBoxHeight = 20;      // the closed box of a drop-down list

// The client area a top-level window with a caption, a fixed frame and a
// vertical scroll bar leaves inside the given outer size.
inline constexpr int clientWidth(int outerWidth) { return outerWidth - 2 * kFrameWidth - kScrollBarWidth; }
inline constexpr int clientHeight(int outerHeight) { return outerHeight - 2 * kFrameWidth - kCaptionHeight; }

}  // namespace widgets::metrics
