/*
 * Shows the state of the lobby's one-clear button and keeps its texts in the current language.
 * Awake subscribes to language changes, Start fills the texts for the first time through the same
 * handler, and OnDestroy ends the subscription. The other setters only touch their own object and
 * do nothing when it is not wired.
 */
#include "events/UIOneTryBtn.h"

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/OneClearBoosterInfo.h"
#include "core/locale/LocaleManager.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"

namespace {

void SetTextActive(const engine::Ref<engine::Text>& text, bool active) {
    if (engine::Text* live = text.get()) live->gameObject()->SetActive(active);
}

} // namespace

void UIOneTryBtn::Awake() {
    if (LocaleManager* locale = LocaleManager::Instance())
        localeSubscription_ = locale->SubscribeLocaleChange(this, [this] { OnLocaleChange(); });
}

// Run once the scene has wired the texts.
void UIOneTryBtn::Start() { OnLocaleChange(); }

void UIOneTryBtn::OnDestroy() {
    if (localeSubscription_ == 0) return;
    if (LocaleManager* locale = LocaleManager::Existing()) locale->UnsubscribeLocaleChange(localeSubscription_);
    // Resetting the id makes a second call return early.
    localeSubscription_ = 0;
}

void UIOneTryBtn::OnLocaleChange() {
    if (const LocaleManager* locale = LocaleManager::Instance()) {
        if (engine::Text* unlock = txtUnlockLevel.get()) locale->UpdateFont(unlock);
        if (engine::Text* remain = txtRemain.get()) locale->UpdateFont(remain);
    }
    // The unlock text is rebuilt here because both its wording and its font depend on the
    // language.
    SetUnlockLevelText(GameGlobalData::oneClearInfo.startLevel.Value());
}

void UIOneTryBtn::SetUnlockLevelText(int level) {
    engine::Text* text = txtUnlockLevel.get();
    const LocaleManager* locale = LocaleManager::Instance();
    // The level is put into the translated pattern, so each language decides where the number
    // stands.
    if (text && locale) text->text = engine::Format(locale->GetStr("Popup_Title_Level_Info"), level);
}

void UIOneTryBtn::SetActiveLockIcon(bool active) {
    if (engine::GameObject* icon = goLockIcon.get()) icon->SetActive(active);
}

void UIOneTryBtn::SetActiveUnlockText(bool active) { SetTextActive(txtUnlockLevel, active); }

void UIOneTryBtn::SetActiveRemainText(bool active) { SetTextActive(txtRemain, active); }

void UIOneTryBtn::SetRemainTime(int seconds) {
    if (engine::Text* text = txtRemain.get()) text->text = GameUtils::SecToDHMS(seconds);
}

void UIOneTryBtn::SetHatStep(int step) {
    // Step 2 shows hat 1 and hides the rest; step 0 compares against -1, which no index matches.
    for (std::size_t k = 0; k < imgHats.size(); ++k)
        if (engine::Image* hat = imgHats[k].get()) hat->gameObject()->SetActive(static_cast<int>(k) == step - 1);
}

void UIOneTryBtn::SetHatColor(float r, float g, float b, float a) {
    // Hidden hats are coloured too, so the tint is in place when SetHatStep shows another one.
    for (const engine::Ref<engine::Image>& hat : imgHats)
        if (engine::Image* live = hat.get()) live->color = engine::Color(r, g, b, a);
}
