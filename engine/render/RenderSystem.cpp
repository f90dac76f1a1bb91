/*
 * Draws one frame of a scene with OpenGL in fixed steps: gather, shadow maps, screen targets,
 * cameras, post pass. Gather fills a Frame with items, lamps and bone matrices, and the later
 * steps read it; they also add their own results, such as the shadow matrices and the size of the
 * screen picture, so their order cannot change. GL objects live in one shared Resources that
 * Prepare fills before the first draw, while shader variants join it on first use. The two shadow
 * maps outlive the frame and are redrawn when a hash of what they hold differs. Each camera culls,
 * sorts and draws the items, and the post pass brings a reduced, smoothed or multisampled picture
 * to the window.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlApi.h"
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/GpuCounters.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shaders.h"
#include "engine/render/ShadowReach.h"

namespace nb {

namespace {

constexpr int kMaxLights = RenderSystem::kMaxPointLights;

// A built lit shader and where its uniforms sit. A uniform that a variant does not use has
// location -1, and GL silently ignores a write there, so most setters need no test for it.
struct LitProgram {
    GLuint id = 0;
    GLint model, normalMatrix, viewProjection, shadowMatrix, shadowNormalOffset, color, emission, shininess,
        specular, cameraPosition, ambient, directionalDirection, directionalColor, pointPositionRange,
        pointColor, shadowMap, fogColor, fogDensity, joints, alphaCutoff, lightmapScale,
        characterShadowMatrix, characterShadowNormalOffset, rimColor, rimSharpness, foldedLamps, selfLight;
    // RenderCamera raises the system's pass number for each camera, so a program last used by an
    // earlier camera no longer matches and UseProgram fills its uniforms again. The -1 makes a
    // fresh program count as stale.
    int pass = -1; // the camera pass whose uniforms it holds
};

// Built twice, for rigid and for skinned casters. The caster loop in RenderShadows writes `model`
// for the first kind and `joints` for the second.
struct ShadowProgram {
    GLuint id = 0;
    GLint model, viewProjection, joints;
};

// GL objects shared by every scene's renderer, alive as long as the context.
struct Resources {
    bool ready = false;
    // Set when Prepare could not build its shaders. It stops a new attempt on each frame and stays
    // set until ReleaseRenderResources puts a fresh Resources in place.
    bool failed = false;
    // An entry whose id is 0 records a variant that did not build. Pointers to entries are kept
    // while others are added, as in View::current; an unordered_map keeps its elements in place
    // when it grows, and another container might not.
    std::unordered_map<int, LitProgram> lit; // by variant (point lights, shadows, texture, fog, surface)
    ShadowProgram shadow, skinnedShadow;
    // Two shadow maps: what stands still over the whole home (kept between frames while nothing in it
    // changes), and what moves (her, the mosquito), fitted round it near the camera each frame.
    GLuint characterFramebuffer = 0, characterTexture = 0;
    int characterSize = 0;
    uint64_t characterSignature = 0; // what the characters' map holds now; 0: nothing kept
    GLuint staticFramebuffer = 0, staticTexture = 0;
    // Hash of the light's matrix and of the still casters last drawn into the static map. Zero
    // goes with a texture that has just been made and holds nothing yet.
    uint64_t staticSignature = 0;
    int shadowSize = 0;
    std::unique_ptr<RenderTexture> scaled;   // the screen cameras' picture below full render scale
    std::unique_ptr<RenderTexture> smoothed; // that picture with its edges smoothed, to be stretched
    // The screen cameras' multisampled picture, resolved into the window (or the scaled picture).
    struct Multisampled {
        GLuint framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0, samples = 0;
    } msaa;
    // The edge-smoothing pass, by variant: far taps, and stretching over the window as it smooths.
    struct Smoothing {
        GLuint id = 0;
        GLint picture = -1, texel = -1, veil = -1;
    };
    // Indexed by far taps (1) plus stretching (2), so far taps with stretching is entry 3.
    // PrepareSmoothing and RenderPost both work out this index and have to agree on it.
    std::array<Smoothing, 4> smoothing;
    // The smoothing pass draws without vertex data, but a desktop core profile still wants a
    // vertex array bound for a draw call.
    GLuint emptyVertexArray = 0;
    bool smoothingFailed = false;
};

// The struct goes back to zeros afterwards, so a second call deletes nothing and
// PrepareMultisampled sees that it has to build again. The context must be alive.
void ReleaseMultisampled(Resources::Multisampled& m) {
    if (m.framebuffer) glDeleteFramebuffers(1, &m.framebuffer);
    GLuint renderbuffers[2] = {m.color, m.depth};
    if (m.color || m.depth) glDeleteRenderbuffers(2, renderbuffers);
    m = {};
}

// Makes (or keeps) the multisampled target; false, with nothing bound, where the driver refuses it.
bool PrepareMultisampled(Resources::Multisampled& m, int width, int height, int samples) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // Clamped before the comparison below, because the clamped number is the one stored. With 8
    // samples asked for and a limit of 4, the target is kept at 4; comparing with the raw 8 would
    // rebuild it each frame.
    samples = std::min(samples, int(most));
    if (samples < 2) return false;
    if (m.framebuffer && m.width == width && m.height == height && m.samples == samples) return true;
    ReleaseMultisampled(m);
    glGenFramebuffers(1, &m.framebuffer);
    glGenRenderbuffers(1, &m.color);
    glGenRenderbuffers(1, &m.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m.depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The sizes are stored only after this check. A refused target therefore leaves an empty
    // struct behind, and the caller draws without multisampling.
    if (!complete) {
        ReleaseMultisampled(m);
        return false;
    }
    m.width = width;
    m.height = height;
    m.samples = samples;
    return true;
}

// The one instance, made on the first call. ReleaseRenderResources empties it in place, so
// references to it stay valid, though pointers to programs inside it do not.
Resources& R() {
    static Resources r;
    return r;
}

// One variant of the lit shader, built on first use; null if it does not build.
LitProgram* LitVariant(int pointLights, bool shadows, bool textured, bool fog,
                       const shaders::SurfaceFeatures& surface = {}, std::string* error = nullptr) {
    Resources& r = R();
    // Packs the whole choice into one number. Four lamps with shadows and a texture but no fog
    // give 4 + 16 + 32 = 52, and skinning makes it 180. The lamp count has the lowest four bits to
    // itself, so it must stay below 16 or it would run into the shadow bit. Each new feature needs
    // a bit of its own here, or two different shaders would share an entry.
    int key = pointLights | (shadows ? 16 : 0) | (textured ? 32 : 0) | (fog ? 64 : 0) |
              (surface.skinned ? 128 : 0) | (surface.normalMap ? 256 : 0) | (surface.emissiveMap ? 512 : 0) |
              (surface.alphaMask ? 1024 : 0) | (surface.lightmap ? 2048 : 0) | (surface.rim ? 4096 : 0) |
              (surface.characterShadow ? 8192 : 0) | (surface.selfLight ? 16384 : 0);
    auto found = r.lit.find(key);
    // A variant that failed before returns null at once, without another build or log line. In
    // that case `error` is left untouched.
    if (found != r.lit.end()) return found->second.id ? &found->second : nullptr;
    std::string message;
    // The entry is added before the build, so a failure is remembered too.
    LitProgram& p = r.lit[key];
    p.id = shaders::Build(shaders::Lit(), !gl::IsDesktopGl(), &message,
                          shaders::LitDefines(pointLights, shadows, textured, fog, surface));
    if (!p.id) {
        Log("render: " + message);
        if (error) *error = message;
        return nullptr;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.model = at("uModel");
    p.normalMatrix = at("uNormalMatrix");
    p.viewProjection = at("uViewProjection");
    p.shadowMatrix = at("uShadowMatrix");
    p.shadowNormalOffset = at("uShadowNormalOffset");
    p.color = at("uColor");
    p.emission = at("uEmission");
    p.shininess = at("uShininess");
    p.specular = at("uSpecular");
    p.cameraPosition = at("uCameraPosition");
    p.ambient = at("uAmbient");
    p.directionalDirection = at("uDirectionalDirection");
    p.directionalColor = at("uDirectionalColor");
    p.pointPositionRange = at("uPointPositionRange");
    p.pointColor = at("uPointColor");
    p.shadowMap = at("uShadowMap");
    p.fogColor = at("uFogColor");
    p.fogDensity = at("uFogDensity");
    p.joints = at("uJoints");
    p.alphaCutoff = at("uAlphaCutoff");
    p.lightmapScale = at("uLightmapScale");
    p.characterShadowMatrix = at("uCharacterShadowMatrix");
    p.characterShadowNormalOffset = at("uCharacterShadowNormalOffset");
    p.rimColor = at("uRimColor");
    p.rimSharpness = at("uRimSharpness");
    p.foldedLamps = at("uFoldedLamps");
    p.selfLight = at("uSelfLight");
    // A sampler's unit is part of the program's state, so setting it once here lasts as long as
    // the program. The numbers must match the units bound in SetMaterial, DrawItem and
    // RenderCamera. Left alone, all samplers would read unit 0, and GL refuses to draw when a
    // shadow sampler and a colour sampler share a unit.
    glUseProgram(p.id);
    glUniform1i(at("uTexture"), 0);
    glUniform1i(p.shadowMap, 1);
    glUniform1i(at("uNormalTexture"), 2);
    glUniform1i(at("uEmissiveTexture"), 3);
    glUniform1i(at("uLightmap"), 4);
    glUniform1i(at("uCharacterShadowMap"), 5);
    return &p;
}

// Returns the variant, building it if needed, or null. The first failure stops further builds of
// all four variants, while those already built are still handed out because their id is tested
// first.
Resources::Smoothing* PrepareSmoothing(Resources& r, bool far, bool stretch) {
    Resources::Smoothing& p = r.smoothing[(far ? 1 : 0) | (stretch ? 2 : 0)];
    if (p.id) return &p;
    if (r.smoothingFailed) return nullptr;
    std::string message;
    p.id = shaders::Build(shaders::EdgeSmoothing(), !gl::IsDesktopGl(), &message,
                          std::string(far ? "#define FAR_TAPS 1\n" : "#define FAR_TAPS 0\n") +
                              (stretch ? "#define STRETCH 1\n" : "#define STRETCH 0\n"));
    if (!p.id) {
        r.smoothingFailed = true;
        Log("edge smoothing off: " + message);
        return nullptr;
    }
    p.picture = glGetUniformLocation(p.id, "uPicture");
    p.texel = glGetUniformLocation(p.id, "uTexel");
    p.veil = glGetUniformLocation(p.id, "uVeil");
    if (!r.emptyVertexArray) glGenVertexArrays(1, &r.emptyVertexArray);
    return &p;
}

bool Prepare(std::string* error) {
    Resources& r = R();
    if (r.ready) return true;
    // A missing context is not recorded as a failure, so a later call with a live one can still
    // succeed. Both of these early exits leave `error` as it was.
    if (r.failed || !gl::contextAlive) return false;
    std::string message;
    auto buildShadow = [&](ShadowProgram& program, bool skinned) {
        program.id = shaders::Build(shaders::ShadowDepth(), !gl::IsDesktopGl(), &message,
                                    shaders::ShadowDefines(skinned));
        program.model = glGetUniformLocation(program.id, "uModel");
        program.viewProjection = glGetUniformLocation(program.id, "uViewProjection");
        program.joints = glGetUniformLocation(program.id, "uJoints");
        return program.id != 0;
    };
    // The && stops at the first failure, so `message` still holds the text of the shader that did
    // not build.
    bool shadowsBuilt = buildShadow(r.shadow, false) && buildShadow(r.skinnedShadow, true);
    // The richest variants show any fault in the lit shader at start-up.
    const shaders::SurfaceFeatures everything{true, true, true, true, false, true, true, true};
    // The full set leaves out the lightmap, the fifth flag, because Gather does not give one to a
    // skinned item. Both variants stay in the cache for later draws.
    if (!shadowsBuilt || !LitVariant(kMaxLights, true, true, true, {}, &message) ||
        !LitVariant(kMaxLights, true, true, true, everything, &message)) {
        r.failed = true;
        // Only the shadow shaders' message is logged here, since LitVariant has already logged its
        // own.
        if (!shadowsBuilt) Log("render: " + message);
        if (error) *error = message;
        return false;
    }
    glUseProgram(0);
    r.ready = true;
    return true;
}

// Makes a fresh square depth texture and hangs it on the framebuffer, which is created once and
// then reused. On return no framebuffer is bound, but the new texture stays bound on whichever
// unit was active. The caller has to forget what the old map held.
void MakeDepthTarget(GLuint& framebuffer, GLuint& texture, int size) {
    if (texture) glDeleteTextures(1, &texture);
    if (!framebuffer) glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a read returns how far the given depth passes against the stored one
    // instead of the depth itself. Together with linear filtering this blends neighbouring pass or
    // fail results, which softens the shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    // There is no colour attachment, so drawing and reading colour are both switched off; some
    // desktop drivers would otherwise call the framebuffer incomplete.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Remakes either map when its size setting changes. The signature must go to zero with it: the
// scene may be unchanged, and a matching signature would make RenderShadows skip drawing into the
// new, empty texture.
void EnsureShadowMap(int size, int characterSize) {
    Resources& r = R();
    if (!r.characterTexture || r.characterSize != characterSize) {
        MakeDepthTarget(r.characterFramebuffer, r.characterTexture, characterSize);
        r.characterSize = characterSize;
        r.characterSignature = 0;
    }
    if (r.staticTexture && r.shadowSize == size) return;
    MakeDepthTarget(r.staticFramebuffer, r.staticTexture, size);
    r.staticSignature = 0;
    r.shadowSize = size;
}

// FNV-1a over raw bytes: enough to notice that anything in the still layer changed.
void Mix(uint64_t& hash, const void* data, size_t size) {
    // The hash carries on from the value passed in, so several calls chain and their order counts.
    // Bytes are compared, not values: 0.0 and -0.0 differ, which costs one needless redraw at
    // most. The multiplication is meant to wrap around.
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
}

// Brings a mesh's vertex and index buffers up to date, and does nothing unless the mesh is marked
// dirty. Normals and first UVs are read by the same index as positions, so those arrays must be at
// least as long; joints and weights too on a skinned mesh.
void Upload(const Mesh& mesh) {
    Mesh::Gpu& g = mesh.gpu();
    // The old names are dropped without being deleted, because in the new context the same numbers
    // may belong to other objects.
    if (g.vao && g.generation != gl::contextGeneration) g = Mesh::Gpu{}; // made in a context now gone
    if (!g.dirty) return;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        g.generation = gl::contextGeneration;
    }
    const bool skinned = mesh.skinned();
    const bool second = mesh.uvs2.size() == mesh.positions.size();
    // Floats per vertex: 8 for position, normal and UV, 2 more for a second UV set and 8 more for
    // joints and weights. A skinned mesh with both UV sets has 18, a stride of 72 bytes, with the
    // second UVs at float 8, the joints at 10 and the weights at 14. The offsets given to
    // `attribute` below must follow the order in which the loop writes.
    const int floats = (skinned ? 16 : 8) + (second ? 2 : 0);
    std::vector<float> interleaved;
    interleaved.reserve(mesh.positions.size() * floats);
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const glm::vec3& p = mesh.positions[i];
        const glm::vec3& n = mesh.normals[i];
        const glm::vec2& uv = mesh.uvs[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        if (second) interleaved.insert(interleaved.end(), {mesh.uvs2[i].x, mesh.uvs2[i].y});
        if (skinned) {
            const glm::u16vec4& j = mesh.joints[i];
            const glm::vec4& w = mesh.weights[i];
            interleaved.insert(interleaved.end(),
                               {float(j.x), float(j.y), float(j.z), float(j.w), w.x, w.y, w.z, w.w});
        }
    }
    // The vertex array is bound first because it records the index buffer and the attribute layout
    // set below. DrawMesh later binds nothing else.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = GLsizei(floats * sizeof(float));
    auto attribute = [&](GLuint location, int size, int offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
    };
    attribute(0, 3, 0);
    attribute(1, 3, 3);
    attribute(2, 2, 6);
    if (second) attribute(5, 2, 8);
    if (skinned) {
        // Bone indices travel as floats: exact up to far beyond the shader's bone limit.
        attribute(3, 4, second ? 10 : 8);
        attribute(4, 4, second ? 14 : 12);
    }
    // Unbound so that a later index buffer binding elsewhere cannot change this mesh's vertex
    // array.
    glBindVertexArray(0);
    g.dirty = false;
}

} // namespace

// One thing to draw this frame: a renderer or a static batch, with what the passes work out for it.
struct RenderItem {
    MeshRenderer* renderer = nullptr; // null for a static batch
    const Mesh* mesh = nullptr;
    const Mesh* low = nullptr; // lighter copy: drawn for the shadow, and for the view from afar
    float lowBelowPixelsPerMetre = 0;
    const Material* material = nullptr;
    bool castShadows = false;
    glm::mat4 model{1};
    Bounds bounds;
    bool still = false;          // stood still lately: drawn into the shadow map's still layer
    uint64_t stillSignature = 0; // what it adds to the still layer's signature
    // Also serves as the test for skinning in the passes: from 0 up, the bone matrices place the
    // vertices and `model` is not sent.
    int skin = -1;               // first of its bone matrices in the frame's list; -1 unskinned
    Texture* lightmap = nullptr; // its baked light stands for the ambient and the baked lamps
    float lightmapScale = 1;
    // Belongs to the camera being drawn; RenderCamera overwrites it for the items it is about to
    // sort.
    float distance = 0;
    int lightCount = 0;                   // the point lights that reach it, up to the shader's limit
    glm::vec3 foldedLamps{0};             // the light of those past the cap, as even light
    bool receivesCharacterShadow = false; // lies where the characters' shadows can fall
    // Indices into the frame's lamp lists, of which the first `lightCount` are valid. Being bytes,
    // they are why Gather looks at no more than 255 lamps.
    std::array<uint8_t, RenderSystem::kMaxPointLights> lights{};
};

namespace {

using Item = RenderItem;

// Clamping gives the point of the box nearest to `p`, so the distance is 0 inside it. For a box
// from 0 to 2 on each axis and the point (5, 1, 1), the nearest point is (2, 1, 1) and the result
// is 3.
float DistanceToBox(const glm::vec3& p, const Bounds& b) {
    return glm::distance(p, glm::clamp(p, b.min, b.max));
}

// The six planes of a view-projection (x, y, z, w with inside >= 0).
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
    // Transposed so that t[i] is a row of the matrix, glm storing columns. A point is inside when
    // its clip x, y and z all lie between -w and w, and row w plus row x gives the left plane as w
    // + x >= 0. The planes are not normalised: the sign of the result counts, but it is no
    // distance.
    glm::mat4 t = glm::transpose(m);
    std::array<glm::vec4, 6> planes{t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                    t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    return planes;
}

// Tests for each plane the corner that lies furthest towards its inner side; if even that one is
// outside, the whole box is. The test errs towards drawing: a large box near a corner of the view
// can pass although no part of it shows.
bool Visible(const std::array<glm::vec4, 6>& planes, const Bounds& b) {
    for (const glm::vec4& plane : planes) {
        glm::vec3 far(plane.x > 0 ? b.max.x : b.min.x, plane.y > 0 ? b.max.y : b.min.y,
                      plane.z > 0 ? b.max.z : b.min.z);
        if (glm::dot(glm::vec3(plane), far) + plane.w < 0) return false;
    }
    return true;
}

void DrawMesh(const Mesh& mesh) {
    // Uploading at the moment of drawing means that a mesh nobody sees costs no upload, and a
    // changed one is refreshed by the first pass that draws it.
    Upload(mesh);
    glBindVertexArray(mesh.gpu().vao);
    glDrawElements(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
}

// The texture to sample, or 0. `target` is the texture being drawn into, which must not be read.
unsigned TextureOf(const std::shared_ptr<Texture>& t, const Texture* target) {
    // Reading a texture while drawing into it has no defined result in GL. The 0 makes DrawItem
    // choose a shader variant that does without this texture.
    return t && t.get() != target ? t->Id() : 0;
}

struct MaterialTextures {
    unsigned color = 0, normal = 0, emissive = 0;
};

// Sends what belongs to the material alone; `p` must be the program in use. A texture id of 0
// leaves its unit as it was, which does no harm because the variant was chosen from the same ids
// and does not sample it.
void SetMaterial(const LitProgram& p, const Material& m, const MaterialTextures& textures) {
    glUniform4fv(p.color, 1, glm::value_ptr(m.color));
    glUniform3fv(p.emission, 1, glm::value_ptr(m.emissionColor));
    glUniform1f(p.shininess, m.shininess);
    glUniform1f(p.specular, m.specular);
    glUniform1f(p.alphaCutoff, m.alphaCutoff);
    if (p.selfLight >= 0) glUniform1f(p.selfLight, m.selfLight);
    if (p.rimColor >= 0) {
        glUniform3fv(p.rimColor, 1, glm::value_ptr(m.rimColor));
        glUniform1f(p.rimSharpness, m.rimSharpness);
    }
    const std::pair<GLenum, unsigned> units[] = {
        {GL_TEXTURE0, textures.color}, {GL_TEXTURE2, textures.normal}, {GL_TEXTURE3, textures.emissive}};
    for (const auto& [unit, id] : units)
        if (id) {
            glActiveTexture(unit);
            glBindTexture(GL_TEXTURE_2D, id);
        }
    // Back to unit 0, where later texture work may bind freely without replacing a map on another
    // unit.
    glActiveTexture(GL_TEXTURE0);
}

} // namespace

// Deletes the shared GL objects while the context lives. Once it is gone the names died with it,
// and the records are just cleared. Clearing also forgets an earlier failure, so the next Prepare
// starts afresh.
void ReleaseRenderResources() {
    Resources& r = R();
    if (gl::contextAlive) {
        for (auto& [key, program] : r.lit)
            if (program.id) glDeleteProgram(program.id);
        if (r.shadow.id) glDeleteProgram(r.shadow.id);
        if (r.skinnedShadow.id) glDeleteProgram(r.skinnedShadow.id);
        GLuint textures[2] = {r.characterTexture, r.staticTexture},
               framebuffers[2] = {r.characterFramebuffer, r.staticFramebuffer};
        glDeleteTextures(2, textures);
        glDeleteFramebuffers(2, framebuffers);
    }
    if (gl::contextAlive) {
        ReleaseMultisampled(r.msaa);
        for (const Resources::Smoothing& p : r.smoothing)
            if (p.id) glDeleteProgram(p.id);
        if (r.emptyVertexArray) glDeleteVertexArrays(1, &r.emptyVertexArray);
    }
    r.scaled.reset();
    r.smoothed.reset();
    r = Resources{};
}

bool PrepareRenderResources(std::string* error) {
    return Prepare(error);
}

// What one frame draws, gathered once and read by every pass.
struct RenderSystem::Frame {
    std::vector<Camera*> cameras; // enabled, by depth
    std::vector<Item> items;
    // Bone matrices of every skinned item this frame, worked out once for the shadow and every camera.
    SkinPalette palette;
    // Holds a real box only once `anyCaster` is true.
    Bounds sceneBounds; // round every shadow caster
    bool anyCaster = false;
    Light* sun = nullptr;
    std::vector<Light*> points;
    // Position in xyz and 1 / range in w. This list and `lightColors` run parallel to `points`, so
    // one lamp index serves all three.
    std::vector<glm::vec4> lightPositionRange;
    std::vector<glm::vec3> lightColors;
    glm::vec3 sunDirection{0, -1, 0}, sunColor{0}, bakedSunColor{0};
    // The shadow pass's result, for the cameras' passes.
    bool shadowOn = false;
    glm::mat4 shadowMatrix{1};
    // Everything lands outside the characters' map (and so unshadowed by it) until it is drawn.
    glm::mat4 characterMatrix =
        glm::translate(glm::mat4(1), glm::vec3(2)) * glm::scale(glm::mat4(1), glm::vec3(0));
    // Width in the world of one texel of the characters' map, from which the offset along the
    // normal is taken. It stays 0 when no such map is in use this frame.
    float characterTexelWorld = 0;
    // Where the screen cameras draw, for the post pass.
    RenderTexture* scaled = nullptr;
    // The first two and `multisampled` are plans made by PrepareScreenTargets. The `drew` flags
    // are set when a camera really draws into that target, so that the post pass does not copy a
    // picture left over from an earlier frame.
    bool smoothing = false, smoothingStretches = false, drewScaled = false, multisampled = false,
         drewMultisampled = false;
    int screenW = 0, screenH = 0;
};

// One camera's pass: what its items are drawn with.
struct RenderSystem::View {
    glm::vec3 eye{0};
    glm::mat4 viewProjection{1};
    const Texture* target = nullptr; // the texture being drawn into, which must not be read
    float pixelsPerMetre = 0;        // pixels of the view's height that a metre covers, one metre away
    LitProgram* current = nullptr;
};

// NB_RENDER_SCALE (0.25..1) holds the 3D's render scale where it is set, as for screenshots that
// compare one scale with another.
RenderSystem::RenderSystem() {
    const char* fixed = std::getenv("NB_RENDER_SCALE");
    if (!fixed || !*fixed) return;
    char* end = nullptr;
    float scale = std::strtof(fixed, &end);
    // The whole text has to be a number, so "0.5x" is refused for its remaining x. The range test
    // is written as a negation so that NaN, which fails any comparison, is refused as well.
    if (*end || !(scale >= 0.25f && scale <= 1))
        throw std::invalid_argument(std::string("NB_RENDER_SCALE is \"") + fixed +
                                    "\"; it takes a number from 0.25 to 1");
    renderScale = scale;
    // Without this, AdaptRenderScale would move the scale away from the value asked for.
    adaptiveRenderScale = false;
}
RenderSystem::~RenderSystem() = default;

// Opens the entry to which Count adds draws and triangles until the next one is opened. Each call
// needs its EndView before another begins, because EndView closes the counter of the newest entry.
void RenderSystem::BeginView(const std::string& name) {
    views_.push_back({name});
    if (!countFragments) return;
    // Counters are kept from frame to frame and matched by position, not by name. The list grows
    // by one at a time, just as `views_` does.
    if (viewCounters_.size() < views_.size()) viewCounters_.push_back(std::make_unique<GpuCounters>());
    viewCounters_[views_.size() - 1]->Begin();
}

void RenderSystem::EndView() {
    if (countFragments && !views_.empty()) viewCounters_[views_.size() - 1]->End();
}

void RenderSystem::Count(const Mesh& mesh) {
    ++drawCalls_;
    if (views_.empty()) return;
    ++views_.back().draws;
    views_.back().triangles += (long long)(mesh.indices.size() / 3);
}

// While the view is dimmed, the second limit can lower the floor but not raise it. With limits of
// 0.6 and 0.4 the floor is 0.4 when dimmed and 0.6 otherwise.
float RenderSystem::renderScaleFloor() const {
    return std::clamp(viewDimmed ? std::min(minRenderScale, dimmedMinRenderScale) : minRenderScale, 0.25f,
                      1.0f);
}

float RenderSystem::currentRenderScale() const {
    float most = std::clamp(renderScale, 0.25f, 1.0f);
    if (!adaptiveRenderScale) return most;
    // The floor is held at or below the top scale because std::clamp needs its bounds in order.
    // With a top of 0.5 and a floor of 0.7 both bounds become 0.5, so the top scale wins.
    return std::clamp(adaptiveScale_, std::min(renderScaleFloor(), most), most);
}

// Frame times are read over half a second of frames, so one slow frame (a load, a hitch) moves
// nothing, and the scale moves in steps of 0.05 a time.
void RenderSystem::AdaptRenderScale() {
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    double ms = (now - lastFrameSeconds_) * 1000;
    lastFrameSeconds_ = now;
    // A gap of more than 250 ms, such as a pause, is left out of the mean instead of being counted
    // as a slow frame.
    if (!adaptiveRenderScale || ms <= 0 || ms > 250) return;
    measuredMs_ += ms;
    if (++measuredFrames_ < 30) return;
    double mean = measuredMs_ / measuredFrames_;
    measuredMs_ = 0;
    measuredFrames_ = 0;
    // Between 75% and 100% of the target nothing moves, which keeps the scale from swinging back
    // and forth. With a target of 16 ms, a mean of 17 lowers it, 11 raises it and 14 leaves it
    // alone.
    float step = mean > targetFrameMs ? -0.05f : mean < targetFrameMs * 0.75f ? 0.05f : 0.0f;
    adaptiveScale_ = currentRenderScale() + step;
    adaptiveScale_ = currentRenderScale(); // held between the floor and the top scale
}

void RenderSystem::Render() {
    AdaptRenderScale();
    drawCalls_ = 0;
    views_.clear();
    // Stays zero unless the smoothing pass lays the veil this frame, which shows whether it still
    // has to be drawn some other way.
    laidVeil_ = glm::vec4(0);
    if (!Prepare(nullptr)) return;
    Frame f;
    Gather(f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our meshes wind clockwise as seen from the front once projected left-handed.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    BeginView("shadows");
    RenderShadows(f);
    EndView();
    PrepareScreenTargets(f);
    for (Camera* camera : f.cameras) {
        BeginView(camera->object().name);
        RenderCamera(f, *camera);
        EndView();
    }
    BeginView("post");
    RenderPost(f);
    EndView();
    LeavePlainState();
    // Read once all views are closed. Entry i belongs to counter i because BeginView added them in
    // step.
    if (countFragments)
        for (size_t i = 0; i < views_.size(); ++i) views_[i].fragments = viewCounters_[i]->fragments();
}

// The cameras, the items to draw (single renderers and static batches), the lights, and the lamps
// that reach each item.
void RenderSystem::Gather(Frame& f) {
    for (Camera* c : scene->FindComponents<Camera>())
        if (c->enabled()) f.cameras.push_back(c);
    // The sort is stable, so cameras of equal depth keep the order in which the scene lists them
    // and do not swap places between frames.
    std::stable_sort(f.cameras.begin(), f.cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });

    std::vector<Item>& items = f.items;
    SkinPalette& palette = f.palette;
    Bounds& sceneBounds = f.sceneBounds;
    bool& anyCaster = f.anyCaster;
    auto add = [&](Item item) {
        if (item.castShadows) {
            // The first caster sets the box outright. Growing a default box instead would draw
            // whatever point that box starts at into the bounds.
            if (!anyCaster)
                sceneBounds = item.bounds;
            else {
                sceneBounds.Encapsulate(item.bounds.min);
                sceneBounds.Encapsulate(item.bounds.max);
            }
            anyCaster = true;
        }
        items.push_back(item);
    };
    // Turns one renderer into an item. The mesh and the first material are used without a test, so
    // the loop below must have checked both.
    auto single = [&](MeshRenderer* m, const glm::mat4& model, bool settled) {
        Item item;
        item.renderer = m;
        item.mesh = m->mesh.get();
        item.material = m->sharedMaterials[0].get();
        item.castShadows = m->castShadows;
        item.model = model;
        // The light copy is drawn with the same program and matrices as the full mesh, so either
        // both must be skinned or neither.
        if (m->lowMesh && !m->lowMesh->indices.empty() && m->lowMesh->skinned() == m->mesh->skinned()) {
            item.low = m->lowMesh.get();
            item.lowBelowPixelsPerMetre = m->lowMeshBelowPixelsPerMetre;
        }
        // A skeleton with more bones than the shader can hold is drawn as a rigid mesh with the
        // object's own transform.
        if (m->skinned() && m->bones.size() <= size_t(shaders::kMaxJoints)) {
            item.model = glm::mat4(1);
            item.skin = palette.Add(*m);
            // The pointer into the palette is used at once and not stored, because a later Add may
            // move the matrices. That is why the item keeps an index instead.
            item.bounds = m->SkinnedBounds(&palette.matrices()[size_t(item.skin)]);
        } else {
            item.bounds = m->mesh->bounds().Transformed(item.model);
            // The lightmap is sampled through the second UV set, so a mesh without one per vertex
            // keeps ordinary lighting.
            if (m->lightmap && m->mesh->uvs2.size() == m->mesh->positions.size()) {
                item.lightmap = m->lightmap.get();
                item.lightmapScale = m->lightmapScale;
            }
            item.still = settled;
            // The renderer, its mesh and its transform identify this item within the still layer.
            // Swapping the mesh or moving the object changes the hash, and with it the static
            // shadow map's signature.
            const void* ids[2] = {m, m->mesh.get()};
            item.stillSignature = 1469598103934665603ull;
            Mix(item.stillSignature, ids, sizeof ids);
            Mix(item.stillSignature, &item.model, sizeof item.model);
        }
        add(item);
    };
    batches_.cellSize = batchCellSize;
    batches_.Begin();
    std::vector<MeshRenderer*> loose;
    for (MeshRenderer* m : scene->FindComponents<MeshRenderer>()) {
        if (!m->enabled() || !m->mesh || m->mesh->indices.empty() || m->sharedMaterials.empty()) continue;
        glm::mat4 model = m->transform().localToWorld();
        bool settled = StaticBatches::Settle(*m, model);
        if (staticBatching && settled && StaticBatches::Mergeable(*m))
            batches_.Add(*m, model, m->mesh->bounds().Transformed(model));
        else
            single(m, model, settled);
    }
    batches_.End(loose);
    // These were offered to the batches but come back to be drawn alone. Add was reached only by
    // settled renderers, so they count as still and go into the static shadow map.
    for (MeshRenderer* m : loose) single(m, m->stillState.model, true);
    for (const StaticBatches::Batch* b : batches_.batches()) {
        Item item;
        item.mesh = b->mesh.get();
        item.material = b->material.get();
        item.castShadows = b->castShadows;
        item.bounds = b->bounds;
        item.still = true;
        item.stillSignature = b->signature;
        item.lightmap = b->lightmap.get();
        item.lightmapScale = b->lightmapScale;
        add(item);
    }

    std::vector<Bounds> rooms, doorways;
    for (Room* room : scene->FindComponents<Room>())
        if (room->enabled()) rooms.push_back(room->worldBounds());
    for (Doorway* doorway : scene->FindComponents<Doorway>())
        if (doorway->enabled()) doorways.push_back(doorway->worldBounds());
    hasRooms_ = !rooms.empty();
    // With no rooms the old set is left in place, which has no effect because RenderCamera looks
    // at `hasRooms_` first.
    if (hasRooms_) rooms_.Set(std::move(rooms), doorways);

    Light*& sun = f.sun;
    std::vector<Light*>& points = f.points;
    for (Light* l : scene->FindComponents<Light>()) {
        if (!l->enabled()) continue;
        if (l->type == LightType::Directional) {
            // The strongest enabled directional light becomes the sun; of equal ones the first
            // found stays.
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else {
            points.push_back(l);
        }
    }

    // Each object gets the lamps whose range reaches its box, nearest first (relative to range).
    std::vector<glm::vec4>& lightPositionRange = f.lightPositionRange;
    std::vector<glm::vec3>& lightColors = f.lightColors;
    for (Light* l : points) {
        // Storing 1 / range turns later distances into fractions of the range with one
        // multiplication. The lower limit keeps a range of 0 from dividing by zero.
        lightPositionRange.push_back(glm::vec4(l->transform().position(), 1 / std::max(l->range, 1e-3f)));
        lightColors.push_back(l->color * l->intensity);
    }
    std::vector<std::pair<float, uint8_t>> reaching;
    for (Item& item : items) {
        reaching.clear();
        for (size_t i = 0; i < points.size() && i < 255; ++i) {
            // The lightmap already holds this lamp's light, and adding it again would light the
            // surface twice.
            if (item.lightmap && points[i]->baked) continue;
            // A fraction of the lamp's range: with a range of 4, a box 3 metres away gives 0.75.
            float d = DistanceToBox(glm::vec3(lightPositionRange[i]), item.bounds) * lightPositionRange[i].w;
            if (d < shaders::kLampReach) reaching.push_back({d, uint8_t(i)});
        }
        // Past the cap the dimmest (at the middle of the item) light it evenly, as ambient light.
        const size_t cap = size_t(std::clamp(lampsPerDraw, 0, kMaxPointLights));
        if (reaching.size() > cap) {
            auto strength = [&](uint8_t i) {
                const glm::vec4& lamp = lightPositionRange[i];
                float fade =
                    std::clamp(1 - glm::distance(glm::vec3(lamp), item.bounds.center()) * lamp.w, 0.0f, 1.0f);
                // Shifts and stretches the squared fade so that it reaches exactly 0 at the reach
                // limit and is still 1 at the lamp. At the limit the square equals `floor`, giving
                // 0; at the lamp it gives (1 - floor) / (1 - floor) = 1. Without the shift, a lamp
                // crossing the limit would switch on with a small jump.
                const float floor = (1 - shaders::kLampReach) * (1 - shaders::kLampReach);
                fade = std::max(fade * fade - floor, 0.0f) / (1 - floor);
                return fade * lightColors[i];
            };
            auto luma = [](glm::vec3 c) { return glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f)); };
            // The distance is no longer needed, so its slot takes the negated brightness. An
            // ascending sort then puts the brightest first: 0.8 and 0.3 become -0.8 and -0.3, and
            // the 0.8 lamp comes ahead.
            for (auto& [d, i] : reaching) d = -luma(strength(i));
            std::sort(reaching.begin(), reaching.end());
            // Half of it: a lamp lights the half of a surface's directions that face it.
            for (size_t k = cap; k < reaching.size(); ++k)
                item.foldedLamps += 0.5f * strength(reaching[k].second);
            reaching.resize(cap);
        }
        item.lightCount = int(reaching.size());
        for (size_t i = 0; i < reaching.size(); ++i) item.lights[i] = reaching[i].second;
    }
    if (sun) {
        f.sunDirection = glm::normalize(sun->transform().forward());
        f.sunColor = sun->color * sun->intensity;
    }
    // A baked sun is already in the lightmap, so lightmapped surfaces get black for it while all
    // others keep the full colour.
    f.bakedSunColor = sun && sun->baked ? glm::vec3(0) : f.sunColor; // on lightmapped surfaces
}

// The sun's shadow maps: what stands still over the whole home, and what moves fitted round the
// characters near the main camera; marks the items their shadows can fall on.
void RenderSystem::RenderShadows(Frame& f) {
    Resources& r = R();
    const std::vector<Camera*>& cameras = f.cameras;
    std::vector<Item>& items = f.items;
    SkinPalette& palette = f.palette;
    const Bounds& sceneBounds = f.sceneBounds;
    Light* sun = f.sun;
    // Done even when no shadow is drawn, because RenderCamera binds both textures in any case.
    EnsureShadowMap(shadowMapSize, characterShadowSize);
    characterTexels_ = 0;
    f.shadowOn = sun && sun->shadows && f.anyCaster;
    bool shadowOn = f.shadowOn;
    glm::mat4& shadowMatrix = f.shadowMatrix;
    glm::mat4& characterMatrix = f.characterMatrix;
    float& characterTexelWorld = f.characterTexelWorld;
    // Where the characters' shadows can fall, in the light's view: only what lies there reads their map.
    glm::mat4 characterLightView(1);
    ShadowReach reach;
    if (shadowOn) {
        std::vector<const Item*> still, moving;
        Bounds stillBounds;
        for (const Item& item : items) {
            // A material less than half opaque casts no shadow, since a depth map can only store a
            // full one.
            if (!item.castShadows || item.material->color.w < 0.5f) continue;
            if (!item.still) {
                moving.push_back(&item);
                continue;
            }
            if (still.empty())
                stillBounds = item.bounds;
            else {
                stillBounds.Encapsulate(item.bounds.min);
                stillBounds.Encapsulate(item.bounds.max);
            }
            still.push_back(&item);
        }
        // With nothing still, the box round all casters stands in, so the light's view keeps a
        // usable size for the moving ones.
        if (still.empty()) stillBounds = sceneBounds;
        glm::vec3 dir = glm::normalize(sun->transform().forward());
        glm::vec3 center = stillBounds.center();
        // Half the diagonal is the furthest a corner can lie from the centre. With the extra 0.1
        // the light's eye stands outside the box whichever way the sun points.
        float radius = glm::length(stillBounds.size()) * 0.5f + 0.1f;
        // A view matrix cannot be built when up runs along the view direction, so a sun that is
        // almost straight overhead takes the z axis instead.
        glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::mat4 lightView = glm::lookAtLH(center - dir * radius, center, up);
        Bounds lightBounds = stillBounds.Transformed(lightView);
        glm::mat4 lightProjection =
            glm::orthoLH_NO(lightBounds.min.x, lightBounds.max.x, lightBounds.min.y, lightBounds.max.y,
                            lightBounds.min.z - 0.1f, lightBounds.max.z + 0.1f);
        glm::mat4 lightViewProjection = lightProjection * lightView;
        // Takes clip space, -1 to 1, to texture space, 0 to 1, for depth as well: -1 becomes 0 and
        // 1 becomes 1.
        glm::mat4 toTexture =
            glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
        shadowMatrix = toTexture * lightViewProjection;

        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the light, so that rounding does not make a
        // lit surface shadow itself.
        glPolygonOffset(1.5f, 2.0f);
        glDisable(GL_CULL_FACE); // thin walls and planes cast from both sides
        auto drawCasters = [&](const std::vector<const Item*>& casters, const glm::mat4& viewProjection) {
            // A uniform stays with its program, so both get the matrix once before the loop. The
            // plain program comes last and is thus the one in use, which is what `current` starts
            // from.
            for (ShadowProgram* program : {&r.skinnedShadow, &r.shadow}) {
                glUseProgram(program->id);
                glUniformMatrix4fv(program->viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
            }
            const ShadowProgram* current = &r.shadow;
            for (const Item* item : casters) {
                const ShadowProgram* wanted = item->skin >= 0 ? &r.skinnedShadow : &r.shadow;
                if (wanted != current) glUseProgram(wanted->id);
                current = wanted;
                if (item->skin >= 0)
                    glUniformMatrix4fv(wanted->joints, GLsizei(item->renderer->bones.size()), GL_FALSE,
                                       glm::value_ptr(palette.matrices()[size_t(item->skin)]));
                else
                    glUniformMatrix4fv(wanted->model, 1, GL_FALSE, glm::value_ptr(item->model));
                const Mesh& mesh = item->low ? *item->low : *item->mesh;
                DrawMesh(mesh);
                Count(mesh);
            }
        };

        // What stands still is drawn over the whole home, again only when any of it changes.
        uint64_t signature = 1469598103934665603ull;
        // The matrix is part of the hash because a turned sun or changed bounds move the whole
        // picture, even if no caster has changed.
        Mix(signature, &lightViewProjection, sizeof lightViewProjection);
        for (const Item* item : still) Mix(signature, &item->stillSignature, sizeof item->stillSignature);
        if (signature != r.staticSignature) {
            glViewport(0, 0, r.shadowSize, r.shadowSize);
            glBindFramebuffer(GL_FRAMEBUFFER, r.staticFramebuffer);
            glClear(GL_DEPTH_BUFFER_BIT);
            drawCasters(still, lightViewProjection);
            r.staticSignature = signature;
        }

        // What moves goes into the characters' map, fitted round those of them near the camera.
        Camera* viewer = Camera::main();
        // The main camera may belong to another scene, and then its view says nothing about this
        // one.
        if (viewer && &viewer->scene() != scene) viewer = nullptr;
        // The loop does not stop at the first match, so the screen camera with the greatest depth
        // is the one used.
        if (!viewer)
            for (Camera* c : cameras)
                if (!c->targetTexture) viewer = c;
        if (viewer && !moving.empty()) {
            Bounds slice;
            // The eight corners of the view, cut off at the shadow distance, are taken into the
            // light's space, and `slice` becomes the box round them.
            for (float z : {viewer->nearClipPlane, std::min(viewer->farClipPlane, characterShadowDistance)})
                for (float x : {0.0f, 1.0f})
                    for (float y : {0.0f, 1.0f}) {
                        glm::vec3 p =
                            glm::vec3(lightView * glm::vec4(viewer->ViewportToWorldPoint({x, y, z}), 1));
                        // A box still at its default of all zeros means that this is the first
                        // corner.
                        if (slice.min == slice.max && slice.min == glm::vec3(0))
                            slice = Bounds{p, p};
                        else
                            slice.Encapsulate(p);
                    }
            std::vector<const Item*> near;
            std::vector<Bounds> nearInLight;
            Bounds fit;
            for (const Item* item : moving) {
                Bounds b = item->bounds.Transformed(lightView);
                // Only the two axes across the light are compared. A caster in front of or behind
                // the view along the light's direction may still throw its shadow into it.
                if (b.max.x < slice.min.x || b.min.x > slice.max.x || b.max.y < slice.min.y ||
                    b.min.y > slice.max.y)
                    continue;
                if (near.empty())
                    fit = b;
                else {
                    fit.Encapsulate(b.min);
                    fit.Encapsulate(b.max);
                }
                near.push_back(item);
                nearInLight.push_back(b);
            }
            if (!near.empty()) {
                // Cuts the fit to the part of the view near the camera. The huge z limits leave
                // depth alone, for the reason given above.
                fit.min = glm::max(fit.min, glm::vec3(slice.min.x, slice.min.y, -1e9f));
                fit.max = glm::min(fit.max, glm::vec3(slice.max.x, slice.max.y, 1e9f));
                // A square whose size moves in steps and whose corner sits on whole texels: the edges
                // hold still while the characters move inside it.
                float size = std::max(fit.size().x, fit.size().y) + 0.1f;
                // Rounds up to a quarter metre: 1.83 / 0.25 = 7.32 becomes 8, which gives 2.0.
                // Small changes of pose then keep the same texel size, and the shadow's edge does
                // not shimmer.
                size = std::ceil(size / 0.25f) * 0.25f;
                // Drawn into as many texels as the view needs, about one a screen pixel where the
                // nearest of them stands (the filtered tap softens the rest), in the map's corner: the
                // nearest power of two, so a texel covers 0.7 to 1.4 pixels there.
                int texels = r.characterSize;
                if (characterShadowFitted) {
                    float nearest = 1e9f;
                    for (const Item* item : near)
                        nearest = std::min(nearest, DistanceToBox(viewer->eyePosition(), item->bounds));
                    // Screen pixels per metre at the nearest caster. At 1080 rows, full scale and
                    // a projection factor of 1.732, a caster 2 metres away gets 1080 * 1.732 * 0.5
                    // / 2, about 468. The distance is held at half a metre or more, so a caster
                    // touching the eye does not divide by zero.
                    const float pixelsPerMetre = float(Screen::height) * currentRenderScale() *
                                                 (viewDimmed ? dimmedCharacterShadowScale : 1) *
                                                 viewer->projectionMatrix()[1][1] * 0.5f /
                                                 std::max(nearest, 0.5f);
                    texels = std::min(r.characterSize, 128);
                    // Doubles until a texel covers no more than 1.41 pixels. For a square of 2
                    // metres at 468 pixels a metre, 936 pixels in all, 512 * 1.41 = 722 is too few
                    // and 1024 is enough.
                    while (texels < r.characterSize && float(texels) * 1.41f < size * pixelsPerMetre)
                        texels *= 2;
                }
                float texel = size / float(texels);
                // Moves the centre by whole texels only. With 2 metres over 512 texels, a texel is
                // 0.00390625 and a centre of 1.2345 lands on 316 texels, 1.234375.
                glm::vec2 middle = glm::round(glm::vec2(fit.center()) / texel) * texel;
                glm::mat4 characterProjection = glm::orthoLH_NO(
                    middle.x - size * 0.5f, middle.x + size * 0.5f, middle.y - size * 0.5f,
                    middle.y + size * 0.5f, lightBounds.min.z - 0.1f, lightBounds.max.z + 0.1f);
                glm::mat4 characterViewProjection = characterProjection * lightView;
                // Share of the map's side in use: 512 texels of a 2048 map give 0.25, so lookups
                // are squeezed into the range 0 to 0.25. Depth keeps its scale.
                const float corner = float(texels) / float(r.characterSize);
                characterMatrix = glm::scale(glm::mat4(1), glm::vec3(corner, corner, 1)) * toTexture *
                                  characterViewProjection;
                characterTexelWorld = texel;
                characterLightView = lightView;
                // The filter's taps and the normal offset reach a few texels beyond the casters.
                const float margin = texel * 4 + 0.01f;
                const glm::vec2 mapMin = middle - size * 0.5f, mapMax = middle + size * 0.5f;
                for (size_t i = 0; i < near.size(); ++i) {
                    const Item* item = near[i];
                    Bounds b = nearInLight[i];
                    b.min = glm::max(b.min, glm::vec3(mapMin, -1e9f));
                    b.max = glm::min(b.max, glm::vec3(mapMax, 1e9f));
                    // Clipping leaves min above max when a caster lies wholly outside the square.
                    // It is not in the map, so no surface needs to look for its shadow.
                    if (b.min.x <= b.max.x && b.min.y <= b.max.y)
                        reach.AddCaster(b, ShadowReach::FarDepth(item->bounds, sceneBounds, lightView),
                                        margin);
                }
                // Drawn again only when a caster or the map moved: asleep or still, she costs nothing.
                uint64_t signature = 1469598103934665603ull;
                Mix(signature, &characterViewProjection, sizeof characterViewProjection);
                // The texel count goes in as well: the same projection drawn into a corner of
                // another size is another picture.
                Mix(signature, &texels, sizeof texels);
                for (const Item* item : near) {
                    Mix(signature, &item->mesh, sizeof item->mesh);
                    // A skinned caster can change pose while its object stands still, so all its
                    // bone matrices are hashed instead of the model matrix.
                    if (item->skin >= 0)
                        Mix(signature, &palette.matrices()[size_t(item->skin)],
                            sizeof(glm::mat4) * item->renderer->bones.size());
                    else
                        Mix(signature, &item->model, sizeof item->model);
                }
                if (!characterShadowKept || signature != r.characterSignature) {
                    glBindFramebuffer(GL_FRAMEBUFFER, r.characterFramebuffer);
                    glViewport(0, 0, r.characterSize, r.characterSize);
                    glClear(GL_DEPTH_BUFFER_BIT); // the whole map: beyond the corner reads as unshadowed
                    glViewport(0, 0, texels, texels);
                    drawCasters(near, characterViewProjection);
                    r.characterSignature = signature;
                }
                characterTexels_ = texels;
            }
        }
        // Undone here because the cameras' passes rely on culling being on and would have their
        // depths shifted by the offset.
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }

    // With no caster reached, the items keep their default of false and use the cheaper shader
    // variants without the second map.
    if (!reach.empty())
        for (Item& item : items)
            item.receivesCharacterShadow = reach.Reaches(item.bounds.Transformed(characterLightView));
}

// Below full scale, cameras that draw on the screen draw into a smaller picture that is then
// stretched over the window; with multisampling, into a multisampled one.
void RenderSystem::PrepareScreenTargets(Frame& f) {
    Resources& r = R();
    if (f.cameras.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, Screen::width, Screen::height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    float scale = currentRenderScale();
    // Multisampling takes the place of edge smoothing. The variant without stretching is built in
    // any case, as the post pass falls back on it.
    f.smoothing = edgeSmoothing && msaaSamples <= 1 && PrepareSmoothing(r, edgeSmoothingFarTaps, false);
    f.smoothingStretches =
        f.smoothing && scale < 1 && smoothWhileStretching && PrepareSmoothing(r, edgeSmoothingFarTaps, true);
    // Smoothing needs this picture even at full scale, because the pass has to read the frame as a
    // texture and cannot read the window.
    if (scale < 1 || f.smoothing) {
        // At a scale of 0.75 a window of 1920 by 1080 gives 1440 by 810. The lower limit of 1
        // keeps a tiny or minimised window from asking for an empty texture.
        int sw = std::max(1, int(Screen::width * scale)), sh = std::max(1, int(Screen::height * scale));
        if (!r.scaled || r.scaled->width() != sw || r.scaled->height() != sh)
            r.scaled = std::make_unique<RenderTexture>(sw, sh);
        f.scaled = r.scaled.get();
    }
    f.screenW = f.scaled ? f.scaled->width() : Screen::width;
    f.screenH = f.scaled ? f.scaled->height() : Screen::height;
    f.multisampled = msaaSamples > 1 && PrepareMultisampled(r.msaa, f.screenW, f.screenH, msaaSamples);
}

// One camera: its target and viewport cleared, then its visible items, opaque near to far and
// see-through far to near.
void RenderSystem::RenderCamera(Frame& f, Camera& camera) {
    Resources& r = R();
    RenderTexture* scaled = f.scaled;
    const bool multisampled = f.multisampled;
    const int screenW = f.screenW, screenH = f.screenH;
    bool& drewScaled = f.drewScaled;
    bool& drewMultisampled = f.drewMultisampled;
    // Makes the uniforms held by all lit programs count as out of date for this camera.
    ++pass_;
    int targetW = Screen::width, targetH = Screen::height;
    if (camera.targetTexture) {
        if (!camera.targetTexture->Bind()) return;
        targetW = camera.targetTexture->width();
        targetH = camera.targetTexture->height();
    } else if (multisampled) {
        glBindFramebuffer(GL_FRAMEBUFFER, r.msaa.framebuffer);
        targetW = screenW;
        targetH = screenH;
        drewMultisampled = true;
    } else if (scaled && scaled->Bind()) {
        targetW = scaled->width();
        targetH = scaled->height();
        drewScaled = true;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // After the target: making a render texture binds its colour on the active unit.
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, r.characterTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, r.staticTexture);
    // Textures made or updated from here on bind on unit 0, never over a shadow map (WebGL
    // refuses to draw with a colour texture where a shadow sampler reads).
    glActiveTexture(GL_TEXTURE0);
    // The rectangle is a fraction of the target, rounded to whole pixels, so the layout of the
    // cameras is the same at any render scale. An x of 0.5 is pixel 960 on a target 1920 wide and
    // 720 on one of 1440.
    int x = int(camera.rect.x * targetW + 0.5f), y = int(camera.rect.y * targetH + 0.5f);
    int w = std::max(1, int(camera.rect.z * targetW + 0.5f)),
        h = std::max(1, int(camera.rect.w * targetH + 0.5f));
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // glClear ignores the viewport but respects the scissor. Without it, a camera filling a corner
    // of the screen would wipe the pictures of the cameras before it.
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const glm::vec4& bg = camera.backgroundColor;
    glClearColor(bg.x, bg.y, bg.z, bg.w);
    // Depth is cleared for each camera, so its items are not hidden by those of an earlier one.
    // Colour can be kept, which lets a camera draw over the picture already there.
    glClear((camera.clearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);

    View view;
    view.target = camera.targetTexture ? camera.targetTexture->texture().get() : nullptr;
    view.eye = camera.eyePosition();
    view.viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const glm::vec3& eye = view.eye;
    const glm::mat4& viewProjection = view.viewProjection;

    // A metre at distance d covers this many pixels divided by d. With 1080 rows and a projection
    // factor of 1.732, it is about 935 at one metre.
    view.pixelsPerMetre = float(h) * camera.projectionMatrix()[1][1] * 0.5f;
    auto planes = FrustumPlanes(viewProjection);
    // When See returns false, the rooms hide nothing and the view's planes alone decide.
    const bool inRoom = roomCulling && hasRooms_ && rooms_.See(eye, viewProjection);
    std::vector<Item*> opaque, transparent;
    for (Item& item : f.items) {
        if (!Visible(planes, item.bounds)) continue;
        if (inRoom && !rooms_.MaySee(item.bounds)) continue;
        // To the far side of the box: floors and walls go after what stands on and before them.
        item.distance = glm::distance(item.bounds.center(), eye) + glm::length(item.bounds.size()) * 0.5f;
        (item.material->blended() ? transparent : opaque).push_back(&item);
    }
    // Near to far lets the depth test skip hidden pixels; see-through things go far to near.
    std::sort(opaque.begin(), opaque.end(), [](Item* a, Item* b) { return a->distance < b->distance; });
    std::sort(transparent.begin(), transparent.end(),
              [](Item* a, Item* b) { return a->distance > b->distance; });
    RenderOpaque(f, view, opaque);
    RenderTransparent(f, view, transparent);
}

void RenderSystem::RenderOpaque(Frame& f, View& view, const std::vector<Item*>& opaque) {
    for (const Item* item : opaque) DrawItem(f, view, *item);
}

void RenderSystem::RenderTransparent(Frame& f, View& view, const std::vector<Item*>& transparent) {
    if (transparent.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through items are still hidden by solid ones in front but leave no depth of their own,
    // so one does not cut out another behind it.
    glDepthMask(GL_FALSE);
    for (const Item* item : transparent) DrawItem(f, view, *item);
    // Has to be on again before the next camera, as glClear does not touch depth while writing to
    // it is off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Programs get this camera's uniforms the first time it uses them.
bool RenderSystem::UseProgram(const Frame& f, View& view, bool textured, int count,
                              const shaders::SurfaceFeatures& surface) {
    const glm::vec3& eye = view.eye;
    const glm::mat4& viewProjection = view.viewProjection;
    LitProgram*& current = view.current;
    const bool shadowOn = f.shadowOn;
    const glm::mat4& shadowMatrix = f.shadowMatrix;
    const glm::mat4& characterMatrix = f.characterMatrix;
    const float characterTexelWorld = f.characterTexelWorld;
    const glm::vec3 &sunDirection = f.sunDirection, &sunColor = f.sunColor, &bakedSunColor = f.bakedSunColor;
    LitProgram* p = LitVariant(count, shadowOn, textured, fogDensity > 0, surface);
    // The item is then skipped for this frame, while the rest are drawn.
    if (!p) return false;
    if (p != current) glUseProgram(p->id);
    current = p;
    // Uniform values stay in a program while others are in use, so going back to it within the
    // same camera needs no new upload.
    if (p->pass == pass_) return true;
    p->pass = pass_;
    glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(p->cameraPosition, 1, glm::value_ptr(eye));
    glUniform3fv(p->ambient, 1, glm::value_ptr(ambientColor));
    glUniform3fv(p->fogColor, 1, glm::value_ptr(fogColor));
    glUniform1f(p->fogDensity, fogDensity);
    glUniformMatrix4fv(p->shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    glUniform1f(p->shadowNormalOffset, shadowOn ? 0.02f : 0.0f);
    glUniformMatrix4fv(p->characterShadowMatrix, 1, GL_FALSE, glm::value_ptr(characterMatrix));
    // One and a half texels of the characters' map, so the offset grows as the map gets coarser.
    glUniform1f(p->characterShadowNormalOffset, characterTexelWorld * 1.5f);
    glUniform3fv(p->directionalDirection, 1, glm::value_ptr(sunDirection));
    // May be set once per program and camera because the lightmap flag is part of the variant's
    // key: lightmapped and other surfaces do not share a program.
    glUniform3fv(p->directionalColor, 1, glm::value_ptr(surface.lightmap ? bakedSunColor : sunColor));
    return true;
}

void RenderSystem::DrawItem(const Frame& f, View& view, const Item& item) {
    const Texture* target = view.target;
    const glm::vec3& eye = view.eye;
    const float pixelsPerMetre = view.pixelsPerMetre;
    const std::vector<glm::vec4>& lightPositionRange = f.lightPositionRange;
    const std::vector<glm::vec3>& lightColors = f.lightColors;
    const SkinPalette& palette = f.palette;
    const Material& material = *item.material;
    MaterialTextures textures{TextureOf(material.texture, target), TextureOf(material.normalTexture, target),
                              TextureOf(material.emissiveTexture, target)};
    shaders::SurfaceFeatures surface{item.skin >= 0,           textures.normal != 0,
                                     textures.emissive != 0,   material.alphaMode == AlphaMode::Mask,
                                     item.lightmap != nullptr, material.rimColor != glm::vec3(0)};
    surface.characterShadow = item.receivesCharacterShadow;
    surface.selfLight = material.selfLight > 0;
    // The ids worked out above choose the variant, so a texture that is missing or being drawn
    // into leads to a shader that does not sample it.
    if (!UseProgram(f, view, textures.color != 0, item.lightCount, surface)) return;
    LitProgram* current = view.current;
    if (item.lightCount > 0) {
        // The item's lamps are copied side by side because the uniform arrays have to be filled
        // from one unbroken block.
        std::array<glm::vec4, kMaxPointLights> positionRange;
        std::array<glm::vec3, kMaxPointLights> colors;
        for (int i = 0; i < item.lightCount; ++i) {
            positionRange[i] = lightPositionRange[item.lights[i]];
            colors[i] = lightColors[item.lights[i]];
        }
        glUniform4fv(current->pointPositionRange, item.lightCount, glm::value_ptr(positionRange[0]));
        glUniform3fv(current->pointColor, item.lightCount, glm::value_ptr(colors[0]));
    }
    glUniform3fv(current->foldedLamps, 1, glm::value_ptr(item.foldedLamps));
    if (item.skin >= 0) {
        glUniformMatrix4fv(current->joints, GLsizei(item.renderer->bones.size()), GL_FALSE,
                           glm::value_ptr(palette.matrices()[size_t(item.skin)]));
    } else {
        glUniformMatrix4fv(current->model, 1, GL_FALSE, glm::value_ptr(item.model));
        // The inverse transpose keeps normals at right angles to surfaces under uneven scaling:
        // with x scaled by 2, a normal's x is halved.
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix3fv(current->normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    }
    SetMaterial(*current, material, textures);
    if (item.lightmap) {
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, item.lightmap->Id());
        glActiveTexture(GL_TEXTURE0);
        glUniform1f(current->lightmapScale, item.lightmapScale);
    }
    // The same as asking whether pixelsPerMetre / distance is under the limit, but without a
    // division, so an eye inside the box, at distance 0, gets the full mesh. At 935 pixels a metre
    // and a limit of 100, the light copy takes over beyond 9.35 metres.
    bool small = item.low && pixelsPerMetre < item.lowBelowPixelsPerMetre * DistanceToBox(eye, item.bounds);
    if (material.doubleSided) glDisable(GL_CULL_FACE);
    const Mesh& mesh = small ? *item.low : *item.mesh;
    DrawMesh(mesh);
    if (material.doubleSided) glEnable(GL_CULL_FACE);
    Count(mesh);
}

// The screen cameras' picture: the multisampled one resolved, the smaller one smoothed or
// stretched over the window.
void RenderSystem::RenderPost(Frame& f) {
    Resources& r = R();
    RenderTexture* scaled = f.scaled;
    const bool smoothing = f.smoothing;
    const int screenW = f.screenW, screenH = f.screenH;
    bool drewScaled = f.drewScaled;
    if (f.drewMultisampled) {
        // Resolving needs equal sizes: into the scaled picture first when there is one.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.msaa.framebuffer);
        if (scaled && scaled->Bind()) {
            // Set again because binding the scaled picture can replace the read side as well as
            // the draw side.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, r.msaa.framebuffer);
            // Sends the resolved picture through the smoothing or stretching step below, just as
            // if the cameras had drawn into it directly.
            drewScaled = true;
        } else {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        }
        glBlitFramebuffer(0, 0, screenW, screenH, 0, 0, screenW, screenH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (drewScaled) {
        // The last camera's scissor rectangle is still in force and would cut the full-screen copy
        // down to its own area.
        glDisable(GL_SCISSOR_TEST);
        const bool stretch = scaled->width() != Screen::width || scaled->height() != Screen::height;
        // Below full scale the edges are smoothed as the picture is stretched over the window, in one
        // pass; or smoothed at the picture's own size, then stretched.
        const bool inOnePass = stretch && f.smoothingStretches;
        RenderTexture* smoothed = nullptr;
        if (smoothing && stretch && !inOnePass) {
            if (!r.smoothed || r.smoothed->width() != scaled->width() ||
                r.smoothed->height() != scaled->height())
                r.smoothed = std::make_unique<RenderTexture>(scaled->width(), scaled->height());
            // If the extra picture cannot be bound, `smoothed` stays null and the pass below draws
            // straight into the window.
            if (r.smoothed->Bind()) smoothed = r.smoothed.get();
        }
        if (smoothing) {
            if (smoothed)
                glViewport(0, 0, smoothed->width(), smoothed->height());
            else {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, Screen::width, Screen::height);
            }
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            const Resources::Smoothing& program =
                r.smoothing[(edgeSmoothingFarTaps ? 1 : 0) | (inOnePass ? 2 : 0)];
            glUseProgram(program.id);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, scaled->colorTextureId());
            glUniform1i(program.picture, 0);
            glUniform2f(program.texel, 1.0f / scaled->width(), 1.0f / scaled->height());
            // The veil is laid in this pass alone. What was used is kept in `laidVeil_`, clamped
            // to 0 to 1, where it can be read after the frame.
            if (veil) laidVeil_ = glm::clamp(veil(), glm::vec4(0), glm::vec4(1));
            glUniform4fv(program.veil, 1, glm::value_ptr(laidVeil_));
            glBindVertexArray(r.emptyVertexArray);
            // One triangle with no vertex buffers, so its corners have to come from the vertex
            // shader.
            glDrawArrays(GL_TRIANGLES, 0, 3);
            // Counted by hand because there is no Mesh to pass to Count. Render has opened the
            // "post" view, so the list is not empty.
            ++views_.back().draws;
            ++views_.back().triangles;
            if (smoothed) {
                // Moves only the draw side to the window; the blit reads the smoothed picture,
                // which the pass has just drawn.
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                glBlitFramebuffer(0, 0, smoothed->width(), smoothed->height(), 0, 0, Screen::width,
                                  Screen::height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            }
        } else {
            scaled->Bind();
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, scaled->width(), scaled->height(), 0, 0, Screen::width, Screen::height,
                              GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
    }
}

void RenderSystem::LeavePlainState() {
    // Leave a plain state for whatever draws next (the user interface).
    glBindVertexArray(0);
    glUseProgram(0);
    // Goes through the units that held the shadow maps and the material's extra textures. A depth
    // texture left on one of them could clash with a colour sampler in whatever draws next.
    for (GLenum unit : {GL_TEXTURE5, GL_TEXTURE4, GL_TEXTURE3, GL_TEXTURE2, GL_TEXTURE1}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width, Screen::height);
    glDisable(GL_SCISSOR_TEST);
    // Render turns depth testing and culling back on at the start of the next frame, so they can
    // stay off until then.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

} // namespace nb
