#pragma once

#include <cstdint>

#include "platform/core/engine.h"

namespace busline {

// Where and when an effect is placed: a plain record kept with the scene; nothing reads it.
struct EffectData {
    bool m_bFoldoutOpen = true;
    float m_fTimeSec = 0;
    engine::Ref<engine::GameObject> m_goEffect;
    bool m_bTransformFoldout = true;
    engine::Vector3 m_goPos;
    engine::Vector3 m_goRotation;
    engine::Vector3 m_goScale = engine::Vector3::one();
    bool m_bSortingFoldout = true;
    std::int32_t m_SortingLayerID = 0;
    std::int32_t m_SortingOrder = 0;

    static void describeRecord(engine::RecordBuilder<EffectData>& r);
};

}  // namespace busline
