/*
 * Flies a booster icon to a board cell and turns its arrival into a special block there. The
 * caller stores the cell and the special's type with SetNewBoosterValues, then starts one of the
 * two flights. Both flights share flight_, so a new one replaces the old, and both end in Land,
 * which reads the stored values. Those values must therefore be set before the icon arrives.
 */
#include "board/FxOneTryBooster.h"

#include <string>

#include "board/IngameMapManager.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Templates.h"
#include "engine/Time.h"

namespace {

// Moves `from` toward `to` by at most `maxStep`, never past it.
engine::Vector3 MoveTowards(engine::Vector3 from, engine::Vector3 to, float maxStep) {
    const engine::Vector3 delta = to - from;
    const float distance = delta.magnitude();
    // The zero test keeps the division below from dividing by zero when maxStep is negative. With
    // a distance of 2 and a maxStep of 0.5 the result lies a quarter of the way along.
    if (distance <= maxStep || distance == 0.f) return to;
    return from + delta / distance * maxStep;
}

} // namespace

void FxOneTryBooster::RegisterTemplate() {
    engine::Templates::Register(std::string(kTemplateName), [](engine::GameObject& root) {
        auto* booster = root.AddComponent<FxOneTryBooster>();
        booster->imgIcon = engine::GameObject::CreateUI("Icon", &root)->AddComponent<engine::Image>();
    });
}

void FxOneTryBooster::SetIcon(int index) {
    const ImageManager* images = ImageManager::Instance();
    engine::Image* icon = imgIcon.get();
    if (!images || !icon) return;
    const auto& sprites = images->BoosterItemImage;
    if (index < 0 || index >= static_cast<int>(sprites.size())) {
        engine::Debug::LogError("[FxOneTryBooster] no booster icon " + std::to_string(index) + " among " +
                                std::to_string(sprites.size()) + "; the icon stays as it was");
        return;
    }
    icon->sprite = sprites[static_cast<std::size_t>(index)];
}

void FxOneTryBooster::SetNewBoosterValues(int targetX, int targetY, int type) {
    x = targetX;
    y = targetY;
    specialType = type;
}

void FxOneTryBooster::MoveToPosition(engine::Vector3 target, float speed, std::function<void()> /*onArrive*/) {
    // The old routine has to stop first, or two routines would write the position in the same
    // frames and each would call Land.
    StopCoroutine(flight_);
    flight_ = StartCoroutine(FlyBySpeed(target, speed));
}

void FxOneTryBooster::moveToDuration(engine::Vector3 target, float duration) {
    StopCoroutine(flight_);
    flight_ = StartCoroutine(FlyByDuration(target, duration));
}

engine::Routine FxOneTryBooster::FlyBySpeed(engine::Vector3 target, float speed) {
    // The distance left is counted down by the steps taken, so the landing frame is the
    // one whose step covers it, whatever the frame length.
    float remaining = engine::Vector3::Distance(transform().position(), target);
    // A start already on the target is not reported, since there is nothing left to fly.
    if (speed <= 0.f && remaining > 0.f) {
        // It would hang above the board forever, and the board would wait for it.
        engine::Debug::LogWarning("[FxOneTryBooster] flight speed " + std::to_string(speed) + "; landing at once");
        remaining = 0.f;
    }
    while (remaining > 0.f) {
        co_await engine::NextFrame{};
        const float step = engine::Time::deltaTime() * speed;
        // With 10 units to go at speed 20 and frames of 0.1 s, each step is 2 and the icon lands
        // in about five frames.
        remaining -= step;
        transform().setPosition(MoveTowards(transform().position(), target, step));
    }
    Land(target);
}

engine::Routine FxOneTryBooster::FlyByDuration(engine::Vector3 target, float duration) {
    const engine::Vector3 start = transform().position();
    // A duration of zero or less skips the loop, so elapsed / duration never divides by zero. The
    // last Lerp stops short of the target and Land sets the exact spot.
    for (float elapsed = 0.f; elapsed < duration; elapsed += engine::Time::deltaTime()) {
        transform().setPosition(engine::Vector3::Lerp(start, target, elapsed / duration));
        co_await engine::NextFrame{};
    }
    Land(target);
}

void FxOneTryBooster::Land(engine::Vector3 target) {
    transform().setPosition(target);
    // The special takes the cell before the icon goes back to the pool.
    if (IngameMapManager* map = IngameMapManager::Instance())
        map->SetNewStartItem(x, y, static_cast<SPECIAL_BLOCK_TYPE>(specialType));
    engine::Pool& pool = IngameMapManager::ObjectPool();
    if (pool.IsSpawned(gameObject())) pool.Despawn(gameObject());
}
