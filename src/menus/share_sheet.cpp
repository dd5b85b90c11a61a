#include "menus/share_sheet.h"

#include "platform/services/android_bridge.h"

namespace busline::menus {

void shareAsPlainText(const std::string& text) {
    // The same seven steps the Java bridge takes on the device.
    engine::AndroidIntent intent;
    intent.setAction(std::string(engine::AndroidIntent::kActionSend));
    intent.putExtra(std::string(engine::AndroidIntent::kExtraText), text);
    intent.setType("text/plain");
    // The running activity is the bridge's; the chooser is started from it.
    engine::AndroidIntent chooser = engine::AndroidIntent::createChooser(intent, "Share");
    engine::android::startActivity(chooser);
}

}  // namespace busline::menus
