// The host side of the editor tests: the callback every effect is made
// with, and the DLL's entry point.
#pragma once

#include <windows.h>

#include "core/Vst2.h"

using PluginEntry = AEffect* (*)(audioMasterCallback);

inline VstIntPtr VSTCALLBACK editorHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Ends by letting the DLL go (its last check unloads it).
void runEditorWindowTests(PluginEntry entry, HMODULE dll);
// handleReuse: only the check that takes a window handle's reuse (minutes).
void runEditorWindowListTests(PluginEntry entry, bool handleReuse = false);
