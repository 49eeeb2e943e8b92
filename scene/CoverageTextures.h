// Texture levels that keep an alpha-tested texture's coverage when it is minified. A shell
// keeps the texels whose alpha reaches its threshold; filtering the alpha itself and testing
// afterwards gives wrong coverage (an average of strand heights is not the share of strands
// that reach a height). So each threshold gets its own texture whose alpha is that share:
// 1 where the source texel passes and 0 where it does not at the full size, and in every
// smaller level the fraction of passing texels under it, with the colour premultiplied by it
// (the passing texels' colours summed over all texels under it). A level's alpha is the part
// of the pixel the strands cover.
#pragma once

#include <cstdint>
#include <vector>

// The levels of one threshold from RGBA texels (rows of `width`, both sides powers of two),
// level 0 first, each level's texels RGBA. A texel passes when its alpha byte is at least
// `leastAlpha`: the alpha test at threshold t keeps the bytes from ceil(255 t) up; one that
// fails is black and clear.
std::vector<std::vector<std::uint8_t>> CoverageLevels(const std::vector<std::uint8_t>& rgba,
                                                      int width, int height, int leastAlpha);

// RGBA texels `factor` times as many each way, each what bilinear filtering of the source
// gives at its centre, wrapping around the edges as a repeating texture does.
std::vector<std::uint8_t> Upsampled(const std::vector<std::uint8_t>& rgba, int width, int height,
                                    int factor);

// The coverage texture of the alpha test at `threshold` on the 2D texture `source`, with repeat
// wrapping and bilinear filtering within the nearest level, made on first use (the source's texels
// are read back the first time it is named). Its levels come from the alpha test of the source's
// bilinear filtering at four times its size each way (less for a source over 256 texels a side,
// down to its own size from 1024), so they follow the strands' edges where the alpha test cuts
// them; it starts at half that scale. Bound to GL_TEXTURE_2D; 0, binding nothing else, when the
// source's sides are not powers of two. Needs the context current.
unsigned BindCoverageTexture(unsigned source, float threshold);
// Deletes the textures made and forgets the sources' texels.
void CoverageTexturesRelease();
