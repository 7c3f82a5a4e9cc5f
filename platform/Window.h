// The editor window as the editor's drawing code sees it: a surface in
// window coordinates to draw on directly (GetDC / ReleaseDC), a liveness
// test (IsWindow) and invalidation for a later paint. Each backend (Win32,
// X11, headless) keeps a surface of the window's size behind it and puts
// what was drawn on the screen when drawing ends.
#pragma once

#include "platform/gfx/Gfx.h"

class WindowCanvas {
public:
    // False once the window is destroyed; nothing draws into it then.
    virtual bool alive() const = 0;
    // The window's surface with its clip cleared; null when there is none.
    virtual Surface* beginDraw() = 0;
    virtual void endDraw(Surface* surface) = 0;
    // Marks r for the next paint.
    virtual void invalidate(const Rect& r) = 0;

protected:
    ~WindowCanvas() = default;
};
