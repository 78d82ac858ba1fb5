/*
 * Enters the shop's behaviours in the type registry, each under a string equal to its class name.
 * The string stands apart from the class, so renaming a class leaves its registered name
 * unchanged. A header may declare two behaviours, and each of them needs its own entry.
 */
#include "core/game_types.h"
#include "shop/buy_button_script.h"
#include "shop/buy_button_text_script.h"
#include "shop/leaf_circle_fill.h"
#include "shop/obstacle_manager.h"
#include "shop/shop_card.h"
#include "shop/skin_buy_button_script.h"
#include "shop/skin_manager.h"
#include "shop/skin_selected_ui.h"
#include "shop/world_greening.h"

void registerShopTypes(engine::TypeRegistry& registry) {
    registry.add<SkinManager>("SkinManager");
    registry.add<SkinBuyButtonScript>("SkinBuyButtonScript");
    registry.add<SkinSelectedUI>("SkinSelectedUI");
    registry.add<BuyButtonTextScriptSkin>("BuyButtonTextScriptSkin");
    registry.add<ObstacleManager>("ObstacleManager");
    registry.add<BuyButtonScript>("BuyButtonScript");
    registry.add<BuyButtonTextScript>("BuyButtonTextScript");
    registry.add<LeafCircleFill>("LeafCircleFill");
    registry.add<ShopCard>("ShopCard");
    registry.add<ObstacleChoosePurchased>("ObstacleChoosePurchased");
    registry.add<KoralleChooseStage>("KoralleChooseStage");
}
