#pragma once

#include <vector>

#include "platform/core/engine.h"

namespace busline {

// The beach levels' cut-scene manager, which also holds the passengers of the stops.
// Declared here with its fields in scene order; its scene-start rule (the beach opening
// or startBeachLvl) comes with the cut-scene work.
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
};

}  // namespace busline
