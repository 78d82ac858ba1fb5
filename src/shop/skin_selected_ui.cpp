/*
 * Turns a press into OnSkinButtonPress with this button's index, and marks or unmarks its picture
 * when SkinManager raises OnSkinChanged.
 */
#include "shop/skin_selected_ui.h"

#include "engine/scene_file.h"
#include "engine/ui/image.h"
#include "shop/shop_checks.h"
#include "shop/skin_manager.h"

void SkinSelectedUI::describe(engine::TypeBuilder<SkinSelectedUI>& t) {
    t.field("index", &SkinSelectedUI::index, shop::kIndexRange)
        .op("SelectSkin", &SkinSelectedUI::SelectSkin)
        .check([](const SkinSelectedUI& s, engine::Validation& v) {
            v.requireComponent<engine::Button>(s.object(), "Button", "pressing it selects the skin");
            v.requireComponent<engine::Image>(s.object(), "Image", "it marks the selected skin");
        });
}

void SkinSelectedUI::onCreate() {
    SkinManager::OnSkinChanged.subscribe(this, &SkinSelectedUI::ShowImage);
    button = object().getComponent<engine::Button>();
    Image = object().getComponent<engine::Image>();
    if (button != nullptr) action = button->addListener(*this, [this] { SelectSkin(); });
}

void SkinSelectedUI::SelectSkin() {
    // The picture is not touched here, so pressing a skin that is not owned leaves the mark where
    // it was.
    OnSkinButtonPress.raise(index);
}

void SkinSelectedUI::ShowImage(int ind) {
    // Only the alpha differs: with index 3, a raise of 3 gives 1 and a raise of 5 gives 0, while
    // the object stays active.
    if (Image != nullptr) Image->color = {1.0f, 1.0f, 1.0f, ind == index ? 1.0f : 0.0f};
}
