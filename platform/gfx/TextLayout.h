// Line layout of the text calls, for backends that place glyphs themselves:
// lines end at '\n' (a '\r' before it is dropped) and, with word breaks, at
// the last space before the text would pass the width. The spaces at a break
// are dropped; a word wider than the line stays whole on a line of its own.
#pragma once

#include "platform/gfx/Gfx.h"

struct TextLine {
    const char* start;
    int length;
    int width;
};

// Calls onLine(const TextLine&) for each line in order; returns the count.
// advance(char) gives a character's advance in pixels.
template <class Advance, class OnLine>
int layoutText(const char* text, int maxWidth, bool wordBreak, bool singleLine, Advance advance, OnLine onLine) {
    auto widthOf = [&](const char* a, const char* b) {
        int sum = 0;
        for (const char* p = a; p < b; ++p)
            sum += advance(*p);
        return sum;
    };
    auto emit = [&](const char* a, const char* b) { onLine(TextLine{a, int(b - a), widthOf(a, b)}); };
    int lines = 0;
    const char* p = text;
    for (;;) {
        const char* end = p;
        while (*end != '\0' && (singleLine || *end != '\n'))
            ++end;
        const char* paraEnd = end > p && end[-1] == '\r' && !singleLine ? end - 1 : end;
        if (!wordBreak) {
            emit(p, paraEnd);
            ++lines;
        } else {
            const char* lineStart = p;
            do {
                // Take words while they fit; the first word always goes in.
                const char* lineEnd = lineStart;  // end of the last word taken
                const char* q = lineStart;
                while (q < paraEnd) {
                    const char* wordEnd = q;
                    while (wordEnd < paraEnd && *wordEnd == ' ')
                        ++wordEnd;
                    while (wordEnd < paraEnd && *wordEnd != ' ')
                        ++wordEnd;
                    if (lineEnd != lineStart && widthOf(lineStart, wordEnd) > maxWidth)
                        break;
                    lineEnd = wordEnd;
                    q = wordEnd;
                }
                emit(lineStart, lineEnd);
                ++lines;
                lineStart = lineEnd;
                while (lineStart < paraEnd && *lineStart == ' ')
                    ++lineStart;
            } while (lineStart < paraEnd);
        }
        if (*end == '\0')
            break;
        p = end + 1;
    }
    return lines;
}
