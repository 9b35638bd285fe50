/*
 * Routes game events to two receivers, the attribution SDK and the event hub that feeds the
 * uploader, and keeps the user attributes beside them current. The logging overloads funnel into
 * two paths: SendAdTrackerEvent adds the user id and applies the age check, and LogInternalEvent
 * refreshes the attributes before handing the event to the hub. Attributes come first from the
 * device store, then from the live user record once it exists. A polling routine adds the ad
 * source when the attribution SDK delivers it, and stores it for later starts.
 */
#include "analytics/pipeline/AppEventManager.h"

#include <memory>
#include <utility>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/pipeline/GenericAppEvents.h"
#include "analytics/pipeline/HalvindEvent.h"
#include "analytics/pipeline/HalvindEventsSetting.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "platform/InstallAttribution.h"
#include "platform/SocialNetwork.h"
#include "server/NetworkManager.h"

namespace {

using AppEvents::GenericAppEvents;
using platform::EventParameters;
using platform::EventValue;
using platform::TextParameters;

// Null both when there is no network manager and when it holds no user record, so callers need
// only one check.
const UserInfo_Jons* UserRecord() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

std::string UserGroup() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->user_group_1 : std::string();
}

// Only a checker that has been made can know the age; asking must not make one.
bool IsKnownOver13() {
    // With no checker in the scene the answer is false, so an unknown age is treated like a player
    // under the limit. When there are several, the first one found decides.
    const auto checkers = engine::FindObjectsOfType<CoppaGDPRChecker>();
    return !checkers.empty() && checkers.front()->IsOver13();
}

// A conversion-data value as text: strings as they are, other JSON as written, null empty.
std::string ConversionText(const engine::Json& data, const char* key) {
    // An absent key is treated like a null one, so a caller cannot tell the two apart. A JSON true
    // comes back as the text "true", and a string comes back without its quotes.
    const auto found = data.find(key);
    if (found == data.end() || found->is_null()) return {};
    return found->is_string() ? found->get<std::string>() : engine::DumpJson(*found);
}

} // namespace

// The object must survive scene changes, because the polling routine started in Start runs on it.
void AppEventManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void AppEventManager::Start() {
    // The module is registered before the first attributes are pushed below.
    GenericAppEvents::AddModule(std::make_unique<AppEvents::HalvindEvent>(AppEvents::HalvindEventsSetting::FromSettings()));
    StartCoroutine(WatchConversionData());
    SetUserProperty();
}

// ---- logging ----

void AppEventManager::LogFacebookEvent(std::string_view eventName, std::optional<float> valueToSum,
                                       const EventParameters& parameters, bool /*mirrorToFirebase*/) {
    platform::SocialNetwork& social = platform::SocialNetwork::Current();
    // This check guards both receivers: returning here also skips the uploader, not just the
    // social log.
    if (!social.IsInitialized()) return;
    social.LogAppEvent(eventName, valueToSum, parameters);
    LogInternalEvent(eventName, valueToSum, parameters);
}

void AppEventManager::LogInternalEvent(std::string_view eventName, std::optional<float> valueToSum,
                                       const EventParameters& parameters) {
    // The refresh must come before Log, so that the attributes are up to date when the hub
    // receives the event.
    UpdateInternalUserAttributes();
    GenericAppEvents::Log(eventName, valueToSum, parameters);
}

void AppEventManager::LogInternalEvent(std::string_view eventName, std::optional<float> valueToSum,
                                       const TextParameters& parameters) {
    // Each text is wrapped as an event value so that the other overload does the work, including
    // the attribute refresh.
    EventParameters boxed;
    for (const auto& [key, value] : parameters) boxed.Set(key, value);
    LogInternalEvent(eventName, valueToSum, boxed);
}

void AppEventManager::LogAdTrackerEvent(std::string_view eventName, std::optional<TextParameters> parameters,
                                        bool /*mirrorToFirebase*/, bool mirrorToInternal) {
    SendAdTrackerEvent(eventName, std::move(parameters), mirrorToInternal, false);
}

void AppEventManager::LogAdTrackerEvent(std::string_view eventName, const EventParameters& parameters,
                                        bool mirrorToFirebase) {
    TextParameters texts;
    for (const auto& [key, value] : parameters) texts.Set(key, platform::EventValueText(value));
    // The last false turns off the mirror inside SendAdTrackerEvent. The next line logs to the
    // uploader itself, so passing true would record the event twice. It also means the uploader's
    // copy keeps its original value types and gets no "HV_UID" parameter.
    LogAdTrackerEvent(eventName, std::move(texts), mirrorToFirebase, false);
    LogInternalEvent(eventName, std::nullopt, parameters);
}

void AppEventManager::LogAdTrackerEventForce(std::string_view eventName, std::optional<TextParameters> parameters,
                                             bool /*mirrorToFirebase*/, bool mirrorToInternal) {
    SendAdTrackerEvent(eventName, std::move(parameters), mirrorToInternal, true);
}

void AppEventManager::SendAdTrackerEvent(std::string_view eventName, std::optional<TextParameters> parameters,
                                         bool mirrorToInternal, bool skipAgeGate) {
    // Both receivers share this one dictionary, so a mirrored event carries "HV_UID" too.
    const TextParameters withUser = AddUserPropertyToAdTrackerEvent(std::move(parameters));
    // The age check guards only the SDK call; the mirror below does not depend on it. A forced
    // event skips the checker lookup altogether.
    if (skipAgeGate || IsKnownOver13()) platform::InstallAttribution::Current().TrackEvent(eventName, withUser);
    if (mirrorToInternal) LogInternalEvent(eventName, std::nullopt, withUser);
}

// ---- user attributes ----

void AppEventManager::SetUserProperty() {
    // Read before the early return, so the install id is updated even when there is no device
    // store.
    adTrackerID = platform::InstallAttribution::Current().InstallId();
    LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return;
    // The store's marker for "no id" is not copied, so internalUserID then keeps its earlier
    // value, which is "--undefined--" at first.
    if (std::string stored = local->GetHVUID(); stored != GameConstant::EMPTY_HV_UID) internalUserID = std::move(stored);

    GenericAppEvents::SetUserAttribute("ad_tracker_id", adTrackerID);
    const std::string& runUserId = GameGlobalData::hv_uid;
    // The hub gets the id of the current run, not the stored one read above, and an empty text
    // stands for no id.
    GenericAppEvents::SetUserID(runUserId != GameConstant::EMPTY_HV_UID ? runUserId : std::string());

    // These values come from the device store because the user record may not have arrived yet.
    // UpdateInternalUserAttributes later sets the same names from the live record, except
    // "country", which it leaves alone.
    GenericAppEvents::SetUserAttribute("is_payer", local->GetIsPayer());
    GenericAppEvents::SetUserAttribute("total_payments_count", local->GetTotalPaymentCount());
    GenericAppEvents::SetUserAttribute("total_revenue_generated", local->GetTotalPaymentAmount());
    GenericAppEvents::SetUserAttribute("game_level", local->GetLastSessionGameLevel());
    GenericAppEvents::SetUserAttribute("user_group", local->GetUserGroup());
    GenericAppEvents::SetUserAttribute("country", local->GetCountryCode());
}

void AppEventManager::SetUserPaymentProperty() {
    LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return;
    internalUserID = local->GetHVUID();
    if (const UserInfo_Jons* user = UserRecord()) {
        local->SetTotalPaymentCount(user->pay_count);
        local->SetTotalPaymentAmount(static_cast<float>(user->pay_price));
        local->SetLastSessionGameLevel(user->game_level);
        local->SetUserGroup(UserGroup());
        // Payer state is derived from the count: 0 payments gives false, 3 gives true.
        // UpdateInternalUserAttributes uses the same rule, and the two must agree or the attribute
        // would change between starts.
        local->SetIsPayer(user->pay_count > 0);
    } else {
        engine::Debug::LogWarning("[AppEvent] Payment attributes asked for before the game data; kept as stored");
    }
    // Runs in both cases. Without a user record it sets just the user id and returns, so the
    // payment attributes stay as they were.
    UpdateInternalUserAttributes();
}

void AppEventManager::SetUserCountryProperty(std::string_view country) {
    // Sets the attribute without writing to the device store, so a later SetUserProperty replaces
    // it with the stored country.
    GenericAppEvents::SetUserAttribute("country", std::string(country));
}

void AppEventManager::UpdateInternalUserAttributes() {
    // The placeholder is turned into an empty text here, so the hub never receives "--undefined--"
    // as the user id from this call.
    GenericAppEvents::SetUserID(internalUserID != kUndefined ? internalUserID : std::string());
    const UserInfo_Jons* user = UserRecord();
    if (!user) return;
    GenericAppEvents::SetUserAttribute("is_payer", user->pay_count > 0);
    GenericAppEvents::SetUserAttribute("total_payments_count", user->pay_count);
    GenericAppEvents::SetUserAttribute("total_revenue_generated", user->pay_price);
    GenericAppEvents::SetUserAttribute("game_level", user->game_level);
    GenericAppEvents::SetUserAttribute("user_group", UserGroup());
}

void AppEventManager::AddToDictionary(EventParameters& parameters, std::string_view key, EventValue value) {
    parameters.Set(key, std::move(value));
}

void AppEventManager::AddToDictionary(TextParameters& parameters, std::string_view key, std::string value) {
    parameters.Set(key, std::move(value));
}

TextParameters AppEventManager::AddUserPropertyToAdTrackerEvent(std::optional<TextParameters> parameters) const {
    // A missing dictionary becomes an empty one, so the result holds "HV_UID" either way. Until an
    // id is known its value is the "--undefined--" placeholder, which is not filtered out here.
    TextParameters result = parameters ? std::move(*parameters) : TextParameters{};
    AddToDictionary(result, KEY_INTERNAL_USER_ID, internalUserID);
    return result;
}

EventParameters AppEventManager::AddUserPropertyToEvent(EventParameters parameters) const {
    // The dictionary was taken by value, so the additions do not show in one the caller still
    // holds.
    AddToDictionary(parameters, KEY_AD_TRACKER_ID, adTrackerID);
    AddToDictionary(parameters, KEY_INTERNAL_USER_ID, internalUserID);
    return parameters;
}

TextParameters AppEventManager::AddUserPropertyToEvent(TextParameters parameters) const {
    AddToDictionary(parameters, KEY_AD_TRACKER_ID, adTrackerID);
    AddToDictionary(parameters, KEY_INTERNAL_USER_ID, internalUserID);
    return parameters;
}

engine::Routine AppEventManager::WatchConversionData() {
    // Sets the ad source stored by an earlier run, so that events have it while the poll below is
    // still waiting.
    if (const LocalDataManager* local = LocalDataManager::Instance())
        for (const auto& [attribute, value] : local->GetAdSourceData()) GenericAppEvents::SetUserAttribute(attribute, value);

    std::optional<std::string> received;
    // Waits before the first question, then asks again every 2 seconds until there is an answer.
    // There is no limit on attempts, so on an install that never gets data the routine keeps
    // polling. Real time keeps the interval independent of the game's time scale.
    while (!received) {
        co_await engine::WaitForSecondsRealtime(kConversionPollSeconds);
        received = platform::InstallAttribution::Current().ConversionData();
    }

    // The false argument makes the parser return a discarded value instead of throwing. Broken
    // text and valid JSON of another kind, such as [1], therefore both end in the branch below.
    const engine::Json data = engine::Json::parse(*received, nullptr, false);
    if (!data.is_object()) {
        // The stored ad source stays in force; the SDK hands its data over only once.
        engine::Debug::LogWarning("[AppEvent] Conversion data is not a JSON object; ignored");
        co_return;
    }
    const std::string mediaSource = ConversionText(data, "media_source");
    // Despite the variable's name this is the status text as delivered, not a flag, and
    // "ad_is_organic" carries that text.
    const std::string isOrganic = ConversionText(data, "af_status");
    const std::string campaign = ConversionText(data, "campaign");
    GenericAppEvents::SetUserAttribute("ad_media_source", mediaSource);
    GenericAppEvents::SetUserAttribute("ad_is_organic", isOrganic);
    GenericAppEvents::SetUserAttribute("ad_campaign", campaign);
    // Saves the same three values that were just set, so the next start can read them back through
    // GetAdSourceData.
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetAdSourceData(mediaSource, isOrganic, campaign);
}
