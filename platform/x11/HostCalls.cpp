#include "platform/x11/HostCalls.h"

#include <algorithm>

namespace x11 {

void HostCalls::add(const void* owner, std::function<void()> call) {
    std::lock_guard<std::mutex> guard(mutex);
    pending.emplace_back(owner, std::move(call));
}

void HostCalls::forget(const void* owner) {
    std::lock_guard<std::mutex> guard(mutex);
    std::erase_if(pending, [owner](const auto& entry) { return entry.first == owner; });
}

bool HostCalls::runOne() {
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (pending.empty())
            return false;
        call = std::move(pending.front().second);
        pending.pop_front();
    }
    // The host may close the owner, or any effect, in here; what is left
    // of a closed effect's calls has been dropped by then.
    call();
    return true;
}

}  // namespace x11
