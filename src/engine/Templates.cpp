/*
 * Keeps builder functions by name in a map held as a service of the current engine, and runs one
 * to make an object tree. Instantiate checks the name and the parent, then creates the root and
 * runs the builder inside one Engine::BuildScope. Without a current engine nothing is stored or
 * built.
 */
#include "engine/Templates.h"

#include <exception>
#include <map>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

struct TemplateRegistry {
    // The transparent std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, TemplateBuilder, std::less<>> builders;
};

TemplateRegistry* Registry() {
    if (!Engine::HasCurrent()) return nullptr;
    return &Engine::Current().Service<TemplateRegistry>();
}

} // namespace

void Templates::Register(std::string name, TemplateBuilder builder) {
    TemplateRegistry* registry = Registry();
    if (!registry) {
        Debug::LogError("Template '" + name + "' registered with no engine running");
        return;
    }
    if (!builder) {
        Debug::LogError("Template '" + name + "' registered without a builder");
        return;
    }
    registry->builders[std::move(name)] = std::move(builder);
}

bool Templates::Has(std::string_view name) {
    TemplateRegistry* registry = Registry();
    return registry && registry->builders.find(name) != registry->builders.end();
}

void Templates::Unregister(std::string_view name) {
    TemplateRegistry* registry = Registry();
    if (!registry) return;
    if (const auto found = registry->builders.find(name); found != registry->builders.end())
        registry->builders.erase(found);
}

GameObject* Templates::Instantiate(std::string_view name, GameObject* parent) {
    // Has is also the null test for the registry: it is false with no engine, so the unchecked
    // Registry() lookup below finds both a map and an entry.
    if (!Has(name)) {
        Debug::LogError("Template '" + std::string(name) + "' is not registered");
        return nullptr;
    }
    if (parent && (parent->destroyed() || parent->destroyPending())) {
        Debug::LogError("Template '" + std::string(name) + "' can't be made under a destroyed parent");
        return nullptr;
    }

    // A copy: the builder may register templates of its own.
    const TemplateBuilder builder = Registry()->builders.find(name)->second;
    GameObject* root = nullptr;
    bool failed = false;
    {
        // The scope must cover the failure path too, since a failed root has to be switched off
        // while waking is still held back. Exceptions from the builder stop here, so the caller
        // sees only nullptr.
        Engine::BuildScope build(Engine::Current());
        root = GameObject::Create(std::string(name), parent);
        try {
            builder(*root);
        } catch (const std::exception& e) {
            Debug::LogError("Template '" + std::string(name) + "' failed to build: " + e.what());
            failed = true;
        } catch (...) {
            Debug::LogError("Template '" + std::string(name) + "' failed to build");
            failed = true;
        }
        // A half-built tree never wakes: deactivated before the scope ends, then destroyed.
        if (failed) {
            root->SetActive(false);
            Destroy(root);
        }
    }
    return failed ? nullptr : root;
}

} // namespace engine
