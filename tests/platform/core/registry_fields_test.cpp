#include <string>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/registry.h"

using namespace engine;

namespace {

class IndexedBase : public Behaviour {
public:
    int shared = 0;
    int baseOnly = 0;
    static void describe(TypeBuilder<IndexedBase>& t) {
        t.field("shared", &IndexedBase::shared).field("baseOnly", &IndexedBase::baseOnly);
    }
};

class IndexedDerived : public IndexedBase {
public:
    float shared2 = 0;
    int extra = 0;
    static void describe(TypeBuilder<IndexedDerived>& t) {
        // The same name as the base's: the derived type's own field is the one found.
        t.field("shared", &IndexedDerived::shared2).field("extra", &IndexedDerived::extra);
    }
};

// Fields are found by name on the type first, then on its bases, also when a field is
// added to a type after it was registered (the lookup may not answer a stale entry).
TEST(RegistryFields, AFieldIsFoundOnTheTypeBeforeItsBasesAndAfterLateAdditions) {
    Registry& r = Registry::global();
    TypeInfo& base = r.add<IndexedBase>("IndexedBase");
    TypeInfo& derived = r.add<IndexedDerived, IndexedBase>("IndexedDerived");
    ASSERT_EQ(derived.fields.size(), 2u);
    EXPECT_EQ(derived.findField("shared"), &derived.fields[0]);
    EXPECT_EQ(derived.findField("extra"), &derived.fields[1]);
    EXPECT_EQ(derived.findField("baseOnly"), &base.fields[1]);
    EXPECT_EQ(base.findField("shared"), &base.fields[0]);
    EXPECT_EQ(derived.findField("nope"), nullptr);
    EXPECT_EQ(derived.findField(""), nullptr);

    // A field added late, with room made for it: every name still lands on its own entry.
    FieldInfo late;
    late.name = "late";
    derived.fields.reserve(derived.fields.capacity() + 8);
    derived.fields.push_back(late);
    for (const char* name : {"shared", "extra", "late"}) {
        const FieldInfo* f = derived.findField(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->name, name);
        EXPECT_GE(f, derived.fields.data());
        EXPECT_LT(f, derived.fields.data() + derived.fields.size()) << name;
    }
    derived.fields.pop_back();
    derived.indexFields();
}

}  // namespace
