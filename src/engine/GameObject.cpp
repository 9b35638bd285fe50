/*
 * Builds and rearranges the object tree and computes world transforms from local ones. An object
 * is owned by a unique_ptr in its parent's child list or, for a root, in its scene's root list, so
 * reparenting and reordering move that pointer while raw pointers to the object stay good. World
 * values are not cached: they are worked out by walking up the parents on each call. The active
 * state is cached, so changes to it or to the parent must be pushed down the subtree, which also
 * tells the Engine who switched on or off.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

#include "engine/Component.h"
#include "engine/Engine.h"

namespace engine {

// Counts from 1, which leaves 0 free as the id for which As falls back to a plain dynamic_cast.
std::uint32_t detail::NewComponentClassId() {
    static std::uint32_t last = 0;
    return ++last;
}

namespace {

// Turns counter-clockwise in the xy plane and leaves z alone: (1, 0) by 90 degrees gives (0, 1),
// up to rounding. Exactly zero degrees returns the input bit for bit.
Vector3 Rotate(Vector3 v, float degrees) {
    if (degrees == 0.f) return v;
    const float r = degrees * Mathf::Deg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// `scene` is read only for a root, so it may be null when the object has a parent. The casts are
// needed because both accessors hand out const lists.
std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& o, Scene* scene) {
    // Roots live in their scene; everything else under its parent.
    return o.parent() ? const_cast<std::vector<std::unique_ptr<GameObject>>&>(o.parent()->children())
                      : const_cast<std::vector<std::unique_ptr<GameObject>>&>(scene->roots());
}

// Siblings may share a name. When the first match lacks the rest of the path, the loop goes on to
// the next: with two objects "A" of which only the second holds "B", "A/B" is still found.
GameObject* FindPath(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view path, bool activeOnly) {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& o : list) {
        if (o->destroyed() || o->name() != head) continue;
        if (activeOnly && !o->activeInHierarchy()) continue;
        if (slash == std::string_view::npos) return o.get();
        if (auto* found = FindPath(o->children(), path.substr(slash + 1), activeOnly)) return found;
    }
    return nullptr;
}

} // namespace

// ---- Transform ----

Transform* Transform::parent() const { return owner_->parent() ? &owner_->parent()->transform() : nullptr; }
int Transform::childCount() const { return owner_->childCount(); }
Transform* Transform::GetChild(int index) const {
    GameObject* c = owner_->GetChild(index);
    return c ? &c->transform() : nullptr;
}
Transform* Transform::Find(std::string_view path) const {
    GameObject* c = owner_->FindChild(path);
    return c ? &c->transform() : nullptr;
}
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_->SetParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

int Transform::GetSiblingIndex() const {
    auto& list = SiblingsOf(*owner_, owner_->scene_);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == owner_) return static_cast<int>(i);
    return 0;
}

// The index is the final position, counted after the object has been taken out. In [A, B, C, D],
// moving A to 2 erases it to give [B, C, D], then inserts to give [B, C, A, D].
void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingsOf(*owner_, owner_->scene_);
    const int from = GetSiblingIndex();
    const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    auto moving = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(moving));
}

// The huge index is clamped to the last slot by SetSiblingIndex.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// A plain per-axis product up the chain; rotations between the levels are not taken into account.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale;
    for (const Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale);
    return s;
}

// The sum is not wrapped, so 200 under 200 reads as 400.
float Transform::rotationZ() const {
    float r = localRotationZ;
    for (const Transform* p = parent(); p; p = p->parent()) r += p->localRotationZ;
    return r;
}

void Transform::setRotationZ(float degrees) {
    const Transform* p = parent();
    localRotationZ = degrees - (p ? p->rotationZ() : 0.f);
}

// Scale, then rotate, then move, then the same in each parent. With scale 2, rotation 90 and
// position (5, 0), the point (1, 0) becomes (2, 0), (0, 2) and finally (5, 2).
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 v = Rotate(Vector3::Scale(local, localScale), localRotationZ) + localPosition;
    return parent() ? parent()->TransformPoint(v) : v;
}

// Undoes TransformPoint from the outermost parent inwards, with the steps reversed. An axis scaled
// to 0 cannot be undone and yields 0 instead of a division by zero.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 v = parent() ? parent()->InverseTransformPoint(world) : world;
    v = Rotate(v - localPosition, -localRotationZ);
    auto inv = [](float s) { return s == 0.f ? 0.f : 1.f / s; };
    return {v.x * inv(localScale.x), v.y * inv(localScale.y), v.z * inv(localScale.z)};
}

// localPosition is already in the parent's space, so the object's own scale and rotation play no
// part.
Vector3 Transform::position() const { return parent() ? parent()->TransformPoint(localPosition) : localPosition; }

void Transform::setPosition(Vector3 world) {
    localPosition = parent() ? parent()->InverseTransformPoint(world) : world;
}

RectData& Transform::rectData() {
    if (!rect) rect.emplace();
    return *rect;
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : Object(std::move(name)), transform_(this) {}

GameObject::~GameObject() {
    // Components go before children so that nothing of ours outlives them half-built.
    components_.clear();
    children_.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = object.get();
    // A child keeps scene_ null and copies the parent's active state directly, without an
    // activation call to the Engine.
    if (parent) {
        raw->parent_ = parent;
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(object));
    } else {
        Scene& scene = Engine::Current().activeScene();
        raw->scene_ = &scene;
        scene.roots_.push_back(std::move(object));
    }
    return raw;
}

GameObject* GameObject::CreateUI(std::string name, GameObject* parent) {
    GameObject* o = Create(std::move(name), parent);
    o->transform_.rect.emplace();
    return o;
}

GameObject* GameObject::Find(std::string_view path) {
    Engine& e = Engine::Current();
    if (auto* o = FindPath(e.activeScene().roots(), path, true)) return o;
    return FindPath(e.persistentScene().roots(), path, true);
}

// Indexes the list as it stands, so an object marked destroyed but still listed is returned here,
// while FindChild skips it.
GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)].get();
}

GameObject* GameObject::FindChild(std::string_view path) const { return FindPath(children_, path, false); }

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name() : name();
}

void GameObject::Attach(std::unique_ptr<Component> component, const std::type_info& type, std::uint8_t frameHooks,
                        std::uint32_t classId) {
    Component* c = component.get();
    // These fields are filled in and ownership is taken before the Engine is told, so it receives
    // a fully described component.
    c->gameObject_ = this;
    c->type_ = &type;
    c->classId_ = classId;
    c->frameHooks_ = frameHooks;
    c->setName(name());
    components_.push_back(std::move(component));
    Engine::Current().OnComponentAttached(c);
}

bool GameObject::IsGone(const Component* c) { return c->destroyed(); }

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// An unchanged result ends the walk, since the children depend on nothing else above them. The
// object is reported before its children.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Engine& e = Engine::Current();
    if (now)
        e.OnActivated(this);
    else
        e.OnDeactivated(this);
    // Going by index keeps the loop valid should the child list grow during a call.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return; // never under our own subtree

    // Must be read before the move, because all three depend on the current parents.
    const Vector3 worldPos = transform_.position();
    const float worldRot = transform_.rotationZ();
    const Vector3 worldScale = transform_.lossyScale();

    auto& from = SiblingsOf(*this, scene_);
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);

    // Only roots know their scene, so a child climbs to its root for it. Detaching thus keeps the
    // object in the scene it was in.
    Scene* scene = scene_;
    if (!scene)
        for (GameObject* p = parent_; p; p = p->parent_) scene = p->scene_ ? p->scene_ : scene;
    parent_ = parent;
    if (parent) {
        scene_ = nullptr;
        parent->children_.push_back(std::move(self));
    } else {
        scene_ = scene ? scene : &Engine::Current().activeScene();
        scene_->roots_.push_back(std::move(self));
    }

    // Runs after parent_ is set, since the setters convert through the new parent. World scale 2
    // under a parent of scale 4 gives local 0.5; a parent scale of 0 keeps the world value.
    if (worldPositionStays) {
        transform_.setPosition(worldPos);
        transform_.setRotationZ(worldRot);
        const Vector3 parentScale = parent ? parent->transform_.lossyScale() : Vector3::one();
        auto div = [](float a, float b) { return b == 0.f ? a : a / b; };
        transform_.localScale = {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                                 div(worldScale.z, parentScale.z)};
    }
    // Comes last, so the Engine hears of a change only once the object is in its new place.
    UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
}

void Destroy(GameObject* object) {
    if (object) Engine::Current().Destroy(object);
}
void Destroy(Component* component) {
    if (component) Engine::Current().Destroy(component);
}
void DontDestroyOnLoad(GameObject* object) {
    if (object) Engine::Current().DontDestroyOnLoad(object);
}

} // namespace engine
