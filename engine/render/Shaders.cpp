/*
 * Holds the GLSL text for lit surfaces, shadow depth and edge smoothing, and turns it into linked
 * GL programs. Build sends both bodies of a Source through WithHeader, which puts the version,
 * shared constants and variant defines in front, then through Compile, and links the two stages.
 * LitDefines and ShadowDefines write the switches that the bodies test in the preprocessor, so
 * each combination is a program of its own. Compile and Build need a current GL context; the other
 * functions only handle text.
 */
#include "engine/render/Shaders.h"

#include "engine/render/GlApi.h"

namespace nb::shaders {

namespace {

// SKINNED blends each vertex by up to four bone matrices, which already hold the world pose.
const char* kLitVertex = R"(
#ifndef SKINNED
#define SKINNED 0
#endif
#ifndef LIGHTMAP
#define LIGHTMAP 0
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#if LIGHTMAP
layout(location = 5) in vec2 aUv2;
out vec2 vUv2;
#endif
#if SKINNED
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uJoints[MAX_JOINTS];
#endif
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
uniform mat4 uCharacterShadowMatrix;
uniform float uCharacterShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
out vec3 vCharacterShadow;
invariant gl_Position;
void main() {
#if SKINNED
    mat4 skin = uJoints[int(aJoints.x)] * aWeights.x + uJoints[int(aJoints.y)] * aWeights.y +
                uJoints[int(aJoints.z)] * aWeights.z + uJoints[int(aJoints.w)] * aWeights.w;
    vec4 world = skin * vec4(aPosition, 1.0);
    vNormal = mat3(skin) * aNormal;
#else
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
#endif
    vWorld = world.xyz;
    vUv = aUv;
#if LIGHTMAP
    vUv2 = aUv2;
#endif
    // Sampling the shadow a little off the surface keeps flat floors free of acne.
    vShadow = uShadowMatrix * vec4(world.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0);
    // The characters' map is orthographic: no divide needed.
    vCharacterShadow =
        (uCharacterShadowMatrix * vec4(world.xyz + normalize(vNormal) * uCharacterShadowNormalOffset, 1.0)).xyz;
    gl_Position = uViewProjection * world;
}
)";

// POINT_LIGHTS, SHADOWS, TEXTURED, FOG, NORMAL_MAP, EMISSIVE_MAP and ALPHA_MASK are set per variant, so
// nothing branches on uniforms per pixel (software rasterisers pay for every branch side).
const char* kLitFragment = R"(
#ifndef POINT_LIGHTS
#define POINT_LIGHTS 8
#endif
#ifndef SHADOWS
#define SHADOWS 1
#endif
#ifndef TEXTURED
#define TEXTURED 1
#endif
#ifndef FOG
#define FOG 1
#endif
#ifndef NORMAL_MAP
#define NORMAL_MAP 0
#endif
#ifndef EMISSIVE_MAP
#define EMISSIVE_MAP 0
#endif
#ifndef ALPHA_MASK
#define ALPHA_MASK 0
#endif
#ifndef LIGHTMAP
#define LIGHTMAP 0
#endif
#if LIGHTMAP
in vec2 vUv2;
uniform sampler2D uLightmap;
uniform float uLightmapScale;
#endif
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
in vec3 vCharacterShadow;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uShininess;
uniform float uSpecular;
uniform sampler2D uTexture;
uniform sampler2D uNormalTexture;
uniform sampler2D uEmissiveTexture;
uniform float uAlphaCutoff;
uniform vec3 uCameraPosition;
uniform vec3 uAmbient;
uniform vec3 uFoldedLamps; // lamps past the draw's cap, as even light
uniform vec3 uDirectionalDirection;
uniform vec3 uDirectionalColor;
#if POINT_LIGHTS > 0
uniform vec4 uPointPositionRange[POINT_LIGHTS];
uniform vec3 uPointColor[POINT_LIGHTS];
#endif
uniform sampler2DShadow uShadowMap;
uniform sampler2DShadow uCharacterShadowMap;
#ifndef RIM
#define RIM 0
#endif
#ifndef CHARACTER_SHADOW
#define CHARACTER_SHADOW 1
#endif
#ifndef SELF_LIGHT
#define SELF_LIGHT 0
#endif
#if SELF_LIGHT
uniform float uSelfLight;
#endif
#if RIM
uniform vec3 uRimColor;
uniform float uRimSharpness;
#endif
uniform vec3 uFogColor;
uniform float uFogDensity;

// What moves (her, the mosquito) casts into a map of its own, fitted close around it near the camera,
// so fine there that one filtered tap (2 x 2 texels compared) gives a clean edge: four taps looked
// the same and cost some milliseconds a frame with her in view.
float CharacterShadow() {
#if SHADOWS && CHARACTER_SHADOW
    vec3 p = vCharacterShadow;
    if (any(greaterThan(abs(p - 0.5), vec3(0.5)))) return 1.0;
    return texture(uCharacterShadowMap, p);
#else
    return 1.0;
#endif
}

// The moon alone is too faint to show the characters' shadows: they take part of the ambient (or baked)
// light away too, so she and the mosquito stand on the floor.
float CharacterShade(float characterShadow) {
    return mix(0.45, 1.0, characterShadow);
}

float DirectionalShadow() {
#if SHADOWS
    vec3 p = vShadow.xyz / vShadow.w;
    // One filtered tap: the sampler compares 2 x 2 texels, which softens the edge under things.
    return p.z >= 1.0 ? 1.0 : texture(uShadowMap, p);
#else
    return 1.0;
#endif
}

// x^n without pow: close enough for a highlight, and far cheaper on software rasterisers.
float Highlight(float x, float n) {
    return exp2(n * 1.4427 * (x - 1.0)) * step(0.0, x);
}

#if NORMAL_MAP
// Tangent frame from the screen-space change of position and UV: meshes need no tangents.
vec3 MappedNormal(vec3 n) {
    vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
    vec2 duv1 = dFdx(vUv), duv2 = dFdy(vUv);
    vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
    vec3 m = texture(uNormalTexture, vUv).xyz * 2.0 - 1.0;
    return normalize(mat3(t * scale, b * scale, n) * m);
}
#endif

void main() {
#if TEXTURED
    vec4 texel = texture(uTexture, vUv);
#else
    vec4 texel = vec4(1.0);
#endif
    vec4 albedo = uColor * texel;
#if ALPHA_MASK
    if (albedo.a < uAlphaCutoff) discard;
    albedo.a = 1.0;
#endif
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
#if NORMAL_MAP
    n = MappedNormal(n);
#endif
    vec3 toCamera = uCameraPosition - vWorld;
    float cameraDistance = length(toCamera);
    vec3 v = toCamera / max(cameraDistance, 1e-4);

    float ndl = max(dot(n, -uDirectionalDirection), 0.0);
    float stillShadow = DirectionalShadow();
    float characterShadow = CharacterShadow();
    vec3 sun = uDirectionalColor * (ndl * min(stillShadow, characterShadow));
    // Only where the moon reaches: what the still home already shades keeps its light.
    float characterShade = mix(1.0, CharacterShade(characterShadow), stillShadow * step(1e-3, ndl));
#if LIGHTMAP
    // Baked light in place of the ambient and the baked lamps, stored as its square root (finer
    // steps in the dark); the lights that switch add to it below.
    vec3 baked = texture(uLightmap, vUv2).rgb;
    vec3 diffuse = baked * baked * uLightmapScale * characterShade + sun;
#else
    vec3 diffuse = uAmbient * characterShade + sun;
#endif
    diffuse += uFoldedLamps;
    vec3 highlight = sun * Highlight(dot(n, normalize(v - uDirectionalDirection)), uShininess);
#if POINT_LIGHTS > 0
    for (int i = 0; i < POINT_LIGHTS; ++i) {
        vec3 d = uPointPositionRange[i].xyz - vWorld;
        float squared = max(dot(d, d), 1e-8);
        float inverseDistance = inversesqrt(squared);
        vec3 l = d * inverseDistance;
        // w holds 1 / range: the light fades out smoothly, to nothing a little short of its range
        // (LAMP_FLOOR: where the renderer stops giving it to things).
        float fade = clamp(1.0 - squared * inverseDistance * uPointPositionRange[i].w, 0.0, 1.0);
        fade = max(fade * fade - LAMP_FLOOR, 0.0) * (1.0 / (1.0 - LAMP_FLOOR));
        // Lamps light diffusely only: their highlights cost more than they show.
        diffuse += uPointColor[i] * (max(dot(n, l), 0.0) * fade);
    }
#endif
    // Its own light takes a surface that share of the way from the room's light to full light, a little
    // more from above than below so it keeps its shape: a lot in a dark room, nothing under a bright lamp.
#if SELF_LIGHT
    diffuse = max(diffuse, mix(diffuse, vec3(1.0), uSelfLight * (0.8 + 0.2 * n.y)));
#endif
#if EMISSIVE_MAP
    vec3 emission = uEmission * texture(uEmissiveTexture, vUv).rgb;
#else
    vec3 emission = uEmission * texel.rgb;
#endif
    vec3 color = albedo.rgb * diffuse + highlight * uSpecular + emission;
#if RIM
    // Grazing the silhouette the edge lights up whatever is behind: a dark body reads on a dark room.
    color += uRimColor * Highlight(1.0 - abs(dot(n, v)), uRimSharpness);
#endif
#if FOG
    color = mix(uFogColor, color, exp2(-1.4427 * uFogDensity * cameraDistance));
#endif
    fragColor = vec4(color, albedo.a);
}
)";

// Attribute slots 0, 3 and 4 match the lit vertex shader, so the same vertex layout can feed both.
// The unskinned path forms its position with the same expressions as the lit one; with `invariant`
// on both, equal inputs give equal positions. The skinned path ignores uModel because the joints
// already carry the world pose.
const char* kShadowVertex = R"(
#ifndef SKINNED
#define SKINNED 0
#endif
layout(location = 0) in vec3 aPosition;
#if SKINNED
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uJoints[MAX_JOINTS];
#endif
uniform mat4 uModel;
uniform mat4 uViewProjection;
invariant gl_Position;
void main() {
#if SKINNED
    mat4 skin = uJoints[int(aJoints.x)] * aWeights.x + uJoints[int(aJoints.y)] * aWeights.y +
                uJoints[int(aJoints.z)] * aWeights.z + uJoints[int(aJoints.w)] * aWeights.w;
    gl_Position = uViewProjection * skin * vec4(aPosition, 1.0);
#else
    vec4 world = uModel * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
#endif
}
)";

// The colour is a constant; the depth comes from the rasteriser, not from this code.
const char* kShadowFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// Returns 0 on failure after deleting the shader object, so the caller owns a shader only when the
// result is not 0. `error` may be null and is left untouched on success.
unsigned Compile(GLenum stage, const std::string& text, const char* name, std::string* error) {
    GLuint shader = glCreateShader(stage);
    const char* data = text.c_str();
    // GL copies the text during this call, so `text` may be a temporary, as it is in Build. Null
    // lengths mean the string ends at its zero byte.
    glShaderSource(shader, 1, &data, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit, with its closing zero byte kept.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error)
            *error = std::string("shader '") + name + "' (" +
                     (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + "): " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// In the lit fragment shader, diffuse light starts from the ambient, or from the lightmap squared
// and scaled: a stored 0.5 at scale 4 gives 1. A character's full shadow cuts that to 0.45 where
// the directional light reaches. The sun takes the darker of its two shadows, so overlapping ones
// do not darken it twice. Folded lamps, point lamps and self light follow, then the surface colour
// multiplies the sum; highlight, emission and rim are added after that. Fog comes last and covers
// them all: density 0.1 at distance 10 keeps about 37 % of the colour.
const Source& Lit() {
    static const Source s{"lit", kLitVertex, kLitFragment};
    return s;
}
// Smooths stair-stepped edges after the fact: where the brightness changes sharply, the pixel is
// blended with its neighbours along the edge (FAR_TAPS: two each way, else one). Whole texels only: filtered
// taps along the exact edge looked a little smoother but cost half as much again on software rasterisers.
const char* kEdgeSmoothingVertex = R"(
out vec2 vUv;
void main() {
    // One triangle over the whole screen.
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The edge test needs a brightness range of at least an eighth of the brightest sample, and never
// under 0.05: a highest of 0.8 asks for 0.1, one of 0.2 still asks for 0.05. Both blends have
// weights adding up to 1 (0.25 + 2 x 0.25 + 2 x 0.125, or 0.5 + 2 x 0.25), so flat areas keep
// their brightness. uTexel must be one over the picture's size, since At divides by it to find a
// texel; its clamp repeats the border texels. The veil is mixed in after smoothing, and an alpha
// of 0 leaves the picture as it is.
const char* kEdgeSmoothingFragment = R"(
#ifndef FAR_TAPS
#define FAR_TAPS 1
#endif
#ifndef STRETCH
#define STRETCH 0
#endif
in vec2 vUv;
uniform sampler2D uPicture;
uniform vec2 uTexel;
uniform vec4 uVeil; // laid over the picture at its alpha
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// The picture `d` texels from the one under this pixel. Whole texels and no branch: software
// rasterisers run every side of a branch anyway.
vec3 At(ivec2 d) {
    return texelFetch(uPicture, clamp(ivec2(vUv / uTexel) + d, ivec2(0), textureSize(uPicture, 0) - 1), 0).rgb;
}
void main() {
#if STRETCH
    // Drawn over a larger window: the pixel itself filtered stretches the picture, its neighbours
    // along an edge are the picture's own texels.
    vec3 c = texture(uPicture, vUv).rgb;
#else
    vec3 c = At(ivec2(0));
#endif
    vec3 n = At(ivec2(0, 1)), s = At(ivec2(0, -1)), e = At(ivec2(1, 0)), w = At(ivec2(-1, 0));
    float lC = Luma(c), lN = Luma(n), lS = Luma(s), lE = Luma(e), lW = Luma(w);
    float highest = max(lC, max(max(lN, lS), max(lE, lW)));
    float range = highest - min(lC, min(min(lN, lS), min(lE, lW)));
    // Where brightness bends most across one axis the edge runs along the other: blending the
    // pixels along it, two each way, turns its stair steps into ramps and leaves the edge in place.
    bool acrossY = abs(lN + lS - 2.0 * lC) >= abs(lE + lW - 2.0 * lC);
    vec3 near = acrossY ? e + w : n + s;
    float edge = step(max(0.05, highest * 0.125), range);
#if FAR_TAPS
    ivec2 step2 = acrossY ? ivec2(2, 0) : ivec2(0, 2);
    vec3 far = At(step2) + At(-step2);
    vec3 smoothed = mix(c, 0.25 * c + 0.25 * near + 0.125 * far, edge);
#else
    // One neighbour each way: a shorter ramp for two fetches fewer.
    vec3 smoothed = mix(c, 0.5 * c + 0.25 * near, edge);
#endif
    fragColor = vec4(mix(smoothed, uVeil.rgb, uVeil.a), 1.0);
}
)";

// The vertex stage reads no attributes: a draw of three vertices gives corners (0,0), (2,0) and
// (0,2), placed at (-1,-1), (3,-1) and (-1,3), which covers the screen without a diagonal seam.
const Source& EdgeSmoothing() {
    static const Source s{"edge smoothing", kEdgeSmoothingVertex, kEdgeSmoothingFragment};
    return s;
}

const Source& ShadowDepth() {
    static const Source s{"shadow depth", kShadowVertex, kShadowFragment};
    return s;
}
const std::vector<Source>& All() {
    // These are copies of the Sources: the text pointers are the same but the addresses of the
    // structs are not, so do not match entries by address.
    static const std::vector<Source> all{Lit(), ShadowDepth(), EdgeSmoothing()};
    return all;
}

// The order matters: GLSL wants #version before anything else, and the defines must precede the
// body, whose #ifndef defaults apply only to names not yet set.
std::string WithHeader(const char* body, bool es, bool fragment, const std::string& defines) {
    std::string header = es ? "#version 300 es\n" : "#version 330 core\n";
    header += "#define MAX_JOINTS " + std::to_string(kMaxJoints) + "\n";
    // With a reach of 0.8 this is 0.2 x 0.2 = 0.04, written with decimals so that GLSL reads a
    // float. In the lit shader a lamp at 0.8 of its range fades to 0.04 - 0.04 = 0, and at half
    // range to (0.25 - 0.04) / 0.96, about 0.22.
    header += "#define LAMP_FLOOR " + std::to_string((1 - kLampReach) * (1 - kLampReach)) + "\n";
    // GLSL ES gives fragment shaders no default precision for floats, and none for shadow samplers
    // in either stage; without these lines the lit fragment shader would not compile there.
    if (es && fragment)
        header += "precision highp float;\nprecision highp int;\nprecision mediump sampler2DShadow;\n";
    return header + defines + body;
}

// Switches that are off are written as 0 rather than left out, because the shader turns SHADOWS,
// TEXTURED, FOG and CHARACTER_SHADOW on when they are undefined and takes 8 point lights. The
// shader adds up all `pointLights` slots with no count of its own, so every slot needs valid
// values; 0 removes the arrays and the loop. CHARACTER_SHADOW has an effect only together with
// SHADOWS.
std::string LitDefines(int pointLights, bool shadows, bool textured, bool fog,
                       const SurfaceFeatures& surface) {
    auto flag = [](const char* name, bool on) {
        return std::string("#define ") + name + (on ? " 1\n" : " 0\n");
    };
    return "#define POINT_LIGHTS " + std::to_string(pointLights) + "\n" + flag("SHADOWS", shadows) +
           flag("TEXTURED", textured) + flag("FOG", fog) + flag("SKINNED", surface.skinned) +
           flag("NORMAL_MAP", surface.normalMap) + flag("EMISSIVE_MAP", surface.emissiveMap) +
           flag("ALPHA_MASK", surface.alphaMask) + flag("LIGHTMAP", surface.lightmap) +
           flag("RIM", surface.rim) + flag("CHARACTER_SHADOW", surface.characterShadow) +
           flag("SELF_LIGHT", surface.selfLight);
}

std::string ShadowDefines(bool skinned) {
    return skinned ? "#define SKINNED 1\n" : "#define SKINNED 0\n";
}

// Both stages get the same defines, which keeps their interfaces matched: with LIGHTMAP set only
// for the fragment stage, it would read a vUv2 that the vertex stage never writes. The caller owns
// the returned program.
unsigned Build(const Source& source, bool es, std::string* error, const std::string& defines) {
    GLuint vs = Compile(GL_VERTEX_SHADER, WithHeader(source.vertex, es, false, defines), source.name, error);
    if (!vs) return 0;
    GLuint fs =
        Compile(GL_FRAGMENT_SHADER, WithHeader(source.fragment, es, true, defines), source.name, error);
    if (!fs) {
        // Compile has already deleted the failed fragment shader, so only the vertex one is left
        // to free.
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go when the program does, so neither
    // the failure path below nor the caller has to free them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        if (error) *error = std::string("shader '") + source.name + "' (link): " + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace nb::shaders
