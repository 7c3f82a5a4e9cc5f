// The LV2 UI library's entry point: the descriptor whose callbacks check
// the UI pointer and forward to Lv2Editor, and the idle interface. The
// library exports lv2ui_descriptor alone (lv2/ui/exports.map).
#include <lv2/ui/ui.h>

#include <cstring>

#include "lv2/Lv2UiTurtle.h"
#include "lv2/ui/Lv2Editor.h"

namespace {

// Host's user interface thread, for every callback.
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    return Lv2Editor::create(pluginUri, write, controller, widget, features);
}

void cleanup(LV2UI_Handle ui) {
    if (ui != nullptr)
        static_cast<Lv2Editor*>(ui)->cleanup();
}

void portEvent(LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (ui != nullptr)
        static_cast<Lv2Editor*>(ui)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle ui) { return ui != nullptr ? static_cast<Lv2Editor*>(ui)->idle() : 1; }

const LV2UI_Idle_Interface idleInterface = {idle};

const void* extensionData(const char* uri) {
    if (uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &idleInterface;
    return nullptr;
}

const LV2UI_Descriptor descriptor = {kLv2UiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
