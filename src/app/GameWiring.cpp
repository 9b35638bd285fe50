#include "app/GameWiring.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "analytics/pipeline/AppEventManager.h"
#include "app/GamePopups.h"
#include "core/GameHooks.h"
#include "core/UserGameDataContainer.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "events/EventSaleManager.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

// The daily player state and the quests in progress, after each game-data load.
void ReportLoadedData(const UserGameDataContainer& data) {
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    if (data.appevent_daily_status == "1") social->SendAppEventPlayerState();
    if (!data.questProcessList) return;
    for (const QuestInfo_Json& quest : *data.questProcessList)
        social->SendAppEventQuestInfo(quest.qid, quest.q_order, quest.q_goal, quest.process_value, quest.q_goal_num,
                                      quest.q_reward_1_num, quest.q_reward_1, false, false);
}

// Which lives-manager timer each buff runs.
struct BuffTimer {
    int LifeManager::*flag;
    int LifeManager::*seconds;
    void (LifeManager::*restart)();
};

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
    if (lives->*timer.flag != 1) {
        (lives->*timer.restart)();
        lives->*timer.flag = 1;
    }
    lives->*timer.seconds =
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t{lives->*timer.seconds} + seconds,
                                                  std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

void GameWiring::Connect() {
    GamePopups::Register();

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
    GameHooks::fetchLanguageVersions = [](std::function<void(std::string)> onText, std::function<void()> onFail) {
        NetworkManager* network = NetworkManager::Instance();
        if (!network) return false;
        network->GetServerLangVerserion(std::move(onText), std::move(onFail));
        return true;
    };
}
