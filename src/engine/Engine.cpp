#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/FileSystem.h"
#include "engine/HttpClient.h"
#include "engine/KeyValueStore.h"

namespace engine {

namespace {
Engine* current = nullptr;
} // namespace

void PhaseHook::Remove() const {
    if (auto e = entry_.lock()) {
        e->removed = true;
        e->fn = nullptr;
    }
}

bool PhaseHook::IsActive() const {
    auto e = entry_.lock();
    return e && !e->removed;
}

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)), previous_(current) {
    time_.start = clock_->Monotonic();
    time_.lastFrameAt = time_.start;
    active_ = std::make_unique<Scene>("");
    current = this;
}

Engine::~Engine() {
    // Everything still in a scene is torn down as at a scene change.
    quitting_ = true;
    http_.reset(); // pending requests end without callbacks
    for (Scene* scene : {active_.get(), &persistent_}) {
        while (!scene->roots_.empty()) {
            std::unique_ptr<GameObject> root = std::move(scene->roots_.back());
            scene->roots_.pop_back();
            if (!root->destroyed()) TearDown(root.get());
        }
    }
    if (store_) {
        store_->Commit();
        if (Prefs::Store() == store_.get()) Prefs::SetStore(nullptr);
        store_.reset();
    }
    current = previous_;
}

Engine& Engine::Current() { return *current; }
bool Engine::HasCurrent() { return current != nullptr; }

// ---- frame ----

void Engine::Step() {
    current = this;
    inFrame_ = true;
    ++time_.frame;

    const Ticks now = clock_->Monotonic();
    const Ticks raw = std::max<Ticks>(0, now - time_.lastFrameAt);
    time_.lastFrameAt = now;
    time_.unscaledDelta = raw;
    time_.unscaled += raw;
    const Ticks capped = std::min(raw, kMaxDelta);
    time_.delta = time_.timeScale == 1.f ? capped
                                         : static_cast<Ticks>(std::llround(static_cast<double>(capped) * time_.timeScale));
    time_.scaled += time_.delta;
    routines_.BeginFrame(time_.scaled, time_.unscaled, time_.frame);

    RunStartPass();
    RunFixedSteps();
    RunHooks(FramePhase::Input);
    RunStartPass();
    ForEachComponent([](Component* c) {
        if (c->started_) c->Update();
    });
    RunHooks(FramePhase::EveryUpdate);
    routines_.RunFrame();
    ForEachComponent([](Component* c) {
        if (c->started_) c->LateUpdate();
    });
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Present);
    routines_.RunEndOfFrame();
    ProcessDestroys();
    ProcessSceneLoad();
    CompactComponentList();
    if (http_) http_->Poll();
    RunHooks(FramePhase::Network);
    RunHooks(FramePhase::StoreFlush);
    CommitStore();
    inFrame_ = false;
}

template <class F>
void Engine::ForEachComponent(F&& f) {
    // By index: components added meanwhile are visited too, destroyed ones leave a null.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && !c->destroyPending() && c->isActiveAndEnabled()) f(c);
    }
}

void Engine::RunStartPass() {
    // Walks the queue as a pass over every component in creation order would: one that is
    // queued meanwhile is met in this pass when it comes later in that order, else in the next.
    std::uint64_t next = 0;
    for (;;) {
        auto it = std::lower_bound(startQueue_.begin(), startQueue_.end(), next,
                                   [](const Component* c, std::uint64_t order) { return c->order_ < order; });
        if (it == startQueue_.end()) break;
        Component* c = *it;
        next = c->order_ + 1;
        if (c->destroyPending()) continue; // goes at the end of the frame; detaching unqueues it
        startQueue_.erase(it);
        c->startQueued_ = false;
        // Off now: queued again when it is enabled.
        if (c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
}

void Engine::QueueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    if (startQueue_.empty() || startQueue_.back()->order_ < c->order_) {
        startQueue_.push_back(c);
        return;
    }
    auto at = std::lower_bound(startQueue_.begin(), startQueue_.end(), c->order_,
                               [](const Component* q, std::uint64_t order) { return q->order_ < order; });
    startQueue_.insert(at, c);
}

void Engine::UnqueueStart(Component* c) {
    if (!c->startQueued_) return;
    c->startQueued_ = false;
    auto at = std::lower_bound(startQueue_.begin(), startQueue_.end(), c->order_,
                               [](const Component* q, std::uint64_t order) { return q->order_ < order; });
    if (at != startQueue_.end() && *at == c) startQueue_.erase(at);
}

void Engine::RunFixedSteps() {
    int steps = 0;
    while (time_.fixed + kFixedStepTicks <= time_.scaled) {
        if (steps == kMaxFixedStepsPerFrame) {
            // Too far behind (a long hitch): drop the backlog rather than spiral.
            time_.fixed = time_.scaled - (time_.scaled - time_.fixed) % kFixedStepTicks;
            break;
        }
        time_.fixed += kFixedStepTicks;
        ++steps;
        ForEachComponent([](Component* c) {
            if (c->started_) c->FixedUpdate();
        });
        routines_.RunFixedStep();
        RunHooks(FramePhase::FixedStep);
    }
}

PhaseHook Engine::AddPhaseHook(FramePhase phase, std::function<void()> fn) {
    auto entry = std::make_shared<PhaseHook::Entry>();
    entry->fn = std::move(fn);
    hooks_[static_cast<int>(phase)].push_back(entry);
    return PhaseHook(entry);
}

PhaseHook Engine::AddFocusHook(std::function<void(bool)> fn) {
    auto entry = std::make_shared<PhaseHook::Entry>();
    focusHooks_.emplace_back(entry, std::move(fn));
    return PhaseHook(entry);
}

PhaseHook Engine::AddQuitHook(std::function<void()> fn) {
    auto entry = std::make_shared<PhaseHook::Entry>();
    entry->fn = std::move(fn);
    quitHooks_.push_back(entry);
    return PhaseHook(entry);
}

void Engine::RunHooks(FramePhase phase) {
    auto& list = hooks_[static_cast<int>(phase)];
    if (list.empty()) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto entry = list[i]; // a hook may add hooks
        if (!entry->removed && entry->fn) entry->fn();
    }
    std::erase_if(list, [](const auto& e) { return e->removed; });
}

KeyValueStore& Engine::OpenDeviceStore() {
    if (!store_) {
        store_ = std::make_unique<KeyValueStore>(FileSystem::persistentDataPath());
        Prefs::SetStore(store_.get());
    }
    return *store_;
}

void Engine::CommitStore() {
    if (store_ && store_->HasPendingChanges()) store_->Commit();
}

HttpClient& Engine::http() {
    if (!http_) http_ = std::make_unique<HttpClient>();
    return *http_;
}

void Engine::SetTimeScale(float scale) { time_.timeScale = std::max(0.f, scale); }

// ---- focus, pause, quit ----

void Engine::NotifyFocus(bool hasFocus) {
    focused_ = hasFocus;
    ForEachComponent([hasFocus](Component* c) { c->OnApplicationFocus(hasFocus); });
    for (std::size_t i = 0; i < focusHooks_.size(); ++i) {
        auto [entry, fn] = focusHooks_[i];
        if (!entry->removed) fn(hasFocus);
    }
    std::erase_if(focusHooks_, [](const auto& e) { return e.first->removed; });
    if (!hasFocus) CommitStore();
}

void Engine::NotifyPause(bool paused) {
    paused_ = paused;
    ForEachComponent([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::Quit() {
    if (quitting_) return;
    quitting_ = true;
    // Managers that others still use at quit are told last.
    std::vector<Component*> order;
    ForEachComponent([&order](Component* c) { order.push_back(c); });
    std::stable_sort(order.begin(), order.end(),
                     [](const Component* a, const Component* b) { return a->QuitOrder() < b->QuitOrder(); });
    for (Component* c : order)
        if (!c->destroyed()) c->OnApplicationQuit();
    for (auto& entry : quitHooks_)
        if (!entry->removed && entry->fn) entry->fn();
    CommitStore();
}

// ---- scenes ----

void Engine::RegisterScene(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

void Engine::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return;
    }
    pendingScene_ = std::string(name);
    sceneLoadPending_ = true;
}

void Engine::ProcessSceneLoad() {
    if (!sceneLoadPending_) return;
    sceneLoadPending_ = false;
    const std::string name = std::move(pendingScene_);

    // Tear down the old scene; what was marked to survive lives in the persistent scene.
    while (!active_->roots_.empty()) {
        std::unique_ptr<GameObject> root = std::move(active_->roots_.back());
        active_->roots_.pop_back();
        if (!root->destroyed()) TearDown(root.get());
    }
    ProcessDestroys();

    active_ = std::make_unique<Scene>(name);
    auto it = builders_.find(name);
    BuildScope build(*this);
    it->second(*active_);
}

// ---- objects ----

void Engine::OnComponentAttached(Component* c, std::type_index type) {
    c->order_ = nextOrder_++;
    components_.push_back(c);
    ++liveComponents_;
    registry_[type].push_back(c);
    typeOf_.emplace(c, type);
    if (c->gameObject_->activeInHierarchy()) {
        if (buildDepth_ > 0)
            pendingWake_.push_back(c);
        else
            Wake(c);
    }
}

void Engine::Wake(Component* c) {
    if (c->destroyed() || !c->gameObject_->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->enabled_ && !c->destroyed() && c->gameObject_->activeInHierarchy()) EnableHook(c);
}

void Engine::EnableHook(Component* c) {
    if (c->onEnableCalled_) return;
    c->onEnableCalled_ = true;
    QueueStart(c);
    c->OnEnable();
}

void Engine::DisableHook(Component* c) {
    if (!c->onEnableCalled_) return;
    c->onEnableCalled_ = false;
    c->OnDisable();
}

void Engine::FlushPendingWakes() {
    for (std::size_t i = 0; i < pendingWake_.size(); ++i) {
        Component* c = pendingWake_[i];
        if (!c->destroyed()) Wake(c);
    }
    pendingWake_.clear();
}

void Engine::OnActivated(GameObject* object) {
    for (std::size_t i = 0; i < object->components_.size(); ++i) {
        Component* c = object->components_[i].get();
        if (c->destroyed()) continue;
        if (buildDepth_ > 0)
            pendingWake_.push_back(c);
        else
            Wake(c);
    }
}

void Engine::OnDeactivated(GameObject* object) {
    for (std::size_t i = 0; i < object->components_.size(); ++i) {
        Component* c = object->components_[i].get();
        if (c->destroyed()) continue;
        routines_.StopAll(c);
        DisableHook(c);
    }
}

bool Engine::IsLive(const Component* c, bool includeInactive) const {
    if (c->destroyed()) return false;
    return includeInactive || c->gameObject_->activeInHierarchy();
}

void Engine::Destroy(GameObject* object) {
    if (object->destroyed() || object->destroyPending_) return;
    object->destroyPending_ = true;
    pendingDestroy_.emplace_back(object, object->lifeToken());
}

void Engine::Destroy(Component* component) {
    if (component->destroyed() || component->destroyPending_) return;
    component->destroyPending_ = true;
    pendingDestroy_.emplace_back(component, component->lifeToken());
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root->dontDestroyOnLoad_) return;
    root->dontDestroyOnLoad_ = true;
    auto& roots = active_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [root](const auto& p) { return p.get() == root; });
    if (it == roots.end()) return;
    persistent_.roots_.push_back(std::move(*it));
    roots.erase(it);
    root->scene_ = &persistent_;
}

GameObject* Engine::FindObject(std::string_view path) const { return GameObject::Find(path); }

void Engine::ProcessDestroys() {
    // OnDestroy may destroy more: run until nothing is pending.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& [object, life] : batch) {
            // An entry may have gone with an earlier entry's subtree.
            if (life.expired()) continue;
            if (auto* go = dynamic_cast<GameObject*>(object)) {
                DestroyNow(go);
            } else if (auto* c = dynamic_cast<Component*>(object)) {
                routines_.StopAll(c);
                DisableHook(c);
                if (c->awoken_) c->OnDestroy();
                GameObject* owner = c->gameObject_;
                DetachComponent(c);
                auto& list = owner->components_;
                std::erase_if(list, [c](const auto& p) { return p.get() == c; });
            }
        }
    }
}

void Engine::DestroyNow(GameObject* object) {
    TearDown(object);
    auto& siblings = object->parent_ ? object->parent_->children_
                                     : (object->scene_ ? object->scene_->roots_ : active_->roots_);
    std::erase_if(siblings, [object](const auto& p) { return p.get() == object; });
}

void Engine::TearDown(GameObject* object) {
    object->destroyPending_ = true; // hooks run below can tell it is going
    for (std::size_t i = 0; i < object->components_.size(); ++i) {
        Component* c = object->components_[i].get();
        if (c->destroyed()) continue;
        routines_.StopAll(c);
        DisableHook(c);
    }
    for (std::size_t i = 0; i < object->children_.size(); ++i)
        if (!object->children_[i]->destroyed()) TearDown(object->children_[i].get());
    for (std::size_t i = 0; i < object->components_.size(); ++i) {
        Component* c = object->components_[i].get();
        if (c->destroyed()) continue;
        if (c->awoken_) c->OnDestroy();
        DetachComponent(c);
    }
    object->MarkDestroyed();
}

void Engine::DetachComponent(Component* c) {
    routines_.StopAll(c); // OnDestroy may have started one
    UnqueueStart(c);
    auto t = typeOf_.find(c);
    if (t != typeOf_.end()) {
        auto& list = registry_[t->second];
        std::erase(list, c);
        typeOf_.erase(t);
    }
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) {
        *it = nullptr;
        ++deadSlots_;
    }
    --liveComponents_;
    c->MarkDestroyed();
}

void Engine::CompactComponentList() {
    if (deadSlots_ == 0) return;
    std::erase(components_, nullptr);
    deadSlots_ = 0;
}

} // namespace engine
