// The manual shown in the help window: four blocks of text, each drawn
// from its first line downwards and word-wrapped, and the bands that mark
// the section headings and the entry names. The band of each mark lies on
// the line where the mark's text lands when the blocks are wrapped in the
// help font at the window's text width; the text carries its own line
// breaks, every line short enough to stay whole with either font engine,
// so the wrapping cannot move a mark (tests/editor/HelpWindowTest checks
// both).
#pragma once

struct HelpBlock {
    int firstLine;
    const char* text;
};

struct HelpBand {
    int line;
    int height;        // 14: an entry name; 24: a section heading
    const char* mark;  // the heading or entry name the band lies under
};

constexpr int kHelpBlockCount = 4;
constexpr int kHelpBandCount = 16;
extern const HelpBlock helpBlocks[kHelpBlockCount];
extern const HelpBand helpBands[kHelpBandCount];

// Text lines of the manual and of one page; the position runs from 0 to
// kHelpLastLine - kHelpPageLines + 1.
constexpr int kHelpLastLine = 120;
constexpr int kHelpPageLines = 34;
constexpr int kHelpLastPosition = kHelpLastLine - kHelpPageLines + 1;
