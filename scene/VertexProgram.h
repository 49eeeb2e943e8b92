// ARB vertex programs from text files, with every compilation reported on the overlay.
#pragma once

#include <string>

// Program name, or 0 when the file cannot be opened (a directory counts as such).
unsigned LoadVertexProgram(const std::string& fileName);
// Always creates and binds a program object; reports the driver's verdict with LogPrint.
unsigned CompileVertexProgram(const std::string& text);

// The text LoadVertexProgram compiles: the file read line by line, each line stored without
// its line feed (and without a carriage return directly before it) and followed by one line
// feed, so the result is the content plus one extra line feed. False, with out left empty,
// when the file cannot be opened or is a directory. Needs no rendering context.
bool ReadProgramText(const std::string& fileName, std::string& out);
// The bytes of text from pos - 10 to pos + 8 clipped to the text, ending early at a zero
// byte; empty when pos is negative or the window lies wholly past the end.
std::string ProgramErrorExcerpt(const std::string& text, int pos);
