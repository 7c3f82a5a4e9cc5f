#include "platform/win32/Win32ModuleHold.h"

#include <windows.h>

#include <atomic>

#include "platform/win32/Win32Window.h"

namespace win32 {

namespace {

std::atomic<int> windows{0};
// Procedures of ours running now, on any thread, and the thread that last
// left one (written before the count goes down).
std::atomic<int> running{0};
std::atomic<DWORD> lastLeaving{0};
// References taken by a first window and not yet handed to a helper; and
// helpers still on their way to letting theirs go.
std::atomic<int> held{0};
std::atomic<int> releasing{0};

bool addressInModule(HMODULE module, DWORD_PTR address) {
    const auto base = reinterpret_cast<DWORD_PTR>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + DWORD_PTR(dos->e_lfanew));
    return address >= base && address - base < nt->OptionalHeader.SizeOfImage;
}

// Whether the thread is executing the module's code at this moment: the
// few instructions between leaving a procedure's count and returning to
// the system.
bool executingIn(DWORD threadId, HMODULE module) {
    if (threadId == 0 || threadId == GetCurrentThreadId())
        return false;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, threadId);
    if (thread == nullptr)
        return false;  // it has ended
    bool inside = false;
    if (SuspendThread(thread) != DWORD(-1)) {
        CONTEXT c{};
        c.ContextFlags = CONTEXT_CONTROL;
        if (GetThreadContext(thread, &c)) {
#ifdef _WIN64
            inside = addressInModule(module, DWORD_PTR(c.Rip));
#else
            inside = addressInModule(module, DWORD_PTR(c.Eip));
#endif
        }
        ResumeThread(thread);
    }
    CloseHandle(thread);
    return inside;
}

// The helper: waits until no procedure of ours runs, finishes what the
// last windows left to do, and lets the reference go without returning into
// the module.
DWORD WINAPI letModuleGo(void*) {
    HMODULE module = thisModule();
    while (running.load() != 0 || executingIn(lastLeaving.load(), module))
        Sleep(1);
    retryPendingClassRemoval();
    releasing.fetch_sub(1);
    FreeLibraryAndExitThread(module, 0);
}

}  // namespace

void windowMade() {
    if (windows.fetch_add(1) != 0)
        return;
    HMODULE module = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&windowMade), &module))
        held.fetch_add(1);
}

void windowGone() {
    if (windows.fetch_sub(1) != 1)
        return;
    int taken = held.load();
    while (taken > 0 && !held.compare_exchange_weak(taken, taken - 1)) {
    }
    if (taken <= 0)
        return;
    releasing.fetch_add(1);
    HANDLE helper = CreateThread(nullptr, 0, letModuleGo, nullptr, 0, nullptr);
    if (helper != nullptr) {
        CloseHandle(helper);
    } else {
        // Without a helper the module stays loaded: safe, merely kept.
        releasing.fetch_sub(1);
    }
}

ProcedureScope::ProcedureScope() { running.fetch_add(1); }

ProcedureScope::~ProcedureScope() {
    lastLeaving.store(GetCurrentThreadId());
    running.fetch_sub(1);
}

int heldModuleReferences() { return held.load() + releasing.load(); }

}  // namespace win32
