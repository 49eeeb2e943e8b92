/*
 * Finds llvmpipe by a substring search in GL_RENDERER; a null or different renderer gives an empty
 * text.
 */
#include "tests/support/GlFeature.h"

#include <cstring>

#include <GL/gl.h>

std::string RendererWithEveryFeature()
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr || std::strstr(renderer, "llvmpipe") == nullptr)
        return std::string();
    return renderer;
}
