/*
 * Lists the fields of the effect record for the engine's record builder, each under a text name.
 */
#include "world/effect_data.h"

namespace busline {

// Each name repeats its member's spelling exactly, and a member added to the struct needs its own
// entry here to be known to the builder.
void EffectData::describeRecord(engine::RecordBuilder<EffectData>& r) {
    r.field("m_bFoldoutOpen", &EffectData::m_bFoldoutOpen)
        .field("m_fTimeSec", &EffectData::m_fTimeSec)
        .field("m_goEffect", &EffectData::m_goEffect)
        .field("m_bTransformFoldout", &EffectData::m_bTransformFoldout)
        .field("m_goPos", &EffectData::m_goPos)
        .field("m_goRotation", &EffectData::m_goRotation)
        .field("m_goScale", &EffectData::m_goScale)
        .field("m_bSortingFoldout", &EffectData::m_bSortingFoldout)
        .field("m_SortingLayerID", &EffectData::m_SortingLayerID)
        .field("m_SortingOrder", &EffectData::m_SortingOrder);
}

}  // namespace busline
