/*
 * Turns the popups' decisions into changes on labels, images, sliders and buttons, and decides
 * nothing about goals or stock itself. The setters for referenced parts check for a live object
 * first, so a view with a part missing still updates the rest.
 */
#include "events/AwsChallengeViews.h"

#include "engine/Debug.h"
#include "engine/StringFormat.h"

namespace {

// A label that is not set or no longer exists is skipped, and the text is dropped.
void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* live = label.get()) live->text = std::move(text);
}

std::string Flag(bool value) { return value ? "True" : "False"; }

} // namespace

void UIAwsChallengeInfo::SetActiveGO(const engine::Ref<engine::GameObject>& object, bool active) {
    engine::SetActive(object, active);
}

void UIAwsChallengeInfo::SetActiveDescLv30(bool active) { SetActiveGO(goDesc30Lv, active); }
void UIAwsChallengeInfo::SetActiveDescLv100(bool active) { SetActiveGO(goDesc100Lv, active); }
void UIAwsChallengeInfo::SetActiveDescTreasure(bool active) { SetActiveGO(goDescTreasure, active); }

void UIAwsChallengeInfo::SetActiveSoldoutLv30(bool active) {
    engine::Debug::Log("LV30 Soldout : " + Flag(active));
    SetActiveGO(goSoldoutLv30, active);
}

void UIAwsChallengeInfo::SetActiveSoldoutLv100(bool active) {
    engine::Debug::Log("Lv100 Soldout : " + Flag(active));
    SetActiveGO(goSoldoutLv100, active);
}

void UIAwsChallengeInfo::SetActiveSoldoutTreasure(bool active) {
    engine::Debug::Log("Treasure Soldout : " + Flag(active));
    SetActiveGO(goSoldoutLvTreasure, active);
}

void UIAwsChallengeProgressRow::SetActiveRow(bool active) { gameObject()->SetActive(active); }

void UIAwsChallengeProgressRow::SetActiveSliderValue(float value) {
    if (engine::Slider* live = slider.get()) live->setValue(value);
}

void UIAwsChallengeProgressRow::SetProgressText(std::string text) { SetLabel(txtProgress, std::move(text)); }
void UIAwsChallengeProgressRow::SetActiveRewardIcon(bool active) { engine::SetActive(goRewardIcon, active); }
void UIAwsChallengeProgressRow::SetActiveSoldOutIcon(bool active) { engine::SetActive(goSoldOutIcon, active); }

// Despite its name this does not hide the button; it stays on screen and only stops taking clicks.
void UIAwsChallengeProgressRow::SetActiveGoButton(bool usable) {
    if (engine::Button* live = btnGo.get()) live->interactable = usable;
}

// Sold out replaces the progress text, empties the bar and fades the card to half opacity. Passing
// false restores the card and button but not the text or bar, which SetupProgressUI has to write.
// It also enables the go button, so a caller with a stricter condition must set that button
// afterwards.
void UIAwsChallengeProgressRow::SetSoldOut(bool soldOut) {
    if (soldOut) {
        SetProgressText(kTextSoldOut);
        SetActiveSliderValue(0.f);
    }
    SetActiveGoButton(!soldOut);
    SetActiveSoldOutIcon(soldOut);
    if (engine::Image* card = imgGiftCard.get()) card->color = engine::Color(1.f, 1.f, 1.f, soldOut ? 0.5f : 1.f);
}

void UIAwsChallengeProgress::SetRemainTime(std::string text) { SetLabel(txtRemainTime, std::move(text)); }

// The desc argument is a format string with {0} for the level. Level 50, price 3 and "Clear {0}
// levels" give "$3", "Clear 50 levels" and "Accept your $3 gift card"; the dollar sign is plain
// text before the placeholder.
void UIAwsChallengeReward::SetRewardInfo(int level, int price, const std::string& desc) {
    SetLabel(txtRewardPrice, engine::Format("${0}", price));
    SetLabel(txtRewardDesc, engine::Format(desc, level));
    SetLabel(txtRewardButton, engine::Format("Accept your ${0} gift card", price));
}
