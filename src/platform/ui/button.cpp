#include "platform/ui/button.h"

namespace engine {

bool Button::press() {
    if (!isPressable())
        return false;
    return fire(onClick, nullptr, "onClick", clicking_);
}

}  // namespace engine
