/*
 * Runs the frame loop and the life cycle of scenes, objects and components. Step turns a clock
 * reading into scaled and unscaled time, then calls component hooks, service hooks and routines in
 * a fixed order. A component gets a growing creation number when attached; the component lists,
 * start queue and type registry are sorted by it, so a binary search finds an entry. Destroys and
 * scene loads are queued and carried out near the end of a frame. Hooks may change a list while it
 * is walked, so walks go by index and removals leave holes.
 */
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

static_assert(Component::kUpdate == 1u << 0 && Component::kFixedUpdate == 1u << 1 && Component::kLateUpdate == 1u << 2,
              "a frame hook's bit is its list's index");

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
        // The root is moved out of the list before its hooks run and freed at the end of the
        // round. Testing for empty each time also catches roots that hooks add to the same scene.
        while (!scene->roots_.empty()) {
            std::unique_ptr<GameObject> root = std::move(scene->roots_.back());
            scene->roots_.pop_back();
            if (!root->destroyed()) TearDown(root.get());
        }
    }
    // After the teardown, so that values written by OnDestroy are committed too. Prefs is cleared
    // just when it still points to this store, as another engine may have set its own since.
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
    // A clock that steps back gives a zero delta, not a negative one.
    const Ticks raw = std::max<Ticks>(0, now - time_.lastFrameAt);
    time_.lastFrameAt = now;
    time_.unscaledDelta = raw;
    time_.unscaled += raw;
    // The cap applies to scaled time alone. After a 0.5 s hitch at scale 0.5, unscaled time grows
    // by 0.5 s, the capped value is 1/3 s and scaled time grows by about 1/6 s. At scale 1 the
    // ticks skip the trip through double.
    const Ticks capped = std::min(raw, kMaxDelta);
    time_.delta = time_.timeScale == 1.f ? capped
                                         : static_cast<Ticks>(std::llround(static_cast<double>(capped) * time_.timeScale));
    time_.scaled += time_.delta;
    routines_.BeginFrame(time_.scaled, time_.unscaled, time_.frame);

    RunStartPass();
    RunFixedSteps();
    RunHooks(FramePhase::Input);
    // A second pass, so that what the fixed steps or input hooks enabled gets Start before this
    // frame's Update. A component that Update itself creates may be met by the walk, but it is not
    // started yet and waits for the next frame.
    RunStartPass();
    hookLists_[kUpdateList].Walk([](Component* c) {
        if (c->started_) c->Update();
    });
    RunHooks(FramePhase::EveryUpdate);
    routines_.RunFrame();
    hookLists_[kLateUpdateList].Walk([](Component* c) {
        if (c->started_) c->LateUpdate();
    });
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Present);
    routines_.RunEndOfFrame();
    ProcessDestroys();
    ProcessSceneLoad();
    CompactComponentLists();
    if (http_) http_->Poll();
    RunHooks(FramePhase::Network);
    RunHooks(FramePhase::StoreFlush);
    CommitStore();
    inFrame_ = false;
}

template <class F>
void Engine::ComponentList::Walk(F&& f) {
    // By index: what joins behind the walk moves it on, what joins ahead is met, what leaves
    // leaves a hole.
    const std::size_t outer = walkAt;
    for (walkAt = 0; walkAt < entries.size(); ++walkAt) {
        Component* c = entries[walkAt].component;
        if (c && !c->destroyPending() && c->isActiveAndEnabled()) f(c);
    }
    walkAt = outer;
}

void Engine::ComponentList::Join(Component* c) {
    if (entries.empty() || entries.back().order < c->order_) {
        entries.push_back({c->order_, c});
        return;
    }
    auto at = std::lower_bound(entries.begin(), entries.end(), c->order_,
                               [](const Listed& e, std::uint64_t order) { return e.order < order; });
    if (at != entries.end() && at->order == c->order_) {
        if (!at->component) --holes; // back in the place it left this frame
        at->component = c;
        return;
    }
    const auto index = static_cast<std::size_t>(at - entries.begin());
    entries.insert(at, {c->order_, c});
    // An insert at or before the current entry pushes that entry one up. With walkAt 3 and an
    // insert at 1, the current entry moves to 4; without the shift the walk would visit it twice.
    if (walkAt != kNotWalking && index <= walkAt) ++walkAt;
}

// A second call for the same component finds no match and returns, so the hole is not counted
// twice. That happens in a normal destroy, where DisableHook and then DetachComponent both call
// this.
void Engine::ComponentList::Leave(const Component* c) {
    auto at = std::lower_bound(entries.begin(), entries.end(), c->order_,
                               [](const Listed& e, std::uint64_t order) { return e.order < order; });
    if (at == entries.end() || at->component != c) return;
    at->component = nullptr;
    ++holes;
}

void Engine::ComponentList::Compact() {
    if (holes == 0 || walkAt != kNotWalking) return;
    std::erase_if(entries, [](const Listed& e) { return e.component == nullptr; });
    holes = 0;
}

// The full list also holds disabled components, which Walk filters out. started_ is not asked, so
// a component can hear of focus or pause before its Start.
template <class F>
void Engine::ForEachComponent(F&& f) {
    components_.Walk(std::forward<F>(f));
}

void Engine::RunStartPass() {
    // Walks the queue as a pass over every component in creation order would: one that is
    // queued meanwhile is met in this pass when it comes later in that order, else in the next.
    std::uint64_t next = 0;
    // Start may change the queue, so each round searches anew from next. With 4 and 9 queued, if
    // Start of 4 queues 2 and 6, the pass goes on to 6 and 9, and 2 waits for the next pass.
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
        // Set before the call, so a disable and enable inside Start does not queue it again.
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
    // Fixed time follows scaled time in whole steps. If a step were 20 ticks, fixed 100 and scaled
    // 295, five steps would reach 200; the backlog is then dropped by setting fixed to 295 - 95 %
    // 20 = 280, which keeps the 15-tick remainder for later frames.
    while (time_.fixed + kFixedStepTicks <= time_.scaled) {
        if (steps == kMaxFixedStepsPerFrame) {
            // Too far behind (a long hitch): drop the backlog rather than spiral.
            time_.fixed = time_.scaled - (time_.scaled - time_.fixed) % kFixedStepTicks;
            break;
        }
        time_.fixed += kFixedStepTicks;
        ++steps;
        hookLists_[kFixedUpdateList].Walk([](Component* c) {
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
    // The size is read each round, so a hook added to this phase by another hook runs in the same
    // pass. The entry is copied because such an add can reallocate the list.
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

// Negative and NaN scales become 0, so scaled time does not run backwards. The new scale counts
// from the next Step.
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
    // Last, so that what the hooks wrote on losing focus is committed as well.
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

// Records the name; the last accepted call before the load wins. An unknown name is refused here,
// and ProcessSceneLoad relies on that when it uses the builder without a check.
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
    // Cleared, and the name moved out, before any hook or builder runs, so a LoadScene made by one
    // of them is kept for the next frame.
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
    // The scope closes after the builder has returned, so Awake and OnEnable find the whole scene
    // in place. Start comes in the next frame's pass.
    BuildScope build(*this);
    it->second(*active_);
}

// ---- objects ----

void Engine::OnComponentAttached(Component* c) {
    c->order_ = nextOrder_++;
    components_.Join(c);
    ++liveComponents_;
    registry_[std::type_index(*c->type_)].push_back(c);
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
    // The flag pairs OnEnable with OnDisable. It is set first, so an OnEnable that disables its
    // own component gets the matching OnDisable.
    c->onEnableCalled_ = true;
    for (int list = 0; list < kHookListCount; ++list)
        if (c->frameHooks_ & (1u << list)) hookLists_[static_cast<std::size_t>(list)].Join(c);
    QueueStart(c);
    c->OnEnable();
}

// The start queue is left alone: RunStartPass drops a component it finds off.
void Engine::DisableHook(Component* c) {
    if (!c->onEnableCalled_) return;
    c->onEnableCalled_ = false;
    for (int list = 0; list < kHookListCount; ++list)
        if (c->frameHooks_ & (1u << list)) hookLists_[static_cast<std::size_t>(list)].Leave(c);
    c->OnDisable();
}

void Engine::FlushPendingWakes() {
    // Awake can open and close another build, whose own flush starts from the front and empties
    // the list, ending this loop. awoken_ and onEnableCalled_ keep a second visit from calling the
    // hooks twice.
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

// The pending mark keeps a second call from queueing the object twice; the life token tells
// ProcessDestroys whether the pointer still leads to something.
void Engine::Destroy(GameObject* object) {
    if (object->destroyed() || object->destroyPending_) return;
    object->destroyPending_ = true;
    pendingDestroy_.push_back({object, nullptr, object->lifeToken()});
}

void Engine::Destroy(Component* component) {
    if (component->destroyed() || component->destroyPending_) return;
    component->destroyPending_ = true;
    pendingDestroy_.push_back({nullptr, component, component->lifeToken()});
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root->dontDestroyOnLoad_) return;
    root->dontDestroyOnLoad_ = true;
    auto& roots = active_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [root](const auto& p) { return p.get() == root; });
    if (it == roots.end()) return;
    // Children go along with their root, which owns them. scene_ must follow the move, since
    // DestroyNow uses it to find the list that owns the root.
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
        for (const PendingDestroy& entry : batch) {
            // An entry may have gone with an earlier entry's subtree.
            if (entry.life.expired()) continue;
            if (entry.object) {
                DestroyNow(entry.object);
            } else if (Component* c = entry.component) {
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

// OnDisable runs down the tree and OnDestroy up it. For an enabled parent P with child C the calls
// are P OnDisable, C OnDisable, C OnDestroy, P OnDestroy. Freeing the object is left to the
// caller, which holds or erases the owning pointer.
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

// Takes the component out of the start queue, hook lists and registry while it is still alive,
// since searches in the queue and registry read order_ through the stored pointers.
void Engine::DetachComponent(Component* c) {
    routines_.StopAll(c); // OnDestroy may have started one
    UnqueueStart(c);
    for (int list = 0; list < kHookListCount; ++list) // in case it went without OnDisable
        if (c->frameHooks_ & (1u << list)) hookLists_[static_cast<std::size_t>(list)].Leave(c);
    auto& sameType = registry_[std::type_index(*c->type_)];
    auto at = std::lower_bound(sameType.begin(), sameType.end(), c->order_,
                               [](const Component* e, std::uint64_t order) { return e->order_ < order; });
    if (at != sameType.end() && *at == c) sameType.erase(at);
    components_.Leave(c);
    --liveComponents_;
    c->MarkDestroyed();
}

void Engine::CompactComponentLists() {
    components_.Compact();
    for (ComponentList& list : hookLists_) list.Compact();
}

} // namespace engine
