#pragma once
#include <functional>
#include <string>
#include <vector>

namespace nb {

class Component;
class SceneObject;
struct HomeMarkers;

// What a level's main task is wired to: the home, her and the mosquito.
struct MainTaskContext {
    const HomeMarkers& home;
    SceneObject& woman;
    SceneObject& mosquito;
};

// Puts a level's main task on its holder and wires it to the home.
using MainTaskBuilder = std::function<void(SceneObject& holder, const MainTaskContext&)>;

// Puts the main task of type `type` (as its file registered it, game/levels) on its holder, with
// the areas and items of the home that some main tasks need built. Null for a type nothing knows.
// `wire` sets the task's references (from its level entry) before anything is built around it.
Component* BuildMainTask(const std::string& type, SceneObject& holder, const MainTaskContext& context,
                         const std::function<void(Component&)>& wire = {});
// Whether some file registered a main task of this type, or a builder stands for one.
bool HasMainTask(const std::string& type);
// The names of every main task there is, in order.
std::vector<std::string> MainTaskTypes();
// Adds (or replaces) a builder run for a main task type: for a stand-in task of a test, say.
void RegisterMainTask(const std::string& type, MainTaskBuilder build);

} // namespace nb
