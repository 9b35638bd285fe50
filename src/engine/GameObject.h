#pragma once
// Scene objects: a tree of named objects, each with a transform and components.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Component;
class GameObject;
class Scene;

namespace detail {
// A number for each component class, handed out the first time the class is added.
std::uint32_t NewComponentClassId();
template <class T>
std::uint32_t ComponentClassId() {
    static const std::uint32_t id = NewComponentClassId();
    return id;
}
inline std::uint32_t ClassIdOf(const Component& c); // 0 for none; defined with Component
} // namespace detail

// UI objects carry a rect on top of the plain transform.
struct RectData {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.f, 100.f};
    Vector2 anchoredPosition{0.f, 0.f};
};

// Local position, scale and z rotation (degrees); world values compose up the parents.
class Transform {
public:
    Vector3 localPosition{};
    Vector3 localScale{1.f, 1.f, 1.f};
    float localRotationZ = 0.f;
    std::optional<RectData> rect; // set on UI objects

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    Transform* Find(std::string_view path) const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    void SetSiblingIndex(int index);
    int GetSiblingIndex() const;

    Vector3 position() const;
    void setPosition(Vector3 world);
    Vector3 lossyScale() const;
    float rotationZ() const;          // world z rotation in degrees
    void setRotationZ(float degrees);
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    bool isRect() const { return rect.has_value(); }
    RectData& rectData(); // creates the rect when missing

private:
    friend class GameObject;
    explicit Transform(GameObject* owner) : owner_(owner) {}
    GameObject* owner_;
};

class GameObject final : public Object {
public:
    // New objects are active and go under `parent`, or to the root of the active scene.
    static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);
    // A UI object: the same, with a rect transform.
    static GameObject* CreateUI(std::string name, GameObject* parent = nullptr);
    // Look-up by path from the scene roots ("Canvas/Popup/Button"); active objects only.
    static GameObject* Find(std::string_view path);

    ~GameObject() override;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* FindChild(std::string_view path) const; // "a/b/c", inactive objects included
    std::string Path() const;                           // "Root/Child/This"

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component), typeid(T), T::template FrameHooksOf<T>(), detail::ComponentClassId<T>());
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !IsGone(c.get())) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !IsGone(c.get())) out.push_back(t);
        return out;
    }

    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }

    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;

    explicit GameObject(std::string name);

    void Attach(std::unique_ptr<Component> component, const std::type_info& type, std::uint8_t frameHooks,
                std::uint32_t classId);
    static bool IsGone(const Component* c);

    // The component as a T, or null. Whether a class is a T is asked of the language once per
    // class and then read from a table, so look-ups every frame cast nothing dynamically.
    template <class T, class C>
    static T* As(C* c) {
        if constexpr (std::is_base_of_v<Component, T>) {
            static std::vector<std::uint8_t> known; // by class id: 0 not asked yet, 1 a T, 2 not one
            const std::uint32_t id = detail::ClassIdOf(*c);
            if (id == 0) return dynamic_cast<T*>(c);
            if (id >= known.size()) known.resize(id + 1, 0);
            if (!known[id]) known[id] = dynamic_cast<T*>(c) ? 1 : 2;
            return known[id] == 1 ? static_cast<T*>(c) : nullptr;
        } else {
            return dynamic_cast<T*>(c);
        }
    }
    void UpdateActiveInHierarchy(bool parentActive);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (const auto& child : children_) child->CollectInChildren(out, includeInactive);
    }

    Transform transform_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr; // set on roots
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool dontDestroyOnLoad_ = false;
};

// Deferred to the end of the frame; a second call is harmless.
void Destroy(GameObject* object);
void Destroy(Component* component);
// The object (a root, or the root above it) survives scene changes.
void DontDestroyOnLoad(GameObject* object);

// Shows or hides an object a view holds weakly; nothing when the object is gone.
inline void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* live = object.get()) live->SetActive(active);
}
// Whether such an object is switched on itself; false when it is gone.
inline bool ActiveSelf(const Ref<GameObject>& object) {
    const GameObject* live = object.get();
    return live && live->activeSelf();
}

} // namespace engine
