#pragma once

#include <vector>

#include "platform/core/engine.h"

namespace busline {

// The beach levels' opening, and the passengers of a level's stops: those waiting at the
// pick-up stop, those leaving at the destination and the marker shown once they are on
// board. When its scene starts in a beach level it plays the opening cut-scene or, with
// the opening switched off, starts the level directly.
class LevelCutsceneManager : public engine::Behaviour {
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

    static void describe(engine::TypeBuilder<LevelCutsceneManager>& t);
};

}  // namespace busline
