/*
 * Looks up material properties and assets by name, and fills the asset tables from the JSON files
 * of a directory. loadDirectory() adds textures, sprites and audio clips as it reads each file,
 * but holds the materials back until the end, when the textures they name can be found. Bad
 * content doesn't stop the load: it is noted in a list of problems or passed over, and the rest
 * goes on.
 */
#include "platform/core/assets.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"

namespace engine {

void Material::setColor(std::string_view property, const Color& c) {
    // "_Color" lives in its own field and not in the map; getColor() and hasProperty() make the
    // same exception, so the three must change together.
    if (property == "_Color")
        color = c;
    else
        colors[std::string(property)] = c;
}

Color Material::getColor(std::string_view property) const {
    if (property == "_Color")
        return color;
    auto it = colors.find(property);
    // White stands for a property that isn't set, so use hasProperty() to tell it from one set to
    // white.
    return it == colors.end() ? Color::white() : it->second;
}

// Storing a null texture under a name still creates the entry, and hasProperty() then reports it
// as present.
void Material::setTexture(std::string_view property, std::shared_ptr<Texture> t) {
    if (property == "_MainTex")
        mainTexture = std::move(t);
    else
        textures[std::string(property)] = std::move(t);
}

std::shared_ptr<Texture> Material::getTexture(std::string_view property) const {
    if (property == "_MainTex")
        return mainTexture;
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
}

float Material::getFloat(std::string_view property) const {
    auto it = floats.find(property);
    return it == floats.end() ? 0.0f : it->second;
}

bool Material::hasProperty(std::string_view property) const {
    // The two built-in properties count as present in every material, even when mainTexture is
    // null.
    return property == "_Color" || property == "_MainTex" || colors.count(property) || textures.count(property) ||
           floats.count(property);
}

std::shared_ptr<void> Assets::find(const std::type_info& type, std::string_view name) const {
    // The spelled-out return type lets one lambda serve all the maps, turning each one's pointer
    // type into shared_ptr<void>. The caller has to cast back to the very type it asked for.
    auto look = [&](const auto& map) -> std::shared_ptr<void> {
        auto it = map.find(name);
        return it == map.end() ? nullptr : it->second;
    };
    if (type == typeid(Texture))
        return look(textures_);
    if (type == typeid(Sprite))
        return look(sprites_);
    if (type == typeid(AudioClip))
        return look(clips_);
    if (type == typeid(Material))
        return look(materials_);
    // Types are matched exactly, so a class derived from one of these four finds nothing.
    return nullptr;
}

namespace {
bool readColor(const nlohmann::json& j, Color& c) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4)
        return false;
    for (const auto& x : j)
        if (!x.is_number())
            return false;
    // Written only after all the checks, so a rejected value leaves the caller's default colour
    // alone. [1, 0, 0] gets an alpha of 1; a list of two or five numbers is refused. The numbers
    // themselves aren't held to a range.
    c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
    return true;
}
}  // namespace

// File layout:
//   { "format": 1,
//     "textures":   [ { "name": "Road", "color": [0.3, 0.3, 0.3] } ],
//     "sprites":    [ { "name": "Heart", "color": [1, 0, 0, 1] } ],
//     "audioClips": [ { "name": "Horn1", "length": 1.2, "sound": "horn" } ],
//     "materials":  [ { "name": "Asphalt", "color": [1, 1, 1], "mainTexture": "Road",
//                       "colors": { "_EmissionColor": [0, 0, 0] }, "floats": { "_Glossiness": 0.2 } } ] }
std::vector<std::string> Assets::loadDirectory(const std::filesystem::path& assetsDir) {
    std::vector<std::string> problems;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code passed in, a directory that can't be opened gives an empty loop instead
    // of an exception, and the result is an empty list of problems. Subdirectories aren't entered.
    for (const auto& e : std::filesystem::directory_iterator(assetsDir, ec))
        if (e.path().extension() == ".json")
            files.push_back(e.path());
    // Directory order is unspecified; sorting makes the assets load, and the problems appear, in
    // the same order each time.
    std::sort(files.begin(), files.end());
    // Materials may name textures declared in any file, so they go last.
    std::vector<std::pair<std::string, nlohmann::json>> materials;
    for (const auto& file : files) {
        std::string fname = file.filename().string();
        FileRead read = readRegularFile(file);
        if (!read.ok) {
            problems.push_back(fmt::format("{}: {}", fname, read.error));
            continue;
        }
        // The last argument turns exceptions off, so broken JSON comes back as a discarded value,
        // which the next check catches.
        nlohmann::json doc = nlohmann::json::parse(read.text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            problems.push_back(fmt::format("{}: not a valid JSON object", fname));
            continue;
        }
        // A missing section is fine, one that isn't a list is a problem, and an entry without a
        // string name is reported and skipped. The callbacks can therefore read "name" without
        // checking it.
        auto each = [&](const char* key, auto&& fn) {
            if (!doc.contains(key))
                return;
            if (!doc[key].is_array())
                return problems.push_back(fmt::format("{}: \"{}\" must be a list", fname, key));
            for (const auto& item : doc[key]) {
                if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) {
                    problems.push_back(fmt::format("{}: every entry of \"{}\" needs a \"name\"", fname, key));
                    continue;
                }
                fn(item);
            }
        };
        // A bad colour is reported, but the asset is still added with its default one.
        auto color = [&](const nlohmann::json& item, Color& c) {
            if (item.contains("color") && !readColor(item["color"], c))
                problems.push_back(
                    fmt::format("{}: {}: \"color\" must be 3 or 4 numbers", fname, item["name"].get<std::string>()));
        };
        each("textures", [&](const nlohmann::json& item) {
            auto t = std::make_shared<Texture>();
            t->name = item["name"];
            color(item, t->color);
            add(std::move(t));
        });
        each("sprites", [&](const nlohmann::json& item) {
            auto s = std::make_shared<Sprite>();
            s->name = item["name"];
            color(item, s->color);
            add(std::move(s));
        });
        each("audioClips", [&](const nlohmann::json& item) {
            auto c = std::make_shared<AudioClip>();
            c->name = item["name"];
            if (item.contains("length")) {
                // Zero is accepted. A negative or non-numeric length is reported and the clip
                // keeps its default, but it is added all the same.
                if (item["length"].is_number() && item["length"].get<float>() >= 0)
                    c->length = item["length"];
                else
                    problems.push_back(fmt::format("{}: {}: \"length\" must be a number of seconds", fname, c->name));
            }
            // A "sound" that isn't a string is passed over without a report.
            if (item.contains("sound") && item["sound"].is_string())
                c->sound = item["sound"];
            add(std::move(c));
        });
        // The entry is copied together with its file name, because doc is gone by the time the
        // materials are built.
        each("materials", [&](const nlohmann::json& item) { materials.emplace_back(fname, item); });
    }
    // Every file's textures are in by now, so a material in a.json can use a texture declared in
    // z.json.
    for (const auto& [fname, item] : materials) {
        auto m = std::make_shared<Material>();
        m->name = item["name"];
        if (item.contains("color") && !readColor(item["color"], m->color))
            problems.push_back(fmt::format("{}: {}: \"color\" must be 3 or 4 numbers", fname, m->name));
        // The init-capture gives the lambda its own reference to fname, a structured binding,
        // which some compilers won't capture through a plain [&].
        auto texture = [&, &fname = fname](const nlohmann::json& v) -> std::shared_ptr<Texture> {
            if (!v.is_string())
                return nullptr;
            // An unknown name is reported and yields null, so the material is still added, only
            // without that texture. A value that isn't a string yields null with no report.
            auto t = find<Texture>(v.get<std::string>());
            if (!t)
                problems.push_back(fmt::format("{}: {}: unknown texture \"{}\"", fname, m->name, v.get<std::string>()));
            return t;
        };
        if (item.contains("mainTexture"))
            m->mainTexture = texture(item["mainTexture"]);
        if (item.contains("colors") && item["colors"].is_object())
            for (auto it = item["colors"].begin(); it != item["colors"].end(); ++it) {
                Color c;
                // Unlike the main "color", an unreadable entry here is left out silently, and
                // getColor() then answers white for it.
                if (readColor(it.value(), c))
                    m->colors[it.key()] = c;
            }
        // Entries that aren't numbers are dropped without a report, so getFloat() gives 0 for
        // them.
        if (item.contains("floats") && item["floats"].is_object())
            for (auto it = item["floats"].begin(); it != item["floats"].end(); ++it)
                if (it.value().is_number())
                    m->floats[it.key()] = it.value().get<float>();
        add(std::move(m));
    }
    return problems;
}

}  // namespace engine
