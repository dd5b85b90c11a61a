#pragma once

#include <vector>

#include "platform/core/engine.h"

#include "level/level.h"

namespace busline {

// The beach levels' opening, and the passengers of a level's stops: those waiting at the
// pick-up stop, those leaving at the destination and the marker shown once they are on
// board. When its scene starts in a beach level it plays the opening cut-scene or, with
// the opening switched off, starts the level directly.
class LevelCutsceneManager : public engine::Behaviour, public CutsceneParts {
public:
    bool startCSbool = false;
    engine::Ref<engine::GameObject> StartCS;  // the opening; carries its timeline
    bool PickCSbool = false;
    engine::Ref<engine::GameObject> PicktCS;
    bool DropCSbool = false;
    engine::Ref<engine::GameObject> DroptCS;
    std::vector<engine::Ref<engine::GameObject>> CharacterToClimb;  // waiting at the pick-up stop
    std::vector<engine::Ref<engine::GameObject>> CharacterToDrop;   // leaving at the destination
    engine::Ref<engine::GameObject> DropPoint;                      // shown once they are on board
    static inline engine::Ref<LevelCutsceneManager> _Instance;

    void start() override;
    void onDestroy() override;

    // Makes this the level's manager (what start does).
    void makeCurrent();

    // What the level's stops and the beach skip use.
    const std::vector<engine::Ref<engine::GameObject>>& waitingPassengers() const override { return CharacterToClimb; }
    const std::vector<engine::Ref<engine::GameObject>>& leavingPassengers() const override { return CharacterToDrop; }
    const engine::Ref<engine::GameObject>& dropPoint() const override { return DropPoint; }
    const engine::Ref<engine::GameObject>& opening() const override { return StartCS; }
    void setOpeningOn(bool on) override { startCSbool = on; }

    static void describe(engine::TypeBuilder<LevelCutsceneManager>& t);
};

}  // namespace busline
