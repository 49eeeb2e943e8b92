// Fixtures for tests that need the real thing: an OpenGL compatibility context in a hidden
// window of the platform layer (Mesa's software renderer under Xvfb on machines without a
// GPU), optionally with the whole render-context set-up of the application shell.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "tests/support/TestFiles.h"  // most tests with a context also work with files

// A hidden window of the given client size with a current context; torn down in reverse.
class GlTestContext {
public:
    explicit GlTestContext(int width = 256, int height = 256);
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool Ok() const { return context != nullptr; }

    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
};

// gtest fixture: a bare context (no font, no image library). Fails the test when no
// context can be made.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    GlTestContext* gl = nullptr;
};

// gtest fixture: a bare context with the extension entry points loaded, for tests of ARB
// vertex programs. Fails the test when the driver offers none.
class ArbGlTest : public GlTest {
protected:
    void SetUp() override;
};

// gtest fixture: MainWindow made hidden and InitRenderContext run on it (extension flags,
// identity view, font lists and metrics, DevIL); ReleaseRenderContext and the window go in
// TearDown, followed by ResetProgramState. ClientWidth and ClientHeight are set to the
// window's size. A subclass may change the size and the window procedure before SetUp.
class RenderContextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    int width = 320;
    int height = 240;
    WindowProcFn windowProc = nullptr;  // none: one that only calls DefWindowProc
};

// gtest fixture: the render context, with the demo's run folder as the working directory
// while the test runs, as the scene expects for its data files.
class RunFolderTest : public RenderContextTest {
protected:
    void SetUp() override;
    WorkingDirectory runFolder{DemoRunDir()};
};
