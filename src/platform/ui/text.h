/*
 * Holds a label's string, colour, size and alignment, and registers them by name for the type
 * description.
 */
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// The names stand in the order of the enumerators, so an enumerator's value is the index of its
// name; MiddleCenter is 4 in both. A change to one list needs the same change in the other.
inline std::span<const std::string_view> enumNames(TextAnchor) {
    static constexpr std::string_view names[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                                 "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
    // The array is static, so the span stays valid after the return.
    return names;
}

// A label drawn inside its RectTransform. A disabled label is not drawn.
class Text : public Behaviour {
public:
    std::string text;
    Color color = Color::black();
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    void setText(std::string value) { text = std::move(value); }

    static void describe(TypeBuilder<Text>& t) {
        t.field("text", &Text::text)
            .field("color", &Text::color)
            .field("fontSize", &Text::fontSize)
            .field("alignment", &Text::alignment)
            .method("setText", &Text::setText);
    }
};

}  // namespace engine
