// Scene loading: a scene file read over as many frames as the work budget needs, then entered in place of
// every root that is not persistent.
#include "engine/late_files.h"
#include "engine/log.h"
#include "engine/runtime.h"

#include <chrono>

namespace engine {

void Runtime::enterScene(LoadedScene scene) {
    // The old scene goes at once: this runs between frames.
    std::vector<std::unique_ptr<SceneObject>> keep;
    for (auto& root : roots_) {
        if (root->persistent()) {
            keep.push_back(std::move(root));
        } else {
            if (root->activeInHierarchy()) deactivate(*root);
            markDestroyed(*root);
            finishDestroy(*root);
            purgeRoutines();
        }
    }
    roots_ = std::move(keep);
    sceneName_ = scene.name;
    const std::size_t first = roots_.size();
    for (auto& r : scene.roots)
        roots_.push_back(std::move(r));
    for (std::size_t i = first; i < roots_.size(); ++i)
        attach(*roots_[i]);
    for (std::size_t i = first; i < roots_.size(); ++i)
        hideByRun(*roots_[i]);
    for (std::size_t i = first; i < roots_.size(); ++i) {
        if (roots_[i]->activeInHierarchy()) activate(*roots_[i]);
    }
}

std::shared_ptr<const SceneLoad> Runtime::loadSceneAsync(std::string name) {
    sceneLoad_ = std::make_shared<SceneLoad>();
    sceneLoad_->name_ = std::move(name);
    return sceneLoad_;
}

void Runtime::advanceSceneLoad() {
    if (!sceneLoad_ || sceneLoad_->done_ || loadFault_) return;
    SceneLoad& load = *sceneLoad_;
    if (load.stage_ == 0) {
        // Reading and building take one frame, or as many as the work budget needs; entering it the
        // next, so the bar can show the progress.
        if (assets_.filesOnTheirWay()) return;
        if (!load.reader_)
            load.reader_ = std::make_unique<SceneFileLoad>(assets_.scenePath(load.name_), types(), &assets_);
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(workBudget_);
        const bool read = load.reader_->step(
            [&] { return workBudget_ <= 0.0 || std::chrono::steady_clock::now() < until; });
        load.progress_ = 0.9f * load.reader_->progress();
        if (!read) return;
        load.result_ = load.reader_->take();
        load.reader_.reset();
        load.stage_ = 1;
        load.progress_ = 0.9f;
        if (load.result_->error) {
            load.error_ = load.result_->error;
            logLine(load.error_->message());
            loadFault_ = load.error_;
            requestQuit();
        }
        return;
    }
    if (load.error_) return;
    load.stage_ = 2;
    load.progress_ = 1.0f;
    load.done_ = true;
    LoadedScene scene = std::move(*load.result_->scene);
    load.result_.reset();
    enterScene(std::move(scene));
}

void Runtime::takeLateFailures() {
    // A file the game waits for that will never come is the same fault as a file that is missing.
    while (auto failure = lateFiles().takeFailure()) {
        if (loadFault_) continue;
        loadFault_ =
            SceneError{failure->file.string(), "", "could not be downloaded (" + failure->reason + ")"};
        logLine(loadFault_->message());
        requestQuit();
    }
}

} // namespace engine
