/*
 * Ties each menu behaviour class to a text name in the engine's registry, with one add call per
 * class. A new menu script needs its header included here and a line of its own in
 * registerMenuTypes. The compiler does not compare the string with the class, so renaming a class
 * leaves its registered name unchanged until that is edited too.
 */
#include "menus/menus_register.h"

#include "menus/animplay.h"
#include "menus/button_animation_script.h"
#include "menus/button_sizer.h"
#include "menus/level_cross_promos.h"
#include "menus/level_manager.h"
#include "menus/main_menu_manager.h"
#include "menus/mesh_size.h"
#include "menus/mode_selection.h"
#include "menus/name_transfer.h"
#include "menus/nav_mesh_manager.h"
#include "menus/objectives.h"
#include "menus/play_first_animation.h"
#include "menus/rotate_object.h"
#include "menus/rotator.h"
#include "menus/type_write_effect.h"

namespace busline {

void registerMenuTypes(engine::Registry& registry) {
    registry.add<MainMenuManager>("MainMenuManager");
    registry.add<ModeSelection>("ModeSelection");
    registry.add<LevelManager>("LevelManager");
    registry.add<NameTransfer>("NameTransfer");
    registry.add<ButtonAnimationScript>("ButtonAnimationScript");
    registry.add<ButtonSizer>("ButtonSizer");
    registry.add<TypeWriteEffect>("TypeWriteEffect");
    registry.add<Rotator>("Rotator");
    registry.add<RotateObject>("RotateObject");
    // Lower case like the class itself; the registered name copies the class spelling exactly.
    registry.add<animplay>("animplay");
    registry.add<PlayFirstAnimation>("PlayFirstAnimation");
    registry.add<MeshSize>("MeshSize");
    registry.add<Objectives>("Objectives");
    registry.add<NavMeshManager>("NavMeshManager");
    registry.add<LevelCrossPromos>("LevelCrossPromos");
}

}  // namespace busline
