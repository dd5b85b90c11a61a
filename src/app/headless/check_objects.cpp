// The checks of objects: whether they are there and active, where they are and how they
// move, and what their UI and renderers show. First the helpers the entries share, then
// the entries: there and active (active, inactive, destroyed); the UI (text, color,
// interactable, not-interactable, value, sprite, material); placement and motion
// (position, euler, scale, velocity, heading, speed, distance).
#include <cmath>

#include <fmt/format.h>

#include "platform/components/renderer.h"
#include "platform/components/rigidbody.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

#include "app/headless/check_table.h"
#include "app/headless/numbers.h"

namespace app::headless {

namespace {

// The alpha number is always printed, so a check that left out A still sees the object's actual
// alpha when it fails.
std::string colorText(const engine::Color& c) {
    return fmt::format("{} {} {} {}", num(c.r), num(c.g), num(c.b), num(c.a));
}

// An object whose own flag is on but which is inactive in the hierarchy can only be off through a
// parent, hence the longer wording. The `destroyed` messages append this to the object's name.
std::string stateText(const engine::GameObject& g) {
    return g.activeInHierarchy() ? "active" : g.activeSelf() ? "inactive (an ancestor is inactive)" : "inactive";
}

// Where the object's nose points seen from above, in degrees from +z towards +x: 0 to 360.
double headingOf(const engine::Transform& t) {
    engine::Vector3 f = t.forward();
    // A nose pointing straight up or down has no direction on the ground. Without this test,
    // rounding noise in x and z would decide the angle, so such an object reads as 0.
    if (std::fabs(f.x) < 1e-9f && std::fabs(f.z) < 1e-9f)
        return 0;
    // x goes first and z second, the reverse of the usual atan2(y, x), so +z gives 0 and +x gives
    // 90. atan2 yields -180 to 180 and `wrapped` lifts the negative half: facing -x gives -90,
    // which becomes 270.
    return wrapped(std::atan2(static_cast<double>(f.x), static_cast<double>(f.z)) * 180.0 / engine::kPi);
}

// `WORD TARGET`.
void targetOnly(CheckReader& r, Check& c) {
    c.target = r.target();
}

// Shared by `active` and `inactive`, which differ in `wantActive` alone. The verdict uses the
// state in the hierarchy, so `inactive` also holds for an object whose own flag is on under an
// inactive ancestor; the object's own flag affects just the message.
void activeState(const Check& c, CheckContext& g, Outcome& o, bool wantActive) {
    Resolved r = g.lookup.resolve(c.target);
    bool active = r.object->activeInHierarchy();
    o.got = active ? "active" : (r.object->activeSelf() ? "inactive (an ancestor is inactive)" : "inactive");
    o.holds = active == wantActive;
}

// Shared by `interactable` and `not-interactable`. A target with neither kind of component throws
// instead of counting as not interactable, so `not-interactable` cannot pass because the wrong
// object was named.
void interactableState(const Check& c, CheckContext& g, Outcome& o, bool want) {
    Resolved r = g.lookup.resolve(c.target);
    bool is = false;
    // A control needs its own flag on and the canvas groups to allow input. A CanvasGroup target
    // is judged by its own flag alone, and is tried second, so where both kinds are found the
    // control answers.
    if (auto* s = Lookup::componentOf<engine::Selectable>(r))
        is = s->interactable && engine::groupsAllowInput(*r.object);
    else if (auto* cg = Lookup::componentOf<engine::CanvasGroup>(r))
        is = cg->interactable;
    else
        throw wrongKind(c, r, "Button, Slider, Scrollbar, InputField or CanvasGroup");
    o.got = is ? "interactable" : "not interactable";
    o.holds = is == want;
}

// `position`, `euler`, `scale`, `velocity`: a whole vector, or one component and a comparison.
void vectorOf(CheckReader& r, Check& c) {
    // The entry's word goes into the error text, so `c.kind` must be set before this runs;
    // `parseCheck` does that ahead of calling the entry's parser.
    const std::string w(c.kind->word);
    c.target = r.target();
    measure(r, c, kXyz, true,
            fmt::format("{} of {} is a vector (x y z)", w == "euler" ? "a rotation" : "a " + w, c.target.written),
            "x, y or z and a comparison for one of them");
}

std::string describeVector(const Check& c) {
    // `measure` fills either `component` with `compare`, or `vector`. Reading the other one would
    // show values that were never parsed, so the message branches on the same field as
    // `compareNumbers`.
    if (c.component)
        return fmt::format("{} {} {} on {}", c.kind->word, kXyz[*c.component], c.compare.text(), c.target.written);
    return fmt::format("{} {} on {}", c.kind->word, c.vector.text(), c.target.written);
}

// `read` picks the Transform getter, so position, rotation and scale share one evaluation. With
// `angular` set, differences are taken the short way round: 359 against a wanted 1 is 2 apart, not
// 358.
void placement(const Check& c, CheckContext& g, Outcome& o, engine::Vector3 (engine::Transform::*read)() const,
               bool angular = false) {
    const engine::Transform& t = g.lookup.resolve(c.target).object->transform();
    engine::Vector3 v = (t.*read)();
    compareNumbers(c, {v.x, v.y, v.z}, o, angular);
}

// For the checks of motion: a target without a Rigidbody throws here, so a missing body is never
// mistaken for one standing still at speed 0.
engine::Rigidbody& bodyOf(const Check& c, CheckContext& g) {
    Resolved r = g.lookup.resolve(c.target);
    auto* body = Lookup::componentOf<engine::Rigidbody>(r);
    if (!body)
        throw wrongKind(c, r, "Rigidbody");
    return *body;
}

// `destroyed`: what is still there under the target's name, if anything. A reference field
// tells a destroyed object from one never set; by path, tag or type the object is gone when
// nothing, active or not, answers to the name.
std::optional<std::string> stillThere(const Check& c, engine::Engine& e, const Lookup& lookup) {
    // Absence is the passing answer here, so each kind of target is searched with calls that can
    // come back empty. An empty optional means destroyed; a string says what was found, or why the
    // target does not count as destroyed. Misuse of the check throws instead.
    const TargetSpec& t = c.target;
    switch (t.kind) {
        case TargetSpec::Kind::Path:
            if (engine::GameObject* g = e.findByPath(t.name))
                return fmt::format("{} {}", g->path(), stateText(*g));
            return std::nullopt;
        case TargetSpec::Kind::Tag: {
            engine::GameObject* found = nullptr;
            // The callback's answer turns false as soon as a match is held in `found`; one object
            // with the tag is enough to fail the check.
            e.forEachObject([&](engine::GameObject& g) {
                if (g.tag == t.name)
                    found = &g;
                return !found;
            });
            if (found)
                return fmt::format("{} {}", found->path(), stateText(*found));
            return std::nullopt;
        }
        case TargetSpec::Kind::Type: {
            const engine::TypeInfo& type = lookup.type(t.name);
            // A type that is not a component could never be found on an object. Returning nothing
            // for it would make `destroyed` hold for a mistaken name, so it is an error in the
            // scenario.
            if (!type.isComponent)
                throw ScenarioError(fmt::format("{} is not a component type", t.name));
            if (engine::Component* comp = lookup.first(type))
                return fmt::format("a {} on {} {}", t.name, comp->gameObject().path(), stateText(comp->gameObject()));
            return std::nullopt;
        }
        case TargetSpec::Kind::Field: {
            const engine::TypeInfo& type = lookup.type(t.name);
            const engine::FieldInfo* f = type.findField(t.member);
            if (!f->objectAt)
                throw ScenarioError(fmt::format("{} does not hold an object", t.written));
            // A static field has no owner, so `self` stays null for it. For an instance field it
            // becomes the first component of the type.
            const void* self = nullptr;
            if (!f->isStatic) {
                engine::Component* owner = lookup.first(type);
                // With no owner there is no field to read. This is a lookup failure, not a pass:
                // the owner's absence says nothing about the object its field pointed to.
                if (!owner)
                    throw LookupFailure(fmt::format("no {} component exists, so {} holds nothing", t.name, t.written));
                self = static_cast<const void*>(owner);
            }
            if (engine::GameObject* g = objectOf(f->objectAt(self, t.index)))
                return fmt::format("{} {}", g->path(), stateText(*g));
            // No object came back, which fits both a reference whose object is gone and one never
            // set. `holdsReference` separates them: if it is missing or answers false, the
            // returned text makes the check fail, and otherwise the object counts as destroyed.
            if (!f->holdsReference || !f->holdsReference(self, t.index))
                return fmt::format("{} never held an object", t.written);
            return std::nullopt;
        }
        // `CheckReader::target` does not accept bound calls, so a parsed check should not get
        // here; the case leads to the throw below the switch.
        case TargetSpec::Kind::Call:
            break;
    }
    throw ScenarioError(fmt::format("{} is a bound call; only press and try press take one", t.written));
}

}  // namespace

// ---------------------------------------------------------------- there and active

const CheckKind kActiveCheck{
    "active",
    "active TARGET",
    targetOnly,
    [](const Check& c) { return fmt::format("{} active", c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) { activeState(c, g, o, true); },
};

const CheckKind kInactiveCheck{
    "inactive",
    "inactive TARGET",
    targetOnly,
    [](const Check& c) { return fmt::format("{} inactive", c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) { activeState(c, g, o, false); },
};

const CheckKind kDestroyedCheck{
    "destroyed",
    "destroyed TARGET",
    targetOnly,
    [](const Check& c) { return fmt::format("{} destroyed", c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        // The optional carries verdict and message together: empty means the check holds, and any
        // text is both the reason it fails and what is shown as found.
        std::optional<std::string> there = stillThere(c, g.engine, g.lookup);
        o.holds = !there;
        o.got = there ? *there : "destroyed";
    },
};

// ---------------------------------------------------------------- the UI

const CheckKind kTextCheck{
    "text",
    "text TARGET \"TEXT\"",
    [](CheckReader& r, Check& c) {
        c.target = r.target();
        // The word is taken as it stands, quoted or not, so `none` here means the literal text
        // "none", unlike in `sprite` and `material`.
        c.text = r.next().text;
    },
    [](const Check& c) { return fmt::format("text {} on {}", inQuotes(c.text), c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        Resolved r = g.lookup.resolve(c.target);
        std::string text;
        // The order settles which text counts. A target that resolved to an InputField gives the
        // field's text even if a Text is on the same object; otherwise a Text comes before an
        // InputField, and a Text among the children, such as a button's label, is the last resort.
        if (auto* field = dynamic_cast<engine::InputField*>(r.component))
            text = field->text();
        else if (auto* t = Lookup::componentOf<engine::Text>(r))
            text = t->text;
        else if (auto* f = Lookup::componentOf<engine::InputField>(r))
            text = f->text();
        else if (auto* child = r.object->getComponentInChildren<engine::Text>(true))
            text = child->text;
        else
            throw wrongKind(c, r, "Text or InputField");
        o.got = inQuotes(text);
        // The whole string must match exactly, including case, spaces and line breaks.
        o.holds = text == c.text;
    },
};

const CheckKind kColorCheck{
    "color",
    "color TARGET R G B A",
    [](CheckReader& r, Check& c) {
        c.target = r.target();
        c.color.r = static_cast<float>(readNumber(r.next(), "R"));
        c.color.g = static_cast<float>(readNumber(r.next(), "G"));
        c.color.b = static_cast<float>(readNumber(r.next(), "B"));
        // A is optional, and the word after B may already be `within`, which must not be read as a
        // number. `color T 1 0 0 within 0.1` gives A = 1 and a tolerance of 0.1.
        c.color.a = r.more() && !r.nextIs("within") ? static_cast<float>(readNumber(r.next(), "A")) : 1.0f;
        // The wanted numbers pass through float before being stored as doubles, just like the
        // component's own. A wanted 0.1 thus becomes the same 0.10000000149 that a float field
        // holding 0.1 turns into, and the two differ by exactly 0.
        c.vector.values = {c.color.r, c.color.g, c.color.b, c.color.a};
        tolerance(r, c.vector.tolerance, c.vector.tolerant);
    },
    [](const Check& c) { return fmt::format("color {} on {}", c.vector.text(), c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        Resolved r = g.lookup.resolve(c.target);
        engine::Color got;
        // The component the target resolved to is tried first, so naming the Text of an object
        // that also has an Image reads the Text. If it is none of these kinds, the object is
        // searched for an Image, then a Text, then a Renderer.
        if (auto* img = dynamic_cast<engine::Image*>(r.component))
            got = img->color;
        else if (auto* txt = dynamic_cast<engine::Text*>(r.component))
            got = txt->color;
        else if (auto* ren = dynamic_cast<engine::Renderer*>(r.component))
            got = ren->color;
        else if (auto* i2 = r.object->getComponent<engine::Image>())
            got = i2->color;
        else if (auto* t2 = r.object->getComponent<engine::Text>())
            got = t2->color;
        else if (auto* r2 = r.object->getComponent<engine::Renderer>())
            got = r2->color;
        else
            throw wrongKind(c, r, "Image, Text or Renderer");
        o.got = colorText(got);
        o.holds = c.vector.holds({got.r, got.g, got.b, got.a});
    },
};

const CheckKind kInteractableCheck{
    "interactable",
    "interactable TARGET",
    targetOnly,
    [](const Check& c) { return fmt::format("{} interactable", c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) { interactableState(c, g, o, true); },
};

const CheckKind kNotInteractableCheck{
    "not-interactable",
    "not-interactable TARGET",
    targetOnly,
    [](const Check& c) { return fmt::format("{} not interactable", c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) { interactableState(c, g, o, false); },
};

const CheckKind kValueCheck{
    "value",
    "value TARGET X",
    [](CheckReader& r, Check& c) {
        c.target = r.target();
        c.compare = comparison(r, "the value");
        c.numeric = true;
    },
    [](const Check& c) { return fmt::format("value {} on {}", c.compare.text(), c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        Resolved r = g.lookup.resolve(c.target);
        double v = 0;
        // Image comes last because a slider or scrollbar can sit on an object that also has an
        // Image; tried first, it would report the fill amount instead of the control's value.
        if (auto* s = Lookup::componentOf<engine::Slider>(r))
            v = s->value();
        else if (auto* b = Lookup::componentOf<engine::Scrollbar>(r))
            v = b->value();
        else if (auto* i = Lookup::componentOf<engine::Image>(r))
            v = i->fillAmount();
        else
            throw wrongKind(c, r, "Slider, Scrollbar or Image");
        o.got = num(v);
        o.holds = c.compare.holds(v);
    },
};

const CheckKind kSpriteCheck{
    "sprite",
    "sprite TARGET NAME",
    [](CheckReader& r, Check& c) {
        c.target = r.target();
        c.text = nameWord(r);
    },
    [](const Check& c) { return fmt::format("sprite {} on {}", nameOrNone(c.text), c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        Resolved r = g.lookup.resolve(c.target);
        auto* image = Lookup::componentOf<engine::Image>(r);
        if (!image)
            throw wrongKind(c, r, "Image");
        // A missing sprite becomes an empty name, which is also what `nameWord` makes of an
        // unquoted `none`. So `sprite T none` holds for an image without a sprite, by plain string
        // equality.
        std::string name = image->sprite ? image->sprite->name : std::string();
        o.got = nameOrNone(name);
        o.holds = name == c.text;
    },
};

const CheckKind kMaterialCheck{
    "material",
    "material TARGET name NAME, color R G B [A] or texture NAME",
    [](CheckReader& r, Check& c) {
        c.target = r.target();
        const Token& part = r.next();
        // A quoted word becomes an empty part, which matches none of the three names below and
        // ends in the error. The message still shows the word as written, from `raw`.
        c.part = part.quoted ? std::string() : part.text;
        if (c.part == "name" || c.part == "texture")
            c.text = nameWord(r);
        else if (c.part == "color")
            measure(r, c, kRgba, true, "a material's colour is 4 numbers (r g b a)",
                    "r, g, b or a and a comparison for one of them");
        else
            throw ScenarioError(fmt::format("expect material TARGET takes name, color or texture, got {}", part.raw));
    },
    [](const Check& c) {
        const std::string& t = c.target.written;
        if (c.part == "color")
            return c.component ? fmt::format("material color {} {} on {}", kRgba[*c.component], c.compare.text(), t)
                               : fmt::format("material color {} on {}", c.vector.text(), t);
        return fmt::format("material {}{} on {}", c.part == "texture" ? "texture " : "", nameOrNone(c.text), t);
    },
    [](const Check& c, CheckContext& g, Outcome& o) {
        Resolved r = g.lookup.resolve(c.target);
        auto* renderer = Lookup::componentOf<engine::Renderer>(r);
        if (!renderer)
            throw wrongKind(c, r, "Renderer");
        const engine::Material* m = renderer->drawnMaterial();
        if (c.part == "name") {
            // The renderer's own copy of a material goes by the material's name.
            std::string name = m ? m->name : std::string();
            o.got = m ? inQuotes(name) : "no material";
            // Wanting "Red" accepts both "Red" and "Red (Instance)". The suffix is not tried for
            // an empty name, so `none` cannot match a material called just " (Instance)". With no
            // material both names are empty and `none` holds.
            o.holds = name == c.text || (!c.text.empty() && name == c.text + " (Instance)");
        } else if (c.part == "texture") {
            // No material and a material without a texture both give an empty name, so `texture
            // none` holds for either; `got` tells the two apart.
            std::string name = m && m->mainTexture ? m->mainTexture->name : std::string();
            o.got = !m ? "no material" : nameOrNone(name);
            o.holds = name == c.text;
        } else if (!m) {
            // There are no numbers to compare without a material, so `holds` keeps the value the
            // Outcome came with.
            o.got = "no material";
        } else {
            compareNumbers(c, {m->color.r, m->color.g, m->color.b, m->color.a}, o);
        }
    },
};

// ---------------------------------------------------------------- placement and motion

const CheckKind kPositionCheck{
    "position",
    "position TARGET X Y Z [within D]",
    vectorOf,
    describeVector,
    [](const Check& c, CheckContext& g, Outcome& o) { placement(c, g, o, &engine::Transform::position); },
};

// The angles are compared as angles, each axis on its own: 270 on one axis equals a wanted -90.
// Two different triples that describe the same rotation are not recognised as equal.
const CheckKind kEulerCheck{
    "euler",
    "euler TARGET X Y Z [within D]",
    vectorOf,
    describeVector,
    [](const Check& c, CheckContext& g, Outcome& o) { placement(c, g, o, &engine::Transform::eulerAngles, true); },
};

// This reads the local scale, so scaling applied by a parent does not show up here.
const CheckKind kScaleCheck{
    "scale",
    "scale TARGET X Y Z [within D]",
    vectorOf,
    describeVector,
    [](const Check& c, CheckContext& g, Outcome& o) { placement(c, g, o, &engine::Transform::localScale); },
};

const CheckKind kVelocityCheck{
    "velocity",
    "velocity TARGET X Y Z [within D]",
    vectorOf,
    describeVector,
    [](const Check& c, CheckContext& g, Outcome& o) {
        engine::Vector3 v = bodyOf(c, g).velocity;
        compareNumbers(c, {v.x, v.y, v.z}, o);
    },
};

const CheckKind kHeadingCheck{
    "heading",
    "heading TARGET DEGREES",
    [](CheckReader& r, Check& c) {
        c.target = r.target();
        c.compare = comparison(r, "the heading");
        c.numeric = true;
    },
    [](const Check& c) { return fmt::format("heading {} on {}", c.compare.text(), c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        double h = headingOf(g.lookup.resolve(c.target).object->transform());
        o.got = num(h);
        // The `true` affects equality alone: `heading T 0 within 5` holds at 357. Orderings and
        // `between` work on the plain 0 to 360 number, so `> 350` does not hold at 10.
        o.holds = c.compare.holds(h, true);
    },
};

const CheckKind kSpeedCheck{
    "speed",
    "speed TARGET km/h|m/s VALUE",
    [](CheckReader& r, Check& c) {
        c.target = r.target();
        const Token& unit = r.next();
        // The unit is compulsory and comes before the number. `speed T 30` stops here with a
        // message naming the two units, instead of assuming one of them.
        if (unit.quoted || (unit.text != "km/h" && unit.text != "m/s"))
            throw ScenarioError(fmt::format("expect speed TARGET takes its unit first, km/h or m/s, got {}", unit.raw));
        c.part = unit.text;
        c.compare = comparison(r, "the speed");
        c.numeric = true;
    },
    [](const Check& c) { return fmt::format("speed {} {} on {}", c.compare.text(), c.part, c.target.written); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        engine::Vector3 v = bodyOf(c, g).velocity;
        // The magnitude drops the direction, so reversing counts as positive speed. Velocity is
        // taken as metres per second: 10 m/s compares as 36 for km/h and as 10 for m/s.
        double speed = static_cast<double>(v.magnitude()) * (c.part == "km/h" ? 3.6 : 1.0);
        o.got = fmt::format("{} {}", num(speed), c.part);
        o.holds = c.compare.holds(speed);
    },
};

const CheckKind kDistanceCheck{
    "distance",
    "distance TARGET TARGET VALUE",
    [](CheckReader& r, Check& c) {
        c.target = r.target();
        // Both targets are read before the comparison, and `evaluate` dereferences `other` without
        // a test, so a distance check must have been through this parser.
        c.other = r.target();
        c.compare = comparison(r, "the distance");
        c.numeric = true;
    },
    [](const Check& c) {
        return fmt::format("distance {} between {} and {}", c.compare.text(), c.target.written, c.other ? c.other->written : "?");
    },
    [](const Check& c, CheckContext& g, Outcome& o) {
        engine::Vector3 a = g.lookup.resolve(c.target).object->transform().position();
        engine::Vector3 b = g.lookup.resolve(*c.other).object->transform().position();
        // Measured in a straight line between the two positions, height included; the objects'
        // sizes play no part, so touching objects can still be some distance apart.
        double d = engine::Vector3::distance(a, b);
        o.got = num(d);
        o.holds = c.compare.holds(d);
    },
};

}  // namespace app::headless
