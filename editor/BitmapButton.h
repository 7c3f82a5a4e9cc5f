// A button with two bitmap faces (not pressed, pressed) that can be hidden,
// showing the skin in its place: the editor's speaker (listen) button. Its
// hit area includes the far edges, one pixel wider and taller than its
// bitmap.
//
// User interface thread.
#pragma once

#include "platform/Window.h"
#include "platform/gfx/Gfx.h"

class BitmapButton {
public:
    // Draws itself once: hidden, so the skin shows.
    BitmapButton(WindowCanvas* window, const Surface* pressedFace, const Surface* normalFace, const Surface* skin,
                 int left, int top, int width, int height)
        : window(window),
          skin(skin),
          normalFace(normalFace),
          pressedFace(pressedFace),
          left(left),
          top(top),
          width(width),
          height(height) {
        draw();
    }

    bool hitTest(int x, int y) const { return x - left >= 0 && x - left <= width && y - top >= 0 && y - top <= height; }

    // Works on a hidden button too: the state changes, the screen does not.
    bool press(int x, int y) {
        if (!hitTest(x, y))
            return false;
        setPressed(1);
        return true;
    }

    void setPressed(int p) {
        if (p == pressed)
            return;
        pressed = p;
        draw();
    }

    void setVisible(int v) {
        if (v == visible)
            return;
        visible = v;
        draw();
    }

    bool isVisible() const { return visible != 0; }
    bool isPressed() const { return pressed != 0; }

    void draw() {
        if (window == nullptr || !window->alive())
            return;
        Surface* dc = window->beginDraw();
        if (dc == nullptr)
            return;
        if (visible == 0) {
            if (skin != nullptr)
                dc->copyFrom(left, top, width, height, *skin, left, top);
        } else {
            const Surface* face = pressed != 0 ? pressedFace : normalFace;
            if (face != nullptr)
                dc->drawBitmap(*face, left, top, width, height);
        }
        window->endDraw(dc);
    }

private:
    WindowCanvas* window;
    const Surface* skin;
    const Surface* normalFace;
    const Surface* pressedFace;
    int left;
    int top;
    int width;
    int height;
    int pressed = 0;
    int visible = 0;
};
