// The user's side of the editor window: mouse presses, drags and releases
// on the skin, the two lists, the context menu and its commands, and the
// drawing of the list items. Every edit goes to the host as automation:
// the parameter set in its own units, then the host told (raw / 1000).
//
// A call into the host is the last thing a handler does: the host may
// answer it by closing the editor or the effect, so nothing of either is
// touched after it.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "resources/ContextMenu.h"
#include "core/FaderScales.h"
#include "core/GateEffect.h"
#include "core/HostValue.h"
#include "core/PluginFacts.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/GateEditor.h"
#include "editor/LookAheadMenu.h"
#include "editor/ListItemStyle.h"
#include "editor/WaveView.h"
#include "generated/Version.h"

using namespace geometry;

namespace {

// Click areas on the skin, inclusive bounds.
struct ClickArea {
    int left, right, top, bottom;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
// The help mark answers over its whole rectangle; the gate state display
// leaves out its top and bottom rows.
constexpr ClickArea helpMarkArea{helpMarkRect.left, helpMarkRect.right - 1, helpMarkRect.top, helpMarkRect.bottom - 1};
constexpr ClickArea waveViewArea{176, 295, 14, 268};
constexpr ClickArea gateStateArea{gateStateOnWindow.left, gateStateOnWindow.right - 1, gateStateOnWindow.top + 1,
                                  gateStateOnWindow.bottom - 2};
constexpr ClickArea curveButtonArea{133, 154, 228, 240};

// The gate state display's centre row on the window: softgate 0 there, each
// row away from it one softgate step more; fewer rows than the lowest step
// count as none.
constexpr int kSoftgateCentreRow = gateStateOnWindow.top + kGateStateCentreRow;

constexpr const char kInfoText[] = HW_PRODUCT_NAME " version " HW_SHOWN_VERSION "\n\n" HW_CREDIT_LINE;

}  // namespace

void GateEditor::send(int index, float value) {
    gate->setParameter(index, value);
    tellHost(audioMasterAutomate, index, hostValue(value));
}

void GateEditor::tellHost(VstInt32 opcode, VstInt32 index, float opt) {
    const audioMasterCallback host = gate->hostCallback();
    AEffect* record = gate->getAeffect();
    if (host == nullptr)
        return;
    windowServices().callHost(record,
                              [host, record, opcode, index, opt] { host(record, opcode, index, 0, nullptr, opt); });
}

void GateEditor::sendFader(int row) {
    const FaderScale& scale = *faderRows[row].scale;
    // The threshold amplitude follows in the setter, at once.
    send(scale.parameter, scale.parameterFor(state.faders[row]->getValue()));
}

void GateEditor::mouseDown(int x, int y, unsigned) {
    if (!isOpen())
        return;
    GateEffect& e = *gate;
    // A press starts afresh: a drag whose release never arrived ends here.
    e.dragTarget = kNoDrag;
    // Faders first; the areas do not overlap, so at most one acts.
    for (int k = 0; k < kFaderCount; ++k) {
        FaderControl* fader = state.faders[k].get();
        if (fader == nullptr)
            continue;
        if (!fader->grab(x, y) && !fader->fineStep(x, y, faderRows[k].scale->fineStep))
            continue;
        e.dragTarget = faderRows[k].dragTarget;
        sendFader(k);
        return;
    }

    // The press lands on a hidden button too; only a visible one listens.
    if (state.speakerButton != nullptr && state.speakerButton->press(x, y) && state.speakerButton->isVisible()) {
        e.listenTrigger.store(1);
        return;
    }
    if (helpMarkArea.contains(x, y)) {
        helpWindow.show(state.editorWindow);
        return;
    }
    if (waveViewArea.contains(x, y)) {
        takeDetailedSnapshot(e);
        ++waveChangeCount;
        update();
        return;
    }
    WindowServices& ws = windowServices();
    if (gateStateArea.contains(x, y)) {
        const int steps = std::abs(kSoftgateCentreRow - y);
        const double softgate = steps < kSoftgateLowestStep ? 0.0 : double(steps) * kSoftgateStep;
        e.restAtFloor(softgate);
        ws.invalidate(state.editorWindow, paramViewRect);
        send(paramSoftgate, float(softgate));
        return;
    }
    if (curveButtonArea.contains(x, y)) {
        // Linear, logarithmic, soft and round again.
        const int next = nextReleaseCurve(truncateToInt32(e.releaseCurve.load()));
        ws.invalidate(state.editorWindow, paramViewRect);
        ws.invalidate(state.editorWindow, curveButtonRect);
        send(paramReleaseCurve, float(next));
    }
}

void GateEditor::mouseMove(int x, int y, unsigned keys) {
    if (!isOpen())
        return;
    GateEffect& e = *gate;
    // Leaving the button ends listening; coming back does not resume it.
    if (state.speakerButton != nullptr && !state.speakerButton->hitTest(x, y)) {
        state.speakerButton->setPressed(0);
        e.listenTrigger.store(0);
    }
    if (keys != keyLeftButton)
        return;
    const int k = faderDragged(e.dragTarget);
    if (k < 0 || state.faders[k] == nullptr)
        return;
    state.faders[k]->drag(x, y);
    sendFader(k);
}

void GateEditor::mouseUp(int, int, unsigned) {
    if (!isOpen())
        return;
    if (state.speakerButton != nullptr)
        state.speakerButton->setPressed(0);
    gate->listenTrigger.store(0);
    gate->dragTarget = kNoDrag;
}

void GateEditor::contextMenu(int screenX, int screenY) {
    if (!isOpen())
        return;
    WindowServices& ws = windowServices();
    ws.setFocus(state.editorWindow);
    // Each coordinate is a signed 16-bit value: negative on a monitor left
    // of or above the primary one. A keyboard request carries no point
    // (-1, -1) and shows no menu, even where that point lies in the window.
    const int x = std::int16_t(std::uint16_t(screenX));
    const int y = std::int16_t(std::uint16_t(screenY));
    if (x == -1 && y == -1)
        return;
    if (ws.clientContainsScreenPoint(state.editorWindow, x, y))
        ws.trackPopupMenu(state.contextMenu, state.editorWindow, x, y);
}

void GateEditor::command(int commandId) {
    if (!isOpen())
        return;
    const VstInt32 latencyBefore = gate->getInitialDelay();
    std::uint32_t lookAheadMs = 0;
    if (lookAheadForCommand(commandId, lookAheadMs)) {
        gate->chooseLookAhead(lookAheadMs);
        checkLookAheadItem();
        // Hosts read the latency again when told that it changed.
        if (gate->getInitialDelay() != latencyBefore)
            tellHost(audioMasterIOChanged, 0, 0.0f);
        return;
    }
    if (commandId == infoCommand)
        windowServices().messageBox(state.editorWindow, "Info", kInfoText);
    else if (commandId == helpCommand)
        helpWindow.show(state.editorWindow);
}

void GateEditor::listSelectionChanged(int listId) {
    if (!isOpen())
        return;
    GateEffect& e = *gate;
    WindowServices& ws = windowServices();
    if (listId == kTriggerListId) {
        const int s = ws.listSelection(state.triggerList);
        const float own = e.gateNumber.load();
        // The single item of a gate numbered 16 or more stands for the own
        // input; otherwise item index = trigger source, and only a gate
        // that a live instance holds (or "-----") can be chosen.
        const bool single = ws.listCount(state.triggerList) == 1;
        if (!single && (s == kTriggerSourceNone || (s >= 0 && e.isGateSlotTaken(s) != 0))) {
            send(paramTriggerSource, float(s));
        } else {
            ws.listSelect(state.triggerList, single ? 0 : truncateToInt32(own));
            send(paramTriggerSource, own);
        }
    } else if (listId == kFilterListId) {
        const int s = ws.listSelection(state.filterList);
        if (s >= 0)
            send(paramTriggerFilter, float(s));
    }
}

void GateEditor::drawListItem(int listId, const ListItemDrawing& d) {
    if (!isOpen() || d.item < 0 || d.surface == nullptr)
        return;
    const EditorSkin* skin = editorSkin();
    if (skin == nullptr)
        return;
    GateEffect& e = *gate;
    WindowServices& ws = windowServices();
    const WindowHandle list = listId == kTriggerListId ? state.triggerList : state.filterList;
    char text[64];
    if (ws.listItemText(list, d.item, text, sizeof text) < 0)
        return;
    Colour ground = listItem::ground, ink = listItem::ink;
    if (listId == kTriggerListId) {
        const bool available = d.item == kTriggerSourceNone || ws.listCount(list) == 1 ||
                               e.isGateSlotTaken(d.item) != 0;
        ground = d.highlighted ? (available ? listItem::litAvailable : listItem::litUnavailable) : listItem::ground;
        ink = available ? listItem::ink : listItem::greyInk;
    } else {
        const bool internal = e.triggerSource.load() == e.gateNumber.load();
        ground = internal && d.highlighted ? listItem::litAvailable : listItem::ground;
        ink = internal ? listItem::ink : listItem::greyInk;
    }
    listItem::drawText(*d.surface, text, d.itemRect, skin->valueFont, ink, ground);
}
