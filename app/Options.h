#pragma once
#include <optional>
#include <string>

#include "engine/ads/AdBridge.h"

namespace nb {

struct Options {
    bool headless = false;
    std::string script; // a scenario script; "-" reads standard input
    std::optional<unsigned> seed;
    std::string prefs;      // the preference store file; empty: the default place
    std::string scene;      // the scene to start in; empty: the game's first scene
    int frames = -1;        // run this many frames, then exit (-1: until closed)
    std::string screenshot; // write the last frame here (windowed)
    // How a headless run answers rewarded adverts (windowed runs show the advert stand-in).
    std::optional<AdRewardMode> ads;
    std::optional<unsigned> monkey;        // random input from this seed (a soak run)
    int windowWidth = 0, windowHeight = 0; // --window WxH; 0: the size the last run left
    bool fullscreen = false;
    bool demo = false; // the levels played by the autopilot until a key or touch
    bool help = false;
};

// Parses the command line; throws std::invalid_argument naming the bad option.
Options ParseOptions(int argc, char** argv);
const char* Usage();

} // namespace nb
