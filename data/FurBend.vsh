# Bent strands, for gravity and wind; every value here is 0 unless the scene bends them.
# The lift turns from N towards normalise(N + f L): f = h / H is the shell's share of the
# fur height (1 / H in local[1].w) and L the lean, the part across N of gravity
# (local[1].xyz) plus wind (local[2].xyz) in gusts that run over the ground as a wave
# (its phase in cycles in local[2].w). Only the direction turns, so the outermost shell
# stays H from the root. The turn is added to p + N h through a gate that is 0 while
# local[1].w is 0, so that unbent the position is exactly p + N h.
PARAM bend     = program.local[1];
PARAM sway     = program.local[2];
# The gusts' wave in cycles per unit along x and z; 2 and -1 make the phase an x in
# [-1, 1), 1.6 x (1 - |x|) + 0.6 is a sine-like gust from 0.2 to 1.
PARAM wave     = { 0.35, 0.0, 0.23, 0.0 };
PARAM gust     = { 2.0, -1.0, 1.6, 0.6 };
TEMP bent, lean;
DP3 bent.x, inPos, wave;
ADD bent.x, bent.x, sway.w;
FRC bent.x, bent.x;
MAD bent.x, bent.x, gust.x, gust.y;
ABS bent.y, bent.x;
SUB bent.y, consts.y, bent.y;
MUL bent.x, bent.x, bent.y;
MAD bent.x, bent.x, gust.z, gust.w;
MUL lean.xyz, sway, bent.x;
ADD lean.xyz, lean, bend;
DP3 bent.y, lean, inNormal;
MAD lean.xyz, -inNormal, bent.y, lean;
MUL bent.w, shell.x, bend.w;
MAD lean.xyz, lean, bent.w, inNormal;
DP3 bent.y, lean, lean;
MAX bent.y, bent.y, consts.z;
RSQ bent.y, bent.y;
MUL lean.xyz, lean, bent.y;
SUB lean.xyz, lean, inNormal;
ABS bent.z, bend.w;
SLT bent.z, consts.x, bent.z;
MUL bent.z, bent.z, shell.x;
MAD lifted.xyz, lean, bent.z, lifted;
