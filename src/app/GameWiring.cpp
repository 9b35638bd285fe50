/*
 * Answers the core's hooks by looking up the manager concerned at each call, not when the hook is
 * set. An absent manager leads to a skipped action or a fixed fallback such as false, 0 or an
 * empty optional. Data loads and server options arrive as a step value with the data, and a switch
 * hands the matching fields to the managers, overwriting earlier settings. The two network events
 * go to plain functions that close a popup or load the lobby.
 */
#include "app/GameWiring.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/pipeline/AppEventManager.h"
#include "app/GamePopups.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/GameHooks.h"
#include "core/OptionValues.h"
#include "core/UserGameDataContainer.h"
#include "core/popup/PopupManager.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/StringFormat.h"
#include "events/CrossPromotionManager.h"
#include "events/EventSaleManager.h"
#include "events/MetaContentsManager.h"
#include "lobby/Lobby.h"
#include "progression/STMManger.h"
#include "server/NetworkManager.h"
#include "server/ServerProxy.h"
#include "session/HardLevelManager.h"
#include "social/FacebookManager.h"

namespace {

// The daily player state and the quests in progress, after each game-data load.
void ReportLoadedData(const UserGameDataContainer& data) {
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    // The status is text, so just the exact string "1" sends the player state; an empty status
    // does not. The quests below are reported either way.
    if (data.appevent_daily_status == "1") social->SendAppEventPlayerState();
    if (!data.questProcessList) return;
    for (const QuestInfo_Json& quest : *data.questProcessList)
        social->SendAppEventQuestInfo(quest.qid, quest.q_order, quest.q_goal, quest.process_value, quest.q_goal_num,
                                      quest.q_reward_1_num, quest.q_reward_1, false, false);
}

// Which lives-manager timer each buff runs.
struct BuffTimer {
    // Pointers to members, which ExtendBuff applies to the instance it has just fetched. The three
    // must belong to the same buff, or a grant would start one timer and lengthen another.
    int LifeManager::*flag;
    int LifeManager::*seconds;
    void (LifeManager::*restart)();
};

// Maps each buff to its three members so that ExtendBuff holds the grant logic once. A new buff
// needs a case here.
BuffTimer TimerOf(GameHooks::Buff buff) {
    using Buff = GameHooks::Buff;
    switch (buff) {
    case Buff::OneMove:
        return {&LifeManager::isOneMoveBuff, &LifeManager::OneMoveBuffTime, &LifeManager::InitOneMoveTick};
    case Buff::UnlimitedLives:
        return {&LifeManager::isFreeLife, &LifeManager::freeFeedTime, &LifeManager::InitLifeTick};
    case Buff::Turtle: return {&LifeManager::isTurtleBuff, &LifeManager::TurtleBuffTime, &LifeManager::InitTurtleTick};
    case Buff::UFO: return {&LifeManager::isUFOBuff, &LifeManager::UFOBuffTime, &LifeManager::InitUFOTick};
    case Buff::Rocket: return {&LifeManager::isRocketBuff, &LifeManager::RocketBuffTime, &LifeManager::InitRocketTick};
    }
    // Reached by a value outside the five cases, such as an integer cast to Buff or a new
    // enumerator without a case; the one-move timer is then used.
    return {&LifeManager::isOneMoveBuff, &LifeManager::OneMoveBuffTime, &LifeManager::InitOneMoveTick};
}

// A buff that is off starts now from 0 seconds; then the grant extends it, stopping at the 32-bit
// limit. A grant of no time grants nothing: it would start a buff with nothing to run.
void ExtendBuff(GameHooks::Buff buff, int seconds) {
    LifeManager* lives = LifeManager::Instance();
    if (!lives) return;
    if (seconds == 0) {
        engine::Debug::LogWarning("[ITEM] A timed grant of 0 s grants nothing");
        return;
    }
    const BuffTimer timer = TimerOf(buff);
    // The restart has to come before the sum below, which reads the seconds field afresh: with 0
    // there, a grant of 1800 gives 1800, while a running buff with 600 left skips this block and
    // ends at 2400.
    if (lives->*timer.flag != 1) {
        (lives->*timer.restart)();
        lives->*timer.flag = 1;
    }
    // The sum is made in 64 bits because adding two ints can overflow, which is undefined in C++.
    // With 2147483600 seconds left, a grant of 100 gives 2147483700, and the clamp stores
    // 2147483647.
    lives->*timer.seconds =
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t{lives->*timer.seconds} + seconds,
                                                  std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Each subsystem's part of a game-data load, at its step.
void TakeGameData(GameHooks::GameDataStep step, UserGameDataContainer* record) {
    using Step = GameHooks::GameDataStep;
    // The steps that read lists, notices and ads follow the record pointer, so it must not be null
    // there; the other two do not use it.
    switch (step) {
    case Step::ListsRead:
        // The managers get addresses inside the record, not copies, so the record has to stay
        // alive for as long as a manager may use them.
        if (EventSaleManager* sale = EventSaleManager::Instance())
            sale->Initialize(&record->ev_labor_expose_info, &record->ev_labor_purchase_list,
                             &record->ev_labor_expose_list);
        if (MetaContentsManager* meta = MetaContentsManager::Instance())
            meta->optimoveManager.Initialize(&record->ev_optimove_expose_info, &record->ev_optimove_expose_list);
        return;
    case Step::NoticesRead:
        if (HardLevelManager* hard = HardLevelManager::Instance()) hard->Initialize(&record->hardLevelList);
        return;
    case Step::OptionsApplied:
        if (LifeManager* life = LifeManager::Instance()) life->adCoinFeedTime = GameGlobalData::ad_coin_feed_time;
        if (AppEventManager* analytics = AppEventManager::Instance()) analytics->SetUserPaymentProperty();
        return;
    case Step::AdsRead:
        if (MetaContentsManager* meta = MetaContentsManager::Instance()) {
            constexpr int kSlideBooster = static_cast<int>(GameConstant::ADType::R_SLIDE_BOOSTER);
            // Takes the first rule for the slide booster. With no such rule the limits stay as
            // they were, but the remaining count is still set. The count goes last, so Initialize
            // cannot overwrite it.
            const auto rule = std::ranges::find(record->ADList, kSlideBooster, &ADList_Json::ad_type);
            if (rule != record->ADList.end())
                meta->ingameAdBoosterManager.Initialize(rule->view_limit, rule->play_count, rule->unlock_level);
            meta->ingameAdBoosterManager.SetReaminAdCount(record->ad_game_booster_available_cnt);
        }
        return;
    case Step::OfflineApplied:
        if (NetworkManager* network = NetworkManager::Instance()) network->downloadGameInitCompleted = true;
        if (AppEventManager* analytics = AppEventManager::Instance()) analytics->SetUserPaymentProperty();
        return;
    }
}

// Each subsystem's server options, at its place among the others.
void TakeServerOptions(GameHooks::ServerOptionStep step, const OptionValues& options) {
    using Step = GameHooks::ServerOptionStep;
    // An option that gives no value leaves the current setting alone. The tests ask whether a
    // value was found, not what it is: a flag read as off still goes through and turns its feature
    // off.
    switch (step) {
    case Step::SaleImages:
        if (EventSaleManager* sale = EventSaleManager::Instance()) {
            if (const std::string* text = options.Text("common_sale_img_url")) sale->set_Url(*text);
            if (const std::string* text = options.Text("common_sale_img_title_name")) sale->set_TitleImageName(*text);
            if (const std::string* text = options.Text("common_sale_img_bg_name")) sale->set_BGImageName(*text);
            if (const std::string* text = options.Text("common_sale_img_btn_name")) sale->set_ButtonImageName(*text);
        }
        return;
    case Step::ShareAndStartBooster:
        if (MetaContentsManager* meta = MetaContentsManager::Instance()) {
            if (auto on = options.Flag1("hw_share_image_on")) meta->hwShareManager.SetActivated(*on);
            if (auto v = options.Strict("hw_share_success")) meta->hwShareManager.ChangeSuccessConditionCount(*v);
            if (auto v = options.Strict("hw_share_fail")) meta->hwShareManager.ChangeFailConditionCount(*v);
            if (auto v = options.Strict("game_booster_require_coin")) meta->ingameAdBoosterManager.InitCoin(*v);
        }
        return;
    case Step::LevelSkipOffer:
        if (auto v = options.Strict("stm_start_level")) STMManger::StartLevel = *v;
        if (auto v = options.Strict("stm_show_success")) STMManger::Show_SuccessCount = *v;
        if (auto v = options.Strict("stm_show_fail")) STMManger::Show_FailCount = *v;
        if (auto v = options.Strict("stm_max_gap")) STMManger::MaxLevelGap = *v;
        return;
    case Step::StudioCrossPromotion:
        if (CrossPromotionManager* cross = CrossPromotionManager::Instance()) {
            StudioCrossPromotionInfo& studio = cross->greyfenCrossPromotion;
            // Appends one more query parameter, so "page?id=7" is stored as "page?id=7&c=pellora".
            // Missing or empty text keeps the earlier link; without that test an empty option
            // would store the suffix alone. The image below is stored as sent, even when empty.
            const auto storeLink = [&](std::string_view key, std::string& target) {
                const std::string* text = options.Text(key);
                if (text && !text->empty()) target = engine::Format("{0}&c=pellora", *text);
            };
            if (auto on = options.Flag1("gv_crosspromotion_show")) studio.enabled = *on;
            storeLink("gv_crosspromotion_url_aos", studio.urlAOS);
            storeLink("gv_corsspromotion_url_aws", studio.urlAWS);
            storeLink("gv_crosspromotion_url_ios", studio.urlIOS);
            if (const std::string* text = options.Text("gv_crosspromotion_img")) studio.urlImage = *text;
            if (auto v = options.Lenient("gv_crosspromotion_level", 50)) studio.level = *v;
        }
        return;
    }
}

// The popup the network manager closed in the queue's state leaves the screen too.
void ClosePopupOnScreen(int popupState) {
    if (PopupManager* popups = PopupManager::Instance()) popups->ClosePopup(popupState);
}

void LoadLobby() { engine::SceneManager::LoadScene(Lobby::kSceneName); }

// Once each, however often the game is wired.
template <class... Args>
void ConnectOnce(engine::Event<Args...>& event, void (*handler)(Args...)) {
    // Removing first keeps a single entry when Connect runs again. This relies on handlers being
    // plain function pointers, which compare equal from call to call.
    event.Remove(handler);
    event.Add(handler);
}

} // namespace

// Hooks are plain assignments, so a second call replaces each with an equal one, and just the
// events need ConnectOnce. The lambdas capture nothing, so none of these hooks holds on to a
// manager that may since have gone.
void GameWiring::Connect() {
    GamePopups::Register();
    ConnectOnce(NetworkManager::OnPopupCloseDue, &ClosePopupOnScreen);
    ConnectOnce(NetworkManager::OnLobbyLoadDue, &LoadLobby);

    // "Internet" is what the platform reports to the server side.
    GameHooks::networkReachable = [] { return !NetworkManager::IsOffLine(); };
    GameHooks::socialLoggedIn = [] {
        const FacebookManager* social = FacebookManager::Instance();
        return social && social->isFBLogin;
    };
    GameHooks::reportLoaded = &ReportLoadedData;
    GameHooks::reportSessionStart = [] {
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventPlayerSessionState();
    };
    GameHooks::reportCoinEarned = [](int coins, std::string_view source) {
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventCoinEarned(coins, source, false, false);
    };
    GameHooks::reportReviewStep = [](std::string_view step) {
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventReviewPopup(step);
    };
    GameHooks::userIdChanged = [] {
        if (AppEventManager* analytics = AppEventManager::Instance()) analytics->SetUserProperty();
    };
    GameHooks::extendBuff = &ExtendBuff;
    // Gives -1 while unlimited lives run, whatever the heart count; otherwise the current hearts,
    // so 3 hearts give 3. With no lives manager it is 0, the same as having no hearts.
    GameHooks::lifeCountForAnalytics = [] {
        const LifeManager* lives = LifeManager::Instance();
        if (!lives) return 0;
        if (lives->isFreeLife == 1) return -1;
        return lives->GetCurrentHeartCount();
    };
    GameHooks::paidBefore = [] {
        const NetworkManager* network = NetworkManager::Instance();
        return network && network->pay_count != 0;
    };
    GameHooks::eventSaleOn = [] {
        const EventSaleManager* sale = EventSaleManager::Instance();
        return sale && sale->IsEventOn();
    };
    GameHooks::gameDataStep = &TakeGameData;
    GameHooks::serverOptionStep = &TakeServerOptions;
    // A missing manager means yes here, unlike in paidBefore and eventSaleOn, which then answer
    // no.
    GameHooks::leagueIncluded = [] {
        const NetworkManager* network = NetworkManager::Instance();
        return !network || network->includeLeague;
    };
    GameHooks::requestSettings = []() -> std::optional<GameHooks::RequestSettings> {
        NetworkManager* network = NetworkManager::Instance();
        if (!network) return std::nullopt;
        return GameHooks::RequestSettings{network->retry, network->connectionTimeout, network->timeout};
    };
    // False means the request was not handed over and neither callback will run, so the caller
    // must carry on by itself. True promises no success: the outcome comes through the callbacks.
    GameHooks::fetchLanguageVersions = [](std::function<void(std::string)> onText, std::function<void()> onFail) {
        NetworkManager* network = NetworkManager::Instance();
        if (!network) return false;
        network->GetServerLangVerserion(std::move(onText), std::move(onFail));
        return true;
    };
    GameHooks::addSecondTick = [](std::weak_ptr<const void> owner,
                                  GameHooks::SecondTick onTick) -> std::optional<std::uint64_t> {
        // The engine is checked before the manager is asked for, as a call may come while no
        // engine exists. An empty result means nothing was added; otherwise the handle is what
        // removeSecondTick needs.
        LifeManager* lives = engine::Engine::HasCurrent() ? LifeManager::Instance() : nullptr;
        if (!lives) return std::nullopt;
        return lives->OnTicking.Add(std::move(owner), std::move(onTick));
    };
    GameHooks::removeSecondTick = [](std::uint64_t handle) {
        if (!engine::Engine::HasCurrent()) return;
        if (LifeManager* lives = LifeManager::Instance()) lives->OnTicking.Remove(handle);
    };
    GameHooks::requestNewOneClearData = [] {
        if (NetworkManager* network = NetworkManager::Instance()) network->GetNewOneClearData();
    };
    GameHooks::fetchLevelRanking = [](int level,
                                      std::function<void(const std::vector<GameRank_Json>*)> onReply) {
        NetworkManager* network = NetworkManager::Instance();
        if (!network || !network->proxy) return false;
        // The reply's bool is dropped: onReply sees just the ranking pointer, passed on as it
        // came, null included.
        network->proxy->RequestLevelRankingData(
            level, [onReply = std::move(onReply)](bool, const std::vector<GameRank_Json>* ranking) { onReply(ranking); });
        return true;
    };
}
