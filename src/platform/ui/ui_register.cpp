/*
 * Enters the user-interface components into a type registry and gives an engine its tweener. The
 * two steps are separate: the first takes a registry and touches no engine, the second takes an
 * engine and touches no registry. Within the registration, order matters for the widgets built on
 * Selectable.
 */
#include "platform/ui/ui_register.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/folding_panel.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/map_view.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/selectable.h"
#include "platform/ui/shine_effect.h"
#include "platform/ui/slider.h"
#include "platform/ui/speed_dial.h"
#include "platform/ui/text.h"
#include "platform/ui/touch_only.h"
#include "platform/ui/tween.h"

namespace engine {

void registerUiTypes(Registry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<CanvasGroup>("CanvasGroup");
    registry.add<Text>("Text");
    registry.add<Image>("Image");
    registry.add<MapView>("MapView");
    registry.add<TouchOnly>("TouchOnly");
    registry.add<SpeedDial>("SpeedDial");
    registry.add<FoldingPanel>("FoldingPanel");
    // The base first, so that the widgets inherit its fields and methods.
    registry.add<Selectable>("Selectable");
    registry.add<Button, Selectable>("Button");
    registry.add<Slider, Selectable>("Slider");
    registry.add<Scrollbar, Selectable>("Scrollbar");
    registry.add<InputField, Selectable>("InputField");
    registry.add<EventSystem>("EventSystem");
    // The scene name differs from the class name here, so a lookup by "ShineEffect" would not
    // match this entry.
    registry.add<ShineEffect>("UIShiny");
}

void installUiSystems(Engine& engine) {
    // Looking first keeps a repeated call from adding a second Tweener beside the one that holds
    // the running tweens.
    if (!engine.system<Tweener>())
        engine.addSystem<Tweener>();
}

}  // namespace engine
