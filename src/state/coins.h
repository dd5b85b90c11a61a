#pragma once

#include <cstdint>

namespace busline {

// The game's one coin adder, for every screen that pays or charges: "TotalCash" +=
// amount. A balance pushed past either end of the 32-bit range wraps around
// (2147483600 + 100 gives -2147483596) instead of overflowing; a charge passes the
// price negated in 64 bits (-std::int64_t{price}), defined for any 32-bit price.
// Returns the new balance. The coin labels are the caller's to refresh
// (refreshCoinLabels()).
std::int32_t addCoins(std::int64_t amount);

}  // namespace busline
