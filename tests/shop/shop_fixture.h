// Shared pieces of the shop tests: one scene with the manager object (game and audio manager), the skin
// holder with its nine skins, the leaf catalogue, a canvas with both shops and the leaf ring, and a world
// part with a coral and a two-look object per item.
#pragma once

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/game_fixture.h"
#include "support/trace_capture.h"

#include <string>
#include <vector>

class ShopTest : public GameTest {
protected:
    ShopTest() {
        engine::setLogSink([this](std::string_view line) { logLines.emplace_back(line); });
    }
    ~ShopTest() override { engine::setLogSink({}); }

    static std::string n(int i) { return std::to_string(i); }

    static std::string managerJson() {
        return R"({"name": "Manager", "tag": "GameManager", "components": [{"type": "GameManager"},
            {"type": "AudioManager", "Sounds": [
                {"name": "TitleMusic", "clip": "TitleMusic", "volume": 0.6, "loop": true},
                {"name": "Theme", "clip": "Theme", "volume": 0.3, "loop": true},
                {"name": "waterAmbience", "clip": "waterAmbience", "volume": 0.4, "loop": true},
                {"name": "ScoreCounter", "clip": "ScoreCounter", "volume": 0.5},
                {"name": "buttonClick", "clip": "buttonClick", "volume": 0.5},
                {"name": "cantBuy", "clip": "cantBuy", "volume": 0.5},
                {"name": "Purchase", "clip": "Purchase", "volume": 0.5},
                {"name": "CoinCounter", "clip": "CoinCounter", "volume": 0.5}]}]})";
    }

    // The skin holder; every skin starts shown, so a start-up that shows nothing leaves them all on.
    static std::string skinsJson(int count = 9) {
        std::string s = R"({"name": "Skins", "components": [{"type": "SkinManager"}], "children": [)";
        for (int i = 0; i < count; ++i)
            s += (i > 0 ? "," : "") + std::string(R"({"name": "Skin)") + n(i) + R"("})";
        return s + "]}";
    }

    // A buy button of either shop: the purchase button (child 0) with its price label, the done marker
    // (child 1). The skin shop's label may sit anywhere below the buy button; it is put on the purchase
    // button here, as in the leaf shop.
    static std::string buyButtonJson(const std::string& name, const std::string& script, int arrayNumber,
                                     const std::string& labelScript) {
        return R"({"name": ")" + name + R"(", "components": [{"type": "UiRect"}, {"type": ")" + script +
               R"(", "ArrayNumber": )" + n(arrayNumber) + R"(}], "children": [
            {"name": "Purchase", "components": [{"type": "UiRect"}, {"type": "Image"}, {"type": "Button"}],
             "children": [{"name": "Price", "components": [{"type": "UiRect"}, {"type": "Text"},
                                                           {"type": ")" +
               labelScript + R"("}]}]},
            {"name": "Done", "components": [{"type": "UiRect"}, {"type": "Image"}]}]})";
    }

    static std::string selectButtonJson(int index) {
        return R"({"name": "Select)" + n(index) + R"(", "components": [{"type": "UiRect"}, {"type": "Image"},
            {"type": "Button"}, {"type": "SkinSelectedUI", "index": )" +
               n(index) + "}]}";
    }

    static std::string canvasJson() {
        std::string skin, leaf;
        for (int i = 0; i < 9; ++i) {
            skin += (i > 0 ? "," : "") +
                    buyButtonJson("SkinBuy" + n(i), "SkinBuyButtonScript", i, "BuyButtonTextScriptSkin") +
                    "," + selectButtonJson(i);
            leaf += (i > 0 ? "," : "") +
                    buyButtonJson("LeafBuy" + n(i), "BuyButtonScript", i, "BuyButtonTextScript");
        }
        return R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "SkinShop", "components": [{"type": "UiRect"}], "children": [)" +
               skin + R"(]},
            {"name": "LeafShop", "components": [{"type": "UiRect"}], "children": [)" +
               leaf + R"(]},
            {"name": "Menu", "components": [{"type": "UiRect"}], "children": [
                {"name": "Ring", "components": [{"type": "UiRect"},
                    {"type": "Image", "fillMethod": "Radial360"}, {"type": "LeafCircleFill"}]}]}]})";
    }

    static std::string worldJson() {
        std::string looks;
        for (int i = 0; i < 9; ++i) {
            looks += R"(, {"name": "Look)" + n(i) + R"(", "components": [{"type": "ObstacleChoosePurchased",
                "numberPurchased": )" +
                     n(i) + R"(}], "children": [{"name": "Before"}, {"name": "After"}]})";
        }
        return R"({"name": "World", "children": [
            {"name": "Coral", "components": [{"type": "KoralleChooseStage"}],
             "children": [{"name": "Stage0"}, {"name": "Stage1"}, {"name": "Stage2"}]})" +
               looks + "]}";
    }

    static std::string sceneJson(const std::vector<std::string>& objects) {
        std::string s = R"({"scene": "Test", "objects": [)";
        for (std::size_t i = 0; i < objects.size(); ++i)
            s += (i > 0 ? "," : "") + objects[i];
        return s + "]}";
    }

    static std::string fullScene() {
        return sceneJson({managerJson(), skinsJson(),
                          R"({"name": "LeafCatalogue", "components": [{"type": "ObstacleManager"}]})",
                          canvasJson(), worldJson()});
    }

    // Enters the whole scene and runs its first frame.
    void load() {
        enter(fullScene());
        steps(1);
    }

    engine::SceneObject& obj(const std::string& path) {
        engine::SceneObject* found = nullptr;
        rt().forEachObject([&](engine::SceneObject& o) {
            if (found == nullptr && o.path() == path) found = &o;
        });
        if (found == nullptr) ADD_FAILURE() << "no object " << path;
        return *found;
    }
    template <class T>
    T& on(const std::string& path) {
        T* c = obj(path).getComponent<T>();
        if (c == nullptr) ADD_FAILURE() << path << " lacks the component";
        return *c;
    }

    int storeInt(const char* key) { return rt().store().getInt(key, -99); }
    void setCoins(int coins) { rt().store().setInt("CoinsTotal", coins); }
    int coins() { return rt().store().getInt("CoinsTotal", 0); }

    // Which children of an object are shown, as a string of 0 and 1 in child order.
    std::string shown(const std::string& path) {
        std::string s;
        for (const auto& c : obj(path).children())
            s += c->activeSelf() ? '1' : '0';
        return s;
    }

    // The args of every raise of the event since the trace's last clear.
    static std::vector<int> raises(TraceCapture& trace, const std::string& event) {
        std::vector<int> out;
        for (const auto& r : trace.records("event")) {
            if (r["name"] == event) out.push_back(r["args"].empty() ? -1 : r["args"][0].get<int>());
        }
        return out;
    }

    std::vector<std::string> logLines;
};
