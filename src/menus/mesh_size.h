#pragma once

#include "platform/components/renderer.h"
#include "platform/core/engine.h"

namespace busline {

// Holds a reference to the mesh of a menu model; nothing acts on it.
class MeshSize : public engine::Behaviour {
public:
    engine::Ref<engine::Renderer> mesh;

    static void describe(engine::TypeBuilder<MeshSize>& t) { t.field("mesh", &MeshSize::mesh); }
};

}  // namespace busline
