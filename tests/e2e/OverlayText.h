// Reading the demo's overlay text off a screenshot. The glyphs are the demo's own: the
// platform layer's font lists are drawn one by one in a hidden window of a short-lived child
// process and read back, so the templates are exactly the bitmaps the demo draws. Because the
// font has a fixed advance, a screen line is read cell by cell, each cell being the glyph
// whose bitmap it matches best.
#pragma once

#include <string>
#include <vector>

#include "tests/support/Picture.h"

struct OverlayFont {
    int height = 0;  // tmHeight: the overlay's line spacing
    int ascent = 0;
    int descent = 0;
    int advance = 0;  // tmAveCharWidth: every glyph's advance
    // Codes 32..126: advance x height ink cells, rows from the top of the cell (baseline - ascent).
    std::vector<std::vector<std::uint8_t>> glyphs;
};

// Renders the templates on the given X display; false with the reason on failure.
bool LoadOverlayFont(const std::string& displayName, OverlayFont* font, std::string* error);

enum class Ink { White, Black };

struct ReadText {
    std::string text;
    int x = 0;            // where the first cell starts
    int baseline = 0;     // row of the baseline, from the top
    long mismatches = 0;  // pixels of the read cells that differ from the glyphs chosen
};

// Reads one screen line. The first cell starts somewhere in [x0 - dx, x0 + dx] and the
// baseline is somewhere in [baseline - dy, baseline + dy]; the best-fitting place is taken.
ReadText ReadLineAt(const Picture& picture, const OverlayFont& font, int x0, int baseline, int dx,
                    int dy, Ink ink);

// The overlay's screen lines 1..count from the top (line L has its baseline L line heights
// below the top edge), each read from the left edge.
std::vector<std::string> ReadOverlay(const Picture& picture, const OverlayFont& font, int count);

// The frame-rate line at the bottom-left corner.
std::string ReadFrameRateLine(const Picture& picture, const OverlayFont& font);
