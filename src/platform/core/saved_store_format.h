#pragma once

// The saved store's file format: the text the store writes and the one-pass reader that takes
// it back, entry by entry. Nothing here touches the disk (see durable_file.h for that).
//
// The file, format 1. One entry per line, sorted by key, so it reads and diffs well:
//
//   {
//     "format": 1,
//     "values": {
//       "best_lap": {"int": 83},
//       "driver": {"string": "Ana"},
//       "volume": {"float": 0.75}
//     }
//   }
//
// Each value is an object with a single member naming its type: "int" (32-bit), "float" or
// "string". Floats are written in the shortest form that reads back to the same bits and
// always carry a '.' or an exponent (5.0, not 5), so a person can tell them from ints;
// infinities and NaN, which JSON has no numbers for, are the strings "inf", "-inf", "nan".
// Keys and strings are UTF-8; bytes that are not valid UTF-8 are written as U+FFFD.
// Members other than "format" and "values" are ignored so later versions can add some.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/saved_store.h"

namespace engine {

// Writes the whole file for `values` into `out` (cleared first, its capacity kept).
// Answers false if some key or string was not valid UTF-8.
bool formatStoreText(const SavedStore::Values& values, std::string& out);

// Builds the same text as formatStoreText, formatting only the entries changed since the
// last call and copying the others' text from then. The store reports each key it sets or
// deletes (changed) and anything wider (changedAll); nothing is formatted until format().
class StoreTextCache {
public:
    void changed(std::string_view key);
    void changedAll();
    // Writes the whole file for `values` into `out`, as formatStoreText does and answering the same.
    bool format(const SavedStore::Values& values, std::string& out);

private:
    struct Entry {
        std::string text;  // "key": {"type": value}
        bool valid = true;
    };
    void render(Entry& entry, std::string_view key, const SavedStore::Value& value);

    std::map<std::string, Entry, std::less<>> entries_;
    std::vector<std::string> changed_;  // keys set or deleted since the last format
    bool all_ = true;                   // entries_ is to be built again from the values
    std::size_t invalid_ = 0;           // entries holding text that is not valid UTF-8
};

// One entry of a file as read: its value, or why it is skipped.
struct StoreTextEntry {
    std::string key;
    SavedStore::Value value;
    std::string skipped;  // why the entry is not read, or empty
};

// What the reader made of a file: a problem that makes the whole file unreadable, or its
// entries in file order (a key may come twice; the last one counts).
struct StoreText {
    std::string problem;
    std::vector<StoreTextEntry> entries;
};

// Reads a store file in one pass over its text, strictly as JSON. No depth of nesting and no
// size of number can crash it or set the file aside: such a value is one entry that is skipped.
StoreText readStoreText(std::string_view text);

// How a message shows text taken from the file: whole when short, else its start and its
// length, so that no line ever reprints an unbounded value. Quoted as a JSON string if asked.
std::string shownInMessage(std::string_view text, bool quoted);

}  // namespace engine
