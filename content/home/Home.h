#pragma once
#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace nb {

class Light;
class Collider;

// What the level scenes need of the home: the woman's route markers, the switches, doors and items
// (their behaviour components are added by the level scenes), and a few points for tests and views.
struct HomeMarkers {
    Ref<SceneObject> root;

    // Route markers by name: the points she walks to on her errands and the spawn points of the
    // levels, each a child of the home's "Markers" object named as the levels name it.
    std::map<std::string, Ref<Transform>> routeMarkers;
    // The named marker, or null when the home has none of that name.
    Transform* RouteMarker(const std::string& name) const;

    // Bedroom television: the "Switch"-tagged button, the lit screen, the hand's target.
    Ref<SceneObject> tvSwitch, tvScreen, tvInteraction;
    // Bedroom ceiling light: wall switch (its rocker carries an animator with "Switch"), the lamp.
    Ref<SceneObject> lightSwitch, lightInteraction;
    Ref<Light> bedroomLight;
    // Standing fan: its switch, the hand's target, and the head whose animator has bool "Open".
    Ref<SceneObject> fanSwitch, fanInteraction, fanHead;
    // Kitchen stove: burner (its first material takes the lit look), the burner's trigger for the
    // flame, the flame's light (starts hidden), and the candle the mosquito can carry ("Hold") with
    // its "Fire"-tagged flame.
    Ref<SceneObject> stoveBurner, stoveFireTrigger, stoveFireLight, candle, candleFlame;
    // Shower-room door: the hinge (animator with "Open"), the leaf whose collider blocks the doorway
    // while enabled, its switch beside it and the hand's target.
    Ref<SceneObject> showerDoor, showerDoorLeaf, showerDoorSwitch, showerDoorInteraction;
    Ref<Collider> showerDoorCollider;
    // Bathtub: the "Switch"-tagged tap (animator with "Switch"), the water (animator "WaterLose").
    Ref<SceneObject> bathtubTap, bathWater;
    Ref<SceneObject> showerEffect; // water falling from the shower head, starts hidden
    Ref<Light> bathRoomLight;
    // Small bathroom items of the later levels: shampoo bottle and soap.
    Ref<SceneObject> shampooBottle, soap;
    // Presence volumes (triggers) of the later levels.
    Ref<SceneObject> bathRoomArea, showerArea, bathtubWaterArea;
};

// Builds the whole home under one root object "Home": the rooms, furniture, colliders, floors for the
// navigation mesh, lamps, presence areas and route markers from models/home.glb (its nodes' extras
// say which is which), then the doors, switches and items. A missing or unusable file throws a
// std::runtime_error that names it and what was wrong: a level cannot be played without its home.
HomeMarkers BuildHome(Scene& scene);

} // namespace nb
