#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace engine {

enum class InputContentType {
    Standard,
    Autocorrected,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin
};
inline std::span<const std::string_view> enumNames(InputContentType) {
    static constexpr std::string_view names[] = {
        "Standard", "Autocorrected", "IntegerNumber", "DecimalNumber", "Alphanumeric", "Name", "EmailAddress", "Password", "Pin"};
    return names;
}

// UTF-8 by code points. A malformed byte counts as one character of its own, so broken
// text is never read past its end and a limit never cuts a character in half.
std::size_t utf8Length(std::string_view s);
std::string utf8Truncate(std::string_view s, std::size_t codePoints);

// A one-line text box. Its text always obeys contentType and characterLimit, whether it
// comes from the scene, a script or typing, and is always UTF-8: each byte that is not
// becomes U+FFFD (one character), so the text is kept and read back unchanged.
class InputField : public Selectable {
public:
    EventList onValueChanged;  // with the new text
    EventList onEndEdit;       // with the text, on submit()
    int characterLimit = 0;    // in characters; 0 = no limit
    InputContentType contentType = InputContentType::Standard;
    Ref<Text> textComponent;  // shows the text (masked for passwords and pins)
    Ref<Text> placeholder;    // shown only while the text is empty

    const std::string& text() const { return text_; }
    // Fires onValueChanged when the (filtered, limited) text differs from the current one.
    void setText(std::string value);
    void setTextWithoutNotify(std::string value);
    // Typing at the end of the text; refused (false) while the field is not pressable.
    bool appendText(std::string_view typed);
    // Removes the last character; refused while not pressable or empty.
    bool backspace();
    // Ends the edit: fires onEndEdit with the text.
    void submit();

    // What the text component shows.
    std::string displayText() const;
    // `value` as this field would hold it.
    std::string sanitize(std::string_view value) const;

    void awake() override;

    static void describe(TypeBuilder<InputField>& t) {
        t.field("text", &InputField::text_)
            .field("onValueChanged", &InputField::onValueChanged)
            .field("onEndEdit", &InputField::onEndEdit)
            .field("characterLimit", &InputField::characterLimit)
            .field("contentType", &InputField::contentType)
            .field("textComponent", &InputField::textComponent)
            .field("placeholder", &InputField::placeholder)
            .method("setText", &InputField::setText)
            .method("submit", &InputField::submit);
    }

private:
    void store(std::string value, bool notify);
    void sync();
    std::string text_;
    bool changing_ = false;
    bool ending_ = false;
};

}  // namespace engine
