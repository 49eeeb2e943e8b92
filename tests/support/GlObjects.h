// OpenGL objects a test makes for itself: an ARB vertex program from a short text and a
// display list from a few calls, each deleted with its owner. Release them before the
// context goes (in TearDown); afterwards the destructors find nothing left to delete.
#pragma once

#include <GL/gl.h>

#include <functional>
#include <string>

// The whole texture once over the whole viewport, with identity matrices assumed: (0, 0) at
// the lower left corner, (1, 1) at the upper right.
void DrawTexturedViewportQuad();

// An ARB vertex program compiled from text and left bound to GL_VERTEX_PROGRAM_ARB.
// Needs the extension entry points loaded (ExtensionLoaderInit or InitRenderContext).
class ArbProgram {
public:
    ArbProgram() = default;
    ~ArbProgram() { Release(); }
    ArbProgram(const ArbProgram&) = delete;
    ArbProgram& operator=(const ArbProgram&) = delete;

    // Makes the program on first use, binds it and loads text into it; true when the driver
    // reports no error position. Error() then holds the driver's error string.
    bool Load(const std::string& text);
    GLuint Name() const { return name; }
    const std::string& Error() const { return error; }
    void Release();

private:
    GLuint name = 0;
    std::string error;
};

// A display list compiled from the calls of a function.
class DisplayList {
public:
    DisplayList() = default;
    explicit DisplayList(const std::function<void()>& body) { Record(body); }
    // Takes over a list made elsewhere (by the code under test).
    static DisplayList Adopt(GLuint list);
    ~DisplayList() { Release(); }
    DisplayList(DisplayList&& other) noexcept : name(other.name) { other.name = 0; }
    DisplayList& operator=(DisplayList&& other) noexcept;
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    // Compiles body into the list, which is made on first use.
    void Record(const std::function<void()>& body);
    GLuint Name() const { return name; }
    void Release();

private:
    GLuint name = 0;
};

// Bodies for DisplayList: no calls at all, and one point at the origin.
inline void NoCalls() {}
void OnePointAtTheOrigin();
