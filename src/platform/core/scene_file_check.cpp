// The checks of a scene document's tree, pass by pass.
//
// What is where:
//   Reporter            where a problem is (file, object, component, field) and the list it goes to
//   ReferenceCheck      "#id" and "#id:Type" against the ids and declared component types,
//                       and the calls of event lists (target, method, argument)
//   checkAssetName      an asset named in a field
//   FieldChecker        what a field's own check reports to: the three above
//   the passes, in the order checkSceneDocument runs them:
//     checkShape          the top-level keys, "format", "name" and the list of objects
//     collectIds          every object's id, so that references may point forwards
//     checkObject         one object's own keys; declareComponents, its component types
//     checkParentChains   parent chains end; each cycle is reported once
//     checkFields         the fields of every declared component

#include "platform/core/scene_file_check.h"

#include <algorithm>
#include <cstdint>
#include <typeindex>
#include <unordered_map>

#include <fmt/format.h>

#include "platform/core/assets.h"
#include "platform/core/scene_file_refs.h"
#include "platform/core/transform.h"

namespace engine {

namespace {

using scene_refs::FirstOfKind;
using scene_refs::RefText;
using scene_refs::splitRef;
using Ids = scene_refs::ObjectIds;

// Where the next problem is, and the list problems go to: each line names the file, then the
// object id, the component and the field (with its path inside lists and records) as far as
// they are known.
class Reporter {
public:
    Reporter(const std::string& file, std::vector<std::string>& problems)
        : file_(file), problems_(problems), before_(problems.size()) {}

    // A problem of the file as a whole.
    void top(const std::string& message) { problems_.push_back(fmt::format("{}: {}", file_, message)); }

    // Where the next error is; views into the document, which outlives the reporter.
    void at(std::string_view objectId, std::string_view component, std::string_view field) {
        object_ = objectId;
        component_ = component;
        field_ = field;
        path_.clear();
    }

    void error(const std::string& message) {
        std::string where = fmt::format("{}: object '{}'", file_, object_);
        if (!component_.empty())
            where += fmt::format(": component '{}'", component_);
        if (!field_.empty()) {
            std::string p;
            for (const auto& s : path_) p += s;
            where += fmt::format(": field '{}{}'", field_, p);
        }
        problems_.push_back(where + ": " + message);
    }

    void pushPath(std::string part) { path_.push_back(std::move(part)); }
    void popPath() {
        if (!path_.empty())
            path_.pop_back();
    }

    // Whether this file has had any problem so far.
    bool any() const { return problems_.size() != before_; }

private:
    const std::string& file_;
    std::vector<std::string>& problems_;
    const std::size_t before_;
    std::string_view object_, component_, field_;
    std::vector<std::string> path_;
};

// References as fields and calls write them, checked against the document's ids and the
// component types declared on each object (the objects themselves do not exist yet).
class ReferenceCheck {
public:
    ReferenceCheck(const SceneDocument& doc, const Registry& registry, const Ids& ids, Reporter& report)
        : doc_(doc), registry_(registry), ids_(ids), report_(report) {}

    // A reference field holding `text`, of objects (want = GameObject) or of components of `want`.
    void checkRef(const std::string& text, const std::type_info& want) {
        const TypeInfo* landed = nullptr;
        if (!resolve(text, &want, &landed))
            return;
        // A field that holds an object takes "#id"; "#id:Type" names one of its components.
        if (want == typeid(GameObject) && landed)
            report_.error(fmt::format("\"{}\": a {} is not a GameObject (write \"#{}\" for the object)", text, landed->name,
                                      text.substr(1, text.find(':') - 1)));
    }

    // One call of an event list: {"target", "method", "arg"}, the method bound on the
    // target's type and the argument of the kind the method takes.
    void checkCall(const Json& call) {
        if (!call.is_object())
            return report_.error("a call must be an object {\"target\", \"method\", \"arg\"}");
        for (auto it = call.begin(); it != call.end(); ++it)
            if (const std::string_view k = it.key(); k != "target" && k != "method" && k != "arg")
                report_.error(fmt::format("unknown key \"{}\" in a call", k));
        if (!call.contains("target") || !call["target"].is_string())
            return report_.error("a call needs a \"target\" reference");
        if (!call.contains("method") || !call["method"].is_string())
            return report_.error("a call needs a \"method\" name");
        const TypeInfo* landed = nullptr;
        if (!resolve(call["target"].get_ref<const std::string&>(), nullptr, &landed))
            return;
        const TypeInfo& type = landed ? *landed : registry_.gameObjectType();
        const std::string& method = call["method"].get_ref<const std::string&>();
        const MethodInfo* m = type.findMethod(method);
        if (!m)
            return report_.error(fmt::format("{} has no bound method \"{}\"", type.name, method));
        if (!call.contains("arg"))
            return;
        const Json& a = call["arg"];
        bool ok = true;
        switch (m->arg) {
            case ArgKind::None:
                ok = false;
                break;
            case ArgKind::Bool:
                ok = a.is_boolean();
                break;
            case ArgKind::Int:
                if (a.is_number_integer() && !detail::integerIn(a, INT32_MIN, INT32_MAX))
                    return report_.error(fmt::format("{}.{} takes a 32-bit integer, got {}", type.name, method, a.dump()));
                ok = a.is_number_integer();
                break;
            case ArgKind::Float:
                ok = a.is_number();
                break;
            case ArgKind::String:
                ok = a.is_string();
                break;
            case ArgKind::Object:
                if (!a.is_string()) {
                    ok = false;
                } else {
                    const TypeInfo* argLanded = nullptr;
                    resolve(a.get_ref<const std::string&>(), m->argObjectType, &argLanded);
                }
                break;
        }
        if (!ok)
            report_.error(fmt::format("{}.{} takes {}, got {}", type.name, method, argKindName(m->arg), detail::describeJson(a)));
    }

private:
    // The first component type declared on object `index` that is a `want`, or null.
    const TypeInfo* firstDeclared(std::size_t index, std::type_index want) {
        FirstOfKind<const TypeInfo*>& kinds = kinds_[index];
        const auto& comps = doc_.objects[index].components;
        if (!kinds.built())
            kinds.build(
                comps.size(), [&](std::size_t i) { return comps[i].type->type; }, [&](std::size_t i) { return comps[i].type; });
        return kinds.first(want, 0, [&](const TypeInfo* t) { return t->isA(want); });
    }

    // Answers the TypeInfo a reference lands on (null: the object), or reports and returns false.
    bool resolve(const std::string& text, const std::type_info* want, const TypeInfo** landed) {
        RefText r;
        if (!splitRef(text, r)) {
            report_.error(fmt::format("\"{}\" is not a reference (write \"#id\" or \"#id:Type\")", text));
            return false;
        }
        auto found = ids_.find(r.id);
        if (found == ids_.end()) {
            report_.error(fmt::format("\"{}\" refers to no object: there is no id '{}'", text, r.id));
            return false;
        }
        const std::size_t index = found->second;
        bool wantsObject = !want || *want == typeid(GameObject);
        if (!r.type.empty()) {
            const TypeInfo* t = registry_.find(r.type);
            if (!t || !t->isComponent) {
                report_.error(fmt::format("\"{}\": unknown component type '{}'", text, r.type));
                return false;
            }
            bool declared = t->type == std::type_index(typeid(Transform)) || firstDeclared(index, t->type);
            if (!declared) {
                report_.error(fmt::format("\"{}\": object '{}' has no {} component", text, r.id, r.type));
                return false;
            }
            if (!wantsObject && !t->isA(*want)) {
                report_.error(fmt::format("\"{}\": a {} is not a {}", text, r.type, detail::typeNameOf(*want)));
                return false;
            }
            *landed = t;
            return true;
        }
        if (wantsObject) {
            *landed = nullptr;
            return true;
        }
        if (*want == typeid(Transform)) {
            *landed = registry_.find<Transform>();
            return true;
        }
        if (const TypeInfo* t = firstDeclared(index, *want)) {
            *landed = t;
            return true;
        }
        report_.error(fmt::format("\"{}\": object '{}' has no {} component", text, r.id, detail::typeNameOf(*want)));
        return false;
    }

    const SceneDocument& doc_;
    const Registry& registry_;
    const Ids& ids_;
    Reporter& report_;
    std::unordered_map<std::size_t, FirstOfKind<const TypeInfo*>> kinds_;  // by object index
};

// An asset a field names must be one the assets hold.
void checkAssetName(const Assets& assets, const std::type_info& assetType, const std::string& name, Reporter& report) {
    if (!assets.has(assetType, name)) {
        const char* kind = assetType == typeid(Texture)     ? Texture::kAssetKind
                           : assetType == typeid(Sprite)    ? Sprite::kAssetKind
                           : assetType == typeid(AudioClip) ? AudioClip::kAssetKind
                                                            : Material::kAssetKind;
        report.error(fmt::format("unknown {} \"{}\"", kind, name));
    }
}

// What a field's own check reports to: its mistakes go to the reporter, the references and
// calls it holds to the reference check, the assets it names to the assets.
class FieldChecker final : public FieldCheck {
public:
    FieldChecker(Reporter& report, ReferenceCheck& references, const Assets& assets)
        : report_(report), references_(references), assets_(assets) {}

    void error(const std::string& message) override { report_.error(message); }
    void checkRef(const std::string& text, const std::type_info& want) override { references_.checkRef(text, want); }
    void checkAsset(const std::type_info& assetType, const std::string& name) override {
        checkAssetName(assets_, assetType, name, report_);
    }
    void checkCall(const Json& call) override { references_.checkCall(call); }
    void pushPath(std::string part) override { report_.pushPath(std::move(part)); }
    void popPath() override { report_.popPath(); }

private:
    Reporter& report_;
    ReferenceCheck& references_;
    const Assets& assets_;
};

bool readVector(const Json& j, Vector3& v) {
    if (!j.is_array() || j.size() != 3)
        return false;
    for (const auto& x : j)
        if (!x.is_number())
            return false;
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

// The document's shape: only "format" (which must be 1), "name" (a string) and "objects" (a
// list) at the top. Answers the list of objects, or null when there is none to go on with.
const Json* checkShape(SceneDocument& doc, Reporter& report) {
    const Json& j = doc.json;
    if (!j.is_object()) {
        report.top("the file must hold a JSON object");
        return nullptr;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (const std::string_view k = it.key(); k != "format" && k != "name" && k != "objects")
            report.top(fmt::format("unknown key \"{}\"", k));
    if (!j.contains("format") || j["format"] != 1)
        report.top("\"format\" must be 1");
    if (j.contains("name")) {
        if (j["name"].is_string())
            doc.name = j["name"];
        else
            report.top("\"name\" must be a string");
    }
    if (!j.contains("objects") || !j["objects"].is_array()) {
        report.top("\"objects\" must be a list");
        return nullptr;
    }
    return &j["objects"];
}

// Every object's id, before anything else, so that references may point forwards.
Ids collectIds(SceneDocument& doc, const Json& objects, Reporter& report) {
    Ids ids;
    ids.reserve(objects.size());
    doc.objects.resize(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Json& o = objects[i];
        const std::string* id = nullptr;
        if (o.is_object())
            if (auto it = o.find("id"); it != o.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
                id = &it->get_ref<const std::string&>();
        if (!id) {
            report.top(fmt::format("object {} needs a non-empty string \"id\"", i));
            continue;
        }
        // The list of objects is not resized again, so the map may view the ids it holds.
        doc.objects[i].id = *id;
        if (!ids.emplace(doc.objects[i].id, i).second)
            report.top(fmt::format("object '{}': the id is used twice", *id));
    }
    return ids;
}

// The "components" list of one object: each entry's type must be a component that can be
// placed in a scene. Its fields are checked later, once every object's types are known.
void declareComponents(const Json& list, SceneDocument::Object& d, const Registry& registry, Reporter& report) {
    if (!list.is_array()) {
        report.error("\"components\" must be a list");
        return;
    }
    d.components.reserve(list.size());
    for (std::size_t c = 0; c < list.size(); ++c) {
        const Json& cj = list[c];
        const auto type = cj.find("type");  // the end of a value that is not an object
        if (type == cj.end() || !type->is_string()) {
            report.error(fmt::format("component {} needs a string \"type\"", c));
            continue;
        }
        const std::string& tn = type->get_ref<const std::string&>();
        const TypeInfo* t = registry.find(tn);
        report.at(d.id, tn, "");
        if (!t || !t->isComponent) {
            report.error("unknown component type");
        } else if (t->type == std::type_index(typeid(Transform))) {
            report.error("every object has a Transform; give \"position\", \"rotation\" and \"scale\" on the object");
        } else if (!t->create) {
            report.error("this type cannot be placed in a scene");
        } else {
            SceneDocument::Component comp;
            comp.type = t;
            comp.fields = &cj;
            d.components.push_back(comp);
        }
        report.at(d.id, "", "");
    }
}

// One object's own keys: its name, tag, layer, active flag, parent, placement and components.
void checkObject(const Json& o, SceneDocument::Object& d, const Ids& ids, const Registry& registry, Reporter& report) {
    report.at(d.id, "", "");
    d.name = d.id;
    for (auto it = o.begin(); it != o.end(); ++it) {
        // Compared as views: the length first, the letters only when it matches.
        const std::string_view k = it.key();
        const Json& v = it.value();
        if (k == "id")
            continue;
        if (k == "name") {
            if (v.is_string())
                d.name = v.get_ref<const std::string&>();
            else
                report.error("\"name\" must be a string");
        } else if (k == "tag") {
            if (v.is_string())
                d.tag = v.get_ref<const std::string&>();
            else
                report.error("\"tag\" must be a string");
        } else if (k == "layer") {
            if (detail::integerIn(v, 0, 31))
                d.layer = v.get<int>();
            else
                report.error("\"layer\" must be an integer from 0 to 31");
        } else if (k == "active") {
            if (v.is_boolean())
                d.active = v;
            else
                report.error("\"active\" must be true or false");
        } else if (k == "parent") {
            std::string_view p = v.is_string() ? std::string_view(v.get_ref<const std::string&>()) : std::string_view();
            if (!p.empty() && p[0] == '#')
                p.remove_prefix(1);
            auto pit = ids.find(p);
            if (pit == ids.end())
                report.error(v.is_string() ? fmt::format("\"parent\": there is no object '{}'", p) : "\"parent\" must be an id");
            else
                d.parent = static_cast<int>(pit->second);
        } else if (k == "position" || k == "rotation" || k == "scale") {
            Vector3& dst = k == "position" ? d.position : (k == "rotation" ? d.rotation : d.scale);
            if (!readVector(v, dst))
                report.error(fmt::format("\"{}\" must be a list of 3 numbers", k));
        } else if (k == "components") {
            declareComponents(v, d, registry, report);
        } else {
            report.error(fmt::format("unknown key \"{}\"", k));
        }
    }
}

// Parent chains must end, and go no deeper than kMaxParents. Each object's chain is walked
// once in all: a walk stops at the first object whose depth is known, so a long chain costs
// no more than a wide scene. Each cycle is reported once, at the object a walk of as many
// steps as there are objects lands on; an object too deep is reported where its branch first
// passes the limit.
void checkParentChains(const SceneDocument& doc, Reporter& report) {
    const std::size_t n = doc.objects.size();
    constexpr std::size_t kOnWalk = SIZE_MAX;       // on the chain being walked now
    constexpr std::size_t kInCycle = SIZE_MAX - 1;  // on a cycle or leading into one
    constexpr std::size_t kUnknown = SIZE_MAX - 2;
    std::vector<std::size_t> depth(n, kUnknown);  // how many objects are above each
    std::vector<std::size_t> walk;
    for (std::size_t i = 0; i < n; ++i) {
        if (depth[i] != kUnknown)
            continue;
        walk.clear();
        int q = static_cast<int>(i);
        while (q >= 0 && depth[static_cast<std::size_t>(q)] == kUnknown) {
            depth[static_cast<std::size_t>(q)] = kOnWalk;
            walk.push_back(static_cast<std::size_t>(q));
            q = doc.objects[static_cast<std::size_t>(q)].parent;
        }
        std::size_t above = 0;  // the depth of the first object of the walk's end
        if (q >= 0 && depth[static_cast<std::size_t>(q)] == kOnWalk) {
            // A new cycle: it starts where the walk first met q again.
            const auto start =
                static_cast<std::size_t>(std::find(walk.begin(), walk.end(), static_cast<std::size_t>(q)) - walk.begin());
            const std::size_t at = walk[start + (n - start) % (walk.size() - start)];
            report.at(doc.objects[at].id, "", "");
            report.error("\"parent\" makes a cycle");
            for (std::size_t w : walk) depth[w] = kInCycle;
            continue;
        }
        if (q >= 0 && depth[static_cast<std::size_t>(q)] == kInCycle) {
            for (std::size_t w : walk) depth[w] = kInCycle;
            continue;
        }
        if (q >= 0)
            above = depth[static_cast<std::size_t>(q)] + 1;
        for (auto w = walk.rbegin(); w != walk.rend(); ++w, ++above) {
            depth[*w] = above;
            if (above == kMaxParents + 1) {
                report.at(doc.objects[*w].id, "", "");
                report.error(fmt::format("\"parent\" puts more than {} objects above it", kMaxParents));
            }
        }
    }
}

// The fields of every declared component, each by its type's own check; "enabled" belongs
// to behaviours, and static fields are not the scene's to set.
void checkFields(SceneDocument& doc, FieldChecker& fields, Reporter& report) {
    for (auto& d : doc.objects) {
        for (auto& comp : d.components) {
            const TypeInfo& t = *comp.type;
            bool isBehaviour = t.isA(typeid(Behaviour));
            comp.values.reserve(comp.fields->size());
            for (auto it = comp.fields->begin(); it != comp.fields->end(); ++it) {
                const std::string_view k = it.key();
                if (k == "type")
                    continue;
                report.at(d.id, t.name, k);
                if (k == "enabled") {
                    if (!isBehaviour)
                        report.error("this component has no enabled flag");
                    else if (!it.value().is_boolean())
                        report.error("expected true or false");
                    else
                        comp.enabled = it.value();
                    continue;
                }
                const FieldInfo* f = t.findField(k);
                if (!f) {
                    report.error("unknown field");
                } else if (f->isStatic) {
                    report.error("a static field cannot be set from a scene");
                } else {
                    f->validate(it.value(), fields);
                    comp.values.push_back({f, &it.value()});
                }
            }
        }
    }
}

}  // namespace

std::shared_ptr<const SceneDocument> checkSceneDocument(std::shared_ptr<SceneDocument> doc, const Registry& registry,
                                                        const Assets& assets, std::vector<std::string>& problems) {
    Reporter report(doc->file, problems);
    const Json* objects = checkShape(*doc, report);
    if (!objects)
        return nullptr;
    const Ids ids = collectIds(*doc, *objects, report);
    if (report.any())
        return nullptr;
    for (std::size_t i = 0; i < objects->size(); ++i) checkObject((*objects)[i], doc->objects[i], ids, registry, report);
    checkParentChains(*doc, report);
    ReferenceCheck references(*doc, registry, ids, report);
    FieldChecker fields(report, references, assets);
    checkFields(*doc, fields, report);
    if (report.any())
        return nullptr;
    return doc;
}

}  // namespace engine
