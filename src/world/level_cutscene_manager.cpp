#include "world/level_cutscene_manager.h"

#include "level/level.h"
#include "state/saved_keys.h"

namespace busline {

void LevelCutsceneManager::describe(engine::TypeBuilder<LevelCutsceneManager>& t) {
    t.field("startCSbool", &LevelCutsceneManager::startCSbool)
        .field("StartCS", &LevelCutsceneManager::StartCS)
        .field("PickCSbool", &LevelCutsceneManager::PickCSbool)
        .field("PicktCS", &LevelCutsceneManager::PicktCS)
        .field("DropCSbool", &LevelCutsceneManager::DropCSbool)
        .field("DroptCS", &LevelCutsceneManager::DroptCS)
        .field("CharacterToClimb", &LevelCutsceneManager::CharacterToClimb)
        .field("CharacterToDrop", &LevelCutsceneManager::CharacterToDrop)
        .field("DropPoint", &LevelCutsceneManager::DropPoint)
        .staticField("_Instance", &LevelCutsceneManager::_Instance);
}

void LevelCutsceneManager::makeCurrent() {
    _Instance = this;
    level::cutsceneParts.set(*this);
}

void LevelCutsceneManager::onDestroy() {
    level::cutsceneParts.clear(*this);
}

// Only the beach levels open from here; the other modes' openings are the level
// controller's own, and starting the beach level over them would hand the bus to the
// player in the middle of a cut-scene.
void LevelCutsceneManager::start() {
    makeCurrent();
    if (engine::store().getInt(keys::ModeToPlay) != static_cast<int>(Mode::Beach))
        return;
    if (startCSbool)
        StartCS.deref().setActive(true);
    else
        level::require().startBeachLevel();
}

}  // namespace busline
