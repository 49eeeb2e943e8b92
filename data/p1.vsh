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
# Light along the strand, for the strand light the scene switches on: a highlight where the
# half vector H between the sun and the eye lies across the strand's direction T (its
# strength (1 - (T.H)^2)^24, on the side the sun reaches), and a rim where the strand is seen
# side-on (1 - (T.V)^2)^3, V towards the eye. T is normalise(N + f L), the bent direction
# (lean holds T - N here). Both are weighted by program.local[3].x and .y, which are 0 unless
# the scene switches the light on: then the sum below is exactly the colour above. The root
# shade lit.w darkens them towards the roots as it darkens the rest.
PARAM glint    = program.local[3];
PARAM eyePos   = state.matrix.modelview.invtrans.row[3];
PARAM shine    = { 24.0, 3.0, 0.0, 0.0 };
TEMP tangent, toEye, halfway, k;
ADD tangent.xyz, lean, inNormal;
SUB toEye.xyz, eyePos, lifted;
DP3 k.x, toEye, toEye;
MAX k.x, k.x, consts.z;
RSQ k.x, k.x;
MUL toEye.xyz, toEye, k.x;
ADD halfway.xyz, toEye, sunDir;
DP3 k.x, halfway, halfway;
MAX k.x, k.x, consts.z;
RSQ k.x, k.x;
MUL halfway.xyz, halfway, k.x;
DP3 k.x, tangent, halfway;
MAD k.x, -k.x, k.x, consts.y;
MAX k.x, k.x, consts.z;
POW k.x, k.x, shine.x;
DP3 k.y, tangent, toEye;
MAD k.y, -k.y, k.y, consts.y;
MAX k.y, k.y, consts.z;
POW k.y, k.y, shine.y;
DP3 k.z, inNormal, sunDir;
ADD k.z, k.z, wrap.x;
MAX k.z, k.z, consts.x;
MUL k.z, k.z, wrap.y;
MUL k.x, k.x, k.z;
MUL k.x, k.x, glint.x;
MAD k.x, k.y, glint.y, k.x;
MAD lit.x, k.x, lit.w, lit.x;
# Soft strand edges: a shell's covered share c hides only part of what lies below it. Seen
# along the strands, the shell below shows through the same strands, so the shell adds only
# the rise in grey over it; seen from the side, the view ray crosses to other strands
# between shells and the shell hides what lies below as a whole. The blend is
# premultiplied: colour c x (grey - (1 - s) x grey below) over below x (1 - c s), where
# s = min(1, tan(angle to T) x local[4].x) is how far the ray crosses between two shells in
# strands (at least local[4].z, so a covered fragment always passes) and local[4].y is the
# grey below over this shell's. local[4].w switches it on; while it is 0, s is 1 and the
# colour is exactly the one above.
PARAM layer    = program.local[4];
TEMP cross;
DP3 cross.x, tangent, toEye;
ABS cross.x, cross.x;
MAX cross.x, cross.x, consts.z;
MAD cross.y, -cross.x, cross.x, consts.y;
MAX cross.y, cross.y, consts.z;
RSQ cross.z, cross.y;
MUL cross.y, cross.y, cross.z;
RCP cross.x, cross.x;
MUL cross.y, cross.y, cross.x;
MAD cross.w, cross.y, layer.x, consts.y;
SUB cross.w, cross.w, layer.w;
MIN cross.w, cross.w, consts.y;
MAX cross.w, cross.w, layer.z;
SUB cross.z, consts.y, cross.w;
MAD cross.z, -cross.z, layer.y, consts.y;
MUL lit.x, lit.x, cross.z;
MUL result.color.xyz, inColor, lit.x;
MUL result.color.w, inColor.w, cross.w;

# Fur texture coordinate: rows s and t of texture matrix 0 times the mesh's (s, t);
# the scene's matrix is a scale, so r stays 0 and q stays 1.
DP4 result.texcoord[0].x, texMat[0], inTex;
DP4 result.texcoord[0].y, texMat[1], inTex;
MOV result.texcoord[0].zw, consts.xxxy;
# Filled slabs: the strands the view ray crosses between this shell and the one below,
# tan(angle to T) x local[4].x, in every component of texture coordinates 1 for the fragment
# program of soft edges.
MUL cross.y, cross.y, layer.x;
MOV result.texcoord[1], cross.y;

END
