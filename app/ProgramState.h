// The one reset of the whole program: every program-wide variable put back as a fresh process
// has it. Each owner keeps its own record and its own reset; this calls all of them, so that a
// test or a benchmark size that starts again starts from the same state as the demo does.
#pragma once

// Calls the resets of the window, the frame clock, the data folders, the overlay, the scene
// (with its look and fins), the window procedure, the main loop and the launch. Touches no
// OpenGL object: the render context and the extension flags belong to whoever made the
// context, and the platform layer clears its own record in PlatformShutdown.
void ResetProgramState();
