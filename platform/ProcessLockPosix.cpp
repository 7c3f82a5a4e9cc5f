#include <mutex>

#include "platform/ProcessLock.h"

namespace {

// Made on first use, so it exists whichever static constructor takes it first.
std::recursive_mutex& processLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

ProcessLock::ProcessLock() { processLock().lock(); }
ProcessLock::~ProcessLock() { processLock().unlock(); }
