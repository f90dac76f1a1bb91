#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/home/Home.h"
#include "content/woman/BedCover.h"
#include "content/woman/WomanPrefab.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "game/shared/HumanSkin.h"
#include "game/shared/Interfaces.h"
#include "game/shared/WardrobeCatalogue.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/Human.h"
#include "game/woman/NavMeshAI.h"
#include "tests/game/WomanDouble.h"

using namespace nb;
using nb::test::WomanDouble;

namespace {

// Handles into the scene loaded last. The scene builder fills them, so they mean nothing until
// Load has returned, and each Load replaces them.
struct World {
    HomeMarkers home;
    Ref<SceneObject> woman;
};
// Kept outside the fixture so that the free function that casts the mouth rays can reach her too.
World world;

class WomanInHome : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
    }
    void TearDown() override { SceneManager::Shutdown(); }

    // The whole home with her standing at `start` (a marker of the home), sent to `goal` if given.
    void Load(const std::string& start, const std::string& goal = "") {
        // The names are captured by value because the manager keeps this builder, which can
        // outlive the arguments of Load.
        SceneManager::Register("WomanInHome", [start, goal](Scene& scene) {
            world.home = BuildHome(scene);
            SceneObject& woman = BuildWoman(scene, nullptr);
            woman.transform().SetPosition(world.home.RouteMarker(start)->position());
            auto& driver = woman.AddComponent<WomanDouble>();
            if (!goal.empty()) driver.goal = world.home.RouteMarker(goal);
            world.woman = woman;
        });
        SceneManager::LoadSceneNow("WomanInHome");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60, false);
    }
    // Relies on the model being child 0 of her object and carrying the Animator; a child put in
    // front of it would break every test that sets a pose.
    Animator& ModelAnimator() {
        return *world.woman->transform().GetChild(0)->object().GetComponent<Animator>();
    }
};

// Distance on the floor plane with height left out: from (0, 1, 0) to (3, 0, 4) it is 5.
float Horizontal(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

TEST_F(WomanInHome, WalksFromTheLivingRoomToHerBed) {
    Load("livingRoomSpawn", "sleepPath");
    NavAgent* agent = world.woman->GetComponent<NavAgent>();
    ASSERT_NE(agent, nullptr);
    const glm::vec3 bed = world.home.RouteMarker("sleepPath")->position();
    int arrivedAt = -1;
    float walked = 0;
    glm::vec3 last = world.woman->transform().position();
    // Steps one frame at a time, for at most 2400 frames (40 s), and adds up the small moves, so
    // `walked` is the length of the route taken and not the distance between its ends.
    for (int frame = 0; frame < 60 * 40 && arrivedAt < 0; ++frame) {
        Frames(1);
        glm::vec3 now = world.woman->transform().position();
        walked += Horizontal(now, last);
        last = now;
        // Frames 0 to 2 are not asked, which gives the agent time to receive its path before
        // standing still can count as having arrived.
        if (frame > 2 && NavMeshAI::Arrived(*agent)) arrivedAt = frame;
    }
    ASSERT_GE(arrivedAt, 0) << "still " << Horizontal(last, bed) << " m from the bed after 40 s";
    EXPECT_LT(Horizontal(last, bed), 0.2f);
    // Through the bedroom door, not through the wall: the straight line is 5.2 m.
    EXPECT_GT(walked, 5.5f);
    EXPECT_LT(arrivedAt, 60 * 15) << "at 1 m/s the walk takes well under 15 s";
    // Stopped there (as lying down does), the walk blend settles.
    world.woman->GetComponent<WomanDouble>()->record.StopMove();
    // 90 frames are 1.5 s, time for the damped "Forward" value to fall to almost nothing.
    Frames(90);
    EXPECT_LT(ModelAnimator().GetFloat("Forward"), 0.05f);
}

TEST_F(WomanInHome, EveryRouteMarkerIsReachableFromTheLivingRoom) {
    Load("livingRoomSpawn");
    Frames(1);
    NavWorld& nav = SceneManager::Active().System<NavWorld>();
    const glm::vec3 from = world.home.RouteMarker("livingRoomSpawn")->position();
    for (auto marker : {"sleepPath", "toOpenFanPath", "toOpenLightPath", "toCloseTVPath", "toBathPath",
                        "toOpenShowerDoorPath"}) {
        NavPath path;
        nav.CalculatePath(from, world.home.RouteMarker(marker)->position(), path);
        EXPECT_EQ(path.status, NavPathStatus::Complete) << world.home.RouteMarker(marker)->object().name;
    }
    // The shower lies behind its closed door until the door's collider is switched off.
    NavPath shower;
    nav.CalculatePath(from, world.home.RouteMarker("toShowerPath")->position(), shower);
    // Anything but Complete will do here, so a partial path that ends at the door counts as
    // blocked too.
    EXPECT_NE(shower.status, NavPathStatus::Complete);
    world.home.showerDoorCollider->SetEnabled(false);
    // The navigation world gets a frame to take in the switched-off collider before the same path
    // is asked for again.
    Frames(1);
    nav.CalculatePath(from, world.home.RouteMarker("toShowerPath")->position(), shower);
    EXPECT_EQ(shower.status, NavPathStatus::Complete);
}

// The hit zones that no 0.05-unit mouth ray cast from a point outside her body meets, by path.
std::set<std::string> ZonesOutOfReach() {
    Scene& scene = SceneManager::Active();
    PhysicsWorld& physics = scene.System<PhysicsWorld>();
    physics.SyncTransforms();
    std::vector<Collider*> body;
    for (Collider* c : world.woman->GetComponentsInChildren<Collider>()) body.push_back(c);
    std::vector<glm::vec3> directions;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z)
                if (x || y || z) directions.push_back(glm::normalize(glm::vec3(x, y, z)));
    int zones = 0;
    std::set<std::string> missed;
    for (HumanSkin* skin : world.woman->GetComponentsInChildren<HumanSkin>()) {
        ++zones;
        Collider* zone = skin->GetComponent<Collider>();
        EXPECT_NE(zone, nullptr) << skin->object().Path();
        if (!zone) continue;
        EXPECT_EQ(skin->object().tag, "Human");
        glm::vec3 lo, hi;
        zone->WorldBounds(lo, hi);
        glm::vec3 centre = (lo + hi) * 0.5f;
        bool met = false;
        for (const glm::vec3& d : directions) {
            RaycastHit probe;
            if (!physics.Raycast(centre + d * 1.5f, -d, 1.5f, probe, kAllLayers, QueryTriggers::Ignore))
                continue;
            if (probe.collider != zone) continue;
            glm::vec3 mouth = probe.point + d * 0.03f;
            bool inside = false;
            for (Collider* c : body) inside = inside || c->ContainsPoint(mouth);
            RaycastHit hit;
            if (!inside && physics.Raycast(mouth, -d, 0.05f, hit) && hit.collider == zone) {
                met = true;
                break;
            }
        }
        if (!met) missed.insert(skin->object().Path());
    }
    EXPECT_GE(zones, 7);
    return missed;
}

TEST_F(WomanInHome, EveryHitZoneCanBeMetStandingAndLying) {
    Load("livingRoomSpawn");
    Frames(10);
    for (const std::string& zone : ZonesOutOfReach())
        ADD_FAILURE() << "standing: no mouth ray meets " << zone;

    world.woman->GetComponent<NavAgent>()->SetEnabled(false);
    world.woman->transform().SetPosition(world.home.RouteMarker("sleepPath")->position());
    ModelAnimator().SetBool("InBed", true);
    // Lying on the mattress, what she lies on is out of reach (her back, or the arm under her side), but
    // she turns in her sleep: every zone is met in one of the ways she lies.
    std::set<std::string> neverMet;
    bool first = true;
    for (const char* lying : {"SleepUp", "SleepRight", "SleepClimb"}) {
        ModelAnimator().SetBool("ToRightSleep", std::string(lying) == "SleepRight");
        ModelAnimator().SetBool("ToClimbSleep", std::string(lying) == "SleepClimb");
        ModelAnimator().Play(lying, 0, 0);
        Frames(5);
        ASSERT_EQ(ModelAnimator().GetCurrentStateInfo(0).name, lying);
        std::set<std::string> missed = ZonesOutOfReach(), still;
        std::set_intersection(neverMet.begin(), neverMet.end(), missed.begin(), missed.end(),
                              std::inserter(still, still.end()));
        neverMet = first ? missed : still;
        first = false;
    }
    for (const std::string& zone : neverMet) ADD_FAILURE() << "in bed: no mouth ray meets " << zone;
}

TEST_F(WomanInHome, HerBodyPartsAndWardrobe) {
    Load("livingRoomSpawn");
    Frames(1);
    std::vector<BloodType> seen;
    for (HumanSkin* skin : world.woman->GetComponentsInChildren<HumanSkin>()) seen.push_back(skin->bloodType);
    for (BloodType t : {BloodType::Arm, BloodType::Leg, BloodType::Chest, BloodType::Butt, BloodType::Belly,
                        BloodType::Back, BloodType::Face})
        EXPECT_NE(std::find(seen.begin(), seen.end(), t), seen.end()) << EnumName(t);
    auto* clothes = world.woman->GetComponent<ChangingClothes>();
    ASSERT_NE(clothes, nullptr);
    const WardrobeCatalogue& wardrobe = WardrobeCatalogue::Get();
    ASSERT_EQ(clothes->clothes.size(), wardrobe.tops.size());
    ASSERT_EQ(clothes->trousers.size(), wardrobe.bottoms.size());
    EXPECT_EQ(clothes->clothes[size_t(wardrobe.TopIndex("BathTowel"))]->name, "BathTowel");
    clothes->SetTrousers(wardrobe.firstBottom());
    EXPECT_FALSE(clothes->foot->activeSelf());
    clothes->SetTrousers(-1);
    EXPECT_TRUE(clothes->foot->activeSelf());
    // The model is her first child, with every state her behaviour names.
    Animator& animator = ModelAnimator();
    for (const char* state : {"Move", "GoBed", "SleepUp", "SleepRight", "SleepClimb", "OutBed",
                              "SleepRightWave", "SleepUpWave", "SleepRightAttack", "SleepUpAttack", "Dead",
                              "BeAttack", "WipeFace", "ToBathtub", "Scrub", "DigOut"})
        EXPECT_GE(animator.controller()->layers[0].FindState(state), 0) << state;
    EXPECT_GE(animator.controller()->layers[3].FindState("StandAttack"), 0);
    for (const char* parameter : {"Forward", "InBed", "Dead", "WipeFace", "ToBathtub", "Scrub", "DigOut",
                                  "HitWeight", "ToWave", "SleepAttack", "ToRightSleep", "ToClimbSleep"})
        EXPECT_GE(animator.controller()->FindParameter(parameter), 0) << parameter;
}

// A swat from bed raises "HitWeight"-free states; the hand attack layer gives "HitWeight" a peak.
TEST_F(WomanInHome, TheHandAttackDrivesHitWeight) {
    Load("livingRoomSpawn");
    Animator& animator = ModelAnimator();
    Frames(2);
    EXPECT_LT(animator.GetFloat("HitWeight"), 0.01f);
    animator.SetLayerWeight(1, 1);
    float peak = 0;
    // The value rises and falls within the swing, so it is sampled on each of 50 frames (about 0.8
    // s) and the highest is kept.
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        peak = std::max(peak, animator.GetFloat("HitWeight"));
    }
    EXPECT_GT(peak, 0.5f);
    animator.SetLayerWeight(1, 0);
    Frames(2);
    EXPECT_LT(animator.GetFloat("HitWeight"), 0.01f);
}

// Her blanket, in each way she lies: the spread for that pose is the one shown, no vertex of her
// (skin or the garments she has on, but for her forearms) comes through it, and over her it lies close, not a
// tent standing off her; while she is up it is turned back.
TEST_F(WomanInHome, HerBlanketLiesOverHerInEachPose) {
    Load("sleepPath");
    world.woman->GetComponent<NavAgent>()->SetEnabled(false);
    // On the walk surface at her marker, as she stands there.
    NavMeshHit walk;
    ASSERT_TRUE(SceneManager::Active().System<NavWorld>().SamplePosition(
        world.home.RouteMarker("sleepPath")->position(), 0.5f, walk));
    world.woman->transform().SetPosition(walk.position);
    SceneObject& cover =
        BuildBedCover(SceneManager::Active(), *world.home.RouteMarker("sleepPath"), *world.woman);
    auto* bed = cover.GetComponent<BedCover>();
    ASSERT_TRUE(bed && bed->turnedBack);
    ASSERT_EQ(bed->spreads.size(), 3u);
    EXPECT_GE(bed->underneath.size(), 7u); // her body, five bottoms, the briefs
    world.woman->GetComponent<ChangingClothes>()->SetClothes(WardrobeCatalogue::Get().firstTop());
    world.woman->GetComponent<ChangingClothes>()->SetTrousers(WardrobeCatalogue::Get().firstBottom());
    Frames(3);
    EXPECT_TRUE(bed->turnedBack->activeSelf());

    ModelAnimator().SetBool("InBed", true);
    for (const char* lying : {"SleepUp", "SleepRight", "SleepClimb"}) {
        SCOPED_TRACE(lying);
        ModelAnimator().SetBool("ToRightSleep", std::string(lying) == "SleepRight");
        ModelAnimator().SetBool("ToClimbSleep", std::string(lying) == "SleepClimb");
        ModelAnimator().Play(lying, 0, 0);
        Frames(5);
        ASSERT_EQ(ModelAnimator().GetCurrentStateInfo(0).name, lying);
        EXPECT_FALSE(bed->turnedBack->activeSelf());
        SceneObject* spread = nullptr;
        for (size_t i = 0; i < bed->spreads.size(); ++i) {
            bool covers =
                std::find(bed->states[i].begin(), bed->states[i].end(), lying) != bed->states[i].end();
            EXPECT_EQ(bed->spreads[i]->activeSelf(), covers) << bed->spreads[i]->name;
            if (covers) spread = bed->spreads[i].get();
        }
        ASSERT_NE(spread, nullptr);
        // It casts the shadows of what it covers, which would otherwise mottle it from just below.
        for (const auto& mesh : bed->underneath) EXPECT_FALSE(mesh->castShadows) << mesh->object().name;

        // The cloth's heights on a grid of 3 cm cells over the bed (its highest vertex in a cell).
        constexpr float kCell = 0.03f;
        auto cellOf = [](glm::vec3 p) {
            return std::pair{int(std::floor(p.x / kCell)), int(std::floor(p.z / kCell))};
        };
        std::map<std::pair<int, int>, float> cloth;
        float zMin = 1e9f, zMax = -1e9f;
        MeshRenderer* sheet = spread->GetComponent<MeshRenderer>();
        ASSERT_NE(sheet, nullptr);
        for (const glm::vec3& local : sheet->mesh->positions) {
            glm::vec3 p = spread->transform().TransformPoint(local);
            auto [it, fresh] = cloth.try_emplace(cellOf(p), p.y);
            if (!fresh) it->second = std::max(it->second, p.y);
            zMin = std::min(zMin, p.z);
            zMax = std::max(zMax, p.z);
        }
        // Her skinned vertices under it, away from its free ends where an arm or foot comes out.
        std::map<std::pair<int, int>, float> her;
        int under = 0, through = 0;
        for (MeshRenderer* part : world.woman->GetComponentsInChildren<MeshRenderer>()) {
            if (!part->skinned()) continue;
            // Her forearms and hands may lie on top of it and come out of it.
            std::vector<bool> forearm(part->bones.size());
            for (size_t b = 0; b < part->bones.size(); ++b) {
                const std::string& bone = part->bones[b] ? part->bones[b]->object().name : "";
                forearm[b] = bone.ends_with("LowerArm") || bone.ends_with("Hand");
            }
            for (size_t v = 0; v < part->mesh->positions.size(); ++v) {
                float onForearm = 0;
                for (int k = 0; k < 4; ++k)
                    if (forearm[part->mesh->joints[v][k]]) onForearm += part->mesh->weights[v][k];
                if (onForearm > 0.5f) continue;
                glm::vec3 p = part->SkinnedPosition(v);
                if (p.z < zMin + 0.06f || p.z > zMax - 0.06f) continue;
                auto cell = cellOf(p);
                auto found = cloth.find(cell);
                if (found == cloth.end()) continue;
                ++under;
                if (p.y > found->second + 0.01f) ++through;
                auto [it, fresh] = her.try_emplace(cell, p.y);
                if (!fresh) it->second = std::max(it->second, p.y);
            }
        }
        EXPECT_GT(under, 300);
        EXPECT_EQ(through, 0) << "of " << under << " vertices under it";
        // Over the top of her body the cloth stands off her by a few centimetres at most.
        float highest = 0;
        for (const auto& [cell, y] : her) highest = std::max(highest, y);
        for (const auto& [cell, y] : her)
            if (y > highest - 0.05f) {
                EXPECT_LT(cloth[cell] - y, 0.08f) << "cell " << cell.first << "," << cell.second;
            }
    }
    ModelAnimator().SetBool("InBed", false);
    ModelAnimator().Play("Move", 0, 0);
    Frames(3);
    EXPECT_TRUE(bed->turnedBack->activeSelf());
    for (const auto& spread : bed->spreads) EXPECT_FALSE(spread->activeSelf());
    for (const auto& mesh : bed->underneath) EXPECT_TRUE(mesh->castShadows) << mesh->object().name;
}

} // namespace
