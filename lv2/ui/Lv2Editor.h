// One LV2 UI: the plug-in's editor over the effect of the running instance
// (reached through the host's instance-access handle), embedded in the
// host's window. The editor is the VST 2 build's: it draws from the
// effect's working values and history and handles input as there, its
// display ticking on the window services' own timer whether or not the
// host idles. What differs is how it meets the host:
//
// - its edits reach the host through the write function, called on the
//   host's user interface thread in idle, so the host records them as its
//   own port changes (automation);
// - the host's port events set the effect's parameters as a VST 2 host's
//   setParameter does, so the editor follows the host even while the
//   instance does not run;
// - the parameter setter's update posts go to the instance's own flag
//   (it outlives this library), which idle hands to the editor.
//
// Every host call into it is one call of the user interface
// (WindowServices::enterUserInterface), as the VST 2 glue brackets its
// editor calls.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>

#include "lv2/Lv2Gate.h"
#include "lv2/Lv2Ports.h"

class GateEditor;

class Lv2Editor {
public:
    // The UI with its window open in the host's, and the window's id in
    // `widget`; null when the host offers no instance or no parent window,
    // the instance is not one of this build's, another UI of it is open or
    // the window cannot be made. Host's user interface thread.
    static Lv2Editor* create(const char* pluginUri, LV2UI_Write_Function write, LV2UI_Controller controller,
                             LV2UI_Widget* widget, const LV2_Feature* const* features);

    // The host's cleanup: closes the window and lets go of the instance.
    // From inside a write of this UI's idle the object itself goes when
    // that idle returns.
    void cleanup();
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);
    // The host's idle: brings the editor up to date and hands the edits to
    // the host. 1 once the UI has been closed from inside it.
    int idle();

private:
    Lv2Editor(Lv2Gate& instance, GateEditor* editor, LV2UI_Write_Function write, LV2UI_Controller controller);
    ~Lv2Editor();
    Lv2Editor(const Lv2Editor&) = delete;
    Lv2Editor& operator=(const Lv2Editor&) = delete;

    // Closes the editor and detaches from the instance (once).
    void release();

    Lv2UiLink& link;
    Lv2UpdateFlag& updates;
    GateEditor* editor;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    // The last value written to each port, until the host's echo of it.
    float written[kLv2ParameterPorts] = {};
    bool awaitingEcho[kLv2ParameterPorts] = {};
    // Set while idle hands edits to the host: cleanup called in a write
    // marks it rather than freeing the object under the loop.
    bool* closedInWrite = nullptr;
};
