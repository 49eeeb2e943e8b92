// The multisampled frame the scene draws into when multisampling is asked for: an offscreen
// colour and depth target with that many samples a pixel, resolved into the window's back
// buffer before the overlay draws. The window keeps its plain pixel format: the software
// driver offers multisampled window formats whose buffers hold one sample a pixel, and with
// such a window current its alpha-to-coverage lights every sample of any fragment, even in
// an offscreen target.
#pragma once

// Samples a pixel of the frame as the driver made it (it may give more than asked for), 0
// without one. Read by the scene's shell coverage.
int MultisampleFrameSamples();

// Makes the target's objects for `msaa` samples a pixel (storage follows later, at the
// frame's size). False, leaving nothing behind and the reason in MultisampleFrameProblem, when
// the driver lacks framebuffer objects or that many samples. Needs the context current.
bool MultisampleFrameInit(int msaa);
// Why the last MultisampleFrameInit, or MultisampleFrameBegin at a new size, failed.
const char* MultisampleFrameProblem();
// Deletes the target (with the context current); harmless when there is none.
void MultisampleFrameRelease();
// Binds the target for drawing, sized to width x height (its storage is remade whenever the
// size changes). False when the driver refuses storage of that size, with the reason in
// MultisampleFrameProblem; the window's own buffer stays bound then, and the storage is tried
// again at the next size.
bool MultisampleFrameBegin(int width, int height);
// Averages the samples into the window's back buffer and binds the window's buffer again;
// nothing while the storage is refused.
void MultisampleFrameResolve();
