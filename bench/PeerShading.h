// The peers' shading of a shell, in GLSL: the one place that must follow the scene's vertex
// programs (p1.vsh for the torus, p2.vsh for the terrain) and the fur texture's use. When
// their lighting, colour or texture coordinates change, change this text the same way; the
// benchmark's coverage check (ours against each peer, pixel by pixel) shows whether they agree.
#pragma once

// Compiled after "#define TERRAIN 1" for the terrain's program. Inputs: the unlifted
// object-space position and unit normal, the mesh's texture coordinate (torus only) and the
// shell's grey level as the scene sets it (0.3 + 0.7 f). Uniforms: texScale (the torus's
// texture matrix scale: fur size and four times it), planeS and planeT (the terrain's object
// planes, fur size along x and z).
constexpr const char* PeerShellShading = R"(
#ifdef TERRAIN
const vec3 SunDirection = vec3(0.5345225, 0.8017837, 0.2672612);
#else
const vec3 SunDirection = vec3(0.4082483, 0.8164966, 0.4082483);
#endif
uniform vec2 texScale;
uniform vec4 planeS;
uniform vec4 planeT;

// Every step below is one instruction of the ARB programs, in their order and with their
// operands, so that the driver rounds both alike and the pictures agree pixel for pixel.

// The shell's position: p + n * h (MAD), then the rows of the model-view-projection matrix
// dotted with it (DP4), as state.matrix.mvp is.
vec4 ShellPosition(vec3 position, vec3 normal, float lift)
{
    vec4 lifted = vec4(normal * lift + position, 1.0);
    mat4 rows = transpose(gl_ModelViewProjectionMatrix);
    return vec4(dot(rows[0], lifted), dot(rows[1], lifted), dot(rows[2], lifted),
                dot(rows[3], lifted));
}

// A strand along the normal: 0.75 of the wrapped diffuse (N.L + 0.5) / 1.5 plus 0.25 of the
// strand term sqrt(1 - (N.L)^2) (as x times its reciprocal square root), over an ambient
// floor of 0.3 with a diffuse share of 0.7; the grey darkened a little more towards the root
// (0.75 on the innermost shell, 1 outside).
vec3 ShellShade(float grey, vec3 normal)
{
    float nDotL = dot(normal, SunDirection);
    float strand = -nDotL * nDotL + 1.0;
    strand = max(strand, 0.000001);
    strand = strand * inversesqrt(strand);
    float lit = nDotL + 0.5;
    lit = max(lit, 0.0);
    lit = lit * 0.6666667;
    lit = lit * 0.75;
    lit = strand * 0.25 + lit;
    lit = lit * 0.7 + 0.3;
    lit = lit * (grey * 0.3571429 + 0.6428571);
    return vec3(grey * lit);
}

// The torus scales its (s, t) by the texture matrix; the terrain takes s and t from the
// unlifted position dotted with the object planes, so that the strands stand straight.
vec2 FurCoord(vec3 position, vec2 texcoord)
{
#ifdef TERRAIN
    return vec2(dot(vec4(position, 1.0), planeS), dot(vec4(position, 1.0), planeT));
#else
    return texcoord * texScale;
#endif
}
)";

// The fragment: the texel modulated by the shaded colour (alpha 1), kept where the texel's
// alpha reaches the shell's threshold, as the scene's GL_GEQUAL alpha test keeps it. The
// renderer tests alpha in the colour buffer's precision, 8 bits, both the alpha and the
// threshold rounded to it; so does this.
constexpr const char* PeerFragmentShading = R"(
uniform sampler2D furTexture;
in vec3 shade;
in vec2 furCoord;
flat in float threshold;
out vec4 fragColor;
void main()
{
    vec4 texel = texture(furTexture, furCoord);
    if (round(texel.a * 255.0) < round(threshold * 255.0))
        discard;
    fragColor = vec4(texel.rgb * shade, texel.a);
}
)";
