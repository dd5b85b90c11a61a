/*
 * Turns the text of a model list into a map of checked entries, or into one error message. load
 * reads the file and hands its text to parse, which checks the outer object, builds each entry
 * through entryOf and then checks links between entries. The helpers report a bad value by
 * throwing Refused, which parse turns into nullopt and a reason, so a caller gets a whole catalog
 * or none.
 */
#include "platform/models/catalog.h"

#include <cmath>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/models/refusal.h"

namespace engine::models {

namespace {

using detail::refuse;
using detail::Refused;

// An absent optional key counts as 0, the same as a written 0; an absent required key is refused.
std::int64_t count(const nlohmann::json& o, const char* key, const std::string& what, bool required) {
    auto it = o.find(key);
    if (it == o.end()) {
        if (required)
            refuse(fmt::format("{} has no \"{}\"", what, key));
        return 0;
    }
    // The sign is tested after conversion to 64 signed bits, so 18446744073709551615, which
    // converts to -1, is refused too.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0)
        refuse(fmt::format("{}: \"{}\" is not a whole number of zero or more", what, key));
    return it->get<std::int64_t>();
}

std::string text(const nlohmann::json& o, const char* key, const std::string& what) {
    auto it = o.find(key);
    if (it == o.end())
        return {};
    if (!it->is_string())
        refuse(fmt::format("{}: \"{}\" is not a string", what, key));
    return it->get<std::string>();
}

// Either slash is rejected whatever the platform, so the same catalog is judged alike everywhere.
// An embedded null is rejected because system calls would end the name there.
bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

CatalogEntry entryOf(const std::string& name, const nlohmann::json& o) {
    const std::string what = "model \"" + name + "\"";
    if (!o.is_object())
        refuse(what + " is not an object");
    CatalogEntry e;
    e.file = text(o, "file", what);
    // An absent "file" comes back from text as an empty string and is refused here.
    if (!plainFileName(e.file))
        refuse(fmt::format("{}: \"{}\" is not a file name inside the models folder", what, e.file));
    e.triangles = count(o, "triangles", what, false);
    e.bytes = count(o, "bytes", what, false);
    e.budgetTriangles = count(o, "budgetTriangles", what, true);
    e.budgetBytes = count(o, "budgetBytes", what, true);
    auto size = o.find("size");
    if (size == o.end() || !size->is_array() || size->size() != 3)
        refuse(what + ": \"size\" is not three numbers");
    for (int i = 0; i < 3; ++i) {
        const auto& v = (*size)[static_cast<std::size_t>(i)];
        // Written as a negated comparison so that a NaN, for which every comparison is false, is
        // refused along with zero and negatives.
        if (!v.is_number() || !(v.get<double>() > 0) || !std::isfinite(v.get<double>()))
            refuse(what + ": \"size\" is not three positive numbers");
        e.size[i] = v.get<float>();
    }
    e.animate = text(o, "animate", what);
    if (e.animate != "" && e.animate != "wheel" && e.animate != "door" && e.animate != "walker" && e.animate != "vehicle")
        refuse(fmt::format("{}: animate \"{}\" is none of wheel, door, walker, vehicle", what, e.animate));
    e.lod = text(o, "lod", what);
    if (auto d = o.find("lodDistance"); d != o.end()) {
        if (!d->is_number() || !(d->get<double>() >= 0) || !std::isfinite(d->get<double>()))
            refuse(what + ": \"lodDistance\" is not a distance");
        e.lodDistance = d->get<float>();
    }
    // Needs both values read first. The reverse case, a distance without a far model, is accepted.
    if (!e.lod.empty() && !(e.lodDistance > 0))
        refuse(what + " names a far model but no distance to draw it from");
    return e;
}

}  // namespace

// The map's std::less<> lets a string_view be looked up without building a string. The pointer
// refers into the map, so it lasts only as long as that entry.
const CatalogEntry* Catalog::find(std::string_view name) const {
    auto it = models.find(name);
    return it == models.end() ? nullptr : &it->second;
}

std::optional<Catalog> Catalog::parse(std::string_view source, std::string* error) {
    try {
        // With exceptions turned off, malformed text gives a discarded value, which the next test
        // turns into a refusal.
        const auto json = nlohmann::json::parse(source.begin(), source.end(), nullptr, false);
        if (json.is_discarded() || !json.is_object())
            refuse("is not a JSON object");
        if (auto f = json.find("format"); f == json.end() || !f->is_number_integer() || f->get<int>() != 1)
            refuse("is not of format 1");
        auto list = json.find("models");
        if (list == json.end() || !list->is_object())
            refuse("has no \"models\" object");
        Catalog catalog;
        for (const auto& [name, entry] : list->items()) catalog.models.emplace(name, entryOf(name, entry));
        // Runs after every entry is in the map, so a model may name a far model listed later in
        // the file.
        for (const auto& [name, entry] : catalog.models)
            if (!entry.lod.empty() && !catalog.find(entry.lod))
                refuse(fmt::format("model \"{}\" draws \"{}\" far away, which is not listed", name, entry.lod));
        return catalog;
    } catch (const Refused& r) {
        if (error)
            *error = r.message;
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
    }
    return std::nullopt;
}

std::optional<Catalog> Catalog::load(const std::filesystem::path& dir, std::string* error) {
    const std::filesystem::path path = dir / "models.json";
    const FileRead read = readRegularFile(path);
    if (!read.ok) {
        if (error)
            *error = path.string() + ": " + read.error;
        return std::nullopt;
    }
    // Collected locally so that the path can be put in front of the reason, and so that parse can
    // be called the same way when the caller passed no error string.
    std::string why;
    auto catalog = parse(read.text, &why);
    if (!catalog && error)
        *error = path.string() + ": " + why;
    return catalog;
}

}  // namespace engine::models
