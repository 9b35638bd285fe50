#include "board/EffectBurst.h"

#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"

void EffectBurst::OnEnable() {
    // A pooled effect comes back while its last flash may still be running.
    if (engine::TweenManager* tweens = engine::TweenManager::Current()) tweens->Kill(gameObject());
    engine::Transform& t = transform();
    t.localScale = {startScale, startScale, 1.f};
    engine::tween::DOScale(t, endScale, seconds).SetEase(engine::Ease::OutCubic).SetTarget(gameObject());
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) {
        sprite->color.a = 1.f;
        // Full for the first third, then gone by the end of the clip.
        engine::tween::DOFade(sprite, 0.f, seconds * 0.67f).SetDelay(seconds * 0.33f).SetTarget(gameObject());
    }
}
