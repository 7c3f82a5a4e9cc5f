/*
 * Turns the effect's parameter values into pixels for the editor window. paintEditor lays the skin
 * down first, then the face of the curve button, the value row, the parameter graph, the composed
 * wave layers and last the controls. The value row and the graph share the off-screen surface
 * paramViewDC and are copied from there. graphShape and releaseCurveRows give the graph's geometry
 * without drawing; drawParameterGraph uses the same geometry and curve walk, so both follow any
 * change to them.
 */
#include "editor/GateViews.h"

#include "core/GateEffect.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/EditorState.h"
#include "core/NumberText.h"
#include "engine/ExactMath.h"

using namespace geometry;

namespace {

// The graph's scale factors, as 32-bit floats; the products with them are
// formed exactly in double.
constexpr float kFloorRowsPerUnit = 0.033f;
constexpr float kPixelsPerMs = 0.122f;

// Coordinates are kept within +-2^20: far beyond the panel, so that any
// parameter value a host may send draws the same visible pixels as the
// exact geometry, without integer overflow.
constexpr double kCoordinateLimit = 1048576.0;

// NaN gives 0, since it fails the comparison with itself. The clamp comes before the conversion
// because converting a double outside int's range is undefined.
int truncated(double v) {
    if (!(v == v))
        return 0;
    return int(v < -kCoordinateLimit ? -kCoordinateLimit : v > kCoordinateLimit ? kCoordinateLimit : v);
}

int pixelsFor(float ms) { return truncated(double(ms) * double(kPixelsPerMs)); }

int limited(int v) { return truncated(double(v)); }

// Calls point(j, row) for j = 1 .. n - 1 of the release curve, until point
// returns false.
template <class Point>
void visitReleaseCurve(float curve, int n, float softgate, Point point) {
    const ReleaseCurve c = releaseCurveFor(curve);
    // A linear release has no inner points: the caller's closing lineTo to releaseEnd draws the
    // whole slope.
    if (c == ReleaseCurve::linear || n <= 1)
        return;
    // Share of the full drop left above the softgate level: 1 at softgate 0, 0.5 at 500, and 0 at
    // 1000, where every row is 6.
    const float k = float(1.0 - double(softgate) / 1000.0);
    if (c == ReleaseCurve::logarithmic) {
        // Spreads the n columns over 0 to 100, so log10 runs up to about 2. The added 0.5 keeps
        // the argument away from 0, where the logarithm has no finite value. With n = 50 and
        // softgate 0, q is 2, and j = 5 gives log10(10.5001) * 16.5 + 6 = 22.8, row 22.
        const float q = float(100.0 / double(n));
        for (int j = 1; j < n; ++j)
            if (!point(j, truncated(exactLog10(double(j) * double(q) + 0.5 + 0.0001) * double(k) * 16.5 + 6.0)))
                return;
    } else {
        // The increments rise to the middle and fall again, which makes the S shape; the step is
        // scaled so that they add up to about 32 for any length. With n = 8 and softgate 0 the
        // step is 2, the increments are 2, 4, 6, 8, 6, 4, 2 and the rows 8, 12, 18, 26, 32, 36,
        // 38.
        const float step = float(128.0 / (double(n) * double(n)));
        const int half = n / 2;
        float sum = 0.0f;
        for (int j = 1; j < n; ++j) {
            const int u = j <= half ? j : n - j;
            // Product and sum are each rounded to float; keeping them in double could move a point
            // across a row boundary when it is truncated.
            sum = float(double(sum) + double(float(double(u) * double(step))));
            if (!point(j, truncated(double(k) * double(sum) + 6.0)))
                return;
        }
    }
}

// Attack as shown, in ms.
float displayedAttack(float a) { return float(attackCodeMs(double(a))); }

void drawValueText(Surface& s, const char* text, const Rect& r, const Font& font, unsigned align) {
    TextStyle style;
    style.colour = {255, 255, 255};
    s.drawText(text, r, font, style, align | textTop);
}

}  // namespace

// Each stage is truncated to whole pixels before it is added, so 5 ms of hold and 5 ms of release
// (0.61 pixels each) take no width, though together they would make one pixel. A softgate of 500
// lifts the floor by 16 rows.
GraphShape graphShape(float attack, float hold, float release, float softgate) {
    GraphShape g;
    g.floorRow = limited(paramGraphRect.bottom - 1 - truncated(double(softgate) * double(kFloorRowsPerUnit)));
    g.attackEnd = pixelsFor(displayedAttack(attack));
    g.holdEnd = limited(g.attackEnd + pixelsFor(hold));
    g.releaseEnd = limited(g.holdEnd + pixelsFor(release));
    return g;
}

int releaseCurveRows(float curve, int n, float softgate, int* rows, int capacity) {
    // Checked before the walk, which delivers at most n - 1 points, so rows is either filled
    // completely or left untouched.
    if (n - 1 > capacity)
        return 0;
    int count = 0;
    visitReleaseCurve(curve, n, softgate, [&](int, int row) {
        rows[count++] = row;
        return true;
    });
    return count;
}

void drawParameterGraph(GateEffect& e, EditorState& st) {
    Surface& s = st.paramViewDC;
    // Loaded once, so that the floor row and the release curve agree even if the parameter changes
    // during drawing.
    const float softgate = e.softgate.load();
    const GraphShape g = graphShape(e.attack.load(), e.hold.load(), e.release.load(), softgate);

    s.fillRect(paramGraphRect, EditorSkin::windowFrame);
    s.setPen(EditorSkin::triggerPen);
    s.moveTo(0, g.floorRow);
    s.lineTo(g.attackEnd, kGraphOpenRow);
    s.lineTo(g.holdEnd, kGraphOpenRow);
    // Points past the surface's right edge draw nothing, and neither does
    // the rest of the curve after them.
    visitReleaseCurve(e.releaseCurve.load(), g.releaseEnd - g.holdEnd, softgate, [&](int j, int row) {
        s.lineTo(g.holdEnd + j, row);
        // Tested after the line is drawn: the first point past the edge is still joined, so the
        // curve reaches the border, and a very long release stops there.
        return g.holdEnd + j < s.width();
    });
    s.lineTo(g.releaseEnd, g.floorRow);
    s.lineTo(kGraphLastColumn, g.floorRow);

    // Only the gate number needs the skin, for its font; the graph is drawn without it.
    if (const EditorSkin* skin = editorSkin()) {
        char text[64];
        gateNumberText(text, sizeof text, e.gateNumber.load());
        TextStyle style;
        style.colour = {0, 255, 0};
        s.drawText(text, gateNumberRect, skin->valueFont, style, textRight | textTop);
    }
}

void drawValueRow(GateEffect& e, EditorState& st, Surface& window) {
    const EditorSkin* skin = editorSkin();
    if (skin == nullptr)
        return;
    Surface& s = st.paramViewDC;
    s.fillRect(valueRowRect, EditorSkin::blackBrush);
    // Puts back the skin's 8 by 8 corner of the row, which the black fill has just covered.
    s.copyFrom(valueRowRect.left, valueRowRect.top, 8, 8, skin->skinDC, valueRowRect.left, valueRowRect.top);

    char text[64];
    thresholdText(text, sizeof text, e.threshold.load());
    drawValueText(s, text, thresholdValueRect, skin->valueFont, textRight);
    drawValueText(s, "dB", thresholdUnitRect, skin->unitFont, textLeft);
    attackText(text, sizeof text, e.attack.load());
    drawValueText(s, text, attackValueRect, skin->valueFont, textRight);
    drawValueText(s, "ms", attackUnitRect, skin->unitFont, textLeft);
    timeText(text, sizeof text, e.hold.load());
    drawValueText(s, text, holdValueRect, skin->valueFont, textRight);
    drawValueText(s, "ms", holdUnitRect, skin->unitFont, textLeft);
    timeText(text, sizeof text, e.release.load());
    drawValueText(s, text, releaseValueRect, skin->valueFont, textRight);
    drawValueText(s, "ms", releaseUnitRect, skin->unitFont, textLeft);

    window.copyFrom(valueRowShown.left, valueRowShown.top, valueRowShown.width(), valueRowShown.height(), s,
                    valueRowShown.left, valueRowShown.top);
}

void paintEditor(GateEffect& e, EditorState& st, Surface& window) {
    const EditorSkin* skin = editorSkin();
    if (skin == nullptr)
        return;
    // The skin everywhere but under the two off-screen views.
    window.excludeClip(paramGraphShown);
    window.excludeClip(valueRowRect);
    window.copyFrom(0, 0, kWindowWidth, kWindowHeight, skin->skinDC, 0, 0);
    // The exclusions must end here, or the views drawn below would be clipped away.
    window.clearClip();

    switch (releaseCurveFor(e.releaseCurve.load())) {
    case ReleaseCurve::logarithmic:
        window.drawBitmap(skin->logFaceBitmap, curveFaceRect.left, curveFaceRect.top, curveFaceRect.width(),
                          curveFaceRect.height());
        break;
    case ReleaseCurve::soft:
        window.drawBitmap(skin->softFaceBitmap, curveFaceRect.left, curveFaceRect.top, curveFaceRect.width(),
                          curveFaceRect.height());
        break;
    case ReleaseCurve::linear:
        break;
    }

    drawValueRow(e, st, window);
    drawParameterGraph(e, st);
    window.copyFrom(paramGraphShown.left, paramGraphShown.top, paramGraphShown.width(), paramGraphShown.height(),
                    st.paramViewDC, 0, kGraphOpenRow);

    // These layers are only copied; painting does not recompose them.
    window.copyFrom(waveOnWindow.left, waveOnWindow.top, kWaveColumns, kWaveRows, st.compositeDC, 0, 0);
    window.copyFrom(gateStateOnWindow.left, gateStateOnWindow.top, kGateStateWidth, kGateStateRows, st.compositeDC,
                    kGateStateColumn, 0);

    // Each absent control is skipped on its own.
    for (const std::unique_ptr<FaderControl>& f : st.faders)
        if (f != nullptr)
            f->draw();
    if (st.speakerButton != nullptr)
        st.speakerButton->draw();
}
