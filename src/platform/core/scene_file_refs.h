#pragma once

// References in scene files, "#id" naming an object and "#id:Type" a component on it: how
// their text splits, and the lookup of the first component of a kind that the checker (over
// declared types) and the loader (over created components) both use.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine::scene_refs {

// Views into the reference's text, which must outlive them.
struct RefText {
    std::string_view id;
    std::string_view type;  // empty: the object itself
};

// Splits "#id" or "#id:Type"; answers false if the text is neither.
inline bool splitRef(const std::string& text, RefText& out) {
    if (text.size() < 2 || text[0] != '#')
        return false;
    const std::string_view all(text);
    auto colon = all.find(':', 1);
    out.id = all.substr(1, colon == std::string_view::npos ? std::string_view::npos : colon - 1);
    out.type = colon == std::string_view::npos ? std::string_view() : all.substr(colon + 1);
    return !out.id.empty() && (colon == std::string_view::npos || !out.type.empty());
}
// The views would outlive a temporary text.
bool splitRef(std::string&& text, RefText& out) = delete;

// Object index by id; the ids are views into the document's objects, which outlive the map.
using ObjectIds = std::unordered_map<std::string_view, std::size_t>;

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

}  // namespace engine::scene_refs
