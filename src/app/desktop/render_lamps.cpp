/*
 * Turns the drawn instances of a lit scenery component into lamps for the lighting, appending to
 * what the list already holds.
 */
#include "app/desktop/render_lamps.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"

namespace app::desktop {

void appendLamps(const engine::SceneryInstances& scenery, std::vector<SceneLamp>& out) {
    // Written as a negated comparison so that NaN is turned away too.
    if (!(scenery.light > 0) || !std::isfinite(scenery.light))
        return;
    engine::Transform& t = scenery.transform();
    const engine::Vector3 scale = t.lossyScale();
    // With a scale of 2, a light of 10 reaches 20 m and a box 6 high gives a height of 12.
    const float grow = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    const float reach = scenery.light * grow;
    if (!std::isfinite(reach) || reach <= 0)
        return;
    for (const auto& in : scenery.drawn()) {
        const engine::Vector3 head = t.transformPoint(in.position + engine::Vector3{0, in.size.y * 0.5f, 0});
        if (!std::isfinite(head.x + head.y + head.z))
            continue;
        SceneLamp lamp;
        lamp.position = head;
        lamp.reach = reach;
        lamp.height = in.size.y * grow;  // down from the head to the foot of the post
        out.push_back(lamp);
    }
}

}  // namespace app::desktop
