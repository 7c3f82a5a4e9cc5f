// The one lock of the editor's process-wide resources: the shared skin, the
// font engine, window classes, the help window's brushes and font, and the
// list of open editor windows. Hosts create, draw and destroy instances on
// different threads, so every creation, release and count of such a
// resource happens while this lock is held.
//
// Re-entrant: a thread that holds it may take it again (a resource made
// under the lock may make fonts, which take it too). Never taken on the
// audio thread. Where a backend has a user interface lock of its own
// (WindowServices::enterUserInterface, X11), that one is taken first and
// this one inside it, never the other way round. Implemented once per platform, in ProcessLockPosix.cpp and
// ProcessLockWin32.cpp, so the Windows DLL needs no threading runtime.
#pragma once

// Any thread but the audio thread: waits for the lock, holds it until the
// end of the guard's scope.
class ProcessLock {
public:
    ProcessLock();
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;
};
