// The pre-level popup's start-booster tutorials and the costume effect.
#include <string>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/ui/ImageManager.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/LevelInfoTutorial.h"
#include "lobby/Lobby.h"
#include "lobby/UILevelInfoBooster.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

void ShowObject(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

// Returns 0 while no user is loaded, and the tutorial search then runs with that level.
int LevelReachedNow() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

// Without a locale manager the key itself is shown, so a label is never left blank for that
// reason.
std::string Localized(std::string_view key) {
    const LocaleManager* locale = LocaleManager::Instance();
    return locale ? locale->GetStr(key) : std::string(key);
}

void LocalizedLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
    engine::Text* live = label.get();
    if (!live) return;
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->UpdateFont(live);
    live->text = text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// the tutorial overlay's view

void UILevelInfo::SetArrowAnchor(float x, float y) {
    if (engine::GameObject* arrow = rtArrow.get()) arrow->transform().rectData().anchoredPosition = {x, y};
}

void UILevelInfo::SetTutorialCharacterImage(int index) {
    engine::Image* image = imgCharacter.get();
    // An index outside the list keeps the picture that is already there.
    if (!image || index < 0 || static_cast<std::size_t>(index) >= charImage.size()) return;
    image->sprite = charImage[static_cast<std::size_t>(index)];
    // Comes after the sprite is set, because the size is taken from the new picture.
    image->SetNativeSize();
}

void UILevelInfo::SetCharcterName(const std::string& text) { LocalizedLabel(txtCharacterName, text); }

void UILevelInfo::SetTutorialDesc(const std::string& text) { LocalizedLabel(txtTutorialDesc, text); }

// ---------------------------------------------------------------------------------------------
// tutorials

bool LevelInfoPopup::CheckTutorial() {
    // The flags are cleared before anything can return, so a lesson from an earlier call cannot
    // linger. The result is true only when a row was found and its lesson has been set up.
    isTutoMove3 = isTutoUFO = isTutoTurtle = isTutoPlayButton = false;
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<TutorialInfo_Json>* rows = network ? network->tutorialList() : nullptr;
    const std::optional<TutorialInfo_Json> row =
        rows ? LevelInfoTutorial::FindRow(*rows, LevelReachedNow(), G::NowPlayLevel) : std::nullopt;
    if (!row) return false;
    currentTuto = *row;
    UILevelInfo* view = uiLevelInfo.get();
    if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(1);
    ActiveTutorialObject(true);

    const int item = currentTuto.item_id;
    if (item == 0) {
        // The play button stays above the overlay.
        if (view && view->defaultButtonFrame && view->goTutorial)
            view->defaultButtonFrame->transform().SetParent(&view->goTutorial->transform(), false);
        if (view && view->defaultButtonFrame) view->defaultButtonFrame->transform().SetAsLastSibling();
        isTutoPlayButton = true;
    }
    // Each entry of kBoosters ties an item id to its slot, its tutorial flag and its use flag, so
    // one loop serves all the boosters. An item that matches no entry passes through without
    // effect.
    for (const Booster& booster : kBoosters) {
        if (booster.itemID != item) continue;
        UILevelInfoBooster* slot = ViewOf(booster);
        if (slot) {
            // The free mark takes the place of the remaining count, and the slot is moved to the
            // end of its siblings to be drawn over them.
            slot->SetActiveFree(true);
            slot->SetActiveReaminCount(false);
            if (engine::GameObject* pivot = slot->Pivot()) pivot->transform().SetAsLastSibling();
        }
        // Set even when the slot has no view, so the lesson's state does not depend on what can be
        // drawn.
        this->*(booster.tutorialFlag) = true;
        if (BuffOn(booster.itemID)) {
            // The lesson grants it; the buff does not choose it meanwhile.
            if (slot) {
                slot->SetActiveCheck(false);
                slot->SetBGColor(engine::Color::white());
                slot->SetActiveSelectFX(false);
            }
            *booster.useFlag = false;
            // The turtle has a running effect of its own for the free booster; left alone, it
            // would go on after the slot has been reset to unchosen.
            if (booster.itemID == kTurtleItem) freeTurtleEffect.Stop();
        }
        InitialLaunchFunnelManager::SendAppEvent(LevelInfoTutorial::BoosterFunnelText(item));
    }
    // An item without an arrow position leaves the arrow where it was.
    if (view)
        if (const std::optional<LevelInfoTutorial::Arrow> arrow = LevelInfoTutorial::ArrowOf(item))
            view->SetArrowAnchor(arrow->x, arrow->y);

    if (view) {
        view->SetTutorialDesc(Localized(currentTuto.text_key));
        // There are only two speakers: 0 is the first, and any other index, such as 2, selects the
        // second name and picture 1.
        const bool second = currentTuto.character_index != 0;
        view->SetCharcterName(Localized(second ? "Common_Character_Name_Vaddo" : "Common_Character_Name_Kestrin"));
        view->SetTutorialCharacterImage(second ? 1 : 0);
    }
    // The lesson is shown either way, but the funnel event is sent only when the row belongs to
    // the level about to be played.
    if (G::NowPlayLevel == currentTuto.gid)
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventInitialLaunchFunnel(
                LevelInfoTutorial::StartFunnelText(G::NowPlayLevel, currentTuto.gid),
                FacebookManager::InitialLaunchFunnelParameter::None, 0);
    return true;
}

// Answers from the tutorial list alone: is there a play-button row, with item 0 and location 0,
// for this level? It ignores the level reached and changes no state, so it can be asked at any
// time, unlike CheckTutorial.
bool LevelInfoPopup::InGameTutorialCheck() const {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<TutorialInfo_Json>* rows = network ? network->tutorialList() : nullptr;
    if (!rows) return false;
    for (const TutorialInfo_Json& row : *rows)
        if (row.location == 0 && row.gid == G::NowPlayLevel && row.item_id == 0) return true;
    return false;
}

void LevelInfoPopup::ActiveTutorialObject(bool active) {
    UILevelInfo* view = uiLevelInfo.get();
    if (!view) return;
    view->SetActiveTutorial(active);
    // The count badges turn grey while the overlay is up, and calling this with false puts them
    // back to white.
    const engine::Color badge = active ? UILevelInfoBooster::kTutorialGrey : engine::Color::white();
    for (const engine::Ref<UILevelInfoBooster>& slot :
         {view->uiBoosterMove3, view->uiBoosterUFO, view->uiBoosterTurtle})
        if (UILevelInfoBooster* live = slot.get()) live->SetRemainCountColor(badge);
}

// ---------------------------------------------------------------------------------------------
// the costume effect

void LevelInfoPopup::CheckCostumeEffect() {
    // Everything is reset first, so each early return below leaves the costume section hidden, no
    // costume selected and the claim button ready for a new tap.
    ShowObject(CostumeItemShowObjec, false);
    ShowObject(NoneButtonObject, false);
    isZeroCostumeTimeCheck = false;
    isClickItemClaim = false;
    nowCostumeId = 0;
    NetworkManager* network = NetworkManager::Instance();
    const CostumeInfo* costumes = network ? network->TryToGetCostumeData() : nullptr;
    if (!costumes) return;
    costumeInfo = *costumes;
    const LocalDataManager* local = LocalDataManager::Instance();
    // The worn item counts as 0 when there is no local data. WornEffect weighs it together with
    // the remaining charge time and returns nothing when there is no effect to show.
    const std::optional<LevelInfoTutorial::CostumeEffect> effect = LevelInfoTutorial::WornEffect(
        costumeInfo, network->myChargeRemainTime(), local ? local->GetCostumeWearItem() : 0);
    if (!effect) return;
    ShowObject(CostumeItemShowObjec, true);
    if (ImageManager* images = ImageManager::Instance()) {
        if (engine::Image* costume = CostumeImage.get()) costume->sprite = images->GetIconImage(effect->costumeId);
        if (engine::Image* item = CostumeItemImage.get()) item->sprite = images->GetIconImage(effect->rewardItem);
    }
    nowCostumeId = effect->costumeId;
    // The costume and its item are shown in either case; the claim button appears only if the
    // effect can be claimed now.
    ShowObject(CostumeClaimObject, effect->claimable);
}

void LevelInfoPopup::ClickCostumeClaimButton() {
    // Lets one tap through, so a second tap cannot send another claim while the first is under
    // way. CheckCostumeEffect opens it again.
    if (isClickItemClaim) return;
    isClickItemClaim = true;
    NetworkManager* network = NetworkManager::Instance();
    // Blocks the screen until the server answers; CompleteClaimItem and FailedClaimItem each
    // switch the animation off again.
    if (network) network->ShowLoadingAnimation(true, true);
    const engine::Ref<LevelInfoPopup> self(this);
    if (network)
        network->ClaimCostumeItem(
            nowCostumeId,
            [self](const CostumeReward& reward) {
                if (LevelInfoPopup* live = self.get()) live->CompleteClaimItem(reward);
            },
            [self](int chargeLeft) {
                if (LevelInfoPopup* live = self.get()) live->FailedClaimItem(chargeLeft);
            });
    // Sent for the tap itself, without waiting to learn whether the claim succeeds.
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventCostumeEffect(nowCostumeId);
}

void LevelInfoPopup::CompleteClaimItem(const CostumeReward& reward) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(false, true);
    engine::Debug::Log(engine::Format("[LevelInfoPopup] costume claim: iid {0}, reward_1 {1}, reward_1_num {2}",
                                      reward.iid, reward.reward_1, reward.reward_1_num));
    // Only a reward that was really granted is stored as the worn item. This has to happen before
    // InitPopup below, since the countdown reads the stored item. Otherwise NoneButtonObject is
    // shown.
    if (LevelInfoTutorial::GrantReward(reward)) {
        if (LocalDataManager* local = LocalDataManager::Instance()) local->SetCostumeWearItem(reward.reward_1);
    } else {
        ShowObject(NoneButtonObject, true);
    }
    ShowObject(CostumeClaimObject, false);
    // A new buff shows its free booster and its countdown.
    InitPopup(G::NowPlayLevel);
}

void LevelInfoPopup::FailedClaimItem(int /*code*/) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(false, true);
    Close();
    // The connection notice first, then this popup again.
    D::Add(D::POPUP_LEVELINFO);
    D::Add(D::POPUP_CONNECTION);
}

void LevelInfoPopup::RemainSaleTimeCal(int seconds) {
    if (engine::Text* text = CostumeButtonTimeText.get()) text->text = LevelInfoTutorial::TimeText(seconds);
}

// While charge time is left, each call rewrites the remaining time of the worn effect. Once it
// runs out, the claim button is brought up a single time. For example, a charge of 5 only updates
// the text, the first call at 0 shows the button, and later calls at 0 return early.
void LevelInfoPopup::UpdateCostumeCountdown() {
    const NetworkManager* network = NetworkManager::Instance();
    const int charge = network ? network->myChargeRemainTime() : LevelInfoTutorial::kNoCostumeRecord;
    if (charge > 0) {
        const LocalDataManager* local = LocalDataManager::Instance();
        if (engine::Text* text = CostumeButtonTimeText.get())
            text->text = LevelInfoTutorial::RunningEffectTime(local ? local->GetCostumeWearItem() : 0);
        return;
    }
    if (isZeroCostumeTimeCheck) return;
    // Marks the end of the charge as handled. CheckCostumeEffect clears the mark, and until then
    // the claim button is not shown again from here, even after a claim has hidden it.
    isZeroCostumeTimeCheck = true;
    RemainSaleTimeCal(charge);
    ShowObject(CostumeClaimObject, true);
}
