// The notification-permission events of the analytics catalogue.
#include "analytics/events/AppEventParameters.h"
#include "platform/EventParameters.h"
#include "social/FacebookManager.h"

// The prompt's own values come from info, while the player's highest level, install age and
// first-session mark are filled in by SetParam from the type alone. LEVEL_NUMBER and the highest
// playable level are therefore separate figures and may differ.
void FacebookManager::SendAppEventIosPush(const IosPushManager::AppEvtInfo& info) {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    platform::EventParameters parameters;
    parameters.Set("NID", info.nid);
    parameters.Set("LEVEL_NUMBER", info.levelNumber);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE);
    parameters.Set("POPUP_LOCATION", info.location);
    parameters.Set("IS_ALLOWED", info.allowed);
    parameters.Set("VIEW_COUNT", info.viewCount);
    AddShortPlatformBlock(parameters);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_DAYS_SINCE_INSTALL);
    AppEventParameters::SetParam(parameters, ParamType::IS_FIRST_SESSION);
    SendAppEvent("IOS_PUSH_PERMISSION", 0.0f, parameters);
}

void FacebookManager::SendAppEventIosPushSystem() {}
