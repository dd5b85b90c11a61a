#include "platform/ui/button.h"

namespace engine {

bool Button::press() {
    if (!isPressable())
        return false;
    onClick.invoke();
    return true;
}

}  // namespace engine
