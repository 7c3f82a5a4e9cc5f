// The faces the plot writes its text in: a legible sans-serif, regular and
// bold, found through fontconfig and drawn by cairo's FreeType backend.
#pragma once

#include <cairo.h>

class PlotFont {
public:
    // Liberation Sans, else DejaVu Sans; throws, naming the packages that
    // bring them, when fontconfig knows neither.
    PlotFont();
    ~PlotFont();
    PlotFont(const PlotFont&) = delete;
    PlotFont& operator=(const PlotFont&) = delete;

    cairo_font_face_t* regular() const { return plain; }
    cairo_font_face_t* bold() const { return heavy; }

private:
    cairo_font_face_t* plain = nullptr;
    cairo_font_face_t* heavy = nullptr;
};
