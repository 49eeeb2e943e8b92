// Real contexts for tests: a hidden window of the platform layer with a current OpenGL
// context, or the application shell's whole render-context set-up on such a window.
#include "tests/support/GlTestContext.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/MainLoop.h"
#include "app/WindowProc.h"
#include "app/base/RenderContext.h"

namespace {

LRESULT TestWindowProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

void RemoveTree(const std::string& path)
{
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "/" + name;
            struct stat info;
            if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                chmod(child.c_str(), 0700);
                RemoveTree(child);
            } else {
                unlink(child.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

}  // namespace

GlTestContext::GlTestContext(int width, int height)
{
    if (!RegisterWindowClass("glclass", TestWindowProc))
        return;
    window = CreateMainWindow("glclass", "gltest", width, height);
    if (!window)
        return;
    dc = GetDC(window);
    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = 40;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.cColorBits = 24;
    descriptor.cDepthBits = 16;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &descriptor), &descriptor);
    HGLRC made = CreateGlContext(dc);
    if (made && MakeGlContextCurrent(dc, made))
        context = made;
    else
        DeleteGlContext(made);
}

GlTestContext::~GlTestContext()
{
    MakeGlContextCurrent(nullptr, nullptr);
    DeleteGlContext(context);
    if (window)
        DestroyMainWindow(window);
    PlatformShutdown();
}

void GlTest::SetUp()
{
    gl = new GlTestContext();
    ASSERT_TRUE(gl->Ok()) << "no OpenGL context (is DISPLAY set?): " << PlatformLastError();
}

void GlTest::TearDown()
{
    delete gl;
    gl = nullptr;
}

void RenderContextTest::SetUp()
{
    ASSERT_TRUE(RegisterWindowClass("glclass", TestWindowProc)) << PlatformLastError();
    MainWindow = CreateMainWindow("glclass", "gltest", width, height);
    ASSERT_NE(MainWindow, nullptr) << PlatformLastError();
    ASSERT_TRUE(InitRenderContext()) << "render context set-up failed: " << PlatformLastError();
    GetClientSize(MainWindow, &ClientWidth, &ClientHeight);
}

void RenderContextTest::TearDown()
{
    ReleaseRenderContext();
    if (MainWindow)
        DestroyMainWindow(MainWindow);
    MainWindow = nullptr;
    PlatformShutdown();
}

std::string RunFolder()
{
    const char* dir = std::getenv("FUR_RUN_DIR");
    return dir ? dir : "";
}

WorkingDirectory::WorkingDirectory(const std::string& path)
{
    char cwd[4096];
    if (path.empty() || !getcwd(cwd, sizeof cwd))
        return;
    previous = cwd;
    changed = chdir(path.c_str()) == 0;
}

WorkingDirectory::~WorkingDirectory()
{
    if (changed && chdir(previous.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << previous;
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/furtest-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path = pattern;
}

TempDir::~TempDir() { RemoveTree(path); }

void TempDir::Write(const std::string& name, const std::string& bytes) const
{
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
