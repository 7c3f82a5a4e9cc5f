// What the editor window's paint handler draws: the skin around the two
// off-screen views, the release curve button's face, the value row, the
// gate parameter graph with the gate number, the composed wave view and
// gate state display, and the controls.
//
// User interface thread.
#pragma once

#include <cstdint>

#include "platform/gfx/Gfx.h"

class GateEffect;
struct EditorState;

// The graph's corner points in paramViewDC: the floor row L and the ends
// of attack, hold and release.
struct GraphShape {
    int floorRow;
    int attackEnd;
    int holdEnd;
    int releaseEnd;
};
GraphShape graphShape(float attack, float hold, float release, float softgate);

// Rows of the release curve's inner points j = 1 .. n - 1 (n = releaseEnd -
// holdEnd) into rows[0 .. n - 2]; returns how many were written (0 for the
// linear curve, for n <= 1, or beyond capacity).
int releaseCurveRows(float curve, int n, float softgate, int* rows, int capacity);

// Draws the graph and the gate number into paramViewDC.
void drawParameterGraph(GateEffect& effect, EditorState& state);
// Draws the value row into paramViewDC and copies its eight rows to window.
void drawValueRow(GateEffect& effect, EditorState& state, Surface& window);
// The whole paint, in order, into window (the window's surface, as the
// system clips it).
void paintEditor(GateEffect& effect, EditorState& state, Surface& window);
