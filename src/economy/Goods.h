#pragma once
// One flying good: a pooled icon that bursts out around a point, drifts, flies to where the
// goods belong and goes back to "PoolManager_Goods", running its arrival action there.
//
// The flight is one tween sequence on the good's own transform, so it dies with the good:
// a good destroyed with its scene runs nothing. The arrival action names the object it works
// for and runs only while that object lives; the good keeps no other handle to anything.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Image;
}

class Goods : public engine::Component {
public:
    // The kinds of good. The item shops map item ids 2..8 to PUNCH_GUN, DART_HOR, DART_VER,
    // SHUFFLE, UFO, TURTLE and MOVE_3 (the order differs from the item ids).
    enum class Type : int {
        NONE = -1,
        HEART = 0,
        COIN = 1,
        MEDAL = 2,
        MOVE_3 = 3,
        UFO = 4,
        TURTLE = 5,
        PUNCH_GUN = 6,
        DART_HOR = 7,
        DART_VER = 8,
        SHUFFLE = 9,
        SCISSORS = 10,
    };

    // What runs when a good arrives, and the object it runs for. It never runs once that
    // object is destroyed; a null owner binds it to nothing but the good's own flight.
    class Arrival {
    public:
        Arrival() = default;
        Arrival(std::nullptr_t) {}
        Arrival(const engine::Object* owner, std::function<void()> action);

        explicit operator bool() const { return static_cast<bool>(action_); }
        // Runs the action when there is one and its owner (if it had one) still lives.
        void Run() const;

    private:
        engine::Ref<const engine::Object> owner_;
        bool owned_ = false;
        std::function<void()> action_;
    };

    // The picture of a sprite good (the counter goods draw their own).
    engine::Ref<engine::Image> renderer;
    // Wander radius of sprite goods.
    float aroundRadius = 30.f;

    // Shows `sprite` on `renderer`, then flies with radius `aroundRadius`.
    void ShowEarnEffect(const std::string& sprite, engine::Vector3 from, engine::Vector3 to, float moveAroundSpeed,
                        float moveToSpeed, Arrival OnAquire);
    // The flight: starts at a random point of the disc of radius (world scale x * radius)
    // around `from`, wanders to another point of that disc around the start over
    // `moveAroundSpeed` s (in-out quad), flies to `to` over `moveToSpeed` s (in sine), then
    // goes back to the pool and runs `OnAquire`.
    void ShowEarnEffect(engine::Vector3 from, engine::Vector3 to, float moveAroundSpeed, float moveToSpeed,
                        float radius, Arrival OnAquire);
    // Back to "PoolManager_Goods".
    void Despawn();
    // Completes the running flight at once, arrival included.
    void Cancel();

    // The goods and arrival flashes as templates of the running engine (once per engine).
    static void RegisterTemplates();
    // Placeholder names of the item pictures by kind (index = the kind's value; 0..2 unused).
    static std::string EarnItemSpriteName(Type type);
};
