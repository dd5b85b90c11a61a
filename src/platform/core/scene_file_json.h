#pragma once

// A quick reader of the JSON text of scene files into the same tree the full parser builds.
// It takes the plain text the scene generator and editors write (ASCII strings, the common
// escapes, numbers in range) and declines anything else, so that the full parser reads that
// text and reports its mistakes with their words and lines as it always has.

#include <string_view>

#include "platform/core/registry.h"

namespace engine {

// Reads `text` into `out` and answers true, or answers false (leaving `out` unspecified)
// when the text is not one this reader takes: then the full parser must read it. Whatever
// it takes it reads exactly as the full parser would: the same kinds of numbers (unsigned,
// signed or floating), the same values, the last of repeated keys.
bool readPlainJson(std::string_view text, Json& out);

}  // namespace engine
