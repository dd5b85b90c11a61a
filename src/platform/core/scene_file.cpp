// Reading scene files: the text into a JSON tree (by the quick reader of scene_file_json.cpp,
// or the full parser with the line of a syntax error), the checks
// over that tree (scene_file_check.cpp), and the creation of a checked document's objects,
// whose references the Assigner resolves to the objects just made.

#include "platform/core/scene_file.h"

#include <typeindex>
#include <unordered_map>

#include <fmt/format.h>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/scene_file_check.h"
#include "platform/core/scene_file_json.h"
#include "platform/core/scene_file_refs.h"

namespace engine {

namespace {

using scene_refs::FirstOfKind;
using scene_refs::RefText;
using scene_refs::splitRef;

// Turns the reference texts of a checked document into pointers to the objects just created. It
// keeps references to the caller's object list, id map, assets and registry, so it must not
// outlive them. The component lookup of an object is built on the first query that needs it and
// then reused, so every component has to be added before fields are assigned; one added later
// would not be found.
class Assigner final : public FieldAssign {
public:
    Assigner(const std::vector<GameObject*>& objects, const scene_refs::ObjectIds& ids, const Assets& assets,
             const Registry& registry)
        : objects_(objects), ids_(ids), assets_(assets), registry_(registry) {}

    // Splits the text into an id and an optional type name, finds the object by id, then picks
    // what to hand back. A text that does not split, or an id not in the map, gives null. A
    // registered type name decides the result by itself, and `want` counts only without one.
    Object* resolve(const std::string& text, const std::type_info& want) override {
        RefText r;
        if (!splitRef(text, r))
            return nullptr;
        auto it = ids_.find(r.id);
        if (it == ids_.end())
            return nullptr;
        GameObject* g = objects_[it->second];
        const TypeInfo* t = r.type.empty() ? nullptr : registry_.find(r.type);
        // Both an empty type name and one the registry does not know come here, so the choice
        // falls to what the field wants: the object itself, its transform, or the first component
        // that is a `want`.
        if (!t) {
            if (want == typeid(GameObject))
                return g;
            if (want == typeid(Transform))
                return &g->transform();
            // A component without type info is passed over, as there is nothing to ask isA of.
            // Kind 0 goes with this test and kind 1 with the isInstance test below.
            return firstComponent(it->second, want, 0,
                                  [&](const Component* c) { return c->typeInfo() && c->typeInfo()->isA(want); });
        }
        if (t->type == std::type_index(typeid(Transform)))
            return &g->transform();
        return firstComponent(it->second, t->type, 1, [&](const Component* c) { return t->isInstance(*c); });
    }

    std::shared_ptr<void> asset(const std::type_info& type, const std::string& name) override { return assets_.find(type, name); }

    // Needs "target" and "method" to be present as strings, since get_ref throws on another JSON
    // type. A target without a type name means the game object itself, and the method is then
    // looked up on the game object's type rather than on a component's.
    EventCall call(const Json& j) override {
        EventCall c;
        const std::string& targetText = j["target"].get_ref<const std::string&>();
        RefText r;
        splitRef(targetText, r);
        Object* target = r.type.empty() ? static_cast<Object*>(resolve(targetText, typeid(GameObject)))
                                        : resolve(targetText, typeid(Component));
        c.target = Ref<Object>(target);
        const TypeInfo* type = r.type.empty() ? &registry_.gameObjectType() : registry_.find(r.type);
        c.method = type ? type->findMethod(j["method"].get_ref<const std::string&>()) : nullptr;
        // The argument is read according to what the method declares, not by how the JSON looks,
        // so without a method there is nothing to read it by and it is left out.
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
                    // A whole number in the file is fine here: nlohmann converts 5 to 5.0f.
                    c.arg = a.get<float>();
                    break;
                case ArgKind::String:
                    c.arg = a.get<std::string>();
                    break;
                case ArgKind::Object: {
                    const std::string& argText = a.get_ref<const std::string&>();
                    RefText ar;
                    splitRef(argText, ar);
                    Object* o = ar.type.empty() ? resolve(argText, typeid(GameObject)) : resolve(argText, typeid(Component));
                    // A reference that resolves to nothing still counts as an argument: hasArg
                    // stays true and the Ref is made from null.
                    c.arg = Ref<Object>(o);
                    break;
                }
                case ArgKind::None:
                    // Takes back the flag set above, so an "arg" given to a method without a
                    // parameter is dropped.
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
                    // typeid on a reference to a polymorphic class gives the dynamic type, so
                    // components are told apart by their actual class and not all taken as
                    // Component.
                    const Component& c = *comps[i];
                    return std::type_index(typeid(c));
                },
                [&](std::size_t i) { return comps[i].get(); });
        return kinds.first(query, kind, matches);
    }

    const std::vector<GameObject*>& objects_;
    const scene_refs::ObjectIds& ids_;
    const Assets& assets_;
    const Registry& registry_;
    std::unordered_map<std::size_t, FirstOfKind<Component*>> kinds_;  // by object index
};

// Finds where parsing stops, for errors that carry no position of their own (a number
// too large for a double). Only runs after a parse has failed.
class ErrorOffset final : public nlohmann::json_sax<Json> {
public:
    std::size_t byte = 0;
    // Each value handler answers true because false would end the parse there, before the place
    // that fails.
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

// Lines count from 1, one more for each newline before `byte`. With a newline at index 1 and an
// error at byte 8, the answer is 2. An offset past the end counts the newlines of the whole text.
std::size_t lineAt(std::string_view text, std::size_t byte) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i)
        if (text[i] == '\n')
            ++line;
    return line;
}

}  // namespace

// Answers null after adding a problem when the text is not JSON; otherwise the result is whatever
// the check of the tree answers. Both readers fill the same document, so the check does not depend
// on which one ran.
std::shared_ptr<const SceneDocument> readSceneText(std::string_view text, const std::string& displayName,
                                                   const Registry& registry, const Assets& assets,
                                                   std::vector<std::string>& problems) {
    auto doc = std::make_shared<SceneDocument>();
    doc->file = displayName;
    // The quick reader takes the plain text scenes are written in; whatever it declines (a
    // mistake among it) the full parser reads and words.
    if (readPlainJson(text, doc->json))
        return checkSceneDocument(std::move(doc), registry, assets, problems);
    try {
        // Assigning replaces anything the quick reader may have left in the tree before it
        // declined.
        doc->json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // nlohmann reports the byte offset; turn it into a line for people.
        std::string what = e.what();
        // Drops the library's bracketed exception name in front; a message without these words is
        // kept whole.
        if (auto p = what.find("parse error"); p != std::string::npos)
            what = what.substr(p);
        problems.push_back(fmt::format("{}:{}: not valid JSON: {}", displayName, lineAt(text, e.byte), what));
        return nullptr;
    } catch (const Json::out_of_range& e) {
        // A number beyond the range of a double; the error has no position, so find it.
        ErrorOffset where;
        // Parses the same text again only for the position. Errors go to the handler instead of
        // being thrown, so this second run does not raise the exception again.
        Json::sax_parse(text, &where);
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos)
            what = what.substr(p + 2);
        problems.push_back(fmt::format("{}:{}: not valid JSON: {}", displayName, lineAt(text, where.byte), what));
        return nullptr;
    }
    return checkSceneDocument(std::move(doc), registry, assets, problems);
}

// `path` is only used to open the file; messages carry `displayName`. A failed read adds one
// problem, without a line number, and answers null.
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

// Size and modification time together, or nothing. The error_code overloads keep a missing file
// from throwing, and each step is checked because the file can vanish between two calls.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    stamp.time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    return stamp;
}

// Builds the document in passes, each over all objects, because parents and references may point
// at objects listed later. The result is in document order: created[i] belongs to doc.objects[i],
// which the parent indices and the Assigner both rely on.
std::vector<GameObject*> instantiateDocument(const SceneDocument& doc, Engine& engine) {
    std::vector<GameObject*> created;
    created.reserve(doc.objects.size());
    scene_refs::ObjectIds ids;
    ids.reserve(doc.objects.size());
    int scene = engine.activeSceneHandle();
    for (std::size_t i = 0; i < doc.objects.size(); ++i) {
        const auto& d = doc.objects[i];
        // The last argument is true for objects without a parent, which a negative index marks.
        GameObject& g = engine.createInScene(d.name, scene, d.active, d.parent < 0);
        g.tag = d.tag;
        g.layer = d.layer;
        Transform& t = g.transform();
        t.setLocalPosition(d.position);
        t.setLocalEulerAngles(d.rotation);
        t.setLocalScale(d.scale);
        created.push_back(&g);
        // Maps the id to the position in `created`. emplace keeps the first entry if an id comes
        // twice.
        ids.emplace(d.id, i);
    }
    // Waits until every object exists: if object 0 has parent 2, created[2] is not there yet while
    // object 0 is being made.
    for (std::size_t i = 0; i < doc.objects.size(); ++i)
        if (doc.objects[i].parent >= 0)
            engine.attachForLoad(*created[i], *created[static_cast<std::size_t>(doc.objects[i].parent)]);
    for (std::size_t i = 0; i < doc.objects.size(); ++i)
        for (const auto& c : doc.objects[i].components) {
            Component& comp = created[i]->addComponent(*c.type);
            // Only a Behaviour can be switched off, so the flag has no effect on other components.
            // It is set before activation at the end.
            if (auto* b = dynamic_cast<Behaviour*>(&comp); b && !c.enabled)
                b->setEnabled(false);
        }
    // Made only now, when all components are in place, since a field may refer to a component of
    // any object.
    Assigner assigner(created, ids, engine.assets(), engine.registry());
    for (std::size_t i = 0; i < doc.objects.size(); ++i) {
        const auto& comps = created[i]->components();
        // components()[0] is the transform; the declared ones follow in order.
        for (std::size_t c = 0; c < doc.objects[i].components.size(); ++c) {
            const auto& decl = doc.objects[i].components[c];
            // Declaration 0 is comps[1], declaration 1 is comps[2]. This holds only while
            // addComponent appends exactly one component for each declaration.
            Component* comp = comps[c + 1].get();
            for (const auto& v : decl.values) v.field->assign(static_cast<void*>(comp), *v.json, assigner);
        }
    }
    // Comes last, so that anything activation runs finds parents, components and field values
    // already set.
    engine.activateCreated(created);
    return created;
}

}  // namespace engine
