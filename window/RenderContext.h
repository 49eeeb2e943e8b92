// What the whole program draws with: the device context, the one rendering context, the
// bitmap font and the image library that turns files into textures.
#pragma once

#include <string>

#include "platform/Platform.h"

// Each written by InitRenderContext and cleared by ReleaseRenderContext, nothing else.
extern HDC WindowDC;            // read by the overlay's swap and the first paint's loading text
extern HGLRC RenderContext;     // read only here
extern unsigned FontListBase;   // read by the overlay's text
extern TEXTMETRIC FontMetrics;  // read by the overlay's layout (tmHeight, tmAveCharWidth)

bool InitRenderContext();
void ReleaseRenderContext();
// A new texture from the image file, bound to GL_TEXTURE_2D with linear filters. An
// unreadable file gives 0 when failIfUnreadable, else a texture of the library's default image.
unsigned LoadTexture(const std::string& fileName, bool failIfUnreadable);
// Gives the texture bound to GL_TEXTURE_2D its mipmap levels, made by the driver from the base
// level (GL_SGIS_generate_mipmap); the base level and the filters stay as they are. False,
// with nothing changed, when the driver cannot make them. Every way the program makes texture
// levels goes through here.
bool MakeTextureLevels();
