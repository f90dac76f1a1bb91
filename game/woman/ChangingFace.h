#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace nb {

class Material;
class MeshRenderer;

// Her face animation player: a face animation is a timed list of face materials copied one after
// another onto the first material of the face mesh.
class ChangingFace final : public Component {
public:
    struct Anima {
        int index = 0;      // into faceMaterial
        float playTime = 0; // seconds from the animation's start
        void Describe(Fields& f) {
            f("index", index);
            f("playTime", playTime);
        }
    };
    struct FaceAnima {
        std::string name = "Undefind";
        bool loop = false;
        std::vector<Anima> animaAxis; // in rising playTime
        bool playing = false;
        void Describe(Fields& f) {
            f("name", name);
            f("loop", loop);
            f("animaAxis", animaAxis);
            f("playing", playing);
        }
    };

    Ref<MeshRenderer> faceSkinMeshRenderer;
    std::vector<std::shared_ptr<Material>> faceMaterial;
    std::vector<FaceAnima> faceAnimas;

    // staIndex -1 only resumes an animation already running; 0 or more jumps to that frame.
    void Play(const std::string& name, int staIndex);
    void Stop();
    void Pause();
    float GetCurrentAnimaNormalTime();
    bool IsPlaying(const std::string& name) const;

    // The current animation, or null.
    const FaceAnima* current() const;
    bool paused() const { return isPause; }
    int nextFrameIndex() const { return playIndex; }

    void OnFrame() override;
    void Describe(Fields& f) override;

private:
    FaceAnima* Current();
    bool ShowFrame(int materialIndex);

    int playingAnima = -1; // index into faceAnimas; -1 none
    bool isPause = false;
    float playTimer = 0;
    int playIndex = 0;
};

} // namespace nb
