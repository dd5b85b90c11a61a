#pragma once

#include <string>

// Opening links in the player's browser.
namespace app::desktop {

// Hands an http or https link to the desktop's opener (xdg-open) as one argument, with no
// shell in between; any other link is refused. False (and `error` set) when refused or
// when the opener could not be started.
bool openInBrowser(const std::string& url, std::string* error = nullptr);

}  // namespace app::desktop
