// Calls out of the plug-in into the host that were asked for while the user
// interface lock was held (a press on a fader, a list choice, a menu
// command: each handled under the lock). They wait here until the thread
// that asked has let go of the lock, and are then made one at a time with
// no lock of ours held, so that a host holding a lock of its own around its
// calls into the editor, and taking it again in its callbacks, never waits
// for us while we wait for it.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace x11 {

class HostCalls {
public:
    void add(const void* owner, std::function<void()> call);
    // Drops the calls of an owner that is going away.
    void forget(const void* owner);
    // Makes the oldest waiting call, with nothing held while it runs;
    // false when none was waiting.
    bool runOne();

private:
    std::mutex mutex;
    std::deque<std::pair<const void*, std::function<void()>>> pending;
};

}  // namespace x11
