/*
 * Invokes the event list each time the object is enabled, and at scene start launches a sequence
 * that instantiates one resource after a delay. A second resource comes in at once when onprobs is
 * called.
 */
#include "world/on_enable_scene_game.h"

namespace busline {

void OnEnableSceneGame::describe(engine::TypeBuilder<OnEnableSceneGame>& t) {
    t.field("OnEnableGame", &OnEnableSceneGame::OnEnableGame)
        .method("onprobs", &OnEnableSceneGame::onprobs)
        .sequence("loadPropsLater", &OnEnableSceneGame::loadPropsLater);
}

void OnEnableSceneGame::onEnable() {
    if (!OnEnableGame.empty())
        OnEnableGame.invoke();
}

void OnEnableSceneGame::start() {
    startSequence(loadPropsLater(), "loadPropsLater");
}

engine::Sequence OnEnableSceneGame::loadPropsLater() {
    // The sequence is suspended here while the game goes on running.
    co_await engine::seconds(kPropsDelaySeconds);
    engine::Engine::current().instantiateResource("RigidProbs");
}

void OnEnableSceneGame::onprobs() {
    engine::Engine::current().instantiateResource("preobs");
}

}  // namespace busline
