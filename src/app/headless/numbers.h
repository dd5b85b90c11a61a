#pragma once

#include <string_view>

#include "app/headless/lexer.h"

// The runner's one reader of numbers in scenario files: every command and check reads its
// numbers here, so a kind of number reads the same wherever it is written and a wrong one
// is refused in the same words. Each reader throws ScenarioError naming `what`.
namespace app::headless {

// The longest stretch of game time one command may ask for (a week).
inline constexpr double kMaxSeconds = 7 * 24 * 3600.0;

// A finite number: "{what} must be {kind}, got {raw}" when it is not.
double readNumber(const Token& t, const char* what, const char* kind = "a number");

// A whole number: "{what} must be {kind}, got {raw}" when it is not.
long long readWhole(const Token& t, const char* what, const char* kind = "a whole number");

// Seconds from 0 to a week; not a number reads "{what} must be {kind}, got {raw}".
double readSeconds(const Token& t, const char* what, const char* kind = "a number");

// The digits inside `[]` after a name in `token`: a whole number 0 or above.
std::size_t readIndex(std::string_view digits, const Token& token);

}  // namespace app::headless
