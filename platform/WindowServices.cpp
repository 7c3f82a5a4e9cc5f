#include "platform/WindowServices.h"

#include <atomic>

namespace {

// Set by tests and off-screen rendering; the platform's own otherwise.
std::atomic<WindowServices*> replacement{nullptr};

}  // namespace

WindowServices& windowServices() {
    WindowServices* s = replacement.load(std::memory_order_acquire);
    return s != nullptr ? *s : platformWindowServices();
}

void useWindowServices(WindowServices* services) { replacement.store(services, std::memory_order_release); }
