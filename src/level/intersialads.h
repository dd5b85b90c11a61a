#pragma once

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/scene_manager.h"

namespace busline {

// The ad loading panel. Whenever its object is activated it shows 1.5 s of loading dots
// and an interstitial, then acts on the flags of whoever activated it: the menu's level
// launch flags (load the level's scene) or the level's reason flags (close over the end
// screen, restart, go home, next level). Its panel's children, by index:
//   0: the dots group, whose children 0, 1, 2 are the three dots
//   1: the progress group, whose child 0 carries the slider of the raw load progress
class INTERSIALADS : public engine::Behaviour {
public:
    static constexpr double kDotSeconds = 0.5;
    static constexpr double kAfterAdSeconds = 0.02;

    engine::Ref<engine::GameObject> LOADINGPANEL;

    void onEnable() override;
    void LoadSceneAsync(int sceneNum);

    static void describe(engine::TypeBuilder<INTERSIALADS>& t);

private:
    engine::Sequence adLoading();
    engine::Sequence loadWithRawProgress(int sceneNum);
    engine::GameObject* part(int group, int child = -1) const;
    void show(int group, bool on, int child = -1) const;
    void showDots(bool first, bool second, bool third) const;
};

}  // namespace busline
