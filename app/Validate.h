// --validate: the demo draws each golden case at its reference's size, in a run of its own,
// and holds the picture to the reference installed with the data files, one line a case.
#pragma once

#include "app/CommandLine.h"

// The folder holding golden/ and the data files the cases are drawn with: the --data folder
// when one is named; else the installed data folder, or the executable's own folder (the
// build's run folder), whichever holds golden/cases.json. Empty when none does.
std::string ValidationFolder(const std::string& dataFolder);

// Draws and compares every case, printing one line each and a last line with the count, the
// renderer and the measure used. The exit code: 0 when every picture matches, 1 otherwise
// (also when the pictures cannot be found or a line cannot be written).
int RunValidation(const CommandLineOptions& options);
