#pragma once
#include <functional>
#include <string>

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
// The references the level's entry names ("wiring") are the level scene's to set.
Component* BuildMainTask(const std::string& type, SceneObject& holder, const MainTaskContext& context);
// Adds (or replaces) a builder run for a main task type: for a stand-in task of a test, say.
void RegisterMainTask(const std::string& type, MainTaskBuilder build);

} // namespace nb
