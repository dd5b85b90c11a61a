/*
 * Reads the saved balance, adds with wrap-around and stores the sum before returning it, so
 * callers get the stored figure.
 */
#include "state/coins.h"

#include "platform/core/engine.h"
#include "platform/core/saved_store.h"

#include "state/saved_keys.h"

namespace busline {

std::int32_t addCoins(std::int64_t amount) {
    engine::SavedStore& store = engine::store();
    const std::int32_t balance = engine::wrappingAdd(store.getInt(keys::TotalCash), amount);
    store.setInt(keys::TotalCash, balance);
    return balance;
}

}  // namespace busline
