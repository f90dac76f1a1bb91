// One headless frame of the mosquito flying past her arm: flight, mouth ray, four animated models.
#include <benchmark/benchmark.h>

#include "content/player/Mosquito.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "game/player/PlayerController.h"
#include "game/shared/HumanSkin.h"

using namespace nb;

static void BM_PlayerFrame(benchmark::State& state) {
    Time::Reset();
    SceneManager::Shutdown();
    Input::Reset();
    SceneManager::Register("BM_Player", [](Scene& scene) {
        SceneObject& player = scene.Instantiate(BuildMosquito);
        // The scene is loaded once and the mosquito is never put back, so low speeds limit how far
        // it strays from the arm over many frames.
        player.GetComponent<PlayerController>()->forwardSpeed = .01f;
        player.GetComponent<PlayerController>()->turnSpeed = .01f;
        SceneObject& arm = scene.CreateObject("Arm");
        arm.tag = "Human";
        arm.transform().SetPosition({0, 0, 0.6f});
        // A slab 2 cm thick centred at z = 0.6, so its near face is at 0.59.
        arm.AddComponent<BoxCollider>().size = {1, 1, 0.02f};
        arm.AddComponent<HumanSkin>();
    });
    SceneManager::LoadSceneNow("BM_Player");
    Input::SetScriptAxis("Horizontal", 0.2f);
    for (auto _ : state) SceneManager::RunFrame(1.0f / 60);
    // Clears the scripted axis, which would otherwise carry over into whatever benchmark runs next
    // in this process.
    Input::Reset();
    SceneManager::Shutdown();
}
BENCHMARK(BM_PlayerFrame);
