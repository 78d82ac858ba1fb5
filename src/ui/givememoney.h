// GIVEMEMONEY: the developer coin grant. Each click of its button adds 1000 coins to the coin total, in
// memory and in the settings store. It exists only in developer runs (--dev).
#pragma once

#include "engine/behaviour.h"
#include "engine/ui/button.h"

class GameManager;

class GIVEMEMONEY : public engine::Behaviour {
public:
    static constexpr int kGrant = 1000; // coins per click

    static void describe(engine::TypeBuilder<GIVEMEMONEY>& t);

protected:
    void onCreate() override;
    void onFirstFrame() override;

private:
    void GiveMoney();

    ::GameManager* GameManager = nullptr;
    engine::Button* button = nullptr;
    engine::Button::ListenerId action = 0;
};
