/*
 * Files boxes under ground cells and takes them out again. insert() picks a level and records the
 * level, the cells and the place in the member list in the box's entry. remove() undoes the filing
 * from that record, so an entry's cells must not change while it is filed.
 */
#include "platform/components/still_index.h"

#include <algorithm>

namespace engine {

// Adding 2^30 makes negative cell numbers positive, so each fits 31 bits: x = -1 becomes 2^30 - 1.
// The level takes the top two bits, enough for the four cell sizes.
std::uint64_t StillIndex::keyOf(int level, std::int32_t x, std::int32_t z) {
    const auto ux = static_cast<std::uint64_t>(static_cast<std::int64_t>(x) + (1LL << 30));
    const auto uz = static_cast<std::uint64_t>(static_cast<std::int64_t>(z) + (1LL << 30));
    return (static_cast<std::uint64_t>(level) << 62) | (ux << 31) | uz;
}

StillIndex::Id StillIndex::insert(const Vector3& min, const Vector3& max) {
    Id id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<Id>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[id];
    e.min = min;
    e.max = max;
    // Queries run with a stamp other than 0, so a reused id is not mistaken for one already
    // reported.
    e.stamp = 0;
    int level = 0;
    for (; level < kLevels - 1; ++level) {
        e.cells = cellsOf(level, min, max);
        // A difference below 4 means at most four cells: x from 0 to 30 covers cells 0 to 3 at 8 m
        // and fits, while 0 to 40 reaches cell 5 and tries 64 m.
        if (e.cells.x1 - e.cells.x0 < kSpan && e.cells.z1 - e.cells.z0 < kSpan)
            break;
    }
    e.level = static_cast<std::int8_t>(level);
    e.memberAt = static_cast<std::uint32_t>(members_[level].size());
    members_[level].push_back(id);
    if (level < kLevels - 1)
        for (std::int32_t x = e.cells.x0; x <= e.cells.x1; ++x)
            for (std::int32_t z = e.cells.z0; z <= e.cells.z1; ++z) cells_[keyOf(level, x, z)].push_back(id);
    ++count_;
    return id;
}

void StillIndex::remove(Id id) {
    Entry& e = entries_.at(id);
    if (e.level < 0)
        return;
    const int level = e.level;
    std::vector<Id>& members = members_[level];
    // The last member fills the gap, so no other places shift; this also holds when the box is
    // itself the last.
    const Id last = members.back();
    members[e.memberAt] = last;
    entries_[last].memberAt = e.memberAt;
    members.pop_back();
    if (level < kLevels - 1)
        for (std::int32_t x = e.cells.x0; x <= e.cells.x1; ++x)
            for (std::int32_t z = e.cells.z0; z <= e.cells.z1; ++z) {
                auto it = cells_.find(keyOf(level, x, z));
                std::vector<Id>& ids = it->second;
                *std::find(ids.begin(), ids.end(), id) = ids.back();
                ids.pop_back();
                // Emptied cells are erased, so the map holds only cells with boxes in them.
                if (ids.empty())
                    cells_.erase(it);
            }
    e.level = -1;
    free_.push_back(id);
    --count_;
}

}  // namespace engine
