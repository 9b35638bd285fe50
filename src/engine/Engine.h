#pragma once
// The engine: one thread, one loop.
//
// Each frame: start pass, due fixed steps, input, Update, due routines and timers,
// LateUpdate, tweens, presentation, end-of-frame routines, deferred destroys and
// scene loads, then the network step and the store flush.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

class Component;
class GameObject;
class HttpClient;
class KeyValueStore;
class Object;

// The frame points where services hook in, in frame order.
enum class FramePhase {
    Input,        // before Update
    EveryUpdate,  // after Update, before routines (per-frame streams)
    Tweens,       // after LateUpdate
    Present,      // drawing
    Network,      // HTTP completions, after destroys and scene loads
    StoreFlush,   // last thing in the frame
    FixedStep,    // after each fixed step's FixedUpdate (per-fixed-step streams)
    COUNT
};

class PhaseHook {
public:
    PhaseHook() = default;
    void Remove() const;
    bool IsActive() const;

private:
    friend class Engine;
    struct Entry {
        std::function<void()> fn;
        bool removed = false;
    };
    explicit PhaseHook(std::weak_ptr<Entry> e) : entry_(std::move(e)) {}
    std::weak_ptr<Entry> entry_;
};

class Engine {
public:
    struct TimeState {
        Ticks start = 0;          // clock reading at creation
        Ticks lastFrameAt = 0;
        Ticks delta = 0;
        Ticks unscaledDelta = 0;
        Ticks scaled = 0;
        Ticks unscaled = 0;
        Ticks fixed = 0;
        float timeScale = 1.f;
        int frame = 0;
    };

    static constexpr int kMaxFixedStepsPerFrame = 5;
    static constexpr Ticks kMaxDelta = kTicksPerSecond / 3;

    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<SystemClock>());
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    static Engine& Current();
    static bool HasCurrent();

    // One frame, at whatever time the clock reads now.
    void Step();
    // Focus, pause and quit, as the platform reports them.
    void NotifyFocus(bool hasFocus);
    void NotifyPause(bool paused);
    void Quit();
    bool focused() const { return focused_; } // as last reported
    bool paused() const { return paused_; }
    bool quitting() const { return quitting_; }
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

    Clock& clock() { return *clock_; }
    const TimeState& timeState() const { return time_; }
    void SetTimeScale(float scale);
    RoutineScheduler& routines() { return routines_; }
    // The engine's HTTP client, made on first use and polled at the network step.
    HttpClient& http();
    // Opens the device key-value store in the data folder and makes it the one `Prefs`
    // reads. What changed is committed at the end of each frame, at focus loss and at quit.
    KeyValueStore& OpenDeviceStore();
    KeyValueStore* deviceStore() { return store_.get(); }

    PhaseHook AddPhaseHook(FramePhase phase, std::function<void()> fn);
    // Focus changes, after components were told (the store commits here).
    PhaseHook AddFocusHook(std::function<void(bool)> fn);
    PhaseHook AddQuitHook(std::function<void()> fn);

    // Scenes.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const { return builders_.count(std::string(name)) != 0; }
    void LoadScene(std::string_view name);
    // A load asked for and not yet done (it happens at the end of the frame).
    bool sceneLoadPending() const { return sceneLoadPending_; }
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return persistent_; }

    // Objects.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);
    GameObject* FindObject(std::string_view path) const;

    // Live components by exact class; objects inactive in the hierarchy are left out unless asked.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        auto it = registry_.find(std::type_index(typeid(T)));
        if (it == registry_.end()) return out;
        for (Component* c : it->second)
            if (IsLive(c, includeInactive)) out.push_back(static_cast<T*>(c));
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    std::size_t componentCount() const { return liveComponents_; }

    // Per-engine state of services outside the core (templates, pools, audio), made on
    // first use and dropped with the engine after its scenes were torn down.
    template <class T>
    T& Service() {
        auto& slot = services_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Awake and OnEnable wait while a scene or template is being built, so the builder
    // can wire fields first; they run, in creation order, when the outermost build ends.
    class BuildScope {
    public:
        explicit BuildScope(Engine& e) : e_(e) { ++e_.buildDepth_; }
        ~BuildScope() {
            if (--e_.buildDepth_ == 0) e_.FlushPendingWakes();
        }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Engine& e_;
    };

private:
    friend class GameObject;
    friend class Component;

    // A component in one of the engine's lists; the order stays when the component leaves.
    struct Listed {
        std::uint64_t order;
        Component* component; // null once it left
    };
    static constexpr std::size_t kNotWalking = static_cast<std::size_t>(-1);
    // Components in creation order. The lists of frame hooks hold those enabled in an active
    // object whose class overrides the hook; a walk visits what joins after its position.
    struct ComponentList {
        std::vector<Listed> entries;
        std::size_t holes = 0;
        std::size_t walkAt = kNotWalking;
        void Join(Component* c);
        void Leave(const Component* c);
        void Compact();
        template <class F> void Walk(F&& f);
    };
    enum HookList { kUpdateList, kFixedUpdateList, kLateUpdateList, kHookListCount };

    void OnComponentAttached(Component* c);
    void OnActivated(GameObject* object);   // became active in the hierarchy
    void OnDeactivated(GameObject* object); // no longer active in the hierarchy
    void Wake(Component* c);
    void EnableHook(Component* c);
    void DisableHook(Component* c);
    void FlushPendingWakes();
    bool IsLive(const Component* c, bool includeInactive) const;

    void RunStartPass();
    void QueueStart(Component* c);
    void UnqueueStart(Component* c);
    void RunFixedSteps();
    void RunHooks(FramePhase phase);
    template <class F> void ForEachComponent(F&& f);
    void ProcessDestroys();
    void DestroyNow(GameObject* object);
    void TearDown(GameObject* object);   // hooks and bookkeeping, children first
    void DetachComponent(Component* c);
    void ProcessSceneLoad();
    void CompactComponentLists();
    void CommitStore();

    std::unique_ptr<Clock> clock_;
    TimeState time_;
    RoutineScheduler routines_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<KeyValueStore> store_;

    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::unique_ptr<Scene> active_;
    Scene persistent_{"DontDestroyOnLoad"};
    std::string pendingScene_;
    bool sceneLoadPending_ = false;

    ComponentList components_; // every live one
    std::array<ComponentList, kHookListCount> hookLists_;
    std::uint64_t nextOrder_ = 0;
    // Components whose Start may be due: enabled since their creation or since a pass found
    // them off, not yet started. Kept in creation order.
    std::vector<Component*> startQueue_;
    std::size_t liveComponents_ = 0;
    std::unordered_map<std::type_index, std::vector<Component*>> registry_; // each in creation order

    struct PendingDestroy {
        GameObject* object = nullptr; // one of the two
        Component* component = nullptr;
        std::weak_ptr<const void> life;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<Component*> pendingWake_;
    int buildDepth_ = 0;

    std::vector<std::shared_ptr<PhaseHook::Entry>> hooks_[static_cast<int>(FramePhase::COUNT)];
    std::vector<std::pair<std::shared_ptr<PhaseHook::Entry>, std::function<void(bool)>>> focusHooks_;
    std::vector<std::shared_ptr<PhaseHook::Entry>> quitHooks_;

    bool inFrame_ = false;
    bool focused_ = true;
    bool paused_ = false;
    bool quitting_ = false;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_; // last: goes first
};

// Free functions the game calls.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectsOfType<T>(includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectOfType<T>(includeInactive);
}

} // namespace engine
