#pragma once

// Her animation controller's parameters, by the names her routine sets and her controller
// (content/woman/WomanAnimation.cpp) declares: one list for both.
namespace nb::WomanParameters {

inline constexpr const char* Forward = "Forward";
inline constexpr const char* HitWeight = "HitWeight";
inline constexpr const char* InBed = "InBed";
inline constexpr const char* Dead = "Dead";
inline constexpr const char* WipeFace = "WipeFace";
inline constexpr const char* ToBathtub = "ToBathtub";
inline constexpr const char* Scrub = "Scrub";
inline constexpr const char* DigOut = "DigOut";
inline constexpr const char* ToWave = "ToWave";
inline constexpr const char* SleepAttack = "SleepAttack";
inline constexpr const char* ToRightSleep = "ToRightSleep";
inline constexpr const char* ToClimbSleep = "ToClimbSleep";
inline constexpr const char* Cheer = "Cheer";

// The switches, in the order the controller declares them.
inline constexpr const char* kBools[] = {InBed,  Dead,        WipeFace,     ToBathtub,    Scrub, DigOut,
                                         ToWave, SleepAttack, ToRightSleep, ToClimbSleep, Cheer};

} // namespace nb::WomanParameters
