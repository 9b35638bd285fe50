#pragma once
// Named pools of template instances.
//
//   GameObject* block = PoolManager::Pools("Blocks").Spawn("Block", board);
//   ...
//   PoolManager::Pools("Blocks").Despawn(block);
//
// Spawn reuses a despawned instance of the same template first (oldest first) and
// activates it, so OnEnable runs again. Reused objects keep their component fields
// from their last use: whatever must start fresh is reset by the game on spawn.
// A pool's root object is a scene object unless the pool is made persistent: a scene
// change then destroys the pool's objects, and the next use starts it afresh.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Object.h"

namespace engine {

class GameObject;

struct PoolOptions {
    bool persistent = false; // root and despawned objects survive scene changes
};

class Pool {
public:
    Pool(std::string name, PoolOptions options);
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    const std::string& name() const { return name_; }
    bool persistent() const { return options_.persistent; }
    // Holds the despawned objects (and spawned ones given no parent). Made on first use.
    GameObject* root();

    // Under `parent`, or under the pool root when none; nullptr with an error line
    // when the template is unknown.
    GameObject* Spawn(std::string_view templateName, GameObject* parent = nullptr);

    // Deactivates and moves under the pool root (or `newParent`). False, and nothing
    // done, for an object this pool has not spawned or has already taken back.
    bool Despawn(GameObject* object);
    bool Despawn(GameObject* object, GameObject* newParent);
    // After `delaySeconds` of game time, unless it was despawned (or respawned) meanwhile.
    bool Despawn(GameObject* object, float delaySeconds);
    void DespawnAll();
    // Builds instances until `count` of the template wait idle, each woken and put back as a
    // used one is, so the spawns that follow cost no build.
    void Prewarm(std::string_view templateName, int count);

    bool IsSpawned(const GameObject* object);
    int spawnedCount();
    int availableCount();
    int availableCount(std::string_view templateName);

private:
    struct Instance {
        Ref<GameObject> object;
        std::string templateName;
        bool spawned = false;
        std::uint64_t generation = 0; // bumped at each spawn; a delayed despawn checks it
    };

    bool EnsureRoot();
    void ForgetAll();
    Instance* Find(const GameObject* object);
    GameObject* TakeIdle(const std::string& templateName);
    bool DoDespawn(GameObject* object, GameObject* newParent);

    std::string name_;
    PoolOptions options_;
    Ref<GameObject> root_;
    bool hadRoot_ = false;
    std::unordered_map<const GameObject*, Instance> books_;
    std::map<std::string, std::deque<Ref<GameObject>>, std::less<>> idle_;
};

class PoolManager {
public:
    // The pool of that name, made on first use with `options` (later calls keep the first options).
    static Pool& Pools(std::string_view name, PoolOptions options = {});
    static bool HasPool(std::string_view name);
};

} // namespace engine
