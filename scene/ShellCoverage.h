// Soft strand edges on a multisampled frame. Instead of the alpha test's hard cut at a shell's
// threshold, the shell's alpha becomes a coverage ramp that starts at the threshold, and the
// multisampled frame turns it into partial coverage of the pixel (alpha-to-coverage). Only a
// multisampled frame (asked for on the command line) takes this path; otherwise none of it
// touches the GL state.
#pragma once

// Written by ShellCoverageInit and ShellCoverageShutdown; read by the scene's shell loop.
extern bool ShellCoverageOn;  // the frame is multisampled: the shells draw with coverage

// How steeply coverage rises with texture alpha past a shell's threshold: coverage is
// clamp(CoverageSlope * (alpha - threshold)), so nothing the alpha test would drop is drawn
// and a texel 1 / CoverageSlope above the threshold covers the whole pixel. 4 is the largest
// scale the texture environment offers.
constexpr float CoverageSlope = 4.0f;

// Turns the path on when the frame has samples (FrameSamples); needs the context current.
void ShellCoverageInit();
void ShellCoverageShutdown();
// Around the shells: the combining texture environment, and back to the modulate
// environment the rest of the frame expects.
void ShellCoverageBegin();
void ShellCoverageEnd();
// For one shell of threshold `threshold`: the innermost shell (threshold 0 passes every
// texel) and blended shells keep the alpha test; the others get the coverage ramp.
void ShellCoverageShell(float threshold, bool innermost, bool blended);
