// The shells' edges. On a multisampled frame the driver shades each sample on its own, so
// every sample runs the alpha test on its own texel and a strand's edge covers the part of the
// pixel that it covers in the texture. With soft edges (SceneLook.softEdges) each shell draws
// with the coverage texture of its threshold, whose alpha is the share of the texels under the
// pixel that pass the alpha test, blended over the shells below by that share and by how far
// the view ray crosses to other strands between two shells (the vertex programs' local
// parameter 4, ShellCoverageLayer): a pixel's colour follows how much of it the strands cover
// while each pixel is shaded once. With filled slabs (SceneLook.filledSlabs) a fragment
// program also counts the strands the ray crosses up to the next shell. Where the
// driver cannot shade each sample, a multisampled frame is given up for soft edges: its
// alpha-to-coverage would give every shell of the same coverage the same samples, so the
// shells' coverage would not add up. Only a look that asks for one of the paths takes it;
// otherwise none of it touches the GL state.
#pragma once

// Written by ShellCoverageInit and ShellCoverageShutdown; read by the scene's shell loop.
extern bool ShellCoveragePerSample;  // multisampled, and each sample is shaded on its own
extern bool ShellCoverageSoft;       // soft edges on a single-sampled frame

// Turns a path on when the look asks for samples (SceneLook.msaa) and the multisampled frame
// has them (MultisampleFrameSamples), or else when it asks for soft edges; needs the context
// current. Keeps the coverage textures made. A multisampled frame on a driver
// without per-sample shading is released for soft edges, with one line on standard error.
void ShellCoverageInit();
void ShellCoverageShutdown();
// Releases the coverage textures made so far (each fur texture's are made on first use), for a
// scene that deletes or replaces its fur textures.
void ShellCoverageDropTextures();
// How a model's strands take soft edges, measured for each model and texture.
struct SoftEdgeTuning {
    // The coverage textures' level bias: a finer level keeps the strands apart where the
    // ideal frame does, at more memory read a frame.
    float lodBias;
    // Strands a view ray crosses per unit of height it rises at 45 degrees, at the model's
    // texture scale.
    float strandsAcross;
    // With filled slabs, the share of the strands crossed between two shells that a slab
    // counts.
    float fill;
};
// Before the shells: per-sample shading, or the soft edges' blending for the fur texture
// `furTexture` with the model's `tuning`, and with filled slabs their fragment program.
void ShellCoverageBegin(unsigned furTexture, const SoftEdgeTuning& tuning);
// For one shell of threshold `threshold`: with soft edges the coverage texture of the fur
// texture `furTexture`; otherwise that texture's alpha test.
void ShellCoverageShell(unsigned furTexture, float threshold);
// With soft edges, for the shell just set: `above` for every shell but the innermost, which
// hides all it covers; `crossing` the strands a view ray at 45 degrees crosses between this
// shell and the one below, and `greyBelow` that shell's grey over this one's (the vertex
// programs' local parameter 4), and with filled slabs the most strands a slab counts.
// Nothing otherwise.
void ShellCoverageLayer(bool above, float crossing, float greyBelow);
// After the shells: back to the state the rest of the frame expects, `furTexture` bound.
void ShellCoverageEnd(unsigned furTexture);
