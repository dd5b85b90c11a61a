#include "platform/components/still_index.h"

#include <algorithm>

namespace engine {

namespace {
// Cells per metre at each size (8, 64, 512 and 4,096 m): powers of two, so exact.
constexpr float kPerCell[] = {1 / 8.0f, 1 / 64.0f, 1 / 512.0f, 1 / 4096.0f};
// Cell numbers are held to 31 bits so that two of them and the level make one key; boxes
// past that (thousands of kilometres out) share the outermost cells, which costs only speed.
constexpr float kCellLimit = 1073741823.0f;  // 2^30 - 1

std::int32_t cellAt(float v, float perCell) {
    const float c = std::clamp(v * perCell, -kCellLimit, kCellLimit);
    const auto i = static_cast<std::int32_t>(c);  // towards zero, then down for negatives
    return c < static_cast<float>(i) ? i - 1 : i;
}
}  // namespace

StillIndex::Cells StillIndex::cellsOf(int level, const Vector3& min, const Vector3& max) {
    const float s = kPerCell[level];
    return {cellAt(min.x, s), cellAt(min.z, s), cellAt(max.x, s), cellAt(max.z, s)};
}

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
    e.stamp = 0;
    int level = 0;
    for (; level < kLevels - 1; ++level) {
        e.cells = cellsOf(level, min, max);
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
                if (ids.empty())
                    cells_.erase(it);
            }
    e.level = -1;
    free_.push_back(id);
    --count_;
}

}  // namespace engine
