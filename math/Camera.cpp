// The camera: the world-to-eye matrix with its moves and turns in eye space, the poses that
// save and restore it, and the perspective projection that goes with it.
#include "math/Camera.h"

#include <GL/gl.h>

#include <cmath>

// Zero until the rendering-context set-up resets it to the identity.
Matrix4 ViewMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

namespace {

// The elementary transform goes on the right of the array product, so it acts after the
// current view, in eye coordinates: every move and turn is relative to the camera.
void ComposeView(const Matrix4& e) { ViewMatrix = ViewMatrix * e; }

}  // namespace

void CameraTranslate(float dx, float dy, float dz)
{
    Matrix4 e;
    e.SetTranslation(dx, dy, dz);
    ComposeView(e);
}

void CameraRotateX(float angle)
{
    Matrix4 e;
    e.SetRotationX(angle);
    ComposeView(e);
}

void CameraRotateY(float angle)
{
    Matrix4 e;
    e.SetRotationY(angle);
    ComposeView(e);
}

void CameraRotateZ(float angle)
{
    Matrix4 e;
    e.SetRotationZ(angle);
    ComposeView(e);
}

void SetCameraView(float x, float y, float z, float yaw, float pitch)
{
    // Each call acts after the ones before it, in eye coordinates: the world moves so that the
    // eye is at the origin, then turns about the vertical, then about the eye's x axis.
    ViewMatrix.SetIdentity();
    CameraTranslate(-x, -y, -z);
    CameraRotateY(yaw);
    CameraRotateX(pitch);
}

Matrix4 GetCameraPose() { return ViewMatrix.Inverse(); }

void SetCameraPose(const Matrix4& pose) { ViewMatrix = pose.Inverse(); }

void ApplyView() { glLoadMatrixf(ViewMatrix.m); }

// Expects the projection matrix current and already reset by the caller. Pi is the
// single-precision constant; each intermediate is kept as a float, the tangent in double.
void SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar)
{
    const float pi = 3.1415927f;
    const float half = float(double(fovyDegrees) * 0.5);
    const float radians = float(double(half) * (double(pi) / 180.0));
    const float top = float(double(zNear) * std::tan(double(radians)));
    const float right = float(double(top) * double(aspect));
    glFrustum(-double(right), double(right), -double(top), double(top), double(zNear),
              double(zFar));
}
