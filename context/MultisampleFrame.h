// The multisampled frame the scene draws into when the window was made with samples: an
// offscreen colour and depth target with the window's sample count, resolved into the
// window's back buffer before the overlay draws. The software driver hands out
// multisampled window formats whose buffers hold one sample a pixel, so the samples live
// here, where every driver keeps them.
#pragma once

// Makes the target's objects for `samples` samples a pixel (storage follows later, at the
// frame's size). False, leaving nothing behind, when the driver lacks framebuffer objects or
// that many samples. Needs the context current.
bool MultisampleFrameInit(int samples);
void MultisampleFrameRelease();
// Binds the target for drawing, sized to width x height (its storage is remade whenever the
// size changes). False when the driver refuses storage of that size; the window's own buffer
// stays bound then.
bool MultisampleFrameBegin(int width, int height);
// Averages the samples into the window's back buffer and binds the window's buffer again.
void MultisampleFrameResolve();
