/*
 * Gathers audio frames into per-column extremes and sums, then draws those columns with cairo as
 * stacked lanes and hands the picture on to be written as a PNG. PlotTrace fills its columns while
 * audio is rendered; writePlot reads them afterwards, so the frames per column given to both must
 * agree or the time axis will not fit the traces. A lane is painted back to front: scale, time
 * grid, trace, then labels. The helpers share one cairo context through Canvas, so source colour,
 * path, line width and clip carry over from one call to the next. An error also stays in the
 * context, and one check before writing finds it.
 */
#include "host/Plot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "host/PngFile.h"
#include "host/RenderError.h"
#include "host/TrackMeter.h"

namespace {

using namespace plotLayout;

// Font sizes are in pixels, as the context is never scaled.
constexpr double kTitleSize = 15.0;
constexpr double kLabelSize = 12.0;
constexpr double kScaleSize = 10.5;

// Compares magnitudes and drops the sign: -0.8 and 0.5 give 0.8.
float louder(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// x of the middle of plot column `column`.
double columnX(std::size_t column) { return kLeft + double(column) + 0.5; }

// The top row alone places a lane, since the height is fixed. Values outside low .. high are
// clamped by valueY, so a trace cannot leave the scale: in a lane with top 66, a sample of 1.0 or
// above on -1 .. 1 lands at 69 and one of -1.0 or below at 147.
struct Lane {
    int top;
    int bottom() const { return top + kLaneHeight; }
    double y(double value, double low, double high) const { return valueY(top, value, low, high); }
};

// A value on a lane's scale and its label in the left margin.
struct Tick {
    double value;
    const char* label;
    bool strong;  // drawn as a solid line, the others dashed
};

// The wave scale is linear in amplitude, so half of full scale, about -6 dB, sits halfway between
// the zero line and the edge line.
constexpr Tick kWaveTicks[] = {{1.0, "+1  (0 dB)", false},
                               {0.5, "-6 dB", false},
                               {0.0, "0", true},
                               {-0.5, "-6 dB", false},
                               {-1.0, "-1  (0 dB)", false}};
// An empty label gives a grid line without text; naming every other tick leaves room between the
// labels.
constexpr Tick kTriggerTicks[] = {{0.0, "0 dBFS", false},  {-12.0, "", false},       {-24.0, "-24 dB", false},
                                  {-36.0, "", false},      {-48.0, "-48 dB", false}, {-60.0, "", false},
                                  {-72.0, "-72 dB", false}};
constexpr Tick kGainTicks[] = {
    {1.0, "1  (0 dB)", false}, {0.5, "0.5  (-6 dB)", false}, {0.25, "0.25  (-12 dB)", false}, {0.0, "0", false}};

// The text with every byte that is not part of valid UTF-8 (a file name
// can hold any bytes) replaced by '?': cairo refuses such text and would
// stop drawing altogether.
std::string validUtf8(const std::string& text) {
    // Takes one sequence per turn: a good one is copied whole, a bad one costs a single '?' for
    // its first byte.
    std::string out;
    std::size_t k = 0;
    while (k < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[k]);
        // The leading one bits of the first byte tell the length of the sequence. A continuation
        // byte out of place (0x80 to 0xbf) or a byte from 0xf8 up fits no case and gets length 0,
        // which makes it invalid below.
        const std::size_t length = lead < 0x80         ? 1
                                   : lead >> 5 == 0x6  ? 2
                                   : lead >> 4 == 0xe  ? 3
                                   : lead >> 3 == 0x1e ? 4
                                                       : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
        // A sequence cut off by the end of the text is rejected here, before the loop would read
        // past it.
        bool valid = length > 0 && k + length <= text.size();
        for (std::size_t j = 1; valid && j < length; ++j) {
            const unsigned char next = static_cast<unsigned char>(text[k + j]);
            valid = (next & 0xc0) == 0x80;
            // Each continuation byte adds six bits: 0xc3 0xa9 starts with 3 and becomes 3 << 6 |
            // 0x29, which is 0xe9.
            code = code << 6 | (next & 0x3f);
        }
        // The smallest code point that needs a given length, indexed by that length. It turns away
        // overlong forms, such as 0xc0 0x80, which decodes to 0 although two bytes must hold at
        // least 0x80. Surrogates and codes above 0x10ffff are not valid UTF-8 either.
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kSmallest[length] && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
        if (valid)
            out.append(text, k, length);
        else
            out += '?';
        // After a bad byte the scan moves on by one, so that the bytes behind it are judged for
        // themselves: 0xe9 followed by "a" becomes "?a" and the letter is kept.
        k += valid ? length : 1;
    }
    return out;
}

// The drawing state of one plot: cairo's context and the plot's faces.
class Canvas {
public:
    // Owns neither argument; the context and the font must both outlive the canvas.
    Canvas(cairo_t* context, const PlotFont& faces) : cr(context), font(faces) {}

    // Sets the source for whatever is filled, stroked or written next, until another call changes
    // it.
    void colour(Colour c, double alpha = 1.0) {
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
    }

    void useFont(double size, bool bold) {
        cairo_set_font_face(cr, bold ? font.bold() : font.regular());
        cairo_set_font_size(cr, size);
    }

    // Returns the advance, not the width of the ink, so that text placed behind it keeps its
    // natural spacing. The font stays selected in the context afterwards, which text() relies on.
    double textWidth(const std::string& s, double size, bool bold = false) {
        useFont(size, bold);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, validUtf8(s).c_str(), &extents);
        return extents.x_advance;
    }

    // Text with its baseline at y; returns its width.
    double text(double x, double y, const std::string& s, Colour c, double size, bool bold = false) {
        // Measuring comes first because it also selects the face and size that cairo_show_text
        // uses below.
        const double width = textWidth(s, size, bold);
        colour(c);
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, validUtf8(s).c_str());
        return width;
    }

    // Text on a plate of the background, so that it stays legible over the
    // traces; x, y is the plate's top left corner.
    void plate(double x, double y, const std::string& s, Colour c, double size) {
        // The plate leaves 5 pixels on either side of the text. For size 12 it is 18 pixels high
        // with the baseline 13.5 below its top.
        const double width = textWidth(s, size);
        colour(kBackground, 0.82);
        cairo_rectangle(cr, x, y, width + 10, size + 6);
        cairo_fill(cr);
        text(x + 5, y + size + 1.5, s, c, size);
    }

    // cairo_fill paints the whole current path and then clears it, so no unfinished path may be
    // pending when this is called.
    void rectangle(double x, double y, double width, double height, Colour c) {
        colour(c);
        cairo_rectangle(cr, x, y, width, height);
        cairo_fill(cr);
    }

    void line(double x0, double y0, double x1, double y1, Colour c, double width, bool dashed = false) {
        colour(c);
        cairo_set_line_width(cr, width);
        const double dash[] = {3.0, 3.0};
        // A dash count of 0 means a solid line.
        cairo_set_dash(cr, dash, dashed ? 2 : 0, 0.0);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_stroke(cr);
        // Dashing is switched off again because the trace outlines are stroked directly on the
        // context and do not set it themselves.
        cairo_set_dash(cr, nullptr, 0, 0.0);
    }

    cairo_t* context() { return cr; }

private:
    cairo_t* cr;
    const PlotFont& font;
};

// A y for 1-pixel lines that falls on a pixel's middle, so that they stay sharp.
double sharp(double y) { return std::floor(y) + 0.5; }

// Paints over the whole lane, so it has to run before the lane's content. It also has to run
// without the lane's clip, since the tick marks and labels lie to the left of the lane.
template <std::size_t n>
void laneScale(Canvas& canvas, const Lane& lane, const Tick (&ticks)[n], double low, double high) {
    canvas.rectangle(kLeft, lane.top, kPlotColumns, kLaneHeight, kLane);
    for (const Tick& tick : ticks) {
        const double y = lane.y(tick.value, low, high);
        canvas.line(kLeft, sharp(y), kLeft + kPlotColumns, sharp(y), kGrid, 1.0, !tick.strong);
        if (*tick.label == 0)
            continue;
        canvas.line(kLeft - 4, sharp(y), kLeft, sharp(y), kDimText, 1.0);
        const double width = canvas.textWidth(tick.label, kScaleSize);
        // Lowering the baseline by about a third of the font size centres the text on its line;
        // the clamp keeps the outer labels within the lane. With top 66 the uppermost wave tick is
        // at 69, and its baseline moves from 72.78 to 73.875; the lowest is at 147 and moves from
        // 150.78 to 150.
        const double baseline = std::clamp(y + kScaleSize * 0.36, lane.top + kScaleSize * 0.75, double(lane.bottom()));
        // Right-aligned, so that the labels end 7 pixels before the lane, clear of the 4-pixel
        // tick mark.
        canvas.text(kLeft - 7 - width, baseline, tick.label, kDimText, kScaleSize);
    }
}

// Seconds between time-axis ticks: about ten ticks over the plot.
double tickStep(double seconds) {
    // Takes the smallest step that divides the span into at most 12 parts: 60 seconds get a step
    // of 5, 61 seconds a step of 10.
    for (double step : {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0})
        if (seconds / step <= 12.0)
            return step;
    // Reached for spans over two hours (7200 / 600 is still 12); from here on the number of ticks
    // grows with the span.
    return 1200.0;
}

// Turns times into x positions for both the grid lines and the axis, so that the two line up.
struct TimeScale {
    double secondsPerColumn;
    double step;
    // x of every tick, and its time.
    template <typename F>
    void forEachTick(F f) const {
        const double span = secondsPerColumn * kPlotColumns;
        // Times are multiplied out instead of summed up, so rounding errors do not build up. The
        // small allowance keeps a tick that falls exactly on the end of the span.
        for (int k = 0; k * step <= span + 1e-9; ++k) {
            const double x = kLeft + k * step / secondsPerColumn;
            if (x > kLeft + kPlotColumns)
                break;
            // Moved to the middle of a pixel so that the 1-pixel line stays sharp.
            f(std::floor(x) + 0.5, k * step);
        }
    }
};

void timeGrid(Canvas& canvas, const Lane& lane, const TimeScale& time) {
    time.forEachTick([&](double x, double) { canvas.line(x, lane.top, x, lane.bottom(), kGrid, 1.0, true); });
}

void timeAxis(Canvas& canvas, int top, const TimeScale& time) {
    // Just enough decimals to tell neighbouring ticks apart: a step of 5 gives "10 s", 0.5 gives
    // "1.5 s" and 0.02 gives "0.04 s".
    const int decimals = time.step >= 1.0 ? 0 : time.step >= 0.1 ? 1 : 2;
    time.forEachTick([&](double x, double seconds) {
        canvas.line(x, top, x, top + 5, kDimText, 1.0);
        char label[32];
        std::snprintf(label, sizeof label, "%.*f s", decimals, seconds);
        const double width = canvas.textWidth(label, kLabelSize);
        // Centred under its tick, except near the right end, where the label is pushed left to
        // finish at the plot's edge.
        canvas.text(std::min(x - width / 2, double(kLeft + kPlotColumns) - width), top + 19, label, kText, kLabelSize);
    });
    const std::string title = "time in seconds";
    canvas.text(kLeft + kPlotColumns - canvas.textWidth(title, kScaleSize), top + 35, title, kDimText, kScaleSize);
}

// The columns [first, last) that hold data, run by run.
template <typename Has, typename Run>
void forEachRun(std::size_t count, Has has, Run run) {
    std::size_t k = 0;
    while (k < count) {
        if (!has(k)) {
            ++k;
            continue;
        }
        // has(k) holds here, so end moves at least one past k and a run is never empty; the
        // callers read column end - 1 without checking. Data in columns 1, 2 and 4 gives the runs
        // [1, 3) and [4, 5).
        std::size_t end = k;
        while (end < count && has(end))
            ++end;
        run(k, end);
        k = end;
    }
}

// The band between each column's lowest and highest sample, at least a
// pixel thick, so that silence still shows as a line.
void waveform(Canvas& canvas, const Lane& lane, const std::vector<PlotTrace::Column>& columns, bool output) {
    cairo_t* cr = canvas.context();
    auto has = [&](std::size_t k) { return output ? columns[k].hasOutput : columns[k].hasInput; };
    auto edges = [&](std::size_t k) {
        const PlotTrace::Column& c = columns[k];
        // y grows downwards, so the highest sample gives the upper edge.
        double top = lane.y(output ? c.outMax : c.inMax, -1.0, 1.0);
        double bottom = lane.y(output ? c.outMin : c.inMin, -1.0, 1.0);
        const double middle = (top + bottom) / 2;
        // Widens a thin band to 1.2 pixels around its middle: silence in a lane with top 66 runs
        // from 107.4 to 108.6.
        return std::pair{std::min(top, middle - 0.6), std::max(bottom, middle + 0.6)};
    };
    // Each run becomes a closed outline, along the upper edge to the right and back along the
    // lower one. The half column added at both ends gives a run of a single column a full pixel of
    // width. The outlines collect in one path, which is filled once after the last run.
    forEachRun(columns.size(), has, [&](std::size_t first, std::size_t end) {
        cairo_move_to(cr, columnX(first) - 0.5, edges(first).first);
        for (std::size_t k = first; k < end; ++k)
            cairo_line_to(cr, columnX(k), edges(k).first);
        cairo_line_to(cr, columnX(end - 1) + 0.5, edges(end - 1).first);
        cairo_line_to(cr, columnX(end - 1) + 0.5, edges(end - 1).second);
        // Counts down from end - 1 to first; testing before the decrement lets the unsigned index
        // stop correctly even when first is 0.
        for (std::size_t k = end; k-- > first;)
            cairo_line_to(cr, columnX(k), edges(k).second);
        cairo_line_to(cr, columnX(first) - 0.5, edges(first).second);
        cairo_close_path(cr);
    });
    canvas.colour(output ? kOutput : kInput);
    cairo_fill(cr);
}

// The trigger level as an area over the lane's floor, its edge drawn
// brighter, and the threshold across it.
void triggerLane(Canvas& canvas, const Lane& lane, const PlotTrack& track) {
    cairo_t* cr = canvas.context();
    const auto& columns = track.trace.columns();
    auto level = [&](std::size_t k) {
        const float trigger = columns[k].trigger;
        // Zero has no finite level in decibels, so it is put on the floor; quieter levels than the
        // floor are clamped there by lane.y.
        return lane.y(trigger > 0.0f ? toDbfs(trigger) : kTriggerFloorDb, kTriggerFloorDb, 0.0);
    };
    auto has = [&](std::size_t k) { return columns[k].hasInput; };
    // Continues from the current point, which the caller must set: on the floor for the area, on
    // the edge itself for the line.
    auto edge = [&](std::size_t first, std::size_t end) {
        cairo_line_to(cr, columnX(first) - 0.5, level(first));
        for (std::size_t k = first; k < end; ++k)
            cairo_line_to(cr, columnX(k), level(k));
        cairo_line_to(cr, columnX(end - 1) + 0.5, level(end - 1));
    };
    forEachRun(columns.size(), has, [&](std::size_t first, std::size_t end) {
        cairo_move_to(cr, columnX(first) - 0.5, lane.bottom());
        edge(first, end);
        cairo_line_to(cr, columnX(end - 1) + 0.5, lane.bottom());
        cairo_close_path(cr);
    });
    canvas.colour(kTrigger, 0.62);
    cairo_fill(cr);
    // cairo_fill has used up the path, so the edge is built a second time, now without the sides
    // and the floor, which should not be stroked.
    forEachRun(columns.size(), has, [&](std::size_t first, std::size_t end) {
        cairo_move_to(cr, columnX(first) - 0.5, level(first));
        edge(first, end);
    });
    canvas.colour(kTrigger);
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);

    // A threshold outside the scale is drawn at the nearer end of it.
    const double y = lane.y(track.thresholdDbfs, kTriggerFloorDb, 0.0);
    canvas.line(kLeft, y, kLeft + kPlotColumns, y, kThreshold, 1.6);
    // The label at the line's right end, above it unless that would cover
    // the lane's own label or leave the lane.
    const double width = canvas.textWidth(track.thresholdLabel, kLabelSize) + 10;
    const double plateHeight = kLabelSize + 6;
    const double above = y - plateHeight - 2;
    // The label goes above the line when it stays 22 pixels or more below the lane's top, which
    // holds for thresholds of -36 dB and lower. At -20 dB the line is about 24.7 pixels down,
    // leaving too little room, and the label goes 3 pixels below it.
    const double at = above >= lane.top + plateHeight + 4 ? above : std::min(y + 3, lane.bottom() - plateHeight);
    canvas.plate(kLeft + kPlotColumns - width - 4, at, track.thresholdLabel, kThreshold, kLabelSize);
}

// The estimated gain as a line, broken where the input is (nearly) silent:
// such columns say nothing about the gain.
void gainLane(Canvas& canvas, const Lane& lane, const std::vector<PlotTrace::Column>& columns) {
    cairo_t* cr = canvas.context();
    // The lower limit on inSum also keeps the division below from dividing by zero.
    auto has = [&](std::size_t k) { return columns[k].hasOutput && columns[k].inSum > 1e-9; };
    // A ratio of sums lets loud frames count for more than quiet ones: outSum 3 against inSum 4
    // gives a gain of 0.75. Ratios above 1 are drawn as 1.
    auto gain = [&](std::size_t k) { return lane.y(std::min(1.0, columns[k].outSum / columns[k].inSum), 0.0, 1.0); };
    forEachRun(columns.size(), has, [&](std::size_t first, std::size_t end) {
        // Starting and ending half a column outside gives a run of one column a visible length.
        cairo_move_to(cr, columnX(first) - 0.5, gain(first));
        for (std::size_t k = first; k < end; ++k)
            cairo_line_to(cr, columnX(k), gain(k));
        cairo_line_to(cr, columnX(end - 1) + 0.5, gain(end - 1));
    });
    canvas.colour(kGain);
    cairo_set_line_width(cr, 1.7);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// What each colour stands for, in one row above the tracks.
void legend(Canvas& canvas, int top) {
    struct Entry {
        const char* name;
        Colour colour;
        bool area;  // a filled swatch, else a line
    };
    const Entry entries[] = {{"input", kInput, true},
                             {"trigger level", kTrigger, true},
                             {"threshold", kThreshold, false},
                             {"output", kOutput, true},
                             {"gain, estimated", kGain, false}};
    double x = kLeft;
    const double middle = top + kLegendHeight / 2.0 - 2;
    for (const Entry& e : entries) {
        if (e.area)
            canvas.rectangle(x, middle - 5, 18, 10, e.colour);
        else
            canvas.line(x, middle, x + 18, middle, e.colour, 2.0);
        x += 24;
        // text() returns the width it used, so an entry starts 22 pixels after the end of the
        // previous name, whatever the font.
        x += canvas.text(x, middle + kLabelSize * 0.36, e.name, kText, kLabelSize) + 22;
    }
}

// cairo_clip can only narrow the current clip, so this belongs between cairo_save and
// cairo_restore; otherwise later lanes would be cut away.
void clipTo(Canvas& canvas, const Lane& lane) {
    cairo_rectangle(canvas.context(), kLeft, lane.top, kPlotColumns, kLaneHeight);
    cairo_clip(canvas.context());
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

// frames must be at least 1, since at() divides by it; plotFramesPerColumn guarantees that.
PlotTrace::PlotTrace(long long frames, int columns) : framesPerColumn(frames), data(std::size_t(columns)) {}

// With 480 frames per column, frame 959 belongs to column 1 and frame 960 to column 2. Frames past
// the last column give null, and the callers skip them.
PlotTrace::Column* PlotTrace::at(long long frame) {
    long long index = frame / framesPerColumn;
    return index >= 0 && index < (long long)data.size() ? &data[std::size_t(index)] : nullptr;
}

void PlotTrace::addInput(long long firstFrame, const float* left, const float* right, const float* triggerLeft,
                         const float* triggerRight, int n) {
    for (int i = 0; i < n; ++i) {
        Column* c = at(firstFrame + i);
        if (c == nullptr)
            continue;
        const float lo = std::min(left[i], right[i]);
        const float hi = std::max(left[i], right[i]);
        // The first frame of a column replaces the initial zeros; otherwise a column with samples
        // from 0.2 to 0.5 would seem to reach down to 0. Later frames widen the range, so a column
        // may be filled by several blocks.
        c->inMin = c->hasInput ? std::min(c->inMin, lo) : lo;
        c->inMax = c->hasInput ? std::max(c->inMax, hi) : hi;
        c->trigger = std::max(c->trigger, louder(triggerLeft[i], triggerRight[i]));
        c->hasInput = true;
    }
}

void PlotTrace::addOutput(long long firstFrame, const float* left, const float* right, const float* inLeft,
                          const float* inRight, int n) {
    for (int i = 0; i < n; ++i) {
        Column* c = at(firstFrame + i);
        if (c == nullptr)
            continue;
        const float lo = std::min(left[i], right[i]);
        const float hi = std::max(left[i], right[i]);
        c->outMin = c->hasOutput ? std::min(c->outMin, lo) : lo;
        c->outMax = c->hasOutput ? std::max(c->outMax, hi) : hi;
        c->outSum += louder(left[i], right[i]);
        // The input is summed here and not in addInput, so that both sums cover exactly the same
        // frames and their ratio is a gain.
        c->inSum += louder(inLeft[i], inRight[i]);
        c->hasOutput = true;
    }
}

// Rounds up so that the longest file fits into the columns: 1100 frames give 1 per column, 1101
// give 2. An empty run still gives 1, which keeps the divisor valid.
long long plotFramesPerColumn(long long frames) { return std::max(1LL, (frames + kPlotColumns - 1) / kPlotColumns); }

void writePlot(const std::string& path, const std::string& name, const PlotFont& font,
               const std::vector<PlotTrack>& tracks, long long framesPerColumn, int sampleRate) {
    // cairo reports failure through an object in an error state, not a null pointer. A surface
    // that could not be created puts the context in error too, so the status check at the end
    // covers it.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width(), height(int(tracks.size()))));
    std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    Canvas canvas(context.get(), font);
    canvas.rectangle(0, 0, width(), height(int(tracks.size())), kBackground);
    legend(canvas, kTop);
    // For 480 frames per column at 48000 Hz, a column lasts 0.01 s, the plot spans 11 s and the
    // ticks are 1 s apart.
    const double secondsPerColumn = double(framesPerColumn) / sampleRate;
    const TimeScale time{secondsPerColumn, tickStep(secondsPerColumn * kPlotColumns)};
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const PlotTrack& track = tracks[k];
        const Lane input{laneTop(int(k), LaneRow::input)};
        const Lane trigger{laneTop(int(k), LaneRow::trigger)};
        const Lane output{laneTop(int(k), LaneRow::output)};
        const Lane gain{laneTop(int(k), LaneRow::gain)};
        canvas.text(kLeft, input.top - kTitleHeight + 19, track.title, kText, kTitleSize, true);
        laneScale(canvas, input, kWaveTicks, -1.0, 1.0);
        laneScale(canvas, trigger, kTriggerTicks, kTriggerFloorDb, 0.0);
        laneScale(canvas, output, kWaveTicks, -1.0, 1.0);
        laneScale(canvas, gain, kGainTicks, 0.0, 1.0);
        const auto& columns = track.trace.columns();
        // Each lane's content over its time grid, clipped to the lane.
        auto inLane = [&](const Lane& lane, auto draw) {
            // Saving and restoring undoes the clip, and with it the line width, join and cap that
            // the lane's drawing sets.
            cairo_save(canvas.context());
            clipTo(canvas, lane);
            timeGrid(canvas, lane, time);
            draw();
            cairo_restore(canvas.context());
        };
        inLane(input, [&] { waveform(canvas, input, columns, false); });
        inLane(trigger, [&] { triggerLane(canvas, trigger, track); });
        inLane(output, [&] { waveform(canvas, output, columns, true); });
        inLane(gain, [&] { gainLane(canvas, gain, columns); });
        // The names come after the traces and outside the clip, so that nothing is drawn over
        // them.
        canvas.plate(kLeft + 3, input.top + 3, "input", kInput, kLabelSize);
        canvas.plate(kLeft + 3, trigger.top + 3, track.triggerLabel, kTrigger, kLabelSize);
        canvas.plate(kLeft + 3, output.top + 3, track.outputLabel, kOutput, kLabelSize);
        canvas.plate(kLeft + 3, gain.top + 3, "gain, estimated: sum |out| / sum |in| per column", kGain, kLabelSize);
    }
    // One axis serves all tracks, placed under the last track's gain lane.
    timeAxis(canvas, laneTop(int(tracks.size()) - 1, LaneRow::gain) + kLaneHeight + 2, time);
    // A failed drawing step leaves the context in error and draws nothing
    // after it: better no picture than a half-drawn one.
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        throw RenderError("cannot draw " + name + ": " + cairo_status_to_string(cairo_status(context.get())));
    writePng(surface.get(), path, name);
}
