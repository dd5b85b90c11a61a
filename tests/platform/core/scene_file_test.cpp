/*
 * These tests turn scene text and scene files into live engine objects, and check both the values
 * that arrive and the exact problem lines when something is wrong. Small component types with one
 * field of nearly each kind are put in the global registry before the tests run, and scenes name
 * them by their registered strings. A test then loads JSON through the fixture, finds the objects
 * by path and reads the component fields, or compares the returned problems. Further tests skip
 * the loader and drive the field descriptions and reference assignment directly. Bound calls
 * listed in a scene are run through event lists, including lists that call themselves.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/file_read.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// The enumerators and kMoodNames must stay in the same order, because the position links them:
// "Busy" is entry 1 and Mood::Busy is 1. A scene may write either form, and the loading test uses
// both.
enum class Mood { Calm, Busy };
constexpr std::string_view kMoodNames[] = {"Calm", "Busy"};
// The unnamed parameter serves only to pick the overload for Mood; its value is not looked at. The
// returned span views a static array, so it stays valid after the call.
std::span<const std::string_view> enumNames(Mood) {
    return kMoodNames;
}

// An item of a list field rather than a component, so it describes itself to a RecordBuilder.
// Problems inside it carry the item's index and the field, as in "units[0].size".
struct Unit {
    std::string id;
    int size = 0;
    Ref<GameObject> at;
    static void describeRecord(RecordBuilder<Unit>& r) {
        r.field("id", &Unit::id).field("size", &Unit::size).field("at", &Unit::at);
    }
};

// The main test component, registered as "FileHolder", which is the name that scenes and problem
// lines use. Its members cover plain values, an enum, vectors, references, lists, records, calls
// and an asset.
class Holder : public Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Mood mood = Mood::Calm;
    Vector3 where{};
    Color tint{};
    Ref<GameObject> other;
    Ref<Holder> peer;
    std::vector<Ref<GameObject>> many;
    std::vector<Unit> units;
    EventList onGo;
    std::shared_ptr<AudioClip> clip;
    // One value for the whole process, not one for each holder. It is described with staticField,
    // and a scene that tries to set it gets a problem.
    static inline int shared = 0;
    // This and `said` are left out of describe, so they are not scene fields; they record which
    // bound methods ran and with what.
    int pinged = 0;
    std::string said;

    // The strings given here are the keys a scene may use, and a key not described is reported as
    // an unknown field. Renaming one breaks the JSON and the expected messages below.
    static void describe(TypeBuilder<Holder>& t) {
        t.field("flag", &Holder::flag)
            .field("count", &Holder::count)
            .field("speed", &Holder::speed)
            .field("label", &Holder::label)
            .field("mood", &Holder::mood)
            .field("where", &Holder::where)
            .field("tint", &Holder::tint)
            .field("other", &Holder::other)
            .field("peer", &Holder::peer)
            .field("many", &Holder::many)
            .field("units", &Holder::units)
            .field("onGo", &Holder::onGo)
            .field("clip", &Holder::clip)
            .staticField("shared", &Holder::shared)
            .method("ping", &Holder::ping)
            .method("say", &Holder::say)
            .method("setSpeed", &Holder::setSpeed)
            .method("setCount", &Holder::setCount)
            .method("fire", &Holder::fire);
    }
    void ping() { ++pinged; }
    void setCount(int c) { count = c; }
    void setSpeed(float s) { speed = s; }
    // Invokes the same list a scene can bind this method to, so a call to "fire" in onGo re-enters
    // onGo. The nesting tests build their endless loop this way.
    void fire() { onGo.invoke(); }
    void say(std::string s) { said = std::move(s); }
};

// Describes no fields of its own and serves as the component of the wrong kind. A scene can still
// give it "enabled", which the check-order test uses with a wrong value.
class Other : public Behaviour {};

// From inside a bound call, starts a second engine and runs a loop of bound calls there.
class EngineStarter : public Behaviour {
public:
    EventList onGo;
    // Starts at -1, a value no count of pings can have, so a run that never reached the end of
    // startAnother is told apart from one that counted none.
    int innerPings = -1;
    static void describe(TypeBuilder<EngineStarter>& t) {
        t.field("onGo", &EngineStarter::onGo).method("startAnother", &EngineStarter::startAnother);
    }
    // Meant to be reached through onGo, so that the outer engine is already inside a bound call
    // when the inner loop starts. The inner engine is a local and ends with this method.
    void startAnother() {
        EngineConfig quiet;
        quiet.echoLog = false;
        Engine other(quiet);
        // The text is checked against the inner engine's own registry and assets, not those of the
        // engine that made the call.
        std::vector<std::string> problems;
        auto doc = readSceneText(R"({"format":1,"objects":[{"id":"x","name":"X","components":[{"type":"FileHolder",
            "onGo":[{"target":"#x:FileHolder","method":"ping"},{"target":"#x:FileHolder","method":"fire"}]}]}]})",
                                 "inner.json", other.registry(), other.assets(), problems);
        // A null document leaves innerPings at -1, so the test fails on its comparison instead of
        // dereferencing null here.
        if (!doc)
            return;
        instantiateDocument(*doc, other);
        auto* h = other.findByPath("/X")->getComponent<Holder>();
        h->onGo.invoke();
        // The count is copied out now because the inner engine is destroyed when this method
        // returns, and `h` must not be used after that.
        innerPings = h->pinged;
    }
};

// The constructor of the one static object does the registering, during static initialisation and
// so before main starts the tests. Every type a scene below names as a component must be added
// here.
struct Registered {
    Registered() {
        Registry::global().add<Holder>("FileHolder");
        Registry::global().add<Other>("FileOther");
        Registry::global().add<EngineStarter>("FileEngineStarter");
    }
} registered;

class SceneFileTest : public testing_support::EngineTest {};

// Object "a" refers to "b", which comes later in the list, so references have to be resolved once
// all the objects are known, not while each is read.
TEST_F(SceneFileTest, EveryKindOfFieldLoads) {
    auto problems = loadText(R"({"format":1,"name":"t","objects":[
        {"id":"a","name":"A","tag":"Player","layer":3,"position":[1,2,3],"rotation":[0,90,0],
         "components":[{"type":"FileHolder","flag":true,"count":-5,"speed":2.5,"label":"hi","mood":"Busy",
            "where":[1,2,3],"tint":[0.5,0.5,0.5],"other":"#b","peer":"#b:FileHolder","many":["#a","#b"],
            "units":[{"id":"u1","size":3}],"onGo":[{"target":"#b:FileHolder","method":"say","arg":"yo"},
                                                  {"target":"#b","method":"SetActive","arg":false}]}]},
        {"id":"b","name":"B","parent":"a","components":[{"type":"FileHolder","mood":1}]}]})");
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(problems.empty()) << problems.front();
    // Paths are made of object names and follow the parents, as in "/A/B", while references inside
    // the file use ids, as in "#b".
    GameObject* a = e().findByPath("/A");
    ASSERT_NE(a, nullptr);
    auto* h = a->getComponent<Holder>();
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->count, -5);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->label, "hi");
    EXPECT_EQ(h->mood, Mood::Busy);
    // The scene gives three numbers for the colour and the fourth, alpha, comes out as 1.
    EXPECT_EQ(h->tint, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(a->tag, "Player");
    EXPECT_EQ(a->layer, 3);
    EXPECT_NEAR(a->transform().eulerAngles().y, 90, 1e-3);
    GameObject* b = e().findByPath("/A/B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(h->other.get(), b);
    EXPECT_EQ(h->peer.get(), b->getComponent<Holder>());
    ASSERT_EQ(h->many.size(), 2u);
    EXPECT_EQ(h->many[0].get(), a);
    ASSERT_EQ(h->units.size(), 1u);
    EXPECT_EQ(h->units[0].size, 3);
    // This holder's mood was written as the number 1, not as a name.
    EXPECT_EQ(b->getComponent<Holder>()->mood, Mood::Busy);
    // local placement: B sits at its parent's position
    EXPECT_EQ(b->transform().position(), (Vector3{1, 2, 3}));

    // One invoke runs both calls. The first targets a component and passes "yo"; the second has a
    // target without a type, so SetActive runs on the object itself.
    h->onGo.invoke();
    EXPECT_EQ(b->getComponent<Holder>()->said, "yo");
    EXPECT_FALSE(b->activeSelf());
}

struct Mistake {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    const char* objects;   // the "objects" list
    const char* expected;  // a fragment of the one problem line
};

// Joins the engine fixture with a table row, so that the one test body below runs once for each
// Mistake.
class SceneFileMistakes : public SceneFileTest, public ::testing::WithParamInterface<Mistake> {};

// Each row must give exactly one problem. Besides the row's fragment, the line has to begin with
// the file's name, and the number of objects must not change, so a scene with a mistake creates
// nothing at all, not even its good objects.
TEST_P(SceneFileMistakes, AreReportedWithFileObjectComponentAndFieldAndCreateNothing) {
    const Mistake& m = GetParam();
    std::string json = std::string(R"({"format":1,"objects":)") + m.objects + "}";
    std::size_t before = e().objectCount();
    auto problems = loadText(json, "bad.json");
    // The message may index problems[1] because this branch is reached only when the size is not
    // 1: either the list is empty, which is handled first, or it has at least two entries.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "no problem reported" : problems[1]);
    EXPECT_NE(problems[0].find(m.expected), std::string::npos) << problems[0];
    // rfind with position 0 can match only at the very start, so 0 means "begins with".
    EXPECT_EQ(problems[0].rfind("bad.json", 0), 0u) << problems[0];
    EXPECT_EQ(e().objectCount(), before);
}

// The large integers are chosen to look valid after a cut to 32 bits: 4294967301 would become 5,
// -4294967295 would become 1 and 4294967296 would become 0, all legal layers. A check made after
// narrowing would let them pass. In parent_cycle, 'z' hangs below the cycle without being part of
// it and must not add a second problem.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneFileMistakes,
    ::testing::Values(
        Mistake{"unknown_type", R"([{"id":"x","components":[{"type":"Nope"}]}])",
                "object 'x': component 'Nope': unknown component type"},
        Mistake{"unknown_field", R"([{"id":"x","components":[{"type":"FileHolder","nope":1}]}])",
                "object 'x': component 'FileHolder': field 'nope': unknown field"},
        Mistake{"wrong_kind_int", R"([{"id":"x","components":[{"type":"FileHolder","count":1.5}]}])",
                "field 'count': expected a 32-bit integer, got 1.5"},
        Mistake{"int_out_of_range", R"([{"id":"x","components":[{"type":"FileHolder","count":3000000000}]}])",
                "field 'count': expected a 32-bit integer"},
        Mistake{"wrong_kind_bool", R"([{"id":"x","components":[{"type":"FileHolder","flag":"yes"}]}])",
                "field 'flag': expected true or false, got a string"},
        Mistake{"bad_enum", R"([{"id":"x","components":[{"type":"FileHolder","mood":"Angry"}]}])",
                "field 'mood': unknown value \"Angry\" (one of: Calm, Busy)"},
        Mistake{"bad_vector", R"([{"id":"x","components":[{"type":"FileHolder","where":[1,2]}]}])",
                "field 'where': expected a list of 3 numbers"},
        Mistake{"dangling_ref", R"([{"id":"x","components":[{"type":"FileHolder","other":"#ghost"}]}])",
                "field 'other': \"#ghost\" refers to no object"},
        Mistake{"ref_wrong_component", R"([{"id":"x","components":[{"type":"FileHolder","peer":"#y"}]},{"id":"y"}])",
                "field 'peer': \"#y\": object 'y' has no FileHolder component"},
        Mistake{"ref_wrong_type", R"([{"id":"x","components":[{"type":"FileHolder","peer":"#y:FileOther"}]},
                                        {"id":"y","components":[{"type":"FileOther"}]}])",
                "field 'peer': \"#y:FileOther\": a FileOther is not a FileHolder"},
        Mistake{"list_item", R"([{"id":"x","components":[{"type":"FileHolder","many":["#x","#ghost"]}]}])",
                "field 'many[1]': \"#ghost\" refers to no object"},
        Mistake{"record_field", R"([{"id":"x","components":[{"type":"FileHolder","units":[{"id":"u","size":"big"}]}]}])",
                "field 'units[0].size': expected a 32-bit integer"},
        Mistake{"unknown_method",
                R"([{"id":"x","components":[{"type":"FileHolder","onGo":[{"target":"#x:FileHolder","method":"jump"}]}]}])",
                "field 'onGo[0]': FileHolder has no bound method \"jump\""},
        Mistake{"call_wrong_arg",
                R"([{"id":"x","components":[{"type":"FileHolder","onGo":[{"target":"#x:FileHolder","method":"say","arg":3}]}]}])",
                "FileHolder.say takes a string, got an integer"},
        Mistake{"unknown_asset", R"([{"id":"x","components":[{"type":"FileHolder","clip":"NoSuchClip"}]}])",
                "field 'clip': unknown audio clip \"NoSuchClip\""},
        Mistake{"static_field", R"([{"id":"x","components":[{"type":"FileHolder","shared":3}]}])",
                "field 'shared': a static field cannot be set from a scene"},
        Mistake{"duplicate_id", R"([{"id":"x"},{"id":"x"}])", "object 'x': the id is used twice"},
        Mistake{"missing_parent", R"([{"id":"x","parent":"nobody"}])", "object 'x': \"parent\": there is no object 'nobody'"},
        Mistake{"parent_cycle", R"([{"id":"x","parent":"y"},{"id":"y","parent":"x"},{"id":"z","parent":"x"}])",
                "\"parent\" makes a cycle"},
        Mistake{"unknown_object_key", R"([{"id":"x","colour":"red"}])", "object 'x': unknown key \"colour\""},
        Mistake{"transform_component", R"([{"id":"x","components":[{"type":"Transform"}]}])", "every object has a Transform"},
        // A field that holds an object names the object, never one of its components.
        Mistake{"object_field_given_component",
                R"([{"id":"x","components":[{"type":"FileHolder","other":"#y:FileOther"}]},
                    {"id":"y","components":[{"type":"FileOther"}]}])",
                "component 'FileHolder': field 'other': \"#y:FileOther\": a FileOther is not a GameObject (write \"#y\" "
                "for the object)"},
        Mistake{"object_field_given_transform", R"([{"id":"x","components":[{"type":"FileHolder","other":"#x:Transform"}]}])",
                "field 'other': \"#x:Transform\": a Transform is not a GameObject"},
        Mistake{"object_list_given_component",
                R"([{"id":"x","components":[{"type":"FileHolder","many":["#x","#x:FileHolder"]}]}])",
                "field 'many[1]': \"#x:FileHolder\": a FileHolder is not a GameObject"},
        Mistake{"record_object_given_component",
                R"([{"id":"x","components":[{"type":"FileHolder","units":[{"id":"u","at":"#x:FileHolder"}]}]}])",
                "field 'units[0].at': \"#x:FileHolder\": a FileHolder is not a GameObject"},
        // Integer ranges are checked on the value as written, before any narrowing.
        Mistake{"layer_past_32_bits", R"([{"id":"x","layer":4294967301}])",
                "object 'x': \"layer\" must be an integer from 0 to 31"},
        Mistake{"layer_below_32_bits", R"([{"id":"x","layer":-4294967295}])",
                "object 'x': \"layer\" must be an integer from 0 to 31"},
        Mistake{"layer_at_2_to_the_32", R"([{"id":"x","layer":4294967296}])",
                "object 'x': \"layer\" must be an integer from 0 to 31"},
        Mistake{"int_arg_past_32_bits",
                R"([{"id":"x","components":[{"type":"FileHolder",
                    "onGo":[{"target":"#x:FileHolder","method":"setCount","arg":4294967301}]}]}])",
                "field 'onGo[0]': FileHolder.setCount takes a 32-bit integer, got 4294967301"}),
    [](const auto& info) { return std::string(info.param.name); });

// An object may have up to kMaxParents objects above it. A deeper branch is one problem, at
// the object where it passes the limit (what hangs below it is not reported again), and a
// long chain that ends in a cycle is only the cycle's problem.
TEST_F(SceneFileTest, AHierarchyMayBeUpToTheLimitDeepAndADeeperBranchIsOneProblem) {
    // o0 (under `top` when given), o1 under o0, and so on, then the objects of `more`.
    auto chain = [](std::size_t count, const std::string& top, const std::string& more) {
        std::string objects = top.empty() ? R"({"id":"o0"})" : R"({"id":"o0","parent":")" + top + "\"}";
        // Starts at 1 because o0 is already written. With an empty `top`, object o<i> has exactly
        // i objects above it: o0 has none and o3 has o0, o1 and o2.
        for (std::size_t i = 1; i < count; ++i)
            objects += R"(,{"id":"o)" + std::to_string(i) + R"(","parent":"o)" + std::to_string(i - 1) + "\"}";
        // `more` is pasted directly after the last object, so it has to bring its own leading
        // comma.
        return R"({"format":1,"objects":[)" + objects + more + "]}";
    };
    const std::size_t before = e().objectCount();
    // The last of these objects is o<kMaxParents>, with exactly kMaxParents above it, which is the
    // deepest place allowed.
    EXPECT_EQ(loadText(chain(kMaxParents + 1, "", ""), "deep.json"), std::vector<std::string>{});
    EXPECT_EQ(e().objectCount(), before + kMaxParents + 1);

    const std::string tooDeep = "\"parent\" puts more than " + std::to_string(kMaxParents) + " objects above it";
    // A child of this object has kMaxParents above it and is still allowed; a grandchild has one
    // too many.
    const std::string fork = std::to_string(kMaxParents - 1);
    // The chain passes the limit at o<kMaxParents + 1>, and the object below that one stays
    // unreported. The side branch is judged separately: 'b' just fits and 'c' does not, so there
    // are two problems, one for each branch.
    EXPECT_EQ(
        loadText(chain(kMaxParents + 3, "", R"(,{"id":"b","parent":"o)" + fork + R"("},{"id":"c","parent":"b"})"), "deep.json"),
        (std::vector<std::string>{"deep.json: object 'o" + std::to_string(kMaxParents + 1) + "': " + tooDeep,
                                  "deep.json: object 'c': " + tooDeep}));

    // The substr drops the chain's own opening text, so its objects continue the list begun here
    // and its closing brackets end the file. All 1000 objects hang below 'x', which is in a cycle
    // with 'y', yet only 'x' is reported.
    EXPECT_EQ(loadText(R"({"format":1,"objects":[{"id":"x","parent":"y"},{"id":"y","parent":"x"},)" +
                           chain(1000, "x", "").substr(std::string(R"({"format":1,"objects":[)").size()),
                       "cycle.json"),
              std::vector<std::string>{"cycle.json: object 'x': \"parent\" makes a cycle"});
}

// Beyond the scene file, a field's description reads and writes it for the scenario
// runner: vectors and colours as numbers, references by object, assets by name.
TEST_F(SceneFileTest, FieldDescriptionsReadAndWriteNumbersReferencesAndAssets) {
    auto problems = loadText(R"({"format":1,"name":"t","objects":[
        {"id":"a","name":"A","components":[{"type":"FileHolder","where":[1,2,3],"tint":[0.5,0.5,0.5],"other":"#b"}]},
        {"id":"b","name":"B","components":[{"type":"FileHolder"}]},
        {"id":"c","name":"C","components":[{"type":"FileOther"}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    const TypeInfo& type = *Registry::global().find("FileHolder");
    auto* h = e().findByPath("/A")->getComponent<Holder>();
    // The field functions take an untyped pointer. A void pointer must be turned back into the
    // type it was made from, and a base can lie at another address than the derived object, so the
    // cast to Component comes first.
    void* self = static_cast<Component*>(h);
    GameObject* b = e().findByPath("/B");
    GameObject* c = e().findByPath("/C");

    const FieldInfo& where = *type.findField("where");
    EXPECT_EQ(where.components, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(where.numbers(self), (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(where.setNumbers(self, {4, 5, 6}));
    EXPECT_EQ(h->where, (Vector3{4, 5, 6}));
    EXPECT_FALSE(where.setNumbers(self, {1, 2})) << "a vector takes all of its numbers";
    const FieldInfo& tint = *type.findField("tint");
    EXPECT_EQ(tint.components, (std::vector<std::string>{"r", "g", "b", "a"}));
    EXPECT_EQ(tint.numbers(self), (std::vector<double>{0.5, 0.5, 0.5, 1}));
    // An accessor that a kind of field does not offer tests false, so a caller must check it
    // before calling. The same holds for setObject on lists.
    EXPECT_FALSE(type.findField("count")->numbers) << "plain numbers read as text";

    // A field of objects takes a component's object; a field of components takes an
    // object's component of its kind, and nothing of another kind.
    const FieldInfo& other = *type.findField("other");
    const FieldInfo& peer = *type.findField("peer");
    EXPECT_TRUE(other.setObject(self, c->getComponent<Other>()));
    EXPECT_EQ(h->other.get(), c);
    // A whole object is offered here, and the field picks that object's Holder. Object C has only
    // an Other, so the same call with it is refused below.
    EXPECT_TRUE(peer.setObject(self, b));
    EXPECT_EQ(h->peer.get(), b->getComponent<Holder>());
    EXPECT_FALSE(peer.setObject(self, c));
    EXPECT_EQ(h->peer.get(), b->getComponent<Holder>()) << "a refused object changes nothing";
    EXPECT_FALSE(type.findField("many")->setObject) << "lists are not set whole";

    // A reference set once still counts as held after its object is gone.
    EXPECT_TRUE(peer.holdsReference(self, std::nullopt));
    e().destroy(*b);
    // A frame is run before looking, so the test does not depend on what the reference gives
    // between destroy and the end of that frame.
    frames(1);
    // A null object alone does not tell a reference whose object is gone from one that was never
    // set; holdsReference does. Only setting the field to null makes it unheld again.
    EXPECT_EQ(peer.objectAt(self, std::nullopt), nullptr);
    EXPECT_TRUE(peer.holdsReference(self, std::nullopt));
    EXPECT_TRUE(peer.setObject(self, nullptr));
    EXPECT_FALSE(peer.holdsReference(self, std::nullopt));

    const FieldInfo& clip = *type.findField("clip");
    EXPECT_EQ(clip.assetName(self), "");
    // The clip is made here and assigned directly, without the engine's assets, so the name read
    // back has to come from the clip itself.
    auto horn = std::make_shared<AudioClip>();
    horn->name = "Horn";
    h->clip = horn;
    EXPECT_EQ(clip.assetName(self), "Horn");
}

TEST_F(SceneFileTest, AnEventsOwnValueReachesOnlyCallsTakingThatKind) {
    loadText(R"({"format":1,"objects":[{"id":"x","name":"X","components":[{"type":"FileHolder","label":"keep",
        "onGo":[{"target":"#x:FileHolder","method":"setSpeed"},{"target":"#x:FileHolder","method":"say"},
                {"target":"#x:FileHolder","method":"setSpeed","arg":9}]}]}]})");
    auto* h = e().findByPath("/X")->getComponent<Holder>();
    // Calls run in list order. The first sets the speed to 0.25, the event's own value, and the
    // last sets it to its fixed 9, so 9 remains. The float does not reach `say`, which takes a
    // string.
    h->onGo.invoke(Arg{0.25f});
    EXPECT_FLOAT_EQ(h->speed, 9.0f);  // the fixed argument of the last call wins over the dynamic one
    EXPECT_EQ(h->said, "");
    // While the fixed call is there it hides what the first call did. With it removed, the speed
    // shows that the event's value arrives.
    h->onGo.calls.pop_back();
    h->onGo.invoke(Arg{0.25f});
    EXPECT_FLOAT_EQ(h->speed, 0.25f);
}

// Each level runs ping and then fire, and fire invokes the list again. Since ping comes first,
// every level counts itself before going deeper, so the count equals the number of levels allowed,
// 32.
TEST_F(SceneFileTest, ALoopOfBoundCallsIsCutOffWithOneError) {
    loadText(R"({"format":1,"objects":[{"id":"x","name":"X","components":[{"type":"FileHolder",
        "onGo":[{"target":"#x:FileHolder","method":"ping"},{"target":"#x:FileHolder","method":"fire"}]}]}]})");
    auto* h = e().findByPath("/X")->getComponent<Holder>();
    h->onGo.invoke();
    EXPECT_EQ(h->pinged, 32);
    EXPECT_TRUE(e().log().contains("nested more than 32 deep"));
}

// The nesting is counted per engine: a second engine started from inside a bound call
// allows its own loop the full depth.
TEST_F(SceneFileTest, EachEngineCountsItsOwnNestingOfBoundCalls) {
    // The outer invoke already takes one level when the inner engine starts. With a count shared
    // between engines the inner loop would reach only 31 pings; the expected 32 shows that it has
    // its own.
    loadText(R"({"format":1,"objects":[{"id":"s","name":"S","components":[{"type":"FileEngineStarter",
        "onGo":[{"target":"#s:FileEngineStarter","method":"startAnother"}]}]}]})");
    auto* starter = e().findByPath("/S")->getComponent<EngineStarter>();
    starter->onGo.invoke();
    EXPECT_EQ(starter->innerPings, 32);
}

TEST_F(SceneFileTest, BrokenJsonNamesTheLine) {
    auto problems = loadText("{\"format\":1,\n\"objects\":[\n{\"id\": }]}", "broken.json");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("broken.json:3: not valid JSON"), std::string::npos) << problems[0];
}

TEST_F(SceneFileTest, ANumberBeyondADoubleIsTheFilesJsonErrorAtItsLine) {
    struct Case {
        const char* number;
        const char* expected;
    };
    // A number of 400 digits is past the largest double, about 1.8e308, without using an exponent.
    // The string must outlive `cases`, which keeps only a pointer to its text.
    const std::string hundreds(400, '9');
    const Case cases[] = {
        {"1e400", "overflow.json:3: not valid JSON: number overflow parsing '1e400'"},
        {"-1e400", "overflow.json:3: not valid JSON: number overflow parsing '-1e400'"},
        {hundreds.c_str(), "overflow.json:3: not valid JSON: number overflow parsing '999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        std::vector<std::string> problems;
        EXPECT_NO_THROW(problems = loadText(std::string("{\"format\":1,\n\"objects\":[{\"id\":\"x\",\n\"components\":[{\"type\":"
                                                        "\"FileHolder\",\"speed\":") +
                                                c.number + "}]}]}",
                                            "overflow.json"));
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind(c.expected, 0), 0u) << problems[0];
    }
}

// The loader hands reference fields whatever object a name lands on; a field keeps it only
// if it is of the field's type, so a mistake the checker missed cannot become a bad cast.
TEST_F(SceneFileTest, AReferenceFieldNeverHoldsAnObjectOfAnotherType) {
    GameObject& g = object("g");
    auto& holder = g.addComponent<Holder>();
    auto& other = g.addComponent<Other>();
    // Takes the loader's place and hands out `offered` whatever name or type is asked for. The
    // type check can then only come from the field's own assign, which is what this test is after.
    struct Offers final : FieldAssign {
        Object* offered = nullptr;
        Object* resolve(const std::string&, const std::type_info&) override { return offered; }
        std::shared_ptr<void> asset(const std::type_info&, const std::string&) override { return nullptr; }
        EventCall call(const Json&) override { return {}; }
    } offers;
    // Any string would do, since resolve above ignores it.
    const Json name = "#g";

    struct Case {
        const char* what;
        Object* offered;
        Object* asObject;  // what a GameObject field holds afterwards
        Object* asHolder;  // what a Holder field holds afterwards
    };
    const Case cases[] = {
        {"the object", &g, &g, nullptr},
        {"its transform", &g.transform(), nullptr, nullptr},
        {"a holder", &holder, nullptr, &holder},
        {"another component", &other, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        offers.offered = c.offered;
        // Both references start out holding a valid object, so a null afterwards proves that a
        // refused offer clears the field rather than leaving the old value.
        Ref<GameObject> asObject(&g);
        FieldTraits<Ref<GameObject>>::assign(asObject, name, offers);
        EXPECT_EQ(asObject.get(), c.asObject);
        Ref<Holder> asHolder(&holder);
        FieldTraits<Ref<Holder>>::assign(asHolder, name, offers);
        EXPECT_EQ(asHolder.get(), c.asHolder);
        std::vector<Ref<GameObject>> list;
        FieldTraits<std::vector<Ref<GameObject>>>::assign(list, Json::array({name, name}), offers);
        // A refused item keeps its place in the list as a null reference, so the positions of the
        // others do not shift.
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[1].get(), c.asObject);
    }
}

// Anything but a regular file under the cap in place of a scene is refused in one line that
// says what it is, without waiting on it or reading it whole.
TEST_F(SceneFileTest, AFileThatIsNotARegularFileIsRefusedInOneLine) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("busline-scene-files-" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder.json");
    // Opening a fifo for reading normally waits for a writer, and none ever comes, so a reader
    // that opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    // The folder entry is a link and its target is a device that never ends. The check has to
    // judge the target, not the link.
    fs::create_symlink("/dev/zero", dir / "zero.json");
    {
        // The block closes the stream, so the last byte is written out before the file is read
        // below.
        std::ofstream big(dir / "big.json");
        // Seeking to the cap and writing one byte gives a size of kMaxReadBytes + 1, the smallest
        // that is too large, while the hole needs hardly any disk space on file systems with
        // sparse files.
        big.seekp(static_cast<std::streamoff>(kMaxReadBytes));  // a hole: nothing is written
        big << ' ';
    }
    struct Case {
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"folder.json", "scenes/folder.json: is a directory"},    {"fifo.json", "scenes/fifo.json: is not a regular file"},
        {"zero.json", "scenes/zero.json: is not a regular file"}, {"big.json", "scenes/big.json: is larger than 64 MiB"},
        {"none.json", "scenes/none.json: does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> problems;
        // The second argument is the name shown in problems, so the temporary folder's path does
        // not appear in the expected lines.
        auto doc = readSceneFile(dir / c.file, std::string("scenes/") + c.file, e().registry(), e().assets(), problems);
        EXPECT_EQ(doc, nullptr);
        EXPECT_EQ(problems, std::vector<std::string>{c.expected});
    }
    // Removes the link to the device, not the device, as remove_all does not follow links.
    fs::remove_all(dir);
}

TEST_F(SceneFileTest, AllMistakesOfAFileAreListedTogether) {
    auto problems = loadText(R"({"format":1,"objects":[
        {"id":"x","components":[{"type":"FileHolder","count":"one","flag":2}]},
        {"id":"y","components":[{"type":"Nope"}]}]})");
    // Two wrong fields in 'x' and the unknown type in 'y' make three: an object with an unknown
    // type does not keep the others' fields from being checked.
    EXPECT_EQ(problems.size(), 3u);
}

// The checks run one after another over the whole file: its shape, then the ids, then each
// object's own keys and component types, then the parent chains, then the components' fields
// (with their references, calls and assets). A file without a list of objects or with a bad id
// goes no further, since what comes after would only repeat the mistake.
TEST_F(SceneFileTest, ProblemsComeInTheOrderOfTheChecksAndABadShapeOrIdStopsTheRest) {
    struct Case {
        const char* what;
        const char* json;
        std::vector<std::string> expected;
    };
    // In the "ids" case the wrong "name" and "tag" go unreported because the ids stop the checks.
    // In the last case the layer of 'c' comes before the cycle at 'b', since all objects' own keys
    // are checked before any parent chain. Fields are reported in the order of their names, not as
    // written: 'clip', 'count', 'other'. The call on "#d" names GameObject because its target
    // gives no component.
    const Case cases[] = {
        {"not an object", "[]", {"bad.json: the file must hold a JSON object"}},
        {"top level",
         R"({"format":2,"name":3,"extra":1,"objects":{}})",
         {"bad.json: unknown key \"extra\"", "bad.json: \"format\" must be 1", "bad.json: \"name\" must be a string",
          "bad.json: \"objects\" must be a list"}},
        {"ids",
         R"({"format":1,"objects":[5,{"id":""},{"id":"a"},{"id":"a","name":7},{"id":"b","tag":1}]})",
         {"bad.json: object 0 needs a non-empty string \"id\"", "bad.json: object 1 needs a non-empty string \"id\"",
          "bad.json: object 'a': the id is used twice"}},
        {"objects, then parents, then fields",
         R"({"format":1,"objects":[
            {"id":"a","tag":1,"components":[{"type":"FileHolder","count":"x","other":"#ghost","clip":"Nope"},3]},
            {"id":"b","parent":"c","components":[{"type":"FileOther","enabled":1,"nope":0}]},
            {"id":"c","parent":"b","layer":40},
            {"id":"d","components":[{"type":"FileHolder","onGo":[{"target":"#d","method":"jump"},7,{"method":"ping"}],
                                     "peer":"#b"}]}]})",
         {"bad.json: object 'a': component 1 needs a string \"type\"", "bad.json: object 'a': \"tag\" must be a string",
          "bad.json: object 'c': \"layer\" must be an integer from 0 to 31", "bad.json: object 'b': \"parent\" makes a cycle",
          "bad.json: object 'a': component 'FileHolder': field 'clip': unknown audio clip \"Nope\"",
          "bad.json: object 'a': component 'FileHolder': field 'count': expected a 32-bit integer, got a string",
          "bad.json: object 'a': component 'FileHolder': field 'other': \"#ghost\" refers to no object: there is no id 'ghost'",
          "bad.json: object 'b': component 'FileOther': field 'enabled': expected true or false",
          "bad.json: object 'b': component 'FileOther': field 'nope': unknown field",
          "bad.json: object 'd': component 'FileHolder': field 'onGo[0]': GameObject has no bound method \"jump\"",
          "bad.json: object 'd': component 'FileHolder': field 'onGo[1]': a call must be an object {\"target\", \"method\", "
          "\"arg\"}",
          "bad.json: object 'd': component 'FileHolder': field 'onGo[2]': a call needs a \"target\" reference",
          "bad.json: object 'd': component 'FileHolder': field 'peer': \"#b\": object 'b' has no FileHolder component"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole lists are compared, so a missing, extra or reordered line fails the case.
        EXPECT_EQ(loadText(c.json, "bad.json"), c.expected);
    }
}

}  // namespace
