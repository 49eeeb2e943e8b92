// A shell program reloaded from its file while the demo runs (--watch).
#pragma once

#include <string>

// Reads the program file again (p1.vsh or p2.vsh, looked up as at set-up) and, when the
// driver takes the new text, puts the new program in the place of the model's program (the torus's
// or the terrain's, by the name it was loaded from at set-up), deleting the old one. A text that
// fails to compile and a file that cannot be read leave the program that is in use bound and drawn.
// Each model has one reload line among the overlay's persistent lines, which every later reload of
// it replaces: the compilation line, with "the new text failed" and what stays after it when the
// text did not compile, or why the file was not read. A file that cannot be read, and a text
// refused before compiling, also get their line on standard error, saying what stays. False for a
// name that is neither program's.
bool SceneReloadProgram(const std::string& fileName);
// Called by SceneInit: the scene starts without reload lines.
void ForgetReloadLines();
