#pragma once
// The flash of a pooled board effect: it swells from part size and fades out over its clip,
// so a pop, a blast or a special's line reads as one. Looks only: the board never waits on it.
#include "engine/Component.h"

class EffectBurst : public engine::Component {
public:
    float seconds = 0.5f;   // the effect's clip
    float startScale = 0.55f;
    float endScale = 1.35f;

    void OnEnable() override;
};
