// The queued overlay lines, their layout on screen, the frame-rate line and the end of the
// frame: drawn with the bitmap font lists in a pixel projection whose origin is the top-left
// corner, then flushed and swapped.
#include <algorithm>
#include <limits>
#include <utility>

#include <GL/gl.h>
#include <GL/glext.h>

#include "overlay/Overlay.h"
#include "platform/Platform.h"
#include "window/FrameClock.h"
#include "window/RenderContext.h"
#include "window/Window.h"

namespace {

// The overlay's whole state with its start values: the names of the header refer into it,
// and ResetOverlayState puts it back as the program starts.
struct OverlayState {
    std::vector<TextLine> logLines;
    std::vector<TextLine> hudLines;
    float textColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool showFps = false;
    FrameEndHook beforeFinishFrame = nullptr;
};
OverlayState overlayState;

}  // namespace

std::vector<TextLine>& LogLines = overlayState.logLines;
std::vector<TextLine>& HudLines = overlayState.hudLines;
float (&TextColor)[4] = overlayState.textColor;
bool& ShowFps = overlayState.showFps;
FrameEndHook& BeforeFinishFrame = overlayState.beforeFinishFrame;

void ResetOverlayState() { overlayState = {}; }

namespace {

const float FrameRateColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};

TextLine MakeLine(const char* format, va_list args) FUR_PRINTF(1, 0);

TextLine MakeLine(const char* format, va_list args)
{
    TextLine line;
    line.text = FormatText(format, args);
    std::copy(TextColor, TextColor + 4, line.color);
    return line;
}

OverlayStep ColorStep(const float color[4])
{
    OverlayStep step{};
    step.kind = OverlayStep::Color;
    std::copy(color, color + 4, step.color);
    return step;
}

// Screen line `line` has its baseline line × lineHeight pixels below the top edge. The product
// is taken in 64 bits: a long cut text at a tiny width makes many screen lines.
OverlayStep LineStartStep(long long line, int lineHeight)
{
    OverlayStep step{};
    step.kind = OverlayStep::RasterPos;
    step.x = 0.0f;
    step.y = float(line * lineHeight);
    return step;
}

OverlayStep GlyphStep(unsigned char ch)
{
    OverlayStep step{};
    step.kind = OverlayStep::Glyph;
    step.ch = ch;
    return step;
}

template <typename Emit>
void ForEachLayoutStep(const std::vector<TextLine>& lines, int clientWidth, int lineHeight,
                       int charWidth, Emit&& emit)
{
    long long line = 1;
    for (const TextLine& textLine : lines) {
        emit(ColorStep(textLine.color));
        emit(LineStartStep(line, lineHeight));
        // The pen counter only ever grows by one advance past clientWidth before it restarts,
        // so it stays small; every byte is visited once whatever the width.
        long long x = 0;
        for (const char byte : textLine.text) {
            const unsigned char ch = static_cast<unsigned char>(byte);
            if (ch == '\n') {
                line += 1;
                x = 0;
                emit(LineStartStep(line, lineHeight));
                continue;
            }
            x += charWidth;
            if (x > clientWidth) {
                line += 1;
                x = 0;
                emit(LineStartStep(line, lineHeight));
            }
            emit(GlyphStep(ch));
        }
        line += 1;
    }
}

}  // namespace

void HudPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HudLines.push_back(MakeLine(format, args));
    va_end(args);
}

void LogPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogLines.push_back(MakeLine(format, args));
    va_end(args);
}

void LogReplace(std::size_t index, const char* format, ...)
{
    if (index >= LogLines.size())
        return;
    va_list args;
    va_start(args, format);
    LogLines[index].text = FormatText(format, args);
    va_end(args);
}

void SetShowFps(bool show) { ShowFps = show; }

std::vector<OverlayStep> LayoutText(const std::vector<TextLine>& lines, int clientWidth,
                                    int lineHeight, int charWidth)
{
    std::vector<OverlayStep> steps;
    ForEachLayoutStep(lines, clientWidth, lineHeight, charWidth,
                      [&steps](const OverlayStep& step) { steps.push_back(step); });
    return steps;
}

std::string FrameRateText(const float* history, int count)
{
    // The sum is kept in single precision, as the durations are stored.
    float average = 0.0f;
    if (history && count > 0) {
        float sum = 0.0f;
        for (int i = 0; i < count; ++i)
            sum += history[i];
        average = sum / float(count);
    }
    // 1 / 0 is the infinite rate; it is spelled out so no division by zero happens.
    const double rate =
        average != 0.0f ? 1.0 / double(average) : std::numeric_limits<double>::infinity();
    return FormatString("FPS: %f", rate);
}

void BeginOverlayDrawing()
{
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // A client area one pixel wide or high would give equal bounds, which OpenGL refuses with
    // an error every frame; nothing can be read there anyway, so the projection stays identity.
    if (ClientWidth != 1 && ClientHeight != 1)
        glOrtho(0, ClientWidth - 1, ClientHeight - 1, 0, 1, -1);

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void DrawOverlayStep(const OverlayStep& step)
{
    switch (step.kind) {
    case OverlayStep::Color:
        glColor4f(step.color[0], step.color[1], step.color[2], step.color[3]);
        break;
    case OverlayStep::RasterPos: glRasterPos2f(step.x, step.y); break;
    case OverlayStep::Glyph: glCallList(FontListBase + step.ch); break;
    }
}

void DrawFrameRateLine(const std::string& text)
{
    glColor4fv(FrameRateColor);
    glRasterPos2f(5.0f, float(ClientHeight - 6));
    glListBase(FontListBase);
    glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
}

void EndOverlayDrawing()
{
    glPopAttrib();
    glPopMatrix();  // the projection: the matrix mode is still GL_PROJECTION here
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Must run with the context current and the modelview matrix mode current, after the scene;
// it leaves the modelview mode current and every matrix and enable bit as it found them.
void FinishFrame()
{
    if (BeforeFinishFrame)
        BeforeFinishFrame();
    BeginOverlayDrawing();

    // The persistent lines first, then this frame's; this frame's are dropped now.
    std::vector<TextLine> lines;
    lines.reserve(LogLines.size() + HudLines.size());
    lines.insert(lines.end(), LogLines.begin(), LogLines.end());
    lines.insert(lines.end(), std::make_move_iterator(HudLines.begin()),
                 std::make_move_iterator(HudLines.end()));
    HudLines.clear();
    ForEachLayoutStep(lines, ClientWidth, FontMetrics.tmHeight, FontMetrics.tmAveCharWidth,
                      DrawOverlayStep);

    if (ShowFps) {
        // The history holds 0 to FrameHistorySize valid entries; a count outside that range
        // would read past the array.
        const int count = std::clamp(FrameTimeCount, 0, FrameHistorySize);
        DrawFrameRateLine(FrameRateText(FrameTimeHistory, count));
    }

    EndOverlayDrawing();
    glFlush();
    SwapBuffers(WindowDC);
}
