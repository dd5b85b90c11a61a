/*
 * Adds the six garage behaviours to the engine's registry, each under a string equal to its class
 * name; a new garage behaviour needs both its include and its own line here.
 */
#include "garage/garage_register.h"

#include "garage/bus_selection.h"
#include "garage/busselectionbyozrin.h"
#include "garage/cutomization_manager_gameply.h"
#include "garage/flashscript.h"
#include "garage/new_bus_selection_system.h"
#include "garage/new_texture_script.h"

namespace busline {

void registerGarageTypes(engine::Registry& registry) {
    registry.add<BusSelection>("BusSelection");
    registry.add<NewBusSelectionSystem>("NewBusSelectionSystem");
    registry.add<busselectionbyozrin>("busselectionbyozrin");
    registry.add<CutomizationManagerGameply>("CutomizationManagerGameply");
    registry.add<NewTextureScript>("NewTextureScript");
    registry.add<flashscript>("flashscript");
}

}  // namespace busline
