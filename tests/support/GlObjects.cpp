// Programs and display lists made by tests.
#include "tests/support/GlObjects.h"

#include <GL/glext.h>

#include "glext/Extensions.h"

// Wraps an ARB vertex program and a display list as owners of one GL name each, where 0 means that
// nothing is held. Load and Record make the name on first use and reuse it later, Release deletes
// it and sets it back to 0, so releasing twice does no harm. These calls work on the current
// context, which must still exist when a held name is released.
bool ArbProgram::Load(const std::string& text)
{
    if (!name)
        glext::glGenProgramsARB(1, &name);
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, name);
    glext::glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                              GLsizei(text.size()), text.data());
    // Starts at 0, so Load reports failure if the query writes nothing; -1 is the driver's sign
    // for no error.
    GLint errorPos = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPos);
    const GLubyte* message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    error = message ? reinterpret_cast<const char*>(message) : "";
    return errorPos == -1;
}

void ArbProgram::Release()
{
    if (name)
        glext::glDeleteProgramsARB(1, &name);
    name = 0;
}

DisplayList DisplayList::Adopt(GLuint list)
{
    DisplayList adopted;
    adopted.name = list;
    return adopted;
}

DisplayList& DisplayList::operator=(DisplayList&& other) noexcept
{
    // Without this test a self-move would delete the list and then keep its dead name.
    if (this != &other) {
        Release();
        name = other.name;
        other.name = 0;
    }
    return *this;
}

void DisplayList::Record(const std::function<void()>& body)
{
    if (!name)
        name = glGenLists(1);
    // GL_COMPILE stores the calls without running them. GL does not allow lists to nest, so body
    // must not start another one.
    glNewList(name, GL_COMPILE);
    body();
    glEndList();
}

void DisplayList::Release()
{
    if (name)
        glDeleteLists(name, 1);
    name = 0;
}

void OnePointAtTheOrigin()
{
    glBegin(GL_POINTS);
    glVertex3f(0, 0, 0);
    glEnd();
}

void DrawTexturedViewportQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}
