// Waiting for a window on an X server of a story's own, without keeping a connection to it.
#pragma once

#include <string>

// True once a viewable top-level window of class `windowClass` is on the display; false after
// `seconds` without one. The connection is closed again before returning, so the server can
// be killed without taking the test process along.
bool WaitForViewableClass(const std::string& displayName, const char* windowClass, double seconds);
// True once a top-level window of class `windowClass` exists on the display, shown or not
// (looked for every few milliseconds); false after `seconds` without one. Closed again too.
bool WaitForClassWindow(const std::string& displayName, const char* windowClass, double seconds,
                        bool viewable = false);
