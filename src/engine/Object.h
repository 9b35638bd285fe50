#pragma once
// Base of everything that lives in a scene, and the weak handle to it.
//
// Nobody keeps a raw pointer to a scene object across frames: keep a Ref<T>.
// A Ref reads as empty once its object is destroyed (a destroyed object counts
// as none), so `if (ref)` is the liveness check the game code relies on.
#include <memory>
#include <string>
#include <utility>

namespace engine {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int GetInstanceID() const { return id_; }

    // Expires when the object is destroyed. Services that act for an owner
    // (requests, subscriptions, tweens) hold this and drop the work when it expires.
    std::weak_ptr<const void> lifeToken() const { return life_; }
    bool destroyed() const { return !life_; }
    bool destroyPending() const { return destroyPending_; }

protected:
    explicit Object(std::string name);

private:
    friend class Engine;
    template <class T> friend class Ref;

    void MarkDestroyed() { life_.reset(); }

    std::string name_;
    int id_;
    bool destroyPending_ = false;
    std::shared_ptr<const int> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { reset(object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        reset(other.get());
    }

    Ref& operator=(T* object) {
        reset(object);
        return *this;
    }

    void reset(T* object = nullptr) {
        ptr_ = object;
        life_ = object ? std::weak_ptr<const int>(static_cast<const Object*>(object)->life_) : std::weak_ptr<const int>();
        if (object && life_.expired()) ptr_ = nullptr;
    }

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const int> life_;
};

} // namespace engine
