#include "ui/givememoney.h"

#include "core/game_manager.h"
#include "engine/find.h"
#include "engine/trace.h"

#include <climits>

void GIVEMEMONEY::describe(engine::TypeBuilder<GIVEMEMONEY>& t) {
    t.op("GiveMoney", &GIVEMEMONEY::GiveMoney).check([](const GIVEMEMONEY& g, engine::Validation& v) {
        v.requireComponent<engine::Button>(g.object(), "Button", "the button that grants the coins");
    });
}

void GIVEMEMONEY::onCreate() {
    // A player's game never shows the grant, even when the scene forgot to mark it as developer-only.
    if (!rt().config().dev) {
        object().setActive(false);
        return;
    }
    button = object().getComponent<engine::Button>();
    GameManager = findObjectOfType<::GameManager>();
}

void GIVEMEMONEY::onFirstFrame() {
    action = button->addListener(*this, [this] { GiveMoney(); });
}

void GIVEMEMONEY::GiveMoney() {
    // Saturates instead of wrapping to a negative total.
    GameManager->CoinsTotal =
        GameManager->CoinsTotal > INT_MAX - kGrant ? INT_MAX : GameManager->CoinsTotal + kGrant;
    store().setInt("CoinsTotal", GameManager->CoinsTotal);
    if (auto* tr = engine::Trace::active())
        tr->record("coins")
            .integer("run", GameManager->CoinsCollected)
            .integer("total", GameManager->CoinsTotal)
            .end();
}
