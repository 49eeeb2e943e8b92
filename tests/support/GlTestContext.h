// Fixtures for tests that need the real thing: an OpenGL compatibility context in a hidden
// window of the platform layer (Mesa's software renderer under Xvfb on machines without a
// GPU), optionally with the whole render-context set-up of the application shell.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/Platform.h"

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

// gtest fixture: MainWindow made hidden and InitRenderContext run on it (extension flags,
// identity view, font lists and metrics, DevIL); ReleaseRenderContext and the window go in
// TearDown. ClientWidth and ClientHeight are set to the window's size.
class RenderContextTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    int width = 320;
    int height = 240;
};

// The demo's run folder, with its data files (FUR_RUN_DIR, set by the build); empty if unset.
std::string RunFolder();

// The working directory changed for the object's lifetime, and restored afterwards.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
    bool Ok() const { return changed; }

private:
    std::string previous;
    bool changed = false;
};

// A fresh empty directory under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path;
};
