// The colours of the software-drawn system widgets (lists, menus, scroll
// bars, message boxes): a dark frame to sit with the editor's skin, light
// menus and message boxes as desktops draw them.
#pragma once

#include "platform/gfx/Gfx.h"

namespace widgets::colours {

inline constexpr Colour frameDark{10, 11, 13};
inline constexpr Colour field{0, 0, 0};
inline constexpr Colour button{52, 56, 62};
inline constexpr Colour buttonLight{86, 92, 100};
inline constexpr Colour arrow{190, 196, 204};
inline constexpr Colour arrowDisabled{100, 104, 110};

inline constexpr Colour menuGround{240, 240, 240};
inline constexpr Colour menuFrame{120, 120, 120};
inline constexpr Colour menuText{0, 0, 0};
inline constexpr Colour menuHighlight{0, 120, 215};
inline constexpr Colour menuHighlightText{255, 255, 255};
inline constexpr Colour menuSeparator{200, 200, 200};

inline constexpr Colour scrollTrack{230, 230, 230};
inline constexpr Colour scrollButton{205, 205, 205};
inline constexpr Colour scrollThumb{170, 170, 170};
inline constexpr Colour scrollArrow{80, 80, 80};

// A message box: its text on paper, the button in a band below, an
// information sign beside the text.
inline constexpr Colour boxPaper{255, 255, 255};
inline constexpr Colour boxBand = menuGround;
inline constexpr Colour boxText = menuText;
inline constexpr Colour boxButtonFace{225, 225, 225};
inline constexpr Colour boxButtonEdge = menuHighlight;
inline constexpr Colour boxButtonPressed{204, 228, 247};
inline constexpr Colour boxSign{0, 102, 204};

}  // namespace widgets::colours
