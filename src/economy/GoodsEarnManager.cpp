/*
 * Turns one request for a reward effect into a timed stream of pooled goods flying to a target.
 * The two ShowEarnEffect calls work out the gap between goods and pass a spawner coroutine to
 * StartSpawner, which lets one run at a time. Hearts, coins and medals use the counter spawner,
 * which can release goods in batches and finishes each flight in OnCounterGoodArrived. Other
 * pictures use the sprite spawner with a caller's or default arrival action. Both spawners clear
 * and refill listSpawnedGoods, the list CancelEarnEffect uses to land what is still flying.
 */
#include "economy/GoodsEarnManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/ui/ImageManager.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/StringFormat.h"
#include "engine/Tween.h"

namespace {

// How long an arrival flash shows before it goes back to the pool.
constexpr float kFlashSeconds = 0.3f;

// Gives a copy, so callers can read tuning even before the data manager exists; they then get the
// default values.
GameVariables Tuning() {
    const LocalDataManager* data = LocalDataManager::Instance();
    return data ? data->var : GameVariables{};
}

// Only the three counter kinds belong here: anything that is not a heart or coin becomes a medal,
// so callers sort out other kinds with IsCounterKind first.
std::string_view CounterGoodName(Goods::Type type) {
    switch (type) {
    case Goods::Type::HEART: return GameConstant::FX_LIFE_ACQUIRE;
    case Goods::Type::COIN: return GameConstant::FX_COIN_ACQUIRE;
    default: return GameConstant::FX_MEDAL_ACQUIRE;
    }
}

std::string_view CounterName(Goods::Type type) {
    switch (type) {
    case Goods::Type::HEART: return "heart";
    case Goods::Type::COIN: return "coin";
    default: return "medal";
    }
}

bool IsCounterKind(Goods::Type type) {
    return type == Goods::Type::HEART || type == Goods::Type::COIN || type == Goods::Type::MEDAL;
}

} // namespace

// Both limits matter: 5 goods would take 0.05 s and get 0.1 s, 20 goods get 0.2 s, and 50 goods
// would take 0.5 s and get 0.3 s. Above 30 goods the interval therefore drops below 0.01 s.
float GoodsEarnManager::GetTotalEmmisionTime(int count) {
    return std::clamp(static_cast<float>(count) * 0.01f, 0.1f, 0.3f);
}

int GoodsEarnManager::GoodsPerBatch(float interval, int count) {
    // A batch of 0 is harmless to the counter spawner, which divides by it only inside a loop that
    // does not run for such a count.
    if (count <= 0) return 0;
    // No time between goods (a total time of 0, or a broken one): they all leave at once.
    if (!(interval > 0.f)) return count;
    if (interval >= 0.01f) return 1;
    // 100 goods in 0.3 s give an interval of 0.003 s, so 0.01 / 0.003 = 3.33 and three goods leave
    // together.
    const float perBatch = 0.01f / interval;
    // Compared as floats before the cast, because a tiny interval can give a quotient too large
    // for an int.
    if (perBatch >= static_cast<float>(count)) return count;
    return std::max(1, static_cast<int>(perBatch));
}

// ---- starting ----

void GoodsEarnManager::ShowEarnEffect(engine::GameObject* itemParent, Goods::Type type, int count, float scale,
                                      engine::Vector3 from, engine::Vector3 to, float totalEmissionTime,
                                      float moveAroundSpeed, float moveToSpeed) {
    const int kind = static_cast<int>(type);
    // This also keeps the later cast to an unsigned index valid, since NONE is -1.
    if (kind < static_cast<int>(Goods::Type::HEART) || kind > static_cast<int>(Goods::Type::SCISSORS)) {
        engine::Debug::LogError(engine::Format("[GoodsEarnManager] no flying good of kind {0}", kind));
        return;
    }
    // A count of 0 gives an infinite or undefined float here, but the spawner's loop then makes no
    // pass and never waits on it.
    const float interval = totalEmissionTime / static_cast<float>(count);
    if (IsCounterKind(type)) {
        StartSpawner(
            CounterGoodsSpawner(itemParent, type, count, scale, from, to, interval, moveAroundSpeed, moveToSpeed));
        return;
    }

    // The scene's item picture, or our placeholder when it brought none.
    std::string sprite;
    // The scene's list may be shorter than the enum or hold empty names; both cases end at the
    // placeholder, for example "EarnItem_4" for UFO.
    if (const ImageManager* images = ImageManager::Instance();
        images && static_cast<std::size_t>(kind) < images->earnItemImage.size())
        sprite = images->earnItemImage[static_cast<std::size_t>(kind)];
    if (sprite.empty()) sprite = Goods::EarnItemSpriteName(type);

    // Left empty for SCISSORS, which makes its Run do nothing. For the others each good carries a
    // copy, so the sound plays once per arrival.
    Goods::Arrival arrival;
    if (type != Goods::Type::SCISSORS)
        arrival = Goods::Arrival(this, [] { AudioManager::PlayEffect(SoundCommon::GET_LIFE_UI, false); });
    StartSpawner(SpriteGoodsSpawner(itemParent, std::move(sprite), count, scale, from, to, interval, moveAroundSpeed,
                                    moveToSpeed, std::move(arrival)));
}

void GoodsEarnManager::ShowEarnEffect(engine::GameObject* itemParent, const std::string& sprite, int count, float scale,
                                      engine::Vector3 from, engine::Vector3 to, float totalEmissionTime,
                                      float moveAroundSpeed, float moveToSpeed, Goods::Arrival OnAquire) {
    const float interval = totalEmissionTime / static_cast<float>(count);
    StartSpawner(SpriteGoodsSpawner(itemParent, sprite, count, scale, from, to, interval, moveAroundSpeed, moveToSpeed,
                                    std::move(OnAquire)));
}

// Both spawners write to listSpawnedGoods, so the old one has to stop before the new one starts,
// or it would add its goods to the new run's list.
void GoodsEarnManager::StartSpawner(engine::Routine spawner) {
    // Goods already in the air fly on untracked.
    if (curoutineEffect) StopCoroutine(curoutineEffect);
    curoutineEffect = StartCoroutine(std::move(spawner));
}

void GoodsEarnManager::CancelEarnEffect() {
    if (curoutineEffect) StopCoroutine(curoutineEffect);
    // Cleared before any good lands: an arrival action may start a new run, and clearing
    // afterwards would lose that run's handle.
    curoutineEffect = {};
    // A copy: an arrival action may start a new run, which empties the list.
    const std::vector<engine::Ref<Goods>> goods = listSpawnedGoods;
    // Goods are not removed from the list when they arrive, so it can hold destroyed or already
    // landed ones; the two tests skip those.
    for (const engine::Ref<Goods>& good : goods)
        if (Goods* g = good.get(); g && g->gameObject()->activeInHierarchy()) g->Cancel();
}

void GoodsEarnManager::PlayAquireSound(std::string_view soundID) { AudioManager::PlayEffect(soundID, false); }

// ---- spawners ----

Goods* GoodsEarnManager::SpawnGood(std::string_view templateName, engine::GameObject* itemParent, float scale) {
    // Spawning goes by template name, so the templates must exist first. Repeated calls return
    // early.
    Goods::RegisterTemplates();
    engine::GameObject* object = engine::PoolManager::Pools(GameConstant::POOL_GOODS).Spawn(templateName, itemParent);
    if (!object) return nullptr;
    Goods* good = object->GetComponent<Goods>();
    if (!good) {
        engine::Debug::LogError("[GoodsEarnManager] '" + std::string(templateName) + "' carries no Goods");
        return nullptr;
    }
    // Set on every spawn because a pooled good may carry another run's scale, and before the
    // flight starts because ShowEarnEffect multiplies its radius by the world scale. At scale 0.5
    // under an unscaled parent, a radius of 30 becomes 15.
    object->transform().localScale = {scale, scale, scale};
    return good;
}

// Parameters are held by value because the coroutine outlives the call that made it. The parent is
// a Ref, checked again before each good, since its scene may end during a wait. Unlike the counter
// spawner, this one waits after every good, however short the interval.
engine::Routine GoodsEarnManager::SpriteGoodsSpawner(engine::Ref<engine::GameObject> itemParent, std::string sprite,
                                                     int count, float scale, engine::Vector3 from, engine::Vector3 to,
                                                     float interval, float moveAroundSpeed, float moveToSpeed,
                                                     Goods::Arrival OnAquire) {
    listSpawnedGoods.clear();
    for (int i = 0; i < count; ++i) {
        engine::GameObject* parent = itemParent.get();
        if (!parent) {
            engine::Debug::LogWarning("[GoodsEarnManager] the goods' parent is gone; no more goods fly");
            co_return;
        }
        Goods* good = SpawnGood(GameConstant::FX_GOODS_EARN, parent, scale);
        // One failed spawn ends the whole run; goods already flying still arrive.
        if (!good) co_return;
        good->ShowEarnEffect(sprite, from, to, moveAroundSpeed, moveToSpeed, OnAquire);
        listSpawnedGoods.emplace_back(good);
        co_await engine::WaitForSeconds(interval);
    }
}

engine::Routine GoodsEarnManager::CounterGoodsSpawner(engine::Ref<engine::GameObject> itemParent, Goods::Type type,
                                                      int count, float scale, engine::Vector3 from, engine::Vector3 to,
                                                      float interval, float moveAroundSpeed, float moveToSpeed) {
    // With a batch of 3 the loop waits after goods 3, 6, 9 and so on, one interval per batch
    // rather than one per good.
    const int perBatch = GoodsPerBatch(interval, count);
    const float radius = Tuning().EarnAroundRadius;
    listSpawnedGoods.clear();
    for (int i = 0; i < count; ++i) {
        engine::GameObject* parent = itemParent.get();
        if (!parent) {
            engine::Debug::LogWarning("[GoodsEarnManager] the goods' parent is gone; no more goods fly");
            co_return;
        }
        Goods* good = SpawnGood(CounterGoodName(type), parent, scale);
        if (!good) co_return;
        // Reset on every spawn: a pooled heart keeps the lift of its last lobby flight.
        if (auto* canvas = good->GetComponent<engine::Canvas>())
            canvas->overrideSorting =
                type == Goods::Type::HEART && GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE;
        // Start and target get the same depth offset, and the wander only moves x and y, so each
        // good of a run keeps its own depth for the whole flight. The arrival flash uses the plain
        // target.
        const engine::Vector3 depth{0.f, 0.f, static_cast<float>(i)};
        // The action captures a Ref to the parent, not a pointer, because it runs after the
        // flight, when the parent may be gone. Naming the manager as owner guards the captured
        // this.
        good->ShowEarnEffect(
            from + depth, to + depth, moveAroundSpeed, moveToSpeed, radius,
            Goods::Arrival(this, [this, itemParent, type, to] { OnCounterGoodArrived(itemParent, type, to); }));
        listSpawnedGoods.emplace_back(good);
        if ((i + 1) % perBatch == 0) co_await engine::WaitForSeconds(interval);
    }
}

// ---- arrival ----

void GoodsEarnManager::OnCounterGoodArrived(const engine::Ref<engine::GameObject>& itemParent, Goods::Type type,
                                            engine::Vector3 to) {
    engine::GameObject* parent = itemParent.get();
    if (!parent) return; // the counter went with its scene
    const bool inGame = GameGlobalData::CURRENT_SCENE == GameGlobalData::INGAME_SCENE;

    Goods::RegisterTemplates();
    engine::Pool& pool = engine::PoolManager::Pools(GameConstant::POOL_GOODS);
    // A missing flash does not stop the arrival: the sound below still plays.
    if (engine::GameObject* flash =
            pool.Spawn(inGame ? GameConstant::FX_GOODS_ACQUIRE_S : GameConstant::FX_GOODS_ACQUIRE, parent)) {
        // A pooled flash comes back as it ended: small, faded.
        engine::tween::DOKill(flash);
        engine::Transform& t = flash->transform();
        t.setPosition(to);
        t.localScale = {0.6f, 0.6f, 0.6f};
        engine::tween::DOScale(t, 1.2f, kFlashSeconds).SetEase(engine::Ease::OutQuad);
        if (auto* image = flash->GetComponent<engine::Image>()) {
            image->color.a = 1.f;
            engine::tween::DOFade(image, 0.f, kFlashSeconds);
        }
        // The delay equals the length of the scale and fade tweens, so the flash goes back once
        // both have played out.
        pool.Despawn(flash, kFlashSeconds);
    }

    switch (type) {
    case Goods::Type::HEART: AudioManager::PlayEffect(SoundCommon::GET_LIFE_UI, false); break;
    case Goods::Type::COIN: AudioManager::PlayEffect(SoundCommon::GET_COIN_UI, false); break;
    default: AudioManager::PlayEffect(SoundCommon::GET_MEDAL_UI, false); break;
    }

    if (GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE) {
        // wired at merge: Lobby glow
        engine::Debug::Log("[GoodsEarnManager] lobby glow of the " + std::string(CounterName(type)) + " counter");
    }
}
