/*
 * Runs the league reward popup from opening to close with two coroutines that hand over to each
 * other through the buttons. ShowPopup fills the views and starts ShowHonorPoint, which swaps the
 * grey button for the green one as its last step, so the player can press Claim once the count-up
 * is over. ClaimButton then starts ShowIncreaseCoin, which pays the coins piece by piece and calls
 * Close at its end; offline, ClaimButton closes at once. The reply's fields must be filled before
 * ShowPopup, because the layout, the item count and both coroutines read them.
 */
#include "events/LeagueRewardPopup.h"

#include <algorithm>
#include <utility>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Tween.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;

constexpr std::string_view kBeginnerEndStep = "24-0. Level 22 : League_Beginner_End";
// Inclusive limit: a player at game_level 23 still sends the funnel step, one at 24 does not.
constexpr int kBeginnerEndFunnelLevel = 23;
constexpr float kCountStepSeconds = 0.01f;
// ShowIncreaseCoin waits this many seconds after the claim before the counter first rises.
constexpr float kCoinStartDelay = 1.1f;
constexpr float kWanderSpeed = 0.15f;
constexpr float kFlySpeed = 1.0f;

void SetTextActive(const engine::Ref<engine::Text>& text, bool active) {
    if (engine::Text* live = text.get()) live->gameObject()->SetActive(active);
}

// Null without a NetworkManager or without user info, so callers test the result before they touch
// the player's data.
UserInfo_Jons* User() {
    NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// The defaults are a function static so that the returned reference stays valid when there is no
// LocalDataManager.
const GameVariables& Tuning() {
    static const GameVariables defaults;
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->var : defaults;
}

void SetTopDepth(int depth) {
    if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(depth);
}

} // namespace

// The limits belong to the next band: 9 gives 20 steps, 10 gives 30 and 100 gives 40. The result
// is never zero, and ShowHonorPoint relies on that when it divides by it.
int LeagueRewardPopup::HonorCountSteps(int lastHonorPoint) {
    if (lastHonorPoint < 10) return 20;
    if (lastHonorPoint < 100) return 30;
    return 40;
}

// 25 coins give 2 full pieces and 1 for the remainder, so 3; 20 coins give exactly 2. The minimum
// of one matters even without coins: ClaimButton divides by the count.
int LeagueRewardPopup::CoinPieces(int coins) {
    if (coins <= 0) return 1;
    return std::max(1, coins / kCoinsPerPiece + (coins % kCoinsPerPiece != 0 ? 1 : 0));
}

// ---- the template ----

void LeagueRewardPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LeagueRewardPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 760.f});
    engine::GameObject& body = *frame.MainBG;

    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_League_Reward", {0.f, 320.f}, {560.f, 70.f}, 40);
    engine::GameObject* medal = PopupLayout::Place(body, "MedalIcon", {-90.f, 200.f}, {90.f, 90.f});
    medal->AddComponent<engine::Image>()->sprite = "icon_medal";
    popup->honorPointText = PopupLayout::AddText(body, "HonorPoint", "", {60.f, 200.f}, {220.f, 80.f}, 48);

    engine::GameObject* rank = PopupLayout::Place(body, "RankFrame", {-5.f, -107.f}, {520.f, 70.f});
    rank->AddComponent<engine::Image>()->sprite = "league_rank_frame";
    // txtRank is a child of this frame, so hiding and scaling the frame takes the text along.
    // txtRankNoReward hangs on the body instead and stays visible while the frame is hidden.
    popup->rankTransform = rank;
    popup->txtRank = PopupLayout::AddText(*rank, "txtRank", "", {0.f, 0.f}, {500.f, 60.f}, 30);
    popup->txtRankNoReward = PopupLayout::AddText(body, "txtRankNoReward", "", {0.f, 40.f}, {520.f, 120.f}, 30);

    const auto rewardView = [](engine::GameObject& parent, const char* name, engine::Vector2 at) {
        UIImageTextPair pair;
        engine::GameObject* slot = PopupLayout::Place(parent, name, at, {150.f, 170.f});
        pair.root = slot;
        engine::GameObject* icon = PopupLayout::Place(*slot, "Icon", {0.f, 20.f}, {110.f, 110.f});
        pair.image = icon->AddComponent<engine::Image>();
        pair.text = PopupLayout::AddText(*slot, "Count", "", {0.f, -65.f}, {150.f, 40.f}, 30);
        return pair;
    };
    engine::GameObject* one = PopupLayout::Place(body, "Reward1Obj", {0.f, 40.f}, {520.f, 180.f});
    popup->Reward1Obj = one;
    popup->uiSingleReward = rewardView(*one, "Reward", {0.f, 0.f});
    // Both reward containers sit at the same place; InitPopup shows at most one of them.
    engine::GameObject* two = PopupLayout::Place(body, "Reward2Obj", {0.f, 40.f}, {520.f, 180.f});
    popup->Reward2Obj = two;
    popup->uiDoubleReward_0 = rewardView(*two, "Reward0", {-100.f, 0.f});
    popup->uiDoubleReward_1 = rewardView(*two, "Reward1", {100.f, 0.f});
    // The coins take off from the single slot's position in the two-reward layout too, although
    // that slot is hidden then.
    popup->effectStartPos = popup->uiSingleReward.root;

    // The grey button stands until the count-up is over; Claim is the green one.
    engine::GameObject* grey = PopupLayout::Place(body, "GreyButton", {0.f, -260.f}, {260.f, 90.f});
    grey->AddComponent<engine::Image>()->sprite = "btn_grey";
    PopupLayout::AddLocaleText(*grey, "Label", "Popup_Button_Claim", {0.f, 0.f}, {240.f, 80.f});
    popup->greyButton = grey;
    engine::Button* claim = PopupLayout::AddButton(body, "ClaimButton", "btn_ok", {0.f, -260.f}, {260.f, 90.f},
                                                   *popup, &LeagueRewardPopup::ClaimButton);
    PopupLayout::AddLocaleText(*claim->gameObject(), "Label", "Popup_Button_Claim", {0.f, 0.f}, {240.f, 80.f});
    popup->greenButton = claim->gameObject();
}

// ---- opening ----

void LeagueRewardPopup::ShowPopup() {
    if (isTween) return;
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(false, false);
    // A refused show must return before InitPopup, which adds the item to the owned count every
    // time it runs.
    if (!BeginShow(D::POPUP_LEAGUEREWARD, PopupBlocker::Lobby, &LeagueRewardPopup::TweenComp)) return;
    InitPopup();
}

void LeagueRewardPopup::TweenComp() { isTween = false; }

void LeagueRewardPopup::InitPopup() {
    if (engine::GameObject* rank = rankTransform.get()) {
        // The popup object can be shown again, so the frame goes back to its starting place and
        // scale and stays hidden until ShowHonorPoint pops it in.
        rank->transform().rectData().anchoredPosition = {-5.f, -107.f};
        rank->transform().localScale = {1.f, 1.f, 1.f};
        rank->SetActive(false);
    }
    SetActive(greyButton, true);
    SetActive(greenButton, false);
    if (engine::Text* honor = honorPointText.get()) honor->text.clear();

    // An item needs both an id and an amount; with either at 0 it is neither shown nor added.
    const bool itemReward = extraRewardType != 0 && extraRewardNum != 0;
    const bool coins = coinReward != 0;
    const bool anyReward = coins || itemReward;
    // Exactly one of the two texts is switched on. txtRank still can't be seen at this point,
    // because its parent frame is inactive.
    SetTextActive(txtRank, anyReward);
    SetTextActive(txtRankNoReward, !anyReward);
    if (engine::Text* shown = (anyReward ? txtRank : txtRankNoReward).get()) {
        const LocaleManager* locale = LocaleManager::Instance();
        // Without a LocaleManager the string id itself serves as the format.
        shown->text = engine::Format(locale ? locale->GetStr(strID_Rank) : strID_Rank, userRanking);
        if (locale) locale->UpdateFont(shown);
    }

    SetActive(Reward1Obj, false);
    SetActive(Reward2Obj, false);
    if (coins && itemReward) {
        SetActive(Reward2Obj, true);
        SetImageText(uiDoubleReward_0, kCoinRewardID, coinReward);
        SetImageText(uiDoubleReward_1, extraRewardType, extraRewardNum);
    } else if (coins) {
        SetActive(Reward1Obj, true);
        SetImageText(uiSingleReward, kCoinRewardID, coinReward);
    } else if (itemReward) {
        SetActive(Reward1Obj, true);
        SetImageText(uiSingleReward, extraRewardType, extraRewardNum);
    }
    if (itemReward) EarnItem(extraRewardType, extraRewardNum);

    // A count-up left from an earlier opening would write to the same text and could bring up the
    // green button too early.
    StopCoroutine(honorRoutine_);
    honorRoutine_ = StartCoroutine(ShowHonorPoint());
    SetTopDepth(1);
    ShowBlocker(PopupBlocker::Lobby);
}

// A reward id without an image index (negative) falls back to the first sprite. Without an
// ImageManager the sprite name stays empty, but the amount is still written.
void LeagueRewardPopup::SetImageText(UIImageTextPair& view, int rewardID, int amount) {
    std::string sprite;
    if (ImageManager* images = ImageManager::Instance()) {
        const int index = GameUtils::LeagueRewardIDToEarnItemImageIndex(rewardID);
        sprite = images->SpriteAt(images->earnItemImage, "earnItemImage", index < 0 ? 0 : index);
    }
    view.Init(std::move(sprite), std::to_string(amount));
}

// Only the first row with a matching iid is raised. No row is created for an item the player
// lacks; that case ends in the warning below.
void LeagueRewardPopup::EarnItem(int rewardID, int amount) {
    UserInfo_Jons* user = User();
    if (!user) return;
    for (MyItem_Json& row : user->myItemList)
        if (row.iid == rewardID) {
            row.item_cnt += amount;
            return;
        }
    engine::Debug::LogWarning(engine::Format("[League] reward item {0} is not among the owned items", rewardID));
}

// Counts up in equal steps, truncated to whole medals. With 5 medals there are 20 steps of 0.25:
// the first three show 0, the fourth shows 1 and the last shows 5. The references are fetched
// again after each wait, since their objects may have gone in the meantime.
engine::Routine LeagueRewardPopup::ShowHonorPoint() {
    const int last = lastHonorPoint;
    const int steps = HonorCountSteps(last);
    co_await engine::WaitForSeconds(kCountStepSeconds);
    for (int i = 1; i <= steps; ++i) {
        const float value = static_cast<float>(last) / static_cast<float>(steps) * static_cast<float>(i);
        if (engine::Text* honor = honorPointText.get()) honor->text = GameUtils::SetCommaText(static_cast<int>(value));
        co_await engine::WaitForSeconds(kCountStepSeconds);
    }
    // The same test as in InitPopup. Without a reward the rank frame stays hidden and only the
    // pause before the button swap remains.
    const bool anyReward = coinReward != 0 || (extraRewardType != 0 && extraRewardNum != 0);
    if (anyReward) {
        if (engine::GameObject* rank = rankTransform.get()) {
            // Shrunk before it is activated, so the frame doesn't flash up at full size ahead of
            // the bounce.
            rank->transform().localScale = {0.01f, 0.01f, 1.f};
            rank->SetActive(true);
        }
        co_await engine::WaitForSeconds(0.05);
        if (engine::GameObject* rank = rankTransform.get())
            engine::tween::DOScale(rank->transform(), 1.f, 0.5f).SetEase(engine::Ease::OutBounce).SetTarget(rank);
        co_await engine::WaitForSeconds(0.05);
    }
    // Together with the 0.05 above this makes 0.55 seconds, just longer than the 0.5 second scale
    // tween, so Claim appears once the rank has settled.
    co_await engine::WaitForSeconds(0.5);
    SetActive(greyButton, false);
    SetActive(greenButton, true);
}

// ---- claiming ----

void LeagueRewardPopup::ClaimButton() {
    // isTween is already false while the coins fly, so isClaim is what stops a second press from
    // paying the coins again. It holds until TweenCompClose.
    if (isTween || isClaim) return;
    isClaim = true;
    SetTopDepth(5); // the coin counter above the popups while the coins land
    Lobby* lobby = Lobby::Existing();
    NetworkManager* network = NetworkManager::Instance();

    // Offline the league button is hidden and the popup closes without raising the coin counter or
    // queueing the result popup.
    if (NetworkManager::IsOffLine()) {
        if (network) network->showLeagueIcon = false;
        if (lobby) SetActive(lobby->leagueButton, false);
        Close();
        D::Add(D::POPUP_CONNECTION);
        return;
    }

    if (coinReward > 0)
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventCoinEarned(coinReward, "Legue Reward", true, false);
    if (const UserInfo_Jons* user = User(); user && user->game_level <= kBeginnerEndFunnelLevel)
        InitialLaunchFunnelManager::SendAppEvent(kBeginnerEndStep);
    // Queued before the coins fly, so the result popup is already waiting when TweenCompClose
    // checks for an empty queue.
    D::Add(D::POPUP_LEAGUERESULT);

    const int pieces = CoinPieces(coinReward);
    const float emission = GoodsEarnManager::GetTotalEmmisionTime(pieces);
    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    engine::GameObject* from = effectStartPos.get();
    engine::GameObject* to = lobby ? lobby->CoinPos.get() : nullptr;
    // The flight is only decoration: outside the lobby, or with a position missing, it is skipped
    // and ShowIncreaseCoin still pays the coins.
    if (goods && lobby && from && to)
        goods->ShowEarnEffect(lobby->EarnParent.get(), Goods::Type::COIN, pieces, Tuning().EarnCoinScaleLobby,
                              from->transform().position(), to->transform().position(), emission, kWanderSpeed,
                              kFlySpeed);
    StopCoroutine(coinRoutine_);
    // The emission time is split evenly over the pieces, so the counter rises at the pace at which
    // they are sent out.
    coinRoutine_ = StartCoroutine(ShowIncreaseCoin(pieces, coinReward, emission / static_cast<float>(pieces)));
}

// Pays at most kCoinsPerPiece a turn until nothing is left: 25 coins in 3 pieces add 10, 10 and 5.
// A reward of 0 makes one turn that adds 0, and the popup still closes.
engine::Routine LeagueRewardPopup::ShowIncreaseCoin(int pieces, int coins, float interval) {
    co_await engine::WaitForSeconds(kCoinStartDelay);
    int left = std::max(0, coins);
    for (int i = 0; i < pieces; ++i) {
        const int add = std::min(kCoinsPerPiece, left);
        left -= add;
        if (UserInfo_Jons* user = User()) user->coin += add;
        co_await engine::WaitForSeconds(interval);
    }
    co_await engine::WaitForSeconds(0.1);
    Close();
}

// ---- closing ----

void LeagueRewardPopup::Close() { BeginClose(&LeagueRewardPopup::TweenCompClose); }

// Clearing isClaim makes the popup object ready for its next opening, and depth 1 undoes the 5
// that ClaimButton set for the coin flight.
void LeagueRewardPopup::TweenCompClose() {
    FinishClose();
    isClaim = false;
    SetTopDepth(1);
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}
