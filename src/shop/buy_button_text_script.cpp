/*
 * Finds the buy button above each price label, takes its entry index and writes that entry's price
 * into the label's text on the first frame. The two label types differ in how they climb to the
 * button and in which catalogue they ask, and showPrice does the last step for both. The load
 * checks use the same climbing helpers as the first frame, so a check and the later lookup agree
 * on which button belongs to a label.
 */
#include "shop/buy_button_text_script.h"

#include "engine/find.h"
#include "engine/ui/text.h"
#include "shop/buy_button_script.h"
#include "shop/obstacle_manager.h"
#include "shop/skin_buy_button_script.h"
#include "shop/skin_manager.h"

#include <string>

namespace {

// Climbs exactly two levels, from the label to the purchase button to the object with the script;
// a missing level gives null.
const BuyButtonScript* leafButtonOf(const engine::SceneObject& label) {
    const engine::SceneObject* parent = label.parent();
    const engine::SceneObject* button = parent != nullptr ? parent->parent() : nullptr;
    return button != nullptr ? button->getComponent<BuyButtonScript>() : nullptr;
}

// The search starts at the label's parent, so a script on the label itself does not count.
const SkinBuyButtonScript* skinButtonOf(const engine::SceneObject& label) {
    return label.parent() != nullptr ? label.parent()->getComponentInParent<SkinBuyButtonScript>() : nullptr;
}

// Writes the price, or says once why there is none to write.
template <class Catalogue>
void showPrice(engine::Text& text, const Catalogue* catalogue, int index, const engine::SceneObject& label,
               const char* catalogueName) {
    if (catalogue == nullptr) {
        engine::logLine("\"" + label.path() + "\": no active " + catalogueName +
                        " in the scene; the price label stays as it is");
        return;
    }
    // The catalogues fill their prices in onCreate, and before that getCost would give 0, as it
    // does for an index outside the catalogue. Index 3 reads 50 from the leaf catalogue and 250
    // from the skin catalogue.
    text.text = std::to_string(catalogue->getCost(index));
}

} // namespace

void BuyButtonTextScriptSkin::describe(engine::TypeBuilder<BuyButtonTextScriptSkin>& t) {
    t.check([](const BuyButtonTextScriptSkin& l, engine::Validation& v) {
        v.requireComponent<engine::Text>(l.object(), "Text", "it shows the price");
        if (skinButtonOf(l.object()) == nullptr)
            v.fail("\"" + l.object().path() +
                   "\" needs a SkinBuyButtonScript on an ancestor (the price it shows)");
    });
}

void BuyButtonTextScriptSkin::onFirstFrame() {
    const SkinBuyButtonScript* button = skinButtonOf(object());
    text = object().getComponent<engine::Text>();
    if (button == nullptr || text == nullptr) return; // scene files without them are refused at load
    // ArrayNumber is a scene field and not a result of the button's setUp, so the label does not
    // depend on the button's first frame having run.
    ArrayNumber = button->ArrayNumber;
    showPrice(*text, findObjectOfType<SkinManager>(), ArrayNumber, object(), "SkinManager");
}

void BuyButtonTextScript::describe(engine::TypeBuilder<BuyButtonTextScript>& t) {
    t.check([](const BuyButtonTextScript& l, engine::Validation& v) {
        v.requireComponent<engine::Text>(l.object(), "Text", "it shows the price");
        if (leafButtonOf(l.object()) == nullptr)
            v.fail(
                "\"" + l.object().path() +
                "\" needs a BuyButtonScript on its parent's parent (the label sits on the purchase button)");
    });
}

void BuyButtonTextScript::onFirstFrame() {
    const BuyButtonScript* button = leafButtonOf(object());
    text = object().getComponent<engine::Text>();
    if (button == nullptr || text == nullptr) return; // scene files without them are refused at load
    showPrice(*text, findObjectOfType<ObstacleManager>(), button->ArrayNumber, object(), "ObstacleManager");
}
