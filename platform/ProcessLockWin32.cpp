// A slim reader/writer lock made re-entrant by its owner's thread id: it
// needs no initialisation call (SRWLOCK_INIT is a constant) and nothing of
// the C++ threading runtime, which the DLL's toolchain does not have.
#include <windows.h>

#include "platform/ProcessLock.h"

namespace {

SRWLOCK processLock = SRWLOCK_INIT;
// The holder's thread id, 0 while the lock is free. Only the holder writes
// it while holding the lock, so a thread that reads its own id is the holder.
volatile LONG owner = 0;
int depth = 0;  // the holder's nesting, touched only by the holder

}  // namespace

ProcessLock::ProcessLock() {
    const LONG self = LONG(GetCurrentThreadId());
    if (InterlockedCompareExchange(&owner, 0, 0) == self) {
        ++depth;
        return;
    }
    AcquireSRWLockExclusive(&processLock);
    InterlockedExchange(&owner, self);
    depth = 1;
}

ProcessLock::~ProcessLock() {
    if (--depth > 0)
        return;
    InterlockedExchange(&owner, 0);
    ReleaseSRWLockExclusive(&processLock);
}
