#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace nb {

// How alpha is used: ignored, a cut-out edge at `alphaCutoff`, or blended over what is behind.
enum class AlphaMode { Opaque, Mask, Blend };

// Surface look: lit colour (times the texture), plus an emissive colour (also times the texture)
// that shows without light, for screens, lamps and flames.
class Material {
public:
    std::string name;
    glm::vec4 color{1, 1, 1, 1};
    glm::vec3 emissionColor{0, 0, 0};
    std::shared_ptr<Texture> texture;         // none: plain colour
    float shininess = 32;                     // Blinn-Phong exponent
    float specular = 0.15f;                   // highlight strength
    std::shared_ptr<Texture> normalTexture;   // tangent-space normals; none: the mesh's normals
    std::shared_ptr<Texture> emissiveTexture; // none: the emission takes the colour texture
    AlphaMode alphaMode = AlphaMode::Opaque;  // a colour alpha below 1 blends in any mode
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
    // A light edge round the silhouette, brightest where the surface turns away from the camera
    // (none while black); `rimSharpness` narrows it.
    glm::vec3 rimColor{0, 0, 0};
    float rimSharpness = 3;
    // The share of the way from the light it gets to full light that the surface takes of its own (a
    // character kept readable in a dark room); 0: none.
    float selfLight = 0;

    bool blended() const { return alphaMode == AlphaMode::Blend || color.w < 1; }

    Material() = default;
    explicit Material(const glm::vec4& c, std::string materialName = {})
        : name(std::move(materialName)), color(c) {}
    static std::shared_ptr<Material> Make(const glm::vec4& c, std::string materialName = {}) {
        return std::make_shared<Material>(c, std::move(materialName));
    }

    // Takes every property of `other` (a face frame, a lit burner); the name stays.
    void CopyPropertiesFromMaterial(const Material& other) {
        color = other.color;
        emissionColor = other.emissionColor;
        texture = other.texture;
        shininess = other.shininess;
        specular = other.specular;
        normalTexture = other.normalTexture;
        emissiveTexture = other.emissiveTexture;
        alphaMode = other.alphaMode;
        alphaCutoff = other.alphaCutoff;
        doubleSided = other.doubleSided;
        rimColor = other.rimColor;
        rimSharpness = other.rimSharpness;
        selfLight = other.selfLight;
    }
};

} // namespace nb
