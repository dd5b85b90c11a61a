#include "platform/core/scene_file.h"

#include <map>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/file_read.h"

namespace engine {

namespace {

struct RefText {
    std::string id;
    std::string type;  // empty: the object itself
};

// Where the first component of each kind sits on one object, for resolving references. The
// object's components are reduced once to their distinct types (in order of first
// appearance), and each answer is kept, so a reference costs the same however many
// components the object holds: the loader stays linear in the size of the scene.
template <class Entry>
class FirstOfKind {
public:
    // `key(i)` and `entry(i)` describe component i of `count`; entries with equal keys are
    // of one type, so only the first of them can ever be the answer.
    template <class Key, class Make>
    void build(std::size_t count, Key key, Make entry) {
        std::unordered_set<std::type_index> seen;
        for (std::size_t i = 0; i < count; ++i)
            if (seen.insert(key(i)).second)
                distinct_.push_back(entry(i));
        built_ = true;
    }
    bool built() const { return built_; }
    // The first distinct entry that `matches`, remembered under `query`.
    template <class Matches>
    Entry first(std::type_index query, int kind, Matches matches) {
        auto [it, fresh] = answers_.try_emplace({query, kind}, Entry{});
        if (fresh)
            for (const Entry& e : distinct_)
                if (matches(e)) {
                    it->second = e;
                    break;
                }
        return it->second;
    }

private:
    bool built_ = false;
    std::vector<Entry> distinct_;
    std::map<std::pair<std::type_index, int>, Entry> answers_;
};

bool splitRef(const std::string& text, RefText& out) {
    if (text.size() < 2 || text[0] != '#')
        return false;
    auto colon = text.find(':', 1);
    out.id = text.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
    out.type = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    return !out.id.empty() && (colon == std::string::npos || !out.type.empty());
}

class Checker final : public FieldCheck {
public:
    Checker(SceneDocument& doc, const Registry& registry, const Assets& assets, std::vector<std::string>& problems,
            const std::unordered_map<std::string, std::size_t>& ids)
        : doc_(doc), registry_(registry), assets_(assets), problems_(problems), ids_(ids) {}

    // Where the next error is; views into the document, which outlives the checker.
    void at(std::string_view objectId, std::string_view component, std::string_view field) {
        object_ = objectId;
        component_ = component;
        field_ = field;
        path_.clear();
    }

    void error(const std::string& message) override {
        std::string where = fmt::format("{}: object '{}'", doc_.file, object_);
        if (!component_.empty())
            where += fmt::format(": component '{}'", component_);
        if (!field_.empty()) {
            std::string p;
            for (const auto& s : path_) p += s;
            where += fmt::format(": field '{}{}'", field_, p);
        }
        problems_.push_back(where + ": " + message);
    }

    void pushPath(std::string part) override { path_.push_back(std::move(part)); }
    void popPath() override {
        if (!path_.empty())
            path_.pop_back();
    }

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
    bool resolveRef(const std::string& text, const std::type_info* want, const TypeInfo** landed) {
        RefText r;
        if (!splitRef(text, r)) {
            error(fmt::format("\"{}\" is not a reference (write \"#id\" or \"#id:Type\")", text));
            return false;
        }
        auto found = ids_.find(r.id);
        if (found == ids_.end()) {
            error(fmt::format("\"{}\" refers to no object: there is no id '{}'", text, r.id));
            return false;
        }
        const std::size_t index = found->second;
        bool wantsObject = !want || *want == typeid(GameObject);
        if (!r.type.empty()) {
            const TypeInfo* t = registry_.find(r.type);
            if (!t || !t->isComponent) {
                error(fmt::format("\"{}\": unknown component type '{}'", text, r.type));
                return false;
            }
            bool declared = t->type == std::type_index(typeid(Transform)) || firstDeclared(index, t->type);
            if (!declared) {
                error(fmt::format("\"{}\": object '{}' has no {} component", text, r.id, r.type));
                return false;
            }
            if (!wantsObject && !t->isA(*want)) {
                error(fmt::format("\"{}\": a {} is not a {}", text, r.type, detail::typeNameOf(*want)));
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
        error(fmt::format("\"{}\": object '{}' has no {} component", text, r.id, detail::typeNameOf(*want)));
        return false;
    }

    void checkRef(const std::string& text, const std::type_info& want) override {
        const TypeInfo* landed = nullptr;
        if (!resolveRef(text, &want, &landed))
            return;
        // A field that holds an object takes "#id"; "#id:Type" names one of its components.
        if (want == typeid(GameObject) && landed)
            error(fmt::format("\"{}\": a {} is not a GameObject (write \"#{}\" for the object)", text, landed->name,
                              text.substr(1, text.find(':') - 1)));
    }

    void checkAsset(const std::type_info& assetType, const std::string& name) override {
        if (!assets_.has(assetType, name)) {
            const char* kind = assetType == typeid(Texture)     ? Texture::kAssetKind
                               : assetType == typeid(Sprite)    ? Sprite::kAssetKind
                               : assetType == typeid(AudioClip) ? AudioClip::kAssetKind
                                                                : Material::kAssetKind;
            error(fmt::format("unknown {} \"{}\"", kind, name));
        }
    }

    void checkCall(const Json& call) override {
        if (!call.is_object())
            return error("a call must be an object {\"target\", \"method\", \"arg\"}");
        for (auto it = call.begin(); it != call.end(); ++it)
            if (it.key() != "target" && it.key() != "method" && it.key() != "arg")
                error(fmt::format("unknown key \"{}\" in a call", it.key()));
        if (!call.contains("target") || !call["target"].is_string())
            return error("a call needs a \"target\" reference");
        if (!call.contains("method") || !call["method"].is_string())
            return error("a call needs a \"method\" name");
        const TypeInfo* landed = nullptr;
        if (!resolveRef(call["target"].get<std::string>(), nullptr, &landed))
            return;
        const TypeInfo& type = landed ? *landed : registry_.gameObjectType();
        std::string method = call["method"];
        const MethodInfo* m = type.findMethod(method);
        if (!m)
            return error(fmt::format("{} has no bound method \"{}\"", type.name, method));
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
                    return error(fmt::format("{}.{} takes a 32-bit integer, got {}", type.name, method, a.dump()));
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
                    resolveRef(a.get<std::string>(), m->argObjectType, &argLanded);
                }
                break;
        }
        if (!ok)
            error(fmt::format("{}.{} takes {}, got {}", type.name, method, argKindName(m->arg), detail::describeJson(a)));
    }

private:
    SceneDocument& doc_;
    const Registry& registry_;
    const Assets& assets_;
    std::vector<std::string>& problems_;
    const std::unordered_map<std::string, std::size_t>& ids_;
    std::unordered_map<std::size_t, FirstOfKind<const TypeInfo*>> kinds_;  // by object index
    std::string_view object_, component_, field_;
    std::vector<std::string> path_;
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

std::shared_ptr<const SceneDocument> check(std::shared_ptr<SceneDocument> doc, const Registry& registry, const Assets& assets,
                                           std::vector<std::string>& problems) {
    const std::size_t before = problems.size();
    auto top = [&](const std::string& msg) { problems.push_back(fmt::format("{}: {}", doc->file, msg)); };
    Json& j = doc->json;
    if (!j.is_object()) {
        top("the file must hold a JSON object");
        return nullptr;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "format" && it.key() != "name" && it.key() != "objects")
            top(fmt::format("unknown key \"{}\"", it.key()));
    if (!j.contains("format") || j["format"] != 1)
        top("\"format\" must be 1");
    if (j.contains("name")) {
        if (j["name"].is_string())
            doc->name = j["name"];
        else
            top("\"name\" must be a string");
    }
    if (!j.contains("objects") || !j["objects"].is_array()) {
        top("\"objects\" must be a list");
        return nullptr;
    }
    const Json& objs = j["objects"];

    // Pass 1: ids, so that references may point forwards.
    std::unordered_map<std::string, std::size_t> ids;
    doc->objects.resize(objs.size());
    for (std::size_t i = 0; i < objs.size(); ++i) {
        const Json& o = objs[i];
        if (!o.is_object() || !o.contains("id") || !o["id"].is_string() || o["id"].get<std::string>().empty()) {
            top(fmt::format("object {} needs a non-empty string \"id\"", i));
            continue;
        }
        std::string id = o["id"];
        doc->objects[i].id = id;
        if (!ids.emplace(id, i).second)
            top(fmt::format("object '{}': the id is used twice", id));
    }
    if (problems.size() != before)
        return nullptr;

    Checker checker(*doc, registry, assets, problems, ids);
    // Pass 2: objects and the declared component types.
    for (std::size_t i = 0; i < objs.size(); ++i) {
        const Json& o = objs[i];
        SceneDocument::Object& d = doc->objects[i];
        checker.at(d.id, "", "");
        d.name = d.id;
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (k == "id")
                continue;
            if (k == "name") {
                if (v.is_string())
                    d.name = v;
                else
                    checker.error("\"name\" must be a string");
            } else if (k == "tag") {
                if (v.is_string())
                    d.tag = v;
                else
                    checker.error("\"tag\" must be a string");
            } else if (k == "layer") {
                if (detail::integerIn(v, 0, 31))
                    d.layer = v.get<int>();
                else
                    checker.error("\"layer\" must be an integer from 0 to 31");
            } else if (k == "active") {
                if (v.is_boolean())
                    d.active = v;
                else
                    checker.error("\"active\" must be true or false");
            } else if (k == "parent") {
                std::string p = v.is_string() ? v.get<std::string>() : std::string();
                if (!p.empty() && p[0] == '#')
                    p.erase(0, 1);
                auto pit = ids.find(p);
                if (pit == ids.end())
                    checker.error(v.is_string() ? fmt::format("\"parent\": there is no object '{}'", p)
                                                : "\"parent\" must be an id");
                else
                    d.parent = static_cast<int>(pit->second);
            } else if (k == "position" || k == "rotation" || k == "scale") {
                Vector3& dst = k == "position" ? d.position : (k == "rotation" ? d.rotation : d.scale);
                if (!readVector(v, dst))
                    checker.error(fmt::format("\"{}\" must be a list of 3 numbers", k));
            } else if (k == "components") {
                if (!v.is_array()) {
                    checker.error("\"components\" must be a list");
                    continue;
                }
                for (std::size_t c = 0; c < v.size(); ++c) {
                    const Json& cj = v[c];
                    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                        checker.error(fmt::format("component {} needs a string \"type\"", c));
                        continue;
                    }
                    std::string tn = cj["type"];
                    const TypeInfo* t = registry.find(tn);
                    checker.at(d.id, tn, "");
                    if (!t || !t->isComponent) {
                        checker.error("unknown component type");
                    } else if (t->type == std::type_index(typeid(Transform))) {
                        checker.error(
                            "every object has a Transform; give \"position\", \"rotation\" and \"scale\" on the object");
                    } else if (!t->create) {
                        checker.error("this type cannot be placed in a scene");
                    } else {
                        SceneDocument::Component comp;
                        comp.type = t;
                        comp.fields = &cj;
                        d.components.push_back(comp);
                    }
                    checker.at(d.id, "", "");
                }
            } else {
                checker.error(fmt::format("unknown key \"{}\"", k));
            }
        }
    }
    // Parent chains must end; each cycle is reported once.
    std::vector<bool> inReportedCycle(doc->objects.size(), false);
    for (std::size_t i = 0; i < doc->objects.size(); ++i) {
        if (inReportedCycle[i])
            continue;
        std::size_t steps = 0;
        int p = doc->objects[i].parent;
        while (p >= 0 && steps <= doc->objects.size()) {
            p = doc->objects[static_cast<std::size_t>(p)].parent;
            ++steps;
        }
        if (steps > doc->objects.size()) {
            // Walk once more from i until we are on the cycle, then mark all of it.
            int q = static_cast<int>(i);
            for (std::size_t k = 0; k < doc->objects.size(); ++k) q = doc->objects[static_cast<std::size_t>(q)].parent;
            int start = q;
            bool known = inReportedCycle[static_cast<std::size_t>(start)];
            inReportedCycle[i] = true;
            if (known)
                continue;
            do {
                inReportedCycle[static_cast<std::size_t>(q)] = true;
                q = doc->objects[static_cast<std::size_t>(q)].parent;
            } while (q != start);
            checker.at(doc->objects[static_cast<std::size_t>(start)].id, "", "");
            checker.error("\"parent\" makes a cycle");
        }
    }
    // Pass 3: fields.
    for (auto& d : doc->objects) {
        for (auto& comp : d.components) {
            const TypeInfo& t = *comp.type;
            bool isBehaviour = t.isA(typeid(Behaviour));
            for (auto it = comp.fields->begin(); it != comp.fields->end(); ++it) {
                const std::string& k = it.key();
                if (k == "type")
                    continue;
                checker.at(d.id, t.name, k);
                if (k == "enabled") {
                    if (!isBehaviour)
                        checker.error("this component has no enabled flag");
                    else if (!it.value().is_boolean())
                        checker.error("expected true or false");
                    else
                        comp.enabled = it.value();
                    continue;
                }
                const FieldInfo* f = t.findField(k);
                if (!f) {
                    checker.error("unknown field");
                } else if (f->isStatic) {
                    checker.error("a static field cannot be set from a scene");
                } else {
                    f->validate(it.value(), checker);
                }
            }
        }
    }
    if (problems.size() != before)
        return nullptr;
    return doc;
}

class Assigner final : public FieldAssign {
public:
    Assigner(const std::vector<GameObject*>& objects, const std::unordered_map<std::string, std::size_t>& ids,
             const Assets& assets, const Registry& registry)
        : objects_(objects), ids_(ids), assets_(assets), registry_(registry) {}

    Object* resolve(const std::string& text, const std::type_info& want) override {
        RefText r;
        if (!splitRef(text, r))
            return nullptr;
        auto it = ids_.find(r.id);
        if (it == ids_.end())
            return nullptr;
        GameObject* g = objects_[it->second];
        const TypeInfo* t = r.type.empty() ? nullptr : registry_.find(r.type);
        if (!t) {
            if (want == typeid(GameObject))
                return g;
            if (want == typeid(Transform))
                return &g->transform();
            return firstComponent(it->second, want, 0,
                                  [&](const Component* c) { return c->typeInfo() && c->typeInfo()->isA(want); });
        }
        if (t->type == std::type_index(typeid(Transform)))
            return &g->transform();
        return firstComponent(it->second, t->type, 1, [&](const Component* c) { return t->isInstance(*c); });
    }

    std::shared_ptr<void> asset(const std::type_info& type, const std::string& name) override { return assets_.find(type, name); }

    EventCall call(const Json& j) override {
        EventCall c;
        RefText r;
        splitRef(j["target"].get<std::string>(), r);
        Object* target = r.type.empty() ? static_cast<Object*>(resolve(j["target"], typeid(GameObject)))
                                        : resolve(j["target"], typeid(Component));
        c.target = Ref<Object>(target);
        const TypeInfo* type = r.type.empty() ? &registry_.gameObjectType() : registry_.find(r.type);
        c.method = type ? type->findMethod(j["method"].get<std::string>()) : nullptr;
        if (j.contains("arg") && c.method) {
            const Json& a = j["arg"];
            c.hasArg = true;
            switch (c.method->arg) {
                case ArgKind::Bool:
                    c.arg = a.get<bool>();
                    break;
                case ArgKind::Int:
                    c.arg = a.get<int>();
                    break;
                case ArgKind::Float:
                    c.arg = a.get<float>();
                    break;
                case ArgKind::String:
                    c.arg = a.get<std::string>();
                    break;
                case ArgKind::Object: {
                    RefText ar;
                    splitRef(a.get<std::string>(), ar);
                    Object* o = ar.type.empty() ? resolve(a, typeid(GameObject)) : resolve(a, typeid(Component));
                    c.arg = Ref<Object>(o);
                    break;
                }
                case ArgKind::None:
                    c.hasArg = false;
                    break;
            }
        }
        return c;
    }

private:
    // The first component of object `index` that `matches`; components of one C++ type
    // answer alike, so only the first of each type is looked at.
    template <class Matches>
    Component* firstComponent(std::size_t index, std::type_index query, int kind, Matches matches) {
        FirstOfKind<Component*>& kinds = kinds_[index];
        const auto& comps = objects_[index]->components();
        if (!kinds.built())
            kinds.build(
                comps.size(),
                [&](std::size_t i) {
                    const Component& c = *comps[i];
                    return std::type_index(typeid(c));
                },
                [&](std::size_t i) { return comps[i].get(); });
        return kinds.first(query, kind, matches);
    }

    const std::vector<GameObject*>& objects_;
    const std::unordered_map<std::string, std::size_t>& ids_;
    const Assets& assets_;
    const Registry& registry_;
    std::unordered_map<std::size_t, FirstOfKind<Component*>> kinds_;  // by object index
};

// Finds where parsing stops, for errors that carry no position of their own (a number
// too large for a double). Only runs after a parse has failed.
class ErrorOffset final : public nlohmann::json_sax<Json> {
public:
    std::size_t byte = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        byte = position;
        return false;
    }
};

std::size_t lineAt(std::string_view text, std::size_t byte) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i)
        if (text[i] == '\n')
            ++line;
    return line;
}

}  // namespace

std::shared_ptr<const SceneDocument> readSceneText(std::string_view text, const std::string& displayName,
                                                   const Registry& registry, const Assets& assets,
                                                   std::vector<std::string>& problems) {
    auto doc = std::make_shared<SceneDocument>();
    doc->file = displayName;
    try {
        doc->json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // nlohmann reports the byte offset; turn it into a line for people.
        std::string what = e.what();
        if (auto p = what.find("parse error"); p != std::string::npos)
            what = what.substr(p);
        problems.push_back(fmt::format("{}:{}: not valid JSON: {}", displayName, lineAt(text, e.byte), what));
        return nullptr;
    } catch (const Json::out_of_range& e) {
        // A number beyond the range of a double; the error has no position, so find it.
        ErrorOffset where;
        Json::sax_parse(text, &where);
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos)
            what = what.substr(p + 2);
        problems.push_back(fmt::format("{}:{}: not valid JSON: {}", displayName, lineAt(text, where.byte), what));
        return nullptr;
    }
    return check(std::move(doc), registry, assets, problems);
}

std::shared_ptr<const SceneDocument> readSceneFile(const std::filesystem::path& path, const std::string& displayName,
                                                   const Registry& registry, const Assets& assets,
                                                   std::vector<std::string>& problems) {
    FileRead file = readRegularFile(path);
    if (!file.ok) {
        problems.push_back(fmt::format("{}: {}", displayName, file.error));
        return nullptr;
    }
    return readSceneText(file.text, displayName, registry, assets, problems);
}

std::vector<GameObject*> instantiateDocument(const SceneDocument& doc, Engine& engine) {
    std::vector<GameObject*> created;
    created.reserve(doc.objects.size());
    std::unordered_map<std::string, std::size_t> ids;
    ids.reserve(doc.objects.size());
    int scene = engine.activeSceneHandle();
    for (std::size_t i = 0; i < doc.objects.size(); ++i) {
        const auto& d = doc.objects[i];
        GameObject& g = engine.createInScene(d.name, scene, d.active, d.parent < 0);
        g.tag = d.tag;
        g.layer = d.layer;
        Transform& t = g.transform();
        t.setLocalPosition(d.position);
        t.setLocalEulerAngles(d.rotation);
        t.setLocalScale(d.scale);
        created.push_back(&g);
        ids.emplace(d.id, i);
    }
    for (std::size_t i = 0; i < doc.objects.size(); ++i)
        if (doc.objects[i].parent >= 0)
            engine.attachForLoad(*created[i], *created[static_cast<std::size_t>(doc.objects[i].parent)]);
    for (std::size_t i = 0; i < doc.objects.size(); ++i)
        for (const auto& c : doc.objects[i].components) {
            Component& comp = created[i]->addComponent(*c.type);
            if (auto* b = dynamic_cast<Behaviour*>(&comp); b && !c.enabled)
                b->setEnabled(false);
        }
    Assigner assigner(created, ids, engine.assets(), engine.registry());
    for (std::size_t i = 0; i < doc.objects.size(); ++i) {
        const auto& comps = created[i]->components();
        // components()[0] is the transform; the declared ones follow in order.
        for (std::size_t c = 0; c < doc.objects[i].components.size(); ++c) {
            const auto& decl = doc.objects[i].components[c];
            Component* comp = comps[c + 1].get();
            for (auto it = decl.fields->begin(); it != decl.fields->end(); ++it) {
                if (it.key() == "type" || it.key() == "enabled")
                    continue;
                if (const FieldInfo* f = decl.type->findField(it.key()))
                    f->assign(static_cast<void*>(comp), it.value(), assigner);
            }
        }
    }
    engine.activateCreated(created);
    return created;
}

}  // namespace engine
