/*
 * Looks up root objects by name and passes the static scene calls on to the current engine.
 */
#include "engine/Scene.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

// Defined here, where GameObject is a complete type, because destroying roots_ deletes the
// objects.
Scene::~Scene() = default;

// Skips destroyed roots that are still listed. The first match in list order wins, and the scene
// keeps ownership.
GameObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& root : roots_)
        if (!root->destroyed() && root->name() == name) return root.get();
    return nullptr;
}

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    Engine::Current().RegisterScene(std::move(name), std::move(builder));
}

bool SceneManager::HasScene(std::string_view name) { return Engine::Current().HasScene(name); }

void SceneManager::LoadScene(std::string_view name) { Engine::Current().LoadScene(name); }

const std::string& SceneManager::GetActiveSceneName() { return Engine::Current().activeScene().name(); }

} // namespace engine
