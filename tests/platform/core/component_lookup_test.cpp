// Looking components up by type: the answer is the first component that is a T (its own
// type or one derived from it), the same as a checked cast of each in turn, however many
// times and for however many concrete types it is asked.
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/transform.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

class Shape : public Behaviour {};
class Square : public Shape {};
class Tile final : public Square {};
class Round : public Shape {};
class Other : public Behaviour {};
class Sized {
public:
    virtual ~Sized() = default;
};
class SizedSquare : public Square, public Sized {};

// Many concrete types, more than some of them can have a place of their own.
template <int N>
class Filler : public Behaviour {};

class ComponentLookupTest : public testing_support::EngineTest {};

template <class T>
T* firstByCast(const GameObject& g) {
    for (const auto& c : g.components())
        if (auto* t = dynamic_cast<T*>(c.get()))
            return t;
    return nullptr;
}

template <class T>
std::size_t countByCast(const GameObject& g) {
    std::size_t n = 0;
    for (const auto& c : g.components()) n += dynamic_cast<T*>(c.get()) != nullptr;
    return n;
}

template <class T>
void expectSameAsCast(const GameObject& g) {
    EXPECT_EQ(g.getComponent<T>(), firstByCast<T>(g)) << typeid(T).name() << " on " << g.name;
    EXPECT_EQ(g.getComponents<T>().size(), countByCast<T>(g)) << typeid(T).name() << " on " << g.name;
}

template <class... T>
void expectAllSameAsCast(const GameObject& g) {
    (expectSameAsCast<T>(g), ...);
}

TEST_F(ComponentLookupTest, FindsTheFirstComponentOfTheTypeOrDerivedFromItAsACheckedCastWould) {
    struct Case {
        const char* name;
        void (*fill)(GameObject&);
    };
    const Case cases[] = {
        {"derived first",
         [](GameObject& g) {
             g.addComponent<Tile>();
             g.addComponent<Square>();
             g.addComponent<Shape>();
         }},
        {"base first",
         [](GameObject& g) {
             g.addComponent<Shape>();
             g.addComponent<Round>();
             g.addComponent<Tile>();
         }},
        {"none of them", [](GameObject& g) { g.addComponent<Other>(); }},
        {"two bases",
         [](GameObject& g) {
             g.addComponent<Other>();
             g.addComponent<SizedSquare>();
             g.addComponent<Round>();
         }},
    };
    // Asked twice over, so the second round answers from what the first learned.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            GameObject& g = object(c.name);
            c.fill(g);
            expectAllSameAsCast<Component, Behaviour, Transform, Shape, Square, Tile, Round, Other, Sized, SizedSquare>(g);
        }
    GameObject& g = object("exact");
    auto& square = g.addComponent<SizedSquare>();
    EXPECT_EQ(g.getComponent<Square>(), &square);
    EXPECT_EQ(g.getComponent<Sized>(), static_cast<Sized*>(&square));
    EXPECT_EQ(g.getComponent<Round>(), nullptr);
    EXPECT_EQ(g.getComponent<const Shape>(), &square);
}

TEST_F(ComponentLookupTest, ManyConcreteTypesAreAllAnsweredRightly) {
    GameObject& g = object("crowd");
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (g.addComponent<Filler<I>>(), ...);
        g.addComponent<Tile>();
        for (int round = 0; round < 3; ++round) {
            expectAllSameAsCast<Shape, Square, Tile, Round, Filler<0>, Filler<19>, Filler<23>>(g);
            EXPECT_NE(g.getComponent<Tile>(), nullptr);
            EXPECT_EQ(g.getComponent<Round>(), nullptr);
            EXPECT_EQ(g.getComponents<Behaviour>().size(), sizeof...(I) + 1);
        }
    }
    (std::make_integer_sequence<int, 80>{});
}

}  // namespace
