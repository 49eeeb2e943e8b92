// Tests of FinishFrame in a real context with the application's font: what is drawn where is
// read back from OpenGL's feedback mode, which records every executed glBitmap with the raster
// position and colour it was drawn at, and the GL state is compared before and after.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/MainLoop.h"
#include "app/WindowProc.h"
#include "overlay/Overlay.h"
#include "tests/support/Feedback.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/RecordingFont.h"
#include "window/FrameClock.h"
#include "window/RenderContext.h"

namespace {

// One glBitmap as feedback recorded it, in the overlay's own pixel coordinates (origin at the
// top-left corner, y down). `code` is the glyph's byte where the recording font is installed.
struct DrawnGlyph {
    // The raster position in overlay pixels, so y is the baseline of the glyph and not its top
    // edge.
    float x;
    float y;
    float color[4];
    // Negative where no glyph list announced the bitmap; TextPerLine reports such a glyph as a
    // failure.
    int code;
};

// The recording font's glyphs advance the raster position by 8 pixels.
constexpr float RecordingAdvance = 8.0f;

// Runs FinishFrame against the real globals of the overlay, the frame clock and the window.
// DrawFrame turns one call into a list of glyphs, and the helpers below it group that list by
// screen line, as counts for the real font or as text for the recording font.
class FinishFrameTest : public RenderContextTest {
protected:
    void SetUp() override
    {
        RenderContextTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // looked for here before any further GL call is made.
        if (HasFatalFailure())
            return;
        // Tests overwrite tmAveCharWidth to steer the wrapping, so the metrics of the loaded font
        // are kept for TearDown to put back.
        savedMetrics = FontMetrics;
        ResetOverlayState();
        ResetFrameClock();
        // Empties the error queue, so that a later glGetError reports only what the test itself
        // caused.
        while (glGetError() != GL_NO_ERROR) {
        }
        // FinishFrame is expected to end with the modelview mode current, so the tests start in
        // that mode too.
        glMatrixMode(GL_MODELVIEW);
    }

    void TearDown() override
    {
        FontMetrics = savedMetrics;
        RenderContextTest::TearDown();
    }

    // Runs FinishFrame in feedback mode and returns the glyphs it drew, in order. Window
    // coordinates are turned back into overlay pixels through the viewport and the
    // projection glOrtho(0, ClientWidth - 1, ClientHeight - 1, 0, 1, -1).
    std::vector<DrawnGlyph> DrawFrame()
    {
        // Read from GL and not taken from ClientWidth, because tests change ClientWidth without
        // changing the viewport.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        const FeedbackCapture capture = CaptureFeedback(FinishFrame);
        EXPECT_FALSE(capture.overflow) << "the feedback buffer overflowed";
        // Any other primitive that FinishFrame drew, such as a line or a polygon, would raise the
        // token count above the sum of markers and bitmaps.
        EXPECT_EQ(capture.otherTokens, int(capture.markers.size() + capture.glyphs.size()))
            << "only glyph markers and bitmaps reach the feedback buffer";

        std::vector<DrawnGlyph> glyphs;
        for (const FeedbackGlyph& drawn : capture.glyphs) {
            DrawnGlyph glyph;
            // Undoes the viewport first and then the projection, whose right edge is ClientWidth -
            // 1. With 320 for both widths, overlay x = 5 is recorded at 5 · 320 / 319 = 5.016 and
            // comes back as 5.
            glyph.x =
                (drawn.at.x - float(viewport[0])) / float(viewport[2]) * float(ClientWidth - 1);
            // Window y grows upwards and overlay y downwards, hence the "1 -". With 240 for both
            // heights, overlay y = 16 is recorded at about 223.93 and comes back as 16.
            glyph.y = (1.0f - (drawn.at.y - float(viewport[1])) / float(viewport[3])) *
                      float(ClientHeight - 1);
            for (int k = 0; k < 4; ++k)
                glyph.color[k] = drawn.at.color[k];
            glyph.code = drawn.code;
            glyphs.push_back(glyph);
        }
        return glyphs;
    }

    // Screen line of a glyph of the queued lines: its baseline over the line height.
    int LineOf(const DrawnGlyph& glyph) const
    {
        const float line = glyph.y / float(FontMetrics.tmHeight);
        EXPECT_NEAR(line, std::round(line), 0.01f) << "a glyph between two screen lines";
        return int(std::lround(line));
    }

    // Glyphs per screen line, for the real font (no codes).
    std::map<int, int> CountsPerLine(const std::vector<DrawnGlyph>& glyphs) const
    {
        // A blank screen line gets no entry, so it shows as a gap in the keys.
        std::map<int, int> counts;
        for (const DrawnGlyph& glyph : glyphs)
            counts[LineOf(glyph)] += 1;
        return counts;
    }

    // Text per screen line, for the recording font.
    std::map<int, std::string> TextPerLine(const std::vector<DrawnGlyph>& glyphs) const
    {
        // Characters are appended in drawing order, so glyphs drawn in the wrong order give the
        // wrong text even if each one is on its right line.
        std::map<int, std::string> text;
        for (const DrawnGlyph& glyph : glyphs) {
            EXPECT_GE(glyph.code, 0) << "a bitmap that no glyph list announced";
            text[LineOf(glyph)].push_back(char(glyph.code));
        }
        return text;
    }

    TEXTMETRIC savedMetrics{};
};

TEST_F(FinishFrameTest, RealFontDrawsOneBitmapPerCharacterOnItsScreenLine)
{
    ASSERT_GT(FontMetrics.tmHeight, 0);
    // Five glyphs come out: 0 and 1 are "ab", 2 and 3 are "cd", and 4 is "x". That is why the loop
    // below takes 0, 2 and 4 as the starts of the screen lines.
    HudPrint("ab\ncd");
    HudPrint("x");
    const std::vector<DrawnGlyph> glyphs = DrawFrame();
    EXPECT_EQ(CountsPerLine(glyphs), (std::map<int, int>{{1, 2}, {2, 2}, {3, 1}}))
        << "a line feed makes two screen lines; the next line starts on the third";
    ASSERT_EQ(glyphs.size(), 5u);
    for (int first : {0, 2, 4})
        EXPECT_NEAR(glyphs[size_t(first)].x, 0.0f, 0.01f) << "screen lines start at the left edge";
    // Asks only for an advance of more than a pixel, since the width of a glyph depends on the
    // loaded font.
    EXPECT_GT(glyphs[1].x, glyphs[0].x + 1.0f) << "the glyph list advances the raster position";
    EXPECT_NEAR(glyphs[0].y, float(FontMetrics.tmHeight), 0.01f)
        << "the first baseline is one line height below the top edge";
    for (const DrawnGlyph& glyph : glyphs)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(glyph.color[k], 1.0f) << "queued lines are opaque white";
}

TEST_F(FinishFrameTest, RealFontWrapsThirtyCharactersTwelveThirteenFive)
{
    // Changes only the width the wrapping counts with; the glyph lists of the real font keep their
    // own advance.
    FontMetrics.tmAveCharWidth = 8;
    ClientWidth = 100;
    HudPrint("%s", "abcdefghijklmnopqrstuvwxyz0123");
    // The counts match one unwrapped row cut every 100 pixels. Character 12 ends at 96 and 13 at
    // 104, so the first line gets 12. Character 25 ends at exactly 200, which still fits, so the
    // second gets 13 and the last 5 remain.
    EXPECT_EQ(CountsPerLine(DrawFrame()), (std::map<int, int>{{1, 12}, {2, 13}, {3, 5}}));
}

TEST_F(FinishFrameTest, RealFontFrameRateLineAtTheBottomLeft)
{
    ShowFps = true;
    FrameTimeCount = 4;
    // The mean duration is 1.5 / 4 = 0.375 s, and 1 / 0.375 gives 2.666667 frames per second.
    const float durations[4] = {0.25f, 0.25f, 0.5f, 0.5f};
    std::copy(durations, durations + 4, FrameTimeHistory);
    const std::vector<DrawnGlyph> glyphs = DrawFrame();
    ASSERT_EQ(glyphs.size(), std::string("FPS: 2.666667").size()) << "one bitmap per character";
    EXPECT_NEAR(glyphs[0].x, 5.0f, 0.01f);
    for (const DrawnGlyph& glyph : glyphs)
        EXPECT_NEAR(glyph.y, float(ClientHeight - 6), 0.01f) << "all on one baseline, no wrapping";
}

TEST_F(FinishFrameTest, ScreenLinesAsDrawn)
{
    InstallRecordingFont(RecordingAdvance);
    struct Case {
        const char* what;
        // Each string goes into a HudPrint call of its own; a line feed inside one starts a
        // further screen line.
        std::vector<std::string> lines;
        int width;
        // Written to FontMetrics for the wrapping. The recording font's glyphs advance by
        // RecordingAdvance whatever this says.
        int charWidth;
        std::map<int, std::string> expected;
    };
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    const Case cases[] = {
        {"one line feed: two screen lines, then the third",
         {"ab\ncd", "x"},
         320,
         8,
         {{1, "ab"}, {2, "cd"}, {3, "x"}}},
        {"an empty line leaves a blank screen line", {"", "x"}, 320, 8, {{2, "x"}}},
        {"12/13/5 at width 100 and 8 px",
         {thirty},
         100,
         8,
         {{1, thirty.substr(0, 12)}, {2, thirty.substr(12, 13)}, {3, thirty.substr(25)}}},
        {"a glyph that ends exactly at the width still fits",
         {std::string(13, 'w')},
         96,
         8,
         {{1, std::string(12, 'w')}, {2, "w"}}},
        {"carriage return and tab are glyphs", {"a\rb\tc"}, 320, 8, {{1, "a\rb\tc"}}},
        {"typed conversions shown as typed", {"%s%n%x"}, 320, 8, {{1, "%s%n%x"}}},
    };
    for (const Case& c : cases) {
        FontMetrics.tmAveCharWidth = c.charWidth;
        ClientWidth = c.width;
        // The text goes in as an argument, not as the format. Used as the format, "%s%n%x" would
        // make HudPrint read arguments that were not passed.
        for (const std::string& line : c.lines)
            HudPrint("%s", line.c_str());
        // FinishFrame also drops the HudPrint lines, so the next case starts with an empty queue.
        const std::vector<DrawnGlyph> glyphs = DrawFrame();
        EXPECT_EQ(TextPerLine(glyphs), c.expected) << c.what;
        // Within a screen line the glyphs follow each other by the glyph's own advance.
        for (size_t i = 1; i < glyphs.size(); ++i) {
            // Neighbours on different screen lines are passed over, because x goes back to the
            // left edge there.
            if (LineOf(glyphs[i]) == LineOf(glyphs[i - 1])) {
                // The raster advance is in window pixels, while DrawFrame scales x to ClientWidth.
                // In a viewport 320 pixels wide with ClientWidth at 100, an advance of 8 is seen
                // as 8 · 99 / 320 = 2.475.
                EXPECT_NEAR(glyphs[i].x - glyphs[i - 1].x,
                            RecordingAdvance * float(ClientWidth - 1) / float(width), 0.01f)
                    << c.what << ", glyph " << i;
            }
        }
    }
}

TEST_F(FinishFrameTest, PersistentLinesStayAboveThisFramesLines)
{
    InstallRecordingFont(RecordingAdvance);
    LogPrint("log");
    HudPrint("hud");
    EXPECT_EQ(TextPerLine(DrawFrame()), (std::map<int, std::string>{{1, "log"}, {2, "hud"}}));
    EXPECT_TRUE(HudLines.empty()) << "this frame's lines are dropped";
    ASSERT_EQ(LogLines.size(), 1u) << "the persistent lines stay";

    EXPECT_EQ(TextPerLine(DrawFrame()), (std::map<int, std::string>{{1, "log"}}))
        << "the HudPrint line is drawn once, the LogPrint line again";

    // Queued in the opposite order to the first frame, so the order of the calls cannot be what
    // puts the persistent line on top.
    HudPrint("next");
    LogPrint("later");
    EXPECT_EQ(TextPerLine(DrawFrame()),
              (std::map<int, std::string>{{1, "log"}, {2, "later"}, {3, "next"}}))
        << "a LogPrint after a HudPrint still goes above it";
}

TEST_F(FinishFrameTest, FrameRateTextAsDrawn)
{
    InstallRecordingFont(RecordingAdvance);
    struct Case {
        // How many entries of the history are valid. All five durations are copied in every case,
        // so those past the count hold real values that must be left out: the 9.0 would change the
        // first rate to 5 / 10.5, about 0.476. With a count of 0 the text is "inf" although the
        // array is not empty.
        int count;
        float durations[5];
        const char* text;
    };
    const Case cases[] = {
        {4, {0.25f, 0.25f, 0.5f, 0.5f, 9.0f}, "FPS: 2.666667"},
        {0, {0.25f, 0.5f, 0, 0, 0}, "FPS: inf"},
    };
    for (const Case& c : cases) {
        ShowFps = true;
        FrameTimeCount = c.count;
        std::copy(c.durations, c.durations + 5, FrameTimeHistory);
        HudPrint("a\nb");  // queued lines do not move the frame-rate line
        std::string bottom;
        float firstX = -1.0f;
        for (const DrawnGlyph& glyph : DrawFrame()) {
            // Keeps only glyphs on the frame-rate baseline, which drops the "a" and "b" of the
            // queued lines.
            if (std::fabs(glyph.y - float(ClientHeight - 6)) > 0.01f)
                continue;
            if (bottom.empty())
                firstX = glyph.x;
            bottom.push_back(char(glyph.code));
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(glyph.color[k], 1.0f) << "the frame-rate line is opaque white";
        }
        EXPECT_EQ(bottom, c.text) << "history of " << c.count;
        EXPECT_NEAR(firstX, 5.0f, 0.01f) << "the line starts 5 pixels from the left edge";
        GLint listBase = 0;
        glGetIntegerv(GL_LIST_BASE, &listBase);
        EXPECT_EQ(unsigned(listBase), FontListBase) << "the list base stays set";
    }

    ShowFps = false;
    HudPrint("a");
    EXPECT_EQ(DrawFrame().size(), 1u) << "no frame-rate line while ShowFps is off";
}

TEST_F(FinishFrameTest, EachLineIsDrawnInItsOwnColourWithLightingOff)
{
    // With lighting left on, the raster colour would come from the lights, not from glColor.
    glEnable(GL_LIGHTING);
    // Pushed into the queue directly, because HudPrint produces opaque white lines.
    HudLines.push_back(TextLine{"r", {1.0f, 0.0f, 0.0f, 1.0f}});
    HudLines.push_back(TextLine{"g", {0.0f, 1.0f, 0.0f, 0.5f}});
    ShowFps = true;
    const std::vector<DrawnGlyph> glyphs = DrawFrame();
    // The clock was reset in SetUp, so no frame is recorded and the rate reads "inf". That makes 2
    // + 8 = 10 glyphs.
    ASSERT_EQ(glyphs.size(), 2u + std::string("FPS: inf").size());
    const float expected[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {1, 1, 1, 1}};
    // Glyph 0 is the red line, glyph 1 the green one, and every glyph from 2 on belongs to the
    // white frame-rate line.
    for (size_t i = 0; i < glyphs.size(); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(glyphs[i].color[k], expected[i < 2 ? i : 2][k], 1e-6f)
                << "glyph " << i << ", component " << k;
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "lighting is back on afterwards";
}

// The state FinishFrame must hand back unchanged.
struct GlState {
    GLint matrixMode;
    // Stack depths show an unbalanced push or pop even when the matrix on top looks right.
    GLint modelviewDepth, projectionDepth;
    GLfloat modelview[16], projection[16];
    GLfloat color[4];
    // One entry per element of TrackedCaps, in the same order; ExpectSameState relies on the
    // shared index to name the capability.
    std::vector<GLboolean> enabled;
};

const GLenum TrackedCaps[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP,
                              GL_LIGHTING,   GL_DEPTH_TEST, GL_BLEND,      GL_ALPHA_TEST,
                              GL_FOG,        GL_CULL_FACE};

GlState ReadState()
{
    GlState s;
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
    glGetFloatv(GL_CURRENT_COLOR, s.color);
    for (GLenum cap : TrackedCaps)
        s.enabled.push_back(glIsEnabled(cap));
    return s;
}

void ExpectSameState(const GlState& before, const GlState& after, const std::string& what)
{
    // Compared with GL_MODELVIEW and not with the earlier mode, so a caller that starts in another
    // mode cannot use this check.
    EXPECT_EQ(after.matrixMode, GL_MODELVIEW) << what << ": the modelview mode is current again";
    EXPECT_EQ(after.modelviewDepth, before.modelviewDepth) << what;
    EXPECT_EQ(after.projectionDepth, before.projectionDepth) << what;
    // Equality without a tolerance suits matrices that are saved and restored. Undoing them by
    // inverse operations would leave rounding differences.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(after.modelview[k], before.modelview[k]) << what << ": modelview " << k;
        EXPECT_EQ(after.projection[k], before.projection[k]) << what << ": projection " << k;
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(after.color[k], before.color[k]) << what << ": current colour " << k;
    for (size_t i = 0; i < before.enabled.size(); ++i)
        EXPECT_EQ(after.enabled[i], before.enabled[i])
            << what << ": capability 0x" << std::hex << TrackedCaps[i];
}

TEST_F(FinishFrameTest, MatricesModeColourAndCapabilitiesAreRestored)
{
    // Both settings are needed: code that simply switched everything off at the end would pass the
    // second round, and code that switched everything on would pass the first.
    for (bool on : {true, false}) {
        for (GLenum cap : TrackedCaps)
            on ? glEnable(cap) : glDisable(cap);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The matrices and the colour below are far from the defaults, so a reset to identity or
        // white could not pass for a restore.
        glFrustum(-0.1, 0.1, -0.075, 0.075, 0.1, 250);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1, 2, -3);
        glRotatef(30, 0, 1, 0);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        // Stops here if the preparation itself raised an error, so that it is not blamed on
        // FinishFrame.
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        const GlState before = ReadState();
        LogPrint("persistent");
        HudPrint("one\ntwo");
        ShowFps = true;
        // Called directly and not through DrawFrame, so the state is compared after ordinary
        // rendering and not after a feedback pass.
        FinishFrame();
        const std::string what = on ? "capabilities on" : "capabilities off";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << what;
        ExpectSameState(before, ReadState(), what);
    }
}

TEST_F(FinishFrameTest, TinyAndEmptyClientAreasDoNotFault)
{
    struct Case {
        int width, height, charWidth;
    };
    // Covers an empty area, one side at zero, sides of one pixel, and a zero character width,
    // where a division by the width or the advance has nothing to divide by.
    const Case cases[] = {
        {0, 0, 8}, {0, 240, 8}, {320, 0, 8}, {1, 1, 8}, {1, 240, 8}, {320, 240, 0}, {0, 0, 0},
    };
    // Long enough to wrap many times: at a width of 320 and 8 pixels per character it takes 20000
    // · 8 / 320 = 500 screen lines.
    const std::string longText(20000, 'w');
    for (const Case& c : cases) {
        ClientWidth = c.width;
        ClientHeight = c.height;
        FontMetrics.tmAveCharWidth = c.charWidth;
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) +
                                 ", advance " + std::to_string(c.charWidth);
        const GlState before = ReadState();
        LogPrint("%s", "kept");
        HudPrint("%s", longText.c_str());
        ShowFps = true;
        FinishFrame();
        // Even a one-pixel side, where the projection's bounds would be equal, raises no error.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << what;
        ExpectSameState(before, ReadState(), what);
        // The lines of the frame must be dropped even when there is no area to show them in;
        // otherwise they would pile up from frame to frame.
        EXPECT_TRUE(HudLines.empty()) << what;
    }
}

// Pixels: FinishFrame run with no device context to swap (the swap of a null context does
// nothing), so what it drew is still in the back buffer and can be read back.
class FinishFramePixelTest : public FinishFrameTest {
protected:
    void FinishFrameWithoutSwap()
    {
        // WindowDC is a global, so it is null only for the length of this one call.
        HDC saved = WindowDC;
        WindowDC = nullptr;
        FinishFrame();
        WindowDC = saved;
    }

    void ReadBack()
    {
        // Three bytes per pixel in rows without padding, the layout LitIn counts on.
        pixels.assign(size_t(width) * size_t(height) * 3, 0);
        glReadBuffer(GL_BACK);
        // With GL's default alignment of 4, each row would be padded to a multiple of four bytes.
        // A width of 101 needs 303 bytes but would take 304, which would shift every later row and
        // overrun the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }

    // Bright pixels in the rectangle [x0, x1) x [y0, y1) of overlay coordinates (y down).
    int LitIn(int x0, int x1, int y0, int y1) const
    {
        int lit = 0;
        // The rectangle is clipped to the window, so callers may pass bounds outside it, such as a
        // negative top. A rectangle that lies wholly outside counts 0.
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                // glReadPixels delivers the bottom row first, so overlay row 0 is found at buffer
                // row height - 1.
                const unsigned char* p =
                    &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3];
                // All three components must be bright, which counts white text and leaves out
                // black or strongly coloured pixels.
                lit += (p[0] > 128 && p[1] > 128 && p[2] > 128) ? 1 : 0;
            }
        return lit;
    }

    std::vector<unsigned char> pixels;
};

TEST_F(FinishFramePixelTest, TextLandsOnItsLineDespiteTheScenesState)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // State a scene could leave behind, each enough to hide the text if it stayed on.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO);
    // Bitmaps are textured like other fragments, and the default texture environment multiplies,
    // so this single black texel would turn white text black.
    const GLubyte black[4] = {0, 0, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    glEnable(GL_TEXTURE_2D);

    const int h = FontMetrics.tmHeight;
    const int advance = FontMetrics.tmAveCharWidth;
    ASSERT_GT(h, 0);
    HudPrint("MMMM");
    ShowFps = true;
    FinishFrameWithoutSwap();
    ReadBack();
    glDeleteTextures(1, &texture);

    // Line 1 has its baseline at y = h; the glyphs stand on it and may reach below it.
    const int lineTop = h - FontMetrics.tmAscent - 2;
    const int lineBottom = h + FontMetrics.tmDescent + 2;
    // The limit of 20 asks for real glyph shapes and not just a few stray bright pixels.
    EXPECT_GT(LitIn(0, 4 * advance + 2, lineTop, lineBottom), 20) << "the queued line is drawn";
    const int fpsBaseline = ClientHeight - 6;
    const int fpsTop = fpsBaseline - FontMetrics.tmAscent - 2;
    EXPECT_GT(LitIn(4, width, fpsTop, height), 20) << "the frame-rate line is drawn";
    // Only columns 0 to 3 have to be dark, which leaves one pixel of slack before x = 5.
    EXPECT_EQ(LitIn(0, 4, fpsTop, height), 0) << "the frame-rate line starts at x = 5";
    EXPECT_EQ(LitIn(4 * advance + 2, width, 0, fpsTop), 0) << "nothing right of the queued line";
    EXPECT_EQ(LitIn(0, width, lineBottom, fpsTop), 0) << "nothing between the two lines";
    EXPECT_EQ(LitIn(0, width, 0, lineTop), 0) << "nothing above the first line";
}

}  // namespace

// FinishFrame is the pieces the benchmark times apart, in their order: the same lines laid
// out, drawn step by step and with the frame-rate line between Begin and End give the same
// picture.
TEST_F(FinishFramePixelTest, ThePiecesDrawWhatFinishFrameDraws)
{
    SetShowFps(true);
    // A single recorded frame of 0.02 s gives a rate of about 50, so the line shows a finite
    // number.
    RecordFrameTime(0.02f);
    LogPrint("a persistent line");
    HudPrint("a line of this frame, long enough to wrap at the right edge of the window %d", 42);
    // Copied before FinishFrame runs, because that call empties HudLines. The persistent lines go
    // first, the order in which FinishFrame draws them.
    std::vector<TextLine> lines = LogLines;
    lines.insert(lines.end(), HudLines.begin(), HudLines.end());

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    FinishFrameWithoutSwap();
    ReadBack();
    // A copy is needed, since the next ReadBack overwrites pixels.
    const std::vector<unsigned char> whole = pixels;
    // Two black pictures would also be equal, so the comparison means something only if the first
    // one contains text.
    ASSERT_GT(LitIn(0, width, 0, height), 0) << "the frame has text";

    // Nothing was swapped, so the first picture is still in the back buffer. Without this clear it
    // would cover up anything the pieces fail to draw.
    glClear(GL_COLOR_BUFFER_BIT);
    BeginOverlayDrawing();
    // Begin has to come before the steps and End after the frame-rate line, since all the drawing
    // needs the overlay's projection and state. The layout gets the same width and font metrics
    // that FinishFrame works with; other values would wrap the long line elsewhere.
    for (const OverlayStep& step :
         LayoutText(lines, ClientWidth, FontMetrics.tmHeight, FontMetrics.tmAveCharWidth))
        DrawOverlayStep(step);
    DrawFrameRateLine(FrameRateText(FrameTimeHistory, FrameTimeCount));
    EndOverlayDrawing();
    ReadBack();
    // Compared as a single truth value, so a mismatch prints the message and not the contents of
    // two large byte arrays.
    EXPECT_TRUE(pixels == whole) << "the pieces draw another picture than FinishFrame";
}
