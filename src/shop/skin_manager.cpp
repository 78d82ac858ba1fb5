/*
 * Holds which skins are owned and which one is selected, mirrors both in the settings store and
 * switches the children of its object to match. Presses, purchases and resets go through
 * ChangeSkin, which ignores skins not owned and plays the click; OnShopMenu goes through
 * UpdateSkin, which is silent. Both end in showSkin, which stores the selection, shows the child
 * and raises OnSkinChanged for the select buttons. A second catalogue returns before its vectors
 * are sized, so its lookups find no skin.
 */
#include "shop/skin_manager.h"

#include "audio/audio_manager.h"
#include "core/game_manager.h"
#include "engine/find.h"
#include "shop/shop_checks.h"
#include "shop/skin_selected_ui.h"
#include "ui/menu_manager.h"

std::string SkinManager::ownedKey(int index) {
    return "Skin" + std::to_string(index);
}

void SkinManager::describe(engine::TypeBuilder<SkinManager>& t) {
    t.op("UpdateSkin", &SkinManager::UpdateSkin)
        .op("ResetPurchases", &SkinManager::ResetPurchases)
        .check([](const SkinManager& m, engine::Validation& v) {
            shop::requireExactChildren(m.object(), kSkinCount,
                                       "one skin per entry of the price list, in its order", v);
        });
}

void SkinManager::onCreate() {
    // A second catalogue stays inert, so one selection is shown and stored, not two.
    if (Instance != nullptr && Instance != this && !Instance->destroyed()) return;
    Instance = this;
    const std::size_t count = object().childCount();
    // Sized by the children but loaded only up to kSkinCount, and isSkin checks both limits: with
    // 7 children index 7 names no skin, with 11 children index 9 names none.
    SkinPurchased.assign(count, false);
    cost.assign(count, 0);
    if (count > 0) SkinPurchased[0] = true;
    for (std::size_t i = 1; i < count && i < static_cast<std::size_t>(kSkinCount); ++i)
        SkinPurchased[i] = store().getInt(ownedKey(static_cast<int>(i)), 0) == 1;
    for (std::size_t i = 0; i < count && i < static_cast<std::size_t>(kSkinCount); ++i)
        cost[i] = kCost[i];
    SkinSelected = store().getInt(kSelectedKey, 0);
    if (!isSkin(SkinSelected)) {
        engine::logLine("SkinManager on \"" + object().path() + "\": the stored \"" + kSelectedKey +
                        "\" is " + std::to_string(SkinSelected) + ", which names no skin (0 to " +
                        std::to_string(kSkinCount - 1) +
                        "); it counts as not owned until a skin is selected");
    }
    SkinSelectedUI::OnSkinButtonPress.subscribe(this, &SkinManager::ChangeSkin);
    MenuManager::OnShopMenu.subscribe(this, &SkinManager::UpdateSkin);
    GameManager::OnReset.subscribe(this, &SkinManager::ResetPurchases);
}

void SkinManager::onFirstFrame() {
    if (Instance != this) return;
    // If the stored skin is not owned, this returns early and the children stay as the scene set
    // them.
    ChangeSkin(SkinSelected);
    // Taken after the start-up selection, so that one makes no click.
    Audio = findObjectOfType<::AudioManager>();
}

void SkinManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

bool SkinManager::isSkin(int index) const {
    return index >= 0 && index < kSkinCount && static_cast<std::size_t>(index) < SkinPurchased.size();
}

bool SkinManager::GetPurchased(int i) const {
    return isSkin(i) && SkinPurchased[static_cast<std::size_t>(i)];
}

int SkinManager::getCost(int pos) const {
    return isSkin(pos) ? cost[static_cast<std::size_t>(pos)] : 0;
}

void SkinManager::Buy(int index) {
    if (!isSkin(index)) {
        engine::logOnce("SkinManager: no skin " + std::to_string(index) + " to buy");
        return;
    }
    // Must come before ChangeSkin, which ignores a skin that is not owned.
    SkinPurchased[static_cast<std::size_t>(index)] = true;
    if (index != 0) store().setInt(ownedKey(index), 1);
    ChangeSkin(index);
}

void SkinManager::ChangeSkin(int selected) {
    if (!GetPurchased(selected)) return;
    if (Audio != nullptr) Audio->Play("buttonClick");
    showSkin(selected);
}

void SkinManager::UpdateSkin() {
    // A selection that is out of range or not owned is neither shown nor stored again.
    if (!GetPurchased(SkinSelected)) return;
    showSkin(SkinSelected);
}

// Callers check GetPurchased first, so selected is a valid child index here.
void SkinManager::showSkin(int selected) {
    SkinSelected = selected;
    store().setInt(kSelectedKey, selected);
    for (const auto& skin : object().children())
        skin->setActive(false);
    ActiveSkin = object().child(static_cast<std::size_t>(selected));
    ActiveSkin->setActive(true);
    OnSkinChanged.raise(selected);
}

void SkinManager::ResetPurchases() {
    // Empty without children or when onCreate returned early; the write to entry 0 below needs an
    // element.
    if (SkinPurchased.empty()) return;
    for (std::size_t i = 1; i < SkinPurchased.size() && i < static_cast<std::size_t>(kSkinCount); ++i) {
        SkinPurchased[i] = false;
        store().setInt(ownedKey(static_cast<int>(i)), 0);
    }
    SkinPurchased[0] = true;
    OnSkinChanged.raise(0);
    ChangeSkin(0);
}
