// ARB vertex programs from text files, with every compilation reported on the overlay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The largest vertex program file read: far above any hand-written program (ours are about
// 1 KB) and above the 50 MB of comments the loader is known to get through in well under a
// second; a larger file is refused without reading it.
constexpr std::uint64_t ProgramFileMaxBytes = std::uint64_t(64) << 20;

// Program name, or 0 when the file cannot be read: missing, without permission, a directory,
// FIFO or device, or larger than ProgramFileMaxBytes. Such a file gets one line on standard
// error naming it, the reason, and `withoutIt`, what the demo does without the program; so
// does a text that CompileVertexProgram refuses.
unsigned LoadVertexProgram(const std::string& fileName, const std::string& withoutIt);
// The same, telling standard error only that what is drawn with the program is not drawn.
unsigned LoadVertexProgram(const std::string& fileName);
// Always creates and binds a program object; reports the driver's verdict with LogPrint. A
// text that goes past VertexProgramLimits (see ProgramTextRefusal) is not handed to the driver,
// whose compiler is known to crash on such texts: the object then holds no program and the
// line reports the refusal as a driver error would, with its position and excerpt.
unsigned CompileVertexProgram(const std::string& text);

// The text LoadVertexProgram compiles: the file read once (ReadDataFile, at most
// ProgramFileMaxBytes) and taken line by line, each line stored without its line feed (and
// without a carriage return directly before it) and followed by one line feed, so the result
// is the content plus one extra line feed. False, with out left empty and `problem` saying
// why, when the file cannot be read. Needs no rendering context.
bool ReadProgramText(const std::string& fileName, std::string& out, std::string& problem);
bool ReadProgramText(const std::string& fileName, std::string& out);
// The bytes of text from pos - 10 to pos + 8 clipped to the text, ending early at a zero
// byte; empty when pos is negative or the window lies wholly past the end.
std::string ProgramErrorExcerpt(const std::string& text, int pos);

// What a program text can ask of the driver's compiler, counted from above without compiling:
// parameter slots (each constant vector or scalar, each state or program binding with the
// rows it covers, each element of a parameter array, counted where they are written, also when
// they are declared and never used) and instructions (statements other than declarations).
struct ProgramResources {
    long long parameters = 0;
    long long instructions = 0;
};
ProgramResources CountProgramResources(const std::string& text);

// The limits a text is held to before the driver sees it: the driver's own
// GL_MAX_PROGRAM_PARAMETERS_ARB and GL_MAX_PROGRAM_INSTRUCTIONS_ARB for vertex programs, each
// capped (ProgramParameterCap, ProgramInstructionCap) because Mesa reports limits it does not
// enforce: it crashes on more than 4096 parameter slots in use and takes seconds and gigabytes
// for a million instructions.
struct ProgramLimits {
    long long parameters;
    long long instructions;
};
constexpr long long ProgramParameterCap = 2048;
constexpr long long ProgramInstructionCap = 16384;
// Needs a current context with ARB vertex programs.
ProgramLimits VertexProgramLimits();

// Empty when the text keeps within the limits; otherwise the refusal in the driver's own
// form, "line L, char C: error: ...", naming the limit passed, with `position` set to the byte
// offset of the statement that passes it.
std::string ProgramTextRefusal(const std::string& text, const ProgramLimits& limits,
                               int& position);
