#include "app/GameWiring.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "app/GamePopups.h"
#include "core/GameHooks.h"
#include "core/UserGameDataContainer.h"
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
    GameHooks::fetchLanguageVersions = [](std::function<void(std::string)> onText, std::function<void()> onFail) {
        NetworkManager* network = NetworkManager::Instance();
        if (!network) return false;
        network->GetServerLangVerserion(std::move(onText), std::move(onFail));
        return true;
    };
}
