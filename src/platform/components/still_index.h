#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"

namespace engine {

// Boxes that stay where they are, filed by where they stand on the ground so that a query
// looks only at the boxes around it, however many there are elsewhere.
//
// The ground is cut into square cells at four sizes (8, 64, 512 and 4,096 m). A box is filed
// at the smallest size where it covers at most 4 x 4 cells, in every cell it covers; a box too
// big even for the largest cells waits in a list of its own. A query walks, at each size that
// holds boxes, the cells its own bounds cover (or the size's whole list when that is cheaper)
// and reports each box whose bounds meet its own once. Filing and removing cost a few cell
// updates; nothing is done per step for a box that stays.
//
// Chosen over a tree of boxes because the world is spread along the ground, boxes come and go
// one at a time when something starts or stops moving, and a grid changes in place at a cost
// that does not depend on what else is filed.
class StillIndex {
public:
    using Id = std::uint32_t;

    // Files a box by its world-aligned bounds (finite); ids are reused after removal.
    Id insert(const Vector3& min, const Vector3& max);
    void remove(Id id);
    std::size_t size() const { return count_; }

    // Calls f(id) once for every filed box whose bounds meet [min, max] (touching counts).
    template <class F>
    void query(const Vector3& min, const Vector3& max, F&& f) {
        if (++stamp_ == 0) {  // after four billion queries: start the marks again
            for (Entry& e : entries_) e.stamp = 0;
            stamp_ = 1;
        }
        for (int level = 0; level < kLevels; ++level) {
            const std::vector<Id>& members = members_[level];
            if (members.empty())
                continue;
            if (level == kLevels - 1) {
                visitAll(members, min, max, f);
                continue;
            }
            if (members.size() <= 8) {  // cheaper to test them all than to find a cell
                visitAll(members, min, max, f);
                continue;
            }
            const Cells c = cellsOf(level, min, max);
            const std::uint64_t walked =
                static_cast<std::uint64_t>(c.x1 - c.x0 + 1) * static_cast<std::uint64_t>(c.z1 - c.z0 + 1);
            // A cell lookup costs about as much as eight bounds tests (walked * 8 >= members,
            // written so that the walk of a query across every cell does not overflow).
            if (walked >= (members.size() + 7) / 8) {
                visitAll(members, min, max, f);
                continue;
            }
            for (std::int32_t x = c.x0; x <= c.x1; ++x)
                for (std::int32_t z = c.z0; z <= c.z1; ++z) {
                    auto it = cells_.find(keyOf(level, x, z));
                    if (it != cells_.end())
                        visitAll(it->second, min, max, f);
                }
        }
    }

private:
    static constexpr int kLevels = 5;  // four cell sizes and the list of boxes too big for them
    static constexpr int kSpan = 4;    // the most cells a box covers along x or z at its size

    struct Cells {
        std::int32_t x0, z0, x1, z1;
    };
    struct Entry {
        Vector3 min, max;
        Cells cells{};
        std::uint32_t stamp = 0;     // the last query that reported it
        std::uint32_t memberAt = 0;  // its place in members_[level]
        std::int8_t level = -1;      // -1: a free id
    };

    static Cells cellsOf(int level, const Vector3& min, const Vector3& max) {
        const float perCell = kPerCell[level];
        return {cellAt(min.x, perCell), cellAt(min.z, perCell), cellAt(max.x, perCell), cellAt(max.z, perCell)};
    }
    // The cell along one ground axis; cell numbers are held to 31 bits so that two of them
    // and the level make one key, and the span between two fits an int32 (boxes thousands of
    // kilometres out share the outermost cells, which costs only speed).
    static std::int32_t cellAt(float v, float perCell) {
        constexpr float kLimit = 1073741760.0f;  // 2^30 - 64, the largest float below 2^30
        const float c = std::clamp(v * perCell, -kLimit, kLimit);
        const auto i = static_cast<std::int32_t>(c);  // towards zero, then down for negatives
        return c < static_cast<float>(i) ? i - 1 : i;
    }
    // Cells per metre at each size (8, 64, 512 and 4,096 m): powers of two, so exact.
    static constexpr float kPerCell[] = {1 / 8.0f, 1 / 64.0f, 1 / 512.0f, 1 / 4096.0f};
    static std::uint64_t keyOf(int level, std::int32_t x, std::int32_t z);

    template <class F>
    void visitAll(const std::vector<Id>& ids, const Vector3& min, const Vector3& max, F& f) {
        for (Id id : ids) {
            Entry& e = entries_[id];
            if (e.stamp == stamp_)
                continue;
            e.stamp = stamp_;
            if (e.min.x <= max.x && min.x <= e.max.x && e.min.y <= max.y && min.y <= e.max.y && e.min.z <= max.z &&
                min.z <= e.max.z)
                f(id);
        }
    }

    std::vector<Entry> entries_;
    std::vector<Id> free_;
    std::vector<Id> members_[kLevels];
    std::unordered_map<std::uint64_t, std::vector<Id>> cells_;
    std::size_t count_ = 0;
    std::uint32_t stamp_ = 0;
};

}  // namespace engine
