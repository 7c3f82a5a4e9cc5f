// The skin: a dark, quiet instrument panel. Charcoal with a faint brushed
// grain, recessed black displays with thin bevels, grey engraved labels and
// green as the one accent colour, so that the signal strokes, which the wave
// view ORs into the skin, stay the brightest things on screen.
//
// Every place comes from editor/EditorGeometry.h, so the art follows the
// editor's layout. Shapes are antialiased by supersampling; all randomness
// is a fixed hash, so the output is the same on every run.
#include "editor/SkinArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "editor/EditorGeometry.h"

namespace {

using namespace geometry;

// ---- colours -----------------------------------------------------------------

constexpr Colour kBaseTop{47, 50, 56};
constexpr Colour kBaseBottom{31, 33, 38};
constexpr Colour kRecess{22, 24, 28};
constexpr Colour kBevelDark{11, 12, 14};
constexpr Colour kBevelLight{72, 77, 86};
constexpr Colour kLabel{146, 154, 166};
constexpr Colour kLabelDim{104, 111, 121};
constexpr Colour kAccent{112, 206, 142};
constexpr Colour kTick{78, 84, 94};
constexpr Colour kTickMajor{124, 132, 144};
constexpr Colour kScreen{9, 12, 17};

Colour lerp(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto m = [t](int x, int y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Colour shade(Colour c, int delta) {
    auto s = [delta](int v) { return std::uint8_t(std::clamp(v + delta, 0, 255)); };
    return {s(c.r), s(c.g), s(c.b)};
}

// A fixed hash of a position, for grain: -1.0 .. 1.0.
double grain(int x, int y, unsigned seed) {
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFF) / 32767.5 - 1.0;
}

// ---- drawing helpers -----------------------------------------------------------

void blend(Surface& s, int x, int y, Colour c, double alpha) {
    if (alpha <= 0.0 || x < 0 || y < 0 || x >= s.width() || y >= s.height())
        return;
    s.setPixel(x, y, lerp(s.colourAt(x, y), c, alpha));
}

// Fills the pixels of box by the share of 4 x 4 samples for which inside
// holds: antialiased edges for any shape.
void fillShape(Surface& s, const Rect& box, Colour c, const std::function<bool(double, double)>& inside,
               double opacity = 1.0) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            int hits = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    hits += inside(x + (i + 0.5) / 4.0, y + (j + 0.5) / 4.0) ? 1 : 0;
            blend(s, x, y, c, opacity * hits / 16.0);
        }
}

bool inRoundedRect(const Rect& r, double radius, double x, double y) {
    if (x < r.left || x > r.right || y < r.top || y > r.bottom)
        return false;
    const double cx = std::clamp(x, r.left + radius, r.right - radius);
    const double cy = std::clamp(y, r.top + radius, r.bottom - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

void roundedRect(Surface& s, const Rect& r, double radius, Colour c, double opacity = 1.0) {
    fillShape(
        s, {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, c,
        [&](double x, double y) { return inRoundedRect(r, radius, x, y); }, opacity);
}

// A panel sunk into the surface: a dark edge at the top and left, a light one
// at the bottom and right, the inside filled.
void recess(Surface& s, const Rect& r, Colour inside, double radius = 2.0) {
    roundedRect(s, {r.left, r.top, r.right + 1, r.bottom + 1}, radius + 0.5, kBevelLight, 0.55);
    roundedRect(s, {r.left - 1, r.top - 1, r.right, r.bottom}, radius + 0.5, kBevelDark);
    roundedRect(s, r, radius, inside);
}

// A raised plate: light top edge, dark bottom edge.
void plate(Surface& s, const Rect& r, Colour top, Colour bottom, double radius = 2.0) {
    roundedRect(s, {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, radius + 1.0, kBevelDark);
    for (int y = r.top; y < r.bottom; ++y) {
        const Colour c = lerp(top, bottom, double(y - r.top) / std::max(1, r.height() - 1));
        fillShape(s, {r.left, y, r.right, y + 1}, c,
                  [&](double x, double yy) { return inRoundedRect(r, radius, x, yy); });
    }
    for (int x = r.left + 1; x < r.right - 1; ++x)
        blend(s, x, r.top, kBevelLight, 0.7);
}

void hline(Surface& s, int x0, int x1, int y, Colour c, double alpha = 1.0) {
    for (int x = x0; x < x1; ++x)
        blend(s, x, y, c, alpha);
}

void vline(Surface& s, int x, int y0, int y1, Colour c, double alpha = 1.0) {
    for (int y = y0; y < y1; ++y)
        blend(s, x, y, c, alpha);
}

// Antialiased stroke along a curve y = f(t), x = g(t), t in [0, 1].
void stroke(Surface& s, const Rect& box, Colour c, double width,
            const std::function<void(double, double&, double&)>& at) {
    constexpr int kSteps = 200;
    double px[kSteps + 1], py[kSteps + 1];
    for (int k = 0; k <= kSteps; ++k)
        at(double(k) / kSteps, px[k], py[k]);
    fillShape(s, box, c, [&](double x, double y) {
        for (int k = 0; k < kSteps; ++k) {
            const double dx = px[k + 1] - px[k], dy = py[k + 1] - py[k];
            const double len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((x - px[k]) * dx + (y - py[k]) * dy) / len2, 0.0, 1.0) : 0.0;
            const double ex = px[k] + t * dx - x, ey = py[k] + t * dy - y;
            if (ex * ex + ey * ey <= width * width / 4)
                return true;
        }
        return false;
    });
}

struct Fonts {
    Font label;  // engraved labels
    Font small;  // scale numbers
    Font title;
    Font mark;    // the help mark's question mark
    Font narrow;  // labels in tight places
    Fonts() {
        label.create(10, 4);
        narrow.create(9, 3);
        small.create(9, 4);
        title.create(13, 6);
        mark.create(14, 6);
    }
};

void text(Surface& s, const Font& f, const char* t, int x, int y, Colour c, unsigned align = textLeft, int width = 0) {
    TextStyle style;
    style.colour = c;
    Rect r{x, y, x + std::max(width, 1), y + f.height()};
    if (align == textCenter)
        r = {x - 40, y, x + 40, y + f.height()};
    else if (align == textRight)
        r = {x - 80, y, x, y + f.height()};
    s.drawText(t, r, f, style, align | textSingleLine | textNoClip);
}

// An engraved label: a dark shadow one row up, the text, a faint light row below.
void engraved(Surface& s, const Font& f, const char* t, int x, int y, Colour c = kLabel, unsigned align = textCenter) {
    text(s, f, t, x, y + 1, shade(kBaseBottom, 18), align);
    text(s, f, t, x, y, c, align);
}

// ---- the background ---------------------------------------------------------------

void drawBase(Surface& s) {
    for (int y = 0; y < s.height(); ++y) {
        const Colour row = lerp(kBaseTop, kBaseBottom, double(y) / (s.height() - 1));
        const double streak = grain(0, y, 7) * 1.2;  // brushed grain runs along the rows
        for (int x = 0; x < s.width(); ++x) {
            const double g = grain(x, y, 1) * 1.6 + streak + grain(x / 7, y, 3) * 0.8;
            s.setPixel(x, y, shade(row, int(std::lround(g))));
        }
    }
    // A soft top light and darker edges, as on a lit front panel.
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const double nx = (x - s.width() / 2.0) / (s.width() / 2.0), ny = (y - 20.0) / s.height();
            const double v = std::exp(-(nx * nx * 0.9 + ny * ny * 2.2));
            blend(s, x, y, shade(kBaseTop, 16), 0.25 * v);
        }
    // Outer frame and two screws' worth of detail at the corners.
    for (int x = 0; x < s.width(); ++x) {
        blend(s, x, 0, kBevelLight, 0.6);
        blend(s, x, s.height() - 1, kBevelDark, 0.8);
    }
    for (int y = 0; y < s.height(); ++y) {
        blend(s, 0, y, kBevelLight, 0.4);
        blend(s, s.width() - 1, y, kBevelDark, 0.8);
    }
}

void drawTitle(Surface& s, const Fonts& f) {
    text(s, f.title, "HUSHWARDEN", 14, 1, shade(kBaseBottom, -14));
    text(s, f.title, "HUSHWARDEN", 13, 0, kAccent);
    const int w = f.title.textWidth("HUSHWARDEN", 10);
    text(s, f.label, "stereo gate", 13 + w + 6, 2, kLabelDim);
    text(s, f.label, "TAVRO", 296, 1, kLabelDim, textRight);
}

// The gate parameter panel with its time scale (122 pixels per second) and
// the value row under it, whose left end carries a small glare that the
// editor keeps visible.
void drawParameterPanel(Surface& s, const Fonts& f) {
    const Rect panel = paramGraphShown;
    recess(s, {panel.left - 1, panel.top - 1, panel.right + 1, panel.bottom + 1}, {0, 0, 0}, 1.5);
    s.fillRect(panel, {0, 0, 0});
    // Faint 100 ms grid inside the graph; the graph itself is drawn over it.
    for (int k = 0; k <= 12; ++k) {
        const int x = panel.left + int(k * 12.2);
        const int y0 = panel.top, y1 = panel.bottom;
        for (int y = y0; y < y1; y += 2)
            blend(s, x, y, {40, 60, 48}, k % 5 == 0 ? 0.9 : 0.45);
    }
    // The scale: a tick every 100 ms, longer ones at 0, 0.5 s and 1 s.
    const int base = panel.bottom + 1;
    hline(s, panel.left, panel.right, base, kTick, 0.8);
    for (int k = 0; k <= 12; ++k) {
        const int x = panel.left + int(k * 12.2);
        const bool major = k % 5 == 0;
        vline(s, x, base, base + (major ? 4 : 2), major ? kTickMajor : kTick);
    }
    engraved(s, f.small, "0", panel.left + 1, base + 4, kLabelDim, textLeft);
    engraved(s, f.small, "0.5 s", panel.left + 61, base + 4, kLabelDim);
    engraved(s, f.small, "1 s", panel.left + 122, base + 4, kLabelDim);

    const Rect row = valueRowShown;
    recess(s, {row.left - 1, row.top - 1, row.right + 1, row.bottom + 1}, {0, 0, 0}, 1.0);
    s.fillRect(row, {0, 0, 0});
    for (int y = row.top; y < row.top + 8; ++y)
        for (int x = row.left; x < row.left + 8; ++x) {
            const double d = std::hypot((x - row.left) / 7.0, (y - row.top) / 5.0);
            blend(s, x, y, {120, 128, 140}, std::max(0.0, 0.55 * (1.0 - d)));
        }
}

// A fader track: a slot along the travel with a scale of eleven ticks on
// both sides, the first, middle and last longer.
void drawTrack(Surface& s, const FaderPlace& p, int rowsAbove, int rowsBelow) {
    const int cx = p.left + p.width / 2;
    const int travel = int(p.travel);
    const int y0 = p.top - rowsAbove, y1 = p.top + travel - 1 + rowsBelow;
    recess(s, {cx - 1, y0, cx + 2, y1}, {5, 6, 7}, 1.0);
    vline(s, cx, y0 + 1, y1 - 1, {18, 20, 23});
    const int ticks = p.width > 15 ? 10 : 5;
    for (int i = 0; i <= ticks; ++i) {
        const int y = p.top + int(std::lround(i * (travel - 1) / double(ticks)));
        const bool major = i == 0 || i == ticks || i * 2 == ticks;
        const int len = major ? (p.width > 15 ? 5 : 3) : (p.width > 15 ? 3 : 2);
        const Colour c = major ? kTickMajor : kTick;
        hline(s, cx - 3 - len, cx - 3, y, c);
        hline(s, cx + 4, cx + 4 + len, y, c);
    }
}

void drawFaderSection(Surface& s, const Fonts& f) {
    recess(s, {7, 84, 168, 243}, shade(kBaseBottom, -5), 3.0);
    const struct {
        const FaderPlace* place;
        const char* label;
    } faders[] = {{&thresholdFaderPlace, "THRESH"},
                  {&attackFaderPlace, "ATTACK"},
                  {&holdFaderPlace, "HOLD"},
                  {&releaseFaderPlace, "RELEASE"}};
    for (const auto& fader : faders) {
        engraved(s, f.narrow, fader.label, fader.place->left + fader.place->width / 2, 89);
        drawTrack(s, *fader.place, 6, 6);
    }
    engraved(s, f.small, "-1", thresholdFaderPlace.left - 1, thresholdFaderPlace.top - 4, kLabelDim, textRight);
    engraved(s, f.small, "-60", thresholdFaderPlace.left - 1, thresholdFaderPlace.top + 99, kLabelDim, textRight);
}

// The release curve button's own face, the linear one, and the two faces
// drawn over it for the other curves: a plate with the curve's shape.
void drawCurveFace(Surface& s, int left, int top, ReleaseCurve curve, Colour ink) {
    const Rect r = rectAt(left + 1, top + 1, 21, 12);
    plate(s, r, {62, 66, 73}, {36, 39, 44}, 2.0);
    const double x0 = left + 4.5, x1 = left + 18.5, yTop = top + 4.0, yBottom = top + 10.0;
    stroke(s, rectAt(left + 2, top + 2, 19, 10), ink, 1.3, [&](double t, double& x, double& y) {
        // A short hold at the top, then the release shape.
        const double hold = 0.18;
        if (t < hold) {
            x = x0 + (x1 - x0) * t;
            y = yTop;
            return;
        }
        const double u = (t - hold) / (1.0 - hold);
        double fall = u;
        if (curve == ReleaseCurve::logarithmic)
            fall = std::log10(1.0 + 99.0 * u) / 2.0;
        else if (curve == ReleaseCurve::soft)
            fall = u < 0.5 ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u);
        x = x0 + (x1 - x0) * t;
        y = yTop + (yBottom - yTop) * fall;
    });
}

void drawBottomRow(Surface& s, const Fonts& f) {
    const Rect sp = speakerButtonRect;
    recess(s, {sp.left, sp.top, sp.right, sp.bottom}, {16, 17, 20}, 2.0);
    engraved(s, f.small, "LISTEN", sp.left + 7, 274);
    recess(s, triggerListRect, {12, 13, 15}, 2.0);
    recess(s, filterListRect, {12, 13, 15}, 2.0);
    engraved(s, f.small, "TRIGGER", (triggerListRect.left + triggerListRect.right) / 2 - 1, 272);
    engraved(s, f.small, "FILTER", (filterListRect.left + filterListRect.right) / 2 + 1, 272);
}

// The wave view's screen: a faint zero line, half-scale lines and a dotted
// line every 16 ticks (two seconds), counted from the newest column.
void drawWavePanel(Surface& s) {
    const Rect w = waveOnWindow;
    recess(s, {w.left - 1, w.top - 1, w.right + 1, w.bottom + 1}, kScreen, 1.5);
    s.fillRect(w, kScreen);
    for (int y = w.top; y < w.bottom; ++y)
        for (int x = w.left; x < w.right; ++x) {
            const double ny = (y - w.top - 128) / 128.0, nx = (x - w.left - 61) / 61.0;
            blend(s, x, y, {22, 28, 38}, 0.6 * std::exp(-(nx * nx + ny * ny) * 1.2));
        }
    const int zero = w.top + kWaveZeroRow;
    hline(s, w.left, w.right, zero, {44, 56, 70});
    for (int half : {zero - 64, zero + 64})
        for (int x = w.left; x < w.right; x += 2)
            blend(s, x, half, {34, 42, 54}, 1.0);
    for (int x = w.right - 1; x >= w.left; x -= 16)
        for (int y = w.top + 1; y < w.bottom; y += 3)
            blend(s, x, y, {30, 38, 50}, 1.0);
}

void drawLegend(Surface& s, const Fonts& f) {
    const struct {
        Colour colour;
        const char* name;
    } entries[] = {{{0, 100, 0}, "IN"}, {{0, 180, 0}, "TRIG"}, {{200, 220, 255}, "OUT"}, {{200, 0, 0}, "THR"}};
    int y = 16;
    for (const auto& e : entries) {
        recess(s, rectAt(300, y + 3, 5, 3), e.colour, 0.5);
        text(s, f.narrow, e.name, 307, y, kLabel);
        y += 11;
    }
}

void drawHelpMark(Surface& s, const Fonts& f) {
    const Rect r = helpMarkRect;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    auto disc = [&](double radius, Colour c, double dy = 0.0) {
        fillShape(s, {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, c, [&](double x, double y) {
            return (x - cx) * (x - cx) + (y - cy - dy) * (y - cy - dy) <= radius * radius;
        });
    };
    disc(8.0, kBevelDark, 0.5);
    disc(7.4, {92, 98, 108});
    disc(6.4, {38, 41, 47});
    text(s, f.mark, "?", int(cx) + 1, r.top + 1, {190, 198, 210}, textCenter);
}

void drawZoom(Surface& s, const Fonts& f) {
    engraved(s, f.small, "ZOOM", zoomFaderPlace.left + zoomFaderPlace.width / 2, 200);
    drawTrack(s, zoomFaderPlace, 5, 5);
}

// The gate state display's slot and the scale beside it: marks at the gap's
// edges for gains 0, 0.25, 0.5, 0.75 and 1 (the gap is centred on row 141
// and reaches 128 x gain rows up and down).
void drawGateState(Surface& s, const Fonts& f) {
    const Rect g = gateStateOnWindow;
    recess(s, {g.left - 1, g.top - 1, g.right + 1, g.bottom + 1}, {4, 7, 5}, 1.5);
    for (int y = g.top; y < g.bottom; ++y)
        for (int x = g.left; x < g.right; ++x) {
            const double edge = std::abs(x - (g.left + 6)) / 6.0;
            s.setPixel(x, y, lerp({10, 22, 14}, {3, 6, 4}, edge));
        }
    const int centre = g.top + kGateStateCentreRow;
    for (int k = 0; k <= 4; ++k) {
        const int w = 32 * k;
        const bool major = k % 2 == 0;
        for (int y : {centre - w, centre + w}) {
            hline(s, g.right + 1, g.right + (major ? 6 : 4), y, major ? kTickMajor : kTick);
        }
    }
    const char* labels[] = {"0", nullptr, ".5", nullptr, "1"};
    for (int k = 0; k <= 4; k += 2)
        for (int y : {centre - 32 * k, centre + 32 * k}) {
            if (k == 0 && y != centre)
                continue;
            const int top = std::clamp(y - 4, 1, s.height() - 10);
            text(s, f.small, labels[k], g.right + 7, top, kLabelDim);
        }
    engraved(s, f.small, "GAIN", (g.left + g.right) / 2 + 6, 2, kLabelDim);
}

void drawBackground(Surface& s) {
    const Fonts f;
    drawBase(s);
    drawTitle(s, f);
    drawParameterPanel(s, f);
    drawFaderSection(s, f);
    drawCurveFace(s, curveFaceRect.left, curveFaceRect.top, ReleaseCurve::linear, {196, 202, 210});
    engraved(s, f.narrow, "CURVE", (curveFaceRect.left + curveFaceRect.right) / 2, curveFaceRect.bottom + 1, kLabelDim);
    drawBottomRow(s, f);
    drawWavePanel(s);
    drawLegend(s, f);
    drawHelpMark(s, f);
    drawZoom(s, f);
    drawGateState(s, f);
}

// ---- the small bitmaps -----------------------------------------------------------

// The gate state bar: green light segments, brightest across the middle of
// the bar's width, with dark gaps every fourth row.
void drawLevelBar(Surface& s) {
    for (int y = 0; y < s.height(); ++y) {
        const double fromCentre = std::abs(y - 128) / 128.0;
        const Colour base = lerp({70, 232, 120}, {26, 150, 70}, fromCentre);
        for (int x = 0; x < s.width(); ++x) {
            const double across = std::abs(x - 5.5) / 6.5;
            Colour c = lerp(base, shade(base, -70), across * across);
            if (y % 4 == 3)
                c = lerp(c, {0, 0, 0}, 0.65);
            s.setPixel(x, y, c);
        }
    }
}

// A fader cap: a grey block with grip ridges and a bright line on the
// centre row, which marks the value against the scale.
void drawHandle(Surface& s, int centreRow, int ridgeStep) {
    const int w = s.width(), h = s.height();
    s.fillRect(s.bounds(), kBevelDark);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const double down = double(y) / (h - 1);
            const double across = std::abs(x - (w - 1) / 2.0) / ((w - 1) / 2.0);
            const Colour c = lerp({178, 183, 190}, {78, 82, 88}, down * 0.7 + across * across * 0.3);
            s.setPixel(x, y, c);
        }
    hline(s, 1, w - 1, 1, {215, 220, 226});
    for (int k = 1; centreRow - k * ridgeStep > 2; ++k)
        for (int y : {centreRow - k * ridgeStep, centreRow + k * ridgeStep}) {
            if (y >= h - 2)
                continue;
            hline(s, 2, w - 2, y, {70, 74, 80}, 0.8);
            hline(s, 2, w - 2, y + 1, {205, 210, 216}, 0.4);
        }
    hline(s, 1, w - 1, centreRow - 1, {30, 32, 36});
    hline(s, 1, w - 1, centreRow, {244, 248, 250});
    hline(s, 1, w - 1, centreRow + 1, {30, 32, 36});
}

// The listen button: a small plate with a speaker; pressed, the plate lights
// up and sound waves leave the speaker.
void drawSpeaker(Surface& s, bool pressed) {
    s.fillRect(s.bounds(), {16, 17, 20});
    plate(s, {1, 1, 14, 22}, pressed ? Colour{78, 90, 84} : Colour{60, 64, 71},
          pressed ? Colour{44, 60, 50} : Colour{36, 39, 44}, 2.0);
    const Colour ink = pressed ? Colour{150, 255, 180} : Colour{150, 157, 168};
    const double cy = 10.5;
    fillShape(s, s.bounds(), ink, [&](double x, double y) {
        const bool body = x >= 2.5 && x <= 5.0 && std::abs(y - cy) <= 2.0;
        const bool cone = x >= 5.0 && x <= 8.5 && std::abs(y - cy) <= 2.0 + (x - 5.0) * 1.2;
        return body || cone;
    });
    if (pressed)
        for (double radius : {2.2, 4.4}) {
            stroke(s, s.bounds(), ink, 1.0, [&](double t, double& x, double& y) {
                const double a = (t - 0.5) * 1.6;
                x = 8.5 + radius * std::cos(a);
                y = cy + radius * std::sin(a) * 1.3;
            });
        }
    // A small lamp under the symbol.
    fillShape(s, s.bounds(), pressed ? Colour{120, 255, 160} : Colour{24, 36, 28}, [&](double x, double y) {
        return inRoundedRect({4, 18, 11, 20}, 1.0, x, y);
    });
}

// The glare over the wave view's top left corner, as a grey level: bright in
// the corner, gone before the table's edge.
void drawGlow(Surface& s) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const double d = std::hypot(x / 40.0, y / 15.0);
            const double v = d >= 1.0 ? 0.0 : std::pow(1.0 - d, 2.2);
            const int grey = int(std::lround(110.0 * v));
            s.setPixel(x, y, Colour{std::uint8_t(grey), std::uint8_t(grey), std::uint8_t(grey)});
        }
}

}  // namespace

bool drawSkinArt(int id, Surface& out) {
    for (const SkinBitmapFile& f : skinBitmapFiles) {
        if (f.id != id)
            continue;
        if (!out.create(f.width, f.height))
            return false;
        switch (id) {
        case levelBarBitmapId:
            drawLevelBar(out);
            break;
        case logFaceBitmapId:
            drawCurveFace(out, 0, 0, ReleaseCurve::logarithmic, {70, 230, 120});
            break;
        case softFaceBitmapId:
            drawCurveFace(out, 0, 0, ReleaseCurve::soft, {70, 220, 235});
            break;
        case glowBitmapId:
            drawGlow(out);
            break;
        case faderHandleBitmapId:
            drawHandle(out, 16, 3);
            break;
        case smallHandleBitmapId:
            drawHandle(out, 11, 3);
            break;
        case speakerBitmapId:
            drawSpeaker(out, false);
            break;
        case speakerPressedBitmapId:
            drawSpeaker(out, true);
            break;
        case backgroundBitmapId:
            drawBackground(out);
            break;
        }
        return true;
    }
    return false;
}

bool writeBmpFile(const char* path, const Surface& s) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    const int stride = (s.width() * 3 + 3) & ~3;
    const std::uint32_t imageSize = std::uint32_t(stride) * std::uint32_t(s.height());
    unsigned char header[54] = {'B', 'M'};
    auto put32 = [&header](int at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            header[at + k] = std::uint8_t(v >> (8 * k));
    };
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(s.width()));
    put32(22, std::uint32_t(s.height()));
    header[26] = 1;
    header[28] = 24;
    put32(34, imageSize);
    put32(38, 2835);
    put32(42, 2835);
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    unsigned char line[3 * 16384 + 4] = {};
    for (int y = s.height() - 1; ok && y >= 0; --y) {
        for (int x = 0; x < s.width(); ++x) {
            const Colour c = s.colourAt(x, y);
            line[3 * x] = c.b;
            line[3 * x + 1] = c.g;
            line[3 * x + 2] = c.r;
        }
        ok = std::fwrite(line, 1, std::size_t(stride), file) == std::size_t(stride);
    }
    return std::fclose(file) == 0 && ok;
}
