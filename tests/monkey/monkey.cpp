/*
 * Plays the game at random from a named start and reports where it breaks its own rules. A start
 * is a short recipe; the player class launches an engine on a temporary data directory, runs the
 * recipe, then repeats steps that gather what is on screen, act on it and check the result. Engine
 * hooks and closing ads record why coins may change, and the coin check has to look at those
 * records before the game clock moves past them. The random choices share one seeded generator, so
 * the order of the draws is part of what makes a run repeatable.
 */
#include "monkey/monkey.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include <stdlib.h>

#include <fmt/format.h>

#include "platform/controls/gamepad.h"
#include "platform/controls/keyboard.h"
#include "platform/core/file_read.h"
#include "platform/core/printable.h"
#include "platform/core/saved_store.h"
#include "platform/core/saved_store_format.h"
#include "platform/core/scene_manager.h"
#include "platform/services/ad_network.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/pointer.h"
#include "platform/ui/value_selectable.h"
#include "platform/vehicle/vehicle_controller.h"

#include "app/game/engine_factory.h"
#include "app/game/game_keys.h"
#include "app/headless/fields.h"
#include "app/headless/lexer.h"
#include "app/headless/player.h"
#include "app/headless/targets.h"
#include "support/temp_dir.h"

namespace monkey {

namespace fs = std::filesystem;
using app::headless::Token;

// ---------------------------------------------------------------- where runs start

const std::vector<Start>& starts() {
    // A driving level from the start objective on: the level's own panels and the bus.
    static const std::vector<Start> all = {
        {"boot", "load 0"},
        {"menu", "store int start 1\nstore int TotalCash 2500\nload 1"},
        {"menu-first-run", "load 1"},
        {"menu-garage", "store int start 1\nstore int TotalCash 7000\nload 1\ncall sceneSwitchManager.turnOnModule 1"},
        {"menu-modes", "store int start 1\nload 1\ncall sceneSwitchManager.turnOnModule 2"},
        {"menu-levels",
         "store int start 1\nstore int TypeToPlay 0\nstore int ModeToPlay 0\nstore int DayLevelsCompleted 4\nload 1\n"
         "call sceneSwitchManager.turnOnModule 3"},
        {"menu-parking-levels",
         "store int start 1\nstore int TypeToPlay 1\nstore int ParkingDayLevelsCompleted 6\nload 1\n"
         "call sceneSwitchManager.turnOnModule 3"},
        {"drive-day", "store int TypeToPlay 0\nstore int ModeToPlay 0\nstore int LevelToPlay 1\nstore int TotalCash 400\nload 2"},
        {"drive-autumn", "store int TypeToPlay 0\nstore int ModeToPlay 1\nstore int LevelToPlay 4\nload 2"},
        {"drive-snow", "store int TypeToPlay 0\nstore int ModeToPlay 2\nstore int LevelToPlay 7\nstore int TotalCash 90\nload 2"},
        {"drive-night", "store int TypeToPlay 0\nstore int ModeToPlay 3\nstore int LevelToPlay 2\nload 4"},
        {"drive-beach", "store int TypeToPlay 0\nstore int ModeToPlay 4\nstore int LevelToPlay 0\nload 6"},
        {"park", "store int TypeToPlay 1\nstore int ParkingLevelToPlay 3\nstore int BusToPlayInGame 1\nload 3"},
        {"handoff", "store int TypeToPlay 0\nstore int ModeToPlay 0\nstore int LevelToPlay 3\nload 5"},
        // A toll post passed (its charge comes two seconds later, the balance too low for
        // it) and a fuel pump touched (its panel offers the paid refill).
        {"drive-toll",
         "store int TypeToPlay 0\nstore int ModeToPlay 0\nstore int LevelToPlay 5\nstore int DayLevelsCompleted 5\n"
         "store int TotalCash 30\nload 2\nframes 60\ncall GameManager.onStartGameObjectiveOkButtonClick\n"
         "enter CheckPost\nleave CheckPost"},
        {"drive-fuel",
         "store int TypeToPlay 0\nstore int ModeToPlay 0\nstore int LevelToPlay 7\nstore int TotalCash 500\nload 2\n"
         "frames 60\ncall GameManager.onStartGameObjectiveOkButtonClick\ntouch tag:Fuelpump"},
        // The level's end panels, reached as the level itself reaches them.
        {"drive-complete",
         "store int TypeToPlay 0\nstore int ModeToPlay 0\nstore int LevelToPlay 9\nstore int DayLevelsCompleted 9\n"
         "load 2\nframes 60\ncall GameManager.LevelComplete"},
        {"drive-failed",
         "store int TypeToPlay 0\nstore int ModeToPlay 2\nstore int LevelToPlay 3\nload 2\nframes 60\n"
         "call GameManager.onStartGameObjectiveOkButtonClick\nset TimeManager.totalTime 1"},
        {"park-complete",
         "store int TypeToPlay 1\nstore int ParkingLevelToPlay 9\nstore int ParkingDayLevelsCompleted 9\nload 3\n"
         "frames 60\ncall GameManager.levelCompleteParking"},
    };
    // The list is built on the first call and never changed afterwards, so references to it, and
    // the pointers findStart() hands out, stay valid for the rest of the program.
    return all;
}

// Compares whole names, case included, and gives null for a name that is not in the list, so the
// caller has to test the result before using it.
const Start* findStart(std::string_view name) {
    for (const Start& s : starts())
        if (s.name == name)
            return &s;
    return nullptr;
}

// Lines bad input must log, as parts of the line. None so far: every input the monkey
// gives that the game refuses is refused with a warning at most.
const std::vector<std::string_view> kAllowedErrors = {};

namespace {

// ---------------------------------------------------------------- coin reasons

// Where coins may change, and in which direction: what the game does when it pays or
// charges, as the monkey sees it happen. A change of the balance with none of these seen
// (in the moment, or the few seconds a paying sequence takes) is a fault.
struct Reason {
    // A Call is matched by the Type.method name built in the onBoundCall hook, a Sequence by the
    // bare name the scheduler reports. The kind is compared as well as the name, so a sequence and
    // a method spelled alike stay apart.
    enum class Kind { Call, Sequence };
    Kind kind;
    std::string_view name;  // Type.method of a bound call, or the sequence's name
    int sign;               // +1 pays, -1 charges
    double seconds;         // how long after it is seen it may change the balance (scaled time)
    bool checked;           // a charge that checks the balance first, so never takes it below zero
};

constexpr Reason kReasons[] = {
    {Reason::Kind::Sequence, "levelComplete", +1, 0.5, false},
    {Reason::Kind::Sequence, "ParkinglevelComplete", +1, 0.5, false},
    {Reason::Kind::Sequence, "tollSequence", -1, 2.5, false},
    {Reason::Kind::Call, "GameManager.RefillBtnClick", -1, 0, true},
    {Reason::Kind::Call, "NewBusSelectionSystem.SpendCash", -1, 0, true},
    {Reason::Kind::Call, "MainMenuManager.AddCash", +1, 0, false},
    {Reason::Kind::Call, "RewardTestingSystem.GetReward", +1, 0, false},
    {Reason::Kind::Call, "GameManager.doubleCoinsOnRewardedAd", +1, 0, false},
    {Reason::Kind::Call, "GameManager.tripleCoinsOnRewardedAd", +1, 0, false},
    {Reason::Kind::Call, "GameManager.quadrupleCoinsOnRewardedAd", +1, 0, false},
    {Reason::Kind::Call, "GameManager.DoubleXRewardOnVedio", +1, 0, false},
    {Reason::Kind::Call, "GameManager.TrippleXRewardOnVedio", +1, 0, false},
    {Reason::Kind::Call, "GameManager.FourXRewardOnVedio", +1, 0, false},
};
// The social buttons pay this once each, when their key turns 1.
constexpr std::int32_t kSocialCoins = 100;
// No key with this prefix can pass isOwnedKey(), so checkCoins() can treat a watched key without
// it as a bus bought.
constexpr std::string_view kSocialKeyPrefix = "CoinsGivenOn";
// A bus bought: its owned key turns 1 in the moment its price is taken.
bool isOwnedKey(std::string_view key) {
    // The prefix is 10 characters long, so "buyvehicle3" counts and the bare "buyvehicle" does
    // not.
    if (key.starts_with("buyvehicle"))
        return key.size() > 10;
    return key.starts_with("Bus") && key.ends_with("Purchased");
}
// A rewarded ad that closes may pay (its reward lands within this many seconds of real time).
constexpr double kAdRewardSeconds = 1.0;
// The longest the game may leave the player with no way on (a loading screen, a cut-scene,
// the level-complete wait), in seconds of real time.
constexpr double kNoWaySeconds = 20.0;

// One sighting of a reason, held in seen_ until both of its deadlines have passed. Each sighting
// adds its own entry, so the same reason may be listed more than once at a time.
struct Seen {
    std::string what;
    int sign;
    bool checked;
    // A reason from kReasons gets its real allowance here, on the scaled clock. While the time
    // scale is 0 that clock stands still, so a reason seen during a pause stays valid until play
    // resumes.
    double untilScaled;    // valid while the scaled clock is at most this
    // Only a closed rewarded ad relies on this one: its scaled deadline is -1, already past, which
    // leaves the real clock to decide.
    double untilUnscaled;  // or the real clock at most this
};

// Writes the type into the text, so that a fault can tell values apart that would print alike: 1
// is an int, 1f a float, "1" a string. Strings go through printable() because the monkey types
// control bytes and broken UTF-8 that may end up in the store.
std::string valueText(const engine::SavedStore::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v))
        return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v))
        return fmt::format("{}f", *f);
    return fmt::format("\"{}\"", engine::printable(std::get<std::string>(v)));
}

bool sameValue(const engine::SavedStore::Value& a, const engine::SavedStore::Value& b) {
    // The type is part of the value: an int 1 that comes back as a float 1 is a difference, even
    // though the numbers agree.
    if (a.index() != b.index())
        return false;
    if (auto* f = std::get_if<float>(&a)) {
        const float g = std::get<float>(b);
        // NaN never equals itself, so a stored NaN that came back intact would otherwise be
        // reported as changed.
        return (std::isnan(*f) && std::isnan(g)) || *f == g;
    }
    return a == b;
}

// What the monkey types into fields: ordinary names, nothing, the field's limits, and text
// no keyboard should produce.
const std::vector<std::string> kTexts = {
    "Ana",
    "",
    " ",
    "Bus Driver 42",
    std::string(300, 'W'),
    "\xC3\xA9l\xC3\xA8ve \xE2\x9C\x93",
    "\xF0\x9F\x9A\x8C\xF0\x9F\x9A\x8C",
    "\xff\xfe\x80",
    std::string("nul\0byte", 8),
    "\x1b[2J\r\n\t",
    "%s%n{}{0}",
    "\xE2\x80\xAE"
    "evil",
    "-2147483648",
    "1e309",
};

// The keys a player may press: every key the game binds, and the ones front ends hand over
// for menus and text.
std::vector<engine::Key> monkeyKeys() {
    std::vector<engine::Key> keys;
    // Several bindings may share a key. Keeping each key once gives them equal odds in act(),
    // however many actions a key is bound to.
    for (const engine::KeyBinding& b : app::gameKeyBindings())
        if (std::find(keys.begin(), keys.end(), b.key) == keys.end())
            keys.push_back(b.key);
    for (std::string_view label : {"Esc", "Tab", "Enter", "Backspace", "Left Shift", "F1", "X", "7", "Space"}) {
        // A label that gives no key comes back as None and is left out, so the monkey never
        // presses a key that does not exist.
        engine::Key k = engine::keyFromLabel(label);
        if (k != engine::Key::None && std::find(keys.begin(), keys.end(), k) == keys.end())
            keys.push_back(k);
    }
    return keys;
}

// The start's name in the random stream, so that one seed does different things in
// different scenes (FNV-1a: the same on every machine).
std::uint64_t nameHash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;
    // The unsigned char matters: a plain char may be signed, and a byte above 127 would then be
    // sign-extended and change the upper bits of the hash on some platforms. The multiplication is
    // meant to wrap at 64 bits.
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h;
}

// One run of one start. It owns the engine, the player that feeds it input and the data directory,
// and keeps the books the checks compare against. It stores references to the start and the
// options, so both must outlive it.
class Monkey {
public:
    Monkey(const Start& start, const Options& options)
        : start_(start), options_(options), random_(options.seed ^ nameHash(start.name)) {}

    Outcome run() {
        // fail() returns nothing, so the comma expression records the fault and then yields the
        // outcome. No engine exists yet at this point, and fail() names the scene "(none)".
        if (dir_.path().empty())
            return fail("cannot make a temporary data directory"), std::move(out_);
        launch();
        keys_ = monkeyKeys();

        try {
            // Only the recipe runs inside the try: a word that is no number, a missing target or a
            // scene that never loads throws, and becomes a fault of the run. A throw from a later
            // step goes on to the caller.
            runRecipe();
        } catch (const std::exception& e) {
            fail(fmt::format("the start {} did not run: {}", start_.name, e.what()));
        }
        while (out_.faults.empty() && out_.frames < options_.frames) step();
        // The player was built on a reference to the engine, so it has to go first. Quitting the
        // engine may still log, which adds to out_ only through trace text, so the outcome is
        // moved out last.
        player_.reset();
        engine_.reset();
        return std::move(out_);
    }

private:
    // Frames advance the game by a fixed 1/60 s whatever the machine's speed, so a run of 600
    // frames is 10 seconds of game time on a slow machine too.
    static constexpr double kFps = 60;

    // ------------------------------------------------------------ the game

    // A fresh game (a process start) on the run's data directory.
    void launch() {
        engine::EngineConfig config;
        config.dataDir = dir_.path();
        // Each launch in a run gets its own engine seed: with seed 7 the first process uses 7 and
        // the one after a restart 8. The run stays repeatable because the count depends only on
        // the monkey's own choices.
        config.seed = options_.seed + static_cast<std::uint64_t>(launches_++);
        config.echoLog = false;
        engine_ = app::makeEngine(std::move(config));
        // The hooks belong to the engine, so a restart loses them and each launch has to set them
        // again. They are in place before launch() returns, hence before the recipe or relaunch()
        // loads a scene.
        engine_->log().setListener([this](const engine::LogLine& l) { noteLog(l); });
        if (options_.trace)
            engine_->scenes().onSceneLoaded = [this](int index, const std::string& name) {
                trace(fmt::format("scene {} loaded ({})", index, name));
            };
        engine_->onBoundCall = [this](const engine::Object& target, const engine::MethodInfo& method, const engine::Arg&) {
            // A bound call may target the game object itself rather than a component. The name
            // then starts with "GameObject", and otherwise with the component's type, to match the
            // spelling in kReasons.
            std::string type = "GameObject";
            if (auto* c = dynamic_cast<const engine::Component*>(&target))
                type = c->typeName();
            see(Reason::Kind::Call, type + "." + method.name);
        };
        engine_->scheduler().onSequenceStart = [this](const engine::Behaviour&, std::string_view name) {
            see(Reason::Kind::Sequence, std::string(name));
        };
        // The player is given frame() so that frames it needs for itself also pass through the
        // watch for closing ads. Such frames are not counted in out_.frames, since only
        // runFrames() counts. The text it would print is dropped.
        player_ = std::make_unique<app::headless::Player>(
            *engine_, kFps, [this] { frame(); }, [](const std::string&) {});
        setUpAds();
    }

    // The player quits the game and starts it again: what it held must come back from the
    // store, and the game must boot from whatever state the run left it in.
    void relaunch(int frames) {
        // This has to be a copy: the store it comes from is destroyed with the engine a few lines
        // below.
        const engine::SavedStore::Values held = engine_->store().values();
        // The deadlines were taken from the old engine's clock and mean nothing against the new
        // one's.
        seen_.clear();
        player_.reset();
        engine_.reset();  // quits: the store is written out
        launch();
        for (const auto& [key, value] : held) {
            const auto& back = engine_->store().values();
            auto it = back.find(key);
            // The comparison comes before any scene is loaded, so a difference lies in the writing
            // or reading of the store, not in what the boot scene did.
            if (it == back.end() || !sameValue(it->second, value))
                return fail(fmt::format("after a restart the store holds {} for \"{}\", the game held {}",
                                        it == back.end() ? std::string("nothing") : valueText(it->second), key,
                                        valueText(value)));
        }
        // Every held key was found above, so a different size can only mean entries the game did
        // not hold when it quit.
        if (engine_->store().values().size() != held.size())
            return fail(fmt::format("after a restart the store holds {} entries, the game held {}",
                                    engine_->store().values().size(), held.size()));
        // The books start again from the reloaded store, before the boot scene runs, so coins or
        // owned keys that booting changes are still judged.
        balance_ = cash();
        owned_ = watchedKeys();
        if (!engine_->scenes().loadNow(0))
            return fail("after a restart the boot scene did not load");
        runFrames(frames);
    }

    // ------------------------------------------------------------ the start

    void runRecipe() {
        std::istringstream in(start_.recipe);
        std::string line;
        // Stops at the first fault, so a recipe line never runs on a game already known to be
        // wrong.
        while (std::getline(in, line) && out_.faults.empty()) {
            auto lexed = app::headless::lexLine(line);
            if (!lexed.error.empty())
                throw std::runtime_error(lexed.error);
            const auto& t = lexed.tokens;
            if (t.empty())
                continue;
            const std::string& cmd = t[0].text;
            // The count includes the command itself: "load 2" is two words and "store int start 1"
            // is four.
            auto need = [&](std::size_t n) {
                if (t.size() != n)
                    throw std::runtime_error(fmt::format("\"{}\" takes {} words", line, n));
            };
            if (cmd == "store") {
                need(4);
                auto& store = engine_->store();
                if (t[1].text == "int")
                    store.setInt(t[2].text, std::stoi(t[3].text));
                else if (t[1].text == "float")
                    store.setFloat(t[2].text, std::stof(t[3].text));
                else
                    store.setString(t[2].text, t[3].text);
                // The start's own writes are where the coins stand, not a change to explain.
                balance_ = cash();
                owned_ = watchedKeys();
            } else if (cmd == "load") {
                need(2);
                const int index = std::stoi(t[1].text);
                if (index == 0) {
                    if (!engine_->scenes().loadNow(0))
                        throw std::runtime_error("scene 0 did not load");
                } else {
                    // Unlike scene 0, which loads at once, this only asks for the scene. The loop
                    // below gives it up to 10 frames to become active, and stops early once it
                    // has.
                    engine_->scenes().loadScene(index);
                }
                for (int i = 0; i < 10 && engine_->scenes().activeSceneIndex() != index; ++i) frame();
                if (engine_->scenes().activeSceneIndex() != index)
                    throw std::runtime_error(fmt::format("scene {} never became the active scene", index));
                frame();  // its scripts start
            } else if (cmd == "frames") {
                need(2);
                // The recipe calls frame() and not runFrames(), so its frames do not use up the
                // frame budget or appear in the per-scene counts.
                for (int i = std::stoi(t[1].text); i > 0; --i) frame();
            } else if (cmd == "call") {
                if (t.size() != 2 && t.size() != 3)
                    throw std::runtime_error(fmt::format("\"{}\" takes 2 or 3 words", line));
                call(t[1], t.size() == 3 ? &t[2] : nullptr);
            } else if (cmd == "set") {
                need(3);
                // The field is the word after the command, and the value the one after that: in
                // "set TimeManager.totalTime 1" the field is word 1 and the text written to it is
                // word 2.
                std::size_t at = 1;
                auto named = app::headless::parseField(t, at, 2, engine_->registry());
                app::headless::FieldAccess field(named, app::headless::Lookup(*engine_));
                field.setText(t[2]);
            } else if (cmd == "enter" || cmd == "leave" || cmd == "touch") {
                need(2);
                auto target = app::headless::parseTarget(t[1], false, engine_->registry());
                app::headless::Resolved r = app::headless::Lookup(*engine_).resolve(target);
                if (cmd == "touch") {
                    player_->touch(target.written, r);
                } else {
                    auto o = cmd == "enter" ? player_->enter(target.written, r) : player_->leave(target.written, r);
                    // An enter or leave that did not happen would leave the start in another state
                    // than its name promises, so it ends the recipe as a thrown error.
                    if (!o.ok)
                        throw std::runtime_error(fmt::format("expected {}, got {}", o.expected, o.got));
                }
            } else {
                throw std::runtime_error(fmt::format("unknown recipe line \"{}\"", line));
            }
            // Runs after each line, while the reasons that line produced are still valid. Left to
            // the end of the recipe, a reason with 0 seconds would have expired by then.
            checkCoins();
        }
    }

    // A registered method of the first component of its type, as a scene's bound call runs.
    void call(const Token& token, const Token* arg) {
        auto target = app::headless::parseTarget(token, true, engine_->registry());
        app::headless::Lookup look(*engine_);
        const engine::TypeInfo& type = look.type(target.name);
        const engine::MethodInfo* method = type.findMethod(target.member);
        engine::Component* self = look.first(type);
        // The method may be missing from the type, or the type may have no component in the
        // current scene. Either one ends the recipe, which is why a call line has to follow the
        // load that brings its component in.
        if (!method || !self)
            throw std::runtime_error(fmt::format("nothing answers {}", token.raw));
        engine::EventCall c;
        c.method = method;
        c.target = engine::Ref<engine::Object>(self);
        if (arg) {
            // The argument word is converted with the method at hand, so the same text can become
            // whatever that method takes. Without a third word hasArg stays unset.
            c.arg = look.argument(*arg, *method);
            c.hasArg = true;
        }
        engine::EventList list;
        list.calls.push_back(c);
        list.invoke();
    }

    // The ad network as the seed has it: mostly filling and paying, sometimes not, and now
    // and then an ad that stays until it is closed.
    void setUpAds() {
        auto* net = engine_->system<engine::ads::AdNetwork>();
        if (!net)
            return;
        // Runs on every launch, so a restart may meet a network that behaves differently. The
        // draws come from the run's generator: adding, removing or reordering one changes
        // everything the same seed does afterwards.
        for (const char* f : {"banner", "interstitial", "rewarded", "rewarded-interstitial", "app-open"})
            net->fill(f, chance(0.8));
        net->reward(chance(0.8) ? engine::ads::RewardMode::Earned : engine::ads::RewardMode::NotEarned);
        net->latency(uniform(0.0, 1.0));
        // In about three launches of ten ads have no closing time of their own, and the "ad close"
        // action has to end them. Otherwise they close after half a second to four seconds.
        net->autoClose(chance(0.3) ? std::nullopt : std::optional<double>(uniform(0.5, 4.0)));
        if (chance(0.15))
            net->failOpen("all", true);
    }

    // ------------------------------------------------------------ random numbers

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
    // Both ends are included, so between(0, 99) has 100 outcomes. hi must not be below lo.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    template <class T>
    T& pick(std::vector<T>& v) {
        // The list must not be empty, since between(0, -1) is not a valid range. Callers test for
        // that before they pick from what gather() found.
        return v[static_cast<std::size_t>(between(0, static_cast<int>(v.size()) - 1))];
    }

    // ------------------------------------------------------------ one step

    void step() {
        ++out_.steps;
        // The length of the whole step, drawn before the action so that every action is given 1 to
        // 40 frames, at most two thirds of a second.
        const int frames = between(1, 40);
        // act() uses the gathered references without testing them for null, which holds because no
        // frame runs between the two calls.
        gather();
        act(frames);
        // The caller's hook runs after the action and before the checks, so whatever it changes in
        // the game is judged in the same step.
        if (options_.meddle)
            options_.meddle(*engine_, out_.steps);
        checkCoins();
        checkErrors();
        checkStore();
        checkWayOn(frames);
    }

    // Everything on screen the player could use now.
    void gather() {
        buttons_.clear();
        values_.clear();
        fields_.clear();
        selectables_.clear();
        engine_->forEachObject([this](engine::GameObject& g) {
            if (!g.activeInHierarchy())
                return true;
            for (engine::Selectable* s : g.getComponents<engine::Selectable>()) {
                // Goes in before the test for being pressable: clicks are also aimed at disabled
                // or covered elements, and checkWayOn() lists them when the player is stuck. The
                // other three lists hold only what can be used now.
                selectables_.push_back(engine::Ref<engine::Selectable>(s));
                if (!s->isPressable())
                    continue;
                if (auto* b = dynamic_cast<engine::Button*>(s))
                    buttons_.push_back(engine::Ref<engine::Button>(b));
                else if (auto* v = dynamic_cast<engine::ValueSelectable*>(s))
                    values_.push_back(engine::Ref<engine::ValueSelectable>(v));
                else if (auto* f = dynamic_cast<engine::InputField*>(s))
                    fields_.push_back(engine::Ref<engine::InputField>(f));
            }
            return true;
        });
    }

    engine::VehicleController* bus() const {
        engine::GameObject* bus = engine_->findWithTag("Player");
        if (!bus)
            return nullptr;
        auto* c = bus->getComponent<engine::VehicleController>();
        // The controller may sit on the tagged object or on one of its children. The result is
        // null when there is no such object, as in a menu, and act() then goes on to its next kind
        // of action.
        return c ? c : bus->getComponentInChildren<engine::VehicleController>();
    }

    void trace(const std::string& what) {
        // The engine may be gone here: reset() clears the pointer before it destroys the engine,
        // so a line logged while the game quits is stamped with time 0.
        if (options_.trace)
            *options_.trace << fmt::format("{:>6} {:8.3f} {}\n", out_.frames, engine_ ? engine_->time().unscaledTime : 0.0,
                                           engine::printable(what));
    }

    void note(std::string what) {
        trace(what);
        // Actions are counted by their first word, so "press Canvas/Play" counts as "press" and
        // "app background and foreground" as "app". The wording of a note therefore decides its
        // bucket.
        const std::string kind = what.substr(0, what.find(' '));
        ++out_.perAction[kind];
        actions_.push_back(fmt::format("{:>6} {}", out_.frames, engine::printable(what)));
        // The last 12 actions are kept for fail(), which prints them under the fault as the way
        // that led there.
        if (actions_.size() > 12)
            actions_.pop_front();
    }

    // Picks one action by a roll from 0 to 99. A branch whose target is missing lets the roll fall
    // through to the next that accepts it: with no button, slider or field on screen, a roll of 5
    // ends as a key press, which takes everything below 60. Changing one limit thus shifts the
    // odds of the branches after it.
    void act(int frames) {
        auto* net = engine_->system<engine::ads::AdNetwork>();
        const bool adOnScreen = net && net->showing();
        int roll = between(0, 99);
        // A full-screen ad covers the game: the player can only close it, wait, or leave the app.
        if (adOnScreen && roll < 92)
            roll = chance(0.5) ? 92 : 99;
        if (roll < 30 && !buttons_.empty()) {
            engine::Button* b = pick(buttons_).get();
            note("press " + b->gameObject().path());
            // press() acts on the button directly, with no pointer event before it, so the device
            // has to be told to the input by hand.
            engine_->input().noteDevice(engine::InputDevice::Pointer);
            b->press();
            // Checked before any frame runs: a payment made inside press() has a reason with 0
            // seconds, which is valid only while the clock still shows the moment of the press.
            checkCoins();
            return runFrames(frames);
        }
        if (roll < 40 && !values_.empty()) {
            engine::ValueSelectable* v = pick(values_).get();
            const int how = between(0, 9);
            if (how == 0) {
                const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e9f};
                note(fmt::format("slide {} to {}", v->gameObject().path(), odd[between(0, 2)]));
                v->setValue(odd[between(0, 2)]);
            } else {
                // Reaches a little past both ends on purpose: the range is 1.2 wide and 0.2 of it
                // lies outside 0 to 1, so about one draw in six goes beyond the track.
                const float n = static_cast<float>(uniform(-0.1, 1.1));
                note(fmt::format("slide {} to {:.3f} of its track", v->gameObject().path(), n));
                v->setNormalizedValue(n);
            }
            checkCoins();
            return runFrames(frames);
        }
        if (roll < 46 && !fields_.empty()) {
            engine::InputField* f = pick(fields_).get();
            // pick() takes a list it may change, and kTexts is const, so the texts are copied
            // first. The reference below points into this copy, which lives to the end of the
            // branch.
            std::vector<std::string> texts = kTexts;
            const std::string& text = pick(texts);
            note(fmt::format("type \"{}\" into {}", text, f->gameObject().path()));
            f->setText(text);
            f->submit();
            checkCoins();
            return runFrames(frames);
        }
        if (roll < 60) {
            const engine::Key k = pick(keys_);
            if (engine::focusedInputField() && chance(0.5)) {
                std::vector<std::string> texts = kTexts;
                const std::string& text = pick(texts);
                note(fmt::format("keys \"{}\" into the focused field", text));
                engine::typeText(text);
                return runFrames(frames);
            }
            if (player_->keyHeld(k))
                return runFrames(frames);
            note(fmt::format("key {} for {} frames", engine::Input::name(k), frames));
            player_->keyDown(k);
            checkCoins();
            runFrames(frames);
            // The game or the front end may have let go of the key during the frames, and it is
            // released only if it is still down.
            if (engine_ && player_->keyHeld(k))
                player_->keyUp(k);
            return;
        }
        if (roll < 75) {
            if (auto* c = bus()) {
                const float throttle = static_cast<float>(chance(0.7) ? uniform(0, 1) : 0);
                const float brake = static_cast<float>(chance(0.3) ? uniform(0, 1) : 0);
                const float steer = static_cast<float>(uniform(-1, 1));
                const float handbrake = static_cast<float>(chance(0.1) ? 1 : 0);
                note(fmt::format("pedals throttle {:.2f} brake {:.2f} steer {:.2f} handbrake {} for {} frames", throttle, brake,
                                 steer, handbrake, frames));
                // The frames may load another scene and destroy the bus, so the plain pointer is
                // not used after them. The reference comes back null in that case and there is
                // nothing left to release.
                engine::Ref<engine::VehicleController> ref(c);
                c->holdInputs(throttle, brake, steer, handbrake);
                runFrames(frames);
                if (auto* still = ref.get())
                    still->releaseHeldInputs();
                return;
            }
        }
        if (roll < 87) {
            // Starts as a random point on the screen. In most clicks a random element, pressable
            // or not, is then asked for its own point, since blind clicks would seldom hit
            // anything.
            engine::Vector2 at{static_cast<float>(uniform(0, app::headless::kScreenSize.x)),
                               static_cast<float>(uniform(0, app::headless::kScreenSize.y))};
            std::string on;
            if (!selectables_.empty() && chance(0.7)) {
                if (engine::Selectable* s = pick(selectables_).get();
                    s && engine::screenPointOf(s->gameObject(), app::headless::kScreenSize, at))
                    on = " on " + s->gameObject().path();
            }
            const int held = between(1, frames);
            note(fmt::format("click {:.0f} {:.0f}{} for {} frames", at.x, at.y, on, held));
            player_->pointerDown(at);
            checkCoins();
            runFrames(held);
            if (!engine_)
                return;
            player_->pointerUp(at);
            checkCoins();
            // The rest of the step runs after the release, so the whole click takes the step's
            // length: 12 frames with 5 held leave 7. If all were held, this runs none.
            return runFrames(frames - held);
        }
        if (roll < 92) {
            engine::PadState pad;
            pad.leftX = static_cast<float>(uniform(-1, 1));
            pad.leftY = static_cast<float>(uniform(-1, 1));
            pad.rightTrigger = static_cast<float>(chance(0.5) ? uniform(0, 1) : 0);
            pad.leftTrigger = static_cast<float>(chance(0.3) ? uniform(0, 1) : 0);
            if (chance(0.6))
                pad.set(static_cast<engine::PadButton>(between(0, static_cast<int>(engine::PadButton::Count) - 1)));
            note(fmt::format("pad stick {:.2f} {:.2f} triggers {:.2f} {:.2f} buttons {} for {} frames", pad.leftX, pad.leftY,
                             pad.leftTrigger, pad.rightTrigger, pad.buttons.to_ulong(), frames));
            player_->setPad(pad);
            runFrames(frames);
            // The player keeps the pad state it was given, so the neutral one is put back, or the
            // sticks and triggers would stay pushed through the following actions.
            player_->setPad({});
            return;
        }
        if (roll < 96 && adOnScreen) {
            note("ad close");
            net->closeShowing();
            return runFrames(frames);
        }
        // With no ad on screen the branch above is skipped, so rolls 92 to 95 also end here. That
        // makes this 5 in 100 then, and 1 in 100 while an ad is showing.
        if (roll < 97 && net) {
            note("app background and foreground");
            net->appBackground();
            runFrames(frames);
            net->appForeground();
            return runFrames(1);
        }
        // Half of these rolls restart the game and the other half join the waits, which keeps
        // restarts rare against the other actions.
        if (roll < 98 && chance(0.5)) {
            note("restart");
            return relaunch(frames);
        }
        note(fmt::format("wait {} frames", frames));
        runFrames(frames);
    }

    void runFrames(int n) {
        // Three things end the frames: the count asked for, a fault, and the budget of the whole
        // run. An action may therefore get fewer frames than it noted, and no action can take the
        // run past options_.frames.
        for (int i = 0; i < n && out_.faults.empty() && out_.frames < options_.frames; ++i) {
            frame();
            ++out_.frames;
            ++out_.perScene[engine_->scenes().activeSceneName()];
            // Looking after every frame ties a change to the frame that made it. Reasons last only
            // moments, and two changes in one step, +100 and -100, would cancel out if only the
            // end were compared.
            checkCoins();
            if (!out_.faults.empty())
                return;
        }
    }

    void frame() {
        auto* net = engine_->system<engine::ads::AdNetwork>();
        // Taken before the frame to compare with the state after it, so an ad that ends during the
        // frame is noticed even if another format takes its place at once.
        std::optional<engine::ads::AdFormat> before = net ? net->showing() : std::nullopt;
        player_->beforeFrame();
        engine_->frame(1.0 / kFps);
        player_->afterFrame();
        std::optional<engine::ads::AdFormat> after = net ? net->showing() : std::nullopt;
        if (before && before != after &&
            (*before == engine::ads::AdFormat::Rewarded || *before == engine::ads::AdFormat::RewardedInterstitial)) {
            const double now = engine_->time().unscaledTime;
            // Closing at 12.0 s of real time explains a payment until 13.0. Real time is used
            // because the game may have stopped its scaled clock behind the ad. Only the two
            // rewarded formats count: an interstitial that closes explains no coins.
            seen_.push_back({"a rewarded ad closed", +1, false, -1, now + kAdRewardSeconds});
        }
    }

    // ------------------------------------------------------------ checks

    void fail(const std::string& what) {
        std::string scene = engine_ ? engine_->scenes().activeSceneName() : std::string("(none)");
        std::string tail;
        for (const auto& a : actions_) tail += "\n    " + a;
        out_.faults.push_back(fmt::format("frame {} in {}: {}{}", out_.frames, scene, engine::printable(what),
                                          tail.empty() ? std::string() : "\n  the last actions:" + tail));
    }

    void noteLog(const engine::LogLine& l) {
        trace(fmt::format("log [{}] {}", engine::logLevelName(l.level), l.text));
        // Only errors are kept for checkErrors(). Warnings reach the trace alone, as the game may
        // refuse bad input with one.
        if (l.level == engine::LogLevel::Error)
            errors_.push_back(l.text);
    }

    // Runs once per step, so errors logged during the launch or the recipe are judged in the first
    // step. It does not stop for an earlier fault: an error logged in the same step is added to
    // the report and may explain it. One error is enough, and the rest of the step's are dropped.
    void checkErrors() {
        for (const std::string& e : errors_) {
            const bool allowed = std::any_of(kAllowedErrors.begin(), kAllowedErrors.end(),
                                             [&](std::string_view a) { return e.find(a) != std::string::npos; });
            if (!allowed) {
                fail("an error was logged: " + e);
                break;
            }
        }
        errors_.clear();
    }

    std::int32_t cash() const { return engine_->store().getInt("TotalCash"); }

    // The social and owned keys, which turn 1 in the moment they pay or charge.
    std::map<std::string, std::int32_t, std::less<>> watchedKeys() const {
        std::map<std::string, std::int32_t, std::less<>> keys;
        for (const auto& [key, value] : engine_->store().values())
            if (key.starts_with(kSocialKeyPrefix) || isOwnedKey(key))
                if (auto* i = std::get_if<std::int32_t>(&value))
                    keys.emplace(key, *i);
        return keys;
    }

    void see(Reason::Kind kind, const std::string& name) {
        // A sequence or call may still be reported while the engine is being destroyed. engine_ is
        // already null then, and there is no clock to take a deadline from.
        if (!engine_)
            return;
        for (const Reason& r : kReasons)
            if (r.kind == kind && r.name == name) {
                const auto& t = engine_->time();
                // The real deadline is the present moment, so it adds nothing of its own and the
                // scaled one decides: a level completed at 30.0 may pay until 30.5.
                seen_.push_back({std::string(name), r.sign, r.checked, t.time + r.seconds, t.unscaledTime});
            }
    }

    // Compares the balance and the watched keys with the last look, then moves both on, so each
    // change is judged once. A change needs a live reason of its own direction, a social key that
    // turned 1, or, for a charge, a bus bought. It must run before the clock leaves the moment of
    // the change.
    void checkCoins() {
        if (!engine_ || !out_.faults.empty())
            return;
        const std::int32_t now = cash();
        auto owned = watchedKeys();
        int social = 0;
        bool bought = false;
        std::string flipped;
        for (const auto& [key, value] : owned) {
            auto it = owned_.find(key);
            // A key that was absent counts the same as one that was not 1, since a first purchase
            // may create it. A key already at 1 explains nothing again.
            if (value == 1 && (it == owned_.end() || it->second != 1)) {
                flipped += (flipped.empty() ? "" : ", ") + key;
                if (key.starts_with(kSocialKeyPrefix))
                    ++social;
                else
                    bought = true;
            }
        }
        owned_ = std::move(owned);
        const auto& t = engine_->time();
        // A reason goes only when both clocks are past its deadlines. This comes before the
        // comparison, so an expired reason cannot explain the change at hand.
        std::erase_if(seen_, [&](const Seen& s) { return t.time > s.untilScaled && t.unscaledTime > s.untilUnscaled; });
        const std::int32_t before = balance_;
        balance_ = now;
        if (now == before)
            return;
        // Taken in 64 bits, because the difference of two 32-bit balances may not fit in 32.
        const std::int64_t delta = static_cast<std::int64_t>(now) - before;
        const int sign = delta > 0 ? +1 : -1;
        std::string reasons;
        bool any = false, unchecked = false;
        for (const Seen& s : seen_) {
            // Lists every live reason, those of the other direction too, so the counts and the
            // fault text show all that was seen. Only the ones with a matching sign count as an
            // explanation.
            reasons += (reasons.empty() ? "" : ", ") + s.what;
            if (s.sign == sign) {
                any = true;
                unchecked = unchecked || !s.checked;
            }
        }
        ++out_.coinReasons[(reasons.empty() ? std::string() : reasons + (flipped.empty() ? "" : ", ")) + flipped];
        // With social keys as the only explanation the amount is known exactly: two keys turned 1
        // must pay 200. When another paying reason is live the sum may be mixed, and only its
        // direction is judged.
        if (sign > 0 && social > 0 && !any) {
            if (delta != std::int64_t{kSocialCoins} * social)
                fail(fmt::format("the social buttons paid {} coins for {} ({} each is their reward)", delta, flipped,
                                 kSocialCoins));
            return;
        }
        // From here on bought means that the charge must have checked the balance first. A
        // purchase sets it through its key; for the rest it holds only if no live charge is an
        // unchecked one. The toll may take 30 coins below zero without a fault, while the paid
        // refill may not.
        if (sign < 0 && bought)
            any = true;
        else if (sign < 0 && any)
            bought = !unchecked;  // only checked charges: they never go below zero
        if (!any) {
            fail(fmt::format("the coins went from {} to {} with no reason the game gives (seen: {}{})", before, now,
                             reasons.empty() ? "nothing" : reasons, flipped.empty() ? "" : "; keys turned 1: " + flipped));
            return;
        }
        // Only the step across zero is a fault. A balance that was already negative, as after a
        // toll, is not blamed on a later charge.
        if (sign < 0 && bought && before >= 0 && now < 0)
            fail(fmt::format("a purchase took the coins from {} to {}, below zero, though purchases check the balance first",
                             before, now));
    }

    // The store, written out now, reads back whole: every entry, with the value the game holds.
    void checkStore() {
        if (!out_.faults.empty())
            return;
        engine::SavedStore& store = engine_->store();
        // Saves on every step, so a value that cannot survive the file is found close to the
        // action that stored it and not only at the next restart.
        store.save();
        const engine::FileRead file = engine::readRegularFile(store.file());
        if (!file.ok) {
            // A game that has stored nothing may have no file at all, which is not a loss. A
            // missing file with values held still fails.
            if (store.values().empty() && file.missing)
                return;
            return fail(fmt::format("the saved store {} cannot be read back: {}", store.file().string(), file.error));
        }
        const engine::StoreText text = engine::readStoreText(file.text);
        if (!text.problem.empty())
            return fail("the saved store does not load: " + text.problem);
        engine::SavedStore::Values back;
        for (const auto& e : text.entries) {
            if (!e.skipped.empty())
                return fail(fmt::format("the saved store's entry \"{}\" does not load: {}", e.key, e.skipped));
            // If the file held a key twice, the later entry would win here.
            back.insert_or_assign(e.key, e.value);
        }
        for (const auto& [key, value] : store.values()) {
            auto it = back.find(key);
            if (it == back.end())
                return fail(fmt::format("the saved store lost \"{}\" (held {})", key, valueText(value)));
            if (!sameValue(it->second, value))
                return fail(fmt::format("the saved store reads \"{}\" back as {}, the game held {}", key, valueText(it->second),
                                        valueText(value)));
        }
        // Every held key was found above, so a different count means the file has entries the game
        // does not hold.
        if (back.size() != store.values().size())
            fail(fmt::format("the saved store reads back {} entries, the game holds {}", back.size(), store.values().size()));
    }

    // Some way on: a pressable element, an Escape the game answers, an ad to close, a
    // scene on its way. Else the frames go on the no-way count.
    void checkWayOn(int frames) {
        if (!out_.faults.empty())
            return;
        // The lists from the start of the step are out of date after the action, so they are built
        // again for the screen as it is now.
        gather();
        auto* net = engine_->system<engine::ads::AdNetwork>();
        // The front end's pause is a way on too: Escape lifts it.
        const bool way = !buttons_.empty() || !values_.empty() || !fields_.empty() || (net && net->showing()) ||
                         !engine::KeyHandlers::current().handlerOf(engine::KeyAction::Pause).empty() || player_->frontEndPaused();
        if (way) {
            noWayFrames_ = 0;
            return;
        }
        // Adds the length of the whole step, though the screen is looked at only at its end. One
        // look that finds a way on sets the count back to 0, so only an unbroken stretch adds up.
        noWayFrames_ += frames;
        // At 60 frames a second the limit is 1200 frames: exactly 1200 still passes and 1201
        // fails.
        if (static_cast<double>(noWayFrames_) / kFps > kNoWaySeconds) {
            std::string shown;
            for (const auto& ref : selectables_)
                if (engine::Selectable* sel = ref.get(); sel && shown.size() < 600)
                    shown += fmt::format("\n    {} ({})", sel->gameObject().path(),
                                         !sel->enabled()      ? "disabled"
                                         : !sel->interactable ? "not interactable"
                                                              : "blocked by a CanvasGroup");
            // Goes out before fail(), because the fault itself does not list the elements; only a
            // run with a trace shows them.
            trace("on screen, not pressable:" + (shown.empty() ? std::string(" nothing") : shown));
            fail(
                fmt::format("the player has had no way on for {:.1f} s: nothing pressable, no Escape the game answers, no ad "
                            "to close (time scale {})",
                            static_cast<double>(noWayFrames_) / kFps, engine_->time().timeScale));
        }
    }

    const Start& start_;
    const Options& options_;
    std::mt19937_64 random_;
    // Declared before the engine, so it is destroyed after it: the engine writes its store here
    // when it quits, and the directory has to exist until then.
    TempDir dir_{"busline-monkey"};  // a fresh data directory for the run, removed afterwards
    std::unique_ptr<engine::Engine> engine_;
    // Declared after the engine it refers to, so it is destroyed first when the class goes away
    // without the resets in run(), for instance on an exception.
    std::unique_ptr<app::headless::Player> player_;
    Outcome out_;
    std::vector<engine::Key> keys_;
    std::vector<engine::Ref<engine::Button>> buttons_;
    std::vector<engine::Ref<engine::ValueSelectable>> values_;
    std::vector<engine::Ref<engine::InputField>> fields_;
    std::vector<engine::Ref<engine::Selectable>> selectables_;
    std::deque<std::string> actions_;
    std::vector<std::string> errors_;
    std::vector<Seen> seen_;
    // The watched keys at the last look. It belongs together with balance_: whoever resets one has
    // to reset the other, as the recipe's store lines and relaunch() do, or the next check sees a
    // key turn 1 or a change of coins that nobody made.
    std::map<std::string, std::int32_t, std::less<>> owned_;
    std::int32_t balance_ = 0;
    long long noWayFrames_ = 0;
    int launches_ = 0;
};

}  // namespace

Outcome run(const Start& start, const Options& options) {
    // The temporary lives until the call is over, so holding the caller's start and options by
    // reference is enough, and its data directory is gone by the time the outcome is returned.
    return Monkey(start, options).run();
}

}  // namespace monkey
