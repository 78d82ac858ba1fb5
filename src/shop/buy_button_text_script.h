// The price labels of both shops, written once before their first frame from their button's catalogue entry.
#pragma once

#include "engine/behaviour.h"

namespace engine {
class Text;
}

// BuyButtonTextScriptSkin: a skin shop price label anywhere below its SkinBuyButtonScript.
class BuyButtonTextScriptSkin : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<BuyButtonTextScriptSkin>& t);

protected:
    void onFirstFrame() override;

private:
    engine::Text* text = nullptr;
    int ArrayNumber = 0; // copied from the buy button
};

// BuyButtonTextScript: a leaf shop price label, a child of the purchase button, so its BuyButtonScript
// is on its parent's parent.
class BuyButtonTextScript : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<BuyButtonTextScript>& t);

protected:
    void onFirstFrame() override;

private:
    engine::Text* text = nullptr;
};
