#include "editor/GateEditor.h"

#include "resources/ContextMenu.h"
#include "core/GateEffect.h"
#include "core/LookAhead.h"
#include "core/NumberText.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/EditorWindows.h"
#include "editor/GateViews.h"
#include "editor/LookAheadMenu.h"
#include "editor/WaveView.h"

using namespace geometry;

namespace {

// The first popup of the context menu, as resources/ContextMenu.h lists it.
#define HW_MENU_SUBMENU(text, items) {MenuItem::submenu, text, 0, items},
#define HW_MENU_END_SUBMENU
#define HW_MENU_ITEM(text, id) {MenuItem::command, text, id, 0},
#define HW_MENU_SEPARATOR {MenuItem::separator, nullptr, 0, 0},
constexpr MenuItem contextMenuItems[] = {
    HW_CONTEXT_MENU_ITEMS(HW_MENU_SUBMENU, HW_MENU_END_SUBMENU, HW_MENU_ITEM, HW_MENU_SEPARATOR)};
#undef HW_MENU_SUBMENU
#undef HW_MENU_END_SUBMENU
#undef HW_MENU_ITEM
#undef HW_MENU_SEPARATOR

constexpr int kTriggerListDroppedHeight = 298;
constexpr int kFilterListDroppedHeight = 90;

}  // namespace

const ERect GateEditor::editorRect = {0, 0, geometry::kWindowHeight, geometry::kWindowWidth};

GateEditor::GateEditor(GateEffect* effect) : AEffEditor(effect), gate(effect) { effect->setEditor(this); }

GateEditor::GateEditor(GateEffect* effect, Detached) : AEffEditor(effect), gate(effect) {}

GateEditor::~GateEditor() {
    if (isOpen()) {
        const WindowHandle window = state.editorWindow;
        close();
        // Nobody will use the window again: it goes now rather than with
        // the host's window.
        windowServices().destroyWindow(window);
    }
}

bool GateEditor::getRect(ERect** rect) {
    if (rect == nullptr)
        return false;
    *rect = const_cast<ERect*>(&editorRect);
    return true;
}

bool GateEditor::open(void* parent) {
    // A second open without a close makes no second window: the one there
    // stays in its parent, so the answer is yes only for that parent.
    if (isOpen())
        return parent == parentWindow;
    parentWindow = parent;
    WindowServices& ws = windowServices();
    if (!acquireEditorWindowResources())
        return false;
    const WindowHandle window = ws.createChildWindow(editorWindowKind, parent, kWindowWidth, kWindowHeight, this);
    if (window == 0) {
        // Nothing else was made: the count goes back, and with the last
        // editor the class and the skin.
        releaseEditorWindowResources();
        return false;
    }
    recordEditorWindow(window, parent);
    state.editorWindow = window;
    state.window = ws.canvas(window);

    state.triggerList = ws.createDropList(window, kTriggerListId, triggerListRect.left, triggerListRect.top,
                                          triggerListRect.width(), kTriggerListDroppedHeight);
    state.filterList = ws.createDropList(window, kFilterListId, filterListRect.left, filterListRect.top,
                                         filterListRect.width(), kFilterListDroppedHeight);
    for (const char* item : kTriggerFilterNames)
        ws.listAddItem(state.filterList, item);
    ws.listSelect(state.filterList, 0);
    fillTriggerList();

    const EditorSkin& skin = *editorSkin();
    createControls(state, skin);

    state.contextMenu = ws.createPopupMenu(contextMenuItems, int(std::size(contextMenuItems)));
    checkLookAheadItem();

    createSurfaces(state, skin);
    ws.startTimer(window, kDisplayTimerId, kDisplayTimerPeriodMs);

    gate->listRefresh.store(1);
    update();
    return true;
}

void GateEditor::fillTriggerList() {
    WindowServices& ws = windowServices();
    const float ownNumber = gate->gateNumber.load();
    const std::int32_t own = truncateToInt32(ownNumber);
    if (own >= kSyncGates || own < 0) {
        ws.listAddItem(state.triggerList, kInternalSourceText);
        ws.listSelect(state.triggerList, 0);
        return;
    }
    // Item k names trigger source k; the last one is kTriggerSourceNone.
    char text[16];
    for (int k = 0; k <= kTriggerSourceNone; ++k) {
        triggerSourceText(text, sizeof text, float(k), ownNumber);
        ws.listAddItem(state.triggerList, text);
    }
    ws.listSelect(state.triggerList, truncateToInt32(gate->triggerSource.load()));
}

void GateEditor::checkLookAheadItem() {
    WindowServices& ws = windowServices();
    const int checked = checkedLookAheadCommand(gate->lookAhead.load());
    for (const LookAheadItem& item : lookAheadItems)
        ws.checkMenuItem(state.contextMenu, item.command, item.command == checked);
}

void GateEditor::close() {
    if (!isOpen())
        return;
    WindowServices& ws = windowServices();
    const WindowHandle window = state.editorWindow;
    // The window may outlive the editor (the host destroys it later): it
    // hears nothing more and its timer stops, so nothing reaches this
    // editor or its effect through it.
    ws.setHandler(window, nullptr);
    ws.stopTimer(window, kDisplayTimerId);
    // Nor does it keep its pixels: until the host destroys it, it shows the
    // class background and costs no more than a bare window.
    ws.releaseSurfaces(window);
    editorWindowClosed(window);

    state.waveColourDC.release();
    state.paramViewDC.release();
    state.compositeDC.release();
    state.waveMaskDC.release();
    ws.destroyWindow(state.triggerList);
    ws.destroyWindow(state.filterList);
    state.triggerList = state.filterList = 0;
    releaseEditorState(state);
    state.editorWindow = 0;
    state.window = nullptr;
    ws.destroyMenu(state.contextMenu);
    state.contextMenu = 0;
    releaseEditorWindowResources();
}

void GateEditor::update() {
    if (!isOpen())
        return;
    GateEffect& e = *gate;
    WindowServices& ws = windowServices();
    updateControls(e, state);
    const bool internal = e.triggerSource.load() == e.gateNumber.load();
    ws.listEnable(state.filterList, internal);
    redrawWave(e, state);
    for (const Rect& r : {thresholdValueRect, attackValueRect, holdValueRect, releaseValueRect, paramViewRect})
        ws.invalidate(state.editorWindow, r);
    if (e.curveChanged.load() != 0) {
        ws.invalidate(state.editorWindow, curveButtonRect);
        e.curveChanged.store(0);
    }
    if (e.listRefresh.load() != 0) {
        // A trigger list of the single item "internal" (gate numbers 16 and
        // up) shows it while the trigger is internal.
        const std::int32_t source = truncateToInt32(e.triggerSource.load());
        const bool single = ws.listCount(state.triggerList) == 1;
        ws.listSelect(state.triggerList, single ? (internal ? 0 : -1) : source);
        ws.listSelect(state.filterList, truncateToInt32(e.triggerFilter.load()));
        e.listRefresh.store(0);
    }
}

void GateEditor::paint(Surface& target, const Rect&) {
    if (isOpen())
        paintEditor(*gate, state, target);
}

void GateEditor::timer(int timerId) {
    if (timerId != kDisplayTimerId || !isOpen())
        return;
    // Hosts differ in how often they call effEditIdle, and some never do:
    // a change posted since the last one shows at the next tick at the latest.
    idle();
    if (!isOpen())
        return;
    displayTick(*gate, state);
    ++waveChangeCount;
}

void GateEditor::destroyed() {
    // The host destroyed its window before effEditClose: close now; the
    // later effEditClose finds the editor closed and does nothing.
    if (isOpen())
        close();
}
