#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

#include "app/headless/lexer.h"
#include "app/headless/targets.h"

// The fields a scenario reads (`expect field`) and writes (`set`):
//
//   Type.field                 a registered field (or static) of the first component of Type
//   Type.field[i]              item i of a list of references or of numbers
//   Type.field.c               one component of a vector or colour (x y z, r g b a)
//   Type.field on TARGET       the same field of the Type component on that object
//
// Transform has no registered fields; its placement reads and writes as if it had: position,
// localPosition, rotation, localRotation (quaternions x y z w), eulerAngles,
// localEulerAngles, localScale and lossyScale (read only).
namespace app::headless {

struct FieldSpec {
    enum class Kind {
        Scalar,     // bool, int, float, string or enum
        Numbers,    // a vector, a colour or a list of numbers
        Reference,  // an object or component, or a list of them
        Asset,      // a clip, material, texture or sprite, by name
    };
    std::string written;  // Type.field[i].c as written
    std::string typeName, fieldName;
    const engine::TypeInfo* type = nullptr;
    const engine::FieldInfo* field = nullptr;  // null for a transform's placement
    int placement = -1;                        // which placement of a Transform, else -1
    Kind kind = Kind::Scalar;
    engine::ScalarKind scalar = engine::ScalarKind::None;
    std::vector<std::string> components;   // the named components of a vector or colour
    bool list = false;                     // a list (of numbers or references): [i] picks an item
    std::optional<std::size_t> index;      // [i]
    std::optional<std::size_t> component;  // .c
    bool isStatic = false;
    bool readOnly = false;
    std::optional<TargetSpec> on;

    // The field names one number: an int or float, one component, one item of a list of numbers.
    bool isNumber() const {
        return (kind == Kind::Scalar && (scalar == engine::ScalarKind::Int || scalar == engine::ScalarKind::Float)) ||
               (kind == Kind::Numbers && (component || index));
    }
    // The field names a whole vector or colour.
    bool isVector() const { return kind == Kind::Numbers && !component && !index; }
    // How messages name it: the field as written, and the object when `on` is given.
    std::string shown() const;
    // "a bool", "a vector (x y z)", "a reference", … for messages.
    std::string describeKind() const;
};

// Reads `Type.field…` and, when the next word is `on`, the target after it; `at` moves past
// what was read. Throws ScenarioError for a field that does not exist or a part that does
// not fit it (an index on a vector, a component of a number, `on` for a static).
FieldSpec parseField(const std::vector<Token>& tokens, std::size_t& at, std::size_t end, const engine::Registry& registry);

// The live field of the running game.
class FieldAccess {
public:
    // Finds the component the field belongs to; throws LookupFailure when there is none.
    FieldAccess(const FieldSpec& spec, const Lookup& lookup);

    std::string text() const;             // scalars: as the field shows its value
    std::vector<double> numbers() const;  // Numbers: all of them, or the one named
    double number() const;                // isNumber(): the one number
    std::string assetName() const;        // Asset: empty when none
    engine::Object* object() const;       // Reference: what it holds now (null when nothing)
    bool holdsReference() const;          // Reference: some object was set, live or gone

    // Writes; throws ScenarioError when the value does not fit.
    void setText(const Token& value) const;
    void setNumbers(const std::vector<double>& values) const;  // all of them, or the one named
    void setObject(engine::Object* o, const std::string& shown) const;

private:
    void written() const;  // tells the component its fields changed

    const FieldSpec& spec_;
    void* self_ = nullptr;  // the component as Component*; null for statics
    engine::Transform* transform_ = nullptr;
};

}  // namespace app::headless
