// Text over the finished picture, and the end of every frame: queued lines drawn with the
// bitmap font, the frame-rate line, the flush and the only buffer swap of the program.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct TextLine {
    std::string text;  // bytes; a line feed starts a new screen line
    float color[4];
};

// Written by LogPrint (appends) and LogReplace (replaces a line's text in place); read by
// FinishFrame.
extern std::vector<TextLine>& LogLines;
// Written by HudPrint, read and emptied by FinishFrame.
extern std::vector<TextLine>& HudLines;
// Read by HudPrint and LogPrint, copied into every new line; nothing writes it.
extern float (&TextColor)[4];
// Set by SetShowFps (the scene turns it on); read by FinishFrame.
extern bool& ShowFps;

#if defined(__GNUC__)
#define FUR_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define FUR_PRINTF(fmt, args)
#endif

// The format is program text; anything the user typed travels as a "%s" argument.
void HudPrint(const char* format, ...) FUR_PRINTF(1, 2);
void LogPrint(const char* format, ...) FUR_PRINTF(1, 2);
// Gives persistent line `index` of LogLines a new text, keeping its place and colour; an index
// past the end changes nothing.
void LogReplace(std::size_t index, const char* format, ...) FUR_PRINTF(2, 3);
void SetShowFps(bool show);
std::string FormatText(const char* format, va_list args) FUR_PRINTF(1, 0);
// FormatText with the arguments given directly.
std::string FormatString(const char* format, ...) FUR_PRINTF(1, 2);
void FinishFrame();

// Called first thing in FinishFrame when set, before any of its GL calls: the point where a
// frame's scene is drawn and its overlay not yet. Null in the demo; the benchmark sets it to
// time a frame up to the overlay and to read the picture back there.
using FrameEndHook = void (*)();
extern FrameEndHook& BeforeFinishFrame;

// Puts the overlay's five variables above back to their start values, as a fresh process has
// them.
void ResetOverlayState();

// ---- The pieces FinishFrame and FormatText are made of ------------------------------------

// The buffer sizes FormatText tries: a 160-byte stack buffer, then heap limits doubling from
// 320 until one reaches FormatLimitCap; the last limit tried is 1,310,720 characters.
constexpr std::size_t FormatFirstBufferSize = 160;
constexpr std::size_t FormatFirstHeapLimit = 320;
constexpr std::size_t FormatLimitCap = 1000000;

// FormatText's attempt loop with the formatting step handed in: step(buffer, size) writes at
// most size bytes including the terminating zero and returns the full length of the text, or
// a negative number when it cannot be formatted (the result is then empty).
using FormatStep = std::function<int(char* buffer, std::size_t size)>;
std::string FormatWithAttempts(const FormatStep& step);

// One call of the overlay's text drawing, in the order FinishFrame makes them: a colour, a
// raster position in the top-left pixel projection, or the display list of one glyph.
struct OverlayStep {
    enum Kind { Color, RasterPos, Glyph } kind;
    float color[4];    // Color
    float x, y;        // RasterPos
    unsigned char ch;  // Glyph: list FontListBase + ch
};

// Where every byte of the lines goes: each line starts on a new screen line (the first
// lineHeight pixels below the top), a line feed starts another, and a character whose advance
// passes clientWidth is drawn at the start of the next screen line.
std::vector<OverlayStep> LayoutText(const std::vector<TextLine>& lines, int clientWidth,
                                    int lineHeight, int charWidth);

// FinishFrame's drawing in its pieces, for whoever times them apart. BeginOverlayDrawing sets
// the top-left pixel projection and the text state (modelview mode current before, projection
// mode current after); DrawOverlayStep makes one step's call; DrawFrameRateLine draws the text
// at the bottom-left corner with glCallLists; EndOverlayDrawing restores what Begin changed.
void BeginOverlayDrawing();
void DrawOverlayStep(const OverlayStep& step);
void DrawFrameRateLine(const std::string& text);
void EndOverlayDrawing();

// "FPS: %f" of the rate averaged over the first `count` durations (seconds); an empty
// history gives the infinite rate.
std::string FrameRateText(const float* history, int count);
