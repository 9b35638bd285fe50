#pragma once
// The flying-goods effect: hearts, coins, medals and boosters that burst out around a point
// and fly to their counter or button. Purely visual: callers grant the goods themselves and
// often count the shown number up with the same interval (total emission time / count; the
// first good leaves at once).
//
//     GoodsEarnManager* goods = GoodsEarnManager::Instance();
//     goods->ShowEarnEffect(coinPos, Goods::Type::COIN, n, var.EarnCoinScaleLobby, from, to,
//                           GoodsEarnManager::GetTotalEmmisionTime(n), var.EarnAroundTime, var.EarnMoveToTime);
//
// One spawner runs at a time: a new effect stops the running spawner (goods already in the
// air keep flying and still arrive, but are no longer tracked). Positions are world positions.
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "economy/Goods.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class GoodsEarnManager : public Singleton<GoodsEarnManager> {
public:
    // count x 0.01 s, at least 0.1 s and at most 0.3 s.
    static float GetTotalEmmisionTime(int count);

    // HEART, COIN and MEDAL fly their counter good, flash on arrival, play the kind's sound
    // and, in the lobby, light the matching counter. The other kinds fly the item picture
    // `ImageManager::earnItemImage[type]`; MOVE_3..SHUFFLE play the life sound on arrival,
    // SCISSORS arrives silently. NONE and unknown kinds are refused with a log line.
    void ShowEarnEffect(engine::GameObject* itemParent, Goods::Type type, int count, float scale, engine::Vector3 from,
                        engine::Vector3 to, float totalEmissionTime, float moveAroundSpeed, float moveToSpeed);
    // The caller's picture; `OnAquire` runs once per arriving good (while its owner lives).
    void ShowEarnEffect(engine::GameObject* itemParent, const std::string& sprite, int count, float scale,
                        engine::Vector3 from, engine::Vector3 to, float totalEmissionTime, float moveAroundSpeed,
                        float moveToSpeed, Goods::Arrival OnAquire);
    // Stops the running spawner and lands at once every good of the current run that is still
    // in the air (their arrival actions run). Goods of an earlier, replaced run fly on.
    void CancelEarnEffect();
    // Plays an effect sound through the audio manager.
    void PlayAquireSound(std::string_view soundID);

    // Medals a reply has already put into the user record but that are still flying to the
    // lobby's counter: the counter shows the record less these, so a newer record that lands
    // meanwhile is shown as it is and the flight never adds its medals on top of it.
    static inline int medalsInFlight = 0;
    static int DisplayedMedals(int recordMedals) { return recordMedals - medalsInFlight; }

    // The goods spawned by the current run (emptied when a run starts).
    std::vector<engine::Ref<Goods>> listSpawnedGoods;
    // The running spawner, or none.
    engine::RoutineHandle curoutineEffect;

    // Goods per batch of the counter spawner for an emission interval: 1, or the whole part of
    // 0.01 / interval when the interval is below 0.01 s; never more than `count`.
    static int GoodsPerBatch(float interval, int count);

private:
    engine::Routine SpriteGoodsSpawner(engine::Ref<engine::GameObject> itemParent, std::string sprite, int count,
                                       float scale, engine::Vector3 from, engine::Vector3 to, float interval,
                                       float moveAroundSpeed, float moveToSpeed, Goods::Arrival OnAquire);
    engine::Routine CounterGoodsSpawner(engine::Ref<engine::GameObject> itemParent, Goods::Type type, int count,
                                        float scale, engine::Vector3 from, engine::Vector3 to, float interval,
                                        float moveAroundSpeed, float moveToSpeed);
    // Stops the running spawner and starts `spawner` in its place.
    void StartSpawner(engine::Routine spawner);
    // A good taken from the pool, under `itemParent` where the pool put it, at `scale`.
    Goods* SpawnGood(std::string_view templateName, engine::GameObject* itemParent, float scale);
    // The arrival of one counter good: flash at the target, the kind's sound, the lobby glow.
    void OnCounterGoodArrived(const engine::Ref<engine::GameObject>& itemParent, Goods::Type type, engine::Vector3 to);
};
