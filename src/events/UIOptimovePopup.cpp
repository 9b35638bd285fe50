/*
 * Writes ready-made values into the offer popup's view. The title and claim button go through
 * PutInLanguage, which sets the font before the text, while prices and counts go through Put and
 * keep the font they have. Tabs, price field and texts are independent of one another, so the
 * caller has to combine them into one layout.
 */
#include "events/UIOptimovePopup.h"

#include "core/locale/LocaleManager.h"
#include "engine/GameObject.h"

namespace {

void Put(const engine::Ref<engine::Text>& field, const std::string& text) {
    if (engine::Text* label = field.get()) label->text = text;
}

void PutInLanguage(const engine::Ref<engine::Text>& field, const std::string& text) {
    engine::Text* label = field.get();
    if (!label) return;
    // The text below is still written when there is no locale manager; only the font change is
    // skipped.
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->UpdateFont(label);
    label->text = text;
}

} // namespace

void UIOptimovePopup::SetTitle(const std::string& text) { PutInLanguage(txtTitle, text); }
void UIOptimovePopup::SetClaimButtonText(const std::string& text) { PutInLanguage(txtClaimButton, text); }

// These switches do not affect each other: showing one tab leaves the others as they are, so the
// caller must also turn off those it does not want.
void UIOptimovePopup::SetActivePriceField(bool active) { engine::SetActive(goPriceField, active); }
void UIOptimovePopup::SetActiveBonusTab(bool active) { engine::SetActive(goBonusTab, active); }
void UIOptimovePopup::SetActivePackageTab(bool active) { engine::SetActive(goPackageTab, active); }
void UIOptimovePopup::SetActiveCoinLifeTab(bool active) { engine::SetActive(goCoinLifeTab, active); }
void UIOptimovePopup::SetActiveCoinTab(bool active) { engine::SetActive(goCoinTab, active); }

void UIOptimovePopup::SetOriginalPrice(const std::string& text) { Put(txtOriginalPrice, text); }
void UIOptimovePopup::SetSalePrice(const std::string& text) { Put(txtSalePrice, text); }
void UIOptimovePopup::SetBonusCount(const std::string& text) { Put(txtBonusCount, text); }
void UIOptimovePopup::SetPackageCoinCount(const std::string& text) { Put(txtPackageCoin, text); }
// Coins have a label per layout: this one, SetPackageCoinCount and SetCoinOnlyCount each write a
// different field.
void UIOptimovePopup::SetCoinCount(const std::string& text) { Put(txtCoin, text); }
void UIOptimovePopup::SetLifeCount(const std::string& text) { Put(txtLife, text); }
void UIOptimovePopup::SetCoinOnlyCount(const std::string& text) { Put(txtCoinOnly, text); }

void UIOptimovePopup::SetBonusItemIcon(const std::string& sprite) {
    if (engine::Image* picture = imgBonusItem.get()) picture->sprite = sprite;
}

engine::Vector3 UIOptimovePopup::BonusItemIconWorldPos() const {
    const engine::Image* picture = imgBonusItem.get();
    // With no picture wired the zero vector comes back, so a zero result does not prove that an
    // icon is there.
    return picture ? picture->gameObject()->transform().position() : engine::Vector3{};
}
