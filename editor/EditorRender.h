// The whole editor window of an effect, composed off-screen, without a
// display: for tests, the README's picture and the offline renderer.
//
// User interface thread (it holds the shared skin while it runs).
#pragma once

#include "platform/gfx/Gfx.h"

class GateEffect;

// Composes the 362 x 283 window as an open editor shows it after its
// controls, views and display have caught up with the effect: the skin, the
// controls at the working values, the value row, the parameter graph, the
// wave view from the stored columns with the threshold lines and the glow,
// the gate state display at the current gain, and the closed lists.
// Changes nothing in the effect. False when the skin cannot be had.
bool renderEditorImage(GateEffect& effect, Surface& out);
