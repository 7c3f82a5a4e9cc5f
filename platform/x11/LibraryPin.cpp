#include "platform/x11/LibraryPin.h"

#include <dlfcn.h>

#include <atomic>

namespace x11 {

void keepLibraryLoaded() {
    static std::atomic<bool> kept{false};
    if (kept.exchange(true))
        return;
    // Loading it again by its own path with RTLD_NODELETE marks the loaded
    // copy as never to be unloaded (an executable's code stays anyway).
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&keepLibraryLoaded), &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace x11
