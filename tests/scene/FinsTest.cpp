// Fins: the fin texture as the demo loads it stands on its roots, the fin program fades a
// fin in as its edge turns side-on to the view and folds it away while it faces the view,
// and the fins built from both meshes draw over the shells and leave the scene's state as
// the shells need it; the strand light lights them as it lights the shells.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include "glext/Extensions.h"
#include "math/Camera.h"
#include "scene/FurLook.h"
#include "scene/FurScene.h"
#include "tests/support/Feedback.h"
#include "tests/support/GlObjects.h"
#include "tests/support/GlTestContext.h"
#include "window/RenderContext.h"
#include "window/Window.h"

namespace {

class FinTextureTest : public RunFolderTest {};

TEST_F(FinTextureTest, StrandsStandOnTheFirstRowAndEndBelowTheLast)
{
    const unsigned texture = LoadTexture("fins.tga", true);
    ASSERT_NE(texture, 0u) << "fins.tga is missing or unreadable in the run folder";
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 4);
    std::vector<unsigned char> texels(std::size_t(width) * std::size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glDeleteTextures(1, &texture);

    // Share of the texels of row y (t rising with y) that some strand covers.
    auto covered = [&](int y) {
        int count = 0;
        for (int x = 0; x < width; ++x)
            count += texels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3] > 127;
        return double(count) / width;
    };
    EXPECT_GT(covered(0), 0.4) << "the roots fill much of the first row";
    EXPECT_EQ(covered(height - 1), 0.0) << "the last row is clear: no tip runs into the clamp";
    for (int quarter = 1; quarter < 4; ++quarter)
        EXPECT_LT(covered(quarter * height / 4), covered((quarter - 1) * height / 4))
            << "strands thin out and end towards the tips (quarter " << quarter << ")";
}

constexpr int ViewSize = 256;
constexpr float ViewHalf = 4.0f;

class FinProgramTest : public ArbGlTest {
protected:
    void SetUp() override
    {
        ArbGlTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(program.Load(FinProgramText)) << program.Error();
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, 0.5f, 0.5f, 0.5f, 0.5f);
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, 0.0f, 1.0f, 0.0f, 1.0f);
    }
    void TearDown() override
    {
        program.Release();
        GlTest::TearDown();
    }

    // One fin on an edge along y at z = -2, seen along -z from the origin (identity
    // model-view), its edge normal turned by `angle` from the view towards +x.
    FeedbackCapture DrawFin(double angle)
    {
        SetOrthoView(ViewSize, ViewHalf);
        const float n[3] = {float(std::sin(angle)), 0.0f, float(std::cos(angle))};
        const float a[3] = {0.0f, -0.5f, -2.0f};
        const float b[3] = {0.0f, 0.5f, -2.0f};
        return CaptureFeedback([&] {
            glEnable(GL_VERTEX_PROGRAM_ARB);
            glBegin(GL_QUADS);
            const struct {
                const float* p;
                float s, t;
            } corners[4] = {{a, 0, 0}, {b, 1, 0}, {b, 1, 1}, {a, 0, 1}};
            for (const auto& c : corners) {
                glext::glMultiTexCoord3fARB(GL_TEXTURE1_ARB, n[0], n[1], n[2]);
                glext::glMultiTexCoord3fARB(GL_TEXTURE2_ARB, 0.0f, 0.0f, -2.0f);
                glTexCoord3f(c.s, c.t, 0.0f);
                glNormal3fv(n);
                glVertex3fv(c.p);
            }
            glEnd();
            glDisable(GL_VERTEX_PROGRAM_ARB);
        });
    }

    ArbProgram program;
};

TEST_F(FinProgramTest, OpacityRisesAsTheEdgeTurnsSideOn)
{
    const double degree = 3.14159265358979 / 180.0;
    double previous = -1.0;
    for (double angle : {0.0, 45.0, 58.0, 64.0, 70.0, 78.0, 85.0, 90.0}) {
        const FeedbackCapture fin = DrawFin(angle * degree);
        const double c = std::fabs(std::cos(angle * degree));
        if (c >= 0.5) {
            EXPECT_TRUE(fin.polygons.empty())
                << angle << " degrees: a fin facing the view is folded away";
            continue;
        }
        ASSERT_FALSE(fin.polygons.empty()) << angle << " degrees";
        const double fade = 1.0 - c / 0.5;
        for (const auto& polygon : fin.polygons)
            for (const FeedbackVertex& v : polygon)
                EXPECT_NEAR(v.color[3], fade, 0.01) << angle << " degrees";
        EXPECT_GT(fin.polygons[0][0].color[3], previous) << angle << " degrees";
        previous = fin.polygons[0][0].color[3];
    }
    EXPECT_NEAR(previous, 1.0, 1e-4) << "a side-on fin is opaque";
}

// The fins stand from the surface to the fur height: the tip row of a side-on fin is H
// above the root row along the normal.
TEST_F(FinProgramTest, FinReachesFromTheRootToTheFurHeight)
{
    const FeedbackCapture fin = DrawFin(3.14159265358979 / 2.0);
    ASSERT_FALSE(fin.polygons.empty());
    double root[3], tip[3];
    bool haveRoot = false, haveTip = false;
    for (const auto& polygon : fin.polygons)
        for (const FeedbackVertex& v : polygon) {
            double eye[3];
            EyeFromWindow(v, ViewSize, ViewHalf, eye);
            if (v.tex[1] < 0.5f) {
                std::memcpy(root, eye, sizeof root);
                haveRoot = true;
            } else {
                std::memcpy(tip, eye, sizeof tip);
                haveTip = true;
            }
        }
    ASSERT_TRUE(haveRoot && haveTip);
    EXPECT_NEAR(tip[0] - root[0], 0.5, 1e-3) << "lifted along the normal (+x) by H";
    EXPECT_NEAR(root[0], 0.0, 1e-3);
}

// The strand light on a fin, weighted by program local parameter 4 (the highlight's and the
// rim's weights) as on the shells: the side-on fin below lies across the half vector between
// the sun (+y) and the eye (+z) and is seen side-on, so both terms are at full strength, the
// highlight times the wrapped diffuse (N.L + 0.5) / 1.5 = 1/3, and both times the grey ramp
// 0.3 + 0.7 t that darkens the rest of the colour towards the root. Without weights the colour
// is the ramp times 0.3 + 0.7 / 3.
TEST_F(FinProgramTest, StrandLightAddsTheShellsHighlightAndRim)
{
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, 0.0f, 1.0f, 0.0f, 1.0f);
    const double pi = 3.14159265358979;
    // The red of the root row and of the tip row.
    auto rows = [&](float highlight, float rim) {
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 4, highlight, rim, 0, 0);
        const FeedbackCapture fin = DrawFin(pi / 2.0);
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 4, 0, 0, 0, 0);
        double red[2] = {-1.0, -1.0};
        for (const auto& polygon : fin.polygons)
            for (const FeedbackVertex& v : polygon)
                red[v.tex[1] < 0.5f ? 0 : 1] = v.color[0];
        return std::array<double, 2>{red[0], red[1]};
    };
    const double matte = 0.3 + 0.7 / 3.0;
    const struct {
        float highlight, rim;
        double gain;  // what the terms add at the tip, where the ramp is 1
    } cases[] = {{0.0f, 0.0f, 0.0}, {0.6f, 0.0f, 0.2}, {0.0f, 0.4f, 0.4}, {0.3f, 0.2f, 0.3}};
    for (const auto& c : cases) {
        const std::array<double, 2> red = rows(c.highlight, c.rim);
        EXPECT_NEAR(red[1], matte + c.gain, 0.01) << c.highlight << ", " << c.rim << ": the tip";
        EXPECT_NEAR(red[0], 0.3 * (matte + c.gain), 0.01)
            << c.highlight << ", " << c.rim << ": the root, darker by the ramp";
    }
    // Bent by gravity, the tip's strand turns down, away from across the half vector: its
    // highlight fades while the root, unbent, keeps it.
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, 0.0f, -3.0f, 0.0f, 2.0f);
    const std::array<double, 2> bent = rows(0.6f, 0.0f);
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, 0, 0, 0, 0);
    EXPECT_LT(bent[1], matte + 0.05) << "the highlight follows the bent direction";
    EXPECT_NEAR(bent[0], 0.3 * (matte + 0.2), 0.01);
}

class FinSceneTest : public RunFolderTest {
protected:
    // The viewport and projection the window procedure sets for the window's size.
    static void UseTheWindowsProjection()
    {
        glViewport(0, 0, ClientWidth, ClientHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        SetPerspective(45.0f, float(ClientWidth) / float(ClientHeight), 0.1f, 100.0f);
        glMatrixMode(GL_MODELVIEW);
    }

    void TearDown() override
    {
        SceneShutdown();
        RunFolderTest::TearDown();
    }
};

// Both models' fins are built and drawn from the start camera (the torus's silhouette runs
// across the view), only near side-on edges show, and afterwards the shells' texture,
// blending, culling and depth writes are as they were.
TEST_F(FinSceneTest, FinsDrawOverTheShellsAndPutTheStateBack)
{
    ASSERT_TRUE(SceneInit());
    ASSERT_TRUE(BuildFins());
    UseTheWindowsProjection();
    for (int model : {0, 1}) {
        ApplyView();
        glTranslatef(0, -4, 0);
        glEnable(GL_VERTEX_PROGRAM_ARB);
        const FeedbackCapture fins =
            CaptureFeedback([&] { DrawFins(FurModels[model], model); }, 1 << 23);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        ASSERT_FALSE(fins.overflow);
        EXPECT_GT(fins.polygons.size(), 20u) << "model " << model << ": silhouette fins are drawn";
        for (const auto& polygon : fins.polygons)
            for (const FeedbackVertex& v : polygon)
                ASSERT_GT(v.color[3], 0.0f) << "model " << model << ": a drawn fin is not clear";

        GLint texture = 0, depthWrites = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(unsigned(texture), FurTexture);
        EXPECT_EQ(depthWrites, GL_TRUE);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_EQ(source, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(destination, GL_SRC_ALPHA);
    }
}

// The scene's strand light reaches the fins: with it on they are brighter where drawn, with it
// off again exactly as before.
TEST_F(FinSceneTest, TheStrandLightLightsTheFins)
{
    ASSERT_TRUE(SceneInit());
    ASSERT_TRUE(BuildFins());
    UseTheWindowsProjection();
    // The sum of the fins' red, with the strand light as given.
    auto red = [&](bool strandLight) {
        SceneLook.strandLight = strandLight;
        ApplyView();
        glTranslatef(0, -4, 0);
        glEnable(GL_VERTEX_PROGRAM_ARB);
        const FeedbackCapture fins = CaptureFeedback([&] { DrawFins(FurModels[0], 0); }, 1 << 23);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        SceneLook.strandLight = false;
        EXPECT_FALSE(fins.overflow);
        double sum = 0.0;
        for (const auto& polygon : fins.polygons)
            for (const FeedbackVertex& v : polygon)
                sum += v.color[0];
        return sum;
    };
    const double matte = red(false);
    ASSERT_GT(matte, 0.0) << "the torus's silhouette fins are drawn";
    EXPECT_GT(red(true), matte * 1.2) << "the highlight and the rim brighten the fins";
    EXPECT_EQ(red(false), matte) << "without the light the fins are as they were";
}

}  // namespace
