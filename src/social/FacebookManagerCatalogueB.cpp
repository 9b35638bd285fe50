// Catalogue builders of the popups, ads, level extras, quests, sharing and identity that
// the rating popups send, and those the game keeps ready without a caller.
#include "social/FacebookManager.h"

#include <string>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/locale/LocaleManager.h"
#include "core/records/ReplyRecords.h"
#include "platform/EventParameters.h"
#include "social/FacebookManagerShared.h"

namespace {

using catalogue::UserRecord;
using catalogue::YesNo;
using platform::EventParameters;

// Rejects the empty id and both reserved constants, so none of them can end up behind the "GUEST-"
// prefix in the interstitial event.
bool IsKnownServerId(const std::string& id) {
    return !id.empty() && id != GameConstant::EMPTY_HV_UID && id != GameConstant::OFF_HV_UID;
}

} // namespace

// Asks the manager for LoadLocaleCode, whereas the missing-key event further down asks for
// LocaleCode, so the two events need not name the same language. Without a manager, UNKNOWN goes
// through the same name lookup.
std::string FacebookManager::StoredLanguageName() {
    using Code = LocaleManager::LOCALE_CODE;
    const LocaleManager* locale = LocaleManager::Instance();
    return LocaleManager::LocaleCodeName(locale ? locale->LoadLocaleCode() : Code::UNKNOWN);
}

// Gives an empty string without local data, so the caller still sets its country key, with an
// empty value.
std::string FacebookManager::StoredCountryCode() {
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->GetCountryCode() : std::string();
}

// ---- quests and treasure ----

void FacebookManager::SendAppeventTreasureTutorial(std::string_view tutoInfoStr, int /*id*/, bool isFirst) {
    const UserInfo_Jons* user = UserRecord();
    // Read once, so that the view count sent and the view recorded afterwards belong to the same
    // level.
    const int level = GameGlobalData::NowPlayTreasureLevel;
    LocalDataManager* local = LocalDataManager::Instance();
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_LEVEL", user ? user->game_level : 0);
    parameters.Set("TREASUREHUNT_LEVEL_NUMBER", level);
    parameters.Set("TUTORIAL_INFO", std::string(tutoInfoStr));
    // Must be read before SetTreasureTutoInfo below, or the event would report the count after
    // this view was recorded. Without local data, 1 is sent.
    parameters.Set("VIEW_COUNT", local ? local->GetTreasureTutoInfo(level) : 1);
    // The view is counted whether or not the event goes out.
    if (local) local->SetTreasureTutoInfo(level);
    // Comes from the caller and is not derived from VIEW_COUNT, so nothing here makes the two
    // agree.
    parameters.Set("IS_FIRST_VIEW", YesNo(isFirst));
    SendAppEvent("TREASYREHUNT_TUTORIAL_INFO_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventQuestProcessSlide(std::string_view clickinfo) {
    EventParameters parameters;
    // The level is sent as text here, while the LEVEL_INFO keys of the other events carry a
    // number. Dropping the conversion would change the type of this parameter.
    parameters.Set("QUEST_PROCESS_LEVEL_INFO", std::to_string(GameGlobalData::NowPlayLevel));
    parameters.Set("CLICK_INFO", std::string(clickinfo));
    SendAppEvent("QUEST_PROCESS_SLIDE_B_M", 0.0f, parameters);
}

// ---- level extras ----

void FacebookManager::SendAppEventSKIP(bool isSkip, int time) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    AddExtraLevelBlock(parameters);
    parameters.Set("IS_SKIP", YesNo(isSkip));
    // Sent just as the caller measured it, with no conversion or limit, so the unit is the
    // caller's choice.
    parameters.Set("TIME_SPENT_AFTER_FINALE", time);
    SendAppEvent("FINALE_SKIP_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventMissmatchShow(std::string_view show) {
    EventParameters parameters;
    parameters.Set("MISS_MATCH_ACTION", std::string(show));
    parameters.Set("LEVEL_INFO", GameGlobalData::NowPlayLevel);
    SendAppEvent("MISS_MATCH_FORCE_HINT", 0.0f, parameters);
}

// The scores are not compared here. The caller decides that the target was missed, and calling
// this with a score above the target would still send the event.
void FacebookManager::SendAppEventScoringUnsatisfied(int bronzeScore, int /*counting*/, int currentScore) {
    EventParameters parameters;
    parameters.Set("LEVEL_INFO", GameGlobalData::NowPlayLevel);
    parameters.Set("TARGET_SCORE", bronzeScore);
    parameters.Set("CURRENT_SCORE", currentScore);
    SendAppEvent("SCORING_UNSATISFIED_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventFinalFreezing(std::string_view state) {
    EventParameters parameters;
    parameters.Set("STATE", std::string(state));
    // The key is LEVEL, while the neighbouring events put the same NowPlayLevel under LEVEL_INFO,
    // so a report across them has to read both names.
    parameters.Set("LEVEL", GameGlobalData::NowPlayLevel);
    SendAppEvent("FREEZING_FINALE", 0.0f, parameters);
}

// ---- popups and advertisements ----

void FacebookManager::SendAppEventReviewPopup(std::string_view inpressionStr) {
    const UserInfo_Jons* user = UserRecord();
    EventParameters parameters;
    // Set by hand from hv_uid, without the "FB-" or "GUEST-" prefix used by the interstitial
    // event. Without a user record the reserved empty id is sent, so the key is never left out.
    parameters.Set("PLAYER_UID", user ? user->hv_uid : std::string(GameConstant::EMPTY_HV_UID));
    // This is the level from the user record, not the level in play that LEVEL_INFO holds in the
    // other events here.
    parameters.Set("LEVEL_INFO", user ? user->game_level : 0);
    parameters.Set("POPUP_INFO", std::string(inpressionStr));
    SendAppEvent("REVIEW_POPUP_2_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventInterstitialWatchingComplete(std::string_view adType) {
    const UserInfo_Jons* user = UserRecord();
    EventParameters parameters;
    // A missing user record counts as never having paid.
    parameters.Set("DID_PLAYER_EVER_PAY", YesNo(user && user->pay_count > 0));
    parameters.Set("SESSION_COUNT_PLAY", GameGlobalData::sessionPlayCount);
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user ? user->reg_since_ago : 0);
    // A Facebook login wins over the server id. A guest with hv_uid "123" is sent as "GUEST-123",
    // and "N/A" remains when there is no record, or when a guest has no known server id.
    std::string uid = "N/A";
    if (user && isFBLogin) uid = "FB-" + user->fb_uid;
    else if (user && IsKnownServerId(user->hv_uid)) uid = "GUEST-" + user->hv_uid;
    parameters.Set("PLAYER_UID", uid);
    const int topLevel = user ? user->game_level : 0;
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", topLevel);
    // Stages are 15 levels long and count from 1: levels 1 to 15 give stage 1 and level 16 gives
    // (16 - 1) / 15 + 1 = 2. Level 0, used without a user record, also gives 1, because -1 / 15
    // truncates to 0.
    parameters.Set("PLAYER_STAGE_HIGHEST_PLAYABLE", (topLevel - 1) / 15 + 1);
    parameters.Set("INTERSTITAL_AD_TYPE", std::string(adType));
    parameters.Set("INTERSTITAL_AD_VIEW_TYPE", std::string("Video AD"));
    const Version_PL* version = Version_PL::Instance();
    // Anything not flagged as Amazon is reported as Android, including the case where no version
    // object exists.
    parameters.Set("PLATFORM", std::string(version && version->isAmazon ? "Mobile Amazon" : "Mobile Android"));
    SendAppEvent("INTERSTITAL_AD_WATCHING_COMPLETED_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventInterstitialConversionRate(int /*step*/) {
    // Both conditions must hold: an account with a duration of 0 but a popupSession of 2 is
    // reported as NO.
    const bool firstSession = GetDurationAfterAccountCreated() == 0 && GameGlobalData::popupSession == 1;
    EventParameters parameters;
    parameters.Set("IS_FIRST_SESSION", YesNo(firstSession));
    parameters.Set("LEVEL_NUMBER", GameGlobalData::NowPlayLevel);
    parameters.Set("SESSION_COUNT_PLAY", GameGlobalData::sessionPlayCount);
    SendAppEvent("INTERSTITAL_AD_CONVERSION_RATE_M", 0.0f, parameters);
}

// ---- sharing, language and identity ----

void FacebookManager::SendAppEventShareStatus(std::string_view status) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("SHARE_STATUS", std::string(status));
    parameters.Set("LOCATION_LEVEL", GameGlobalData::NowPlayLevel);
    // The login and permission flags are read at the moment of sending, so a caller that changes
    // them should do so before this call if the event is to show the new state.
    parameters.Set("LOGIN_AS", std::string(isFBLogin ? "FaceBook" : "Guest"));
    parameters.Set("HAS_PERMISSION", YesNo(Permission_Publish_Actions));
    SendAppEvent("SHARE_BUTTON_EVENT_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventShareLogin() {
    EventParameters parameters;
    AddPlayerUID(parameters);
    // Uses the same LOCATION_LEVEL key as the share status event, so the two can be matched by
    // level.
    parameters.Set("LOCATION_LEVEL", GameGlobalData::NowPlayLevel);
    SendAppEvent("SHARE_BUTTON_LOGIN_COMPLETE_M", 0.0f, parameters);
}

// Nothing here remembers which keys were already reported, so each call for the same key builds
// another event.
void FacebookManager::SendAppEventLocaleNotExist(std::string_view key) {
    const LocaleManager* locale = LocaleManager::Instance();
    EventParameters parameters;
    parameters.Set("LOCALE_CODE", LocaleManager::LocaleCodeName(locale ? locale->LocaleCode()
                                                                       : LocaleManager::LOCALE_CODE::UNKNOWN));
    parameters.Set("KEY", std::string(key));
    SendAppEvent("LOCALE_KEY_NOT_EXIST", 0.0f, parameters);
}

void FacebookManager::SendAppEventBackgoundHVUID(float time) {
    EventParameters parameters;
    // The time travels as the DURATION parameter, while the event's own value stays 0. No player
    // uid is set here.
    parameters.Set("DURATION", time);
    parameters.Set("PLAYER_LANGUAGE", StoredLanguageName());
    parameters.Set("PLAYER_COUNTRY", StoredCountryCode());
    SendAppEvent("GET_HVUID_BACKGROUND", 0.0f, parameters);
}
