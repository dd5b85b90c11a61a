#pragma once

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/text.h"

namespace busline {

// The level scenes' loading screen with a percentage label. It shows its cover for 2 s
// (5 s for the restart variant), then loads the target scene in the background with
// activation held back until the load is ready.
class loading : public engine::Behaviour {
public:
    static engine::Ref<loading> instance;

    engine::Ref<engine::GameObject> loadi;    // the loading indicator, shown when the load starts
    engine::Ref<engine::GameObject> load;     // the cover, shown first
    engine::Ref<engine::Text> Loadingtext;    // receives "100%"
    std::shared_ptr<engine::AsyncLoad> asyn;  // the current background load

    void start() override;

    // The three behave the same: 2 s of cover, then the load of scene `Sean`.
    void load_screen(int Sean);
    void load_screenhome(int Sean);
    void load_screennext(int Sean);
    // 5 s of cover before the load.
    void load_screenrestart(int Sean);

    static void describe(engine::TypeBuilder<loading>& t);

private:
    engine::Sequence loadingSequence(int scene, bool restart);
};

}  // namespace busline
