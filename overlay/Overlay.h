// Text over the finished picture, and the end of every frame: queued lines drawn with the
// bitmap font, the frame-rate line, the flush and the only buffer swap of the program.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

struct TextLine {
    std::string text;  // bytes; a line feed starts a new screen line
    float color[4];
};

// Written by LogPrint (append only); read by FinishFrame.
extern std::vector<TextLine> LogLines;
// Written by HudPrint, emptied by FinishFrame.
extern std::vector<TextLine> HudLines;
// Copied into every new line; nothing changes it.
extern float TextColor[4];
// Set by SetShowFps (the scene turns it on); read by FinishFrame.
extern bool ShowFps;

#if defined(__GNUC__)
#define FUR_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define FUR_PRINTF(fmt, args)
#endif

// The format is program text; anything the user typed travels as a "%s" argument.
void HudPrint(const char* format, ...) FUR_PRINTF(1, 2);
void LogPrint(const char* format, ...) FUR_PRINTF(1, 2);
void SetShowFps(bool show);
std::string FormatText(const char* format, va_list args) FUR_PRINTF(1, 0);
void FinishFrame();
