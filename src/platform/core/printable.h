#pragma once

#include <string>
#include <string_view>

namespace engine {

// Text that came from outside the program (a scenario line, a scene's names and strings, a
// file name, a command-line value) as a message shows it. Control characters, the marks that
// change the direction of text (which would reorder the rest of a terminal line), line and
// paragraph separators, the invisible byte-order mark and bytes that are not UTF-8 are written
// as escapes: \n, \r, \t, \x1b, \u202e. Everything else, backslashes included, stays as it is,
// so printable() of a printable text is the same text.
std::string printable(std::string_view text);

}  // namespace engine
