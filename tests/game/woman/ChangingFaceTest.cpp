/*
 * Plays face animations built from timed material frames and checks the material on the renderer,
 * the next frame index and the normalised time. SetUp loads a new scene for each test with three
 * materials and five animation entries, and Frame advances it by 0.1 s. The shown frame is read
 * from the renderer's colour, so it is checked separately from the index the component reports.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/woman/ChangingFace.h"

using namespace nb;

namespace {

Ref<ChangingFace> face;
Ref<MeshRenderer> renderer;

// A face with three frame materials told apart by their red channel (0, 1, 2 tenths).
class ChangingFaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        SceneManager::Register("Face", [](Scene& scene) {
            SceneObject& o = scene.CreateObject("Woman");
            auto& r = o.AddComponent<MeshRenderer>(Mesh::Box(), Material::Make({1, 1, 1, 1}, "Face"));
            auto& f = o.AddComponent<ChangingFace>();
            f.faceSkinMeshRenderer = r;
            for (int i = 0; i < 3; ++i) f.faceMaterial.push_back(Material::Make({0.1f * i, 0, 0, 1}));
            using A = ChangingFace::Anima;
            auto add = [&](const char* name, bool loop, std::vector<A> frames) {
                ChangingFace::FaceAnima a;
                a.name = name;
                a.loop = loop;
                a.animaAxis = std::move(frames);
                f.faceAnimas.push_back(a);
            };
            // Each pair is a material index and the time in seconds from which it is due: here
            // materials 0, 1 and 2 at 0, 0.1 and 0.2 s.
            add("Loop", true, {{0, 0}, {1, 0.1f}, {2, 0.2f}});
            add("Boxing", false, {{2, 0}, {1, 0.5f}});
            add("Attack", false, {{1, 0}, {0, 1.0f}});
            // Index 7 lies past the three materials, which gives the fault test a frame that
            // cannot be shown.
            add("Bad", false, {{7, 0}});
            add("Loop", false, {{2, 0}}); // a second entry of the same name is never found
            face = f;
            renderer = r;
        });
        SceneManager::LoadSceneNow("Face");
    }
    void TearDown() override { SceneManager::Shutdown(); }
    // One frame of 0.1 s.
    void Frame() { SceneManager::RunFrame(0.1f, false); }
    // Adding 0.5 rounds to the nearest tenth: red 0.2 gives 2.5 and so 2. A plain cast could drop
    // to the index below when the float falls just short.
    int Shown() { return static_cast<int>(renderer->material().color.r * 10 + 0.5f); }
};

TEST_F(ChangingFaceTest, LoopShowsOneFramePerUpdateThenRestartsAfterAnIdleUpdate) {
    face->Play("Loop", -1);
    std::vector<int> shown;
    std::vector<int> next;
    for (int i = 0; i < 6; ++i) {
        Frame();
        shown.push_back(Shown());
        next.push_back(face->nextFrameIndex());
    }
    // Timer 0.1: frame 0; 0.2: frame 1; 0.3: frame 2; then one update resets; then frame 0 again.
    EXPECT_EQ(next, (std::vector<int>{1, 2, 3, 0, 1, 2}));
    // The fourth update only rewinds, so material 2 stays on the face for two updates before 0
    // returns.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 2, 0, 1}));
}

TEST_F(ChangingFaceTest, PlayResumesOrJumpsOnlyTheRunningAnimation) {
    face->Play("Boxing", -1);
    Frame();
    EXPECT_EQ(Shown(), 2);
    face->Pause();
    Frame();
    face->Play("Boxing", -1); // resumes, no restart
    EXPECT_FALSE(face->paused());
    EXPECT_EQ(face->nextFrameIndex(), 1);
    // Frame 1 of this animation is due at 0.5 s, which is also its last time, so the normalised
    // time becomes 0.5 / 0.5 = 1. The frame is still waiting to be shown, hence the next index
    // stays 1.
    face->Play("Boxing", 1); // jumps: timer to that frame's time
    EXPECT_EQ(face->nextFrameIndex(), 1);
    EXPECT_FLOAT_EQ(face->GetCurrentAnimaNormalTime(), 1.0f);
    face->Play("Boxing", 0);
    EXPECT_EQ(face->nextFrameIndex(), 0);
    face->Play("Boxing", 5); // out of range: resume only
    EXPECT_EQ(face->nextFrameIndex(), 0);

    face->Play("Attack", 1); // a different animation always starts from its first frame
    EXPECT_EQ(face->nextFrameIndex(), 0);
    EXPECT_TRUE(face->IsPlaying("Attack"));
    // Entries 1 and 2 are Boxing and Attack in the order SetUp added them; switching must clear
    // the old entry's flag as well as set the new one's.
    EXPECT_FALSE(face->faceAnimas[1].playing);
    EXPECT_TRUE(face->faceAnimas[2].playing);
    // An unknown name leaves the running animation as it was.
    face->Play("Nothing", 0);
    EXPECT_TRUE(face->IsPlaying("Attack"));
}

TEST_F(ChangingFaceTest, ANonLoopingAnimationHoldsItsLastFrameAndNormalTime) {
    EXPECT_FLOAT_EQ(face->GetCurrentAnimaNormalTime(), 0.0f);
    face->Play("Boxing", -1);
    // Twelve updates make 1.2 s, well past the last frame at 0.5 s, so the animation has run out
    // and must be holding material 1.
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(Shown(), 1);
    float held = face->GetCurrentAnimaNormalTime();
    EXPECT_GE(held, 1.0f);
    Frame();
    // The time stands still once the end is reached, although the entry still counts as playing
    // until Stop.
    EXPECT_FLOAT_EQ(face->GetCurrentAnimaNormalTime(), held);
    EXPECT_TRUE(face->current()->playing);
    face->Stop();
    EXPECT_FALSE(face->current()->playing);
    EXPECT_TRUE(face->IsPlaying("Boxing")); // by name, playing or not
}

TEST_F(ChangingFaceTest, ContentFaultsStopTheWorkWithoutCrashing) {
    face->Play("Bad", -1);
    Frame();
    Frame();
    EXPECT_EQ(face->nextFrameIndex(), 0); // the frame naming no material is never shown
    face->faceSkinMeshRenderer = nullptr;
    face->Play("Attack", -1);
    Frame();
    // Without a renderer the update must not advance either, so the index stays at the first
    // frame.
    EXPECT_EQ(face->nextFrameIndex(), 0);
}

} // namespace
