/*
 * Runs the costume closet: a page for one costume above a grid of costume cards. InitPopup copies
 * the costume data, selects the worn costume and redraws everything; a card tap changes only the
 * now... fields and redraws the page from them. Wearing and claiming go to NetworkManager, whose
 * callbacks come back through weak references and either redraw or close the popup. Update keeps
 * the countdown texts current and calls InitPopup when one runs out. The page panels and the cards
 * both read the model, so the now... fields must be set before any of the Set...UI methods runs.
 */
#include "progression/CostumePopup.h"

#include <algorithm>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupManager.h"
#include "core/ui/ImageManager.h"
#include "economy/GoodsEarnManager.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/Engine.h"
#include "lobby/LevelInfoTutorial.h"
#include "progression/GachaPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::SetActive;

// Card gauges wait this long and then fill for kGaugeSeconds, so they settle about 1.8 seconds
// after the cards are drawn. The panel gauge uses the fill time alone and starts at once.
constexpr float kGaugeWait = 0.8f;
constexpr float kGaugeSeconds = 1.f;
// Used both when the template is built and when SetCostumeUI places the figure again, so the
// mascot does not jump on the first redraw.
constexpr engine::Vector2 kMascotPosition{-158.f, 358.f};
constexpr float kMascotScale = 0.9f;
constexpr engine::Color kWhite{1.f, 1.f, 1.f, 1.f};
constexpr engine::Color kYellow{1.f, 0.933f, 0.f, 1.f};
constexpr std::string_view kAvailableKey = "Popup_Button_Costume_Effect_Status_Now_Available";

NetworkManager* Net() { return NetworkManager::Instance(); }

// Seconds until the effect can be claimed again. Callers treat zero or less as ready, and a
// missing network manager yields the tutorial's no-record value instead.
int ChargeLeft() {
    const NetworkManager* network = Net();
    return network ? network->myChargeRemainTime() : LevelInfoTutorial::kNoCostumeRecord;
}

// Turns a costume id into an array index: kFirstCostumeId + 2 gives 2. Ids outside the range land
// on the first or last entry, so the name tables are never read out of bounds.
int CostumeIndex(int costumeId) {
    return std::clamp(costumeId - kFirstCostumeId, 0, CostumePopup::kCards - 1);
}

// Joins a locale key prefix with the costume's name from kCostumeNames. An unknown id borrows the
// name of the nearest end of the table through CostumeIndex.
std::string CostumeKey(std::string_view prefix, int costumeId) {
    return std::string(prefix) + std::string(CostumePopup::kCostumeNames[static_cast<std::size_t>(CostumeIndex(costumeId))]);
}

// These three setters skip a reference whose object is gone, so the drawing code can call them
// without testing each part first.
void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* live = label.get()) live->text = std::move(text);
}

void SetSprite(const engine::Ref<engine::Image>& image, std::string sprite) {
    if (engine::Image* live = image.get()) live->sprite = std::move(sprite);
}

void SetFill(const engine::Ref<engine::Image>& gauge, float value) {
    if (engine::Image* live = gauge.get()) live->fillAmount = value;
}

// Without an image manager this is an empty sprite name, which the callers still assign to the
// image.
std::string IconOf(int itemId) {
    ImageManager* images = ImageManager::Instance();
    return images ? images->GetIconImage(itemId) : std::string();
}

void ClickSound() { AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false); }

// The capsule machine's popup when one was made in this scene; the closet never makes one.
GachaPopup* ExistingGacha() {
    const std::vector<GachaPopup*> found = engine::FindObjectsOfType<GachaPopup>(true);
    return found.empty() ? nullptr : found.front();
}

// The capsule machine's tutorial is running and hands over to the closet.
bool GachaTutorialRunning() {
    // Reads the flag on the gacha popup itself. It stays true until TweenComp clears it, so
    // ShowPopup and TweenComp see the same answer during one opening.
    const GachaPopup* gacha = ExistingGacha();
    return gacha && gacha->isGachaTutorial;
}

// A missing network manager or user record counts as level 0, which ShowGoToGacha then compares
// with the gacha start level.
int LevelReached() {
    NetworkManager* network = Net();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

} // namespace

// Builds the effect's name from the row, held to 1..4, and the look at the costume's index. Row 2
// with costume kFirstCostumeId + 1 gives FX_Lobby_Mirel02AliceiDlePopup, and row 9 is treated as
// row 4.
std::string CostumePopup::MirelIdleEffectName(int row, int costumeId) {
    static constexpr std::array<std::string_view, kCards> kLooks = {"", "Alice", "Strape", "Duck", "Velto", "Pilot"};
    return engine::Format("FX_Lobby_Mirel0{0}{1}iDlePopup", std::clamp(row, 1, 4),
                          std::string(kLooks[static_cast<std::size_t>(CostumeIndex(costumeId))]));
}

// ---- the readable rules ----

float CostumePopup::GaugeValue(int cards, int required) {
    // Nothing to collect counts as complete; a share of a requirement is a real fraction.
    if (required <= 0) return 1.f;
    // Both sides are cast because integer division would drop the fraction: 3 cards of 5 give 0.6.
    // Surplus cards are capped, so 7 of 5 give 1.
    return std::clamp(static_cast<float>(cards) / static_cast<float>(required), 0.f, 1.f);
}

// Amounts from 1800 up are taken as seconds and shown in whole minutes, smaller ones as a count.
// So 1799 gives "x1799", while 1800 and 1859 both give "30min".
std::string CostumePopup::AmountText(int amount) {
    if (amount < 1800) return "x" + std::to_string(amount);
    return std::to_string(amount / 60) + "min";
}

// Must keep the same 1800 threshold as AmountText, because SetEffectTexts shows both results for
// the same amount: 3600 becomes 60 here and "60min" there.
int CostumePopup::EffectAmount(int amount) { return amount >= 1800 ? amount / 60 : amount; }

std::string CostumePopup::RemainSaleTimeCal(int seconds) { return LevelInfoTutorial::TimeText(seconds); }

// The effect item stored locally, which the panels compare with a costume's reward_1. 0 stands for
// no item and is also the answer without a data manager.
int CostumePopup::GetNowCostumeItem() {
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->GetCostumeWearItem() : 0;
}

void CostumePopup::SetNowCostumeItem(int itemId) {
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetCostumeWearItem(itemId);
}

// ---- opening and closing ----

void CostumePopup::ShowPopup() {
    // A call during a running tween is dropped; TweenComp clears the flag when the opening ends.
    if (isTween) return;
    // The flag keeps one listener however often the popup is shown, since ShowPopup can run again
    // before Close or OnDestroy removes it.
    if (!resetSubscribed_) {
        resetSubscription_ = GameUtils::lastCostumeIIDResetNotification.Add(this, [this] { OnCostumeWareItemReset(); });
        resetSubscribed_ = true;
    }
    for (const auto& overlay : costumeExplainObj) SetActive(overlay, false);
    // The page is filled before the opening starts, so the tween already shows current data. If
    // BeginShow refuses, the method ends here with the page drawn but not opened.
    InitPopup();
    if (!BeginShow(D::POPUP_COSTUME, PopupBlocker::Scene, &CostumePopup::TweenComp)) return;
    // InitPopup may just have shown this button for the basic costume; during the tutorial it has
    // to go again.
    if (GachaTutorialRunning()) SetActive(goToGachaButton, false);
}

void CostumePopup::TweenComp() {
    isTween = false;
    if (!GachaTutorialRunning()) return;
    // Clearing the flag makes the hand-over happen once. The popup is known to exist, because
    // GachaTutorialRunning has just found it.
    ExistingGacha()->isGachaTutorial = false;
    // Once this overlay is active, ShowGoToGacha keeps the gacha button hidden by itself, so later
    // redraws during the tutorial do not bring it back.
    SetActive(oneCardTutorialObj, true);
    SetActive(goToGachaButton, false);
}

void CostumePopup::Close() {
    // The close button does nothing during a tween or while the card tutorial overlay is up.
    if (isTween || (cardTutorialObj && cardTutorialObj->activeSelf())) return;
    // The listener is removed only after BeginClose has accepted, so a refused close leaves the
    // popup still reacting to item resets.
    if (!BeginClose(&CostumePopup::TweenCompClose)) return;
    if (resetSubscribed_) {
        GameUtils::lastCostumeIIDResetNotification.Remove(resetSubscription_);
        resetSubscribed_ = false;
    }
}

void CostumePopup::TweenCompClose() {
    FinishClose();
    // Runs after FinishClose. The shared blocker stays up when another popup is queued, as after
    // GoToGacha.
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

void CostumePopup::OnDestroy() {
    // Covers a popup destroyed without Close. The listener holds this pointer, so leaving it
    // registered would call into a dead object.
    if (resetSubscribed_) GameUtils::lastCostumeIIDResetNotification.Remove(resetSubscription_);
    resetSubscribed_ = false;
}

// Shared ending for a refused wear or claim: it takes down the loading animation that the request
// put up, closes the closet and queues the connection popup.
void CostumePopup::CloseForConnection() {
    if (NetworkManager* network = Net()) network->ShowLoadingAnimation(false, true);
    Close();
    D::Add(D::POPUP_CONNECTION);
}

// ---- the page ----

void CostumePopup::InitPopup() {
    SetActive(equipedPanel, false);
    SetActive(nonEquipedPanel, false);
    SetActive(goToGachaButton, false);
    // Emptied first because the ids are appended again below; without this each redraw would add
    // another set of cards to the list.
    CardUIIdList.clear();

    NetworkManager* network = Net();
    // The data is copied, so the page works on its own snapshot until the next InitPopup. When the
    // network has none, an earlier copy is kept and still used.
    if (CostumeInfo* model = network ? network->TryToGetCostumeData() : nullptr) {
        costumeInfo = *model;
        hasCostumeInfo = true;
    }
    if (hasCostumeInfo) {
        // With no worn entry the basic costume is selected. This also means each InitPopup moves
        // the page back from a tapped card to the worn costume.
        const MyCostuemInfo* worn = costumeInfo.GetWearingCostumeInfo();
        nowCostumeId = worn ? worn->iid : kBasicCostumeId;
        nowGradeStr = costumeInfo.GetGradeString(nowCostumeId);
        nowEffectID = costumeInfo.GetItemInfo(nowCostumeId);
        nowEffectIDNum = costumeInfo.GetItemCountInfo(nowCostumeId);
    } else {
        engine::Debug::Log("코스튬 정보 없음");
        // Without any data the page falls back to the basic costume with no effect item, so the
        // panel shows its placeholder.
        nowCostumeId = kBasicCostumeId;
        nowGradeStr = "B";
        nowEffectID = 0;
        nowEffectIDNum = 0;
    }
    // Slot i holds kFirstCostumeId + i. The panel's wear button computes its slot from the costume
    // id and depends on this order.
    for (int i = 0; i < kCards; ++i) CardUIIdList.push_back(kFirstCostumeId + i);
    SetActive(equipedPanel, true);
    // These come after the now... fields are set, because the title, texts and panel all read
    // them. The equipped panel fits here since the selected costume is the worn or the basic one.
    SetCostumeUI();
    SetEquipedUI();
    SortCostumeCardUI();
}

void CostumePopup::SetCostumeUI() {
    const LocaleManager* locale = LocaleManager::Instance();
    if (locale) {
        locale->SetString(titleText.get(), CostumeKey("Popup_Description_Costume_Name_", nowCostumeId));
        locale->SetString(descriptionText.get(), CostumeKey("Popup_Description_Costume_Explain_", nowCostumeId));
    }
    if (ImageManager* images = ImageManager::Instance()) SetSprite(gradeImage, images->GetGradeImage(nowGradeStr));
    engine::GameObject* figure = mascotFigure.get();
    engine::GameObject* main = Main.get();
    if (figure && main) {
        // The figure is moved only when it hangs elsewhere, so repeated redraws just set its
        // position and scale again.
        if (figure->parent() != main) figure->SetParent(main, false);
        figure->transform().rectData().anchoredPosition = kMascotPosition;
        figure->transform().localScale = {kMascotScale, kMascotScale, kMascotScale};
    }
}

void CostumePopup::SetEffectTexts() {
    const LocaleManager* locale = LocaleManager::Instance();
    const std::string key = CostumeKey("Popup_Description_Costume_Effect_", nowCostumeId);
    std::string effect = locale ? locale->GetStr(key) : key;
    // Only costumes above the basic one get the amount put into their text; with 3600 seconds the
    // placeholder receives 60.
    if (nowCostumeId > kBasicCostumeId) effect = engine::Format(effect, EffectAmount(nowEffectIDNum));
    // Both panels get the same texts although one is hidden, so switching between them never shows
    // the previous costume's effect.
    SetText(equipedEffectText, effect);
    SetText(nonEquipedEffectText, std::move(effect));
    const std::string amount = AmountText(nowEffectIDNum);
    SetText(equipedItemCountText, amount);
    SetText(nonEquipedItemCountText, amount);
}

void CostumePopup::ShowGoToGacha() {
    NetworkManager* network = Net();
    // The button needs the start level, a successful gacha network state, a connection and no
    // one-card tutorial. If one is missing it is hidden and its labels are left alone.
    const bool unlocked = LevelReached() >= G::gacha_start_level && G::isSuccessGachaNetwork;
    const bool tutorial = oneCardTutorialObj && oneCardTutorialObj->activeSelf();
    const bool show = unlocked && PopupManager::IsInternetReachable() && !tutorial;
    SetActive(goToGachaButton, show);
    if (!show) return;
    // Picks one of two labels: B when the free draw's wait is over, otherwise A. Without a network
    // manager the draw counts as not free.
    const bool freeReady = network && network->freeGachaRemaintime <= 0;
    SetActive(goToGachaA, !freeReady);
    SetActive(goToGachaB, freeReady);
}

void CostumePopup::SetEquipedUI() {
    SetActive(equipedPanel, true);
    SetActive(nonEquipedPanel, false);
    // Off by default; only the basic costume, which has no effect to claim, turns it on again at
    // the end through ShowGoToGacha.
    SetActive(goToGachaButton, false);
    SetActive(equipedNormalBG, nowCostumeId == kBasicCostumeId);
    SetActive(equipedBuffBG, nowCostumeId > kBasicCostumeId);
    SetEffectTexts();

    // Effect id 0 means no item: icon and amount give way to the placeholder that sits in the same
    // spot.
    const bool hasItem = nowEffectID != 0;
    SetActive(equipedItemIcon.get() ? equipedItemIcon->gameObject() : nullptr, hasItem);
    SetActive(equipedItemCountText.get() ? equipedItemCountText->gameObject() : nullptr, hasItem);
    SetActive(equipedItemNone, !hasItem);
    if (hasItem) SetSprite(equipedItemIcon, IconOf(nowEffectID));

    const CostuemSpec* spec = Model() ? Model()->Spec(nowCostumeId) : nullptr;
    const int worn = GetNowCostumeItem();
    // Claim button, running buff and charging view share one place on the panel, so each branch
    // sets all three and at most one is visible. With no charge left, the effect can be claimed.
    if (ChargeLeft() <= 0) {
        SetActive(claimButton, nowCostumeId != kBasicCostumeId);
        SetActive(equipedBuffRunning, false);
        SetActive(equipedCharging, false);
    } else if (worn != 0 && spec && worn == spec->reward_1) {
        // Still charging, but the stored item is this costume's own reward, so its buff is shown
        // as running. An item from another costume falls through to the charging view.
        SetActive(equipedBuffRunning, true);
        SetSprite(equipedBuffIcon, IconOf(worn));
        SetActive(claimButton, false);
        SetActive(equipedCharging, false);
    } else {
        SetActive(equipedCharging, true);
        SetActive(claimButton, false);
        SetActive(equipedBuffRunning, false);
    }

    // Comes last to override the branches above: for the basic costume a charge started by another
    // costume must not show here.
    if (nowCostumeId == kBasicCostumeId) {
        ShowGoToGacha();
        SetActive(equipedBuffRunning, false);
        SetActive(equipedCharging, false);
    }
}

void CostumePopup::SetNonEquipedUI(bool wearable) {
    SetActive(nonEquipedNormalBG, false);
    SetActive(nonEquipedBuffBG, false);
    const MyCostuemInfo* owned = Model() ? Model()->Owned(nowCostumeId) : nullptr;
    const CostuemSpec* spec = Model() ? Model()->Spec(nowCostumeId) : nullptr;
    const bool charging = ChargeLeft() > 0;

    // Wear button and card gauge occupy the same place, so a wearable costume shows the button and
    // an unfinished one the gauge. During a charge the button is hidden too, and no costume can be
    // put on from the panel.
    if (wearable) {
        SetActive(wearControl, true);
        SetActive(gaugeGroup, false);
        SetActive(goToGachaButton, false);
        if (charging) {
            SetActive(nonEquipedBuffBG, true);
            SetActive(wearControl, false);
        } else {
            SetActive(nonEquipedNormalBG, true);
        }
    } else {
        SetActive(nonEquipedNormalBG, true);
        SetActive(wearControl, false);
        SetActive(gaugeGroup, true);
        ShowGoToGacha();
    }

    const bool basic = nowCostumeId == kBasicCostumeId;
    SetActive(nonEquipedItemIcon.get() ? nonEquipedItemIcon->gameObject() : nullptr, !basic);
    SetActive(nonEquipedItemCountText.get() ? nonEquipedItemCountText->gameObject() : nullptr, !basic);
    SetActive(nonEquipedItemNone, basic);
    SetActive(equipedPanel, false);
    SetActive(nonEquipedPanel, true);
    SetEffectTexts();
    // The icon object was already switched off above for the basic costume, so setting its sprite
    // has no visible effect there.
    SetSprite(nonEquipedItemIcon, IconOf(nowEffectID));

    // An older fill must be stopped before the gauge is reset; otherwise it would keep writing the
    // previous costume's value over the new one.
    panelGaugeTween_.Kill();
    SetFill(panelGauge, 0.f);
    const int required = spec ? spec->require_card : 0;
    // An owned costume fills to its share, such as 3 of 10 to 0.3 with the text "3/10". One not
    // yet owned stays at 0 and shows "0/10".
    if (owned) {
        if (engine::Image* gauge = panelGauge.get())
            panelGaugeTween_ = engine::tween::DOFillAmount(gauge, GaugeValue(owned->item_cnt, required), kGaugeSeconds);
        SetText(panelGaugeText, std::to_string(owned->item_cnt) + "/" + std::to_string(required));
    } else {
        SetText(panelGaugeText, "0/" + std::to_string(required));
    }

    // The basic costume overrides the choice made above, so this has to come after it: normal
    // background, no wear button here, and the gacha button if it is allowed.
    if (basic) {
        SetActive(nonEquipedNormalBG, true);
        SetActive(nonEquipedBuffBG, false);
        SetActive(equipedPanel, false);
        ShowGoToGacha();
        SetActive(wearControl, false);
    }

    SetActive(nonEquipedBuffRunning, false);
    SetActive(nonEquipedCharging, false);
    // Same rule as in SetEquipedUI: the stored item must match this costume's reward to count as
    // running, and any other item, or none, shows as charging.
    if (charging) {
        const int worn = GetNowCostumeItem();
        if (worn != 0 && spec && worn == spec->reward_1) {
            SetActive(nonEquipedBuffRunning, true);
            SetSprite(nonEquipedBuffIcon, IconOf(worn));
        } else {
            SetActive(nonEquipedCharging, true);
        }
    }
}

// ---- the cards ----

void CostumePopup::SortCostumeCardUI() {
    // Resets each card completely, because SetCardUI only switches parts on and returns early for
    // several states. A part left on from the previous state would stay visible.
    for (int i = 0; i < kCards; ++i) {
        const auto s = static_cast<std::size_t>(i);
        SetActive(cardCheck[s], false);
        SetActive(cardSelect[s], false);
        SetActive(cardLock[s], false);
        SetActive(cardWorn[s], false);
        SetActive(cardGaugeGroup[s], false);
        SetActive(cardWearButton[s], false);
        // The routine is stopped before its tween is killed, so it cannot start a new tween or
        // write its final value after the gauge is set to 0.
        if (gaugeRoutines_[s]) StopCoroutine(gaugeRoutines_[s]);
        gaugeTweens_[s].Kill();
        SetFill(cardGauge[s], 0.f);
    }
    for (std::size_t slot = 0; slot < CardUIIdList.size() && slot < static_cast<std::size_t>(kCards); ++slot)
        SetCardUI(static_cast<int>(slot), CardUIIdList[slot]);
}

void CostumePopup::SetCardUI(int slot, int costumeId) {
    const CostumeInfo* model = Model();
    // Without costume data the cards stay in the blank state that SortCostumeCardUI has just given
    // them.
    if (!model || slot < 0 || slot >= kCards) return;
    const auto s = static_cast<std::size_t>(slot);
    ImageManager* images = ImageManager::Instance();
    SetSprite(cardCharacter[s], IconOf(costumeId));
    const CostuemSpec* spec = model->Spec(costumeId);
    if (spec && images) {
        SetSprite(cardGrade[s], images->GetGradeImage(spec->card_grade));
        SetSprite(cardGradeBG[s], images->GetGradeBackImage(spec->card_grade));
    }
    // A costume without a spec requires 0 cards, so once owned it is never treated as incomplete
    // below.
    const int required = spec ? spec->require_card : 0;
    const MyCostuemInfo* owned = model->Owned(costumeId);
    // The worn state is tested first and returns, so a worn card gets neither gauge nor wear
    // button whatever its card count is.
    if (owned && owned->is_wear == 1) {
        SetActive(cardCheck[s], true);
        SetActive(cardSelect[s], true);
        SetActive(cardWorn[s], true);
        return;
    }
    // Owned but short of cards, for instance 3 of 5: the text reads "3/5" and the gauge fills to
    // 0.6.
    if (owned && owned->item_cnt < required) {
        SetActive(cardGaugeGroup[s], true);
        SetText(cardGaugeText[s], std::to_string(owned->item_cnt) + "/" + std::to_string(required));
        // The colour has to be set back, since the available state paints the same label yellow.
        if (engine::Text* label = cardGaugeText[s].get()) label->color = kWhite;
        ShowGuageAni(slot, GaugeValue(owned->item_cnt, required));
        return;
    }
    if (owned) {
        const LocaleManager* locale = LocaleManager::Instance();
        SetText(cardGaugeText[s], locale ? locale->GetStr(kAvailableKey) : std::string(kAvailableKey));
        if (engine::Text* label = cardGaugeText[s].get()) label->color = kYellow;
        SetActive(cardWearButton[s], true);
        ShowGuageAni(slot, 1.f);
        return;
    }
    SetActive(cardLock[s], true);
    // The basic costume can be worn even without an ownership record, so the lock set just above
    // is lifted again and the wear button shown.
    if (costumeId == kBasicCostumeId) {
        SetActive(cardLock[s], false);
        SetActive(cardWearButton[s], true);
        return;
    }
    SetActive(cardGaugeGroup[s], true);
    // Not owned: the lock stays on and the gauge group shows the full requirement, such as "0/5".
    SetText(cardGaugeText[s], "0/" + std::to_string(required));
    if (engine::Text* label = cardGaugeText[s].get()) label->color = kWhite;
    ShowGuageAni(slot, 0.f);
}

void CostumePopup::ShowGuageAni(int slot, float value) {
    if (slot < 0 || slot >= kCards) return;
    const auto s = static_cast<std::size_t>(slot);
    // Only one routine may drive a card's gauge. A leftover one would later write its own target
    // over the new value.
    if (gaugeRoutines_[s]) StopCoroutine(gaugeRoutines_[s]);
    gaugeRoutines_[s] = StartCoroutine(GaugeRoutine(slot, std::min(value, 1.f)));
}

engine::Routine CostumePopup::GaugeRoutine(int slot, float value) {
    const auto s = static_cast<std::size_t>(slot);
    co_await engine::WaitForSeconds(kGaugeWait);
    // The image is looked up again after the wait, since it may be gone by then. The tween is
    // stored so that SortCostumeCardUI can kill it during a redraw.
    if (engine::Image* gauge = cardGauge[s].get()) gaugeTweens_[s] = engine::tween::DOFillAmount(gauge, value, kGaugeSeconds);
    co_await engine::WaitForSeconds(kGaugeSeconds);
    SetFill(cardGauge[s], value); // the tween's last frame may still be due
}

// ---- taps ----

void CostumePopup::ClickCardUI(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= CardUIIdList.size()) return;
    const int costumeId = CardUIIdList[static_cast<std::size_t>(slot)];
    // Tapping the costume already on the page does nothing. ClaimWearCostume relies on this: from
    // the panel button it goes straight on to the request.
    if (costumeId == nowCostumeId) return;
    ClickSound();
    // One frame at a time: all are cleared before the tapped card gets its own.
    for (const auto& frame : cardSelect) SetActive(frame, false);
    SetActive(cardSelect[static_cast<std::size_t>(slot)], true);

    const CostumeInfo* model = Model();
    const CostuemSpec* spec = model ? model->Spec(costumeId) : nullptr;
    if (!spec) return;
    // A tapped costume takes its values from the spec, since it may not be owned, while InitPopup
    // asks the costume data for the worn one.
    nowCostumeId = spec->iid;
    nowGradeStr = spec->card_grade;
    nowEffectIDNum = spec->reward_1_num;
    nowEffectID = spec->reward_1;
    SetActive(cardTutorialObj, false);

    // Three cases: not owned shows the gauge panel, worn shows the equipped panel, and an owned
    // one goes by IsWearable to the wear button or the gauge.
    const MyCostuemInfo* owned = model->Owned(costumeId);
    if (!owned) {
        SetNonEquipedUI(false);
    } else if (owned->is_wear == 1) {
        SetEquipedUI();
    } else {
        SetNonEquipedUI(model->IsWearable(costumeId));
    }
    SetCostumeUI();
}

void CostumePopup::ClaimWearCostume(int slot) {
    // Selects the card first so that nowCostumeId is the costume being requested; the page then
    // already shows it while the request runs.
    ClickCardUI(slot);
    NetworkManager* network = Net();
    if (!network) return;
    network->ShowLoadingAnimation(true, true);
    ClickSound();
    // The answer can arrive after the popup is destroyed. The callbacks hold a reference that is
    // checked, not a raw this.
    const engine::Ref<CostumePopup> self(this);
    network->SetWearCostume(
        nowCostumeId,
        [self] {
            if (CostumePopup* live = self.get()) live->CompleteWear();
        },
        [self](const std::string& message) {
            if (CostumePopup* live = self.get()) live->FailedWear(message);
        });
}

void CostumePopup::CompleteWear() {
    if (NetworkManager* network = Net()) network->ShowLoadingAnimation(false, true);
    // Redraws from fresh data, which moves the check mark and the worn label to the new costume
    // and selects it.
    InitPopup();
}

void CostumePopup::FailedWear(const std::string& message) {
    engine::Debug::Log("[CostumePopup] wear refused: " + message);
    CloseForConnection();
}

void CostumePopup::ClaimItem() {
    NetworkManager* network = Net();
    if (!network) return;
    // Stays up until CompleteClaimItem or CloseForConnection takes it down, so both outcomes must
    // pass through one of them.
    network->ShowLoadingAnimation(true, true);
    const engine::Ref<CostumePopup> self(this);
    network->ClaimCostumeItem(
        nowCostumeId,
        [self](const CostumeReward& reward) {
            if (CostumePopup* live = self.get()) live->CompleteClaimItem(reward);
        },
        [self](int seconds) {
            if (CostumePopup* live = self.get()) live->FailedClaimItem(seconds);
        });
    ClickSound();
    SetActive(getItemObj, false);
}

void CostumePopup::CompleteClaimItem(const CostumeReward& reward) {
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventCostumeEffect(nowCostumeId);
    if (NetworkManager* network = Net()) network->ShowLoadingAnimation(false, true);
    engine::Debug::Log(engine::Format("요청 성공 : {0}, {1}, {2}", reward.iid, reward.reward_1, reward.reward_1_num));
    // Stored only when the reward was really granted, and before SetEquipedUI below, which
    // compares this item with the costume's reward to show the buff as running.
    if (LevelInfoTutorial::GrantReward(reward)) SetNowCostumeItem(reward.reward_1);
    SetSprite(equipedBuffIcon, IconOf(reward.reward_1));
    SetEquipedUI();

    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    engine::GameObject* from = equipedItemIcon.get() ? equipedItemIcon->gameObject() : nullptr;
    // Chooses where the icon flies: rewards 2, 3, 4, 5 and 15 go to the pivot below the page, all
    // others to the one above. Reward 10, for instance, flies up.
    const bool bottom = reward.reward_1 == 2 || reward.reward_1 == 3 || reward.reward_1 == 4 ||
                        reward.reward_1 == 5 || reward.reward_1 == 15;
    engine::GameObject* to = (bottom ? trPivotEarnedBottom : trPivotEarnedTop).get();
    // The effect needs the manager and both end points; without one of them the claim still counts
    // and only the flight is left out.
    if (goods && from && to)
        goods->ShowEarnEffect(from->parent(), IconOf(reward.reward_1), 1, 1.5f, from->transform().position(),
                              to->transform().position(), 0.1f, 0.15f, 1.f, {});
}

void CostumePopup::FailedClaimItem(int seconds) {
    engine::Debug::Log(engine::Format("[CostumePopup] claim refused, charge {0}", seconds));
    CloseForConnection();
}

void CostumePopup::GoToGacha() {
    // The same guard as in Close. Without it the ids would be queued although the closet stays
    // open.
    if (isTween || (cardTutorialObj && cardTutorialObj->activeSelf())) return;
    if (D::IsContain(D::POPUP_GACHA)) {
        D::Add(D::POPUP_COSTUME);
        D::AddFirst(D::POPUP_GACHA);
    } else {
        D::Add(D::POPUP_COSTUME);
        D::Add(D::POPUP_GACHA);
    }
    // Both ids are queued before closing, so the queue is not empty when TweenCompClose decides
    // about the blocker.
    Close();
}

void CostumePopup::ClickCloseTutorial() { SetActive(oneCardTutorialObj, false); }

// Called when the stored effect item is reset. Redrawing the panel lets it leave the running view
// for the charging or claim view.
void CostumePopup::OnCostumeWareItemReset() { SetEquipedUI(); }

// ---- every frame ----

void CostumePopup::Update() {
    // Nothing to refresh while the popup's content is switched off.
    if (!Switch || !Switch->activeSelf()) return;
    const int charge = ChargeLeft();
    if (charge > 0) {
        const std::string left = RemainSaleTimeCal(charge);
        SetText(equipedChargeTimeText, left);
        SetText(nonEquipedChargeTimeText, left);
        // Armed on each frame with a charge running, so the frame on which the charge ends redraws
        // the page exactly once. Without the flag InitPopup would run every frame and undo each
        // card tap.
        isPageCheck = false;
    } else if (!isPageCheck) {
        isPageCheck = true;
        InitPopup();
    }
    LifeManager* lives = LifeManager::Instance();
    if (!lives) return;
    if (lives->isOneMoveBuff == 1) {
        // The refresh comes before the test below, so the remaining time is judged after it has
        // been brought up to date.
        const std::string time = lives->RefreshOneMoveTime();
        SetText(equipedBuffTimeText, time);
        SetText(nonEquipedBuffTimeText, time);
        if (lives->OneMoveBuffTime <= 0) InitPopup();
    }
    const int worn = GetNowCostumeItem();
    // These items are timed by the life timer. This block writes the same labels as the one above,
    // so when both apply the life time is the one shown.
    if (worn == 10 || worn == 11 || worn == 12) {
        const std::string time = lives->RefreshLifeTime();
        SetText(equipedBuffTimeText, time);
        SetText(nonEquipedBuffTimeText, time);
        // When the free life time is used up, the page is rebuilt so the buff view can change.
        if (lives->isFreeLife == 1 && lives->freeFeedTime <= 0) InitPopup();
    }
}

// ---- the template ----

namespace {

using L = PopupLayout;

engine::GameObject* Picture(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 at,
                            engine::Vector2 size) {
    return L::AddImage(parent, std::move(name), std::move(sprite), at, size)->gameObject();
}

// A background with a fill image stretched over it. It fills horizontally and starts at 0, the
// value that SetFill and the tweens later drive up to 1.
engine::Image* Gauge(engine::GameObject& parent, engine::Vector2 at, engine::Vector2 size) {
    engine::GameObject* back = Picture(parent, "GaugeBack", "costume_gauge_bg", at, size);
    engine::Image* fill = L::AddImage(*back, "Gauge", "costume_gauge", {0.f, 0.f}, size);
    L::Stretch(*fill->gameObject());
    fill->filled = true;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.f;
    return fill;
}

// The parts both panels share: effect text, item icon and amount, placeholder, backgrounds,
// the buff-running and the charging views.
struct PanelParts {
    engine::GameObject* panel = nullptr;
    engine::Text* effect = nullptr;
    engine::Image* icon = nullptr;
    engine::Text* amount = nullptr;
    engine::GameObject* none = nullptr;
    engine::GameObject* normalBG = nullptr;
    engine::GameObject* buffBG = nullptr;
    engine::GameObject* running = nullptr;
    engine::Image* runningIcon = nullptr;
    engine::Text* runningTime = nullptr;
    engine::GameObject* charging = nullptr;
    engine::Text* chargeTime = nullptr;
};

// Both panels are built at the same position with the same size, so only one may be active at a
// time; SetEquipedUI and SetNonEquipedUI each hide the other. The running and charging views also
// share one spot.
PanelParts BuildPanel(engine::GameObject& body, std::string name) {
    PanelParts p;
    p.panel = L::Place(body, std::move(name), {135.f, 270.f}, {380.f, 300.f});
    p.normalBG = Picture(*p.panel, "NormalBG", "costume_panel_bg", {0.f, 0.f}, {380.f, 300.f});
    p.buffBG = Picture(*p.panel, "BuffBG", "costume_panel_buff_bg", {0.f, 0.f}, {380.f, 300.f});
    p.effect = L::AddText(*p.panel, "Effect", "", {0.f, 95.f}, {350.f, 80.f}, 24);
    p.icon = L::AddImage(*p.panel, "ItemIcon", "", {-110.f, 5.f}, {90.f, 90.f});
    p.amount = L::AddText(*p.panel, "ItemCount", "", {-110.f, -55.f}, {140.f, 36.f}, 26);
    p.none = Picture(*p.panel, "ItemNone", "costume_item_none", {-110.f, 5.f}, {90.f, 90.f});
    p.running = L::Place(*p.panel, "BuffRunning", {50.f, -100.f}, {260.f, 64.f});
    p.runningIcon = L::AddImage(*p.running, "Icon", "", {-110.f, 0.f}, {56.f, 56.f});
    p.runningTime = L::AddText(*p.running, "Time", "", {30.f, 0.f}, {210.f, 50.f}, 26);
    p.charging = L::Place(*p.panel, "Charging", {50.f, -100.f}, {260.f, 64.f});
    Picture(*p.charging, "Clock", "costume_clock", {-110.f, 0.f}, {50.f, 50.f});
    p.chargeTime = L::AddText(*p.charging, "Time", "", {30.f, 0.f}, {210.f, 50.f}, 26);
    return p;
}

} // namespace

void CostumePopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<CostumePopup>();
    // Captured by the button callbacks below, which check that the popup is still alive before
    // they call it.
    const engine::Ref<CostumePopup> self(popup);
    // The header stands inside the body's top edge, as on the other popups.
    constexpr engine::Vector2 kBody{700.f, 1220.f};
    // Half the body height less 55: 1220 / 2 - 55 = 555, measured from the body's centre. The
    // close button uses the same height and so lines up with the title.
    constexpr float kHeaderY = kBody.y / 2.f - 55.f;
    const PopupFrame frame = L::BuildFrame(root, *popup, kBody);
    engine::GameObject& body = *frame.MainBG;

    L::AddLocaleText(body, "Header", "Popup_Title_Costume", {0.f, kHeaderY}, {460.f, 70.f}, 40);
    engine::Button* close =
        L::AddButton(body, "CloseButton", "btn_close", {305.f, kHeaderY}, {80.f, 80.f}, *popup, &CostumePopup::Close);
    // The frame's tween is told which object is the close button.
    frame.tween->CloseButton = close->gameObject();

    popup->gradeImage = L::AddImage(body, "Grade", "", {-290.f, 495.f}, {64.f, 64.f});
    popup->titleText = L::AddText(body, "Title", "", {135.f, 495.f}, {380.f, 46.f}, 34);
    popup->descriptionText = L::AddText(body, "Description", "", {135.f, 452.f}, {380.f, 40.f}, 22);
    popup->mascotFigure = Picture(body, "Mascot", "costume_mascot", kMascotPosition, {200.f, 280.f});

    const PanelParts worn = BuildPanel(body, "EquipedPanel");
    popup->equipedPanel = worn.panel;
    popup->equipedEffectText = worn.effect;
    popup->equipedItemIcon = worn.icon;
    popup->equipedItemCountText = worn.amount;
    popup->equipedItemNone = worn.none;
    popup->equipedNormalBG = worn.normalBG;
    popup->equipedBuffBG = worn.buffBG;
    popup->equipedBuffRunning = worn.running;
    popup->equipedBuffIcon = worn.runningIcon;
    popup->equipedBuffTimeText = worn.runningTime;
    popup->equipedCharging = worn.charging;
    popup->equipedChargeTimeText = worn.chargeTime;
    // Placed over the running and charging views, which is why SetEquipedUI shows at most one of
    // the three.
    engine::Button* claim = L::AddButton(*worn.panel, "ClaimButton", "btn_claim", {50.f, -100.f}, {240.f, 70.f},
                                         *popup, &CostumePopup::ClaimItem);
    L::AddLocaleText(*claim->gameObject(), "Label", "Popup_Button_Claim", {0.f, 0.f}, {220.f, 60.f}, 30);
    popup->claimButton = claim->gameObject();

    const PanelParts other = BuildPanel(body, "NonEquipedPanel");
    popup->nonEquipedPanel = other.panel;
    popup->nonEquipedEffectText = other.effect;
    popup->nonEquipedItemIcon = other.icon;
    popup->nonEquipedItemCountText = other.amount;
    popup->nonEquipedItemNone = other.none;
    popup->nonEquipedNormalBG = other.normalBG;
    popup->nonEquipedBuffBG = other.buffBG;
    popup->nonEquipedBuffRunning = other.running;
    popup->nonEquipedBuffIcon = other.runningIcon;
    popup->nonEquipedBuffTimeText = other.runningTime;
    popup->nonEquipedCharging = other.charging;
    popup->nonEquipedChargeTimeText = other.chargeTime;
    engine::GameObject* gaugeGroup = L::Place(*other.panel, "GaugeGroup", {50.f, -30.f}, {260.f, 40.f});
    popup->gaugeGroup = gaugeGroup;
    popup->panelGauge = Gauge(*gaugeGroup, {0.f, 0.f}, {260.f, 36.f});
    popup->panelGaugeText = L::AddText(*gaugeGroup, "Count", "", {0.f, 0.f}, {260.f, 36.f}, 24);
    // Passes the slot of the costume on the page when tapped, not when built. It shares its place
    // with the gauge group, and SetNonEquipedUI never shows both.
    engine::Button* wear = L::AddButton(*other.panel, "WearButton", "btn_costume_wear", {50.f, -30.f}, {240.f, 70.f},
                                        [self] {
                                            if (CostumePopup* live = self.get())
                                                live->ClaimWearCostume(live->nowCostumeId - kFirstCostumeId);
                                        });
    L::AddLocaleText(*wear->gameObject(), "Label", "Popup_Button_Costume_Wear", {0.f, 0.f}, {220.f, 60.f}, 30);
    popup->wearControl = wear->gameObject();

    // The cards: two rows of three.
    for (int i = 0; i < kCards; ++i) {
        const auto s = static_cast<std::size_t>(i);
        const std::string n = std::to_string(i);
        // Column is i % 3 and row is i / 3. Card 4 gives column 1, row 1, so it sits at x = -215 +
        // 215 = 0 and y = -20 - 285 = -305.
        const engine::Vector2 at{-215.f + 215.f * static_cast<float>(i % 3), -20.f - 285.f * static_cast<float>(i / 3)};
        engine::Button* card = L::AddButton(body, "Card" + n, "costume_card_bg", at, {200.f, 270.f}, [self, i] {
            if (CostumePopup* live = self.get()) live->ClickCardUI(i);
        });
        engine::GameObject& c = *card->gameObject();
        popup->cardObj[s] = &c;
        popup->cardGradeBG[s] = L::AddImage(c, "GradeBG", "", {0.f, 10.f}, {190.f, 250.f});
        popup->cardSelect[s] = Picture(c, "Select", "costume_card_select", {0.f, 0.f}, {212.f, 282.f});
        popup->cardCharacter[s] = L::AddImage(c, "Character", "", {0.f, 30.f}, {150.f, 150.f});
        popup->cardGrade[s] = L::AddImage(c, "Grade", "", {-70.f, 110.f}, {50.f, 50.f});
        // Lock, check, worn label, gauge group and wear button are all created active;
        // SortCostumeCardUI hides them before SetCardUI picks those that apply.
        popup->cardLock[s] = Picture(c, "Lock", "costume_card_lock", {0.f, 10.f}, {200.f, 270.f});
        popup->cardCheck[s] = Picture(c, "Check", "icon_check", {70.f, 110.f}, {48.f, 48.f});
        popup->cardWorn[s] = Picture(c, "Worn", "costume_card_worn", {0.f, -95.f}, {170.f, 44.f});
        L::AddLocaleText(*popup->cardWorn[s].get(), "Label", "Popup_Button_Costume_Worn", {0.f, 0.f}, {160.f, 40.f},
                         22);
        engine::GameObject* group = L::Place(c, "GaugeGroup", {0.f, -95.f}, {180.f, 36.f});
        popup->cardGaugeGroup[s] = group;
        popup->cardGauge[s] = Gauge(*group, {0.f, 0.f}, {180.f, 34.f});
        popup->cardGaugeText[s] = L::AddText(*group, "Count", "", {0.f, 0.f}, {180.f, 34.f}, 22);
        // Lies inside the card's own button and wears the costume directly, while a tap elsewhere
        // on the card only selects it.
        engine::Button* wearCard = L::AddButton(c, "WearButton" + n, "btn_costume_wear", {0.f, -95.f}, {170.f, 50.f},
                                                [self, i] {
                                                    if (CostumePopup* live = self.get()) live->ClaimWearCostume(i);
                                                });
        L::AddLocaleText(*wearCard->gameObject(), "Label", "Popup_Button_Costume_Wear", {0.f, 0.f}, {160.f, 44.f},
                         24);
        popup->cardWearButton[s] = wearCard->gameObject();
    }

    engine::Button* gacha = L::AddButton(body, "GoToGachaButton", "btn_costume_gacha", {0.f, -525.f},
                                         {360.f, 90.f}, *popup, &CostumePopup::GoToGacha);
    popup->goToGachaButton = gacha->gameObject();
    // Both labels fill the same spot on the button, and ShowGoToGacha switches on one of them.
    popup->goToGachaA = L::AddLocaleText(*gacha->gameObject(), "LabelA", "Popup_Button_Costume_Gacha", {0.f, 0.f},
                                         {340.f, 70.f}, 30)
                            ->gameObject();
    popup->goToGachaB = L::AddLocaleText(*gacha->gameObject(), "LabelB", "Popup_Button_Costume_Gacha_Free",
                                         {0.f, 0.f}, {340.f, 70.f}, 30)
                            ->gameObject();

    // Overlays the closet only hides; the tutorial's one-card overlay closes with a tap.
    popup->cardTutorialObj = Picture(body, "CardTutorial", "tutorial_dim", {0.f, 0.f}, {700.f, 1180.f});
    engine::Button* oneCard = L::AddButton(body, "OneCardTutorial", "tutorial_dim", {0.f, 0.f}, {700.f, 1180.f},
                                           *popup, &CostumePopup::ClickCloseTutorial);
    L::AddLocaleText(*oneCard->gameObject(), "Label", "Popup_Description_Costume_Tutorial", {0.f, 300.f},
                     {600.f, 120.f}, 30);
    popup->oneCardTutorialObj = oneCard->gameObject();
    for (std::size_t i = 0; i < popup->costumeExplainObj.size(); ++i)
        popup->costumeExplainObj[i] =
            Picture(body, "CostumeExplain" + std::to_string(i), "quest_tuto_bubble", {0.f, 0.f}, {600.f, 300.f});
    popup->getItemObj = Picture(body, "GetItem", "quest_tuto_bubble", {135.f, 270.f}, {380.f, 300.f});
    // Empty points far above and below the page that only mark where a claimed reward's icon flies
    // to.
    popup->trPivotEarnedTop = L::Place(*frame.Switch, "PivotEarnedTop", {0.f, 880.f}, {1.f, 1.f});
    popup->trPivotEarnedBottom = L::Place(*frame.Switch, "PivotEarnedBottom", {0.f, -880.f}, {1.f, 1.f});
    // The overlays start hidden in the template, so a new popup opens without covering the page;
    // TweenComp shows the one-card overlay when the tutorial needs it.
    for (engine::GameObject* hidden : {popup->cardTutorialObj.get(), popup->oneCardTutorialObj.get(),
                                       popup->getItemObj.get()})
        hidden->SetActive(false);
    for (const auto& overlay : popup->costumeExplainObj) SetActive(overlay, false);
}
