// A process-wide resource shared by counted users: the first acquire makes
// it, the last release lets it go, and the count, the making and the
// letting go all happen under the process lock (ProcessLock.h), since hosts
// create and delete instances on different threads. The owner keeps its own
// make and release code and hands it to each call.
#pragma once

#include "platform/ProcessLock.h"

class SharedLifetime {
public:
    // With no user yet, make() runs first; when it answers false the
    // acquire fails and no user is counted.
    template <class Make>
    bool acquire(Make&& make) {
        ProcessLock lock;
        if (count == 0 && !make())
            return false;
        ++count;
        return true;
    }

    // The last user's release runs unmake(); a release without a user does
    // nothing.
    template <class Unmake>
    void release(Unmake&& unmake) {
        ProcessLock lock;
        if (count == 0)
            return;
        if (--count == 0)
            unmake();
    }

    int users() const {
        ProcessLock lock;
        return count;
    }

private:
    int count = 0;
};
