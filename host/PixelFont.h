// A 5 x 7 pixel font with one row for descenders, for the plot's labels;
// printable ASCII only.
#pragma once

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 8;

// The eight rows of a character's glyph (bit 4 the leftmost pixel); any
// character outside printable ASCII draws as '?'.
const unsigned char* glyphRows(char c);
