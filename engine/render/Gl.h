#pragma once

namespace nb::gl {

// True while a GL context is current; GPU objects are only created or deleted then.
inline bool contextAlive = false;
// Counts the contexts made so far: a GPU object's id from an earlier context names nothing now (models
// read once outlive the window that drew them, as in a run of several windows).
inline unsigned contextGeneration = 0;

} // namespace nb::gl
