// The shipped vertex programs: both compile on the real driver, and each does with the
// scene's inputs what the scene relies on, measured by drawing single points and reading
// the pixels back: the lift along the normal by local parameter 0, the model-view-
// projection transform, the strand-lit grey colour with its alpha intact, and the texture
// coordinates from the texture matrix (torus) or the object planes (terrain).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glext/Extensions.h"
#include "overlay/Overlay.h"
#include "scene/FurLook.h"
#include "scene/VertexProgram.h"
#include "tests/support/Feedback.h"
#include "tests/support/GlTestContext.h"

namespace {

constexpr int ViewSize = 64;

struct Spot {
    int count = 0;            // pixels that differ from the black background
    double x = 0, y = 0;      // their centroid in window pixels
    int r = 0, g = 0, b = 0;  // colour of the brightest of them
};

class ProgramFileTest : public ArbGlTest {
protected:
    void SetUp() override
    {
        ArbGlTest::SetUp();
        if (HasFatalFailure())
            return;
        runDir = DemoRunDir();
        ASSERT_FALSE(runDir.empty()) << "FUR_RUN_DIR is not set";

        glViewport(0, 0, ViewSize, ViewSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
    }
    void TearDown() override
    {
        if (program)
            glext::glDeleteProgramsARB(1, &program);
        if (texture)
            glDeleteTextures(1, &texture);
        LogLines.clear();
        GlTest::TearDown();
    }

    void Load(const char* file)
    {
        program = LoadVertexProgram(runDir + "/" + file);
        ASSERT_NE(program, 0u) << file << " is missing from the run folder";
        GLint pos = 0;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &pos);
        ASSERT_EQ(pos, -1) << file << ": " << glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    }

    // Reads the direction of the sun the file's program is lit by, then loads it; a fatal
    // failure when either fails.
    void LoadLitBy(const char* file, double sun[3]);

    // One point through the bound program with the given shell height, normal and colour.
    Spot DrawPoint(const float position[3], const float normal[3], float height, float grey,
                   const float texCoord[2] = nullptr)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, height, height, height,
                                            height);
        glEnable(GL_VERTEX_PROGRAM_ARB);
        glBegin(GL_POINTS);
        glColor4f(grey, grey, grey, 1.0f);
        glNormal3fv(normal);
        if (texCoord)
            glTexCoord2fv(texCoord);
        glVertex3fv(position);
        glEnd();
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glFinish();

        std::vector<unsigned char> pixels(ViewSize * ViewSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, ViewSize, ViewSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        Spot spot;
        int best = -1;
        for (int y = 0; y < ViewSize; ++y) {
            for (int x = 0; x < ViewSize; ++x) {
                const unsigned char* p = &pixels[std::size_t(y * ViewSize + x) * 4];
                int sum = p[0] + p[1] + p[2];
                if (sum == 0)
                    continue;
                ++spot.count;
                spot.x += x + 0.5;
                spot.y += y + 0.5;
                if (sum > best) {
                    best = sum;
                    spot.r = p[0];
                    spot.g = p[1];
                    spot.b = p[2];
                }
            }
        }
        if (spot.count) {
            spot.x /= spot.count;
            spot.y /= spot.count;
        }
        return spot;
    }

    // A texture whose red channel is the texel column and green the texel row, so that the
    // colour of a textured point tells the coordinates it was given.
    void BindCoordinateTexture()
    {
        std::vector<unsigned char> texels(256 * 256 * 4);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                unsigned char* t = &texels[std::size_t(y * 256 + x) * 4];
                t[0] = (unsigned char)x;
                t[1] = (unsigned char)y;
                t[2] = 0;
                t[3] = 255;
            }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnable(GL_TEXTURE_2D);
    }

    std::string runDir;
    GLuint program = 0;
    GLuint texture = 0;
};

// Window pixel of a clip-space coordinate with w = 1.
double ToWindow(double ndc) { return (ndc + 1.0) * 0.5 * ViewSize; }

const char* const ProgramFiles[] = {"p1.vsh", "p2.vsh"};

// The strands' bend is written once, in data/FurBend.vsh: the shell programs of the run folder
// and the fin program the demo compiles are their sources with it in place of the line that
// names it, and each carries it exactly once.
TEST(ProgramSources, TheShellAndFinProgramsCarryTheOneBend)
{
    const std::string bend = ReadWholeFile(SourceDir() + "/data/FurBend.vsh");
    ASSERT_NE(bend.find("MAD lifted.xyz, lean, bent.z, lifted;"), std::string::npos)
        << "data/FurBend.vsh ends the bend";
    const struct {
        std::string made;
        const char* source;
    } programs[] = {{ReadWholeFile(DemoRunDir() + "/p1.vsh"), "data/p1.vsh"},
                    {ReadWholeFile(DemoRunDir() + "/p2.vsh"), "data/p2.vsh"},
                    {FinProgramText, "scene/FinProgram.vsh"}};
    for (const auto& program : programs) {
        SCOPED_TRACE(program.source);
        EXPECT_EQ(program.made, SourceProgramWithBend(program.source));
        const std::size_t at = program.made.find(bend);
        ASSERT_NE(at, std::string::npos) << "the bend is in the program";
        EXPECT_EQ(program.made.find(bend, at + 1), std::string::npos) << "and only once";
        EXPECT_EQ(program.made.find("FurBend.vsh"), std::string::npos)
            << "the line naming the bend is gone";
    }
}

TEST_F(ProgramFileTest, BothProgramsCompileWithinNativeLimits)
{
    const std::string sourceDir = SourceDir();
    for (const char* file : ProgramFiles) {
        LogLines.clear();
        Load(file);
        if (HasFatalFailure())
            return;
        GLint native = 0;
        glext::glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB,
                                 &native);
        EXPECT_EQ(native, 1) << file;
        ASSERT_EQ(LogLines.size(), 1u) << file;
        EXPECT_EQ(LogLines[0].text, "compilation result: , pos: -1, ()") << file;
        const std::string source = SourceProgramWithBend(std::string("data/") + file);
        EXPECT_FALSE(source.empty())
            << "no " << file << " with the bend's line under " << sourceDir << "/data";
        EXPECT_EQ(ReadWholeFile(runDir + "/" + file), source)
            << file << " in the run folder is not the current source with the bend";
        glext::glDeleteProgramsARB(1, &program);
        program = 0;
    }
}

TEST_F(ProgramFileTest, ShellIsLiftedAlongTheNormalAndTransformedByModelViewProjection)
{
    const float origin[3] = {0, 0, 0};
    const float slanted[3] = {0.6f, 0.8f, 0.0f};
    for (const char* file : ProgramFiles) {
        Load(file);
        if (HasFatalFailure())
            return;

        // Identity matrices: the point lands where its lifted position is.
        Spot flat = DrawPoint(origin, slanted, 0.0f, 1.0f);
        ASSERT_GT(flat.count, 0) << file << ": nothing drawn";
        EXPECT_NEAR(flat.x, ToWindow(0.0), 1.0) << file;
        EXPECT_NEAR(flat.y, ToWindow(0.0), 1.0) << file;

        Spot lifted = DrawPoint(origin, slanted, 0.5f, 1.0f);
        ASSERT_GT(lifted.count, 0) << file;
        EXPECT_NEAR(lifted.x, ToWindow(0.3), 1.0) << file << ": lift of 0.5 along (0.6, 0.8, 0)";
        EXPECT_NEAR(lifted.y, ToWindow(0.4), 1.0) << file;

        // The lift happens in object space, before the model-view and projection matrices.
        glMatrixMode(GL_PROJECTION);
        glScalef(0.5f, 0.5f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(0.25f, -0.5f, 0.0f);
        Spot moved = DrawPoint(origin, slanted, 0.5f, 1.0f);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        ASSERT_GT(moved.count, 0) << file;
        EXPECT_NEAR(moved.x, ToWindow(0.5 * (0.3 + 0.25)), 1.0) << file;
        EXPECT_NEAR(moved.y, ToWindow(0.5 * (0.4 - 0.5)), 1.0) << file;

        glext::glDeleteProgramsARB(1, &program);
        program = 0;
    }
}

TEST_F(ProgramFileTest, ColourIsTheShellGreyLitWithAnAmbientFloorAndAlphaKept)
{
    const float origin[3] = {0, 0, 0};
    const float up[3] = {0, 1, 0};
    const float down[3] = {0, -1, 0};
    const float grey = 0.8f;
    for (const char* file : ProgramFiles) {
        Load(file);
        if (HasFatalFailure())
            return;
        // The alpha test at 1 passes only if the colour's alpha of 1 comes through unlit.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, 1.0f);
        Spot sunSide = DrawPoint(origin, up, 0.0f, grey);
        Spot shadowSide = DrawPoint(origin, down, 0.0f, grey);
        glDisable(GL_ALPHA_TEST);

        ASSERT_GT(sunSide.count, 0) << file << ": the point failed the alpha test at 1";
        ASSERT_GT(shadowSide.count, 0) << file << ": the point failed the alpha test at 1";
        EXPECT_EQ(sunSide.r, sunSide.g) << file << ": the light is white, the colour stays grey";
        EXPECT_EQ(sunSide.g, sunSide.b) << file;
        EXPECT_LE(sunSide.r, int(grey * 255 + 1))
            << file << ": light never brightens beyond the shell's grey";
        EXPECT_GT(sunSide.r, shadowSide.r + 40)
            << file << ": a normal towards the light is clearly brighter";
        EXPECT_GT(shadowSide.r, int(0.2f * grey * 255))
            << file << ": the side away from the light keeps an ambient floor";

        Spot darkerShell = DrawPoint(origin, up, 0.0f, 0.3f);
        EXPECT_LT(darkerShell.r, sunSide.r)
            << file << ": the grey level of the shell carries through";

        glext::glDeleteProgramsARB(1, &program);
        program = 0;
    }
}

// The program's own sun direction, read from its text ("PARAM sunDir = { x, y, z, 0 }");
// false when the text has none.
bool ReadSunDirection(const std::string& text, double sun[3])
{
    const std::size_t at = text.find("PARAM sunDir");
    if (at == std::string::npos)
        return false;
    const std::size_t brace = text.find('{', at);
    return brace != std::string::npos &&
           std::sscanf(text.c_str() + brace, "{ %lf , %lf , %lf", &sun[0], &sun[1], &sun[2]) == 3;
}

void ProgramFileTest::LoadLitBy(const char* file, double sun[3])
{
    ASSERT_TRUE(ReadSunDirection(ReadWholeFile(runDir + "/" + file), sun)) << file;
    Load(file);
}

// A figure of the cases below as a message shows it.
std::string Figure(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// What the shading must do, not how it is computed (the golden pictures hold the exact
// look): normals turned further from the sun are darker, and a shell nearer the root is
// darker than its grey level alone makes it, so that the depth of the coat reads.
TEST_F(ProgramFileTest, StrandShadingDarkensAwayFromTheSunAndTowardsTheRoot)
{
    const float origin[3] = {0, 0, 0};
    // Angles to the sun, N.L, from towards it to away from it; each must be darker than the
    // one before it (the first two may be equal: a coat lit from straight above and from a
    // little aside looks the same).
    const double angles[] = {1.0, 0.6, 0.0, -0.4, -1.0};
    const double greys[] = {0.3, 0.65, 1.0};  // innermost, middle and outermost shell
    for (const char* file : ProgramFiles) {
        double sun[3];
        LoadLitBy(file, sun);
        if (HasFatalFailure())
            return;
        // Normals at a chosen angle to the sun, built from it and a unit vector at right
        // angles to it.
        const double len = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1]);
        const double across[3] = {sun[1] / len, -sun[0] / len, 0.0};
        int shade[5][3];
        for (int a = 0; a < 5; ++a) {
            const double nDotL = angles[a];
            const double side = std::sqrt(1.0 - nDotL * nDotL);
            float normal[3];
            for (int k = 0; k < 3; ++k)
                normal[k] = float(nDotL * sun[k] + side * across[k]);
            for (int g = 0; g < 3; ++g) {
                const Spot spot = DrawPoint(origin, normal, 0.0f, float(greys[g]));
                ASSERT_GT(spot.count, 0) << file;
                EXPECT_EQ(spot.r, spot.g) << file << ": the light is white";
                EXPECT_EQ(spot.r, spot.b) << file << ": the light is white";
                shade[a][g] = spot.r;
            }
        }
        for (int g = 0; g < 3; ++g) {
            EXPECT_GE(shade[0][g], shade[1][g]) << file << ", grey " << Figure(greys[g]);
            for (int a = 2; a < 5; ++a)
                EXPECT_LT(shade[a][g], shade[a - 1][g])
                    << file << ", grey " << Figure(greys[g]) << ": N.L " << Figure(angles[a])
                    << " is not darker than " << Figure(angles[a - 1]);
        }
        for (int a = 0; a < 5; ++a)
            for (int g = 0; g < 2; ++g)
                EXPECT_LT(shade[a][g], greys[g] * shade[a][2] - 4)
                    << file << ", N.L " << Figure(angles[a]) << ": grey " << Figure(greys[g])
                    << " is not darker than its grey level makes it";
        glext::glDeleteProgramsARB(1, &program);
        program = 0;
    }
}

TEST_F(ProgramFileTest, TorusTexCoordsGoThroughTheTextureMatrix)
{
    Load("p1.vsh");
    if (HasFatalFailure())
        return;
    BindCoordinateTexture();
    // The scene's scale (furSize, 4 furSize, 1) with furSize 0.5: (0.5 + 1/256, 1/8 + 1/1024)
    // becomes (1/4 + 1/512, 1/4 + 1/256), the middle of texel (64, 64).
    glMatrixMode(GL_TEXTURE);
    glScalef(0.5f, 2.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    const float position[3] = {0, 0, 0};
    const float normal[3] = {1, 0, 0};
    const float texCoord[2] = {0.5f + 1.0f / 256, 0.125f + 1.0f / 1024};
    for (float height : {0.0f, 0.3f}) {
        Spot spot = DrawPoint(position, normal, height, 1.0f, texCoord);
        ASSERT_GT(spot.count, 0);
        EXPECT_NEAR(spot.r, 64, 1) << "s after the texture matrix, shell height " << height;
        EXPECT_NEAR(spot.g, 64, 1) << "t after the texture matrix, shell height " << height;
    }

    // Only the s and t rows are used: r stays 0 and q 1 whatever the other two rows hold,
    // so a q row of 2 (which would halve s and t in the projective lookup) changes nothing.
    glMatrixMode(GL_TEXTURE);
    const GLfloat qRowTwo[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    glMultMatrixf(qRowTwo);
    glMatrixMode(GL_MODELVIEW);
    Spot spot = DrawPoint(position, normal, 0.0f, 1.0f, texCoord);
    ASSERT_GT(spot.count, 0);
    EXPECT_NEAR(spot.r, 64, 1) << "s with a q row of 2 in the texture matrix";
    EXPECT_NEAR(spot.g, 64, 1) << "t with a q row of 2 in the texture matrix";
}

TEST_F(ProgramFileTest, TerrainTexCoordsComeFromTheObjectPlanesOfTheUnliftedPosition)
{
    Load("p2.vsh");
    if (HasFatalFailure())
        return;
    BindCoordinateTexture();
    // s = x + w / 8 and t = -z; the point (1/8 + 1/512, 0, -(1/2 + 1/512)) has (s, t) in
    // texel (64, 128). Lifting it by 0.25 along +x must not move s: the strands stand on
    // the texel of their root.
    const float planeS[4] = {1.0f, 0.0f, 0.0f, 0.125f};
    const float planeT[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    glTexGenfv(GL_S, GL_OBJECT_PLANE, planeS);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, planeT);
    ASSERT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << "fixed-function generation stays off";
    const float position[3] = {0.125f + 1.0f / 512, 0.0f, -(0.5f + 1.0f / 512)};
    const float normal[3] = {1, 0, 0};
    for (float height : {0.0f, 0.25f}) {
        Spot spot = DrawPoint(position, normal, height, 1.0f);
        ASSERT_GT(spot.count, 0);
        EXPECT_NEAR(spot.r, 64, 1) << "s from the S plane, shell height " << height;
        EXPECT_NEAR(spot.g, 128, 1) << "t from the T plane, shell height " << height;
    }
}

}  // namespace

namespace {

constexpr int BendView = 256;
constexpr float BendHalf = 4.0f;

// Object-space position of one vertex through the bound program at shell height h, read
// from feedback mode under an orthographic view with identity model-view.
std::array<double, 3> LiftedPoint(const float position[3], const float normal[3], float h)
{
    SetOrthoView(BendView, BendHalf);
    const FeedbackCapture capture = CaptureFeedback([&] {
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, h, h, h, h);
        glEnable(GL_VERTEX_PROGRAM_ARB);
        glBegin(GL_POINTS);
        glColor4f(1, 1, 1, 1);
        glNormal3fv(normal);
        glVertex3fv(position);
        glEnd();
        glDisable(GL_VERTEX_PROGRAM_ARB);
    });
    std::array<double, 3> eye{1e9, 1e9, 1e9};
    if (capture.points.size() == 1)
        EyeFromWindow(capture.points[0], BendView, BendHalf, eye.data());
    return eye;
}

double Distance(const std::array<double, 3>& a, const float b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// Gravity and wind turn the strands; the scene hands the lean to the programs and each
// program turns the lift direction, so the outermost shell stays one fur height from the
// root whatever the lean (an added displacement would stretch the fur), and the tips go
// down with gravity. Wind phases and normals are picked so that the lean is strong.
TEST_F(ProgramFileTest, BentStrandsKeepTheirLength)
{
    const float root[3] = {0.4f, -0.3f, 0.2f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float side[3] = {0.6f, 0.0f, 0.8f};
    const float slanted[3] = {0.0f, 0.6f, -0.8f};
    const struct {
        float gravity, wind, phase, height;
        const float* normal;
    } cases[] = {
        {1.0f, 0.0f, 0.0f, 0.3f, side},    {10.0f, 0.0f, 0.0f, 0.5f, side},
        {3.0f, 0.0f, 0.0f, 0.5f, slanted}, {0.0f, 2.0f, 0.25f, 0.3f, up},
        {0.0f, 10.0f, 0.7f, 0.5f, up},     {0.0f, 5.0f, 0.1f, 2.0f, slanted},
        {2.0f, 3.0f, 0.9f, 0.3f, side},    {10.0f, 10.0f, 0.5f, 1.0f, slanted},
    };
    for (const char* file : ProgramFiles) {
        for (const auto& c : cases) {
            Load(file);
            if (HasFatalFailure())
                return;
            SceneLook = FurLook{};
            SceneLook.gravity = c.gravity;
            SceneLook.wind = c.wind;
            WindPhase = c.phase;
            FurModel model{};
            model.furHeight = c.height;
            SetBendParameters(model);
            const std::string what = std::string(file) + " gravity " + std::to_string(c.gravity) +
                                     " wind " + std::to_string(c.wind) + " height " +
                                     std::to_string(c.height);

            EXPECT_LT(Distance(LiftedPoint(root, c.normal, 0.0f), root), 1e-4) << what << ": root";
            const std::array<double, 3> tip = LiftedPoint(root, c.normal, c.height);
            EXPECT_NEAR(Distance(tip, root), c.height, 0.01 * c.height)
                << what << ": the outermost shell is not one fur height from the root";
            const float straight[3] = {root[0] + c.normal[0] * c.height,
                                       root[1] + c.normal[1] * c.height,
                                       root[2] + c.normal[2] * c.height};
            EXPECT_GT(Distance(tip, straight), 0.1 * c.height) << what << ": the tip did not bend";
            if (c.wind == 0.0f) {
                EXPECT_LT(tip[1], straight[1] - 0.05 * c.height) << what << ": gravity pulls down";
            }
            glext::glDeleteProgramsARB(1, &program);
            program = 0;
        }
    }
    SceneLook = FurLook{};
    WindPhase = 0.0f;
}

// Unbent, the programs compute exactly p + N h: a lean given while the gate (1 / H in
// local[1].w) is 0 moves no vertex by a single bit. The normal is not of unit length, so
// that a lift direction normalised behind a leaky gate would show.
TEST_F(ProgramFileTest, WithoutBendingTheLiftIsExactlyAlongTheNormal)
{
    const float root[3] = {0.4f, -0.3f, 0.2f};
    const float normal[3] = {0.3f, 0.0f, 0.4f};
    for (const char* file : ProgramFiles) {
        Load(file);
        if (HasFatalFailure())
            return;
        const std::array<double, 3> plain = LiftedPoint(root, normal, 0.3f);
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, 0.0f, -3.0f, 0.0f, 0.0f);
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 2, 2.0f, 0.0f, 1.0f, 0.3f);
        const std::array<double, 3> gated = LiftedPoint(root, normal, 0.3f);
        EXPECT_EQ(gated, plain) << file;
        EXPECT_NEAR(plain[0], root[0] + 0.3 * normal[0], 1e-4) << file;
        EXPECT_NEAR(plain[2], root[2] + 0.3 * normal[2], 1e-4) << file;
        glext::glDeleteProgramsARB(1, &program);
        program = 0;
    }
}

// The strand light (program local parameter 3: the highlight's and the rim's weights): the
// highlight is strongest where the strand lies across the half vector between the sun and the
// eye, the rim where the strand is seen side-on; the bent direction counts, not the normal; and
// both are darkened towards the roots as the rest of the colour is.
TEST_F(ProgramFileTest, StrandLightFollowsTheBentStrandDirection)
{
    const float at[3] = {0.0f, 0.0f, -0.5f};  // in view; the eye is at the origin, V is +z
    const double eye[3] = {0, 0, 1};
    for (const char* file : ProgramFiles) {
        double sun[3];
        LoadLitBy(file, sun);
        if (HasFatalFailure())
            return;
        auto unit = [](double x, double y, double z) {
            const double l = std::sqrt(x * x + y * y + z * z);
            return std::array<float, 3>{float(x / l), float(y / l), float(z / l)};
        };
        // What the weights add to the colour of a point with this normal, grey and height.
        auto gain = [&](const std::array<float, 3>& n, float highlight, float rim, float grey,
                        float height = 0.0f) {
            glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, 0, 0, 0, 0);
            const int off = DrawPoint(at, n.data(), height, grey).r;
            glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, highlight, rim, 0, 0);
            const int on = DrawPoint(at, n.data(), height, grey).r;
            glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, 0, 0, 0, 0);
            return on - off;
        };
        const auto halfway = unit(sun[0] + eye[0], sun[1] + eye[1], sun[2] + eye[2]);
        const auto across = unit(sun[0] - eye[0], sun[1] - eye[1], sun[2] - eye[2]);
        const auto towardsEye = unit(eye[0], eye[1], eye[2]);
        const auto sideOn = unit(sun[0], sun[1], 0.0);  // across the view, lit by the sun

        EXPECT_GT(gain(across, 0.6f, 0.0f, 0.5f), gain(halfway, 0.6f, 0.0f, 0.5f) + 20)
            << file << ": the highlight lies where the strand is across the half vector";
        EXPECT_LE(std::abs(gain(towardsEye, 0.0f, 0.5f, 0.5f)), 1)
            << file << ": a strand pointing at the eye has no rim";
        EXPECT_GT(gain(sideOn, 0.0f, 0.5f, 0.5f), 30) << file << ": a side-on strand has a rim";
        EXPECT_LT(gain(sideOn, 0.0f, 0.5f, 0.3f), gain(sideOn, 0.0f, 0.5f, 0.6f) - 15)
            << file << ": the rim is darker towards the roots (" << gain(sideOn, 0.0f, 0.5f, 0.3f)
            << " at grey 0.3, " << gain(sideOn, 0.0f, 0.5f, 0.6f) << " at 0.6)";

        // Bent by gravity at the tip of a fur 0.3 high, the strand pointing at the eye leans
        // across the view and catches the rim.
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, 0.0f, -3.0f, 0.0f,
                                            1.0f / 0.3f);
        EXPECT_GT(gain(towardsEye, 0.0f, 0.5f, 0.5f, 0.3f), 30)
            << file << ": the rim follows the bent direction";
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, 0, 0, 0, 0);
        glext::glDeleteProgramsARB(1, &program);
        program = 0;
    }
}
