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
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/GateEditor.h"
#include "editor/WaveView.h"

using namespace geometry;

namespace {

// dragTarget values: 0 none, then the faders in press order.
enum DragTarget : int { noDrag, thresholdDrag, attackDrag, holdDrag, releaseDrag, zoomDrag };

// Click areas on the skin, inclusive bounds.
struct ClickArea {
    int left, right, top, bottom;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr ClickArea helpMarkArea{303, 318, 182, 197};
constexpr ClickArea waveViewArea{176, 295, 14, 268};
constexpr ClickArea gateStateArea{328, 340, 14, 268};
constexpr ClickArea curveButtonArea{133, 154, 228, 240};

// The gate state display's centre row on the window: softgate 0 there, each
// row away from it 1000 / 128 more; below 25 counts as none.
constexpr int kSoftgateCentreRow = 141;
constexpr double kSoftgatePerRow = 7.8125;
constexpr double kSoftgateSmallest = 25.0;

constexpr const char kInfoText[] = "Hushwarden version 2.3\n\nVST PlugIn Technology by Steinberg";

const FaderScale& scaleOf(int target) {
    switch (target) {
    case attackDrag: return attackFaderScale;
    case holdDrag: return holdFaderScale;
    case releaseDrag: return releaseFaderScale;
    case zoomDrag: return zoomFaderScale;
    default: return thresholdFaderScale;
    }
}

// List item colours.
constexpr Colour kLitAvailable{0, 100, 0};
constexpr Colour kLitUnavailable{100, 0, 0};
constexpr Colour kGround{0, 0, 0};
constexpr Colour kInk{255, 255, 255};
constexpr Colour kGreyInk{90, 90, 90};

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
    windowServices().callHost(record, [host, record, opcode, index, opt] {
        host(record, opcode, index, 0, nullptr, opt);
    });
}

void GateEditor::sendFader(int target) {
    float v = 0.0f;
    switch (target) {
    case thresholdDrag: v = state.thresholdFader->getValue(); break;
    case attackDrag: v = state.attackFader->getValue(); break;
    case holdDrag: v = state.holdFader->getValue(); break;
    case releaseDrag: v = state.releaseFader->getValue(); break;
    case zoomDrag: v = state.zoomFader->getValue(); break;
    default: return;
    }
    const FaderScale& scale = scaleOf(target);
    // The threshold amplitude follows in the setter, at once.
    send(scale.parameter, scale.parameterFor(v));
}

void GateEditor::mouseDown(int x, int y, unsigned) {
    if (!isOpen())
        return;
    GateEffect& e = *gate;
    // A press starts afresh: a drag whose release never arrived ends here.
    e.dragTarget = noDrag;
    // Faders first; the areas do not overlap, so at most one acts.
    auto tryFader = [&](auto* fader, int target) {
        if (fader == nullptr)
            return false;
        if (!fader->grab(x, y) && !fader->fineStep(x, y, scaleOf(target).fineStep))
            return false;
        e.dragTarget = target;
        sendFader(target);
        return true;
    };
    if (tryFader(state.thresholdFader.get(), thresholdDrag) || tryFader(state.attackFader.get(), attackDrag) ||
        tryFader(state.holdFader.get(), holdDrag) || tryFader(state.releaseFader.get(), releaseDrag) ||
        tryFader(state.zoomFader.get(), zoomDrag))
        return;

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
        double softgate = std::abs(double(kSoftgateCentreRow - y)) * kSoftgatePerRow;
        if (softgate < kSoftgateSmallest)
            softgate = 0.0;
        // A resting gate, or one with nothing to trigger it, takes the new
        // floor at once instead of at its next release.
        if (e.engine.envelopeState.load() == Closed || truncateToInt32(e.triggerSource.load()) == kTriggerSourceNone)
            e.engine.gateGain.store(float(softgate / 1000.0));
        ws.invalidate(state.editorWindow, paramViewRect);
        send(paramSoftgate, float(softgate));
        return;
    }
    if (curveButtonArea.contains(x, y)) {
        // Linear, logarithmic, soft and round again; a host value outside
        // 0..2 comes back into the cycle.
        const std::int64_t next = (std::int64_t(truncateToInt32(e.releaseCurve.load())) + 1) % 3;
        ws.invalidate(state.editorWindow, paramViewRect);
        ws.invalidate(state.editorWindow, curveButtonRect);
        send(paramReleaseCurve, float(next < 0 ? next + 3 : next));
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
    switch (e.dragTarget) {
    case thresholdDrag:
        if (state.thresholdFader != nullptr)
            state.thresholdFader->drag(x, y), sendFader(thresholdDrag);
        break;
    case attackDrag:
        if (state.attackFader != nullptr)
            state.attackFader->drag(x, y), sendFader(attackDrag);
        break;
    case holdDrag:
        if (state.holdFader != nullptr)
            state.holdFader->drag(x, y), sendFader(holdDrag);
        break;
    case releaseDrag:
        if (state.releaseFader != nullptr)
            state.releaseFader->drag(x, y), sendFader(releaseDrag);
        break;
    case zoomDrag:
        if (state.zoomFader != nullptr)
            state.zoomFader->drag(x, y), sendFader(zoomDrag);
        break;
    default: break;
    }
}

void GateEditor::mouseUp(int, int, unsigned) {
    if (!isOpen())
        return;
    if (state.speakerButton != nullptr)
        state.speakerButton->setPressed(0);
    gate->listenTrigger.store(0);
    gate->dragTarget = noDrag;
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
    if (gate->lookAheadMenuCommand(commandId)) {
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
    Colour ground = kGround, ink = kInk;
    if (listId == kTriggerListId) {
        const bool available = d.item == kTriggerSourceNone || ws.listCount(list) == 1 ||
                               e.isGateSlotTaken(d.item) != 0;
        ground = d.highlighted ? (available ? kLitAvailable : kLitUnavailable) : kGround;
        ink = available ? kInk : kGreyInk;
    } else {
        const bool internal = e.triggerSource.load() == e.gateNumber.load();
        ground = internal && d.highlighted ? kLitAvailable : kGround;
        ink = internal ? kInk : kGreyInk;
    }
    const Rect& r = d.itemRect;
    d.surface->drawTextOpaqueClipped(text, 6, (r.top + r.bottom - 14) / 2, r, skin->valueFont, ink, ground);
}
