// ARB vertex programs from text files, with every compilation reported on the overlay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/ProgramResources.h"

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
// whose compiler may crash on such texts: the object then holds no program and the
// line reports the refusal as a driver error would, with its position and excerpt.
unsigned CompileVertexProgram(const std::string& text);

// A program text built into the demo, for `target` (GL_VERTEX_PROGRAM_ARB or
// GL_FRAGMENT_PROGRAM_ARB): its new program object, bound, or 0 when the driver refuses the
// text, with the object deleted and `refusal` holding the driver's message (or "no reason
// given").
unsigned CompileBuiltInProgram(unsigned target, const char* text, std::string& refusal);

// One compilation as CompileVertexProgram makes it, with its line kept instead of written.
struct ProgramCompilation {
    unsigned name = 0;      // the new program object, made and bound whatever the verdict
    bool compiled = false;  // the driver took the text (error position -1)
    std::string line;       // "compilation result: ..., pos: ..., (...)"
};
// Reads the file as LoadVertexProgram does and compiles its text into a new program object,
// writing no line anywhere: the caller decides what to keep and what to say. False, with no
// object made and `problem` saying why, when the file cannot be read; `problem` also carries
// a refusal of the text before compiling (the object is then made and holds no program).
bool CompileProgramFile(const std::string& fileName, ProgramCompilation& result,
                        std::string& problem);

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

// The limits CompileVertexProgram holds a text to: the driver's GL_MAX_PROGRAM_PARAMETERS_ARB
// and GL_MAX_PROGRAM_INSTRUCTIONS_ARB for vertex programs, through GuardedProgramLimits.
// Needs a current context with ARB vertex programs.
ProgramLimits VertexProgramLimits();
