#include "economy/Goods.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/GameConstant.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Random.h"
#include "engine/Renderers.h"
#include "engine/Templates.h"
#include "engine/Tween.h"

namespace {

// Placeholder looks: the goods fly over the UI (counters, popups, booster buttons), so they
// are UI objects with an image.
constexpr float kGoodSize = 56.f;
constexpr float kFlashSize = 96.f;
// Counter goods draw with this order when the lobby lifts them above its popups.
constexpr int kLiftedSortingOrder = 30;

// A uniformly random point of the unit disc (x and y).
engine::Vector3 InsideUnitCircle() {
    const float angle = engine::Random::Range(0.f, 2.f * 3.14159265f);
    const float length = std::sqrt(engine::Random::value());
    return {std::cos(angle) * length, std::sin(angle) * length, 0.f};
}

engine::Image* AddPicture(engine::GameObject& root, const std::string& sprite, float size) {
    root.transform().rectData().sizeDelta = {size, size};
    auto* image = root.AddComponent<engine::Image>();
    image->sprite = sprite;
    image->raycastTarget = false; // flying goods never take a press
    return image;
}

void RegisterGood(std::string_view name, const std::string& sprite, bool ownCanvas) {
    engine::Templates::Register(std::string(name), [sprite, ownCanvas](engine::GameObject& root) {
        auto* good = root.AddComponent<Goods>();
        if (ownCanvas) {
            auto* canvas = root.AddComponent<engine::Canvas>();
            canvas->sortingOrder = kLiftedSortingOrder;
        }
        good->renderer = AddPicture(root, sprite, kGoodSize);
    });
}

void RegisterFlash(std::string_view name, float size) {
    engine::Templates::Register(std::string(name),
                                [size](engine::GameObject& root) { AddPicture(root, "fx_goods_acquire", size); });
}

} // namespace

// ---- Arrival ----

Goods::Arrival::Arrival(const engine::Object* owner, std::function<void()> action)
    : owner_(owner), owned_(owner != nullptr), action_(std::move(action)) {}

void Goods::Arrival::Run() const {
    if (!action_) return;
    if (owned_ && !owner_) return; // what it worked for is gone (its scene ended)
    action_();
}

// ---- flight ----

void Goods::ShowEarnEffect(const std::string& sprite, engine::Vector3 from, engine::Vector3 to, float moveAroundSpeed,
                           float moveToSpeed, Arrival OnAquire) {
    if (engine::Image* picture = renderer.get()) picture->sprite = sprite;
    ShowEarnEffect(from, to, moveAroundSpeed, moveToSpeed, aroundRadius, std::move(OnAquire));
}

void Goods::ShowEarnEffect(engine::Vector3 from, engine::Vector3 to, float moveAroundSpeed, float moveToSpeed,
                           float radius, Arrival OnAquire) {
    engine::Transform& t = transform();
    // A reused good drops whatever flight it still had.
    engine::tween::DOKill(gameObject());

    const float r = t.lossyScale().x * radius;
    const engine::Vector3 start = from + InsideUnitCircle() * r;
    t.setPosition(start);
    const engine::Vector3 wander = start + InsideUnitCircle() * r;

    // One sequence on the good itself: it dies with the good, and Cancel lands it in one step.
    engine::Sequence flight = engine::Sequence::Create();
    flight.Append(engine::tween::DOMove(t, wander, moveAroundSpeed).SetEase(engine::Ease::InOutQuad));
    flight.Append(engine::tween::DOMove(t, to, moveToSpeed).SetEase(engine::Ease::InSine));
    flight.SetTarget(gameObject());
    flight.OnComplete([this, arrival = std::move(OnAquire)] {
        Despawn();
        arrival.Run();
    });
}

void Goods::Despawn() {
    engine::Pool& pool = engine::PoolManager::Pools(GameConstant::POOL_GOODS);
    // A good not taken from the pool still leaves the screen.
    if (!pool.Despawn(gameObject())) gameObject()->SetActive(false);
}

void Goods::Cancel() { engine::tween::DOKill(gameObject(), true); }

// ---- templates ----

void Goods::RegisterTemplates() {
    if (engine::Templates::Has(GameConstant::FX_GOODS_EARN)) return;
    RegisterGood(GameConstant::FX_GOODS_EARN, "", false);
    RegisterGood(GameConstant::FX_LIFE_ACQUIRE, "fx_goods_heart", true);
    RegisterGood(GameConstant::FX_COIN_ACQUIRE, "fx_goods_coin", true);
    RegisterGood(GameConstant::FX_MEDAL_ACQUIRE, "fx_goods_medal", true);
    RegisterFlash(GameConstant::FX_GOODS_ACQUIRE, kFlashSize);
    RegisterFlash(GameConstant::FX_GOODS_ACQUIRE_S, kFlashSize * 0.6f);
}

std::string Goods::EarnItemSpriteName(Type type) { return "EarnItem_" + std::to_string(static_cast<int>(type)); }
