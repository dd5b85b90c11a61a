// Fuzz target "store": the saved store's file text, through the reader, the writer and a
// store opened on a folder holding it.
//
// Checks, each an abort() so that the fuzzer keeps the input:
//  - what the reader takes from a file, written out and read again, gives the same values
//    (floats by their bits, any NaN as NaN), and the text written reads back with no problem
//    and no entry skipped;
//  - the text cache writes the same text as the whole-file writer, also after some entries
//    changed or went;
//  - the reader finds the text to be JSON exactly when a general JSON reader does (its problems
//    for a file that is not JSON name a line and column; those for JSON of another shape don't);
//  - a store opened on a folder holding the text has exactly the values the reader gives, or,
//    when the reader finds the file unreadable, starts empty with the file moved aside.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/saved_store.h"
#include "platform/core/saved_store_format.h"

namespace {

namespace fs = std::filesystem;
using engine::SavedStore;

void removeFolder();

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_store: %s\n", what);
    removeFolder();  // an abort runs no exit handlers
    std::abort();
}

bool sameValue(const SavedStore::Value& a, const SavedStore::Value& b) {
    if (a.index() != b.index())
        return false;
    if (const auto* f = std::get_if<float>(&a)) {
        const float g = std::get<float>(b);
        if (std::isnan(*f) || std::isnan(g))
            return std::isnan(*f) && std::isnan(g);
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(g);
    }
    return a == b;
}

bool sameValues(const SavedStore::Values& a, const SavedStore::Values& b) {
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !sameValue(i->second, j->second))
            return false;
    return true;
}

// The values a store takes from a file the reader could read: the last entry of a key counts,
// and a skipped one leaves the key out.
SavedStore::Values valuesOf(const engine::StoreText& text) {
    SavedStore::Values values;
    for (const engine::StoreTextEntry& entry : text.entries) {
        if (entry.skipped.empty())
            values.insert_or_assign(entry.key, entry.value);
        else
            values.erase(entry.key);
    }
    return values;
}

// Reads back text the writer wrote: it must be whole, with nothing skipped.
SavedStore::Values readBack(const std::string& written) {
    const engine::StoreText again = engine::readStoreText(written);
    if (!again.problem.empty())
        fail("the text written for a file's values is unreadable");
    for (const engine::StoreTextEntry& entry : again.entries)
        if (!entry.skipped.empty())
            fail("the text written for a file's values has an entry the reader skips");
    return valuesOf(again);
}

void checkRoundTrip(const SavedStore::Values& values) {
    std::string written;
    const bool valid = engine::formatStoreText(values, written);
    const SavedStore::Values back = readBack(written);
    if (valid) {
        if (!sameValues(values, back))
            fail("values written and read back differ");
        return;
    }
    // Text that was not valid UTF-8 comes back with U+FFFD in its place; from there on the
    // values must hold steady.
    std::string again;
    if (!engine::formatStoreText(back, again))
        fail("values read back from written text are not valid UTF-8");
    if (!sameValues(back, readBack(again)))
        fail("values written, read, written and read again differ");
}

void checkCache(const SavedStore::Values& values) {
    engine::StoreTextCache cache;
    std::string whole, cached;
    bool valid = engine::formatStoreText(values, whole);
    if (cache.format(values, cached) != valid || cached != whole)
        fail("the text cache writes other text than the writer");

    // Change some entries, drop others, add one, as a frame of the game would.
    SavedStore::Values changed = values;
    std::size_t i = 0;
    for (const auto& [key, value] : values) {
        if (i % 3 == 0) {
            changed.erase(key);
            cache.changed(key);
        } else if (i % 3 == 1) {
            changed[key] = static_cast<std::int32_t>(i);
            cache.changed(key);
        }
        ++i;
    }
    changed["fuzz.added"] = std::string("added");
    cache.changed("fuzz.added");
    valid = engine::formatStoreText(changed, whole);
    if (cache.format(changed, cached) != valid || cached != whole)
        fail("the text cache writes other text than the writer after a change");
}

// Whether the text is JSON, by the general reader, if it can tell: it stops at a number beyond
// a double, which is JSON, before it has seen the rest, and takes a zero byte for the end.
std::optional<bool> isJson(std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    try {
        [[maybe_unused]] const nlohmann::json parsed = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::out_of_range&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

fs::path g_dir;  // this process's own folder for the store's file

void removeFolder() {
    std::error_code ec;
    fs::remove_all(g_dir, ec);
}

void checkStore(std::string_view text, const engine::StoreText& parsed) {
    const fs::path file = g_dir / SavedStore::kFileName;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush())
            fail("cannot write the store's file in the temporary folder");
    }
    {
        engine::Log log;
        log.setEcho(false);
        SavedStore store(log, g_dir);
        if (parsed.problem.empty()) {
            if (!sameValues(store.values(), valuesOf(parsed)))
                fail("a store opened on the file holds other values than the reader gives");
        } else {
            std::error_code ec;
            if (!store.values().empty())
                fail("a store opened on an unreadable file is not empty");
            if (fs::exists(file, ec))
                fail("an unreadable store file was not moved aside");
        }
        store.abandon();
    }
    // Everything but the lock goes before the next input.
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(g_dir, ec))
        if (entry.path().filename() != engine::DataDirLock::kFileName)
            fs::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : base) / "busline-fuzz-store-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        fail("cannot make a temporary folder");
    g_dir = pattern;
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::StoreText parsed = engine::readStoreText(text);
    const bool json = parsed.problem.empty() || !parsed.problem.starts_with("line ");
    if (const std::optional<bool> general = isJson(text); general && json != *general)
        fail(json ? "the reader takes text that is not JSON" : "the reader refuses text that is JSON");
    if (parsed.problem.empty()) {
        const SavedStore::Values values = valuesOf(parsed);
        checkRoundTrip(values);
        checkCache(values);
    }
    checkStore(text, parsed);
    return 0;
}
