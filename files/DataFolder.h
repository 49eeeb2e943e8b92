// Where the demo's data files are read from. The working directory comes first, as it always
// has; a file that is not there is read from the installed data folder, found from the
// executable's own folder so that a moved installation still finds it; a folder named on the
// command line replaces both.
#pragma once

#include <string>
#include <vector>

// Everything the lookup keeps. Written by SetDataFolder (the named folder, before the window
// exists) and by DataFilePath (the folders it has announced); read by DataFilePath.
struct DataFolderState {
    std::string named;                   // --data: the only folder read from; empty when none
    std::vector<std::string> announced;  // folders already named on standard error
    bool installedUnknownSaid = false;   // the line that the installed folder is unknown
};
extern DataFolderState dataFolderState;
// Back to the start: no folder named, none announced.
void ResetDataFolders();
// The folder named on the command line (--data) that every data file is read from from now
// on; empty for the usual lookup.
void SetDataFolder(const std::string& folder);

// Why `folder` cannot be the folder the data files are read from, in a few words ("No such
// file or directory", "a regular file", "a FIFO", "Permission denied"...); empty when it is a
// folder whose files can be opened by name. The folder is only looked at, never opened.
std::string DataFolderProblem(const std::string& folder);

// The installed data folder as seen from the executable, "<its folder>/<relative path of the
// installation>"; empty when the executable's folder is not known.
std::string InstalledDataFolder();

// The name to open for the data file `fileName` (a bare name such as "p1.vsh"): inside the
// named folder when one is set; else the name itself when the working directory has it (or
// when the installed data folder does not); else inside the installed data folder. The first
// time a file is taken from a folder other than the working directory, one line on standard
// error names that folder. The first time a file is not in the working directory and the
// installed data folder cannot be found (the executable's folder is unknown), one line says
// so and how to name the folder (--data).
std::string DataFilePath(const std::string& fileName);
