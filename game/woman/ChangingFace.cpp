/*
 * Plays face animations by copying one material after another onto the face renderer. Play selects
 * an animation by name and resets the clock; OnFrame then advances `playTimer` and shows each
 * frame when its `playTime` is reached. These times count from the start of the animation, not
 * from the previous frame, so frames must be listed in rising order. `playingAnima` says which
 * animation is selected, and its `playing` flag together with `isPause` says whether it advances.
 */
#include "game/woman/ChangingFace.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace nb {

ChangingFace::FaceAnima* ChangingFace::Current() {
    if (playingAnima < 0 || playingAnima >= static_cast<int>(faceAnimas.size())) return nullptr;
    return &faceAnimas[playingAnima];
}

const ChangingFace::FaceAnima* ChangingFace::current() const {
    if (playingAnima < 0 || playingAnima >= static_cast<int>(faceAnimas.size())) return nullptr;
    return &faceAnimas[playingAnima];
}

void ChangingFace::Play(const std::string& name, int staIndex) {
    int found = -1;
    for (size_t i = 0; i < faceAnimas.size(); ++i)
        if (faceAnimas[i].name == name) {
            found = static_cast<int>(i);
            break;
        }
    // An unknown name leaves the current animation as it is. Where names repeat, the first entry
    // is used.
    if (found < 0) return;
    FaceAnima* now = Current();
    // Asking again for the animation that is already running resumes it instead of restarting it,
    // and a valid `staIndex` jumps to that frame. In the other case below, `staIndex` is not used
    // and play begins at frame 0.
    if (now && now->name == name && now->playing) {
        isPause = false;
        if (staIndex >= 0 && staIndex < static_cast<int>(now->animaAxis.size())) {
            // Puts the clock right at the frame's time, so the next unpaused OnFrame shows it.
            playTimer = now->animaAxis[staIndex].playTime;
            playIndex = staIndex;
        }
        return;
    }
    // Must come before the flag is set below: after Stop both may be the same entry, and the
    // reverse order would leave it stopped.
    if (now) now->playing = false;
    playingAnima = found;
    faceAnimas[found].playing = true;
    isPause = false;
    playTimer = 0;
    playIndex = 0;
}

void ChangingFace::Stop() {
    FaceAnima* now = Current();
    if (!now) {
        WarnOnce("Stop with no face animation");
        return;
    }
    // The selection and the clock are kept, so IsPlaying still returns true for this name and the
    // normal time stays where it was.
    now->playing = false;
    isPause = false;
}

void ChangingFace::Pause() {
    isPause = true;
}

float ChangingFace::GetCurrentAnimaNormalTime() {
    FaceAnima* now = Current();
    if (!now) return 0;
    if (now->animaAxis.empty()) {
        WarnOnce("face animation \"" + now->name + "\" has no frames");
        return 0;
    }
    float last = now->animaAxis.back().playTime;
    // A one-frame animation shown at time 0 has played through at once.
    if (last <= 0) return playIndex >= static_cast<int>(now->animaAxis.size()) ? 1.0f + playTimer : 0.0f;
    // With a last frame at 2.0, a clock of 1.0 gives 0.5. The result can pass 1, since the clock
    // stops only after overshooting: 2.1 gives 1.05.
    return playTimer / last;
}

bool ChangingFace::IsPlaying(const std::string& name) const {
    const FaceAnima* now = current();
    // Tells which animation is selected, not whether it is moving; it holds through a pause or a
    // stop.
    return now && now->name == name;
}

bool ChangingFace::ShowFrame(int materialIndex) {
    if (materialIndex < 0 || materialIndex >= static_cast<int>(faceMaterial.size()) ||
        !faceMaterial[materialIndex]) {
        WarnOnce("face frame " + std::to_string(materialIndex) + " names no face material");
        return false;
    }
    MeshRenderer* renderer = faceSkinMeshRenderer.get();
    if (!renderer || !renderer->sharedMaterial()) {
        WarnOnce("faceSkinMeshRenderer is not set");
        return false;
    }
    // Copies the properties into the renderer's material, so the entries of `faceMaterial` stay
    // unchanged as sources.
    renderer->material().CopyPropertiesFromMaterial(*faceMaterial[materialIndex]);
    return true;
}

void ChangingFace::OnFrame() {
    FaceAnima* now = Current();
    if (isPause || !now || !now->playing) return;
    int count = static_cast<int>(now->animaAxis.size());
    if (playIndex < count) {
        playTimer += Time::deltaTime;
        const Anima& frame = now->animaAxis[playIndex];
        // At most one frame is shown per call. With frames at 0.1 and 0.2 and a step of 0.5, the
        // first shows now and the second on the next call.
        if (playTimer >= frame.playTime) {
            // A frame that cannot be shown does not advance `playIndex`, so it is tried again on
            // the next call.
            if (!ShowFrame(frame.index)) return;
            ++playIndex;
        }
    } else if (now->loop) {
        // Rewinding takes a call of its own, in which no time is added. Without `loop` the last
        // face simply stays, with `playing` still true.
        playTimer = 0;
        playIndex = 0;
    }
}

void ChangingFace::Describe(Fields& f) {
    f("faceSkinMeshRenderer", faceSkinMeshRenderer);
    // Reads as a list of material names; a written value is ignored without an error, as it is for
    // `playingAnima`.
    f.Property(
        "faceMaterial",
        [this] {
            Json names = Json::array();
            for (auto& m : faceMaterial) names.push_back(m ? Json(m->name) : Json(nullptr));
            return names;
        },
        [](const Json&) {});
    f("faceAnimas", faceAnimas);
    f.Property(
        "playingAnima", [this] { return current() ? Json(current()->name) : Json(nullptr); },
        [](const Json&) {});
    f("isPause", isPause);
    f("playTimer", playTimer);
    f("playIndex", playIndex);
    // Arguments come as a list: ["Sleeping"] or ["Sleeping", 0].
    f.Method("Play", [this](const Json& args) {
        if (args.empty() || !args[0].is_string()) throw FieldError("Play takes a face animation name");
        // -1 means no jump, so Play resumes a running animation where it stands.
        int staIndex = args.size() > 1 && args[1].is_number_integer() ? args[1].get<int>() : -1;
        Play(args[0].get<std::string>(), staIndex);
        return Json();
    });
    f.Method("Stop", [this](const Json&) {
        Stop();
        return Json();
    });
    f.Method("Pause", [this](const Json&) {
        Pause();
        return Json();
    });
    f.Method("GetCurrentAnimaNormalTime", [this](const Json&) { return Json(GetCurrentAnimaNormalTime()); });
    f.Method("IsPlaying", [this](const Json& args) {
        if (args.empty() || !args[0].is_string()) throw FieldError("IsPlaying takes a face animation name");
        return Json(IsPlaying(args[0].get<std::string>()));
    });
}

} // namespace nb
