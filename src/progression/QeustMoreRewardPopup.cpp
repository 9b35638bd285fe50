/*
 * Shows a quest's medal reward beside its double and runs the rewarded video that can earn the
 * double. ShowPopup stores the quest, ShowAdButton subscribes to the ad result and starts the
 * video, and RewardVideoResult either leaves the offer open or sets isShowR and closes. The stored
 * quest feeds the ad logs along the way and is dropped only when the closing animation has ended.
 * isTween blocks opening and closing during an animation, while isShowAd separately locks the
 * watch button.
 */
#include "progression/QeustMoreRewardPopup.h"

#include <string>
#include <utility>

#include "analytics/pipeline/AppEventManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/AdManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

constexpr std::string_view kScene = "Quest Multiple Reward";

int PlayerLevel() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // Level 0 stands for an unknown player, so the ad statistics still go out when there is no
    // user record.
    return user ? user->game_level : 0;
}

void Statistics(GameConstant::ADActionType act) {
    if (NetworkManager* network = NetworkManager::Instance())
        network->Statistics_WatchingAD(GameConstant::ADType::R_QUEST_REWARD_MULTIPLE, act, PlayerLevel());
}

void TrackAd(std::string_view name) {
    AppEventManager* facade = AppEventManager::Instance();
    if (!facade) return;
    platform::TextParameters parameters;
    parameters.Set("hv_scene", std::string(kScene));
    facade->LogAdTrackerEvent(name, std::move(parameters), true, true);
}

} // namespace

void QeustMoreRewardPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<QeustMoreRewardPopup>();
    // Behind the body, over the board beneath: taps on the board go nowhere while the offer is up.
    engine::GameObject* blocker = engine::GameObject::CreateUI("BlockerObject", &root);
    PopupLayout::Stretch(*blocker);
    // Alpha 0 keeps the blocker invisible; it is there for its button, which has no action of its
    // own.
    blocker->AddComponent<engine::Image>()->color = {0.f, 0.f, 0.f, 0.f};
    blocker->AddComponent<engine::Button>();
    blocker->SetActive(false);
    popup->BlockerObject = blocker;

    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 560.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Quest_More_Reward", {0.f, 220.f}, {540.f, 70.f}, 40);
    PopupLayout::AddLocaleText(body, "Desc", "Popup_Description_Quest_More_Reward", {0.f, 140.f}, {540.f, 80.f}, 28);
    for (const auto& [name, x] : {std::pair{"OriginMedal", -150.f}, std::pair{"AfterMedal", 150.f}}) {
        engine::GameObject* icon = engine::GameObject::CreateUI(std::string(name) + "Icon", &body);
        icon->transform().rectData().anchoredPosition = {x, 30.f};
        icon->transform().rectData().sizeDelta = {120.f, 120.f};
        icon->AddComponent<engine::Image>()->sprite = "icon_medal";
    }
    engine::GameObject* arrow = engine::GameObject::CreateUI("Arrow", &body);
    arrow->transform().rectData().anchoredPosition = {0.f, 30.f};
    arrow->transform().rectData().sizeDelta = {80.f, 60.f};
    arrow->AddComponent<engine::Image>()->sprite = "icon_arrow_right";
    popup->originMedalText = PopupLayout::AddText(body, "OriginMedalText", "", {-150.f, -60.f}, {200.f, 60.f}, 40);
    popup->afterMedalText = PopupLayout::AddText(body, "AfterMedalText", "", {150.f, -60.f}, {200.f, 60.f}, 40);
    engine::Button* watch = PopupLayout::AddButton(body, "WatchButton", "btn_ad", {0.f, -190.f}, {300.f, 100.f},
                                                   *popup, &QeustMoreRewardPopup::ShowAdButton);
    PopupLayout::AddLocaleText(*watch->gameObject(), "Label", "Popup_Button_Watch", {0.f, 0.f}, {280.f, 80.f}, 32);
    frame.tween->Button1 = watch->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 250.f}, {80.f, 80.f},
                                                      *popup, &QeustMoreRewardPopup::Close)
                                   ->gameObject();
}

void QeustMoreRewardPopup::ShowPopup(QuestInfo_Json questInfo) {
    if (isTween) return;
    if (BlockerObject) BlockerObject->SetActive(false);
    // Read before the move below, which may leave questInfo without its contents.
    const int medals = questInfo.q_reward_1_num;
    boostQuestInfo = std::move(questInfo);
    // Clears the result of an earlier showing, so an offer closed without a video does not count
    // as doubled.
    isShowR = false;
    // When the popup can't begin to show, the texts stay as they were and no impression is
    // counted.
    if (!BeginShow(POPUP_DEFINE::POPUP_QUESTREWARDMORE, PopupBlocker::Lobby, &QeustMoreRewardPopup::TweenComp))
        return;
    if (originMedalText) originMedalText->text = std::to_string(medals);
    // The long long factor keeps the doubling from overflowing int: 1500000000 medals print as
    // 3000000000.
    if (afterMedalText) afterMedalText->text = std::to_string(2LL * medals);
    Statistics(GameConstant::ADActionType::IMPRESSION);
}

void QeustMoreRewardPopup::TweenComp() {
    // The blocker comes up only once the opening animation has ended; ShowPopup and Close switch
    // it off before theirs starts.
    if (BlockerObject) BlockerObject->SetActive(true);
    isTween = false;
}

void QeustMoreRewardPopup::ShowAdButton() {
    AdManager* ads = AdManager::Instance();
    // Nothing is tracked or logged unless a video is ready, so a start event stands for an actual
    // attempt to show one.
    if (isShowAd || !ads || !ads->IsAdLoaded()) return;
    TrackAd("hv_ad_rv_initiated");
    // Dropping the previous handler first leaves at most one live, so a single result can't be
    // handled twice after a second tap.
    resultSubscription_.Dispose();
    resultSubscription_ =
        ads->Subscribe<bool>(&AdManager::OnAdResult, this, [this](bool rewarded) { RewardVideoResult(rewarded); });
    Statistics(GameConstant::ADActionType::START);
    // The quest details are needed only for these two logs; without a stored quest the video still
    // runs.
    if (boostQuestInfo) {
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventQuestAdStarted(GameConstant::QuestADType::Quest_Reward_X2, boostQuestInfo->qid,
                                               boostQuestInfo->q_type, boostQuestInfo->q_goal);
        if (NetworkManager* network = NetworkManager::Instance())
            network->SetAdLog(GameConstant::ADType::R_QUEST_REWARD_MULTIPLE, true, boostQuestInfo->qid,
                              std::to_string(boostQuestInfo->q_type), "");
    }
    // The lock and the subscription are both in place before ShowAd, so a result that arrives
    // during that call finds them ready.
    isShowAd = true;
    ads->ShowAd();
    StartCoroutine(UnlockAdButton());
}

engine::Routine QeustMoreRewardPopup::UnlockAdButton() {
    // The lock is released by time, not by the ad's result: the button works again after 2 seconds
    // even if no result has come.
    co_await engine::WaitForSeconds(kAdButtonLockSeconds);
    isShowAd = false;
}

void QeustMoreRewardPopup::RewardVideoResult(bool rewarded) {
    // One subscription serves one result; a retry through ShowAdButton makes a new one.
    resultSubscription_.Dispose();
    // Starts the lobby music again whether or not the video was rewarded, choosing the track by
    // lobbyBGMIDX: 0 plays LOBBY_BGM, another value LOBBY_BGM_2.
    AudioManager::PlayBGM(GameGlobalData::lobbyBGMIDX != 0 ? SoundCommon::LOBBY_BGM_2 : SoundCommon::LOBBY_BGM, true);
    if (!rewarded) {
        // The offer stays open: the player may try again or take the plain reward.
        Statistics(GameConstant::ADActionType::FAILED);
        return;
    }
    TrackAd("hv_ad_rv_completed");
    // QuestPopup::DoubleOfferOpen needs this count above 0, so using the double here stops it from
    // making the regular offer again until the count is raised.
    if (UserGameDataContainer* data = GameDataManager::GameData()) data->ad_honor_double_available_cnt = 0;
    if (boostQuestInfo) {
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventQuestAdFinished(GameConstant::QuestADType::Quest_Reward_X2, boostQuestInfo->qid,
                                                boostQuestInfo->q_type, boostQuestInfo->q_goal);
        if (NetworkManager* network = NetworkManager::Instance())
            network->SetAdLog(GameConstant::ADType::R_QUEST_REWARD_MULTIPLE, false, boostQuestInfo->qid,
                              std::to_string(boostQuestInfo->q_type), "");
    }
    // Must be set before Close, because TweenCompClose reads it at the end of the closing
    // animation.
    isShowR = true;
    Close();
}

void QeustMoreRewardPopup::Close() {
    // The guard makes a second tap on the close button harmless: the popup is then either
    // animating or no longer open.
    if (isTween || !IsOpen()) return;
    if (BlockerObject) BlockerObject->SetActive(false);
    BeginClose(&QeustMoreRewardPopup::TweenCompClose);
}

void QeustMoreRewardPopup::TweenCompClose() {
    // Reset here rather than in Close, so the quest stays available while the popup animates out.
    boostQuestInfo.reset();
    FinishClose();
    // Back to the board beneath, which claims the quest now.
    POPUP_DEFINE::POPUP_STATE(POPUP_DEFINE::POPUP_QUEST);
    // wired at merge: QuestPopup::GetMedal(isShowR)
    engine::Debug::Log(std::string("[QUEST] QeustMoreRewardPopup closed; the board claims the quest") +
                       (isShowR ? " doubled" : ""));
}
