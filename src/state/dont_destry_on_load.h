#pragma once

#include "platform/core/engine.h"

namespace busline {

// The flags that carry from one scene to the next. One object lives from before the
// first menu scene until the application ends; a copy that arrives with a reloaded scene
// destroys itself, so the first object's flags survive every reload. The flags are in
// memory only (not saved).
class dontDestryOnLoad : public engine::Behaviour {
public:
    static engine::Ref<dontDestryOnLoad> instance;

    // The menu scene opens module 0 on every start while this is set; nothing in the
    // menu clears it (the level's menu buttons set and clear it).
    bool comingFromGamePlay = false;
    // The next turnOnModuleFromMode goes to module 1 (the garage) instead, then clears it.
    bool comingFromGarage = false;
    // The menu scene opens module 0 on its next start and clears it.
    bool comingFromGamePlayAfterCompletingMode = false;

    void awake() override;
    void start() override;

    static void describe(engine::TypeBuilder<dontDestryOnLoad>& t);
};

}  // namespace busline
