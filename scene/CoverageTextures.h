// Texture levels that keep an alpha-tested texture's coverage when it is minified. A shell
// keeps the texels whose alpha reaches its threshold; filtering the alpha itself and testing
// afterwards gives wrong coverage (an average of strand heights is not the share of strands
// that reach a height). So each threshold gets its own texture whose alpha is that share:
// 1 where the source texel passes and 0 where it does not at the full size, and in every
// smaller level the fraction of passing texels under it, with the colour averaged over the
// passing texels only. Drawn with alpha-to-coverage, a level's alpha becomes the part of the
// pixel the strands cover.
#pragma once

#include <cstdint>
#include <vector>

// The levels of one threshold from RGBA texels (rows of `width`, both sides powers of two),
// level 0 first, each level's texels RGBA. A texel passes when its alpha byte is at least
// `leastAlpha`: the alpha test at threshold t keeps the bytes from ceil(255 t) up.
std::vector<std::vector<std::uint8_t>> CoverageLevels(const std::vector<std::uint8_t>& rgba,
                                                      int width, int height, int leastAlpha);

// Reads back the RGBA texels of `source` (a 2D texture with power-of-two sides) for the
// coverage textures; false, keeping none, when its sides are not powers of two. Leaves
// `source` bound. Needs the context current.
bool CoverageTexturesInit(unsigned source);
// The coverage texture of the alpha test at `threshold`, with repeat wrapping and trilinear
// filtering, made on first use (one for each of the 256 alpha bytes at most); bound to
// GL_TEXTURE_2D. 0, binding nothing, before CoverageTexturesInit.
unsigned BindCoverageTexture(float threshold);
// Deletes the textures made and forgets the texels.
void CoverageTexturesRelease();
