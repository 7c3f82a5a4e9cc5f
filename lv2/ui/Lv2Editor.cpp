#include "lv2/ui/Lv2Editor.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>
#include <new>

#include "core/PluginFacts.h"
#include "editor/EditorGeometry.h"
#include "editor/GateEditor.h"
#include "platform/WindowServices.h"

namespace {

struct HostOffers {
    void* instance = nullptr;
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
};

// Features the UI uses; unknown ones, and entries without a URI, are passed over.
HostOffers scan(const LV2_Feature* const* features) {
    HostOffers offers;
    if (features == nullptr)
        return offers;
    for (const LV2_Feature* const* f = features; *f != nullptr; ++f) {
        const char* uri = (*f)->URI;
        if (uri == nullptr)
            continue;
        if (std::strcmp(uri, LV2_INSTANCE_ACCESS_URI) == 0)
            offers.instance = (*f)->data;
        else if (std::strcmp(uri, LV2_UI__parent) == 0)
            offers.parent = (*f)->data;
        else if (std::strcmp(uri, LV2_UI__resize) == 0)
            offers.resize = static_cast<const LV2UI_Resize*>((*f)->data);
    }
    return offers;
}

}  // namespace

Lv2Editor* Lv2Editor::create(const char* pluginUri, LV2UI_Write_Function write, LV2UI_Controller controller,
                             LV2UI_Widget* widget, const LV2_Feature* const* features) {
    const HostOffers offers = scan(features);
    if (pluginUri == nullptr || std::strcmp(pluginUri, kLv2Uri) != 0 || offers.instance == nullptr ||
        offers.parent == nullptr)
        return nullptr;
    Lv2Gate& instance = *static_cast<Lv2Gate*>(offers.instance);
    Lv2UiLink& link = instance.uiLink();
    if (!link.matches(sizeof(Lv2Gate)) || !windowServices().prepareWindows() || !link.attach())
        return nullptr;

    Lv2Editor* ui = nullptr;
    std::uintptr_t window = 0;
    {
        UserInterfaceCall call;
        GateEditor* editor = new (std::nothrow) GateEditor(link.gate(), GateEditor::Detached{});
        if (editor != nullptr && editor->open(offers.parent)) {
            window = windowServices().nativeWindow(editor->state.editorWindow);
            ui = new (std::nothrow) Lv2Editor(instance, editor, write, controller);
        }
        if (ui == nullptr)
            delete editor;
    }
    if (ui == nullptr) {
        link.detach();
        return nullptr;
    }
    if (widget != nullptr)
        *widget = reinterpret_cast<LV2UI_Widget>(window);
    if (offers.resize != nullptr && offers.resize->ui_resize != nullptr)
        offers.resize->ui_resize(offers.resize->handle, geometry::kWindowWidth, geometry::kWindowHeight);
    return ui;
}

Lv2Editor::Lv2Editor(Lv2Gate& instance, GateEditor* editor, LV2UI_Write_Function write, LV2UI_Controller controller)
    : link(instance.uiLink()), updates(instance.updates()), editor(editor), write(write), controller(controller) {}

Lv2Editor::~Lv2Editor() { release(); }

void Lv2Editor::release() {
    if (editor == nullptr)
        return;
    {
        UserInterfaceCall call;
        windowServices().forgetHostCalls(link.gate()->getAeffect());
        // Closes the window and frees the help window with it.
        delete editor;
        editor = nullptr;
    }
    link.detach();
}

void Lv2Editor::cleanup() {
    if (closedInWrite != nullptr) {
        release();
        *closedInWrite = true;
        return;
    }
    delete this;
}

void Lv2Editor::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
    if (editor == nullptr || format != 0 || size != sizeof(float) || buffer == nullptr || port < portFirstParameter ||
        port >= kLv2PortCount)
        return;
    const int index = int(port - portFirstParameter);
    float value;
    std::memcpy(&value, buffer, sizeof value);
    // The host telling back what this UI wrote: the effect has it already.
    const bool echo = awaitingEcho[index] && samePortValue(value, written[index]);
    awaitingEcho[index] = false;
    if (echo)
        return;
    UserInterfaceCall call;
    GateEffect* gate = link.gate();
    // The held fader keeps the user's value; the gate number moves in the
    // instance's own run, which also makes "internal" follow it.
    if (gate->dragTarget == 0 && index != paramGateNumber) {
        float raw = 0.0f;
        if (index == paramTriggerSource && value == kOwnGatePortValue)
            gate->setParameter(index, gate->gateNumber.load());
        else if (portRawValue(index, value, raw))
            gate->setParameter(index, raw);
    }
    editor->postUpdate();
}

int Lv2Editor::idle() {
    if (editor == nullptr)
        return 1;
    if (closedInWrite != nullptr)
        return 0;  // the host idles again from inside a write
    {
        UserInterfaceCall call;
        if (updates.take())
            editor->postUpdate();
        editor->idle();
    }
    // Input stays on the editor's own thread (a modal box there must not
    // hold up the host's loop); the instance's callbacks it queued (its
    // host is this library's own glue) are made here when they wait, with
    // no lock of ours held.
    windowServices().makeHostCalls();
    const Lv2UiEdits edits = link.takeEdits();
    if (edits.mask == 0 || write == nullptr)
        return 0;
    bool closed = false;
    closedInWrite = &closed;
    for (int index = 0; index < kLv2ParameterPorts; ++index) {
        if ((edits.mask & (1u << index)) == 0)
            continue;
        written[index] = edits.portValue[index];
        awaitingEcho[index] = true;
        write(controller, parameterPort(index), sizeof(float), 0, &edits.portValue[index]);
        // The host may have closed this UI in the write: the object waits
        // for this loop, everything else of it is gone.
        if (closed) {
            delete this;
            return 1;
        }
    }
    closedInWrite = nullptr;
    return 0;
}
