#pragma once

#include <string>

namespace busline::menus {

// Offers `text` (a store-page link) to the system share sheet as a plain-text send,
// through the chooser titled "Share", started from the running activity.
void shareAsPlainText(const std::string& text);

}  // namespace busline::menus
