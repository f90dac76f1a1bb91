#pragma once
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "game/shared/GameMode.h"

namespace nb {

// More draws than one side task may ask for (its counter on the task panel has room for two digits).
constexpr int kMaxTaskCount = 99;

// A level's side-task list (a data file per level).
struct Task {
    // One side task: draw blood `count` times from one body part.
    struct _Task {
        BloodType bloodType = BloodType::Arm;
        int count = 1;
        std::string taskTip;
        void Describe(Fields& f) {
            f("bloodType", bloodType);
            f("count", count, 1, kMaxTaskCount);
            f("taskTip", taskTip);
        }
    };
    std::vector<_Task> tasks;
    void Describe(Fields& f) { f("tasks", tasks); }
};

// The main-task hint of each level (read by the task panel).
struct TipText {
    std::vector<std::string> levelMainTaskTip;
    void Describe(Fields& f) { f("levelMainTaskTip", levelMainTaskTip); }
};

} // namespace nb
