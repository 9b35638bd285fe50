/*
 * Turns the loaded server state into what the game reads, and its saved part back into the cache
 * file. Saving goes through ToSavedJson, ToSavedText and SaveToTextFile, each using the one
 * before. ShareItemList has to run first, because the saved inventory is taken from the user
 * record alone. After a load, UpdateAfterInitialization writes the game options into
 * GameGlobalData, then calls the hooks that report the load, the session and the first coins.
 */
#include "core/UserGameDataContainer.h"

#include <chrono>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/GameHooks.h"
#include "core/LocalDataManager.h"
#include "core/OptionValues.h"
#include "core/ZipUtil.h"
#include "engine/Time.h"

void UserGameDataToSave::ShareItemList() {
    // A second run would move the emptied top-level list over the live inventory and wipe it.
    if (itemListShared_) return;
    itemListShared_ = true;
    userInfo.myItemList = std::move(myItemList);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    myItemList.clear();
}

// Only the JSON copy is raised: with level 12 just cleared and game_level 12, the copy says 13
// while the record in memory stays at 12.
engine::Json UserGameDataToSave::ToSavedJson() const {
    engine::Json saved = engine::ToJsonValue(*this);
    // Replaces the value in place, so the key keeps its first place.
    saved["myItemList"] = engine::ToJsonValue(userInfo.myItemList);
    // A clear of the frontier opens the next level before the lobby's walk raises the user record to
    // it: saved with the clear, so that a crash in between does not lock that level again.
    if (GameGlobalData::isClearLevel && GameGlobalData::NowPlayLevel >= userInfo.game_level)
        saved["userInfo"]["game_level"] = GameGlobalData::NowPlayLevel + 1;
    return saved;
}

std::string UserGameDataToSave::ToSavedText() const {
    return "[" + engine::ToJson(ItemsToSaveFile{true, ToSavedJson()}) + "]";
}

engine::FileStatus UserGameDataToSave::SaveToTextFile(const std::string& path) const {
    const std::string text = ToSavedText();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return ZipUtil::CompressBytesToFile({bytes, text.size()}, path, 1);
}

void UserGameDataContainer::ParseFlag() {
    // Cleared first, because try_emplace would keep the flags of an earlier load.
    dicFlag.clear();
    constexpr int kTypes = static_cast<int>(GameConstant::FlagType::MAX_COUNT);
    for (const TutorialFlag& entry : logTutorial)
        if (entry.type >= 0 && entry.type < kTypes)
            dicFlag.try_emplace(static_cast<GameConstant::FlagType>(entry.type), entry.flag);
}

void UserGameDataContainer::ApplyGameOptions() const {
    // The first row of a key wins.
    OptionValues::Dictionary rows;
    for (const GameOptionInfo_List& row : gameOptionList) rows.try_emplace(row.option_id, row.option_value);
    const OptionValues options(rows, "[GameOption]");
    using G = GameGlobalData;

    if (auto on = options.FlagNonZero(GameConstant::OPTION_ID_WORLD_RANKING_ACTIVATED)) G::worldRankingActivated = *on;
    if (auto v = options.Strict("first_session_fb_login_level")) G::firstSessionLoginLevel = *v;
    if (auto v = options.Strict("free_life_level")) G::freeLifeLevel = *v;
    if (auto v = options.Strict("default_hint_level")) G::default_hint_level = *v;
    if (auto v = options.Strict("default_hint_time_ago")) G::default_hint_time_ago = *v;
    if (auto v = options.Strict("default_hint_time_after")) G::default_hint_time_after = *v;
    if (auto v = options.Strict("start_item_use_level")) G::start_item_use_level = *v;
    if (auto v = options.Strict("start_item_use_buy_count")) G::start_item_use_buy_count = *v;
    if (const std::string* text = options.Text("start_item_use_buy_no_level")) G::start_item_use_buy_no_level = *text;
    // Unlike the options above, these do not keep an earlier value: when Strict yields nothing,
    // sale_popup_enable_level goes back to 31.
    G::sale_popup_enable_level = options.Strict("sale_popup_enable_level").value_or(31);
    G::Ingame_Item_inducement_level = options.Strict("Ingame_Item_inducement_level").value_or(25);
    const std::string* bunny = options.Text("bunny_move_probability");
    G::bunny_move_probability = bunny ? *bunny : "1:50_2:50";
    G::free_move_level = options.Strict("free_move_level").value_or(10);
    G::trophy_fx_skip_limit_level = options.Strict("trophy_fx_skip_limit_level").value_or(100);
    G::obstacle_colorpaper_able_level = options.Strict("obstacle_colorpaper_able_level").value_or(136);
    G::obstacle_shield_able_level = options.Strict("obstacle_shield_able_level").value_or(166);
}

std::vector<UserGameDataContainer::CoinEarned> UserGameDataContainer::TakeFirstCoinGrants(const UserInfo_Jons& user,
                                                                                           bool isFBLogin,
                                                                                           LocalDataManager& device) {
    std::vector<CoinEarned> grants;
    const bool newPlayer = user.game_level == 1;
    if (newPlayer && user.coin == kInitialCoins && device.GetFirstCoin() == 0) {
        device.SetFirstCoin();
        grants.push_back({kInitialCoins, kInitialCoinSource});
    }
    // Independent of the branch above. A logged-in level 1 player holding 60 coins fails the
    // 30-coin test there, yet with neither grant recorded gets both entries here, the initial
    // coins first.
    if (isFBLogin && device.GetFirstFBCoin() == 0) {
        device.SetFirstFBCoin();
        // The new player's coins are reported once per device, whichever grant comes first.
        if (newPlayer && device.GetFirstCoin() == 0) {
            device.SetFirstCoin();
            grants.push_back({kInitialCoins, kInitialCoinSource});
        }
        grants.push_back({kInitialCoins, kFacebookLoginSource});
    }
    return grants;
}

void UserGameDataContainer::UpdateAfterInitialization() {
    userInfo.league_type = leagueInfo.join_league;

    LocalDataManager* device = LocalDataManager::Instance();
    // Without a device record, only this mark and the coin grants drop out; options, hooks and
    // session time are still handled.
    if (userInfo.reg_since_ago > 0 && device) device->SetRegSinceAgo();

    // Applied before the hooks, so a hook that reads GameGlobalData sees this load's options.
    ApplyGameOptions();

    if (GameHooks::reportLoaded) GameHooks::reportLoaded(*this);
    if (questProcessList && !questProcessList->empty()) GameGlobalData::questProcessBy = 1;

    // UTC shifted to local wall-clock time: 12:00 UTC with an offset of 3600 seconds is stored as
    // 13:00.
    const auto localNow = std::chrono::microseconds(engine::Time::UtcNowMicros()) +
                          std::chrono::seconds(engine::Time::LocalUtcOffsetSeconds());
    GameGlobalData::SessionStartTime = LocalDateTime(localNow);
    if (GameHooks::reportSessionStart) GameHooks::reportSessionStart();

    if (!device) return;
    // The grants are marked on the device inside this call, before the first one is reported.
    for (const CoinEarned& grant : TakeFirstCoinGrants(userInfo, GameHooks::SocialLoggedIn(), *device))
        if (GameHooks::reportCoinEarned) GameHooks::reportCoinEarned(grant.coins, grant.source);
}
