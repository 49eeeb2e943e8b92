!!ARBvp1.0
# Fin: a quad on a mesh edge. Its root (t = 0) lies on the surface, its tip (t = 1) at the
# fur height H (local[0]) along the vertex normal, bent as the shells are (local[1] and
# local[2], the shells' lean). Its opacity is 1 where the edge is side-on to the view and
# falls linearly to 0 where |edge normal . view| reaches 0.5; a fin at 0 is folded to a point
# outside the view and draws nothing. Texture s runs along the edge (local[3].w repeats a
# unit, plus the edge's offset); the colour is the shells' grey ramp times wrapped diffuse
# light from local[3], plus the shells' strand light weighted by local[4] (0 unless the scene
# switches it on: then the colour is exactly the one without it).
ATTRIB inPos    = vertex.position;
ATTRIB inNormal = vertex.normal;
ATTRIB inTex    = vertex.texcoord[0];
ATTRIB edgeNormal = vertex.texcoord[1];
ATTRIB edgeMiddle = vertex.texcoord[2];

PARAM mvp[4]   = { state.matrix.mvp };
PARAM eye      = state.matrix.modelview.invtrans.row[3];
PARAM height   = program.local[0];
PARAM sun      = program.local[3];
PARAM consts   = { 0.0, 1.0, 0.000001, 0.0 };
# 1 / 0.5 for the fade; grey ramp 0.3 + 0.7 t; wrapped diffuse (N.L + 0.5) / 1.5.
PARAM fade     = { 2.0, 0.3, 0.7, 0.0 };
PARAM wrap     = { 0.5, 0.6666667, 0.3, 0.7 };
# Where a fin at opacity 0 goes: one point on the near side of the near plane, clipped
# away whole.
PARAM folded   = { 0.0, 0.0, -2.0, 1.0 };

TEMP lifted, shell, view, lit, clip;

MUL shell, inTex.y, height.x;
MAD lifted.xyz, inNormal, shell, inPos;
MOV lifted.w, inPos.w;

#include "FurBend.vsh"

DP4 clip.x, mvp[0], lifted;
DP4 clip.y, mvp[1], lifted;
DP4 clip.z, mvp[2], lifted;
DP4 clip.w, mvp[3], lifted;

# Side-on measure of the whole edge, from its middle, so that all four corners agree.
SUB view.xyz, eye, edgeMiddle;
DP3 view.w, view, view;
MAX view.w, view.w, consts.z;
RSQ view.w, view.w;
MUL view.xyz, view, view.w;
DP3 lit.x, edgeNormal, view;
ABS lit.x, lit.x;
MAD lit.x, -lit.x, fade.x, consts.y;
MAX lit.x, lit.x, consts.x;
MOV result.color.w, lit.x;
SLT lit.y, consts.x, lit.x;
SUB lit.w, consts.y, lit.y;
MUL clip, clip, lit.y;
MAD result.position, folded, lit.w, clip;

DP3 lit.z, inNormal, sun;
ADD lit.z, lit.z, wrap.x;
MAX lit.z, lit.z, consts.x;
MUL lit.z, lit.z, wrap.y;
# The shells' light along the strand on the bent direction T (lean holds T - N): a highlight
# (1 - (T.H)^2)^24 times the wrapped diffuse, H halfway between the sun and the eye, and a rim
# (1 - (T.V)^2)^3, each weighted by local[4].x and .y and darkened towards the root by the
# grey ramp. V is the edge's own direction to the eye from above.
PARAM glint    = program.local[4];
PARAM shine    = { 24.0, 3.0, 0.0, 0.0 };
TEMP tangent, halfway, k;
ADD tangent.xyz, lean, inNormal;
ADD halfway.xyz, view, sun;
DP3 k.x, halfway, halfway;
MAX k.x, k.x, consts.z;
RSQ k.x, k.x;
MUL halfway.xyz, halfway, k.x;
DP3 k.x, tangent, halfway;
MAD k.x, -k.x, k.x, consts.y;
MAX k.x, k.x, consts.z;
POW k.x, k.x, shine.x;
DP3 k.y, tangent, view;
MAD k.y, -k.y, k.y, consts.y;
MAX k.y, k.y, consts.z;
POW k.y, k.y, shine.y;
MUL k.x, k.x, lit.z;
MUL k.x, k.x, glint.x;
MAD k.x, k.y, glint.y, k.x;
MAD lit.z, lit.z, wrap.w, wrap.z;
MAD lit.w, inTex.y, fade.z, fade.y;
MUL lit.z, lit.z, lit.w;
MAD result.color.xyz, k.x, lit.w, lit.z;

MAD result.texcoord[0].x, inTex.x, sun.w, inTex.z;
MOV result.texcoord[0].y, inTex.y;
MOV result.texcoord[0].zw, consts.xxxy;
END
