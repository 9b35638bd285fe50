/*
 * Turns a bare name into a registered path and wraps it as a template. An unknown path yields an
 * empty template, which Instantiate tests for before it asks the registry for a copy.
 */
#include "core/ui/AssetManager.h"

#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"

engine::GameObject* ObjectTemplate::Instantiate(engine::GameObject* parent) const {
    if (path_.empty()) return nullptr;
    engine::GameObject* copy = engine::Templates::Instantiate(path_, parent);
    // A failed copy comes back as null and is passed on unnamed.
    if (copy) copy->setName(name_);
    return copy;
}

ObjectTemplate AssetManager::LoadUI(std::string_view name) { return Load(UIPathFormat, name); }

ObjectTemplate AssetManager::LoadFX(std::string_view name) { return Load(FXPathFormat, name); }

ObjectTemplate AssetManager::Load(std::string_view format, std::string_view name) {
    std::string path = engine::Format(format, name);
    if (!engine::Templates::Has(path)) return {};
    return ObjectTemplate(std::move(path), std::string(name));
}
