#pragma once
// The event hub: fans each event, user attribute, user id and app transition out to the
// event modules, in the order they were added. One hub per run, kept across scene loads.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "analytics/pipeline/AppEventModule.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace AppEvents {

class GenericAppEvents final : public engine::Component {
public:
    static constexpr std::string_view kObjectName = "Generic App Events";

    // The hub; the first call makes it on its own object "Generic App Events".
    static GenericAppEvents* getInstance();

    // The hub owns its modules; they are never removed.
    static AppEventModule* AddModule(std::unique_ptr<AppEventModule> module);
    static void Log(std::string_view eventName, std::optional<float> valueToSum, const EventParameters& parameters);
    static void Log(std::string_view eventName, const EventParameters& parameters);
    static void SetUserAttribute(std::string_view attribute, const EventValue& value);
    static void SetUserID(const EventValue& value);
    static std::shared_ptr<const DeviceDataCollector> GetDeviceInfo();

    GenericAppEvents();
    ~GenericAppEvents() override;

    const std::vector<std::unique_ptr<AppEventModule>>& eventModules() const { return eventModules_; }

    // Told after the managers that still log at quit.
    int QuitOrder() const override { return 1000; }

protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<GenericAppEvents> instance;

    std::shared_ptr<const DeviceDataCollector> deviceData_;
    std::vector<std::unique_ptr<AppEventModule>> eventModules_;
    bool duplicate_ = false;
};

} // namespace AppEvents
