/*
 * Reuses template instances: a despawned object is switched off and queued under its template
 * name, and a later spawn switches it on again. books_ records the instances the pool made and
 * idle_ queues those free for reuse; both are dropped once the root object is found dead. Spawn
 * tries the idle queue before instantiating, and the Despawn overloads all end in DoDespawn.
 * Objects can be destroyed without the pool being told, so records are checked when they are
 * looked up. PoolManager finds pools by name through the current engine.
 */
#include "engine/Pool.h"

#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Templates.h"

namespace engine {

namespace {

// std::less<> lets a lookup take a string_view without building a string.
struct PoolRegistry {
    std::map<std::string, std::unique_ptr<Pool>, std::less<>> pools;
};

// Destroyed, or on its way: the object or one above it is being destroyed.
bool Going(const GameObject* object) {
    for (const GameObject* o = object; o; o = o->parent())
        if (o->destroyed() || o->destroyPending()) return true;
    return false;
}

} // namespace

Pool::Pool(std::string name, PoolOptions options) : name_(std::move(name)), options_(options) {}

bool Pool::EnsureRoot() {
    if (root_ && !root_->destroyPending()) return true;
    // hadRoot_ tells a lost root from a first use, when there is nothing to forget.
    if (hadRoot_) ForgetAll(); // its objects went with it
    Engine& engine = Engine::Current();
    if (engine.quitting()) return false;
    GameObject* root = GameObject::Create(name_);
    if (options_.persistent) DontDestroyOnLoad(root);
    root_ = root;
    hadRoot_ = true;
    return true;
}

GameObject* Pool::root() { return EnsureRoot() ? root_.get() : nullptr; }

void Pool::ForgetAll() {
    books_.clear();
    idle_.clear();
}

Pool::Instance* Pool::Find(const GameObject* object) {
    if (!object) return nullptr;
    auto it = books_.find(object);
    if (it == books_.end()) return nullptr;
    // Records are keyed by address, so the stored Ref must still lead to this same object. A stale
    // record is erased, which means even a lookup can change books_.
    if (it->second.object.get() != object) { // died; the address was reused
        books_.erase(it);
        return nullptr;
    }
    return &it->second;
}

GameObject* Pool::TakeIdle(const std::string& templateName) {
    auto list = idle_.find(templateName);
    if (list == idle_.end()) return nullptr;
    auto& queue = list->second;
    // Oldest first. Entries that died, are being destroyed or no longer match their record are
    // dropped on the way, so the queue needs no cleaning elsewhere.
    while (!queue.empty()) {
        GameObject* object = queue.front().get();
        queue.pop_front();
        if (!object || Going(object)) continue;
        Instance* in = Find(object);
        if (in && !in->spawned && in->templateName == templateName) return object;
    }
    return nullptr;
}

GameObject* Pool::Spawn(std::string_view templateName, GameObject* parent) {
    if (parent && Going(parent)) {
        Debug::LogError("Pool '" + name_ + "' can't spawn '" + std::string(templateName) +
                        "' under a destroyed parent");
        return nullptr;
    }
    if (!EnsureRoot()) return nullptr;
    GameObject* target = parent ? parent : root_.get();
    const std::string key(templateName);

    if (GameObject* object = TakeIdle(key)) {
        Instance& in = books_[object];
        in.spawned = true;
        // A new generation cancels delayed despawns left from the previous use. The record is
        // complete before SetActive, so code run by the activation already sees the object as
        // spawned.
        ++in.generation;
        if (object->parent() != target) object->SetParent(target, false);
        object->SetActive(true);
        return object;
    }

    if (!Templates::Has(templateName)) {
        Debug::LogError("Pool '" + name_ + "' can't spawn '" + key + "': no template of that name");
        return nullptr;
    }
    GameObject* object = Templates::Instantiate(templateName, target);
    if (!object) return nullptr;
    // A fresh spawn starts at generation 1. Prewarmed objects start at 0 and reach 1 on their
    // first spawn.
    books_[object] = Instance{Ref<GameObject>(object), key, true, 1};
    object->SetActive(true); // a template may build its root inactive
    return object;
}

bool Pool::Despawn(GameObject* object) { return DoDespawn(object, nullptr); }

bool Pool::Despawn(GameObject* object, GameObject* newParent) { return DoDespawn(object, newParent); }

bool Pool::Despawn(GameObject* object, float delaySeconds) {
    if (delaySeconds <= 0.f) return DoDespawn(object, nullptr);
    Instance* in = Find(object);
    if (!in || !in->spawned) return false;
    // The timer acts only on the spawn it was set for. If generation 1 is despawned early and the
    // object is spawned again as 2, the old timer finds 2 instead of 1 and does nothing.
    const std::uint64_t generation = in->generation;
    Ref<GameObject> ref(object);
    Engine::Current().routines().After(
        SecondsToTicks(delaySeconds),
        [this, ref, generation] {
            GameObject* o = ref.get();
            Instance* now = Find(o);
            if (now && now->spawned && now->generation == generation) DoDespawn(o, nullptr);
        },
        false, object->lifeToken(), true);
    // True means the despawn was scheduled, not that it has happened.
    return true;
}

bool Pool::DoDespawn(GameObject* object, GameObject* newParent) {
    Instance* in = Find(object);
    if (!in || !in->spawned) return false;
    if (Going(object)) { // destroyed by the game: nothing to take back
        books_.erase(object);
        return false;
    }
    if (!root_ || root_->destroyPending()) { // the pool went with its scene
        ForgetAll();
        return false;
    }
    if (newParent && Going(newParent)) {
        Debug::LogError("Pool '" + name_ + "': despawn of '" + object->name() +
                        "' under a destroyed parent; kept under the pool instead");
        newParent = nullptr;
    }
    // Marked first: OnDisable may despawn or spawn again.
    in->spawned = false;
    // Copied because code run by SetActive(false) may change books_, after which the record
    // pointer can't be relied on.
    const std::string templateName = in->templateName;
    Ref<GameObject> ref(object);
    object->SetActive(false);
    // Deactivation may have led to the object's destruction. The despawn still counts as done, but
    // nothing is queued.
    if (!ref || Going(object)) return true;
    GameObject* target = newParent ? newParent : root_.get();
    if (!target) return true;
    if (object->parent() != target) object->SetParent(target, false);
    // Queued last, so a spawn made during deactivation can't be handed this same object. It is
    // available for reuse even when it sits under newParent.
    idle_[templateName].push_back(ref);
    return true;
}

void Pool::Prewarm(std::string_view templateName, int count) {
    if (!EnsureRoot() || !Templates::Has(templateName)) return;
    const std::string key(templateName);
    // Tops up to count rather than adding count: with 2 idle and a count of 5, three are made.
    for (int idle = availableCount(templateName); idle < count; ++idle) {
        GameObject* object = Templates::Instantiate(templateName, root_.get());
        if (!object) return;
        books_[object] = Instance{Ref<GameObject>(object), key, false, 0};
        object->SetActive(true); // a template may build its root inactive
        object->SetActive(false);
        if (Going(object)) return;
        idle_[key].push_back(Ref<GameObject>(object));
    }
}

void Pool::DespawnAll() {
    // Collected first, because DoDespawn can erase records and run code that spawns or despawns
    // while books_ would be iterated. Objects spawned meanwhile are left alone.
    std::vector<Ref<GameObject>> spawned;
    for (auto& [ptr, in] : books_)
        if (in.spawned && in.object) spawned.push_back(in.object);
    for (auto& ref : spawned)
        if (GameObject* o = ref.get()) DoDespawn(o, nullptr);
}

bool Pool::IsSpawned(const GameObject* object) {
    const Instance* in = Find(object);
    return in && in->spawned;
}

int Pool::spawnedCount() {
    int n = 0;
    // Drops records of dead objects. One that is only pending destruction still counts here,
    // unlike in availableCount.
    std::erase_if(books_, [](const auto& entry) { return !entry.second.object; });
    for (const auto& [ptr, in] : books_)
        if (in.spawned) ++n;
    return n;
}

int Pool::availableCount() {
    int n = 0;
    for (const auto& [name, queue] : idle_) n += availableCount(name);
    return n;
}

int Pool::availableCount(std::string_view templateName) {
    auto list = idle_.find(templateName);
    if (list == idle_.end()) return 0;
    auto& queue = list->second;
    // Counting also prunes the queue. Find below may erase from books_ but never from idle_, so
    // iterating the queue stays valid.
    std::erase_if(queue, [](const Ref<GameObject>& r) { return !r || Going(r.get()); });
    int n = 0;
    for (const auto& ref : queue) {
        const Instance* in = Find(ref.get());
        if (in && !in->spawned) ++n;
    }
    return n;
}

Pool& PoolManager::Pools(std::string_view name, PoolOptions options) {
    auto& pools = Engine::Current().Service<PoolRegistry>().pools;
    auto it = pools.find(name);
    // Options matter only when the pool is created; a later call with the same name gets the
    // existing pool and its options are ignored.
    if (it == pools.end())
        it = pools.emplace(std::string(name), std::make_unique<Pool>(std::string(name), options)).first;
    it->second->root(); // the root exists from first use
    return *it->second;
}

// Looks without creating, and stays true for a pool whose root has been destroyed.
bool PoolManager::HasPool(std::string_view name) {
    const auto& pools = Engine::Current().Service<PoolRegistry>().pools;
    return pools.count(name) != 0;
}

} // namespace engine
