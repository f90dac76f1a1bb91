#pragma once

namespace nb::gl {

// True while a GL context is current; GPU objects are only created or deleted then.
inline bool contextAlive = false;

} // namespace nb::gl
