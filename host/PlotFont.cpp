/*
 * Finds a regular and a bold face of one family for the plot's text. The constructor tries the
 * families in order and keeps the first complete pair or throws; findFace does the single lookups,
 * and the destructor gives both faces back.
 */
#include "host/PlotFont.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <string>
#include <strings.h>

#include "host/RenderError.h"

namespace {

constexpr const char* kFamilies[] = {"Liberation Sans", "DejaVu Sans"};

// The face fontconfig matches to family and weight, if it really is that
// family (fontconfig answers any request with its nearest font).
cairo_font_face_t* findFace(const char* family, int weight) {
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(wanted, FC_WEIGHT, weight);
    FcPatternAddInteger(wanted, FC_SLANT, FC_SLANT_ROMAN);
    // fontconfig expects both substitutions before a match: they apply the configured rules and
    // fill in what the pattern leaves open.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    if (match == nullptr)
        return nullptr;
    FcChar8* found = nullptr;
    FcChar8* file = nullptr;
    cairo_font_face_t* face = nullptr;
    // Both strings belong to match, so they must be used before it is destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(found), family) == 0)
        face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    // cairo signals failure with a face in an error state, which still has to be released.
    if (face != nullptr && cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        face = nullptr;
    }
    return face;
}

}  // namespace

PlotFont::PlotFont() {
    if (FcInit()) {
        for (const char* family : kFamilies) {
            plain = findFace(family, FC_WEIGHT_REGULAR);
            heavy = plain != nullptr ? findFace(family, FC_WEIGHT_BOLD) : nullptr;
            if (heavy != nullptr)
                return;
            // A family without a bold face is given up entirely, so weights of different families
            // are never mixed.
            if (plain != nullptr)
                cairo_font_face_destroy(plain);
            plain = nullptr;
        }
    }
    std::string families;
    for (const char* family : kFamilies)
        families += std::string(families.empty() ? "" : " nor ") + family;
    throw RenderError("--plot: no font for the plot's text: fontconfig finds neither " + families +
                      " (on Debian: apt-get install fonts-liberation)");
}

PlotFont::~PlotFont() {
    cairo_font_face_destroy(plain);
    cairo_font_face_destroy(heavy);
}
