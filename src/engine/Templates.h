#pragma once
// Templates (prefabs): named builders that make an object tree and wire its fields.
//
//   Templates::Register("Block", [](GameObject& root) {
//       auto* block = root.AddComponent<Block>();
//       block->icon = GameObject::Create("Icon", &root)->AddComponent<SpriteRenderer>();
//   });
//   GameObject* b = Templates::Instantiate("Block", board);
//
// Awake and OnEnable of everything the builder made run after the builder returns,
// so they see the wired fields. The registry belongs to the running engine.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

using TemplateBuilder = std::function<void(GameObject& root)>;

class Templates {
public:
    // A second registration under the same name replaces the first.
    static void Register(std::string name, TemplateBuilder builder);
    static bool Has(std::string_view name);
    // Forgets a template; an unknown name is no error. Tests use it to stand for a piece whose
    // class the game has not got.
    static void Unregister(std::string_view name);
    // A new tree named after the template under `parent` (or at the scene root);
    // nullptr with an error line when the name is unknown or the builder fails.
    static GameObject* Instantiate(std::string_view name, GameObject* parent = nullptr);
};

} // namespace engine
