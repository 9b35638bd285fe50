#pragma once
// Behaviour attached to a scene object. The engine calls the hooks; the game overrides them.
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace engine {

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

    template <class T> T* GetComponent() const { return gameObject_->GetComponent<T>(); }

    // Runs the routine at once up to its first wait. It stops when stopped by handle,
    // when this component is destroyed, or when its object is deactivated.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Managers that others still use at quit override this to be told later (higher = later).
    virtual int QuitOrder() const { return 0; }

    // The per-frame hooks a component class overrides: the engine lists it for those only.
    enum FrameHooks : std::uint8_t { kNoFrameHook = 0, kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };
    template <class T>
    static constexpr std::uint8_t FrameHooksOf() {
        // Named through T, a hook T leaves alone is Component's own and reachable from here; an
        // override T keeps protected or private is out of reach, which tells the same thing.
        std::uint8_t hooks = kNoFrameHook;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; })
            hooks |= kUpdate;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; })
            hooks |= kFixedUpdate;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; })
            hooks |= kLateUpdate;
        return hooks;
    }

protected:
    Component() : Object("Component") {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Engine;
    friend class GameObject;
    friend class RoutineScheduler;
    friend std::uint32_t detail::ClassIdOf(const Component& c);

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false; // OnEnable ran and OnDisable has not yet
    bool startQueued_ = false;    // waits in the engine's start list
    std::uint8_t frameHooks_ = kNoFrameHook;
    const std::type_info* type_ = nullptr; // the exact class, as added
    std::uint32_t classId_ = 0;            // the same, numbered
    std::uint64_t order_ = 0;     // creation order among the engine's components
    std::vector<std::shared_ptr<RoutineState>> routines_;
};

namespace detail {
inline std::uint32_t ClassIdOf(const Component& c) { return c.classId_; }
} // namespace detail

} // namespace engine
