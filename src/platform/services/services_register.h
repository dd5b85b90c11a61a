#pragma once

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/services/application.h"

namespace engine {

struct ServiceSettings {
    ApplicationSettings application;
};

// Adds the Application, Device and AndroidBridge systems; a second call adds nothing.
void installServices(Engine& engine);
void installServices(Engine& engine, const ServiceSettings& settings);

// The services are systems, not scene components, so there is no type to register yet;
// kept so the engine factory has one registration call per layer.
void registerServiceTypes(Registry& registry);

}  // namespace engine
