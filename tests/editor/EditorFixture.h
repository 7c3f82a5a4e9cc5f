// An effect with an editor's state on a canvas in memory, holding the shared
// skin for the test: what the wave view, the gate views and the render
// draw on.
#pragma once

#include <gtest/gtest.h>

#include "core/Parameters.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/EditorState.h"
#include "effect/GateEffectEdit.h"
#include "platform/MemoryCanvas.h"

class EditorFixture : public ::testing::Test {
protected:
    static VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    EditorFixture() : window(geometry::kWindowWidth, geometry::kWindowHeight) {}

    void SetUp() override {
        record = createGateEffect(host);
        ASSERT_NE(record, nullptr);
        effect = static_cast<GateEffect*>(AudioEffectX::fromAEffect(record));
        ASSERT_TRUE(acquireEditorSkin());
        skin = editorSkin();
        state.window = &window;
        ASSERT_TRUE(createSurfaces(state, *skin));
    }

    void TearDown() override {
        releaseEditorState(state);
        if (skin != nullptr)
            releaseEditorSkin();
        if (record != nullptr)
            record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
    }

    void setParameter(int index, float value) { effect->setParameter(index, value); }

    void setViewPeaks(float maxL, float minL, float maxR, float minR, float trigMaxL = 0, float trigMinL = 0,
                      float trigMaxR = 0, float trigMinR = 0) {
        const float v[peakCount] = {maxL, minL, maxR, minR, trigMaxL, trigMinL, trigMaxR, trigMinR};
        for (int k = 0; k < peakCount; ++k)
            effect->engine.viewPeaks.value[k].store(v[k]);
        announceViewPeaksWrite(effect->engine);
    }

    // The skin pixel under composite pixel (x, row) of the wave view.
    Colour skinUnderWave(int x, int row) const {
        return skin->skinDC.colourAt(geometry::waveOnWindow.left + x, geometry::waveOnWindow.top + row);
    }

    AEffect* record = nullptr;
    GateEffect* effect = nullptr;
    EditorSkin* skin = nullptr;
    MemoryCanvas window;
    EditorState state;
};
