#pragma once
#include <string>
#include <vector>

namespace nb::shaders {

// Bodies without a #version line: the same text compiles as "#version 330 core" on desktops and
// "#version 300 es" on phones.
struct Source {
    const char* name;
    const char* vertex;
    const char* fragment;
};
const std::vector<Source>& All();
const Source& Lit();
const Source& ShadowDepth();
const Source& EdgeSmoothing(); // a full-screen pass over the screen cameras' picture

// The full text for one stage with the header of the GL flavour in use.
// `defines` ("#define X 1\n" lines) pick a variant.
std::string WithHeader(const char* body, bool es, bool fragment, const std::string& defines = {});

// Compiles and links with the current context; 0 and `error` set (naming the shader) on failure.
unsigned Build(const Source& source, bool es, std::string* error, const std::string& defines = {});

// Bones one skinned draw can use: 64 matrices take 256 uniform vectors, within what phones offer.
constexpr int kMaxJoints = 64;
// A lamp fades as (1 - distance / range)^2; past this share of its range it would add under 4 % of
// its light, so nothing farther is given it, and its fade is lowered to end there without a step.
constexpr float kLampReach = 0.8f;

// What a surface needs beyond colour and texture.
struct SurfaceFeatures {
    bool skinned = false;
    bool normalMap = false;
    bool emissiveMap = false;
    bool alphaMask = false;
    bool lightmap = false;  // baked light through the second UV set
    bool rim = false;       // a light edge round the silhouette (Material::rimColor)
    bool selfLight = false; // a light of its own (Material::selfLight)
    // Within reach of the characters' shadows (reading their map costs too much to pay everywhere).
    bool characterShadow = false;
};

// The defines of one variant of the lit shader.
std::string LitDefines(int pointLights, bool shadows, bool textured, bool fog,
                       const SurfaceFeatures& surface = {});
// The defines of one variant of the shadow-depth shader.
std::string ShadowDefines(bool skinned);

} // namespace nb::shaders
