#pragma once

#include <string>
#include <vector>

#include "platform/components/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace busline {

// Rewrites every coin label of the menu scene (sceneSwitchManager.instance.coinddisplaytext)
// with the decimal "TotalCash". Every screen that changes the balance calls it; with no
// menu controller live it does nothing.
void refreshCoinLabels();

// The menu scene's controller: one top-level screen (module) at a time, the coin labels,
// the two click sounds and the level launch flags the ad loading panel reads.
class sceneSwitchManager : public engine::Behaviour {
public:
    static engine::Ref<sceneSwitchManager> instance;

    // Module roles: 0 after returning from a level, 1 the garage, 2 where the driving
    // level list returns, 4 where the parking level list returns.
    std::vector<engine::Ref<engine::GameObject>> allModules;
    bool deleteAllPreferences = false;  // development switch: wipe the store on scene start
    bool comingFromGamePlay = false;    // scene-set, no behaviour
    std::vector<engine::Ref<engine::Text>> coinddisplaytext;
    engine::Ref<engine::GameObject> loadingpanelforads;
    // Level launch flags, tested by the ad loading panel in this order.
    bool mainmenu_to_gameplay = false;          // hand-off scene (5)
    bool mainmenu_to_gameplayParking = false;   // parking scene (3)
    bool mainmenu_to_gameplayNight = false;     // night scene (4)
    bool mainmenu_to_gameplayBeach = false;     // beach scene (6)
    engine::Ref<engine::Slider> loadingSlider;  // no behaviour
    engine::Ref<engine::GameObject> Loader;     // no behaviour
    engine::Ref<engine::AudioSource> buttonclick;
    engine::Ref<engine::AudioSource> buttonclicksowrd;

    void start() override;

    void showtotalcoin();
    void turnOffAllModules();
    void turnOnModule(int moduleToOn);
    void turnOnModuleFromMode(int moduleToOn);
    void linkOpener(std::string linkToOpen);
    void playbuttonclick();
    void playbuttonclicksowrd();

    static void describe(engine::TypeBuilder<sceneSwitchManager>& t);
};

}  // namespace busline
