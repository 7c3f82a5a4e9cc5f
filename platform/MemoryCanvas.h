// A canvas that exists only in memory: its pixels, whether it is alive, how
// often it was drawn on, and the bounding box of what was invalidated. The
// headless windows draw on it, and so do the off-screen editor and the tests.
#pragma once

#include "platform/Window.h"

class MemoryCanvas final : public WindowCanvas {
public:
    MemoryCanvas(int width, int height) { surface.create(width, height); }

    bool alive() const override { return living; }
    Surface* beginDraw() override;
    void endDraw(Surface*) override { ++draws; }
    void invalidate(const Rect& r) override;

    void destroy() { living = false; }
    // Takes the invalid area as a paint would and forgets it.
    Rect takeInvalidArea();

    Surface surface;
    int draws = 0;
    Rect invalidArea;  // empty when nothing is invalid

private:
    bool living = true;
};
