// SkinManager: the skin catalogue. Each skin is one child of the skin holder this behaviour sits on; it
// keeps the prices, which skins are owned and which one is selected (both in the settings store), and
// shows the selected skin's child alone.
#pragma once

#include "engine/behaviour.h"

#include <string>
#include <vector>

class AudioManager;

class SkinManager : public engine::Behaviour {
public:
    static inline SkinManager* Instance = nullptr;
    using SkinChangedDelegate = engine::Event<SkinManager, int>; // (index)
    static inline SkinChangedDelegate OnSkinChanged{"SkinManager.OnSkinChanged"};

    static constexpr int kSkinCount = 9;
    static constexpr int kCost[kSkinCount] = {0, 200, 200, 250, 300, 500, 700, 800, 1000}; // coins
    static constexpr const char* kSelectedKey = "SkinSelected";
    // The ownership key of skins 1 to 8 ("Skin3"); skin 0 is free and has none.
    static std::string ownedKey(int index);

    // Marks the skin owned and selects it; the caller has taken care of the coins.
    void Buy(int index);
    // False for an index that names no skin.
    bool GetPurchased(int i) const;
    // 0 for an index that names no skin.
    int getCost(int pos) const;
    // Selects and shows an owned skin, with a click; a skin not owned changes nothing.
    void ChangeSkin(int selected);
    // Shows the current selection again, without a click.
    void UpdateSkin();
    // Takes every bought skin back and selects skin 0.
    void ResetPurchases();

    static void describe(engine::TypeBuilder<SkinManager>& t);

protected:
    void onCreate() override;
    void onFirstFrame() override;
    void onDestroy() override;

private:
    bool isSkin(int index) const;
    // Stores and shows the selection (the part of a selection after its sound).
    void showSkin(int selected);

    std::vector<bool> SkinPurchased; // per child of the skin holder; skin 0 always owned
    std::vector<int> cost;           // coins, per child
    int SkinSelected = 0;
    engine::SceneObject* ActiveSkin = nullptr;
    ::AudioManager* Audio = nullptr;
};
