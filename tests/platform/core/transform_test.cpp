/*
 * Compares the world placement, point transform and world version that transforms report with
 * values worked out independently through the parents. A table of changes is applied one at a time
 * to a freshly built hierarchy of five transforms. World versions are recorded before each change,
 * and afterwards the surviving transforms are compared with the recomputation and their versions
 * with the names expected to move. Further tests cover copies, loaded scenes and repeated or
 * reversed moves. Some steps read a position on purpose before the next change, so that a stale
 * cached value would show up.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// World placement composed from the local values alone, walking up the parents on every
// call: what a transform's cached values must equal bit for bit.
struct Placement {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// Recurses to the root, whose local values are returned untouched, then composes on the way back
// down. For a parent at (1,2,3) with no rotation and scale (2,2,2), a child at local (0,0,1) comes
// out at (1,2,5).
Placement fromScratch(const Transform& t) {
    if (!t.parent())
        return {t.localPosition(), t.localRotation(), t.localScale()};
    Placement p = fromScratch(*t.parent());
    // The order of operations and the normalising at each level are part of the expected result:
    // the same maths grouped differently could round differently and fail the bitwise comparison.
    return {p.position + p.rotation * Vector3::scale(p.scale, t.localPosition()), (p.rotation * t.localRotation()).normalized(),
            Vector3::scale(p.scale, t.localScale())};
}

// Stricter than operator==: 0.0 and -0.0 count as different, and a single rounding step fails. T
// must be plain data without padding, because the raw bytes are compared.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

std::string describe(const Vector3& v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

void expectMatchesFromScratch(const Transform& t) {
    Placement want = fromScratch(t);
    const std::string& name = t.gameObject().name;
    EXPECT_TRUE(sameBits(t.position(), want.position))
        << name << " position " << describe(t.position()) << " want " << describe(want.position);
    EXPECT_TRUE(sameBits(t.rotation(), want.rotation)) << name << " rotation";
    EXPECT_TRUE(sameBits(t.lossyScale(), want.scale))
        << name << " scale " << describe(t.lossyScale()) << " want " << describe(want.scale);
    // Points go through the same cached values.
    Vector3 local{0.5f, -1.0f, 2.0f};
    // Scale comes first, then rotation, then translation. With scale (2,1,0.5) the local point
    // (0.5,-1,2) becomes (1,-1,1) before it is rotated.
    Vector3 world = want.position + want.rotation * Vector3::scale(want.scale, local);
    EXPECT_TRUE(sameBits(t.transformPoint(local), world)) << name << " transformPoint";
}

// Moves whoever it names under a dying parent while that parent is being destroyed.
class AdoptOnDestroy : public Behaviour {
public:
    // Must be set before the object is destroyed, since onDestroy dereferences it without a null
    // check.
    Transform* adopt = nullptr;
    void onDestroy() override {
        // The position read that follows makes the adopted transform work out its placement while
        // it still hangs under the dying parent.
        adopt->setParent(&transform());
        (void)adopt->position();
    }
};

class TransformCacheTest : public testing_support::EngineTest {
protected:
    // root -> mid -> leaf, and a second root `other` with a child `side`.
    void build() {
        // The pointers belong to the running engine, so after a restart they are stale until
        // build() assigns them again.
        root = &object("root").transform();
        mid = &object("mid", &root->gameObject()).transform();
        leaf = &object("leaf", &mid->gameObject()).transform();
        other = &object("other").transform();
        side = &object("side", &other->gameObject()).transform();
        root->setLocalPosition({1, 2, 3});
        root->setLocalEulerAngles({0, 30, 0});
        mid->setLocalPosition({0, 1, 4});
        mid->setLocalEulerAngles({10, 0, 20});
        // An uneven scale on a rotated transform makes the order of scaling and rotating visible
        // in the leaf's position.
        mid->setLocalScale({2, 1, 0.5f});
        leaf->setLocalPosition({3, 0, -1});
        leaf->setLocalScale({1, 3, 1});
        other->setLocalPosition({-5, 0, 2});
        other->setLocalScale({0.5f, 0.5f, 0.5f});
        side->setLocalPosition({1, 1, 1});
    }
    // After a change that destroys objects some entries are null, so callers that run after it
    // have to check each one.
    std::vector<Transform*> all() const { return {root, mid, leaf, other, side}; }

    Transform* root = nullptr;
    Transform* mid = nullptr;
    Transform* leaf = nullptr;
    Transform* other = nullptr;
    Transform* side = nullptr;
};

TEST_F(TransformCacheTest, WorldPlacementFollowsEveryKindOfChange) {
    struct Change {
        const char* name;
        std::function<void()> apply;
        std::vector<std::string> moved;        // whose world placement changes
        // Names listed here are still checked for placement but not for a version change, because
        // keeping the world placement recomputes local values and may or may not land on the same
        // bits.
        std::vector<std::string> unsure = {};  // may shift by a rounding step, or not
    };
    const std::vector<Change> changes{
        {"move the root",
         [this] {
             root->setLocalPosition({4, 0, 0});
         },
         {"root", "mid", "leaf"}},
        {"translate the root",
         [this] {
             root->translate({0, 1, 0});
         },
         {"root", "mid", "leaf"}},
        {"rotate the middle",
         [this] {
             mid->rotate({0, 45, 0});
         },
         {"mid", "leaf"}},
        {"scale the root",
         [this] {
             root->setLocalScale({2, 2, 2});
         },
         {"root", "mid", "leaf"}},
        {"world position of the middle",
         [this] {
             mid->setPosition({0, 0, 9});
         },
         {"mid", "leaf"}},
        {"world rotation of the middle",
         [this] {
             mid->setRotation(Quaternion::euler({0, 90, 0}));
         },
         {"mid", "leaf"}},
        {"local rotation of the leaf",
         [this] {
             leaf->setLocalRotation(Quaternion::euler({5, 0, 0}));
         },
         {"leaf"}},
        {"reparent keeping world placement", [this] { mid->setParent(other, true); }, {}, {"mid", "leaf"}},
        {"reparent keeping local placement", [this] { mid->setParent(other, false); }, {"mid", "leaf"}},
        {"make the middle a root", [this] { mid->setParent(nullptr, false); }, {"mid", "leaf"}},
        {"move the new parent after a reparent",
         [this] {
             leaf->setParent(side, false);
             (void)leaf->position();
             // Moves the leaf's new grandparent, so the change has to travel two levels along
             // links that did not exist when the hierarchy was built.
             other->setLocalPosition({7, 7, 7});
         },
         {"leaf", "other", "side"}},
        {"destroy a parent that adopts in its last moments",
         [this] {
             auto& adopter = mid->gameObject().addComponent<AdoptOnDestroy>();
             adopter.adopt = side;
             e().destroy(mid->gameObject());
             // The frame lets the destruction finish before the pointers to the middle and its
             // child are dropped. The adopted `side` keeps its pointer and must outlive the parent
             // that took it.
             frames(1);
             mid = nullptr;
             leaf = nullptr;
         },
         {"side"}},
        {"rewrite the same values",
         [this] {
             // Writing a value equal to the current one must leave all five versions alone, hence
             // the empty list of moved names.
             root->setLocalPosition(root->localPosition());
             mid->setLocalRotation(mid->localRotation());
             leaf->setLocalScale(leaf->localScale());
         },
         {}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // Each change starts from a new engine and hierarchy, so no entry depends on the ones
        // before it.
        restart();
        build();
        std::vector<std::pair<std::string, std::uint64_t>> before;
        // Names are stored rather than pointers because the change may destroy the object; the
        // transform is looked up again by name afterwards, which relies on the names being unique.
        for (Transform* t : all()) before.emplace_back(t->gameObject().name, t->worldVersion());
        c.apply();
        for (const auto& [name, version] : before) {
            Transform* t = nullptr;
            for (Transform* live : all())
                if (live && live->gameObject().name == name)
                    t = live;
            if (!t)
                continue;  // destroyed by the change
            expectMatchesFromScratch(*t);
            // The init-capture gives the lambda its own reference to the structured binding, which
            // C++17 does not allow to be captured directly.
            auto listed = [&, &name = name](const std::vector<std::string>& names) {
                return std::find(names.begin(), names.end(), name) != names.end();
            };
            if (!listed(c.unsure)) {
                // Checks both directions: a listed transform must have a new version and an
                // unlisted one must keep its old one. For "rotate the middle", mid and leaf must
                // change while root, other and side must not.
                EXPECT_EQ(t->worldVersion() != version, listed(c.moved)) << name;
            }
        }
    }
}

TEST_F(TransformCacheTest, CopiesAndLoadedScenesComposeLikeTheOriginals) {
    build();
    (void)leaf->position();
    // The leaf's position was read just before, so the source may hold cached values when it is
    // copied. The copy sits under a different parent and must not report the source's placement.
    GameObject& copy = e().instantiate(mid->gameObject(), other);
    Transform* copiedLeaf = copy.transform().child(0);
    ASSERT_NE(copiedLeaf, nullptr);
    for (Transform* t : {&copy.transform(), copiedLeaf}) expectMatchesFromScratch(*t);
    // Turning the new parent shows that the copies follow it and not the original's parents.
    other->setLocalEulerAngles({0, 0, 90});
    for (Transform* t : {&copy.transform(), copiedLeaf}) expectMatchesFromScratch(*t);

    // An empty result means the scene loaded without problems. B lies one unit from A in local
    // terms, and A's scale of 2 puts it two units away in the world.
    ASSERT_TRUE(loadText(R"({"format":1,"name":"s","objects":[
        {"id":"a","name":"A","position":[1,0,0],"rotation":[0,90,0],"scale":[2,2,2]},
        {"id":"b","name":"B","parent":"a","position":[0,0,1]}]})")
                    .empty());
    GameObject* b = e().findByPath("/A/B");
    ASSERT_NE(b, nullptr);
    expectMatchesFromScratch(b->transform());
    b->transform().parent()->setLocalPosition({0, 3, 0});
    expectMatchesFromScratch(b->transform());
}

TEST_F(TransformCacheTest, WorldVersionTellsStillFromMoved) {
    build();
    std::uint64_t leafSeen = leaf->worldVersion(), sideSeen = side->worldVersion();
    EXPECT_GE(leafSeen, 1u);
    EXPECT_EQ(leaf->worldVersion(), leafSeen) << "reading again is not a change";
    root->setLocalPosition({9, 9, 9});
    // Two moves with no read in between: the version only has to rise, and by how much is left
    // open.
    root->setLocalPosition({8, 8, 8});
    std::uint64_t afterTwoMoves = leaf->worldVersion();
    EXPECT_GT(afterTwoMoves, leafSeen);
    EXPECT_EQ(side->worldVersion(), sideSeen) << "a transform in another branch stays put";
    // These are the values build() set, so the placement returns to its start while the version
    // must still go up. A version therefore cannot be used to recognise an earlier placement.
    root->setLocalPosition({1, 2, 3});
    root->setLocalEulerAngles({0, 30, 0});
    EXPECT_GT(leaf->worldVersion(), afterTwoMoves) << "moving back is a move too";
}

}  // namespace
