#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/services/analytics.h"

#include "app/headless/fields.h"
#include "app/headless/lexer.h"
#include "app/headless/targets.h"

// The checks of the scenario language: what `expect CHECK` and `until CHECK` test.
namespace app::headless {

// Every log line of a scenario file so far, across restarts and crashes.
struct LogHistory {
    std::vector<engine::LogLine> lines;
    std::size_t errors = 0;
    void add(const engine::LogLine& line) {
        lines.push_back(line);
        if (line.level == engine::LogLevel::Error)
            ++errors;
    }
};

// Analytics events recorded by the games of a scenario file that have quit (restart, crash):
// they went to analytics.jsonl and count as recorded, as log lines do.
struct AnalyticsHistory {
    std::vector<engine::AnalyticsEvent> events;
};

// How a number is compared: `X` (within 1e-4), `X within D`, `== X`, `< X`, `<= X`, `> X`,
// `>= X` or `between A B` (both ends included).
struct Comparison {
    enum class Op { Equal, Less, LessEqual, Greater, GreaterEqual, Between };
    Op op = Op::Equal;
    double value = 0, upper = 0;
    double tolerance = 1e-4;
    bool tolerant = false;  // `within D` was given
    // `angular`: the numbers are angles in degrees, and X within D counts the short way round.
    bool holds(double v, bool angular = false) const;
    // As messages show it: "5", "5 within 0.5", ">= 36", "between 1 and 2".
    std::string text() const;
};

// A whole vector or colour: its numbers (within 1e-4 each), or with `within D` at most D
// away from them (the length of the difference).
struct VectorWant {
    std::vector<double> values;
    double tolerance = 1e-4;
    bool tolerant = false;
    bool holds(const std::vector<double>& v, bool angular = false) const;
    std::string text() const;
};

// The bus's knocks against still solid things since the scene came in (`contacts`).
struct BusContacts {
    int count = 0;
    std::string last;  // the path of what it knocked last
};

struct CheckKind;  // an entry of the checks' table (check_table.h)

struct Check {
    const CheckKind* kind = nullptr;  // the check's entry: how it reads, shows and evaluates
    TargetSpec target;
    std::string storeType;  // int, float, string, or missing (`store missing KEY`)
    std::string key;
    std::string text;     // texts, links, log fragments, scene names, field values, ad and banner words as written
    double number = 0;    // numbers to compare
    bool byName = false;  // `scene NAME`
    engine::Color color;
    FieldSpec field;                       // `field`
    Comparison compare;                    // numeric checks
    bool numeric = false;                  // the check compares one number (`compare`)
    VectorWant vector;                     // checks of a whole vector or colour
    std::optional<std::size_t> component;  // one component of a vector (position x, …)
    std::string part;                      // the word after the target: animator state|param, speed km/h|m/s, …
    std::optional<TargetSpec> other;       // distance: the second target; field … is TARGET

    // `until` hands over a scene that is up and running once the check holds.
    bool bringsScene() const;
};

struct Outcome {
    bool holds = false;
    std::string expected;  // "expected …" without the word
    std::string got;       // "got …" without the word
};

// Reads a check from tokens [begin, end) (the words after `expect`, or after `until` without
// its `within`). Throws ScenarioError on bad syntax.
Check parseCheck(const std::vector<Token>& tokens, std::size_t begin, std::size_t end, const engine::Registry& registry);

// What the check wants, as failure messages show it ("expected …").
std::string expectation(const Check& check);

// Evaluates a check against the running game. Throws LookupFailure when its target means
// nothing right now and ScenarioError when it cannot be evaluated at all.
Outcome evaluate(const Check& check, engine::Engine& engine, const LogHistory& log, const AnalyticsHistory& analytics = {},
                 const BusContacts& contacts = {});

}  // namespace app::headless
