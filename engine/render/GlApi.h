#pragma once
// The OpenGL entry points: WebGL 2 (OpenGL ES 3.0) in the browser, libepoxy's loader elsewhere,
// where the context may be desktop GL or OpenGL ES.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace nb::gl {

// False on an OpenGL ES context (shaders then take the ES dialect's header).
inline bool IsDesktopGl() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

} // namespace nb::gl
