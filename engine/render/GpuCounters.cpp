/*
 * Runs two GL queries side by side between Begin and End and reads them back on request; the
 * browser build has empty versions that report 0. The queries are made at the first Begin that
 * finds support, and without support nothing starts, so the readers return 0 without calling GL.
 */
#include "engine/render/GpuCounters.h"

#include "engine/render/Gl.h"
#include "engine/render/GlApi.h"

namespace nb {

#ifdef __EMSCRIPTEN__
bool GpuCounters::Available() {
    return false;
}
GpuCounters::~GpuCounters() = default;
void GpuCounters::Begin() {}
void GpuCounters::End() {}
uint64_t GpuCounters::fragments() const {
    return 0;
}
uint64_t GpuCounters::primitives() const {
    return 0;
}
#else
namespace {
// The order matches `queries_`: fragments() reads entry 0 and primitives() entry 1.
constexpr GLenum kTargets[2] = {GL_FRAGMENT_SHADER_INVOCATIONS_ARB, GL_PRIMITIVES_SUBMITTED_ARB};

uint64_t Result(GLuint query) {
    GLuint64 value = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &value);
    return value;
}
} // namespace

bool GpuCounters::Available() {
    return gl::contextAlive && gl::IsDesktopGl() &&
           epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
}

GpuCounters::~GpuCounters() {
    // Both ids are generated together, so the first one tells for the pair.
    if (queries_[0] && gl::contextAlive) glDeleteQueries(2, queries_);
}

void GpuCounters::Begin() {
    if (running_ || !Available()) return;
    if (!queries_[0]) glGenQueries(2, queries_);
    for (int i = 0; i < 2; ++i) glBeginQuery(kTargets[i], queries_[i]);
    running_ = true;
}

void GpuCounters::End() {
    if (!running_) return;
    for (GLenum target : kTargets) glEndQuery(target);
    running_ = false;
    counted_ = true;
}

uint64_t GpuCounters::fragments() const {
    return counted_ ? Result(queries_[0]) : 0;
}

uint64_t GpuCounters::primitives() const {
    return counted_ ? Result(queries_[1]) : 0;
}
#endif

} // namespace nb
