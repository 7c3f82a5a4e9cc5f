// The library's entry points: the host's `main` (and `VSTPluginMain` on
// Linux), and on Windows the loader's DllMain, which keeps the module handle.
#include "core/ModuleHandle.h"
#include "core/Vst2.h"
#include "effect/GateEffectEdit.h"

#ifdef _WIN32
#include <windows.h>
#define HW_EXPORT
#else
#define HW_EXPORT __attribute__((visibility("default")))
#endif

// Thread on which the host creates instances.
extern "C" AEffect* VSTCALLBACK hushwardenMain(audioMasterCallback host) { return createGateEffect(host); }

#ifdef _WIN32
// Exported as `main` through the module-definition file.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD, LPVOID) {
    saveModuleHandle(module);
    return TRUE;
}
#else
extern "C" HW_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) { return hushwardenMain(host); }

// A function may not be called main in C++; the assembler name gives the
// symbol hosts look up.
extern "C" HW_EXPORT AEffect* hushwardenMainAlias(audioMasterCallback host) __asm__("main");
extern "C" AEffect* hushwardenMainAlias(audioMasterCallback host) { return hushwardenMain(host); }
#endif
