// Every clip the game plays by name, each made by a function of its own.
#pragma once

#include "content/sounds/Dsp.h"

#include <vector>

namespace nb::sound {

// Pairs a clip's name with the function that synthesises it. The name is a bare pointer that the
// recipe does not own, so it must outlive the recipe, as a string literal does.
struct ClipRecipe {
    const char* name;
    Buffer (*make)();
};

// Music.cpp
Buffer MakeBgm();
Buffer MakeGameWin();
Buffer MakeGameLose();
Buffer MakeTaskOk();
// Voice.cpp
Buffer MakeWomanBeAttack0();
Buffer MakeWomanBeAttack1();
// Effects.cpp
Buffer MakeMosquitoMove();
Buffer MakeSmoking();
Buffer MakeAttack();
Buffer MakeWomanAttack();
Buffer MakeInsecticideAttack();
Buffer MakeHumanWalk();
// Ambience.cpp
Buffer MakeNightAmbience();

// Returns a new list on each call but makes no sound: samples are computed only when a recipe's
// make is called. A clip function declared above is not listed until it gets an entry here.
inline std::vector<ClipRecipe> AllClips() {
    return {
        {"BGM", MakeBgm},
        {"GameWin", MakeGameWin},
        {"GameLose", MakeGameLose},
        {"WomanBeAttack0", MakeWomanBeAttack0},
        {"WomanBeAttack1", MakeWomanBeAttack1},
        {"HumanWalk", MakeHumanWalk},
        {"Smoking", MakeSmoking},
        {"Attack", MakeAttack},
        {"MosquitoMove", MakeMosquitoMove},
        {"WomanAttack", MakeWomanAttack},
        {"InsecticideAttack", MakeInsecticideAttack},
        {"TaskOk", MakeTaskOk},
        {"NightAmbience", MakeNightAmbience},
    };
}

} // namespace nb::sound
