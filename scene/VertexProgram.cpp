// Loading and compiling the scene's ARB vertex programs: the file is read as lines into one
// text, handed to the driver, and the driver's verdict with the text around the reported
// error position goes to the overlay's persistent message list.
#include "scene/VertexProgram.h"

#include <cstring>
#include <limits>

#include "files/DataFile.h"
#include "glext/Extensions.h"
#include "overlay/Overlay.h"

bool ReadProgramText(const std::string& fileName, std::string& out, std::string& problem)
{
    // One opening, without blocking, of a regular file within the limit, read whole.
    if (!ReadDataFile(fileName, ProgramFileMaxBytes, out, problem))
        return false;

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

bool ReadProgramText(const std::string& fileName, std::string& out)
{
    std::string problem;
    return ReadProgramText(fileName, out, problem);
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

namespace {

long long Reported(GLenum limit)
{
    GLint reported = 0;
    glext::glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, limit, &reported);
    return reported;
}

// Makes and binds a program object and hands it the text; the compilation line goes into
// `result` and is not written.
unsigned Compile(const std::string& text, std::string& problem, ProgramCompilation& result)
{
    GLuint name = 0;
    glext::glGenProgramsARB(1, &name);
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, name);

    int refusedAt = -1;
    const std::string refusal = ProgramTextRefusal(text, VertexProgramLimits(), refusedAt, problem);
    if (!refusal.empty()) {
        // Logged as a driver error is; the object stays without a program.
        const std::string excerpt = ProgramErrorExcerpt(text, refusedAt);
        result.name = name;
        result.compiled = false;
        result.line = FormatString("compilation result: %s, pos: %d, (%s)", refusal.c_str(),
                                   refusedAt, excerpt.c_str());
        return name;
    }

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
    result.name = name;
    result.compiled = pos == -1;
    result.line =
        FormatString("compilation result: %s, pos: %d, (%s)", message, int(pos), excerpt.c_str());
    return name;
}

}  // namespace

unsigned CompileBuiltInProgram(unsigned target, const char* text, std::string& refusal)
{
    GLuint program = 0;
    glext::glGenProgramsARB(1, &program);
    glext::glBindProgramARB(target, program);
    glext::glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(text)),
                              text);
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position == -1)
        return program;
    const GLubyte* message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    refusal = message ? reinterpret_cast<const char*>(message) : "no reason given";
    glext::glDeleteProgramsARB(1, &program);
    return 0;
}

ProgramLimits VertexProgramLimits()
{
    return GuardedProgramLimits(Reported(GL_MAX_PROGRAM_PARAMETERS_ARB),
                                Reported(GL_MAX_PROGRAM_INSTRUCTIONS_ARB));
}

unsigned LoadVertexProgram(const std::string& fileName, const std::string& withoutIt)
{
    std::string text;
    std::string problem;
    if (!ReadProgramText(fileName, text, problem)) {
        ReportDataFile(fileName, problem, withoutIt);
        return 0;
    }
    ProgramCompilation result;
    const unsigned name = Compile(text, problem, result);
    LogPrint("%s", result.line.c_str());
    if (!problem.empty())
        ReportDataFile(fileName, problem, withoutIt);
    return name;
}

unsigned LoadVertexProgram(const std::string& fileName)
{
    return LoadVertexProgram(fileName, "what is drawn with it is not drawn (no vertex program)");
}

unsigned CompileVertexProgram(const std::string& text)
{
    std::string problem;
    ProgramCompilation result;
    const unsigned name = Compile(text, problem, result);
    LogPrint("%s", result.line.c_str());
    return name;
}

bool CompileProgramFile(const std::string& fileName, ProgramCompilation& result,
                        std::string& problem)
{
    result = ProgramCompilation();
    std::string text;
    if (!ReadProgramText(fileName, text, problem))
        return false;
    Compile(text, problem, result);
    return true;
}
