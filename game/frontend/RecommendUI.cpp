/*
 * Turns the panel's two button presses into signals and leaves the response to whoever listens;
 * each listener tests its reference to the panel first and emits nothing if that is null.
 */
#include "game/frontend/RecommendUI.h"

#include "engine/ui/Control.h"

namespace nb {

void RecommendUI::OnStart() {
    if (backButton)
        backButton->onClick.AddListener([self = Ref<RecommendUI>(this)] {
            if (self) self->backPressed.Emit();
        });
    if (goPlayerShopButton)
        goPlayerShopButton->onClick.AddListener([self = Ref<RecommendUI>(this)] {
            if (self) self->goPlayerShopPressed.Emit();
        });
}

void RecommendUI::Describe(Fields& f) {
    f("backButton", backButton);
    f("goPlayerShopButton", goPlayerShopButton);
}

} // namespace nb
