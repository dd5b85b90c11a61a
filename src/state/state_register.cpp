/*
 * Connects the script classes of the state folder to the engine's type registry, one add call per
 * class. Each call pairs a class, given as the template argument, with the name it is registered
 * under. A new script needs both its include and its own call here.
 */
#include "state/state_register.h"

#include "state/coin_mode_lvl_loading.h"
#include "state/dont_destry_on_load.h"
#include "state/dummy_level_manager.h"
#include "state/load_fromdummyscene.h"
#include "state/loading.h"
#include "state/loading_icon_rotator.h"
#include "state/loading_screen.h"
#include "state/lvl_pause_fail_comp.h"
#include "state/lvl_seclection_loading.h"
#include "state/mode_day_night.h"
#include "state/movetonextscene.h"
#include "state/scene_load.h"
#include "state/scene_switch_manager.h"
#include "state/type_selection_manager.h"

namespace busline {

void registerStateTypes(engine::Registry& registry) {
    // Names and classes are spelled alike, odd spellings and lower-case initials included. The
    // name is a separate string, so renaming a class does not change it.
    registry.add<dontDestryOnLoad>("dontDestryOnLoad");
    registry.add<sceneSwitchManager>("sceneSwitchManager");
    registry.add<typeSelectionManager>("typeSelectionManager");
    registry.add<SceneLoad>("SceneLoad");
    registry.add<loadFromdummyscene>("loadFromdummyscene");
    registry.add<dummyLevelManager>("dummyLevelManager");
    registry.add<Movetonextscene>("Movetonextscene");
    registry.add<loading>("loading");
    registry.add<loadingIconRotator>("loadingIconRotator");
    registry.add<LoadingScreen>("LoadingScreen");
    registry.add<CoinModeLvlLoading>("CoinModeLvlLoading");
    registry.add<LvlSeclectionLoading>("LvlSeclectionLoading");
    registry.add<LvlPauseFailComp>("LvlPauseFailComp");
    registry.add<ModeDayNight>("ModeDayNight");
}

}  // namespace busline
