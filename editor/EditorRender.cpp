/*
 * Draws a complete editor window into memory by running the same state, control and view functions
 * that the live editor uses. A temporary EditorState points at a MemoryCanvas instead of a real
 * window; controls, wave and gate display are brought up to date in it, painted, and copied to the
 * caller's surface. The drop-down lists are child windows in a live editor, so they are drawn here
 * by hand. The shared skin is held from before the state is built until after it is gone.
 */
#include "editor/EditorRender.h"

#include "core/GateEffect.h"
#include "core/NumberText.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/EditorState.h"
#include "editor/GateViews.h"
#include "editor/ListItemStyle.h"
#include "editor/WaveView.h"
#include "platform/MemoryCanvas.h"
#include "platform/widgets/DropListPopup.h"

using namespace geometry;

namespace {

// A closed drop-down list as the software widgets draw it, with the
// selected item drawn in the field by the editor's item rule.
void drawClosedList(Surface& s, const EditorSkin& skin, const Rect& box, const char* text, Colour ink, bool enabled) {
    // Drawn at origin 0, 0 on a surface of the box's size, because the widget code takes only a
    // width and height; the last copy moves it to its place in the window.
    Surface field(box.width(), box.height());
    widgets::DropListBox::draw(field, box.width(), box.height(), enabled);
    const Rect item = widgets::DropListBox::fieldRect(box.width(), box.height());
    listItem::drawText(field, text, item, skin.valueFont, ink, listItem::ground);
    s.copyFrom(box.left, box.top, box.width(), box.height(), field, 0, 0);
}

void drawLists(GateEffect& e, Surface& s, const EditorSkin& skin) {
    char text[32];
    triggerSourceText(text, sizeof text, e.triggerSource.load(), e.gateNumber.load());
    drawClosedList(s, skin, triggerListRect, text, listItem::ink, true);

    const std::int32_t filter = truncateToInt32(e.triggerFilter.load());
    // The filter counts only while the gate triggers from itself, that is, while the source equals
    // its own number; otherwise its list is drawn grey.
    const bool internal = e.triggerSource.load() == e.gateNumber.load();
    const int filters = int(std::size(kTriggerFilterNames));
    // The range test guards the array index: a filter value outside the name table gives an empty
    // field.
    drawClosedList(s, skin, filterListRect, filter >= 0 && filter < filters ? kTriggerFilterNames[filter] : "",
                   internal ? listItem::ink : listItem::greyInk, internal);
}

}  // namespace

bool renderEditorImage(GateEffect& effect, Surface& out) {
    if (!acquireEditorSkin())
        return false;
    const EditorSkin& skin = *editorSkin();
    bool ok = false;
    {
        // This inner scope destroys the canvas and the state before the skin is released, since
        // the faders point into the skin's bitmaps.
        MemoryCanvas window(kWindowWidth, kWindowHeight);
        EditorState state;
        state.window = &window;
        if (window.surface.valid() && createSurfaces(state, skin)) {
            // Needs state.window set already: each fader draws itself on that canvas as it is
            // constructed.
            createControls(state, skin);
            updateControls(effect, state);
            redrawWave(effect, state);
            // The display as the next tick would show it, without its new column.
            drawGateStateDisplay(effect, state);
            composeWaveView(effect, state);
            paintEditor(effect, state, window.surface);
            // Last, so that the lists lie on top of what paintEditor has drawn.
            drawLists(effect, window.surface, skin);
            ok = out.create(kWindowWidth, kWindowHeight);
            out.copyFrom(0, 0, kWindowWidth, kWindowHeight, window.surface, 0, 0);
        }
        // Reached also when createSurfaces failed part way, to free whatever was made.
        releaseEditorState(state);
    }
    releaseEditorSkin();
    return ok;
}
