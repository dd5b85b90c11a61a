/*
 * Holds the text of a one-line box, filtering it by UTF-8 code points rather than bytes. The
 * setters, typing and backspace all go through store, which sanitizes the whole candidate text,
 * keeps it, refreshes the two Text components and then, if asked, fires the change event. Text
 * loaded from a scene skips that path, so awake puts it through the same filter.
 */
#include "platform/ui/input_field.h"

namespace engine {

namespace {

// Bytes of the well-formed UTF-8 sequence starting at s[i] (2 to 4: no overlong form, no
// surrogate, nothing past U+10FFFF), or 1 for ASCII and for a byte that starts none.
std::size_t codePointBytes(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        // E0 followed by less than A0 would be an overlong form, and ED followed by more than 9F a
        // surrogate.
        lo = lead == 0xE0 ? 0xA0 : 0x80;
        hi = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        // Likewise F0 below 90 would be overlong, and F4 above 8F would pass U+10FFFF.
        lo = lead == 0xF0 ? 0x90 : 0x80;
        hi = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    // The length test comes first, so a sequence cut short by the end of the text is not indexed
    // past it.
    if (i + n > s.size() || byte(i + 1) < lo || byte(i + 1) > hi)
        return 1;
    for (std::size_t k = 2; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 1;
    return n;
}

// What a byte that is not UTF-8 becomes in a field's text: U+FFFD, the replacement character.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

template <class F>
void forEachCodePoint(std::string_view s, F&& f) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = codePointBytes(s, i);
        f(s.substr(i, n));
        i += n;
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::size_t utf8Length(std::string_view s) {
    std::size_t count = 0;
    forEachCodePoint(s, [&](std::string_view) { ++count; });
    return count;
}

std::string utf8Truncate(std::string_view s, std::size_t codePoints) {
    std::size_t i = 0;
    for (std::size_t taken = 0; i < s.size() && taken < codePoints; ++taken) i += codePointBytes(s, i);
    return std::string(s.substr(0, i));
}

std::string InputField::sanitize(std::string_view value) const {
    std::string out;
    bool seenPoint = false;
    forEachCodePoint(value, [&](std::string_view cp) {
        // The text is always UTF-8, so it reads back the same wherever it is kept.
        if (cp.size() == 1 && static_cast<unsigned char>(cp[0]) >= 0x80)
            cp = kReplacement;
        const char c = cp[0];
        // A replaced byte is three bytes long by now and counts as non-ASCII: Name keeps it, while
        // Pin and the number types drop it.
        const bool ascii = cp.size() == 1 && static_cast<unsigned char>(c) < 0x80;
        bool keep = true;
        switch (contentType) {
            case InputContentType::Standard:
            case InputContentType::Autocorrected:
            case InputContentType::Password:
                break;
            case InputContentType::IntegerNumber:
                keep = ascii && (isDigit(c) || (c == '-' && out.empty()));
                break;
            case InputContentType::DecimalNumber:
                // Sign and point depend on what was kept so far: "-1.2.3" becomes "-1.23" and
                // "1-2" becomes "12".
                keep = ascii && (isDigit(c) || (c == '-' && out.empty()) || (c == '.' && !seenPoint));
                if (keep && c == '.')
                    seenPoint = true;
                break;
            case InputContentType::Pin:
                keep = ascii && isDigit(c);
                break;
            case InputContentType::Alphanumeric:
                keep = ascii && (isDigit(c) || isAsciiLetter(c));
                break;
            case InputContentType::Name:
                keep = !ascii || isAsciiLetter(c) || c == ' ' || c == '\'' || c == '-';
                break;
            case InputContentType::EmailAddress:
                keep = ascii && (isDigit(c) || isAsciiLetter(c) ||
                                 std::string_view("!#$%&'*+-/=?^_`{|}~.@").find(c) != std::string_view::npos);
                break;
        }
        if (!keep)
            return;
        // Only a letter at the start or after a space is raised: "anna-maria lee" becomes
        // "Anna-maria Lee".
        if (contentType == InputContentType::Name && ascii && c >= 'a' && c <= 'z' && (out.empty() || out.back() == ' ')) {
            out.push_back(static_cast<char>(c - 'a' + 'A'));
            return;
        }
        out.append(cp);
    });
    // Cutting after the filter means dropped characters use up none of the limit: a Pin with limit
    // 3 turns "1a2b3c4" into "123".
    if (characterLimit > 0)
        out = utf8Truncate(out, static_cast<std::size_t>(characterLimit));
    return out;
}

std::string InputField::displayText() const {
    // One star per code point, so a two-byte letter shows as a single star.
    if (contentType == InputContentType::Password || contentType == InputContentType::Pin)
        return std::string(utf8Length(text_), '*');
    return text_;
}

void InputField::store(std::string value, bool notify) {
    std::string clean = sanitize(value);
    // The comparison uses the sanitized text, so a rejected character fires no event; the Text
    // components are still refreshed.
    if (clean == text_) {
        sync();
        return;
    }
    text_ = std::move(clean);
    sync();
    if (notify) {
        Arg a{text_};
        fire(onValueChanged, &a, "onValueChanged", changing_);
    }
}

void InputField::setText(std::string value) {
    store(std::move(value), true);
}
void InputField::setTextWithoutNotify(std::string value) {
    store(std::move(value), false);
}

bool InputField::appendText(std::string_view typed) {
    if (!isPressable())
        return false;
    // The joined text is filtered as a whole, since the sign, point and limit rules depend on what
    // precedes. At the limit the new characters are cut off again, yet the answer is still true.
    store(text_ + std::string(typed), true);
    return true;
}

bool InputField::backspace() {
    if (!isPressable() || text_.empty())
        return false;
    // The text is not empty here, so the length is at least 1 and the subtraction cannot wrap.
    store(utf8Truncate(text_, utf8Length(text_) - 1), true);
    return true;
}

void InputField::submit() {
    Arg a{text_};
    fire(onEndEdit, &a, "onEndEdit", ending_);
}

void InputField::awake() {
    text_ = sanitize(text_);
    sync();
}

void InputField::sync() {
    if (Text* shown = textComponent.get())
        shown->text = displayText();
    if (Text* hint = placeholder.get())
        hint->setEnabled(text_.empty());
}

}  // namespace engine
