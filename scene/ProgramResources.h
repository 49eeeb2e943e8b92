// The program resource scan: what an ARB vertex program text asks of the driver's compiler,
// counted from the text without compiling it, held against the limits the demo accepts.
// Needs no rendering context.
#pragma once

#include <string>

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
// Empty when the text keeps within the limits; otherwise the refusal in the driver's own
// form, "line L, char C: error: ...", naming the limit passed, with `position` set to the byte
// offset of the statement that passes it.
std::string ProgramTextRefusal(const std::string& text, const ProgramLimits& limits, int& position);
// The same, with `problem` set to the refusal's short form (without the line and character)
// when there is one, and left as it is otherwise.
std::string ProgramTextRefusal(const std::string& text, const ProgramLimits& limits, int& position,
                               std::string& problem);
