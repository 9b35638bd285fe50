/*
 * Turns logged events into JSON batches and uploads them under a session that can survive a
 * restart. Log pools an event with its session id; a full pool, the flush timer, a pause or a quit
 * then calls Flush, which builds one batch, caches it and starts the upload. The upload's end
 * frees the cache slot or leaves it for the resend routine. Init must succeed before anything else
 * works: it reads the settings, picks the session and starts the routines on a host object, and
 * until then valid_ keeps the logging and app callbacks idle.
 */
#include "analytics/pipeline/HalvindEvent.h"

#include <algorithm>
#include <array>

#include "analytics/pipeline/AppEventDataCache.h"
#include "analytics/pipeline/DeviceDataCollector.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"

namespace AppEvents {
namespace {

using Names = GeneralAppEventNames;
using Params = GeneralAppEventParams;

constexpr std::array<std::string_view, 4> kLifecycleEvents = {
    Names::EVENT_APP_LAUNCHED, Names::EVENT_APP_ACTIVATED, Names::EVENT_APP_DEACTIVATED, Names::EVENT_APP_QUIT};

// Lifecycle events neither extend a session nor count as the latest activity when Flush measures
// time spent.
bool IsLifecycle(std::string_view name) {
    return std::find(kLifecycleEvents.begin(), kLifecycleEvents.end(), name) != kLifecycleEvents.end();
}

// Ordinary events keep a session alive; the uploader's own bookkeeping does not.
bool IsOrdinary(std::string_view name) { return !IsLifecycle(name) && name != Names::EVENT_TIME_SPENT; }

std::int64_t Now() { return AppEventUtility::GetUnixTimestamp(); }

} // namespace

HalvindEvent::HalvindEvent(const HalvindEventsSetting& settings) : HalvindEvent(settings.PackAsDict()) {}

HalvindEvent::HalvindEvent(const EventParameters& initParameters) { Init(initParameters); }

HalvindEvent::~HalvindEvent() {
    // The routines call back into this module: they end with it.
    if (routineHost_) routineHost_->StopAllCoroutines();
    // The host object is destroyed only while an engine exists and is not quitting; otherwise it
    // is left alone.
    if (routineHostObject_ && engine::Engine::HasCurrent() && !engine::Engine::Current().quitting())
        engine::Destroy(routineHostObject_.get());
}

void HalvindEvent::Init(const EventParameters& initParameters) {
    setupParams_ = initParameters;
    // A failed read returns before the host object exists, so no routine runs and valid_ stays
    // false.
    if (!ReadSettings(initParameters)) return;
    // Needs the settings first, because the session tolerance decides whether the old session
    // still counts.
    const bool isNewSession = !ResumeOldSession();
    nextFlushIn_ = ClampedInterval();

    engine::GameObject* object = engine::GameObject::Create(std::string(kRoutineHostName));
    engine::DontDestroyOnLoad(object);
    routineHostObject_ = object;
    routineHost_ = object->AddComponent<RoutineHost>();
    // Set before the routines start, since Log drops everything while this is false.
    valid_ = true;

    routineHost_->StartCoroutine(FlushTimer());
    routineHost_->StartCoroutine(ResendCachedBatches());
    if (isNewSession) routineHost_->StartCoroutine(ContextualSession());
}

// Both required settings must be present and hold text, but an empty text passes; Send then drops
// batches when the endpoint is empty.
bool HalvindEvent::ReadSettings(const EventParameters& settings) {
    for (std::string_view required : {HalvindEventsSetting::SETTING_ENDPOINT, HalvindEventsSetting::SETTING_API_KEY}) {
        const EventValue* value = settings.Find(required);
        if (!value || !std::holds_alternative<std::string>(*value)) {
            engine::Debug::LogError("Required setting value is not provided. (" + std::string(required) + ")");
            return false;
        }
    }
    endpoint_ = std::get<std::string>(*settings.Find(HalvindEventsSetting::SETTING_ENDPOINT));
    apiKey_ = std::get<std::string>(*settings.Find(HalvindEventsSetting::SETTING_API_KEY));
    requestHeaders_ = {{std::string(HEADER_API_KEY), apiKey_}};

    // A missing or non-numeric setting leaves the field's default. The value is cast to the
    // field's own type, so 45.9 for the int flushSize_ becomes 45.
    auto readNumber = [&settings](std::string_view key, auto& field) {
        const EventValue* value = settings.Find(key);
        if (!value) return;
        if (const auto number = platform::NumericValue(*value))
            field = static_cast<std::remove_reference_t<decltype(field)>>(*number);
    };
    readNumber(HalvindEventsSetting::SETTING_FLUSH_SIZE, flushSize_);
    readNumber(HalvindEventsSetting::SETTING_INIT_FLUSH_INTERVAL, initialFlushInterval_);
    readNumber(HalvindEventsSetting::SETTING_FLUSH_INTERVAL_INCREMENT, flushIntervalIncrement_);
    readNumber(HalvindEventsSetting::SETTING_MIN_FLUSH_INTERVAL, minFlushInterval_);
    readNumber(HalvindEventsSetting::SETTING_MAX_FLUSH_INTERVAL, maxFlushInterval_);
    readNumber(HalvindEventsSetting::SETTING_CONTEXTUAL_SESSION_TOLERANCE, contextualSessionTolerance_);
    if (const EventValue* userId = settings.Find(Params::PROP_USER_ID)) SetUserID(*userId);
    currentFlushInterval_ = initialFlushInterval_;
    return true;
}

bool HalvindEvent::ResumeOldSession() {
    using engine::Prefs;
    if (Prefs::HasKey(KEY_LAST_SESSION_ID) && Prefs::HasKey(KEY_LAST_SESSION_TIME) &&
        Prefs::HasKey(KEY_LAST_EVENT_TIME)) {
        const std::int64_t lastEvent = Prefs::GetInt(KEY_LAST_EVENT_TIME);
        // With a tolerance of 1800 and a last event at 1000, a start at 2799 resumes the session
        // and one at 2800 opens a new one. Pool uses the same boundary.
        if (Now() - lastEvent < contextualSessionTolerance_) {
            sessionID_ = Prefs::GetString(KEY_LAST_SESSION_ID);
            sessionStartTime_ = Prefs::GetInt(KEY_LAST_SESSION_TIME);
            lastTimeEventOccured_ = lastEvent;
            return true;
        }
    } else {
        // Reached only when one of the three stored keys is missing, so an expired session is not
        // taken for a first one.
        isFirstSession_ = true;
    }
    CreateSessionId();
    return false;
}

// All three clocks restart at the same reading, so the idle gap before a new session is not
// counted as time spent. The values are stored for ResumeOldSession to find at the next start.
void HalvindEvent::CreateSessionId() {
    const std::int64_t now = Now();
    sessionID_ = "S-" + std::to_string(now) + "-" + AppEventUtility::NewGuid();
    sessionStartTime_ = lastTimeSpentChecked_ = lastTimeEventOccured_ = now;
    engine::Prefs::SetString(KEY_LAST_SESSION_ID, sessionID_);
    engine::Prefs::SetInt(KEY_LAST_SESSION_TIME, static_cast<std::int32_t>(now));
    engine::Prefs::SetInt(KEY_LAST_EVENT_TIME, static_cast<std::int32_t>(now));
}

int HalvindEvent::DaysSinceInstall() const {
    // Without device data the install day is taken as today, which gives 0.
    const int installDay = deviceData_ ? deviceData_->installDayFromEpoch() : AppEventUtility::GetDaysFromEpochLocal();
    return AppEventUtility::GetDaysFromEpochLocal() - installDay;
}

void HalvindEvent::Log(std::string_view eventName, std::optional<float> valueToSum,
                       const EventParameters& parameters) {
    if (!valid_) return;
    Pool(eventName, valueToSum, parameters);
    // The floor of 1 makes a zero or negative flush size send every event at once; cast directly,
    // a negative size would become a huge threshold.
    if (pooledEvents_.size() >= static_cast<std::size_t>(std::max(flushSize_, 1))) Flush(true);
}

void HalvindEvent::Pool(std::string_view eventName, std::optional<float> valueToSum,
                        const EventParameters& parameters) {
    // Works on a copy, and the computed day count replaces any value the caller set under that
    // key.
    EventParameters own = parameters;
    own.Set(Params::PARAM_DAYS_SINCE_INSTALL, DaysSinceInstall());
    const int index = loggedEvents_++;
    AppEventItem item(index, std::string(eventName), valueToSum, std::move(own), true);
    if (IsOrdinary(eventName)) {
        // The roll-over comes before the push below, so the event that ends a long gap already
        // belongs to the new session.
        if (item.timestamp() >= lastTimeEventOccured_ + contextualSessionTolerance_) CreateSessionId();
        lastTimeEventOccured_ = item.timestamp();
    }
    pooledEvents_.push_back({std::move(item), sessionID_});
}

void HalvindEvent::Flush(bool withGrowth) {
    if (!pooledEvents_.empty()) {
        auto newest = std::find_if(pooledEvents_.rbegin(), pooledEvents_.rend(),
                                   [](const PooledEvent& e) { return !IsLifecycle(e.item.eventName()); });
        // The timestamp is copied out here because the Pool call below may reallocate the vector
        // and invalidate the iterator. A pool of lifecycle events alone gives -1 and skips the
        // time accounting.
        const std::int64_t lastEventTime = newest == pooledEvents_.rend() ? -1 : newest->item.timestamp();
        if (lastEventTime > 0) {
            const std::int64_t spent = lastEventTime - lastTimeSpentChecked_;
            lastTimeSpentChecked_ = lastEventTime;
            engine::Prefs::SetInt(KEY_LAST_EVENT_TIME, static_cast<std::int32_t>(lastEventTime));
            // Uses Pool, not Log, so a full pool cannot start a second flush inside this one. With
            // the last check at 1000 and the newest event at 1090, it adds 90 seconds to this same
            // batch.
            if (spent > 0) Pool(Names::EVENT_TIME_SPENT, static_cast<float>(spent), {});
        }
        engine::Json batch = engine::Json::array();
        for (const PooledEvent& pooled : pooledEvents_) {
            // The session id was fixed when the event was pooled, but the user id and fixedParams_
            // are read now, so changes made since then also apply to earlier events.
            const EventParameters properties{{std::string(Params::PROP_SESSION_ID), pooled.sessionID},
                                             {std::string(Params::PROP_USER_ID), userID_}};
            batch.push_back(pooled.item.JSONify(true, &properties, &fixedParams_));
        }
        Send(engine::DumpJson(batch));
    }
    pooledEvents_.clear();
    if (withGrowth) GrowInterval();
    nextFlushIn_ = ClampedInterval();
}

void HalvindEvent::GrowInterval() { currentFlushInterval_ += flushIntervalIncrement_; }

// With the defaults the interval starts at 10, since 0 is below the minimum, then follows 60, 120
// and so on up to 300. The minimum wins if the two limits cross.
float HalvindEvent::ClampedInterval() const {
    return std::max(minFlushInterval_, std::min(currentFlushInterval_, maxFlushInterval_));
}

void HalvindEvent::Send(std::string batch) {
    // Kept until the server has it: a quit or a crash before the answer loses nothing.
    // With no server address analytics is off: no batch is stored to go out later.
    if (endpoint_.empty() || !routineHost_) return;
    // Cached before the text is moved into the upload. Without a slot the upload still goes out,
    // and a failure tries the cache again.
    const std::optional<int> slot = AppEventDataCache::GetInstance().Cache(batch);
    StartUpload(std::move(batch), slot);
}

void HalvindEvent::StartUpload(std::string data, std::optional<int> slot) {
    // Marked as in flight so that ResendCachedBatches passes over the slot until OnUploadEnded
    // clears it.
    if (slot) slotsInFlight_.insert(*slot);
    routineHost_->StartCoroutine(AppEventUtility::UploadJSON(
        endpoint_, std::move(data), requestHeaders_,
        [this, slot](UploadResult result, const std::string& sent) { OnUploadEnded(slot, result, sent); }));
}

void HalvindEvent::OnUploadEnded(std::optional<int> slot, UploadResult result, const std::string& data) {
    if (slot) slotsInFlight_.erase(*slot);
    if (result == UploadResult::Failed) {
        // A batch with a slot simply stays there for the resend.
        if (!slot) OnJSONUploadFail(data);
        return;
    }
    // Every result other than Failed frees the slot, so the batch is not sent again.
    if (slot) AppEventDataCache::GetInstance().EmptyIndex(*slot);
}

void HalvindEvent::OnJSONUploadFail(const std::string& data) { AppEventDataCache::GetInstance().Cache(data); }

void HalvindEvent::SetUserAttribute(std::string_view attribute, const EventValue& value) {
    fixedParams_.Set(attribute, value);
}

void HalvindEvent::SetUserID(const EventValue& value) { userID_ = value; }

void HalvindEvent::OnAdded(std::shared_ptr<const DeviceDataCollector> data) {
    if (!valid_) return;
    AppEventModule::OnAdded(std::move(data));
    // Reads the member, because the parameter was moved into the base call above.
    if (const DeviceDataCollector* device = deviceData_.get()) {
        fixedParams_.Set(Params::PARAM_DEVICE_MODEL, device->deviceModel());
        fixedParams_.Set(Params::PARAM_INSTALL_ID, device->installID());
        fixedParams_.Set(Params::PARAM_INSTALL_TIME, device->installTime());
        fixedParams_.Set(Params::PARAM_DEVICE_MANUFACTURER, device->manufacturer());
        fixedParams_.Set(Params::PARAM_DEVICE_OS_VERSION, device->osVersion());
        fixedParams_.Set(Params::PARAM_PLATFORM, device->platformType());
        fixedParams_.Set(Params::PARAM_APP_VERSION, device->appVersion());
        fixedParams_.Set(Params::PARAM_TIMEZONE_OFFSET, device->timeOffset());
        // The screen as it is now.
        fixedParams_.Set(Params::PARAM_SCREEN_RESOLUTION, device->screenResolution());
        fixedParams_.Set(Params::PARAM_SCREEN_ORIENTATION, device->screenOrientation());
    }
    fixedParams_.Set(Params::PARAM_IS_FIRST_SESSION, std::string(isFirstSession_ ? "YES" : "NO"));
}

void HalvindEvent::OnAppLaunched() {
    if (!valid_) return;
    if (isFirstSession_) Log(Names::EVENT_APP_INSTALLED, std::nullopt, {});
    Log(Names::EVENT_APP_LAUNCHED, std::nullopt, {});
}

void HalvindEvent::OnAppActivated() {
    if (!valid_) return;
    inBackground_ = false;
    Log(Names::EVENT_APP_ACTIVATED, std::nullopt, {});
    // Moves the mark past the time spent in the background. It follows the Log so that a flush
    // triggered there still measures from the old mark.
    lastTimeSpentChecked_ = Now();
}

void HalvindEvent::OnAppDeactivated() {
    if (!valid_) return;
    Log(Names::EVENT_APP_DEACTIVATED, std::nullopt, {});
    Flush(true);
    // Grows a second time after the flush: from 0 with a step of 60, Flush makes it 60 and this
    // makes it 120, and the timer restarts from that.
    GrowInterval();
    nextFlushIn_ = ClampedInterval();
    inBackground_ = true;
    engine::Prefs::Save(); // the process may be ended in the background without another frame
}

void HalvindEvent::OnAppQuitted() {
    if (!valid_) return;
    Log(Names::EVENT_APP_QUIT, std::nullopt, {});
    Flush(true);
    engine::Prefs::Save();
}

engine::Routine HalvindEvent::FlushTimer() {
    for (;;) {
        co_await engine::WaitForSecondsRealtime(1.0);
        // Background ticks do not count, so the countdown resumes where it stood.
        if (inBackground_) continue;
        nextFlushIn_ -= 1.f;
        // Flush resets the countdown and grows the interval even when the pool is empty.
        if (nextFlushIn_ <= 0.f) Flush(true);
    }
}

engine::Routine HalvindEvent::ContextualSession() {
    // Waiting out the frame lets a module that is added right after construction receive its
    // device data before this event is pooled.
    co_await engine::WaitForEndOfFrame();
    Log(kNewContextualSession, std::nullopt, {});
}

engine::Routine HalvindEvent::ResendCachedBatches() {
    co_await engine::WaitForSecondsRealtime(30.0);
    for (;;) {
        if (!endpoint_.empty()) {
            // Never a second copy of a batch whose upload is still running.
            if (auto cached = AppEventDataCache::GetInstance().Retrieve(true, slotsInFlight_))
                StartUpload(std::move(cached->data), cached->index);
        }
        co_await engine::WaitForSecondsRealtime(cacheFlushInterval_);
    }
}

} // namespace AppEvents
