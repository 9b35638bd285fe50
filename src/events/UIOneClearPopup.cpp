/*
 * Drives the one-clear popup's slots, rewards and effects. Initialize on the popup reads the
 * reward rows from the global one-clear data and passes one row to each step slot, which fills its
 * reward items and switches its effects off. After that a step can be lit in two ways:
 * ActiveStepUpFX plays the effects from their start, while ActiveStayFX also raises the idle flag
 * a frame later. Slot turns step numbers into slots, and a step outside the range is ignored.
 */
#include "events/UIOneClearPopup.h"

#include <string>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/OneClearBoosterInfo.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/StringFormat.h"

namespace {

constexpr std::string_view kIdleFlag = "IDLE";

void SetAnimatorActive(const engine::Ref<engine::Animator>& animator, bool active) {
    if (engine::Animator* live = animator.get()) live->gameObject()->SetActive(active);
}

// The reference is taken by value so that the coroutine keeps its own copy across the wait; a
// reference parameter could dangle once the caller has returned. The animator is looked up again
// after the frame, since it may be gone by then.
engine::Routine IdleNextFrame(engine::Ref<engine::Animator> animator) {
    co_await engine::NextFrame{};
    if (engine::Animator* live = animator.get()) live->SetBool(kIdleFlag, true);
}

// Sets the idle flag on the next frame, once the effect has started its own first frame.
void SetIdleNextFrame(const engine::Ref<engine::Animator>& animator, engine::Component& owner) {
    // An owner that is inactive or disabled starts no coroutine, and the idle flag then stays as
    // it was.
    if (owner.isActiveAndEnabled()) owner.StartCoroutine(IdleNextFrame(animator));
}

} // namespace

// ---- one reward ----

void UIOneClearRewardItem::SetActiveGlow(bool active) {
    SetAnimatorActive(animatorGlowFX, active);
    // Clearing the flag when the glow goes off keeps a later SetActiveGlow(true) from starting
    // with the idle flag still set.
    if (engine::Animator* glow = animatorGlowFX.get(); glow && !active) glow->SetBool(kIdleFlag, false);
}

void UIOneClearRewardItem::SetActiveGlowIdle() {
    // The animator's object is switched on first, so it is already running when the flag arrives
    // on the next frame.
    SetAnimatorActive(animatorGlowFX, true);
    SetIdleNextFrame(animatorGlowFX, *this);
}

void UIOneClearRewardItem::SetIcon(int itemID) {
    // Only the three start boosters have icons: a server row with any other id would read past
    // the icon table, so the reward is left out instead.
    const int index = itemID - kFirstBoosterID;
    // Id 6 gives index 0 and id 8 gives index 2; id 5 gives -1 and id 9 gives 3, and both are
    // turned away.
    if (index < 0 || index >= kBoosterIconCount) {
        engine::Debug::LogWarning(
            engine::Format("[OneClearPopup] no booster icon for item id {0}: the reward is hidden", itemID));
        gameObject()->SetActive(false);
        return;
    }
    ImageManager* images = ImageManager::Instance();
    if (engine::Image* icon = imgIcon.get(); icon && images)
        icon->sprite = images->SpriteAt(images->BoosterItemImage, "BoosterItemImage", index);
}

void UIOneClearRewardItem::SetCount(int count) {
    if (engine::Text* text = txtCount.get()) text->text = engine::Format("x{0}", count);
}

// ---- one step ----

void UIOneClearSlot::Initialize(const OneClearBoosterRewardInfo& info) {
    SetActiveFX(false);
    for (std::size_t k = 0; k < rewardItems.size(); ++k) {
        UIOneClearRewardItem* item = rewardItems[k].get();
        if (!item) continue;
        // The ids and counts are separate lists that may differ in length, so k is checked against
        // both before either is read.
        const bool present = k < info.listID.size() && k < info.listCount.size() && info.listID[k] != 0 &&
                             info.listCount[k] != 0;
        // Activation comes before SetIcon, which may hide the item again for an id without an
        // icon. The other order would bring such an item back.
        item->gameObject()->SetActive(present);
        if (!present) continue;
        item->SetActiveGlow(false);
        item->SetIcon(info.listID[k]);
        item->SetCount(info.listCount[k]);
    }
}

void UIOneClearSlot::ActivateStepUpFX() {
    SetActiveFX(true);
    // Hidden rewards are skipped, so only items that Initialize left showing get a glow.
    for (const engine::Ref<UIOneClearRewardItem>& item : rewardItems)
        if (UIOneClearRewardItem* live = item.get(); live && live->gameObject()->activeSelf()) live->SetActiveGlow(true);
}

void UIOneClearSlot::ActiveStayFX() {
    // Effects are switched on before the idle waits are scheduled. The two slot animators wait on
    // this component, while each reward runs its wait on itself.
    SetActiveFX(true);
    SetIdleNextFrame(animFXBg, *this);
    SetIdleNextFrame(AnimFXHat, *this);
    for (const engine::Ref<UIOneClearRewardItem>& item : rewardItems)
        if (UIOneClearRewardItem* live = item.get(); live && live->gameObject()->activeSelf()) live->SetActiveGlowIdle();
}

void UIOneClearSlot::SetActiveFX(bool active) {
    SetAnimatorActive(animFXBg, active);
    SetAnimatorActive(AnimFXHat, active);
    if (!active) {
        if (engine::Animator* bg = animFXBg.get()) bg->SetBool(kIdleFlag, false);
        if (engine::Animator* hat = AnimFXHat.get()) hat->SetBool(kIdleFlag, false);
    }
}

// ---- the popup's body ----

UIOneClearSlot* UIOneClearPopup::Slot(int step) const {
    // Steps run from 1 and the array from 0: step 1 is entry 0 and step 3 is entry 2, while 0 and
    // 4 give null.
    if (step < 1 || step > static_cast<int>(stepSlots.size())) return nullptr;
    return stepSlots[static_cast<std::size_t>(step - 1)].get();
}

void UIOneClearPopup::SetSliderValue(float value) {
    if (engine::Slider* bar = slider.get()) bar->setValue(value);
}

void UIOneClearPopup::ActiveStepUpFX(int step) {
    if (UIOneClearSlot* slot = Slot(step)) slot->ActivateStepUpFX();
}

void UIOneClearPopup::ActiveStayFX(int step) {
    if (UIOneClearSlot* slot = Slot(step)) slot->ActiveStayFX();
}

void UIOneClearPopup::SetRemainTime(int seconds) {
    if (engine::Text* text = txtRemain.get()) text->text = GameUtils::SecToDHMS(seconds);
}

void UIOneClearPopup::Initialize() {
    const std::vector<OneClearBoosterRewardInfo>& rewards = GameGlobalData::oneClearInfo.rewardInfo;
    for (int step = 1; step <= static_cast<int>(stepSlots.size()); ++step) {
        const OneClearBoosterRewardInfo* row = nullptr;
        // A linear search by step number, so the rows may come in any order.
        for (const OneClearBoosterRewardInfo& candidate : rewards)
            if (candidate.step == step) {
                row = &candidate;
                break;
            }
        if (!row) {
            engine::Debug::LogError(
                engine::Format("[Error] OneClearPopup step{0} reward information not found!!", step));
            // A missing row leaves this slot as it was and the remaining steps are still filled.
            continue;
        }
        if (UIOneClearSlot* slot = Slot(step)) slot->Initialize(*row);
    }
}
