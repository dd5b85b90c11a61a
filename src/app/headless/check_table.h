#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/saved_store.h"

#include "app/headless/checks.h"

// The table behind `expect` and `until`. Each check word is one entry: how it is written
// (its usage, for messages), how its words are read, what it wants as messages show it, and
// how it is evaluated. The entries live with their subject:
//   check_objects.cpp   objects and transforms, and the UI they carry
//   check_fields.cpp    `field`
//   check_media.cpp     sound, animation
//   check_game.cpp      scene, time, store, log, links, ads, analytics, sharing
// and the table that orders them is in checks.cpp, with the helpers declared below.
namespace app::headless {

// The words after a check's name, read left to right; `form` is its usage, for messages.
struct CheckReader {
    const std::vector<Token>& tokens;
    std::size_t at, end;
    std::string_view form;
    const engine::Registry& registry;

    bool more() const { return at < end; }
    // The next word is this unquoted keyword.
    bool nextIs(std::string_view word) const { return at < end && !tokens[at].quoted && tokens[at].text == word; }
    std::size_t left() const { return end - at; }
    const Token& next();
    // The next word as a target (never a bound call).
    TargetSpec target();
    // Throws when words are left over.
    void done() const;
};

// What a check is evaluated against.
struct CheckContext {
    engine::Engine& engine;
    const LogHistory& log;
    const AnalyticsHistory& analytics;
    Lookup lookup;
    const BusContacts& contacts;
};

struct CheckKind {
    std::string_view word;
    std::string_view usage;  // how it is written, as messages show it ("scene N")
    // Reads the words after the name into `check`; throws ScenarioError on bad syntax.
    void (*parse)(CheckReader& words, Check& check);
    // What the check wants, as failure messages show it ("expected …").
    std::string (*describe)(const Check& check);
    // Sets `got` and `holds`; throws LookupFailure when the target means nothing right now.
    void (*evaluate)(const Check& check, CheckContext& game, Outcome& outcome);
    // `until` hands over a scene that is up and running once this check holds.
    bool bringsScene = false;
};

// The entries, in the order `unknown check` lists them (see checks.cpp).
extern const CheckKind kSceneCheck, kTimeScaleCheck, kStoreCheck, kLogCheck, kNoLogCheck, kErrorsCheck, kLinkCheck,
    kAdShowingCheck, kBannerCheck, kAnalyticsCheck, kSharedCheck, kContactsCheck;
extern const CheckKind kActiveCheck, kInactiveCheck, kTextCheck, kColorCheck, kInteractableCheck, kNotInteractableCheck,
    kValueCheck, kPositionCheck, kHeadingCheck, kEulerCheck, kScaleCheck, kSpeedCheck, kVelocityCheck, kDistanceCheck,
    kDestroyedCheck, kMaterialCheck, kSpriteCheck;
extern const CheckKind kFieldCheck;
extern const CheckKind kPlayingCheck, kNotPlayingCheck, kAnimatorCheck, kSoundCheck;

// ---------------------------------------------------------------- shared by the entries

// Numbers as messages show them; -0 (an angle just below a full turn, say) shows as 0.
std::string num(double v);
// "1 2 3" for a vector's numbers.
std::string numbersText(const std::vector<double>& v);
// `a, b, c` with `between` between them.
std::string names(const std::vector<std::string>& n, const char* between);

// `within D` after a value, when it is there.
void tolerance(CheckReader& r, double& tol, bool& tolerant);
// A comparison of one number (see Comparison). `whole`: the number compared is an integer,
// so the values must be whole numbers.
Comparison comparison(CheckReader& r, const char* what, bool whole = false);
// "= 5" for an equality, else the comparison as written: how field checks show what they want.
std::string relation(const Comparison& c);

// A vector quantity: its N numbers (a colour may leave out A, read as 1) and `within D`;
// or, when `words` is set and the next word is one of the component names, that one
// component and a comparison.
void measure(CheckReader& r, Check& c, const std::vector<std::string>& components, bool words, const std::string& what,
             const std::string& oneComponent);
extern const std::vector<std::string> kXyz, kRgba;

// An angle in degrees, from 0 to 360.
double wrapped(double degrees);

// The target's kind is not what the check reads: "TARGET has no WANTS".
LookupFailure wrongKind(const Check& c, const Resolved& r, const char* wants);
// The numbers of a vector check, or the one component it compares.
void compareNumbers(const Check& c, const std::vector<double>& v, Outcome& o, bool angular = false);
// A name a check wants, as messages show it: quoted, or `none` when empty.
std::string nameOrNone(const std::string& name);
// The next word as a name, where an unquoted `none` means no name.
std::string nameWord(CheckReader& r);

}  // namespace app::headless
