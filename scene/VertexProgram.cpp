// Loading and compiling the scene's ARB vertex programs: the file is read as lines into one
// text, handed to the driver, and the driver's verdict with the text around the reported
// error position goes to the overlay's persistent message list.
#include "scene/VertexProgram.h"

#include <cstdio>
#include <limits>
#include <sys/stat.h>

#include "glext/Extensions.h"
#include "overlay/Overlay.h"

bool ReadProgramText(const std::string& fileName, std::string& out)
{
    out.clear();
    std::FILE* file = std::fopen(fileName.c_str(), "r");
    if (!file)
        return false;

    // On Linux a directory opens like a file and only its reads fail; it holds no program.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return false;
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        out.reserve(std::size_t(info.st_size) + 1);

    // The bytes are taken in large blocks; splitting them into lines happens below in one
    // pass. Reading stops at the end of the file or at the first failing read.
    char block[1 << 16];
    for (;;) {
        std::size_t got = std::fread(block, 1, sizeof block, file);
        out.append(block, got);
        if (got < sizeof block)
            break;
    }
    std::fclose(file);

    // Every line is stored without the carriage return that directly precedes its line
    // feed; bytes are moved down in place, so a large file costs one linear pass. The end
    // of the file is only noticed by the read that finds nothing more, which adds the last
    // line (empty when the file ends in a line feed) and its line feed: one extra line feed.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            continue;
        out[kept++] = out[i];
    }
    out.resize(kept);
    out.push_back('\n');
    return true;
}

std::string ProgramErrorExcerpt(const std::string& text, int pos)
{
    if (pos < 0 || text.empty())
        return std::string();
    // 64-bit bounds: pos + 8 must not overflow for positions near the top of int.
    long long first = static_cast<long long>(pos) - 10;
    long long last = static_cast<long long>(pos) + 8;
    if (first < 0)
        first = 0;
    if (last > static_cast<long long>(text.size()) - 1)
        last = static_cast<long long>(text.size()) - 1;
    std::string excerpt;
    for (long long i = first; i <= last; ++i) {
        char c = text[std::size_t(i)];
        if (c == '\0')
            break;
        excerpt.push_back(c);
    }
    return excerpt;
}

unsigned LoadVertexProgram(const std::string& fileName)
{
    std::string text;
    if (!ReadProgramText(fileName, text))
        return 0;
    return CompileVertexProgram(text);
}

unsigned CompileVertexProgram(const std::string& text)
{
    GLuint name = 0;
    glext::glGenProgramsARB(1, &name);
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, name);
    // c_str keeps the terminating zero behind the counted bytes: the driver's parser reads
    // up to it whatever length it is given. The length must not turn negative, which the
    // parser does not survive; a text beyond the range of GLsizei is cut to fit.
    GLsizei length = text.size() > std::size_t(std::numeric_limits<GLsizei>::max())
                         ? std::numeric_limits<GLsizei>::max()
                         : GLsizei(text.size());
    glext::glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, length,
                              text.c_str());

    const GLubyte* driverMessage = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    const char* message = driverMessage ? reinterpret_cast<const char*>(driverMessage) : "";
    GLint pos = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &pos);

    std::string excerpt = ProgramErrorExcerpt(text, pos);
    LogPrint("compilation result: %s, pos: %d, (%s)", message, int(pos), excerpt.c_str());
    return name;
}
