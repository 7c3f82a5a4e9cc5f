// A window that exists only in memory: its pixels, whether it is alive, how
// often it was drawn on, and the bounding box of what was invalidated. For
// tests and off-screen rendering.
#pragma once

#include "platform/Window.h"

class HeadlessWindow final : public WindowCanvas {
public:
    HeadlessWindow(int width, int height) { surface.create(width, height); }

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
