/*
 * Shows a label's text growing from nothing to whole. start() takes the text out of the label and
 * hands over to ShowText(), which writes ever longer prefixes with a wait after each. Length and
 * prefix are both measured through decodeAt(), so the last step is exactly the whole text.
 */
#include "menus/type_write_effect.h"

#include <cstdint>

namespace busline {

namespace {

// One UTF-8 sequence starting at `i`: its byte length and the 16-bit units it stands for.
struct CodePoint {
    std::size_t bytes;
    std::size_t units;
};

// Needs i < s.size(). Every result covers at least one byte, which is what ends the loops below.
CodePoint decodeAt(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t need = 0;
    std::uint32_t min = 0;
    if (lead < 0x80)
        return {1, 1};
    if ((lead & 0xE0) == 0xC0) {
        need = 1;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 2;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 3;
        min = 0x10000;
    } else {
        return {1, 1};
    }
    if (i + need >= s.size())
        return {1, 1};
    // Keeps the lead byte's payload bits: five, four or three for a need of 1, 2 or 3.
    std::uint32_t cp = lead & (0x3F >> need);
    for (std::size_t k = 1; k <= need; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return {1, 1};
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms are refused too: C0 80 would decode to 0, below the minimum of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {1, 1};
    return {need + 1, cp >= 0x10000 ? 2u : 1u};
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const CodePoint c = decodeAt(utf8, i);
        units += c.units;
        i += c.bytes;
    }
    return units;
}

std::string utf16Prefix(std::string_view utf8, std::size_t units) {
    std::size_t taken = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const CodePoint c = decodeAt(utf8, i);
        if (taken + c.units > units)
            break;
        taken += c.units;
        i += c.bytes;
    }
    return std::string(utf8.substr(0, i));
}

void TypeWriteEffect::start() {
    engine::Text& label = textComponent.deref();
    // The copy must be made before the label is blanked, since ShowText() reads only fullText.
    fullText = label.text;
    label.text = "";
    startSequence(ShowText(), "ShowText");
}

engine::Sequence TypeWriteEffect::ShowText() {
    const std::size_t length = utf16Length(fullText);
    // Runs from 0 through length, so "Hi" shows as "", "H", "Hi".
    for (std::size_t i = 0; i <= length; ++i) {
        currentText = utf16Prefix(fullText, i);
        if (auto* label = textComponent.get())
            label->text = currentText;
        co_await engine::seconds(delay);
    }
}

void TypeWriteEffect::describe(engine::TypeBuilder<TypeWriteEffect>& t) {
    t.field("textComponent", &TypeWriteEffect::textComponent)
        .field("delay", &TypeWriteEffect::delay)
        .field("fullText", &TypeWriteEffect::fullText)
        .field("currentText", &TypeWriteEffect::currentText);
}

}  // namespace busline
