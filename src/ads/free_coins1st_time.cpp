/*
 * On start, turns a stored FirstTime of 0 into 1; other values stay.
 */
#include "ads/free_coins1st_time.h"

#include "state/saved_keys.h"

namespace busline {

void FreeCoins1stTime::start() {
    if (engine::store().getInt(keys::FirstTime) == 0)
        engine::store().setInt(keys::FirstTime, 1);
}

}  // namespace busline
