// The program resource scan: what an ARB vertex program text asks of the driver's compiler,
// counted from the text without compiling it, held against the limits the demo accepts.
// Needs no rendering context.
#pragma once

#include <string>

// What a program text can ask of the driver's compiler, counted from above without compiling:
// parameter slots (each state or program binding with the rows it covers, each declared
// constant and each element of a parameter array, counted where they are written, also when
// they are declared and never used; each distinct literal of an instruction once, vectors a
// slot each and scalars four to a slot, as the driver stores them) and instructions
// (statements other than declarations).
struct ProgramResources {
    long long parameters = 0;
    long long instructions = 0;
};
ProgramResources CountProgramResources(const std::string& text);

// The limits a text is held to before the driver sees it: the driver's own
// GL_MAX_PROGRAM_PARAMETERS_ARB and GL_MAX_PROGRAM_INSTRUCTIONS_ARB for vertex programs.
struct ProgramLimits {
    long long parameters = 0;
    long long instructions = 0;
    bool parameterCrashCap = false;  // parameters is ProgramParameterCrashCap, below the driver's
};
// Mesa 22.3's compiler crashes on more than 4096 parameter slots, whatever limit it reports.
constexpr long long ProgramParameterCrashCap = 4096;
// The limits for what the driver reports (0 or less: nothing), parameters capped at
// ProgramParameterCrashCap; instructions are held to nothing but the driver's report.
ProgramLimits GuardedProgramLimits(long long reportedParameters, long long reportedInstructions);
// Empty when the text keeps within the limits; otherwise the refusal, naming the limit passed
// and the text's count, with `position` set to the byte offset of the statement that passes it.
std::string ProgramTextRefusal(const std::string& text, const ProgramLimits& limits, int& position);
// The same, with `problem` set to the refusal when there is one, and left as it is otherwise.
std::string ProgramTextRefusal(const std::string& text, const ProgramLimits& limits, int& position,
                               std::string& problem);
