// ARB vertex programs from text files, with every compilation reported on the overlay.
#pragma once

#include <string>

// Program name, or 0 when the file cannot be opened (a directory counts as such).
unsigned LoadVertexProgram(const std::string& fileName);
// Always creates and binds a program object; reports the driver's verdict with LogPrint.
unsigned CompileVertexProgram(const std::string& text);
