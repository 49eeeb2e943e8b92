// The device context, the one rendering context, the bitmap font and the image library.
// Set up once while the window is hidden; taken down after the scene has released its objects.
#include "window/RenderContext.h"

#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <IL/il.h>
#include <IL/ilu.h>
#define ILUT_USE_OPENGL  // the header declares the OpenGL half only on request
#include <IL/ilut.h>

#include "files/DataFile.h"
#include "files/TextureFile.h"
#include "glext/Extensions.h"
#include "math/Camera.h"
#include "window/MultisampleFrame.h"
#include "window/Window.h"

HDC WindowDC = nullptr;
HGLRC RenderContext = nullptr;
unsigned FontListBase = 0;
TEXTMETRIC FontMetrics = {};

namespace {

bool imageLibraryReady = false;

}  // namespace

bool InitRenderContext()
{
    WindowDC = GetDC(MainWindow);
    if (!WindowDC)
        return false;

    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = 40;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 24;
    descriptor.cDepthBits = 16;
    SetPixelFormat(WindowDC, ChoosePixelFormat(WindowDC, &descriptor), &descriptor);

    RenderContext = CreateGlContext(WindowDC);
    if (!RenderContext)
        return false;
    if (!MakeGlContextCurrent(WindowDC, RenderContext))
        return false;

    ExtensionLoaderInit();
    ViewMatrix.SetIdentity();

    // List FontListBase + ch draws character code ch, for every code 0 .. 255.
    FontListBase = glGenLists(256);
    UseFontBitmaps(WindowDC, 0, 256, FontListBase);
    GetTextMetrics(WindowDC, &FontMetrics);

    ilInit();
    iluInit();
    ilutInit();
    ilutRenderer(ILUT_OPENGL);  // needs the context current: it reads the driver's limits
    imageLibraryReady = true;
    return true;
}

void ReleaseRenderContext()
{
    if (imageLibraryReady) {
        ilShutDown();
        imageLibraryReady = false;
    }
    if (FontListBase != 0 && RenderContext) {
        glDeleteLists(FontListBase, 256);
        FontListBase = 0;
    }
    MultisampleFrameRelease();
    MakeGlContextCurrent(nullptr, nullptr);
    if (RenderContext) {
        DeleteGlContext(RenderContext);
        RenderContext = nullptr;
    }
    if (WindowDC) {
        ReleaseDC(MainWindow, WindowDC);
        WindowDC = nullptr;
    }
}

unsigned LoadTexture(const std::string& fileName, bool failIfUnreadable)
{
    const ILuint image = iluGenImage();
    ilBindImage(image);
    // The file is read once; the check and the image library see the same bytes, so nothing
    // can change between them. A file the library would misread counts as unreadable.
    std::string bytes;
    ILenum type = IL_TYPE_UNKNOWN;
    std::string problem;
    bool loaded = ReadTextureFile(fileName, bytes, type, problem);
    if (loaded && !ilLoadL(type, bytes.data(), ILuint(bytes.size()))) {
        loaded = false;
        problem = "the image library cannot decode it";
    }
    bytes.clear();
    bytes.shrink_to_fit();
    if (!loaded) {
        if (failIfUnreadable) {
            ReportDataFile(fileName, problem, "no texture is made from it");
            iluDeleteImage(image);
            return 0;
        }
        ReportDataFile(fileName, problem, "the texture is the image library's default image");
        ilDefaultImage();
    }
    const GLuint texture = ilutGLBindTexImage();
    iluDeleteImage(image);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return texture;
}

bool MakeTextureLevels()
{
    if (!ExtensionFlags.GL_SGIS_generate_mipmap)
        return false;
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0)
        return false;
    // The base level goes out and back in unchanged (RGBA bytes hold every texel of an RGB
    // or RGBA texture exactly); loading it with generation on makes the driver build the rest.
    std::vector<unsigned char> base(std::size_t(width) * std::size_t(height) * 4);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, base.data());
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, base.data());
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_FALSE);
    glPopClientAttrib();
    return true;
}
