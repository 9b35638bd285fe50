// The inbox's analytics builders.
#include "social/FacebookManager.h"

#include <string>

#include "analytics/events/AppEventParameters.h"
#include "platform/EventParameters.h"

void FacebookManager::SendAppEventPolicyUpdate(std::string_view status) {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    platform::EventParameters parameters;
    // The device's stored id, as the catalogue's own "PLAYER_UID" block gives it.
    AddPlayerUID(parameters);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LOGGED_IN_AS);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_APP_VERSION);
    parameters.Set("PLAYER_LANGUAGE", StoredLanguageName());
    parameters.Set("PLAYER_COUNTRY", StoredCountryCode());
    parameters.Set("POPUP_INFO", std::string(status));
    SendAppEvent("GDPR_CONFIRMED_M", 0.0f, parameters);
}
