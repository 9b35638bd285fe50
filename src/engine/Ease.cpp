/*
 * Turns an Ease value and a time into eased progress by running the matching tweeny curve from 0
 * to 1. EvaluateEase answers for times at or beyond either end itself, so the curves see only
 * times strictly between 0 and 1. No state is kept between calls.
 */
#include "engine/Ease.h"

#include <tweeny/easing.h>

namespace engine {

namespace {
// A template because each tweeny curve is a type of its own. With the range fixed at 0 to 1, the
// value is the progress itself: InQuad at 0.5 gives 0.25, OutQuad 0.75.
template <class Curve>
float Run(const Curve& curve, float t) {
    return curve.run(t, 0.f, 1.f);
}
} // namespace

// A NaN time returns 0, since NaN fails the comparison that the first test negates. The result is
// not clamped: InBack at 0.5 gives about -0.09.
float EvaluateEase(Ease ease, float t) {
    // The ends are exact whatever the curve's rounding (the exponential ones miss by 2^-10).
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    using E = tweeny::easing;
    switch (ease) {
    case Ease::Linear: return Run(E::linear, t);
    case Ease::InSine: return Run(E::sinusoidalIn, t);
    case Ease::OutSine: return Run(E::sinusoidalOut, t);
    case Ease::InOutSine: return Run(E::sinusoidalInOut, t);
    case Ease::InQuad: return Run(E::quadraticIn, t);
    case Ease::OutQuad: return Run(E::quadraticOut, t);
    case Ease::InOutQuad: return Run(E::quadraticInOut, t);
    case Ease::InCubic: return Run(E::cubicIn, t);
    case Ease::OutCubic: return Run(E::cubicOut, t);
    case Ease::InOutCubic: return Run(E::cubicInOut, t);
    case Ease::InQuart: return Run(E::quarticIn, t);
    case Ease::OutQuart: return Run(E::quarticOut, t);
    case Ease::InOutQuart: return Run(E::quarticInOut, t);
    case Ease::InQuint: return Run(E::quinticIn, t);
    case Ease::OutQuint: return Run(E::quinticOut, t);
    case Ease::InOutQuint: return Run(E::quinticInOut, t);
    case Ease::InExpo: return Run(E::exponentialIn, t);
    case Ease::OutExpo: return Run(E::exponentialOut, t);
    case Ease::InOutExpo: return Run(E::exponentialInOut, t);
    case Ease::InCirc: return Run(E::circularIn, t);
    case Ease::OutCirc: return Run(E::circularOut, t);
    case Ease::InOutCirc: return Run(E::circularInOut, t);
    case Ease::InBack: return Run(E::backIn, t);
    case Ease::OutBack: return Run(E::backOut, t);
    case Ease::InOutBack: return Run(E::backInOut, t);
    case Ease::InElastic: return Run(E::elasticIn, t);
    case Ease::OutElastic: return Run(E::elasticOut, t);
    case Ease::InOutElastic: return Run(E::elasticInOut, t);
    case Ease::InBounce: return Run(E::bounceIn, t);
    case Ease::OutBounce: return Run(E::bounceOut, t);
    case Ease::InOutBounce: return Run(E::bounceInOut, t);
    }
    // Reached for a value outside the enum's list, which then acts as Linear.
    return t;
}

} // namespace engine
