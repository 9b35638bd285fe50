#pragma once
// The in-house event uploader: an event module that keeps an analytics session across
// restarts, pools events and uploads them in batches by HTTP PUT.
//
// Every batch is written to the failed-batch cache before it is sent and leaves it only
// once the server has taken it (or refused it for good), so a quit, a crash or a failed
// upload never loses a batch the cache had room for. With no endpoint set the batches
// stay in the cache and nothing is sent.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/pipeline/AppEventItem.h"
#include "analytics/pipeline/AppEventModule.h"
#include "analytics/pipeline/AppEventUtility.h"
#include "analytics/pipeline/HalvindEventsSetting.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace AppEvents {

class HalvindEvent final : public AppEventModule {
public:
    static constexpr std::string_view KEY_LAST_SESSION_ID = "GAE_RE_LAST_SESSION_ID";
    static constexpr std::string_view KEY_LAST_SESSION_TIME = "GAE_RE_LAST_SESSION_TIME";
    static constexpr std::string_view KEY_LAST_EVENT_TIME = "GAE_RE_LAST_FLUSH_TIME";
    static constexpr std::string_view HEADER_API_KEY = "x-api-key";
    static constexpr std::string_view kRoutineHostName = "HalvindEvents";
    static constexpr std::string_view kNewContextualSession = "new_contextual_session";

    explicit HalvindEvent(const HalvindEventsSetting& settings);
    explicit HalvindEvent(const EventParameters& initParameters);
    ~HalvindEvent() override;

    void Log(std::string_view eventName, std::optional<float> valueToSum, const EventParameters& parameters) override;
    void Init(const EventParameters& initParameters) override;
    void SetUserAttribute(std::string_view attribute, const EventValue& value) override;
    void SetUserID(const EventValue& value) override;
    void OnAdded(std::shared_ptr<const DeviceDataCollector> data) override;
    void OnAppLaunched() override;
    void OnAppActivated() override;
    void OnAppDeactivated() override;
    void OnAppQuitted() override;

    // An upload that ended without a slot of its own (the cache was full when it left).
    void OnJSONUploadFail(const std::string& data);

    // False when the settings lacked a required value: the module then does nothing.
    bool IsValid() const { return valid_; }
    const std::string& sessionID() const { return sessionID_; }
    std::int64_t sessionStartTime() const { return sessionStartTime_; }
    bool isFirstSession() const { return isFirstSession_; }
    float nextFlushIn() const { return nextFlushIn_; }
    float currentFlushInterval() const { return currentFlushInterval_; }
    std::size_t pooledCount() const { return pooledEvents_.size(); }
    const EventParameters& fixedParams() const { return fixedParams_; }
    const std::set<int>& slotsInFlight() const { return slotsInFlight_; }

private:
    // A record keeps the session it was pooled in: a roll-over before the flush must not
    // move earlier events into the new session.
    struct PooledEvent {
        AppEventItem item;
        std::string sessionID;
    };

    bool ReadSettings(const EventParameters& settings);
    bool ResumeOldSession();
    void CreateSessionId();
    void Pool(std::string_view eventName, std::optional<float> valueToSum, const EventParameters& parameters);
    void Flush(bool withGrowth);
    void GrowInterval();
    float ClampedInterval() const;
    void Send(std::string batch);
    void StartUpload(std::string data, std::optional<int> slot);
    void OnUploadEnded(std::optional<int> slot, UploadResult result, const std::string& data);
    int DaysSinceInstall() const;

    engine::Routine FlushTimer();
    engine::Routine ContextualSession();
    engine::Routine ResendCachedBatches();

    EventParameters setupParams_;
    EventParameters fixedParams_;
    engine::HttpHeaders requestHeaders_;
    std::vector<PooledEvent> pooledEvents_;
    EventValue userID_ = std::string();
    std::string endpoint_;
    std::string apiKey_;
    engine::Ref<engine::GameObject> routineHostObject_;
    engine::Ref<RoutineHost> routineHost_;
    std::string sessionID_;
    std::int64_t sessionStartTime_ = 0;
    bool isFirstSession_ = false;
    int contextualSessionTolerance_ = 1800;
    int flushSize_ = 30;
    float initialFlushInterval_ = 0.f;
    float flushIntervalIncrement_ = 60.f;
    float minFlushInterval_ = 10.f;
    float maxFlushInterval_ = 300.f;
    float cacheFlushInterval_ = 300.f;
    std::int64_t lastTimeSpentChecked_ = 0;
    std::int64_t lastTimeEventOccured_ = 0;
    float nextFlushIn_ = 0.f;
    float currentFlushInterval_ = 0.f;
    int loggedEvents_ = 0;

    bool valid_ = false;
    bool inBackground_ = false;
    std::set<int> slotsInFlight_; // cache slots whose upload has not ended
};

} // namespace AppEvents
