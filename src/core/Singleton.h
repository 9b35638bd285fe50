#pragma once
// Bases of the single-instance components.
//
// `T::Instance()` finds the one live T in the loaded scenes or makes one, and returns
// nothing once T has been told the application is quitting. Each T has its own quit
// flag; callers ask Instance() each time instead of keeping the pointer. The game runs on
// one thread, so a live instance costs a flag and a pointer read, with no lock.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TypeName.h"

class PublishSetting;

namespace singleton_detail {
// Every class that has been asked for registers its reset here, for tests.
void RegisterReset(std::function<void()> reset);
void ResetAll();
bool PublishLogOn();
void LogQuitting(const std::string& className);
void LogDuplicate();
void LogNotBuiltByScene(const std::string& className);
} // namespace singleton_detail

// Tests start every single-instance class from scratch.
inline void ResetSingletonsForTest() { singleton_detail::ResetAll(); }

template <class T, bool kPopup>
class SingletonBase : public engine::Component {
public:
    // A scene that builds its own T marks it with one of its objects: while that object lives,
    // an Instance() that finds no T logs an error line and gives none instead of making a T
    // behind the scene's back.
    static void MarkBuiltByScene(const engine::Object& sceneObject) {
        RegisterResetOnce();
        _builtByScene = sceneObject.lifeToken();
    }

    static T* Instance() {
        if (applicationIsQuitting) {
            singleton_detail::LogQuitting(engine::TypeName<T>());
            return nullptr;
        }
        if (T* live = _instance.get()) return live;
        RegisterResetOnce();

        const auto found = engine::FindObjectsOfType<T>();
        _instance = found.empty() ? nullptr : found.front();
        if (found.size() > 1) {
            singleton_detail::LogDuplicate();
            return _instance.get();
        }
        if (!_instance && !_builtByScene.expired()) {
            singleton_detail::LogNotBuiltByScene(engine::TypeName<T>());
        } else if (!_instance) {
            _instance = T::CreateMissing();
        } else if (!kPopup && singleton_detail::PublishLogOn()) {
            engine::Debug::Log("[Singleton] Using instance already created: " + _instance->gameObject()->name());
        }
        return _instance.get();
    }

protected:
    // The engine's quit notification reaches the instance here.
    void OnApplicationQuit() override { MarkQuitting(); }
    static void MarkQuitting() { applicationIsQuitting = true; }

    static inline engine::Ref<T> _instance;
    static inline bool applicationIsQuitting = false;
    static inline std::weak_ptr<const void> _builtByScene; // the marking scene's object

private:
    static void RegisterResetOnce() {
        static bool registered = false;
        if (registered) return;
        registered = true;
        singleton_detail::RegisterReset([] {
            _instance = nullptr;
            applicationIsQuitting = false;
            _builtByScene.reset();
        });
    }
};

template <class T>
class Singleton : public SingletonBase<T, false> {
public:
    // Classes with work of their own at quit override this and call the base.
    virtual void MarkApplicationQuitting() { SingletonBase<T, false>::MarkQuitting(); }

protected:
    void OnApplicationQuit() override { MarkApplicationQuitting(); }

private:
    friend class SingletonBase<T, false>;
    static T* CreateMissing() {
        const std::string& className = engine::TypeName<T>();
        engine::GameObject* object = engine::GameObject::Create("(singleton) " + className);
        T* created = object->AddComponent<T>();
        if (singleton_detail::PublishLogOn())
            engine::Debug::Log("[Singleton] An instance of " + className + " is needed in the scene, so '" +
                               object->name() + "' was created.");
        return created;
    }
};

// Popups keep their visible parts under a child "Switch", hidden when the popup wakes.
class PopupSwitchHider {
public:
    static void HideSwitch(engine::GameObject& popup);
};

template <class T>
class PopupSingleton : public SingletonBase<T, true> {
public:
    void MarkApplicationQuitting() { SingletonBase<T, true>::MarkQuitting(); }

protected:
    void Awake() override {
        PopupSwitchHider::HideSwitch(*this->gameObject());
        OnPopupAwake();
    }
    // Popups that need their own wake-up work put it here.
    virtual void OnPopupAwake() {}

private:
    friend class SingletonBase<T, true>;
    static T* CreateMissing();
};

// Made by the popup manager from the popup pool under the class's name.
engine::GameObject* SpawnPopupByClassName(const std::string& className);

template <class T>
T* PopupSingleton<T>::CreateMissing() {
    engine::GameObject* popup = SpawnPopupByClassName(engine::TypeName<T>());
    return popup ? popup->GetComponent<T>() : nullptr;
}
