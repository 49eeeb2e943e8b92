// Tests of the camera: moves and turns composed in eye space, the start view and its pose,
// pose round trips, and the projection as OpenGL records it.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "math/Camera.h"
#include "tests/support/GlTestContext.h"

namespace {

const float Pi = 3.1415927f;

// Where a world point lands in eye coordinates under ViewMatrix (column-major reading).
void EyeOf(const float* m, double x, double y, double z, double out[3])
{
    // Only x, y and z are worked out, with the input's w taken as 1, so m[12] to m[14] are added
    // in full. Element r of column c is m[4c + r].
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

// The tolerance applies to each element on its own. A tolerance of 0 asks for equal values, which
// the pose round trip uses to show that the view was not touched.
void ExpectViewNear(const Matrix4& expected, float tolerance, const char* what)
{
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(ViewMatrix.m[k], expected.m[k], tolerance) << what << ", element " << k;
}

class CameraTest : public ::testing::Test {
protected:
    // ViewMatrix is a global and the camera calls compose onto what it holds, so without this
    // reset the moves of an earlier test would carry over. It also starts as zeros, from which no
    // move could build a view.
    void SetUp() override { ViewMatrix.SetIdentity(); }
};

}  // namespace

TEST(CameraStartTest, ViewMatrixStartsAllZeros)
{
    // The check runs in a freshly started copy of this program, before any test touched
    // the camera.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process can report only through its exit code: 0 if all sixteen elements compare
    // equal to zero, otherwise 1, which fails the expectation in the parent.
    EXPECT_EXIT(
        {
            bool zero = true;
            for (float v : ViewMatrix.m)
                zero = zero && v == 0.0f;
            std::exit(zero ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "ViewMatrix must hold zeros until the context set-up resets it";
}

TEST_F(CameraTest, StartViewAfterTheThreeSetUpCalls)
{
    // Each call acts in eye space, on the result of the calls before it. The world origin goes to
    // (0, 0, -10), the turn by 30° takes it to (0, 5, -8.66), and the last move lowers it to (0,
    // 4, -8.66).
    CameraTranslate(0.0f, 0.0f, -10.0f);
    CameraRotateX(30.0f * Pi / 180.0f);
    CameraTranslate(0.0f, -1.0f, 0.0f);

    const float c = float(std::sqrt(3.0) / 2.0);
    // The arguments are listed column by column, so the last four are the translation (0, 4, -10c,
    // 1).
    const Matrix4 expected(1, 0, 0, 0, 0, c, 0.5f, 0, 0, -0.5f, c, 0, 0, 4, -10 * c, 1);
    ExpectViewNear(expected, 2e-6f, "start view");

    double origin[3];
    EyeOf(ViewMatrix.m, 0, 0, 0, origin);
    EXPECT_NEAR(origin[1], 4.0, 1e-5) << "the world origin sits 4 above the eye's axis";
    EXPECT_NEAR(origin[2], -10.0 * c, 1e-5);

    // The pose is the inverse of the view, so its last column is the eye's place in the world:
    // minus the transposed rotation times (0, 4, -10c). For y that is -(4c - 5c) = c, and for z it
    // is -(-2 - 7.5) = 9.5.
    const Matrix4 pose = GetCameraPose();
    EXPECT_NEAR(pose.m[12], 0.0f, 1e-5f) << "eye position x";
    EXPECT_NEAR(pose.m[13], c, 1e-5f) << "eye position y";
    EXPECT_NEAR(pose.m[14], 9.5f, 1e-5f) << "eye position z";
    EXPECT_NEAR(pose.m[15], 1.0f, 1e-6f);
}

// SetCameraView puts the eye where it is told and turns it as its yaw and pitch say; the start
// view is the pose (0, cos 30°, 9.5) pitched down by 30°.
TEST_F(CameraTest, ViewFromAnEyePositionAndTwoTurns)
{
    // A positive yaw turns the eye towards +x and a positive pitch tips it down. The look
    // direction is (sin yaw · cos pitch, -sin pitch, -cos yaw · cos pitch); at 45° and 45° that is
    // (0.5, -0.707, -0.5).
    const struct {
        float x, y, z, yawDegrees, pitchDegrees;
        double look[3];  // the direction the eye looks along in the world
    } cases[] = {
        {0, 0, 0, 0, 0, {0, 0, -1}},    {1, -2, 3, 90, 0, {1, 0, 0}},
        {-4, 5, 6, -90, 0, {-1, 0, 0}}, {0, 1, 2, 0, 30, {0, -0.5, -std::sqrt(3.0) / 2.0}},
        {0, 1, 2, 180, -90, {0, 1, 0}}, {2, 2, 2, 45, 45, {0.5, -std::sqrt(0.5), -0.5}},
    };
    for (const auto& c : cases) {
        // The view is not reset between the cases, so a correct result also shows that
        // SetCameraView replaces the old view and does not compose onto it.
        SetCameraView(c.x, c.y, c.z, c.yawDegrees * Pi / 180.0f, c.pitchDegrees * Pi / 180.0f);
        const Matrix4 pose = GetCameraPose();
        EXPECT_NEAR(pose.m[12], c.x, 1e-5f) << "eye x, yaw " << c.yawDegrees;
        EXPECT_NEAR(pose.m[13], c.y, 1e-5f) << "eye y, yaw " << c.yawDegrees;
        EXPECT_NEAR(pose.m[14], c.z, 1e-5f) << "eye z, yaw " << c.yawDegrees;
        // The eye's -z axis in world coordinates: minus the pose's third column.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(-pose.m[8 + k], c.look[k], 1e-5)
                << "look " << k << ", yaw " << c.yawDegrees << ", pitch " << c.pitchDegrees;
    }

    // Here the reset is needed, because the three calls that follow compose onto the view the last
    // case left.
    ViewMatrix.SetIdentity();
    CameraTranslate(0.0f, 0.0f, -10.0f);
    CameraRotateX(30.0f * Pi / 180.0f);
    CameraTranslate(0.0f, -1.0f, 0.0f);
    const Matrix4 start = ViewMatrix;
    SetCameraView(0.0f, float(std::sqrt(3.0) / 2.0), 9.5f, 0.0f, 30.0f * Pi / 180.0f);
    ExpectViewNear(start, 2e-6f, "the start view in numbers");
}

TEST_F(CameraTest, MovesAndTurnsAreUndoneByTheirOpposites)
{
    CameraTranslate(0.0f, 0.0f, -10.0f);
    CameraRotateX(0.3f);
    const Matrix4 before = ViewMatrix;

    // The start is a moved and tilted view, not the identity, so the opposite calls have to undo
    // themselves on top of other operations. Rounding in float keeps the result from being exact,
    // hence the tolerance.
    CameraTranslate(1.5f, -2.0f, 0.25f);
    CameraTranslate(-1.5f, 2.0f, -0.25f);
    ExpectViewNear(before, 1e-5f, "translate and back");

    CameraRotateY(0.8f);
    CameraRotateY(-0.8f);
    ExpectViewNear(before, 1e-5f, "turn about y and back");

    CameraRotateZ(-2.0f);
    CameraRotateZ(2.0f);
    ExpectViewNear(before, 1e-5f, "turn about z and back");
}

TEST_F(CameraTest, TurnsActAboutTheEyeNotTheWorldOrigin)
{
    const float a = 0.5f;
    CameraTranslate(0.0f, 0.0f, -10.0f);
    // The origin lies at (0, 0, -10) when the turn comes, so it swings round the eye to (-10 sin
    // 0.5, 0, -10 cos 0.5), about (-4.79, 0, -8.78).
    CameraRotateY(a);
    double origin[3];
    EyeOf(ViewMatrix.m, 0, 0, 0, origin);
    EXPECT_NEAR(std::sqrt(origin[0] * origin[0] + origin[1] * origin[1] + origin[2] * origin[2]),
                10.0, 1e-5)
        << "the origin stays 10 from the eye";
    EXPECT_NEAR(origin[0], -10.0 * std::sin(0.5), 1e-5) << "and leaves the view axis";
    EXPECT_NEAR(origin[2], -10.0 * std::cos(0.5), 1e-5);

    // The same two operations in the other order keep the origin on the axis.
    ViewMatrix.SetIdentity();
    // The origin still coincides with the eye here, so the turn leaves it in place and the move
    // then puts it straight ahead.
    CameraRotateY(a);
    CameraTranslate(0.0f, 0.0f, -10.0f);
    EyeOf(ViewMatrix.m, 0, 0, 0, origin);
    EXPECT_NEAR(origin[0], 0.0, 1e-6);
    EXPECT_NEAR(origin[2], -10.0, 1e-6);
}

TEST_F(CameraTest, DirectionsOfMovesAndTurns)
{
    struct DirectionCase {
        const char* name;
        // A plain function pointer can hold these lambdas only because they capture nothing.
        void (*apply)();
        double world[3];  // a world point in front of the eye
        int axis;         // eye axis to look at
        // Multiplying by this sign lets one "greater than zero" check serve both directions. For
        // the y turn by -0.2 the point (0, 0, -5) gets x = -5 · sin(-0.2), about +0.99, so the
        // sign is 1.
        double sign;      // expected sign of its eye coordinate
    };
    const DirectionCase cases[] = {
        {"positive dz brings the scene nearer",
         [] { CameraTranslate(0, 0, 2); },
         {0, 0, -5},
         2,
         -1},
        {"positive dx moves the scene right", [] { CameraTranslate(1, 0, 0); }, {0, 0, -5}, 0, 1},
        {"negative dy moves the scene down", [] { CameraTranslate(0, -1, 0); }, {0, 0, -5}, 1, -1},
        {"negative y turn swings the scene right", [] { CameraRotateY(-0.2f); }, {0, 0, -5}, 0, 1},
        {"negative x turn drops the scene", [] { CameraRotateX(-0.2f); }, {0, 0, -5}, 1, -1},
        {"negative z turn is clockwise on screen", [] { CameraRotateZ(-0.2f); }, {0, 1, -5}, 0, 1},
    };
    for (const DirectionCase& c : cases) {
        ViewMatrix.SetIdentity();
        c.apply();
        double eye[3];
        EyeOf(ViewMatrix.m, c.world[0], c.world[1], c.world[2], eye);
        EXPECT_GT(eye[c.axis] * c.sign, 0.0) << c.name;
    }
    // The sign in the table would be the same at -3 and at -7, so the distance is checked here as
    // well: -5 + 2 = -3.
    ViewMatrix.SetIdentity();
    CameraTranslate(0, 0, 2);
    double eye[3];
    EyeOf(ViewMatrix.m, 0, 0, -5, eye);
    EXPECT_NEAR(eye[2], -3.0, 1e-6) << "the eye moved 2 forward";
}

TEST_F(CameraTest, PoseRoundTripRestoresTheView)
{
    CameraTranslate(0.0f, 0.0f, -10.0f);
    CameraRotateX(0.52f);
    CameraTranslate(0.3f, -1.0f, 2.0f);
    CameraRotateY(-1.3f);
    CameraRotateZ(0.2f);
    const Matrix4 view = ViewMatrix;
    // Taken from a view that mixes moves with turns about all three axes, so that neither the
    // rotation nor the translation part of the inverse is trivial.
    const Matrix4 pose = GetCameraPose();

    ExpectViewNear(view, 0.0f, "GetCameraPose leaves the view alone");
    // Wipes the view, so that the match below can come only from what SetCameraPose writes.
    ViewMatrix.SetIdentity();
    SetCameraPose(pose);
    ExpectViewNear(view, 1e-5f, "pose restored");

    // The pose's columns are the camera's axes in world coordinates: unit length.
    for (int c = 0; c < 3; ++c) {
        // Column c starts at m[4c]. The squares are summed in double, which keeps the check's own
        // rounding far below its tolerance.
        const double len = std::sqrt(double(pose.m[4 * c]) * pose.m[4 * c] +
                                     double(pose.m[4 * c + 1]) * pose.m[4 * c + 1] +
                                     double(pose.m[4 * c + 2]) * pose.m[4 * c + 2]);
        EXPECT_NEAR(len, 1.0, 1e-5) << "axis " << c;
    }
}

TEST_F(CameraTest, SingularPoseZeroesTheViewForGood)
{
    // A pose of zeros has no inverse, and the view becomes all zeros. Every later move or turn
    // multiplies that matrix and gives zeros again, so only setting the view outright, as SetUp
    // does, brings it back.
    SetCameraPose(ZeroMatrix);
    CameraTranslate(1.0f, 2.0f, 3.0f);
    CameraRotateY(0.5f);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(ViewMatrix.m[k], 0.0f) << "element " << k;
}

class CameraGlTest : public GlTest {};

TEST_F(CameraGlTest, ApplyViewLoadsTheViewMatrix)
{
    // This fixture derives from GlTest, not from CameraTest, so the view has to be reset by hand.
    ViewMatrix.SetIdentity();
    CameraTranslate(0.0f, 0.0f, -10.0f);
    CameraRotateX(0.4f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyView();
    float loaded[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, loaded);
    // Compared for equality, since the values are loaded and read back with no arithmetic between.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(loaded[k], ViewMatrix.m[k]) << "element " << k;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CameraGlTest, SetPerspectiveMultipliesAFrustum)
{
    struct PerspectiveCase {
        float fovy, aspect, zNear, zFar;
        // Half the width and half the height of the near plane: top is zNear · tan(fovy / 2) and
        // right is top · aspect. For 45° and zNear 0.1 top is about 0.0414, and aspect 1.6 makes
        // right about 0.0663.
        double right, top;
    };
    const double t225 = 0.1 * std::tan(22.5 * 3.14159265358979 / 180.0);
    const PerspectiveCase cases[] = {
        {90.0f, 1.0f, 1.0f, 100.0f, 1.0, 1.0},
        {45.0f, 1.0f, 0.1f, 250.0f, t225, t225},
        {45.0f, 1.6f, 0.1f, 250.0f, 1.6 * t225, t225},
        {60.0f, 0.5f, 2.0f, 50.0f, 0.5 * 2.0 * std::tan(3.14159265358979 / 6.0),
         2.0 * std::tan(3.14159265358979 / 6.0)},
    };
    for (const PerspectiveCase& c : cases) {
        glMatrixMode(GL_PROJECTION);
        // SetPerspective multiplies onto the current matrix, so without this each case would also
        // contain the frustums of the cases before it.
        glLoadIdentity();
        SetPerspective(c.fovy, c.aspect, c.zNear, c.zFar);
        float p[16];
        glGetFloatv(GL_PROJECTION_MATRIX, p);

        // glFrustum(-r, r, -t, t, n, f): symmetric, so only these elements are non-zero.
        const double n = c.zNear, f = c.zFar;
        // Column-major, as glGetFloatv returns it. For n = 1 and f = 100 element 10 is -101/99,
        // about -1.02, and element 14 is -200/99, about -2.02.
        const double expected[16] = {
            n / c.right,          0, 0, 0, 0, n / c.top, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0,
            -2 * f * n / (f - n), 0};
        // The tolerance grows with the size of the expected value, and the added 1 keeps it above
        // zero where the expected element is 0.
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(p[k], expected[k], 1e-5 * (1.0 + std::fabs(expected[k])))
                << "fovy " << c.fovy << " aspect " << c.aspect << ", element " << k;
    }
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION) << "SetPerspective changes no matrix mode";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CameraGlTest, SetPerspectiveMultipliesOntoTheCurrentMatrix)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2.0f, 2.0f, 2.0f);
    // At 90° and aspect 1 the frustum's elements 0 and 5 are both 1, so the scale shows directly
    // as 2.
    SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // S * F: the scale doubles the first three rows of the frustum, the w row stays.
    EXPECT_NEAR(p[0], 2.0f, 1e-5f) << "the frustum is multiplied in, not loaded";
    EXPECT_NEAR(p[5], 2.0f, 1e-5f);
    EXPECT_NEAR(p[10], -2.0 * 101.0 / 99.0, 1e-5);
    EXPECT_NEAR(p[11], -1.0f, 1e-6f);
    glLoadIdentity();
}
