// Keeps the module that holds our window procedures loaded while a window
// of ours exists. A host may unload the library while a window of ours is
// still waiting for its thread (an effect deleted on another thread than
// its window's, a window the host destroys after unloading us): the first
// window takes a reference on the module, the last one lets it go from a
// helper thread once no procedure of ours runs any more, so that the
// library never goes while code of it may still be called.
#pragma once

namespace win32 {

// WM_NCCREATE and WM_NCDESTROY of every window of ours (lists included).
void windowMade();
void windowGone();

// Brackets every procedure the system calls into (window procedures, the
// timer callback), so that the module is let go only when none runs.
class ProcedureScope {
public:
    ProcedureScope();
    ~ProcedureScope();
    ProcedureScope(const ProcedureScope&) = delete;
    ProcedureScope& operator=(const ProcedureScope&) = delete;
};

// Module references taken by windows of ours and not yet let go (0 or 1,
// and 1 more for each release still on its way), for tests.
int heldModuleReferences();

}  // namespace win32
