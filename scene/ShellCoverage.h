// Soft strand edges on a multisampled frame. Instead of the alpha test's hard cut, a shell
// draws with the coverage texture of its threshold, whose alpha is the share of the texels
// under a pixel that pass the test, and the multisampled frame turns that share into partial
// coverage of the pixel (alpha-to-coverage). Only a multisampled frame (asked for on the
// command line) takes this path; otherwise none of it touches the GL state.
#pragma once

// Written by ShellCoverageInit and ShellCoverageShutdown; read by the scene's shell loop.
extern bool ShellCoverageOn;  // the frame is multisampled: the shells draw with coverage

// Taken off the coverage before it becomes samples. The software driver's alpha-to-coverage
// lights floor(4 alpha) + 1 of 4 samples for any alpha above 0, with no dithering, so a pixel
// with a little coverage of the outer shells would get a whole sample of their tips; this
// offset, chosen by the anti-aliasing measure (best of 0.125 to 0.4), sheds that excess.
constexpr float CoverageAlphaOffset = 0.2f;

// Turns the path on when the frame has samples (FrameSamples) and the coverage textures can
// be made from the fur texture; needs the context current and the fur texture loaded.
void ShellCoverageInit();
void ShellCoverageShutdown();
// For one shell of threshold `threshold`: blended shells keep the fur texture and the alpha
// test; the others bind their coverage texture and draw with alpha-to-coverage.
void ShellCoverageShell(float threshold, bool blended);
// After the shells: alpha-to-coverage off and the fur texture bound again.
void ShellCoverageEnd();
