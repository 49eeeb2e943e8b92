!!ARBvp1.0
# Torus shell. The scene draws the same mesh once per shell and hands the shell's
# height above the surface in program.local[0] (the same value in all four
# components). The vertex is pushed out along its normal by that height, lit by a
# fixed sun, and its fur texture coordinate goes through texture matrix 0, which
# holds the fur size scale.

ATTRIB inPos    = vertex.position;
ATTRIB inNormal = vertex.normal;
ATTRIB inColor  = vertex.color;
ATTRIB inTex    = vertex.texcoord[0];

PARAM mvp[4]   = { state.matrix.mvp };
PARAM texMat[4] = { state.matrix.texture[0] };
PARAM shell    = program.local[0];

# Sun direction in object space (unit length), coming from above, the right and
# the front; ambient floor and the diffuse share that adds up to one.
PARAM sunDir   = { 0.4082483, 0.8164966, 0.4082483, 0.0 };
PARAM light    = { 0.35, 0.65, 0.0, 0.0 };

TEMP lifted, lit;

# Shell position: p + n * h. Only xyz move; w stays that of the vertex.
MAD lifted.xyz, inNormal, shell, inPos;
MOV lifted.w, inPos.w;

DP4 result.position.x, mvp[0], lifted;
DP4 result.position.y, mvp[1], lifted;
DP4 result.position.z, mvp[2], lifted;
DP4 result.position.w, mvp[3], lifted;

# Diffuse term with an ambient floor, so the far side of the tube is not black.
# The vertex colour is the shell's grey level; its alpha (1) must pass through
# untouched, since the alpha test works on texture alpha times colour alpha.
DP3 lit.x, inNormal, sunDir;
MAX lit.x, lit.x, light.z;
MAD lit.x, lit.x, light.y, light.x;
MUL result.color.xyz, inColor, lit.x;
MOV result.color.w, inColor.w;

# Fur texture coordinate: texture matrix 0 times the mesh's (s, t).
DP4 result.texcoord[0].x, texMat[0], inTex;
DP4 result.texcoord[0].y, texMat[1], inTex;
DP4 result.texcoord[0].z, texMat[2], inTex;
DP4 result.texcoord[0].w, texMat[3], inTex;

END
