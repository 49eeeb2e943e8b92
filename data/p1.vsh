!!ARBvp1.0
# Torus shell. The scene draws the same mesh once per shell and hands the shell's
# height above the surface in program.local[0] (the same value in all four
# components). The vertex is pushed out along its normal by that height and shaded
# as a coat of strands standing along the normal; its fur texture coordinate goes
# through texture matrix 0, which holds the fur size scale.

ATTRIB inPos    = vertex.position;
ATTRIB inNormal = vertex.normal;
ATTRIB inColor  = vertex.color;
ATTRIB inTex    = vertex.texcoord[0];

PARAM mvp[4]   = { state.matrix.mvp };
PARAM texMat[4] = { state.matrix.texture[0] };
PARAM shell    = program.local[0];

# Sun direction in object space (unit length), coming from above, the right and
# the front.
PARAM sunDir   = { 0.4082483, 0.8164966, 0.4082483, 0.0 };
# Wrapped diffuse: (N.L + 0.5) / 1.5, so light reaches a little past the terminator
# as it does through a coat; ambient floor 0.3 and diffuse share 0.7; zero, one and
# a small floor for the square root.
PARAM wrap     = { 0.5, 0.6666667, 0.3, 0.7 };
PARAM consts   = { 0.0, 1.0, 0.000001, 0.0 };
# Strand mix: 0.75 of the wrapped term plus 0.25 of the strand term; root shade
# 0.6428571 + 0.3571429 * grey, which is 0.75 on the innermost shell (grey 0.3)
# and 1 on the outermost (grey 1).
PARAM strand   = { 0.75, 0.25, 0.6428571, 0.3571429 };

TEMP lifted, lit;

# Shell position: p + n * h. Only xyz move; w stays that of the vertex.
MAD lifted.xyz, inNormal, shell, inPos;
MOV lifted.w, inPos.w;

#include "FurBend.vsh"

DP4 result.position.x, mvp[0], lifted;
DP4 result.position.y, mvp[1], lifted;
DP4 result.position.z, mvp[2], lifted;
DP4 result.position.w, mvp[3], lifted;

# A strand along the normal N catches diffuse light by the sine of its angle to the
# light, sqrt(1 - (N.L)^2); mixed with the wrapped diffuse it keeps the side away
# from the sun darker. The grey level of the shell is darkened a little more towards
# the root so that the depth of the coat reads. The colour's alpha (1) passes through
# untouched, since the alpha test works on texture alpha times colour alpha.
DP3 lit.x, inNormal, sunDir;
MAD lit.y, -lit.x, lit.x, consts.y;
MAX lit.y, lit.y, consts.z;
RSQ lit.z, lit.y;
MUL lit.y, lit.y, lit.z;
ADD lit.x, lit.x, wrap.x;
MAX lit.x, lit.x, consts.x;
MUL lit.x, lit.x, wrap.y;
MUL lit.x, lit.x, strand.x;
MAD lit.x, lit.y, strand.y, lit.x;
MAD lit.x, lit.x, wrap.w, wrap.z;
MAD lit.w, inColor.x, strand.w, strand.z;
MUL lit.x, lit.x, lit.w;
MUL result.color.xyz, inColor, lit.x;
MOV result.color.w, inColor.w;

# Fur texture coordinate: rows s and t of texture matrix 0 times the mesh's (s, t);
# the scene's matrix is a scale, so r stays 0 and q stays 1.
DP4 result.texcoord[0].x, texMat[0], inTex;
DP4 result.texcoord[0].y, texMat[1], inTex;
MOV result.texcoord[0].zw, consts.xxxy;

END
