/*
 * Installs the service systems on an engine, adding just those it lacks. A system already present
 * is kept as it is, so settings passed on a later call don't reach it.
 */
#include "platform/services/services_register.h"

#include "platform/services/android_bridge.h"
#include "platform/services/device.h"

namespace engine {

void installServices(Engine& engine) {
    installServices(engine, ServiceSettings{});
}

void installServices(Engine& engine, const ServiceSettings& settings) {
    if (!engine.system<Application>())
        engine.addSystem<Application>(engine, settings.application);
    if (!engine.system<Device>())
        engine.addSystem<Device>(engine);
    if (!engine.system<AndroidBridge>())
        engine.addSystem<AndroidBridge>(engine);
}

void registerServiceTypes(Registry& /*registry*/) {}

}  // namespace engine
