#pragma once

// References in scene files, "#id" naming an object and "#id:Type" a component on it: how
// their text splits, and the lookup of the first component of a kind that the checker (over
// declared types) and the loader (over created components) both use.

#include <cstddef>
#include <map>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine::scene_refs {

struct RefText {
    std::string id;
    std::string type;  // empty: the object itself
};

// Splits "#id" or "#id:Type"; answers false if the text is neither.
inline bool splitRef(const std::string& text, RefText& out) {
    if (text.size() < 2 || text[0] != '#')
        return false;
    auto colon = text.find(':', 1);
    out.id = text.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
    out.type = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    return !out.id.empty() && (colon == std::string::npos || !out.type.empty());
}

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
