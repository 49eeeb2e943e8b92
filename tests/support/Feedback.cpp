// The one parser of OpenGL feedback buffers the tests share.
#include "tests/support/Feedback.h"

#include <cstring>

namespace {

// Records a draw through OpenGL's feedback mode and turns the flat float buffer into typed lists
// that the other helpers filter or read as text. CaptureFeedback() does the recording and
// ReplayInFeedback() feeds it a display list; both end in this parser. Each token is a code
// followed by its own payload, so every branch must consume exactly its floats or all later tokens
// are misread. SetOrthoView() and EyeFromWindow() are a pair and need the same size and half.
FeedbackCapture ParseFeedback(const std::vector<GLfloat>& buffer, GLint used)
{
    FeedbackCapture capture;
    if (used < 0) {
        capture.overflow = true;
        return capture;
    }
    GLint k = 0;
    // Advances k by 11 floats, the vertex size of GL_3D_COLOR_TEXTURE in RGBA mode. A triangle
    // thus takes 1 + 1 + 33 = 35 floats with its token and count.
    auto vertex = [&buffer, &k]() {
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
    int pendingCode = -1;
    while (k < used) {
        const GLint token = GLint(buffer[k++]);
        if (token != GL_POLYGON_TOKEN)
            ++capture.otherTokens;
        if (token == GL_POLYGON_TOKEN) {
            const GLint count = GLint(buffer[k++]);
            std::vector<FeedbackVertex> polygon;
            for (GLint n = 0; n < count; ++n)
                polygon.push_back(vertex());
            capture.polygons.push_back(polygon);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            const float value = buffer[k++];
            capture.markers.push_back(value);
            pendingCode = int(value);
            // Skips the reset at the loop's end. Marker 65 followed by two bitmaps gives glyph
            // codes 65 and -1.
            continue;  // the marker announces the next token only
        } else if (token == GL_POINT_TOKEN) {
            capture.points.push_back(vertex());
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            // The vertices are discarded, but reading them moves k past the segment.
            vertex();
            vertex();
            ++capture.lines;
        } else if (token == GL_BITMAP_TOKEN) {
            capture.glyphs.push_back({pendingCode, vertex()});
        } else {
            vertex();  // draw and copy pixel tokens carry one vertex
            ++capture.pixelRects;
        }
        pendingCode = -1;
    }
    return capture;
}

}  // namespace

FeedbackCapture CaptureFeedback(const std::function<void()>& draw, std::size_t capacity)
{
    std::vector<GLfloat> buffer(capacity);
    // The buffer must be set before entering feedback mode; OpenGL rejects the mode change
    // otherwise.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative value if the
    // buffer overflowed.
    const GLint used = glRenderMode(GL_RENDER);
    return ParseFeedback(buffer, used);
}

FeedbackCapture ReplayInFeedback(GLuint list, std::size_t capacity)
{
    return CaptureFeedback([list] { glCallList(list); }, capacity);
}

int DropRepeatedVertexTriangles(FeedbackCapture& capture)
{
    auto same = [](const FeedbackVertex& a, const FeedbackVertex& b) {
        // Compares bits, so 0.0 and -0.0 count as different; the struct is eleven floats with no
        // padding to disturb the result.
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

std::vector<std::string> ScreenLines(const FeedbackCapture& capture)
{
    std::vector<std::string> lines;
    float rowY = -1.0f;
    for (const FeedbackGlyph& glyph : capture.glyphs) {
        if (glyph.code < 0)
            continue;
        // Rows are split on an exact change of y, so glyphs of one row must be drawn consecutively
        // at an identical height.
        if (lines.empty() || glyph.at.y != rowY)
            lines.emplace_back();
        rowY = glyph.at.y;
        lines.back() += char(glyph.code);
    }
    return lines;
}

std::string MarkedText(const FeedbackCapture& capture)
{
    std::string text;
    for (float marker : capture.markers)
        text += char(int(marker));
    return text;
}

void SetOrthoView(int size, float half)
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

// Inverts viewport and projection. With size 200 and half 2, x = 150 gives (1.5 - 1) * 2 = 1.
// Depth is negated because window z 0 is the near plane, at eye z = +half.
void EyeFromWindow(const FeedbackVertex& v, int size, float half, double eye[3])
{
    eye[0] = (double(v.x) / size * 2.0 - 1.0) * half;
    eye[1] = (double(v.y) / size * 2.0 - 1.0) * half;
    eye[2] = -(double(v.z) * 2.0 - 1.0) * half;
}
