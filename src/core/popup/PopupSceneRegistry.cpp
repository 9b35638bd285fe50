/*
 * Keeps one pair of weak object references per scene number in a map held as a service of the
 * current engine. Lookups go through Find, which hands back null without an engine or an entry, so
 * both getters then answer null.
 */
#include "core/popup/PopupSceneRegistry.h"

#include <map>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace {

struct ScenePopupObjects {
    engine::Ref<engine::GameObject> popupRoot;
    engine::Ref<engine::GameObject> popupBlocker;
};

struct Registry {
    std::map<int, ScenePopupObjects> scenes;
};

Registry* Current() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    return &engine::Engine::Current().Service<Registry>();
}

// Looks up with find rather than operator[], so asking about an unregistered scene adds no empty
// entry.
const ScenePopupObjects* Find(int sceneID) {
    const Registry* registry = Current();
    if (!registry) return nullptr;
    const auto it = registry->scenes.find(sceneID);
    return it == registry->scenes.end() ? nullptr : &it->second;
}

} // namespace

void PopupSceneRegistry::Register(int sceneID, engine::GameObject* popupRoot, engine::GameObject* popupBlocker) {
    if (Registry* registry = Current()) registry->scenes[sceneID] = {popupRoot, popupBlocker};
}

engine::GameObject* PopupSceneRegistry::PopupRoot(int sceneID) {
    const ScenePopupObjects* entry = Find(sceneID);
    return entry ? entry->popupRoot.get() : nullptr;
}

engine::GameObject* PopupSceneRegistry::PopupBlocker(int sceneID) {
    const ScenePopupObjects* entry = Find(sceneID);
    return entry ? entry->popupBlocker.get() : nullptr;
}
