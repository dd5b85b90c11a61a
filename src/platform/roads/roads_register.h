#pragma once

namespace engine {

class Registry;

// The road network and the levels' routes.
void registerRoadTypes(Registry& registry);

}  // namespace engine
