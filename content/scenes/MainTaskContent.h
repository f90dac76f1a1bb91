#pragma once
#include <functional>
#include <string>
#include <vector>

namespace nb {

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

// Puts the main task named `type` ("Level0MainTask" … "Level5MainTask", "BattleMainTask") on its
// holder, with the switches, items and presence areas it reads. False for a name it does not know.
bool BuildMainTask(const std::string& type, SceneObject& holder, const MainTaskContext& context);
bool HasMainTask(const std::string& type);
// The names of every main task there is, in order.
std::vector<std::string> MainTaskTypes();
// Adds (or replaces) the builder of a main task that a level names (a new level's, say).
void RegisterMainTask(const std::string& type, MainTaskBuilder build);

} // namespace nb
