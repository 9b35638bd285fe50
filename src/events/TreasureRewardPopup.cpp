/*
 * Plays the timed opening of a treasure box, shows the rewards of the level-end result and adds
 * them to the player's held state. ShowPopup starts ShowBoxAni, which branches on
 * G::NowPlayTreasureLevel. Both branches, and a tap through ShowGold, end in ShowItemReward, which
 * picks the layout by reward count and hands each reward to SetITemInfo. rewardApplied lets
 * several of these paths show the same result while its amounts are added once. The result stays
 * in NetworkManager and is looked up again at each step, since it may arrive while the animation
 * is already running.
 */
#include "events/TreasureRewardPopup.h"

#include <utility>

#include "core/GameGlobalData.h"
#include "core/NumberText.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Tween.h"
#include "events/LevelTreasureClearPopup.h"
#include "events/TreasureConnectionPopup.h"
#include "events/TreasureRewardInfoPopup.h"
#include "events/TreasureboxManager.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;

// These are values of G::NowPlayTreasureLevel, not reward counts or ball positions: 5 takes the
// gold branch of ShowBoxAni and 10 the silver one.
constexpr int kGoldBox = 5;
constexpr int kSilverBox = 10;
constexpr float kSlotWidth = 150.f;
constexpr float kRowHeight = 150.f;

// The pointer leads into the result NetworkManager holds, so it must not be kept across a wait.
// Null means that there is no manager or that no result has arrived yet.
const TreasureResult_Json* Result() {
    const NetworkManager* network = NetworkManager::Instance();
    return network && network->treasureResult ? &*network->treasureResult : nullptr;
}

// An empty reward list counts as no result, so the gold opening then waits in the same way as when
// no reply has come.
bool HasRewards() {
    const TreasureResult_Json* result = Result();
    return result && !result->rewardInfo.empty();
}

// This is the live user record: what SetITemInfo adds through it changes the held state at once.
// It is null without a manager or a user.
UserInfo_Jons* User() {
    NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// Slot k of a layout of n rewards: up to three in a row, a fourth and fifth on a second row.
engine::Vector2 SlotPosition(int n, int k) {
    // Four rewards split into 2 + 2, while five split into 3 + 2. For n = 5 and k = 4 this gives
    // row 1, two slots in that row and column 1.
    const int perRow = n == 4 ? 2 : 3;
    const int row = k / perRow;
    const int inRow = row == 0 ? std::min(n, perRow) : n - perRow;
    const int col = k % perRow;
    // Centres the row around x = 0. Three slots stand at -150, 0 and 150, two at -75 and 75, and a
    // single one at 0.
    const float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) / 2.f) * kSlotWidth;
    // One row sits on the middle line; two rows sit at 75 and -75, so the pair stays centred in
    // the layout.
    const float y = n > 3 ? (row == 0 ? kRowHeight / 2.f : -kRowHeight / 2.f) : 0.f;
    return {x, y};
}

// Switches the icon and the amount but not their parent slot, so a reward that can't be given
// leaves its empty slot frame visible.
void ShowSlot(engine::Image* icon, engine::Text* amount, bool shown) {
    if (icon) icon->gameObject()->SetActive(shown);
    if (amount) amount->gameObject()->SetActive(shown);
}

} // namespace

// ---- the template ----

void TreasureRewardPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<TreasureRewardPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 860.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Treasure_Reward", {0.f, 360.f}, {560.f, 70.f}, 42);

    // The three box pictures share one place, and ShowBoxAni and OpenGoldBox keep one of them
    // active at a time. Crossing the names, reward5Object is the silver box of level 10.
    engine::GameObject* boxes = PopupLayout::Place(body, "Boxes", {0.f, 150.f}, {320.f, 260.f});
    popup->reward5Object =
        PopupLayout::AddImage(*boxes, "reward5Object", "treasure_box_silver", {}, {240.f, 200.f})->gameObject();
    popup->reward10Object1 = PopupLayout::AddButton(*boxes, "GoldBoxButton", "treasure_box_gold", {}, {240.f, 200.f},
                                                    *popup, &TreasureRewardPopup::ShowGold)
                                 ->gameObject();
    popup->reward10Object2 =
        PopupLayout::AddImage(*boxes, "reward10Object2", "treasure_box_gold_open", {}, {260.f, 220.f})->gameObject();

    // Layout n-1 holds the n slots of a result of n rewards.
    std::vector<engine::Ref<engine::Image>>* icons[kLayouts] = {
        &popup->IconImages1, &popup->IconImages2, &popup->IconImages3, &popup->IconImages4, &popup->IconImages5};
    // The order of both tables must match IconsOf and TextsOf, which find the same lists again by
    // reward count.
    std::vector<engine::Ref<engine::Text>>* texts[kLayouts] = {&popup->IconText1, &popup->IconText2, &popup->IconText3,
                                                               &popup->IconText4, &popup->IconText5};
    for (int n = 1; n <= kLayouts; ++n) {
        engine::GameObject* layout =
            PopupLayout::Place(body, "IconAniObject" + std::to_string(n), {0.f, -140.f}, {560.f, 320.f});
        // Slots are added in reward order, so index k in the lists is reward k of the result. The
        // five layouts hold 1 + 2 + 3 + 4 + 5 = 15 slots.
        for (int k = 0; k < n; ++k) {
            engine::GameObject* slot =
                PopupLayout::Place(*layout, "Slot" + std::to_string(k + 1), SlotPosition(n, k), {130.f, 140.f});
            slot->AddComponent<engine::Image>()->sprite = "treasure_reward_slot";
            icons[n - 1]->push_back(PopupLayout::AddImage(*slot, "Icon", "", {0.f, 14.f}, {96.f, 96.f}));
            texts[n - 1]->push_back(PopupLayout::AddText(*slot, "Amount", "", {0.f, -50.f}, {130.f, 40.f}, 30));
        }
        layout->SetActive(false);
        popup->IconAniObject[n - 1] = layout;
    }

    engine::Button* close = PopupLayout::AddButton(body, "BoxCloseButton", "btn_ok", {0.f, -360.f}, {260.f, 90.f},
                                                   *popup, &TreasureRewardPopup::ClosePopup);
    PopupLayout::AddLocaleText(*close->gameObject(), "Label", "Popup_Button_OK", {0.f, 0.f}, {240.f, 80.f});
    popup->buttonObj = close->gameObject();
    // The button stays hidden until the opening reaches its end, so the popup can't be closed
    // before the rewards have had their turn.
    close->gameObject()->SetActive(false);
}

// ---- texts ----

std::string TreasureRewardPopup::AmountText(int rewardType, const std::string& value) {
    // The timed kinds arrive as seconds and are written as whole hours: type 11 with "7200"
    // becomes "2hr". A value that isn't a number gives an empty text. Other kinds keep the sent
    // text, so "50" becomes "x50".
    if (rewardType == 11 || rewardType == 13) {
        const std::optional<int> seconds = NumberText::ParseInt(value);
        return seconds ? TreasureboxManager::RewardAmountText(rewardType, *seconds) : std::string();
    }
    return "x" + value;
}

// ---- opening ----

void TreasureRewardPopup::ShowPopup() {
    if (IsOpen()) return;
    engine::SetActive(Switch, true);
    D::POPUP_STATE(D::POPUP_TREASUREREWARD);
    InitPopup();
    // Stops an opening left from an earlier showing, so two timelines never drive the same boxes
    // and button.
    StopCoroutine(opening_);
    opening_ = StartCoroutine(ShowBoxAni());
}

// Hides the layouts whether or not a result is there, so the last opening's rewards don't show
// behind the new box.
void TreasureRewardPopup::InitPopup() {
    for (const engine::Ref<engine::GameObject>& layout : IconAniObject) engine::SetActive(layout, false);
}

// The waits are differences between times counted from the start. Silver sounds at 0.3 s, shows
// rewards at 1.2 s and the button at 1.6 s. Gold sounds at 0.3 s, checks for the result at 0.7 s
// and opens at 1.2 s if it is there.
engine::Routine TreasureRewardPopup::ShowBoxAni() {
    engine::SetActive(reward5Object, false);
    engine::SetActive(reward10Object1, false);
    engine::SetActive(reward10Object2, false);
    engine::SetActive(buttonObj, false);

    // Read once, so the branch taken holds for the whole opening even if the global changes during
    // a wait.
    const int level = G::NowPlayTreasureLevel;
    if (level == kSilverBox) {
        engine::SetActive(reward5Object, true);
        co_await engine::WaitForSeconds(kSoundDelay);
        AudioManager::PlayEffect(SoundCommon::TR_SLIVER, false);
        co_await engine::WaitForSeconds(kSilverRewardsAt - kSoundDelay);
        ShowItemReward();
        co_await engine::WaitForSeconds(kSilverButtonAt - kSilverRewardsAt);
        engine::SetActive(buttonObj, true);
        co_return;
    }
    if (level != kGoldBox) co_return;

    engine::SetActive(reward10Object1, true);
    co_await engine::WaitForSeconds(kSoundDelay);
    AudioManager::PlayEffect(SoundCommon::TR_GOLD, false);
    co_await engine::WaitForSeconds(kGoldResultWait - kSoundDelay);
    // A tap may already have opened the box by now. The timeline is not stopped by it, so
    // OpenGoldBox can run a second time; rewardApplied then limits that run to display.
    if (HasRewards()) {
        co_await engine::WaitForSeconds(kGoldOpenWait);
        OpenGoldBox();
        co_return;
    }
    WaitForResult();
}

// Without a waiting popup to show, the opening goes on at once, so the player still gets the close
// button.
void TreasureRewardPopup::WaitForResult() {
    TreasureConnectionPopup* connection = TreasureConnectionPopup::Instance();
    if (!connection) {
        ContinueAfterConnection();
        return;
    }
    // The handler is set before the popup is shown, so a quick close can't be missed. It holds a
    // Ref instead of a bare pointer and checks IsOpen, because this popup may be gone or closed by
    // the time it fires.
    connection->OnCloseHandler = [popup = engine::Ref<TreasureRewardPopup>(this)] {
        if (TreasureRewardPopup* live = popup.get(); live && live->IsOpen()) live->ContinueAfterConnection();
    };
    connection->ShowPopup(TreasureConnectionPopup::kWaitingForBoxResult);
}

void TreasureRewardPopup::ContinueAfterConnection() {
    // The waiting popup has given the screen back: this popup is the one shown again.
    D::POPUP_STATE(D::POPUP_TREASUREREWARD);
    // The result may have come while the waiting popup was up; without it the player can still leave.
    if (HasRewards()) {
        OpenGoldBox();
    } else {
        engine::SetActive(buttonObj, true);
    }
}

void TreasureRewardPopup::OpenGoldBox() {
    engine::SetActive(reward10Object1, false);
    engine::SetActive(reward10Object2, true);
    // The lid springs open: the opened chest swells past its size and settles.
    if (engine::GameObject* opened = reward10Object2.get()) {
        // Ends a tween still running from an earlier opening before the scale is set, or the two
        // would fight over it. SetTarget below gives the new tween the key this call looks for.
        engine::tween::DOKill(opened, true);
        opened->transform().localScale = {0.75f, 0.75f, 1.f};
        engine::tween::DOScale(opened->transform(), 1.f, 0.45f).SetEase(engine::Ease::OutBack).SetTarget(opened);
    }
    ShowItemReward();
    engine::SetActive(buttonObj, true);
}

void TreasureRewardPopup::ShowGold() {
    // The tap counts just while the closed box of level 5 is on screen; once OpenGoldBox has
    // hidden it, further taps do nothing.
    if (!IsOpen() || G::NowPlayTreasureLevel != kGoldBox) return;
    const engine::GameObject* closed = reward10Object1.get();
    if (!closed || !closed->activeSelf()) return;
    OpenGoldBox();
}

// ---- the rewards ----

std::vector<engine::Ref<engine::Image>>* TreasureRewardPopup::IconsOf(int count) {
    // The lists are separate members, so this table turns a count into a list: 3 gives
    // IconImages3. Counts outside 1 to 5 give null, which ShowItemReward takes as nothing to show.
    std::vector<engine::Ref<engine::Image>>* icons[kLayouts] = {&IconImages1, &IconImages2, &IconImages3, &IconImages4,
                                                                &IconImages5};
    return count >= 1 && count <= kLayouts ? icons[count - 1] : nullptr;
}

std::vector<engine::Ref<engine::Text>>* TreasureRewardPopup::TextsOf(int count) {
    std::vector<engine::Ref<engine::Text>>* texts[kLayouts] = {&IconText1, &IconText2, &IconText3, &IconText4,
                                                               &IconText5};
    return count >= 1 && count <= kLayouts ? texts[count - 1] : nullptr;
}

void TreasureRewardPopup::ShowItemReward() {
    const TreasureResult_Json* result = Result();
    const int count = result ? static_cast<int>(result->rewardInfo.size()) : 0;
    std::vector<engine::Ref<engine::Image>>* icons = IconsOf(count);
    std::vector<engine::Ref<engine::Text>>* texts = TextsOf(count);
    if (!icons || !texts) return; // no result, an empty one or more than five: nothing shown or applied
    for (int n = 1; n <= kLayouts; ++n) engine::SetActive(IconAniObject[n - 1], n == count);
    // Decided once for the whole pass, so either every reward in it may be applied or none. A call
    // that returned above leaves rewardApplied false, and a later call can still apply the result.
    applying_ = !rewardApplied;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        SetITemInfo(slot < icons->size() ? (*icons)[slot].get() : nullptr,
                    slot < texts->size() ? (*texts)[slot].get() : nullptr, i);
    }
    // Set after the loop; setting it when there was no result would lose rewards that arrive
    // later.
    if (applying_) rewardApplied = true;
    applying_ = false;
}

void TreasureRewardPopup::SetITemInfo(engine::Image* icon, engine::Text* amount, int i) {
    const TreasureResult_Json* result = Result();
    if (!result || i < 0 || static_cast<std::size_t>(i) >= result->rewardInfo.size()) return;
    const TreasureRewardInfo& reward = result->rewardInfo[static_cast<std::size_t>(i)];
    const int type = reward.reward_type;
    // Types 12 and 14 are not known here. One unknown type or unreadable value drops that reward
    // alone; the others in the result are still given.
    const bool known = (type >= 1 && type <= 11) || type == 13 || type == 15;
    const std::optional<int> value = NumberText::ParseInt(reward.reward_value);
    if (!known || !value) {
        engine::Debug::LogWarning(engine::Format(
            "[TreasureReward] reward {0} of type {1} with value \"{2}\": not given", i, type, reward.reward_value));
        ShowSlot(icon, amount, false);
        return;
    }
    ShowSlot(icon, amount, true);
    if (icon) icon->sprite = TreasureRewardInfoPopup::getIconImage(type);
    if (amount) amount->text = AmountText(type, reward.reward_value);
    // Everything above is display and may be repeated; everything below changes the player's state
    // and runs in the applying pass alone.
    if (!applying_) return;

    const int gained = *value;
    UserInfo_Jons* user = User();
    LifeManager* life = LifeManager::Instance();
    switch (type) {
    case 1:
        if (user) {
            user->league_honor_point += gained;
            // The held ranking row follows, or opening the ranking would copy the old points back.
            if (NetworkManager* network = NetworkManager::Instance())
                for (UserInfo& row : network->leagueMemberList)
                    if (row.hv_uid == user->hv_uid) row.honor_point = user->league_honor_point;
        }
        if (FacebookManager* social = FacebookManager::Instance()) social->SendMedalPointEarned(gained, "Other Reward");
        break;
    case 9:
        if (user) user->coin += gained;
        break;
    case 10:
        if (life) {
            life->life += gained;
            life->SaveLifeData();
        }
        break;
    case 11:
        // The life data is saved only if AddTimedReward reports true.
        if (life && life->AddTimedReward(10, gained)) life->SaveLifeData();
        break;
    case 13:
        if (!life) break;
        // A running buff is extended, so 600 left plus 3600 gained gives 4200. Otherwise the tick
        // is set up first and the time starts at the gained amount, dropping any old remainder.
        if (life->isMedalBuff == 1) {
            life->medalBuffTime += gained;
        } else {
            life->InitMedalTick();
            life->isMedalBuff = 1;
            life->medalBuffTime = gained;
        }
        life->SavemedalData();
        break;
    // Types 2 to 8 and 15 land here. The amount goes to the first row whose iid equals the reward
    // type, and the search stops there so a duplicate row isn't raised too.
    default: // the items
        if (!user) break;
        for (MyItem_Json& row : user->myItemList)
            if (row.iid == type) {
                row.item_cnt += gained;
                break;
            }
        break;
    }
}

// ---- closing ----

void TreasureRewardPopup::ClosePopup() {
    // Box level 10 hands back only with its rewards.
    if (G::NowPlayTreasureLevel == kSilverBox && !HasRewards()) return;
    // Ends the timeline first, so a pending step can't show rewards or the button on a popup that
    // has closed.
    StopCoroutine(opening_);
    engine::SetActive(Switch, false);
    if (LevelTreasureClearPopup* clear = LevelTreasureClearPopup::Instance()) clear->Close1();
}
