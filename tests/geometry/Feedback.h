// Replays a display list in OpenGL's feedback render mode and returns the polygons the
// context produced, with their window coordinates, colour and texture coordinates, so
// that tests can check what was really recorded.
#pragma once

#include <GL/gl.h>

#include <cstring>
#include <functional>
#include <vector>

struct FeedbackVertex {
    float x, y, z;
    float color[4];
    float tex[4];
};

struct FeedbackCapture {
    bool overflow = false;
    int otherTokens = 0;  // points, lines, bitmaps and the like
    std::vector<std::vector<FeedbackVertex>> polygons;
};

// Runs draw in feedback mode with GL_3D_COLOR_TEXTURE (RGBA: 3 + 4 + 4 floats a vertex).
inline FeedbackCapture CaptureFeedback(const std::function<void()>& draw,
                                       std::size_t capacity = 1 << 18)
{
    FeedbackCapture capture;
    std::vector<GLfloat> buffer(capacity);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    if (used < 0) {
        capture.overflow = true;
        return capture;
    }
    auto readVertex = [&buffer](GLint& k) {
        FeedbackVertex v;
        v.x = buffer[k++];
        v.y = buffer[k++];
        v.z = buffer[k++];
        for (float& c : v.color)
            c = buffer[k++];
        for (float& t : v.tex)
            t = buffer[k++];
        return v;
    };
    GLint k = 0;
    while (k < used) {
        const GLint token = GLint(buffer[k++]);
        if (token == GL_POLYGON_TOKEN) {
            const GLint count = GLint(buffer[k++]);
            std::vector<FeedbackVertex> polygon;
            for (GLint n = 0; n < count; ++n)
                polygon.push_back(readVertex(k));
            capture.polygons.push_back(polygon);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++k;
            ++capture.otherTokens;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            readVertex(k);
            readVertex(k);
            ++capture.otherTokens;
        } else {
            readVertex(k);  // point, bitmap and pixel tokens carry one vertex
            ++capture.otherTokens;
        }
    }
    return capture;
}

inline FeedbackCapture ReplayInFeedback(GLuint list)
{
    return CaptureFeedback([list] { glCallList(list); });
}

// Mesa joins consecutive strips of a display list into one strip, bridged by triangles that
// repeat a vertex and so cover nothing. This drops every triangle with two identical
// vertices (all eleven values equal) and returns how many it dropped.
inline int DropRepeatedVertexTriangles(FeedbackCapture& capture)
{
    auto same = [](const FeedbackVertex& a, const FeedbackVertex& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    std::vector<std::vector<FeedbackVertex>> kept;
    int dropped = 0;
    for (auto& poly : capture.polygons) {
        bool repeated = false;
        for (std::size_t a = 0; a < poly.size(); ++a)
            for (std::size_t b = a + 1; b < poly.size(); ++b)
                repeated = repeated || same(poly[a], poly[b]);
        if (repeated)
            ++dropped;
        else
            kept.push_back(poly);
    }
    capture.polygons.swap(kept);
    return dropped;
}

// Orthographic view of the cube [-half, half]^3 onto a size x size viewport, nothing culled
// or lit, so every triangle reaches the feedback buffer. ObjectFromWindow undoes it.
inline void SetOrthoView(int size, float half)
{
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half, half, -half, half, -half, half);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDepthRange(0.0, 1.0);
}

// Eye coordinates of a feedback vertex under SetOrthoView.
inline void EyeFromWindow(const FeedbackVertex& v, int size, float half, double eye[3])
{
    eye[0] = (double(v.x) / size * 2.0 - 1.0) * half;
    eye[1] = (double(v.y) / size * 2.0 - 1.0) * half;
    eye[2] = -(double(v.z) * 2.0 - 1.0) * half;
}
