// The floor and the fills the benchmark sets beside the scene, and the count of the scene's
// fragments.
#include "bench/FillBounds.h"

#include <cstdio>
#include <cstring>

#include "bench/BenchGl.h"
#include "glext/Extensions.h"
#include "math/Camera.h"
#include "scene/FurScene.h"

void DrawWindowFill(unsigned count, int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // A window 1024 wide gives s = 4, so the coordinate advances by 1/256 for each pixel.
    const float s = float(width) / 256.0f;  // about one texel per pixel
    const float t = float(height) / 256.0f;
    for (unsigned i = 0; i < count; ++i) {
        const float f = ShellFraction(i, count);
        glAlphaFunc(GL_GEQUAL, f);
        const float g = float(0.3 + 0.7 * double(f));
        glColor3f(g, g, g);
        // A fraction of 0 gives z = 0.9 and a fraction of 1 gives -0.9, which the default depth
        // range maps to 0.95 and 0.05. Staying inside -1..1 keeps the first and last layers from
        // being clipped.
        const float z = 0.9f - 1.8f * f;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-1, -1, z);
        glTexCoord2f(s, 0);
        glVertex3f(1, -1, z);
        glTexCoord2f(s, t);
        glVertex3f(1, 1, z);
        glTexCoord2f(0, t);
        glVertex3f(-1, 1, z);
        glEnd();
    }
    // Each matrix mode has its own stack, so the mode must be selected before its pop. Modelview
    // is still current here, and it is made current again at the end.
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// All the shells are drawn before any result is read, because asking for a result waits until the
// renderer has finished that query.
std::vector<unsigned long> CountShellFragments(int model)
{
    const FurModel& m = FurModels[model];
    std::vector<unsigned long> counts(m.layerCount, 0);
    // A model without shells returns here, before any query or state is touched.
    if (m.layerCount == 0)
        return counts;
    std::vector<GLuint> queries(m.layerCount);
    glext::glGenQueries(GLsizei(queries.size()), queries.data());

    // The attribute push covers the switches and the colour mask changed below. With the depth
    // test off every rasterised sample passes, so hidden parts of a shell count too, and masking
    // the colour does not alter the count.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The scene's transform and program, as its frame sets them up before the shells.
    ApplyView();
    glTranslatef(0, -4, 0);
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB,
                            model == TorusModel ? SurfaceProgram : TerrainProgram);
    glEnable(GL_VERTEX_PROGRAM_ARB);
    for (unsigned i = 0; i < m.layerCount; ++i) {
        const float f = ShellFraction(i, m.layerCount);
        const float h = float(double(f) * double(m.furHeight));
        // A local parameter belongs to the program bound at the time, so the bind has to come
        // first. The scene's program keeps the last shell's lift in slot 0 afterwards.
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, h, h, h, h);
        // Only one samples-passed query can be active at a time, so each shell's query ends before
        // the next begins.
        glext::glBeginQuery(GL_SAMPLES_PASSED, queries[i]);
        glCallList(m.displayList);
        glext::glEndQuery(GL_SAMPLES_PASSED);
    }
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glPopMatrix();
    glPopAttrib();

    for (unsigned i = 0; i < m.layerCount; ++i) {
        GLuint samples = 0;
        glext::glGetQueryObjectuiv(queries[i], GL_QUERY_RESULT, &samples);
        counts[i] = samples;
    }
    glext::glDeleteQueries(GLsizei(queries.size()), queries.data());
    return counts;
}

namespace {

// The shell's lift and the projection as the scene's programs compute them, and the colour
// passed through: nothing else.
const char* const FloorProgramText =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "PARAM shell = program.local[0];\n"
    "TEMP lifted;\n"
    "MAD lifted.xyz, vertex.normal, shell, vertex.position;\n"
    "MOV lifted.w, vertex.position.w;\n"
    "DP4 result.position.x, mvp[0], lifted;\n"
    "DP4 result.position.y, mvp[1], lifted;\n"
    "DP4 result.position.z, mvp[2], lifted;\n"
    "DP4 result.position.w, mvp[3], lifted;\n"
    "MOV result.color, vertex.color;\n"
    "END\n";

// Zero means that no program is held.
GLuint floorProgram = 0;

// An axis-aligned rectangle of whole pixels in the pixel projection set up by the caller.
void PixelRect(long x0, long y0, long x1, long y1)
{
    // Pixel centres lie at halves, so whole-number edges cover exactly (x1 - x0) * (y1 - y0)
    // pixels. The calls are valid only between glBegin and glEnd.
    glVertex2f(float(x0), float(y0));
    glVertex2f(float(x1), float(y0));
    glVertex2f(float(x1), float(y1));
    glVertex2f(float(x0), float(y1));
}

}  // namespace

// Width and height must be positive, since the window's area is both the step of the loop and,
// through the width, the divisor of the remainder. The viewport must have the same size for one
// unit to be one pixel.
void DrawRectFill(const std::vector<unsigned long>& fragments, int width, int height)
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const unsigned long window = (unsigned long)width * (unsigned long)height;
    const unsigned count = unsigned(fragments.size());
    glBegin(GL_QUADS);
    for (unsigned i = 0; i < count; ++i) {
        const float g = float(0.3 + 0.7 * double(ShellFraction(i, count)));
        glColor3f(g, g, g);
        // In a 100x50 window a shell of 12345 fragments takes two whole windows (10000), then 23
        // rows (2300), then 45 pixels of row 23.
        unsigned long left = fragments[i];
        for (; left >= window; left -= window)
            PixelRect(0, 0, width, height);
        const long rows = long(left / (unsigned long)width);
        const long rest = long(left % (unsigned long)width);
        if (rows > 0)
            PixelRect(0, 0, width, rows);
        // What is left is less than a window, so this extra row still lies inside it.
        if (rest > 0)
            PixelRect(0, rows, rest, rows + 1);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// The query encloses the whole draw, so the result is one sum over the shells, to be compared with
// the sum of the requested counts.
unsigned long CountRectFillFragments(const std::vector<unsigned long>& fragments, int width,
                                     int height)
{
    GLuint query = 0;
    glext::glGenQueries(1, &query);
    glext::glBeginQuery(GL_SAMPLES_PASSED, query);
    DrawRectFill(fragments, width, height);
    glext::glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glext::glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glext::glDeleteQueries(1, &query);
    return samples;
}

bool InitTriangleFloor()
{
    glext::glGenProgramsARB(1, &floorProgram);
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, floorProgram);
    glext::glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                              GLsizei(std::strlen(FloorProgramText)), FloorProgramText);
    GLint errorPosition = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    // The error position is -1 when the program text was accepted, otherwise it is the place in
    // the text where loading failed.
    if (errorPosition != -1) {
        const GLubyte* message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        std::fprintf(stderr, "furbench: the floor's vertex program does not compile: %s\n",
                     message ? reinterpret_cast<const char*>(message) : "");
        // The refused program is deleted and its name goes back to zero, so a failed start leaves
        // nothing to release.
        ReleaseTriangleFloor();
        return false;
    }
    return true;
}

// Resetting the name makes a second call harmless.
void ReleaseTriangleFloor()
{
    if (floorProgram)
        glext::glDeleteProgramsARB(1, &floorProgram);
    floorProgram = 0;
}

// InitTriangleFloor must have succeeded first. The view, the translation and the lift repeat those
// of CountShellFragments and have to change together with them, or the two fragment counts no
// longer describe the same triangles.
void DrawTriangleFloor(int model)
{
    const FurModel& m = FurModels[model];
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ApplyView();
    glTranslatef(0, -4, 0);
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, floorProgram);
    glEnable(GL_VERTEX_PROGRAM_ARB);
    const unsigned n = m.layerCount;
    for (unsigned i = 0; i < n; ++i) {
        const float f = ShellFraction(i, n);
        const float g = float(0.3 + 0.7 * double(f));
        glColor3f(g, g, g);
        const float h = float(double(f) * double(m.furHeight));
        // The floor's program multiplies the normal by this value component by component, so four
        // equal numbers lift evenly: a fraction of 0.5 and a fur height of 2 move a vertex by one
        // normal length.
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, h, h, h, h);
        glCallList(m.displayList);
    }
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glPopMatrix();
    glPopAttrib();
}

// Overlapping shells each add their samples, because the draw turns the depth test off.
// DrawTriangleFloor must not start a samples-passed query of its own, as one is already active
// around it.
unsigned long CountTriangleFloorFragments(int model)
{
    GLuint query = 0;
    glext::glGenQueries(1, &query);
    glext::glBeginQuery(GL_SAMPLES_PASSED, query);
    DrawTriangleFloor(model);
    glext::glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glext::glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glext::glDeleteQueries(1, &query);
    return samples;
}
