// The scrolling wave view and, because both share compositeDC, the display
// tick that also redraws the gate state display.
//
// The view keeps two layers in the coordinates of waveRect: a colour layer
// (black ground, every stroke in its colour) and a mask (white ground, the
// input stroke of every column in black). Composing takes the skin under
// the panel, ANDs the mask and ORs the colour layer, so the strokes sit on
// the textured skin without redrawing it column by column.
//
// User interface thread.
#pragma once

#include <cstdint>

class GateEffect;
struct EditorState;

// Rows in waveColumns.
enum WaveColumnRow : int {
    inputMaxRow,
    inputMinRow,
    triggerMaxRow,
    triggerMinRow,
    outputMaxRow,
    outputMinRow,
    detailRow
};

// The integer part of a full-scale value times 32768.
std::int32_t columnValue(float v);

// The stroke of a pair of column values at zoom z: rows top .. bottom - 1,
// none when they are equal; cut at the panel's edges.
struct WaveStroke {
    int top;
    int bottom;
};
WaveStroke waveStroke(std::int32_t max, std::int32_t min, std::int32_t zoom);

// Threshold line offset t for the current threshold and zoom; lines at rows
// 127 - t and 128 + t when t <= 127.
std::int32_t thresholdLineOffset(float thresholdAmplitude, std::int32_t zoom);

// Redraws both layers from waveColumns at the current zoom, oldest column
// at the left (the editor's update calls it after every parameter change).
void redrawWave(GateEffect& effect, EditorState& state);

// Appends one live column from viewPeaks and gateGain (clearing viewPeaks),
// composes the view and the gate state display and puts them on the window.
void displayTick(GateEffect& effect, EditorState& state);

// The parts of the tick that build compositeDC: the gate state display
// (whose clip stays on compositeDC until composeWaveView lifts it), and the
// composition with the threshold lines and the glow.
void drawGateStateDisplay(GateEffect& effect, EditorState& state);
void composeWaveView(GateEffect& effect, EditorState& state);

// Fills waveColumns with the newest 122 history columns, oldest first, as
// detailed columns, and starts the ring at 0. The caller then runs the
// editor's update, which redraws the layers.
void takeDetailedSnapshot(GateEffect& effect);
