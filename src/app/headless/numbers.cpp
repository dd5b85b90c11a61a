/*
 * Parses the numbers of scenario tokens and throws a ScenarioError that quotes the token as
 * written when one is malformed or out of range.
 */
#include "app/headless/numbers.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/engine.h"

#include "app/headless/targets.h"

namespace app::headless {

double readNumber(const Token& t, const char* what, const char* kind) {
    double v = 0;
    // The parse alone is not enough: infinity and NaN are refused too, so callers can compare and
    // calculate with the result.
    if (!engine::parseFloatText(t.text, v) || !std::isfinite(v))
        throw ScenarioError(fmt::format("{} must be {}, got {}", what, kind, t.raw));
    return v;
}

long long readWhole(const Token& t, const char* what, const char* kind) {
    long long v = 0;
    if (!engine::parseIntText(t.text, v))
        throw ScenarioError(fmt::format("{} must be {}, got {}", what, kind, t.raw));
    return v;
}

double readSeconds(const Token& t, const char* what, const char* kind) {
    double v = readNumber(t, what, kind);
    // Both limits are allowed values: 0 passes, and so does 604800, the number of seconds in a
    // week.
    if (v < 0)
        throw ScenarioError(fmt::format("{} cannot be below 0, got {}", what, t.raw));
    if (v > kMaxSeconds)
        throw ScenarioError(fmt::format("{} cannot be above a week ({} s), got {}", what, kMaxSeconds, t.raw));
    return v;
}

std::size_t readIndex(std::string_view digits, const Token& token) {
    long long i = 0;
    // The sign must be tested before the cast, which would turn -1 into a huge index.
    if (!engine::parseIntText(digits, i) || i < 0)
        throw ScenarioError(fmt::format("{}: the index in [] must be a whole number 0 or above", token.raw));
    return static_cast<std::size_t>(i);
}

}  // namespace app::headless
