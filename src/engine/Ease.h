#pragma once
// Easing curves for tweens: a normalised time 0..1 in, an eased progress out.
// Every curve maps 0 to 0 and 1 to 1; Back and Elastic overshoot in between.

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// Eased progress at `t`; t is clamped to 0..1.
float EvaluateEase(Ease ease, float t);

} // namespace engine
