// Shared by the tests of what an installation and the package hold: a command's output, a
// text's lines, and the newest entry of the changelog.
#pragma once

#include <string>
#include <vector>

// Runs a shell command; its standard output (standard error too when the command says
// 2>&1) into *output, and its exit status as the shell gives it (0 for success).
int RunCommand(const std::string& command, std::string* output);

// The command run with the system's own tool: the sanitized suite preloads its runtime for the
// project's programs (LD_PRELOAD), which a tool of the system must not inherit.
std::string SystemTool(const std::string& command);

// The path in single quotes, for a shell command.
std::string Quote(const std::string& path);

std::vector<std::string> Lines(const std::string& text);

// The newest entry of debian/changelog: its version ("1.1.0") and its date as YYYY-MM-DD;
// empty when the entry cannot be read.
std::string ChangelogVersion();
std::string ChangelogDate();
