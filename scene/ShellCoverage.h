// The shells on a multisampled frame. Where the driver shades each sample on its own, every
// sample runs the alpha test on its own texel, so a strand's edge covers the part of the pixel
// that it covers in the texture. Elsewhere a shell draws with the coverage texture of its
// threshold, whose alpha is the share of the texels under the pixel that pass the test, and
// alpha-to-coverage turns that share into covered samples. Only a multisampled frame (asked
// for on the command line) takes either path; otherwise none of it touches the GL state.
#pragma once

// Written by ShellCoverageInit and ShellCoverageShutdown; read by the scene's shell loop.
extern bool ShellCoverageOn;         // the frame is multisampled
extern bool ShellCoveragePerSample;  // and each sample is shaded on its own

// Turns the path on when the multisampled frame has samples (MultisampleFrameSamples); needs
// the context current and the fur texture loaded.
void ShellCoverageInit();
void ShellCoverageShutdown();
// Releases the coverage textures, made from the fur texture at ShellCoverageInit, for a scene
// that draws with other textures since: its shells then take the alpha test.
void ShellCoverageDropTextures();
// Before the shells: per-sample shading where the driver has it.
void ShellCoverageBegin();
// For one shell of threshold `threshold`: with per-sample shading, and for blended shells, the
// fur texture and the alpha test; otherwise the coverage texture with alpha-to-coverage.
void ShellCoverageShell(float threshold, bool blended);
// After the shells: back to the state the rest of the frame expects, the fur texture bound.
void ShellCoverageEnd();
