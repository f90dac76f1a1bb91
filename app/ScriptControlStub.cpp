// Used only while the user-interface module is not in the build.
#include "engine/ui/ScriptControl.h"

namespace nb::script {

std::string Touch(const std::string&, int, glm::vec2) {
    return "no control is there (no user interface in this build)";
}
std::string Axis(const std::string&, float) {
    return "no control is there (no user interface in this build)";
}
std::string Press(SceneObject&) {
    return "no control is there (no user interface in this build)";
}
std::string Release(SceneObject&) {
    return "no control is there (no user interface in this build)";
}
std::string Click(SceneObject&) {
    return "no control is there (no user interface in this build)";
}

} // namespace nb::script
