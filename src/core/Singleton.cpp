/*
 * Holds the parts of the singleton support that need no template: a shared list of reset
 * functions, the log switch and the log messages, along with two popup helpers. RegisterReset
 * appends to the list, and ResetAll runs it in the order of registration.
 */
#include "core/Singleton.h"

#include "core/PublishSetting.h"
#include "core/popup/PopupManager.h"

namespace singleton_detail {

namespace {
// A function-local static is built on first use, so a registration made during static
// initialisation in another source file still finds a working list.
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

void RegisterReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ResetAll() {
    // The list is kept, so a second ResetAll runs the same functions again. A reset must not
    // register another one: growing the vector here would invalidate the loop's iterators.
    for (auto& reset : Resets()) reset();
}

bool PublishLogOn() {
    // Only an existing PublishSetting counts: asking for the log switch must not make one.
    if (!engine::Engine::HasCurrent()) return false;
    const PublishSetting* setting = engine::FindObjectOfType<PublishSetting>();
    return setting && setting->IsLog;
}

void LogQuitting(const std::string& className) {
    engine::Debug::LogWarning("[Singleton] Instance '" + className +
                              "' already destroyed on application quit. Won't create again - returning null.");
}

void LogDuplicate() {
    engine::Debug::LogError(
        "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
        "scene might fix it.");
}

void LogNotBuiltByScene(const std::string& className) {
    engine::Debug::LogError("[Singleton] " + className +
                            " is one the scene builds and there is none; none is made - returning null.");
}

} // namespace singleton_detail

void PopupSwitchHider::HideSwitch(engine::GameObject& popup) {
    for (const auto& child : popup.children())
        if (!child->destroyed() && child->name() == "Switch") {
            child->SetActive(false);
            return;
        }
}

engine::GameObject* SpawnPopupByClassName(const std::string& className) {
    PopupManager* manager = PopupManager::Instance();
    // Null results when there is no manager or when it returns no popup, so callers have to check
    // before using the object.
    engine::Transform* popup = manager ? manager->SpawnPopup(className) : nullptr;
    return popup ? &popup->gameObject() : nullptr;
}
