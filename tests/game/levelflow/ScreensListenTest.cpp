/*
 * Checks that news from the level, the mosquito and the tasks reaches the screens through signals,
 * and that it stops once the screens are gone. SetUp builds a scene with both sides in it and runs
 * a frame, after which the tests emit signals by hand or change hit points and look at what is
 * shown. The last test goes the other way and reads the level through the ILevel interface. The
 * pointers held by the fixture belong to the scene's objects, so they are good only until the
 * scene is rebuilt or the object destroyed.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/RecommendUI.h"
#include "game/levelflow/GameManager.h"
#include "game/levelflow/GamePlayUI.h"
#include "game/player/PlayerManager.h"
#include "game/tasks/TaskManager.h"
#include "tests/game/levelflow/ScreensFixture.h"

using namespace nb;
using namespace nb::test;

namespace {

// The screens hear the level through signals: the gameplay side never calls them.
class ScreensListenTest : public ScreensTest {
public:
    using ScreensTest::lose, ScreensTest::manager, ScreensTest::recommend, ScreensTest::win;
    // Set again by each SetUp, which also gives a test a fresh scene partway through.
    GameManager* game = nullptr;
    PlayerManager* mosquito = nullptr;
    TaskManager* tasks = nullptr;
    RecommendUI* panel = nullptr;
    GamePlayUI* ui = nullptr;
    Animator *hpAnima = nullptr, *smokingOkAnima = nullptr;

    void SetUp() override {
        ScreensTest::SetUp();
        Build([this](Scene& scene) {
            game = &scene.CreateObject("Game").AddComponent<GameManager>();
            mosquito = &scene.CreateObject("Player").AddComponent<PlayerManager>();
            // The controller needs to know its mosquito before the first frame, as it passes the
            // mosquito's death on as a lost level.
            game->player = mosquito->object();
            tasks = &scene.CreateObject("Tasks").AddComponent<TaskManager>();
            panel = &recommend->AddComponent<RecommendUI>();
            ui = &hud->AddComponent<GamePlayUI>();
            // The state names must match the ones the screen plays, since the tests recognise an
            // animation by its name.
            hpAnima = &scene.CreateObject("Hp", &hud->transform())
                           .AddComponent<Animator>(Timeline({"UIHpIdle", "UIHpBeAttack", "UIHpAdd"}));
            ui->hpAnima = hpAnima;
            smokingOkAnima = &scene.CreateObject("SmokingOk", &hud->transform())
                                  .AddComponent<Animator>(Timeline({"UIIdle", "UISmokingOk"}));
            ui->smokingOkAnima = smokingOkAnima;
        });
        // Lets the new components start and connect to the signals before a test emits anything.
        Frame();
    }
};

// One piece of news: how to send it, and how to tell that its screen has reacted. The second is
// asked before and after the first, so it must be false in a fresh scene.
struct Heard {
    const char* news;
    std::function<void(ScreensListenTest&)> emit;
    std::function<bool(ScreensListenTest&)> shown;
};

TEST_F(ScreensListenTest, EachPieceOfNewsReachesItsScreen) {
    const Heard cases[] = {
        {"level won", [](auto& t) { t.game->levelWon.Emit(); }, [](auto& t) { return t.win->activeSelf(); }},
        {"level lost", [](auto& t) { t.game->levelLost.Emit(); },
         [](auto& t) { return t.lose->activeSelf(); }},
        {"mosquito died, through the level", [](auto& t) { t.mosquito->died.Emit(); },
         [](auto& t) { return t.lose->activeSelf(); }},
        {"task done", [](auto& t) { t.tasks->taskDone.Emit("完成"); },
         [](auto& t) {
             // The source may be missing or have no clip, so each step is checked before the next
             // one reads through it.
             AudioSource* source = t.manager->audioSource.get();
             return source && source->isPlaying() && source->clip && source->clip->name == "TaskOk";
         }},
        {"recommendation back", [](auto& t) { t.panel->backPressed.Emit(); },
         [](auto& t) { return t.recommend->activeSelf(); }},
        {"hit", [](auto& t) { t.mosquito->attacked.Emit(2); },
         [](auto& t) { return t.hpAnima->GetCurrentStateInfo(0).IsName("UIHpBeAttack"); }},
        {"draw completed", [](auto& t) { t.mosquito->drawCompleted.Emit(BloodType::Arm); },
         [](auto& t) {
             return t.hpAnima->GetCurrentStateInfo(0).IsName("UIHpAdd") &&
                    t.smokingOkAnima->GetCurrentStateInfo(0).IsName("UISmokingOk");
         }},
    };
    for (const Heard& c : cases) {
        SCOPED_TRACE(c.news);
        // Rebuilds the scene for each case. Otherwise the lose screen opened by one case would
        // already be showing when the next one starts.
        SetUp();
        EXPECT_FALSE(c.shown(*this));
        c.emit(*this);
        // No frame runs after the signal, so the handler must act within the emit itself.
        EXPECT_TRUE(c.shown(*this));
    }
}

TEST_F(ScreensListenTest, NewsAfterTheScreensAreGoneFindsNobody) {
    Destroy(manager->object());
    Destroy(*hud);
    // The frame comes before the signals so that the destroyed screens have dropped their
    // connections; the counts below must then be 0.
    Frame();
    game->levelLost.Emit();
    mosquito->died.Emit();
    mosquito->attacked.Emit(1);
    tasks->taskDone.Emit("完成");
    EXPECT_EQ(game->levelLost.HandlerCount(), 0u);
    EXPECT_EQ(mosquito->attacked.HandlerCount(), 0u);
}

// Each hit starts the bar's hit animation once; a change of hit points that is no hit (a heal, a
// script's write) moves the bar without it.
TEST_F(ScreensListenTest, AHitShowsItsAnimationOnceAndTheBarFollowsEveryChange) {
    auto controller = std::make_shared<AnimatorController>();
    AnimatorLayer& layer = controller->AddLayer("Base");
    for (const char* state : {"UIHpIdle", "UIHpBeAttack", "UIHpAdd"}) {
        auto clip = std::make_shared<AnimationClip>(state, 0.5f);
        // An event at time 0, named after its state, fires whenever the state starts from the
        // beginning. Counting these events counts starts, which looking at the current state could
        // not do.
        clip->events.push_back({0, state, {}});
        layer.AddState(state, clip);
    }
    hpAnima->SetController(controller);
    int hitsShown = 0;
    // The comparison adds 1 for the hit state and 0 for the other two.
    hpAnima->AddEventListener(
        [&hitsShown](const AnimationEvent& e) { hitsShown += e.name == "UIHpBeAttack"; });
    Image& bar = SceneManager::Active().CreateObject("Bar", &hud->transform()).AddComponent<Image>();
    ui->hpImg = bar;
    // The bar shows hit points divided by this maximum, so with 10 each point is a tenth of the
    // bar.
    mosquito->maxHp = 10;
    mosquito->SetHp(10);
    Frame(5);
    hud->SetActive(true); // the level opened on its task panel
    EXPECT_FLOAT_EQ(bar.fillAmount, 1.0f);

    mosquito->BeAttack(2);
    Frame(60);
    EXPECT_EQ(hitsShown, 1);
    // 10 less 2 is 8, and 8 of 10 fills 0.8.
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.8f);

    mosquito->SetHp(5);
    Frame(60);
    // Still 1: writing 5 lowers the bar to 0.5 but is not a hit.
    EXPECT_EQ(hitsShown, 1);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.5f);

    mosquito->BeAttack(1);
    Frame(10);
    mosquito->BeAttack(1); // the second restarts it
    Frame(60);
    // One start from before and one for each of these two hits make 3, and the hit points go from
    // 5 to 3.
    EXPECT_EQ(hitsShown, 3);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.3f);
}

// The gameplay side reads the level through ILevel, without including the level flow.
TEST_F(ScreensListenTest, TheLevelControllerIsFoundAsThePlayingLevel) {
    ASSERT_EQ(PlayingLevel(), static_cast<ILevel*>(game));
    SceneObject& bed = SceneManager::Active().CreateObject("Bed");
    // Only this marker is given an object, so the other names asked for below must return null.
    game->routeMarkers["sleepPath"] = bed.transform();
    game->player = mosquito->object();
    EXPECT_EQ(PlayingLevel()->RouteMarker("sleepPath"), &bed.transform());
    EXPECT_EQ(PlayingLevel()->RouteMarker("toBathPath"), nullptr);
    EXPECT_EQ(PlayingLevel()->RouteMarker("noSuchPath"), nullptr);
    EXPECT_EQ(PlayingLevel()->playerObject(), &mosquito->object());
    Destroy(game->object());
    Frame();
    // The level has to withdraw itself when destroyed, or callers would be handed a pointer to an
    // object that is gone.
    EXPECT_EQ(PlayingLevel(), nullptr);
}

} // namespace
