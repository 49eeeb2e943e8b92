// OpenGL's feedback render mode read back for tests: what a draw really sent down the
// pipeline (polygons, points, bitmaps with the raster position, pass-through markers), with
// window coordinates, colour and texture coordinates of every vertex.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One vertex as GL_3D_COLOR_TEXTURE reports it in RGBA mode: 3 + 4 + 4 floats.
struct FeedbackVertex {
    float x, y, z;
    float color[4];
    float tex[4];
};

// A bitmap token with the pass-through marker just before it: under the recording font, the
// byte of the glyph list that drew it (-1 when no marker announced the bitmap).
struct FeedbackGlyph {
    int code;
    FeedbackVertex at;
};

// Everything one draw left in the feedback buffer, by kind, each in the order drawn.
struct FeedbackCapture {
    bool overflow = false;  // the buffer was too small; nothing else is filled in then
    std::vector<std::vector<FeedbackVertex>> polygons;
    std::vector<FeedbackVertex> points;
    std::vector<FeedbackGlyph> glyphs;
    std::vector<float> markers;  // every pass-through value, also those before a glyph
    int lines = 0;               // line segments
    int pixelRects = 0;          // glDrawPixels and glCopyPixels
    int otherTokens = 0;         // every token that is not a polygon
};

// Runs draw in feedback mode (GL_3D_COLOR_TEXTURE) with a buffer of `capacity` floats and
// parses what it recorded.
FeedbackCapture CaptureFeedback(const std::function<void()>& draw, std::size_t capacity = 1 << 20);

// Replays a display list in feedback mode.
FeedbackCapture ReplayInFeedback(GLuint list, std::size_t capacity = 1 << 20);

// Mesa joins consecutive strips of a display list into one strip, bridged by triangles that
// repeat a vertex and so cover nothing. This drops every triangle with two identical
// vertices (all eleven values equal) and returns how many it dropped.
int DropRepeatedVertexTriangles(FeedbackCapture& capture);

// The text of the announced glyphs, one string per row of raster positions, top row of the
// draw first; glyphs no marker announced are left out.
std::vector<std::string> ScreenLines(const FeedbackCapture& capture);

// The pass-through markers read as bytes, in the order drawn.
std::string MarkedText(const FeedbackCapture& capture);

// Orthographic view of the cube [-half, half]^3 onto a size x size viewport, nothing culled
// or lit, so every triangle reaches the feedback buffer. EyeFromWindow undoes it.
void SetOrthoView(int size, float half);

// Eye coordinates of a feedback vertex under SetOrthoView.
void EyeFromWindow(const FeedbackVertex& v, int size, float half, double eye[3]);
