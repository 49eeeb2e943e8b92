!!ARBvp1.0
# Terrain shell. Like the torus: the scene hands the shell's height in
# program.local[0] and the vertex is pushed out along its normal by it. The
# terrain mesh has no texture coordinates, so the fur coordinates come from the
# object planes S and T of texture unit 0, which the scene fills with the fur
# size (fixed-function texture generation itself stays off).

ATTRIB inPos    = vertex.position;
ATTRIB inNormal = vertex.normal;
ATTRIB inColor  = vertex.color;

PARAM mvp[4]   = { state.matrix.mvp };
PARAM planeS   = state.texgen[0].object.s;
PARAM planeT   = state.texgen[0].object.t;
PARAM shell    = program.local[0];

# Sun direction in object space (unit length), low enough that the slopes of the
# hills facing away from it fall into shade; ambient floor and diffuse share.
PARAM sunDir   = { 0.5345225, 0.8017837, 0.2672612, 0.0 };
PARAM light    = { 0.35, 0.65, 0.0, 1.0 };

TEMP lifted, lit;

# Shell position: p + n * h, w unchanged.
MAD lifted.xyz, inNormal, shell, inPos;
MOV lifted.w, inPos.w;

DP4 result.position.x, mvp[0], lifted;
DP4 result.position.y, mvp[1], lifted;
DP4 result.position.z, mvp[2], lifted;
DP4 result.position.w, mvp[3], lifted;

# Grey level of the shell times diffuse light with an ambient floor; the alpha
# of the colour passes through for the alpha test.
DP3 lit.x, inNormal, sunDir;
MAX lit.x, lit.x, light.z;
MAD lit.x, lit.x, light.y, light.x;
MUL result.color.xyz, inColor, lit.x;
MOV result.color.w, inColor.w;

# Texture coordinates from the unlifted position: every shell samples the same
# texel above a ground point, so the strands stand straight along the normal
# instead of sliding across the texture as the shells rise.
DP4 result.texcoord[0].x, inPos, planeS;
DP4 result.texcoord[0].y, inPos, planeT;
MOV result.texcoord[0].zw, light.zzzw;

END
