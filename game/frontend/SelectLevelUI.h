#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace nb {

class Button;

// Level select: one button per task-mode level, child 1 of each its lock mark. An unlocked level
// starts at once; a locked one opens the unlock dialog.
class SelectLevelUI final : public Component {
public:
    Ref<Button> backButton;
    std::vector<Ref<Button>> selectButtons; // entry j for level j
    int selectLevelIndex = 0;               // the level pressed last: what an unlock reward unlocks

    void OnStart() override;
    void Describe(Fields& f) override;

    // The reward "UnlockLevel": unlocks the level pressed last; it does not start.
    void UnlockLevelCallBack();

private:
    void PressLevel(int level);
    void SelectLevel();
    void UnlockLevel();
    void ShowLock(int level, bool shown);
};

// The unlock-level dialog: back closes it, its button asks for the rewarded advert.
class UnlockLevelUI final : public Component {
public:
    Ref<Button> backButton;
    Ref<Button> unlockButton;

    void OnStart() override;
    void Describe(Fields& f) override;

private:
    void UnlockLevel();
};

} // namespace nb
