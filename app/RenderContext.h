// What the whole program draws with: the device context, the one rendering context, the
// bitmap font and the image library that turns files into textures.
#pragma once

#include <string>

#include "platform/Platform.h"

// All written by InitRenderContext and cleared by ReleaseRenderContext; read by the overlay.
extern HDC WindowDC;
extern HGLRC RenderContext;
extern unsigned FontListBase;
extern TEXTMETRIC FontMetrics;

bool InitRenderContext();
void ReleaseRenderContext();
// A new texture from the image file, bound to GL_TEXTURE_2D with linear filters. An
// unreadable file gives 0 when failIfUnreadable, else a texture of the library's default image.
unsigned LoadTexture(const std::string& fileName, bool failIfUnreadable);
