#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/home/Home.h"
#include "content/home/HomeLayout.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Rooms.h"

using namespace nb;

namespace {

class HomeLayout : public ::testing::Test {
protected:
    void SetUp() override { SceneManager::Shutdown(); }
    void TearDown() override {
        SceneManager::Shutdown();
        ForgetModels();
    }
    Scene& Load() {
        SceneManager::Register("HomeLayout", [this](Scene& scene) { home = BuildHome(scene); });
        SceneManager::LoadSceneNow("HomeLayout");
        return SceneManager::Active();
    }
    HomeMarkers home;
};

// The layout's parts come out of the model's extras as the components the game runs on.
TEST_F(HomeLayout, ExtrasBecomeCollidersNavigationLampsAreasAndMarkers) {
    Scene& scene = Load();
    Transform& root = home.root->transform();

    std::set<std::string> walkable;
    int obstacles = 0;
    for (NavMeshSource* source : scene.FindComponents<NavMeshSource>()) {
        auto* box = source->object().GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << source->object().name;
        if (source->kind == NavSourceKind::Walkable) walkable.insert(source->object().name);
        if (source->kind == NavSourceKind::Obstacle) {
            ++obstacles;
            EXPECT_GT(box->size.x * box->size.y * box->size.z, 0) << source->object().name;
        }
    }
    EXPECT_EQ(walkable,
              (std::set<std::string>{"LivingRoomFloor", "KitchenFloor", "BedroomFloor", "BathroomFloor"}));
    EXPECT_GE(obstacles, 40); // walls and furniture

    // A floor's box lies just under its surface, 0.1 m deep, over the room.
    auto* bedroomFloor = root.FindDescendant("BedroomFloor")->object().GetComponent<BoxCollider>();
    EXPECT_NEAR(bedroomFloor->size.x, 6, 1e-4);
    EXPECT_NEAR(bedroomFloor->size.z, 5, 1e-4);
    EXPECT_NEAR(bedroomFloor->center.y, -0.05f, 1e-4);

    for (const Ref<SceneObject>& area : {home.bathRoomArea, home.showerArea, home.bathtubWaterArea}) {
        ASSERT_TRUE(area);
        EXPECT_TRUE(area->GetComponent<BoxCollider>()->isTrigger) << area->name;
    }
    auto* shower = home.showerArea->GetComponent<BoxCollider>();
    EXPECT_NEAR(home.showerArea->transform().position().x, 5.275f, 1e-4);
    EXPECT_NEAR(shower->size.z, 1.55f, 1e-4);

    // The rooms the renderer culls by, each joined to the next through its opening, in world space.
    std::vector<Bounds> rooms;
    for (Room* room : scene.FindComponents<Room>()) rooms.push_back(room->worldBounds());
    ASSERT_EQ(rooms.size(), 4u);
    auto holds = [](const Bounds& b, glm::vec3 p) {
        return glm::all(glm::greaterThanEqual(p, b.min)) && glm::all(glm::lessThanEqual(p, b.max));
    };
    EXPECT_EQ(std::count_if(rooms.begin(), rooms.end(),
                            [&](const Bounds& b) {
                                return holds(b, {-1, 1, 4});
                            }),
              1);
    EXPECT_EQ(scene.FindComponents<Doorway>().size(), 3u);
    for (Doorway* doorway : scene.FindComponents<Doorway>()) {
        Bounds d = doorway->worldBounds();
        EXPECT_EQ(
            std::count_if(rooms.begin(), rooms.end(), [&](const Bounds& b) { return holds(b, d.center()); }),
            2)
            << doorway->object().name;
    }

    for (const char* marker :
         {"sleepPath", "toOpenShowerDoorPath", "toOpenFanPath", "toOpenLightPath", "toCloseTVPath",
          "toBathPath", "toShowerPath", "bedroomSpawn", "bathRoomSpawn", "livingRoomSpawn"})
        EXPECT_NE(home.RouteMarker(marker), nullptr) << marker;
    // The mosquito's start in the bedroom turns toward the bed (west-north-west).
    glm::vec3 facing = home.RouteMarker("bedroomSpawn")->forward();
    EXPECT_LT(facing.x, -0.9f);
    EXPECT_NEAR(home.RouteMarker("bedroomSpawn")->position().y, 0.7f, 1e-4);

    // The lamps that switch are live lights; the ones always on are baked into the still rooms.
    ASSERT_TRUE(home.bedroomLight);
    EXPECT_FALSE(home.bedroomLight->enabled());
    EXPECT_FALSE(home.bedroomLight->baked);
    ASSERT_TRUE(home.bathRoomLight);
    EXPECT_TRUE(home.bathRoomLight->enabled());
    EXPECT_FALSE(home.bathRoomLight->baked);
    auto* bedside = root.FindDescendant("BedsideLamp")->object().GetComponent<Light>();
    ASSERT_NE(bedside, nullptr);
    EXPECT_TRUE(bedside->baked);
    EXPECT_EQ(bedside->type, LightType::Point);
    auto* moon = root.FindDescendant("Moonlight")->object().GetComponent<Light>();
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(moon->type, LightType::Directional);

    // The walls, floors and ceiling cast no shadows; the furniture does.
    for (const char* name : {"BedroomWalls", "BedroomBathroomWall", "BedroomCeiling", "BedroomFloor"})
        EXPECT_FALSE(root.FindDescendant(name)->object().GetComponent<MeshRenderer>()->castShadows) << name;
    EXPECT_TRUE(root.FindDescendant("Bedroom")->object().GetComponent<MeshRenderer>()->castShadows);
}

// The moving parts come with what the levels need of them: tags, colliders, lights, hands' targets.
TEST_F(HomeLayout, MovingPartsCarryTheirTagsCollidersLightsAndTargets) {
    Load();
    EXPECT_EQ(home.tvSwitch->tag, "Switch");
    EXPECT_EQ(home.bathtubTap->tag, "Switch");
    EXPECT_EQ(home.candle->tag, "Hold");
    EXPECT_EQ(home.shampooBottle->tag, "Hold");
    EXPECT_EQ(home.candleFlame->tag, "Fire");
    auto* flame = home.candleFlame->GetComponent<SphereCollider>();
    ASSERT_NE(flame, nullptr);
    EXPECT_TRUE(flame->isTrigger);
    EXPECT_TRUE(home.stoveFireTrigger->GetComponent<BoxCollider>()->isTrigger);
    // Hidden until switched: the picture with its glow, the gas flame with its light, the shower.
    for (const Ref<SceneObject>& o : {home.tvScreen, home.stoveFireLight, home.showerEffect})
        EXPECT_FALSE(o->activeSelf()) << o->name;
    EXPECT_NE(home.tvScreen->GetComponent<Light>(), nullptr);
    EXPECT_NE(home.stoveFireLight->GetComponent<Light>(), nullptr);
    for (const Ref<SceneObject>& o :
         {home.tvInteraction, home.lightInteraction, home.fanInteraction, home.showerDoorInteraction})
        EXPECT_NE(o->GetComponent<InteractionObject>(), nullptr);
    // The door's leaf blocks the doorway for the navigation mesh while its collider is on.
    EXPECT_EQ(home.showerDoorLeaf->GetComponent<NavMeshSource>()->kind, NavSourceKind::Door);
    EXPECT_EQ(home.showerDoorCollider.get(), home.showerDoorLeaf->GetComponent<BoxCollider>());
    // The moving parts take no baked light: they are lit as they stand.
    EXPECT_EQ(home.tvSwitch->GetComponent<MeshRenderer>()->lightmap, nullptr);
    EXPECT_NE(
        home.root->transform().FindDescendant("Bedroom")->object().GetComponent<MeshRenderer>()->lightmap,
        nullptr);
}

// A value of the wrong kind names the file, the node and the field.
TEST_F(HomeLayout, ABadExtraNamesTheFileTheNodeAndTheField) {
    struct Case {
        Json extras;
        std::string message;
    };
    const Case cases[] = {
        {{{"collider", "box"}, {"size", {1, 2}}},
         "models/test.glb: node \"Piece\": \"size\" must be three numbers"},
        {{{"collider", "cone"}}, "models/test.glb: node \"Piece\": collider \"cone\" is neither"},
        {{{"nav", "swim"}}, "models/test.glb: node \"Piece\": nav \"swim\" is none of"},
        {{{"light", "point"}, {"intensity", "bright"}},
         "models/test.glb: node \"Piece\": \"intensity\" must be a number"},
        {{{"castShadows", 0}}, "models/test.glb: node \"Piece\": \"castShadows\" must be true or false"},
        {{{"tag", 3}}, "models/test.glb: node \"Piece\": \"tag\" must be a text"},
    };
    for (const Case& c : cases) {
        SceneManager::Shutdown();
        SceneManager::Register("LayoutFault", [](Scene&) {});
        SceneManager::LoadSceneNow("LayoutFault");
        Scene& scene = SceneManager::Active();
        SceneObject& root = scene.CreateObject("Root");
        SceneObject& piece = scene.CreateObject("Piece", &root.transform());
        piece.AddComponent<ModelExtras>().extras = c.extras;
        try {
            LayoutBuilder("models/test.glb").Build(root.transform());
            ADD_FAILURE() << c.extras.dump();
        } catch (const LayoutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A missing or unreadable home ends the build with an error that names the file.
TEST_F(HomeLayout, ABrokenHomeFileIsAnErrorNamingIt) {
    auto folders = Resources::Folders();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("nb-home-layout-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "models");
    { std::ofstream(dir / "models" / "home.glb") << "not a model"; }
    Resources::SetFolders({dir.string()});
    ForgetModels();
    try {
        Load();
        ADD_FAILURE() << "a broken home.glb was built";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("models/home.glb"), std::string::npos) << e.what();
    }
    std::filesystem::remove(dir / "models" / "home.glb");
    ForgetModels();
    try {
        Load();
        ADD_FAILURE() << "a home was built without its file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("models/home.glb: file not found"), std::string::npos)
            << e.what();
    }
    Resources::SetFolders(folders);
    std::filesystem::remove_all(dir);
}

} // namespace
