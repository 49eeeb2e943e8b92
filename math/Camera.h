// The camera: one world-to-eye matrix, moved and turned in its own frame, saved and
// restored as poses, loaded as the model-view matrix; and the perspective projection.
#pragma once

#include "math/Matrix4.h"

// Written by the camera operations below (from the main loop's keys, the mouse drag, the
// context set-up's identity reset and the scene's start view and model switches); read by
// ApplyView.
extern Matrix4 ViewMatrix;

void CameraTranslate(float dx, float dy, float dz);
void CameraRotateX(float angle);
void CameraRotateY(float angle);
void CameraRotateZ(float angle);

// The eye-to-world transform (inverse of ViewMatrix); its translation is the eye position.
Matrix4 GetCameraPose();
void SetCameraPose(const Matrix4& pose);

// Puts the eye at (x, y, z) in the world, turned by yaw about the world's vertical and then
// pitched down by pitch (radians; both 0 look along -z, a positive yaw turns to the right, towards
// +x).
void SetCameraView(float x, float y, float z, float yaw, float pitch);

// glLoadMatrixf of ViewMatrix into the current matrix (the model-view one).
void ApplyView();
// Multiplies a frustum for the vertical field of view (degrees) into the current matrix.
void SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar);
