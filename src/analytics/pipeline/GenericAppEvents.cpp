/*
 * Passes each static call to every registered module in turn, reaching the single hub through
 * getInstance, which builds it on first use. AddModule stores a module and then hands it the
 * device data shared by all of them. Pause and quit arrive as engine callbacks on the hub itself,
 * and OnDestroy ends the modules.
 */
#include "analytics/pipeline/GenericAppEvents.h"

#include "analytics/pipeline/DeviceDataCollector.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace AppEvents {

GenericAppEvents::GenericAppEvents() : deviceData_(std::make_shared<DeviceDataCollector>()) {}

GenericAppEvents::~GenericAppEvents() = default;

GenericAppEvents* GenericAppEvents::getInstance() {
    if (GenericAppEvents* live = instance.get(); live && !live->destroyPending()) return live;
    engine::GameObject* object = engine::GameObject::Create(std::string(kObjectName));
    engine::DontDestroyOnLoad(object);
    instance = object->AddComponent<GenericAppEvents>();
    return instance.get();
}

void GenericAppEvents::Awake() {
    // The first hub to wake registers itself; a second one reports the error, marks itself and
    // asks to be destroyed. The mark keeps its pause and quit callbacks silent.
    if (GenericAppEvents* live = instance.get(); live && live != this) {
        engine::Debug::LogError("You cannot have more than one instance of GeneralAppEvents.");
        duplicate_ = true;
        engine::Destroy(this);
        return;
    }
    instance = this;
}

// A null module gives nullptr, though the hub has been made by then. The returned pointer does not
// own the module and dies with the hub's list.
AppEventModule* GenericAppEvents::AddModule(std::unique_ptr<AppEventModule> module) {
    GenericAppEvents* hub = getInstance();
    if (!module) return nullptr;
    AppEventModule* added = hub->eventModules_.emplace_back(std::move(module)).get();
    // Stored before it is told, so anything the module logs from OnAdded already reaches it
    // through the hub.
    added->OnAdded(hub->deviceData_);
    return added;
}

// Modules may log from inside a call (an uploader flushing), so walk by index.
void GenericAppEvents::Log(std::string_view eventName, std::optional<float> valueToSum,
                           const EventParameters& parameters) {
    auto& modules = getInstance()->eventModules_;
    for (std::size_t i = 0; i < modules.size(); ++i) modules[i]->Log(eventName, valueToSum, parameters);
}

void GenericAppEvents::Log(std::string_view eventName, const EventParameters& parameters) {
    Log(eventName, std::nullopt, parameters);
}

// The hub keeps no copy of attributes or user ids: a module added later does not hear of earlier
// ones.
void GenericAppEvents::SetUserAttribute(std::string_view attribute, const EventValue& value) {
    auto& modules = getInstance()->eventModules_;
    for (std::size_t i = 0; i < modules.size(); ++i) modules[i]->SetUserAttribute(attribute, value);
}

void GenericAppEvents::SetUserID(const EventValue& value) {
    auto& modules = getInstance()->eventModules_;
    for (std::size_t i = 0; i < modules.size(); ++i) modules[i]->SetUserID(value);
}

// Shared ownership lets a caller keep the device data after the hub is gone.
std::shared_ptr<const DeviceDataCollector> GenericAppEvents::GetDeviceInfo() { return getInstance()->deviceData_; }

void GenericAppEvents::OnApplicationPause(bool paused) {
    if (duplicate_) return;
    for (std::size_t i = 0; i < eventModules_.size(); ++i) {
        if (paused) eventModules_[i]->OnAppDeactivated();
        else eventModules_[i]->OnAppActivated();
    }
}

void GenericAppEvents::OnApplicationQuit() {
    if (duplicate_) return;
    for (std::size_t i = 0; i < eventModules_.size(); ++i) eventModules_[i]->OnAppQuitted();
}

// Modules end with their hub, while the engine they run routines on is still whole.
void GenericAppEvents::OnDestroy() { eventModules_.clear(); }

} // namespace AppEvents
