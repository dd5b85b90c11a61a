#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace busline {

// Types a label's text out one 16-bit text unit at a time (a character outside the basic
// plane takes two steps), `delay` scaled seconds apart.
class TypeWriteEffect : public engine::Behaviour {
public:
    engine::Ref<engine::Text> textComponent;
    float delay = 0.1f;  // seconds per unit
    std::string fullText;
    std::string currentText;

    void start() override;

    engine::Sequence ShowText();

    static void describe(engine::TypeBuilder<TypeWriteEffect>& t);
};

// The length of UTF-8 text in 16-bit units, and its first `units` units back as UTF-8. A
// prefix that would end half way through a surrogate pair stops before the pair, so the
// label never holds half a character; a malformed byte counts as one unit of its own.
std::size_t utf16Length(std::string_view utf8);
std::string utf16Prefix(std::string_view utf8, std::size_t units);

}  // namespace busline
