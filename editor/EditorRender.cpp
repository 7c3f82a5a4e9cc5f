#include "editor/EditorRender.h"

#include <cstdio>

#include "core/GateEffect.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/EditorState.h"
#include "editor/GateViews.h"
#include "editor/WaveView.h"
#include "platform/headless/HeadlessWindow.h"

using namespace geometry;

namespace {

// A closed drop-down list as the system shows it: a sunken box, the
// selected item drawn by the editor's item rule (text at x 6 of the item,
// centred on a 14-pixel line) and the drop-down button at the right.
void drawClosedList(Surface& s, const EditorSkin& skin, const Rect& box, const char* text, Colour ink) {
    s.fillRect(box, {10, 11, 13});
    s.fillRect({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, {0, 0, 0});
    const Rect item{box.left + 3, box.top + 3, box.right - 17, box.bottom - 3};
    s.drawTextOpaqueClipped(text, item.left + 6, (item.top + item.bottom - 14) / 2, item, skin.valueFont, ink,
                            {0, 0, 0});
    const Rect button{box.right - 16, box.top + 2, box.right - 2, box.bottom - 2};
    s.fillRect(button, {52, 56, 62});
    s.fillRect({button.left, button.top, button.right, button.top + 1}, {86, 92, 100});
    const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    for (int k = 0; k < 4; ++k)
        s.fillRect({cx - 3 + k, cy - 2 + k, cx + 4 - k, cy - 1 + k}, {190, 196, 204});
}

void drawLists(GateEffect& e, Surface& s, const EditorSkin& skin) {
    const std::int32_t source = truncateToInt32(e.triggerSource.load());
    const std::int32_t gate = truncateToInt32(e.gateNumber.load());
    char text[32];
    if (source == gate || gate >= kSyncGates)
        std::snprintf(text, sizeof text, "%s", kInternalSourceText);
    else if (source == kTriggerSourceNone)
        std::snprintf(text, sizeof text, "%s", kNoSourceText);
    else if (source >= 0 && source < kSyncGates)
        std::snprintf(text, sizeof text, "%s%d", kGateNamePrefix, int(source) + 1);
    else
        text[0] = '\0';
    drawClosedList(s, skin, triggerListRect, text, {255, 255, 255});

    const std::int32_t filter = truncateToInt32(e.triggerFilter.load());
    const bool internal = e.triggerSource.load() == e.gateNumber.load();
    const int filters = int(std::size(kTriggerFilterNames));
    drawClosedList(s, skin, filterListRect, filter >= 0 && filter < filters ? kTriggerFilterNames[filter] : "",
                   internal ? Colour{255, 255, 255} : Colour{90, 90, 90});
}

}  // namespace

bool renderEditorImage(GateEffect& effect, Surface& out) {
    if (!acquireEditorSkin())
        return false;
    const EditorSkin& skin = *editorSkin();
    bool ok = false;
    {
        HeadlessWindow window(kWindowWidth, kWindowHeight);
        EditorState state;
        state.window = &window;
        if (window.surface.valid() && createSurfaces(state, skin)) {
            createControls(state, skin);
            updateControls(effect, state);
            redrawWave(effect, state);
            // The display as the next tick would show it, without its new column.
            drawGateStateDisplay(effect, state);
            composeWaveView(effect, state);
            paintEditor(effect, state, window.surface);
            drawLists(effect, window.surface, skin);
            ok = out.create(kWindowWidth, kWindowHeight);
            out.copyFrom(0, 0, kWindowWidth, kWindowHeight, window.surface, 0, 0);
        }
        releaseEditorState(state);
    }
    releaseEditorSkin();
    return ok;
}
