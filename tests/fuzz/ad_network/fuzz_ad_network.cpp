// The bytes of an ad_network.json read as the ad network reads its file, with what the
// settings must hold whatever the file says: the latency and the auto-close time are
// seconds of 0 or more, and a setting read without a problem holds the value as written.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ad_network.h"

namespace {

using engine::Json;
using engine::ads::AdNetworkSettings;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_ad_network: %s\n", what);
    std::abort();
}

bool mentions(const std::vector<std::string>& problems, std::string_view key) {
    for (const auto& p : problems)
        if (p.find(key) != std::string::npos)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    AdNetworkSettings settings;
    std::vector<std::string> problems;
    if (!engine::ads::readAdNetworkText(text, settings, problems)) {
        if (!problems.empty())
            fail("a file that is not JSON gave problems of its settings");
        return 0;
    }
    if (!std::isfinite(settings.latency) || settings.latency < 0)
        fail("the latency is not seconds of 0 or more");
    if (settings.autoClose && (!std::isfinite(*settings.autoClose) || *settings.autoClose < 0))
        fail("the auto-close time is not seconds of 0 or more");

    // A value read without a problem is the value the file holds, as written.
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object())
        return 0;
    if (auto it = json.find("adValue"); it != json.end() && it->is_object() && !mentions(problems, "'adValue.")) {
        if (auto m = it->find("micros"); m != it->end() && Json(settings.adValue.valueMicros).dump() != m->dump())
            fail("the ad value's micros are not the number written");
        if (auto c = it->find("currency"); c != it->end() && *c != settings.adValue.currencyCode)
            fail("the ad value's currency is not the one written");
    }
    if (auto it = json.find("latency"); it != json.end() && !mentions(problems, "'latency'") && *it != settings.latency)
        fail("the latency is not the number written");
    return 0;
}
