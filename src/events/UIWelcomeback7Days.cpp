/*
 * Builds the seven-day welcome-back popups and their effects in code, and gives access to the
 * reward data behind them. TakeWelcomebackSeries fetches the series from the network manager and
 * picks out the current day's row, and WelcomebackReward then reads that row's rewards by number.
 * The BuildTemplate functions create the objects and store them in the views, whose setters fill
 * them later. RegisterWelcomebackAssets makes these builders known under their asset paths, so it
 * has to run before anything is created from those paths. The box effect has its own small state
 * machine, which reveals the rewards through an animation event.
 */
#include "events/UIWelcomeback7Days.h"

#include <algorithm>
#include <utility>

#include "core/GameUtils.h"
#include "core/popup/PopupLayout.h"
#include "core/records/WelcomebackRecords.h"
#include "engine/Animator.h"
#include "core/ui/AssetManager.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "events/UIWelcomebackPopup.h"
#include "server/NetworkManager.h"

namespace {

// Shared by the popup's reward slots and the effect's slots, so both keep the same size and the
// 120 spacing below leaves a gap of 10 between neighbours.
constexpr engine::Vector2 kSlotSize{110.f, 130.f};

// An icon-and-count slot under `parent`, hidden until filled.
UIImageTextPair AddRewardSlot(engine::GameObject& parent, int index, engine::Vector2 at) {
    UIImageTextPair pair;
    engine::GameObject* slot = PopupLayout::Place(parent, "Reward" + std::to_string(index), at, kSlotSize);
    PopupLayout::AddImage(*slot, "Frame", "welcomeback_slot", {0.f, 0.f}, kSlotSize);
    // The root has to be set, because InitImageText skips a pair without one.
    pair.root = slot;
    pair.image = PopupLayout::AddImage(*slot, "Icon", "", {0.f, 14.f}, {80.f, 80.f});
    pair.text = PopupLayout::AddText(*slot, "Count", "", {0.f, -45.f}, {110.f, 36.f}, 26);
    slot->SetActive(false);
    return pair;
}

// Two rows: four slots above, three below.
engine::Vector2 SevenSlotPosition(int index, float top) {
    // The upper row has x = -180, -60, 60 and 180 for indices 0 to 3; the lower row has -120, 0
    // and 120 for 4 to 6. Both are centred on 0.
    if (index < 4) return {-180.f + 120.f * static_cast<float>(index), top};
    return {-120.f + 120.f * static_cast<float>(index - 4), top - 140.f};
}

// Three above, two below.
engine::Vector2 FiveSlotPosition(int index, float top) {
    // Indices 0 to 2 stand at x = -120, 0 and 120, and indices 3 and 4 at -60 and 60. With top at
    // -40 the lower row is at -180.
    if (index < 3) return {-120.f + 120.f * static_cast<float>(index), top};
    return {-60.f + 120.f * static_cast<float>(index - 3), top - 140.f};
}

// Shows the rewards when the opening animation reaches them.
class BoxOpenEvents : public engine::Component, public engine::IAnimationEventReceiver {
public:
    engine::Ref<engine::Image> box;
    engine::Ref<engine::GameObject> rewards;
    void OnAnimationEvent(const engine::AnimationEvent& e) override {
        // Other animation events are ignored. The name must match the one given to AddEvent in
        // FXWelcomebackRewardBox::BuildTemplate, or the rewards stay hidden.
        if (e.functionName != "ShowRewards") return;
        if (engine::Image* image = box.get()) image->sprite = "welcomeback_box_opened";
        engine::SetActive(rewards, true);
    }
};

} // namespace

// Lets callers loop over the record's separately named fields. Numbers run from 1 to 10, and
// anything else gives the pair {0, 0}, the same as an empty reward.
std::pair<int, int> WelcomebackReward(const RewardInfo& day, int number) {
    switch (number) {
    case 1: return {day.reward_1, day.reward_1_num};
    case 2: return {day.reward_2, day.reward_2_num};
    case 3: return {day.reward_3, day.reward_3_num};
    case 4: return {day.reward_4, day.reward_4_num};
    case 5: return {day.reward_5, day.reward_5_num};
    case 6: return {day.reward_6, day.reward_6_num};
    case 7: return {day.reward_7, day.reward_7_num};
    case 8: return {day.reward_8, day.reward_8_num};
    case 9: return {day.reward_9, day.reward_9_num};
    case 10: return {day.reward_10, day.reward_10_num};
    default: return {0, 0};
    }
}

bool TakeWelcomebackSeries(WelcomebackRewardInfo*& info, int& day, RewardInfo& row) {
    NetworkManager* network = NetworkManager::Instance();
    // On failure day and row keep the values the caller gave them, so they should be read only
    // after a true result.
    if (!network || !network->TryToGetWelcomeOver7Days(info)) return false;
    day = info->days_num;
    const RewardInfo* today = WelcomebackDay(*info, day);
    // The row is copied, while info stays a pointer to the series itself. If no row matches the
    // day, row becomes a default RewardInfo and the result is still true, so true means that a
    // series exists, not that today has rewards.
    row = today ? *today : RewardInfo{};
    return true;
}

const RewardInfo* WelcomebackDay(const WelcomebackRewardInfo& info, int day) {
    // Matches the days field instead of the position, so the rows need not be sorted or complete.
    // If two rows share a day, the first one wins.
    const auto found = std::find_if(info.rewardInfo.begin(), info.rewardInfo.end(),
                                    [day](const RewardInfo& row) { return row.days == day; });
    // The pointer leads into info.rewardInfo, so it is valid only while that container lives and
    // is not changed.
    return found == info.rewardInfo.end() ? nullptr : &*found;
}

std::string WelcomebackRewardCount(int amount) { return GameUtils::RewardCountToString(amount, false); }

// ---- the day box of popup 75 ----

void UIWelcomeback7DaysRewardBox::SetBoxImage(std::string sprite) {
    if (engine::Image* image = imgBox.get()) image->sprite = std::move(sprite);
}
void UIWelcomeback7DaysRewardBox::SetActiveCompletedIcon(bool active) { engine::SetActive(goCompletedIcon, active); }
void UIWelcomeback7DaysRewardBox::SetActiveArror(bool active) { engine::SetActive(goArrow, active); }
void UIWelcomeback7DaysRewardBox::SetDayText(std::string text) {
    if (engine::Text* label = txtDay.get()) label->text = std::move(text);
}

// ---- popup 75 ----

void UIWelcomeback7DaysPopup::BuildTemplate(engine::GameObject& root) {
    auto* view = root.AddComponent<UIWelcomeback7DaysPopup>();
    PopupLayout::Stretch(root);
    engine::GameObject* body = PopupLayout::Place(root, "MainBG", {0.f, 0.f}, {660.f, 920.f});
    body->AddComponent<engine::Image>()->sprite = "popup_bg";
    PopupLayout::AddLocaleText(*body, "Title", "Popup_Title_WelcomeBack_D7", {0.f, 390.f}, {580.f, 70.f}, 44);
    for (int i = 0; i < 3; ++i) {
        // Boxes stand at x = -200, 0 and 200. As each is 170 wide, 30 remains between them.
        engine::GameObject* object =
            PopupLayout::Place(*body, "DayBox" + std::to_string(i + 1), {-200.f + 200.f * i, 195.f}, {170.f, 220.f});
        auto* box = object->AddComponent<UIWelcomeback7DaysRewardBox>();
        box->imgBox = PopupLayout::AddImage(*object, "Box", "welcomeback_box_closed", {0.f, 10.f}, {150.f, 150.f});
        box->goCompletedIcon = PopupLayout::AddImage(*object, "Completed", "icon_check", {40.f, 50.f}, {64.f, 64.f})
                                   ->gameObject();
        // The pivot has the position and size of the box picture, so an effect placed on it covers
        // the box.
        box->trFXCompletedPivot = PopupLayout::Place(*object, "FXPivot", {0.f, 10.f}, {150.f, 150.f});
        box->goArrow = PopupLayout::AddImage(*object, "Arrow", "welcomeback_arrow", {0.f, 104.f}, {40.f, 36.f})
                           ->gameObject();
        box->txtDay = PopupLayout::AddText(*object, "Day", "", {0.f, -90.f}, {170.f, 40.f}, 28);
        box->goArrow->transform().localRotationZ = 180.f;   // pointing down at the box
        // The check and the arrow both start hidden, and the box's setters turn them on for the
        // days that need them.
        box->goCompletedIcon->SetActive(false);
        box->goArrow->SetActive(false);
        // Boxes are added from left to right, so GetBox(0) is the leftmost one.
        view->listRewardBox.push_back(box);
    }
    PopupLayout::AddLocaleText(*body, "NextRewards", "Popup_Description_WelcomeBack_D7_Next", {0.f, 70.f},
                               {580.f, 44.f}, 28);
    // Slot i of the layout becomes entry i of listImgTxtPair, the index that InitImageText and
    // SetActiveImageTextPair take. The rows lie at y = -20 and -160, above the countdown at -250.
    for (int i = 0; i < 7; ++i) view->listImgTxtPair.push_back(AddRewardSlot(*body, i, SevenSlotPosition(i, -20.f)));
    view->txtRemainTime = PopupLayout::AddText(*body, "RemainTime", "", {0.f, -250.f}, {360.f, 48.f}, 34);
    view->btnContinue = PopupLayout::AddButton(*body, "ContinueButton", "btn_ok", {0.f, -360.f}, {260.f, 96.f}, {});
    PopupLayout::AddLocaleText(*view->btnContinue->gameObject(), "Label", "Popup_Button_OK", {0.f, 0.f},
                               {240.f, 80.f});
    view->btnClose = PopupLayout::AddButton(*body, "CloseButton", "btn_close", {290.f, 420.f}, {80.f, 80.f}, {});
}

void UIWelcomeback7DaysPopup::SetReaminTime(std::string text) {
    if (engine::Text* label = txtRemainTime.get()) label->text = std::move(text);
}

UIWelcomeback7DaysRewardBox* UIWelcomeback7DaysPopup::GetBox(int index) const {
    // Both ends are checked, so a day that has no box gives null and the caller has to test for
    // it.
    if (index < 0 || static_cast<std::size_t>(index) >= listRewardBox.size()) return nullptr;
    return listRewardBox[static_cast<std::size_t>(index)].get();
}

void UIWelcomeback7DaysPopup::InitImageText(int index, std::string sprite, std::string text) {
    if (index < 0 || static_cast<std::size_t>(index) >= listImgTxtPair.size()) return;
    UIImageTextPair& pair = listImgTxtPair[static_cast<std::size_t>(index)];
    // A pair whose slot object is absent is left alone; the two strings are then simply dropped.
    if (!pair.root) return;
    pair.Init(std::move(sprite), std::move(text));
}

void UIWelcomeback7DaysPopup::SetActiveImageTextPair(int index, bool active) {
    if (index < 0 || static_cast<std::size_t>(index) >= listImgTxtPair.size()) return;
    listImgTxtPair[static_cast<std::size_t>(index)].SetActive(active);
}

void UIWelcomeback7DaysPopup::SetActive(bool active) { gameObject()->SetActive(active); }

// ---- popup 74 ----

void UIWelcomeback7DaysBox::BuildTemplate(engine::GameObject& root) {
    auto* view = root.AddComponent<UIWelcomeback7DaysBox>();
    PopupLayout::Stretch(root);
    engine::GameObject* body = PopupLayout::Place(root, "MainBG", {0.f, 0.f}, {660.f, 900.f});
    body->AddComponent<engine::Image>()->sprite = "popup_bg";
    PopupLayout::AddLocaleText(*body, "Title", "Popup_Title_WelcomeBack_D7", {0.f, 380.f}, {580.f, 70.f}, 44);
    // This pivot is 600 by 560, the size FXWelcomebackRewardBox gives its root, so the box effect
    // fills it exactly.
    view->fxPiviot = PopupLayout::Place(*body, "FXPivot", {0.f, 40.f}, {600.f, 560.f});
    // The tap button covers the same area as the pivot, so a tap anywhere on the effect's area
    // counts. It and the claim button are both left on here, and the owner chooses between them
    // with SetActiveBtnTapToOpen and SetActiveBtnClaim.
    view->btnTapToOpen =
        PopupLayout::AddButton(*body, "TapToOpenButton", "welcomeback_tap", {0.f, 40.f}, {600.f, 560.f}, {});
    PopupLayout::AddLocaleText(*view->btnTapToOpen->gameObject(), "Label", "Popup_Description_WelcomeBack_TapToOpen",
                               {0.f, -250.f}, {500.f, 50.f}, 32);
    view->btnClaim = PopupLayout::AddButton(*body, "ClaimButton", "btn_ok", {0.f, -340.f}, {260.f, 96.f}, {});
    PopupLayout::AddLocaleText(*view->btnClaim->gameObject(), "Label", "Popup_Button_Claim", {0.f, 0.f},
                               {240.f, 80.f});
}

void UIWelcomeback7DaysBox::SetActive(bool active) { gameObject()->SetActive(active); }
void UIWelcomeback7DaysBox::SetActiveBtnTapToOpen(bool active) {
    if (engine::Button* button = btnTapToOpen.get()) button->gameObject()->SetActive(active);
}
void UIWelcomeback7DaysBox::SetActiveBtnClaim(bool active) {
    if (engine::Button* button = btnClaim.get()) button->gameObject()->SetActive(active);
}

// ---- the box effect ----

void FXWelcomebackRewardBox::BuildTemplate(engine::GameObject& root, int slots) {
    auto* effect = root.AddComponent<FXWelcomebackRewardBox>();
    engine::RectData& rect = root.transform().rectData();
    rect.sizeDelta = {600.f, 560.f};
    auto* events = root.AddComponent<BoxOpenEvents>();
    // The event receiver sits on the same root as the animator added below, and it gets its box
    // and rewards here, before any animation can run.
    events->box = PopupLayout::AddImage(root, "Box", "welcomeback_box_closed", {0.f, 120.f}, {260.f, 260.f});
    engine::GameObject* rewards = PopupLayout::Place(root, "Rewards", {0.f, 0.f}, {600.f, 560.f});
    events->rewards = rewards;
    for (int i = 0; i < slots; ++i) {
        // Seven slots use the four-and-three layout and any other count uses the three-and-two
        // one, which is centred only for five. A sixth slot would land at x = 180 in the lower
        // row, so a new count needs its own layout.
        const engine::Vector2 at = slots == 7 ? SevenSlotPosition(i, -40.f) : FiveSlotPosition(i, -40.f);
        engine::GameObject* slot = PopupLayout::Place(*rewards, "Reward" + std::to_string(i), at, kSlotSize);
        PopupLayout::AddImage(*slot, "Frame", "welcomeback_slot", {0.f, 0.f}, kSlotSize);
        ImageTextPair pair;
        pair.imgIcon = PopupLayout::AddImage(*slot, "Icon", "", {0.f, 14.f}, {80.f, 80.f});
        pair.txtCount = PopupLayout::AddText(*slot, "Count", "", {0.f, -45.f}, {110.f, 36.f}, 26);
        pair.goLockIcon = PopupLayout::AddImage(*slot, "Lock", "welcomeback_lock", {36.f, 40.f}, {40.f, 40.f})->gameObject();
        // The unlock level is a child of the lock picture, so hiding the lock hides the text with
        // it.
        pair.txtUnlockLV = PopupLayout::AddText(*pair.goLockIcon, "UnlockLV", "", {0.f, -28.f}, {90.f, 28.f}, 20);
        pair.goLockIcon->SetActive(false);
        // push_back stores a copy, so the pair is added only after all its references are set.
        effect->listImgTxtPair.push_back(pair);
    }
    // Hidden as one group, so the slots can be filled beforehand and then appear together when
    // ShowRewards arrives.
    rewards->SetActive(false);

    auto* animator = root.AddComponent<engine::Animator>();
    // The idle state lasts until the claim trigger is set; the open state then plays to its end
    // and passes into Opened. No transition leads back, so an opened box stays open.
    animator->AddState(std::string(kIdleState), 1.5f, true);
    animator->AddState(std::string(kOpenState), 1.f);
    animator->AddState("Opened", 1.f, true);
    animator->AddParameter(std::string(kClaimTrigger), engine::Animator::ParamType::Trigger);
    animator->AddTransition(std::string(kIdleState), std::string(kOpenState),
                            {engine::Animator::Condition::Trigger(std::string(kClaimTrigger))});
    animator->AddTransition(std::string(kOpenState), "Opened", {engine::Animator::Condition::AtEnd()});
    // The event comes at 0.5 in a state of length 1, so the box picture changes and the rewards
    // appear halfway through the opening.
    animator->AddEvent(kOpenState, 0.5f, "ShowRewards");
}

void FXWelcomeCompleted::BuildTemplate(engine::GameObject& root) {
    root.transform().rectData().sizeDelta = {150.f, 150.f};
    PopupLayout::AddImage(root, "Glow", "welcomeback_completed", {0.f, 0.f}, {150.f, 150.f});
    // The check has the offset and size of the day box's own Completed icon, so the two line up
    // when the effect sits on that box's FXPivot.
    PopupLayout::AddImage(root, "Check", "icon_check", {40.f, 50.f}, {64.f, 64.f});
}

void RegisterWelcomebackAssets() {
    const auto add = [](std::string_view format, std::string_view name, engine::TemplateBuilder build) {
        std::string path = engine::Format(format, name);
        // Paths that are already registered are skipped, so calling this function again is
        // harmless and an earlier builder for the same path stays in place.
        if (!engine::Templates::Has(path)) engine::Templates::Register(std::move(path), std::move(build));
    };
    add(AssetManager::UIPathFormat, UIWelcomebackPopup::kAssetName, &UIWelcomebackPopup::BuildTemplate);
    add(AssetManager::UIPathFormat, UIWelcomeback7DaysPopup::kAssetName, &UIWelcomeback7DaysPopup::BuildTemplate);
    add(AssetManager::UIPathFormat, UIWelcomeback7DaysBox::kAssetName, &UIWelcomeback7DaysBox::BuildTemplate);
    // A template builder receives only the root, so a lambda supplies the slot count. The same
    // effect is registered under two names, one with five slots and one with seven.
    add(AssetManager::FXPathFormat, FXWelcomebackRewardBox::kFiveRewards,
        [](engine::GameObject& root) { FXWelcomebackRewardBox::BuildTemplate(root, 5); });
    add(AssetManager::FXPathFormat, FXWelcomebackRewardBox::kSevenRewards,
        [](engine::GameObject& root) { FXWelcomebackRewardBox::BuildTemplate(root, 7); });
    add(AssetManager::FXPathFormat, FXWelcomeCompleted::kName, &FXWelcomeCompleted::BuildTemplate);
}
