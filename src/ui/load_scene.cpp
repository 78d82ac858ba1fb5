#include "ui/load_scene.h"

#include "engine/runtime.h"
#include "engine/scene_file.h"

void LoadScene::describe(engine::TypeBuilder<LoadScene>& t) {
    t.field("loadingBar", &LoadScene::loadingBar).check([](const LoadScene& l, engine::Validation& v) {
        if (l.loadingBar == nullptr) v.fail("loadingBar must name the progress bar's Image");
    });
}

void LoadScene::onCreate() {
    startRoutine("Loading", Loading());
}

engine::Routine LoadScene::Loading() {
    loadingBar->fillAmount = 0.0f;
    co_await engine::WaitRealSeconds{1.0f};
    const auto load = rt().loadSceneAsync(kMainScene);
    // A failed load has been reported and ends the program; the bar stops where it was.
    while (!load->isDone() && !load->error()) {
        // The load reports 0.9 when all is read, before it is done: that already shows a full bar.
        loadingBar->fillAmount = engine::clamp01(load->progress() / 0.9f);
        co_await engine::NextFrame{};
    }
}
