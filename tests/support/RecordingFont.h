// A font that reports what is written with it: each of the 256 glyph lists at FontListBase
// becomes a pass-through marker of its byte followed by a blank one-pixel bitmap. In feedback
// mode the overlay's text then reads back character by character with its raster positions
// (see ScreenLines and MarkedText), and nothing reaches the pixels.
#pragma once

// Replaces the glyph lists of the current render context; each bitmap advances the raster
// position by `advance` pixels. (A zero-size bitmap in a display list leaves no feedback token
// on Mesa, hence the one-pixel one.) Fails the current test if the lists do not compile.
void InstallRecordingFont(float advance = 0.0f);
