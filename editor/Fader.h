// The editor's vertical faders: one control, FaderControl, in two shapes,
// Fader with the 19 x 34 handle (threshold, attack, hold, release) and
// SmallFader with the 13 x 21 handle (zoom). A fader holds a value, maps it to a handle position and back, answers the
// editor's hit tests and redraws its own strip of the window when the value
// changes: the handle first, then the track around it restored from the
// skin with the handle left out, so the handle never flickers.
//
// User interface thread.
#pragma once

#include "platform/Window.h"
#include "platform/gfx/Gfx.h"

// The constants in which the two faders differ (rows relative to the
// handle's centre line or to the fader's top).
struct FaderShape {
    int handleRows;  // bitmap rows
    int rowsAbove;   // rows of the handle above its centre line
    int grabZone;    // a press within +-grabZone rows of the centre grabs
    int fineFrom;    // fine-step zone: fineFrom <= y - top < travel + fineBeyond
    int fineBeyond;
    int restoreBelow;  // the restored area reaches travel + restoreBelow rows below top
};

inline constexpr FaderShape largeFaderShape{34, 16, 16, -15, 15, 17};
inline constexpr FaderShape smallFaderShape{21, 11, 9, -9, 9, 9};

class FaderControl {
public:
    // Draws itself once, at the minimum.
    FaderControl(const FaderShape& shape, WindowCanvas* window, const Surface* handle, const Surface* skin, int left,
                 int top, float minimum, float maximum, float travel, int width)
        : shape(&shape),
          window(window),
          skin(skin),
          handle(handle),
          left(left),
          top(top),
          width(width),
          travel(travel),
          minimum(minimum),
          maximum(maximum),
          value(minimum) {
        draw();
    }

    // Clamps v into the range; stores and draws only when it differs.
    void setValue(float v) {
        v = v < minimum ? minimum : v > maximum ? maximum : v;
        if (v == value)
            return;
        value = v;
        draw();
    }

    // A press on the handle: jumps the value to the row under the mouse.
    bool grab(int x, int y) {
        const int d = y - top;
        if (!withinWidth(x) || d < handleOffset - shape->grabZone || d > handleOffset + shape->grabZone)
            return false;
        setValue(valueAt(y));
        return true;
    }

    void drag(int, int y) { setValue(valueAt(y)); }

    // A press on the track beside the handle: one step towards the press.
    bool fineStep(int x, int y, float step) {
        const int d = y - top;
        const bool inGrab = d >= handleOffset - shape->grabZone && d <= handleOffset + shape->grabZone;
        if (!withinWidth(x) || inGrab || d < shape->fineFrom || float(d) >= travel + float(shape->fineBeyond))
            return false;
        setValue(valueAt(y) < value ? value - step : value + step);
        return true;
    }

    // The value under mouse row y: minimum + d / (travel - 1) x range, in
    // double precision, rounded to float; rows off the travel give values
    // outside the range.
    float valueAt(int y) const {
        const double d = double(y - top);
        return float(double(minimum) + d / (double(travel) - 1.0) * (double(maximum) - double(minimum)));
    }

    void draw() {
        if (window == nullptr || !window->alive())
            return;
        handleOffset = int((double(value) - double(minimum)) / (double(maximum) - double(minimum)) *
                           (double(travel) - 1.0));
        if (handleOffset < 0 || float(handleOffset) > travel)
            return;
        Surface* dc = window->beginDraw();
        if (dc == nullptr)
            return;
        const int handleTop = top + handleOffset - shape->rowsAbove;
        if (handle != nullptr)
            dc->drawBitmap(*handle, left, handleTop, width, shape->handleRows);
        dc->excludeClip({left, handleTop, left + width, handleTop + shape->handleRows});
        if (skin != nullptr)
            dc->copyFrom(left, top - shape->rowsAbove, width, shape->handleRows + int(travel), *skin, left,
                         top - shape->rowsAbove);
        dc->clearClip();
        window->endDraw(dc);
    }

    float getValue() const { return value; }
    int getHandleOffset() const { return handleOffset; }

private:
    bool withinWidth(int x) const { return x - left >= 0 && x - left < width; }

    const FaderShape* shape;
    WindowCanvas* window;
    const Surface* skin;
    const Surface* handle;
    int left;
    int top;
    int width;
    float travel;
    float minimum;
    float maximum;
    float value;
    int handleOffset = 0;
};

// The two shapes by name, for the places that make one kind.
template <const FaderShape& kShape>
class ShapedFader : public FaderControl {
public:
    ShapedFader(WindowCanvas* window, const Surface* handle, const Surface* skin, int left, int top, float minimum,
                float maximum, float travel, int width)
        : FaderControl(kShape, window, handle, skin, left, top, minimum, maximum, travel, width) {}
};
using Fader = ShapedFader<largeFaderShape>;
using SmallFader = ShapedFader<smallFaderShape>;
