// The inbox's analytics builders.
#include "social/FacebookManager.h"

#include <string>

#include "analytics/events/AppEventParameters.h"
#include "core/LocalDataManager.h"
#include "engine/KeyValueStore.h"
#include "platform/EventParameters.h"

void FacebookManager::SendAppEventPolicyUpdate(std::string_view status) {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    platform::EventParameters parameters;
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_UID);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LOGGED_IN_AS);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_APP_VERSION);
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PLAYER_LANGUAGE", engine::Prefs::GetString("language"));
    parameters.Set("PLAYER_COUNTRY", local ? local->GetCountryCode() : std::string());
    parameters.Set("POPUP_INFO", std::string(status));
    SendAppEvent("GDPR_CONFIRMED_M", 0.0f, parameters);
}
