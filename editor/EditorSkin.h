// The editor resources that do not depend on an instance, shared by every
// editor of the process: the nine skin bitmaps, the two fonts, the pens and
// brushes, the skin and glow surfaces and the glow tables. The first editor
// that opens creates them and the last one that closes releases them.
//
// Any thread but the audio thread: hosts create, draw and close instances
// on threads of their choosing, so acquiring and releasing happen under the
// process lock (platform/ProcessLock.h). A holder may draw with the skin on
// its own thread for as long as it holds it; the skin is never written after
// its creation.
#pragma once

#include "platform/gfx/Gfx.h"
#include "editor/SkinBitmaps.h"

constexpr int kGlowColumns = 44;
constexpr int kGlowRows = 18;
constexpr int kGlowEntries = kGlowColumns * kGlowRows;
// The part of the glow applied to the wave view's top left corner.
constexpr int kGlowAppliedColumns = 42;
constexpr int kGlowAppliedRows = 16;

struct EditorSkin {
    // Pens (solid, one pixel wide) and brushes are colours in this layer.
    static constexpr Colour inputPen{0, 100, 0};
    static constexpr Colour triggerPen{0, 180, 0};
    static constexpr Colour outputPen{200, 220, 255};
    static constexpr Colour thresholdPen{200, 0, 0};
    static constexpr Colour maskPen{0, 0, 0};
    static constexpr Colour detailBackPen{0, 0, 90};
    static constexpr Colour detailInputPen{80, 80, 80};
    static constexpr Colour detailTriggerPen{160, 160, 160};
    static constexpr Colour detailOutputPen{255, 255, 255};
    static constexpr Colour whiteBrush{255, 255, 255};
    static constexpr Colour blackBrush{0, 0, 0};
    // The system colour COLOR_WINDOWFRAME of the standard scheme.
    static constexpr Colour windowFrame{0, 0, 0};

    // A surface holds its bitmap here, so skinDC is the background bitmap
    // and glowDC the glow bitmap (SkinBitmapId, editor/SkinBitmaps.h).
    Surface skinDC;
    Surface glowDC;
    Surface levelBarBitmap;
    Surface logFaceBitmap;
    Surface softFaceBitmap;
    Surface faderHandleBitmap;
    Surface smallHandleBitmap;
    Surface speakerBitmap;
    Surface speakerPressedBitmap;

    Font valueFont;  // height 14, width 5
    Font unitFont;   // height 13, width 4

    // Per glow pixel (index column x 18 + row), for its red value r:
    // glowAdd = r, glowKeep = (255 - r) / 255.
    float glowAdd[kGlowEntries] = {};
    float glowKeep[kGlowEntries] = {};
};

// The shared skin while at least one editor holds it, else null.
EditorSkin* editorSkin();
int openEditorCount();

// Raises the count of editors; the first creates the skin (bitmaps from the
// module's resources, fonts, surfaces, glow tables). Returns false, with the
// count as it was, when the skin cannot be created.
bool acquireEditorSkin();
// Lowers the count; the last releases everything.
void releaseEditorSkin();

// The glow tables from every pixel of glowDC, column by column.
void buildGlowTables(EditorSkin& skin);

// Applies the glow at the top left corner of a surface: each channel c of
// the pixel at (x, y), x < 42, y < 16, becomes the integer part of
// c x glowKeep + glowAdd of entry x x 18 + y.
void applyGlow(const EditorSkin& skin, Surface& target, int left, int top);
