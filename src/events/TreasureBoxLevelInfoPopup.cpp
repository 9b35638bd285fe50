/*
 * Runs the popup shown before a treasure level: it draws the road's progress, lets the player
 * choose boosters or earn one from a video ad, and starts the level. ShowPopup fills the layout
 * through InitPopup, then animates it in. The choices live in GameGlobalData flags, not in the
 * popup, so the way it closes decides their fate: Close clears them, while CloseAfterAD and the
 * start of a level keep them for what comes next. Each closing path ends in its own callback,
 * which looks after the blocker, the lobby's top bar and the loading popup.
 */
#include "events/TreasureBoxLevelInfoPopup.h"

#include <algorithm>

#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "core/records/TreasureRecords.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "economy/ItemShopPopup.h"
#include "economy/LifeManager.h"
#include "economy/LobbyItemShopPopup.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/LoadingPopup.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/InGameLoadingPopup.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using ADType = GameConstant::ADType;
using ADAct = GameConstant::ADActionType;

constexpr std::string_view kAdScene = "Treasure Level Start Popup";
// How long further presses on the ad button are ignored after an ad was asked for.
constexpr double kShowAdGuardSeconds = 2.0;
const engine::Color kChosen{0.f, 1.f, 0.709f, 1.f};
// The four buttons shrink to make room for the ad button.
constexpr float kADFrameScale = 0.9f;
// Both button layouts and the template share this height, so switching between three and four
// slots moves them only sideways.
constexpr float kButtonsY = -72.f;

void Show(const engine::Ref<engine::GameObject>& object, bool active) { engine::SetActive(object, active); }

// The font is set for the current language before the text is written; without a locale manager
// the label keeps the font it has.
void WriteText(const engine::Ref<engine::Text>& label, const std::string& text) {
    engine::Text* live = label.get();
    if (!live) return;
    if (const LocaleManager* locale = LocaleManager::Existing()) locale->UpdateFont(live);
    live->text = text;
}

void Tint(const engine::Ref<engine::Image>& image, engine::Color color) {
    if (engine::Image* live = image.get()) live->color = color;
}

UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// Without user info the level counts as 0, so a booster whose unlock level is above 0 shows as
// locked.
int LevelReached() {
    const UserInfo_Jons* user = User();
    return user ? user->game_level : 0;
}

void ClickSound() { AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false); }

void Statistics(ADAct action) {
    if (NetworkManager* network = NetworkManager::Instance())
        network->Statistics_WatchingAD(ADType::R_TREASURE_BOOSTER, action, G::NowPlayTreasureLevel);
}

void Track(std::string_view name) { LevelInfoPopup::TrackAdVideo(name, kAdScene); }

// Moves and resizes an object that already exists, unlike PopupLayout::Place, which the template
// uses to create one.
void Place(const engine::Ref<engine::GameObject>& object, engine::Vector2 at, engine::Vector2 size) {
    if (engine::GameObject* live = object.get()) {
        engine::RectData& rect = live->transform().rectData();
        rect.anchoredPosition = at;
        rect.sizeDelta = size;
    }
}

engine::Vector3 WorldOf(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* live = object.get();
    return live ? live->transform().position() : engine::Vector3{};
}

} // namespace

using P = TreasureBoxLevelInfoPopup;

// One row per booster: its item id, its pictures and texts as member pointers, and its two flags
// in GameGlobalData. The order matters: the three click handlers pick rows by index, and
// BuildTemplate pairs row i with its own slot i, so a row moved here must move there too.
const TreasureBoxLevelInfoPopup::Booster TreasureBoxLevelInfoPopup::kBoosters[3] = {
    {kMove3Item, &P::MoveObject, &P::MoveObjectPlus, &P::MoveCheck, &P::SelectFX1, &P::itemUnLock1,
     &P::moveBackGroundImage, &P::MoveText, &G::use3Moves, &G::is_use_move_item},
    {kUFOItem, &P::UFOObject, &P::UFOObjectPlus, &P::UfoCheck, &P::SelectFX2, &P::itemUnLock2, &P::ufoBackGroundImage,
     &P::UfoText, &G::useUFO, &G::is_use_ufo_item},
    {kTurtleItem, &P::TurtleObject, &P::TurtleObjectPlus, &P::TurtleCheck, &P::SelectFX3, &P::itemUnLock3,
     &P::turtleBackGroundImage, &P::TurtleText, &G::useTurtles, &G::is_use_turtle_item},
};

// ---------------------------------------------------------------------------------------------
// rules

int TreasureBoxLevelInfoPopup::EarnedBoosterID(int level) {
    // Looked up with find, since the index operator would add an empty entry for each level asked
    // about. 0 stands for no earned booster.
    const auto found = G::dicFailedBoosterID_Treasure.find(level);
    return found == G::dicFailedBoosterID_Treasure.end() ? 0 : found->second;
}

// The rule itself is shared with LevelInfoPopup; this only feeds it the treasure road's own fail
// record and ad allowance. Without game data the allowance is 0.
bool TreasureBoxLevelInfoPopup::IsAdBoosterOffered(int level, int unlockFrom) {
    const UserGameDataContainer* data = GameDataManager::GameData();
    return LevelInfoPopup::AdBoosterAllowed({.unlockLevel = unlockFrom,
                                             .lastFailedLevel = G::lastFailedLevel_Treasure,
                                             .lastFailedCount = G::lastFailedCount_Treasure,
                                             .allowance = data ? data->ad_game_fail_tbox_available_cnt : 0},
                                            level);
}

// The default applies both when the ad list has not arrived and when it has no row for the
// treasure booster.
int TreasureBoxLevelInfoPopup::UnlockLevelFromAdList() {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<ADList_Json>* ads = network ? network->adList() : nullptr;
    if (!ads) return kDefaultUnlockLevel;
    const auto row = std::find_if(ads->begin(), ads->end(), [](const ADList_Json& r) {
        return r.ad_type == static_cast<int>(ADType::R_TREASURE_BOOSTER);
    });
    return row == ads->end() ? kDefaultUnlockLevel : row->unlock_level;
}

// The pointer leads into the network manager's own list, so use it at once and do not keep it past
// a change of that list. Null means that the list or the level's row is absent.
const tBoxGameInfo_Json* TreasureBoxLevelInfoPopup::FindLevelRecord(int level) {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<tBoxGameInfo_Json>* levels = network ? network->tBoxlevelInfoList() : nullptr;
    if (!levels) return nullptr;
    const auto row = std::find_if(levels->begin(), levels->end(),
                                  [level](const tBoxGameInfo_Json& r) { return r.gid == level; });
    return row == levels->end() ? nullptr : &*row;
}

// While a buff runs, the booster is free: PressBooster ignores its button and UpdateFreeBuffs
// shows the time left. An id other than these three has no buff here.
bool TreasureBoxLevelInfoPopup::BuffOn(int itemID) {
    const LifeManager* life = LifeManager::Instance();
    if (!life) return false;
    switch (itemID) {
    case kMove3Item: return life->isRocketBuff == 1;
    case kUFOItem: return life->isUFOBuff == 1;
    case kTurtleItem: return life->isTurtleBuff == 1;
    default: return false;
    }
}

// The first row with the id decides; rows are not summed. No user or no row counts as 0, which
// sends a press to the shop.
int TreasureBoxLevelInfoPopup::OwnedCount(int itemID) {
    const UserInfo_Jons* user = User();
    if (!user) return 0;
    for (const MyItem_Json& row : user->myItemList)
        if (row.iid == itemID) return row.item_cnt;
    return 0;
}

bool TreasureBoxLevelInfoPopup::InLobby() const { return G::CURRENT_SCENE == G::LOBBY_SCENE; }

// Read when the popup awakes and kept in unlockLevel; InitPopup uses the kept value and does not
// search the list again.
void TreasureBoxLevelInfoPopup::OnPopupAwake() { unlockLevel = UnlockLevelFromAdList(); }

// ---------------------------------------------------------------------------------------------
// opening

void TreasureBoxLevelInfoPopup::ShowPopup() {
    if (isTween) return;
    // Kept for UpdateFreeBuffs, which redraws the popup with this level when a buff runs out.
    nowLevel = G::NowPlayTreasureLevel;
    const bool lobby = InLobby();
    // In the lobby the top bar's depth goes to 0 while the popup is up; the closing callbacks set
    // it back to 1.
    if (lobby) {
        ShowBlocker(PopupBlocker::Lobby);
        if (Lobby* live = Lobby::Existing()) live->SetTopUIDepth(0);
    }
    // With level 0 no treasure level is selected, and the layout is left as it was.
    if (G::NowPlayTreasureLevel != 0) InitPopup(G::NowPlayTreasureLevel);
    BeginShow(D::POPUP_TREASURELEVELINFO, lobby ? PopupBlocker::Lobby : PopupBlocker::Scene, &P::TweenComp);
}

// Clearing isTween is what makes the buttons respond. The landing points are taken only now
// because they are world positions, and the icons stand at their final place once the opening
// animation is over.
void TreasureBoxLevelInfoPopup::TweenComp() {
    isTween = false;
    SetItemShopLandingPoints();
}

// Tells the item shop of the current scene where the three booster icons are on screen. In a scene
// that is neither the lobby nor the play scene there is no shop to tell.
void TreasureBoxLevelInfoPopup::SetItemShopLandingPoints() const {
    ItemShopParts* shop = nullptr;
    if (InLobby())
        shop = LobbyItemShopPopup::Instance();
    else if (G::CURRENT_SCENE == G::INGAME_SCENE)
        shop = ItemShopPopup::Instance();
    if (!shop) return;
    shop->move3Pos = WorldOf(move3Pos);
    shop->ufoPos = WorldOf(ufoPos);
    shop->turtlePos = WorldOf(turtlePos);
}

// For level 3, balls 1 and 2 (i = 0, 1) are cleared with a check, ball 3 (i = 2) is cleared
// without one, and balls 4 and 5 are not cleared. It can run again while the popup is open, so
// each picture is hidden first and then set anew.
void TreasureBoxLevelInfoPopup::InitPopup(int level) {
    const int earned = EarnedBoosterID(G::NowPlayTreasureLevel);
    for (int i = 0; i < kBalls; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Show(ClearBallObject[k], false);
        Show(NoneClearBallObject[k], false);
        Show(ClearCheckObject[k], false);
        if (i <= level - 2) {
            Show(ClearBallObject[k], true);
            Show(ClearCheckObject[k], true);
        } else if (i == level - 1) {
            Show(ClearBallObject[k], true);
        } else {
            Show(NoneClearBallObject[k], true);
        }
    }
    // An earned booster brings the ad slot by itself: RewardVideoResult may reset the fail count
    // that feeds the offer rule, and the booster must still show when the popup returns.
    if (earned != 0 || IsAdBoosterOffered(level, unlockLevel))
        SetADButtonFrame();
    else
        SetNoADButtonFrame();
    for (const engine::Ref<engine::GameObject>& goal : Collect) Show(goal, false);
    if (const LocaleManager* locale = LocaleManager::Instance())
        WriteText(levelText, engine::Format(locale->GetStr(strID_LevelID), level));
    RefreshBoosterCounts();
}

// The counts, plus marks, locks and check marks follow the player's items and the choice at
// each opening, so a booster bought in the shop or chosen before a step aside shows as it is.
void TreasureBoxLevelInfoPopup::RefreshBoosterCounts() {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<ItemList_Json>* catalogue = network ? network->itemList() : nullptr;
    const int reached = LevelReached();
    for (const Booster& b : kBoosters) {
        const int owned = OwnedCount(b.itemID);
        // Locked means the catalogue has the item with an unlock level above the player's: with an
        // unlock level of 10, a player at 9 is locked out and one at 10 is not. Without a
        // catalogue nothing is locked.
        bool locked = false;
        if (catalogue)
            for (const ItemList_Json& row : *catalogue)
                if (row.iid == b.itemID && reached < row.unlock_level) locked = true;
        // A choice the player can no longer pay for is dropped, or the start would spend a booster
        // that is not there.
        if (*b.useFlag && (owned <= 0 || locked)) *b.useFlag = false;
        // Read after the check above, so a choice just dropped is also drawn as not chosen.
        const bool chosen = *b.useFlag;
        Show(this->*(b.lock), locked);
        Show(this->*(b.check), chosen);
        Show(this->*(b.selectFX), chosen);
        // Of check mark, count badge and plus mark just one shows: the check when chosen, the
        // badge when some are owned, the plus when none are.
        Show(this->*(b.plain), !chosen && owned > 0);
        Show(this->*(b.plus), !chosen && owned <= 0);
        Tint(this->*(b.background), chosen ? kChosen : engine::Color::white());
        WriteText(this->*(b.count), std::to_string(std::max(owned, 0)));
    }
}

// Draws the four-slot layout in one of two states: a booster already won for this level, or the
// offer to watch an ad for one.
void TreasureBoxLevelInfoPopup::SetADButtonFrame() {
    Show(trADButton, true);
    const int earned = EarnedBoosterID(G::NowPlayTreasureLevel);
    // An earned id of 4 is treated like no booster, so the ad is offered again.
    if (earned != 0 && earned != 4) {
        Show(goADButton_bottom, false);
        // The booster is already won, so the slot is only a display: the button is disabled and
        // the watch part is hidden.
        if (engine::Button* button = adButton.get()) button->interactable = false;
        Show(SelectFX0, true);
        Show(adCheck, true);
        Tint(boosterBG, kChosen);
        if (engine::Image* icon = boosterIcon.get()) icon->sprite = LevelInfoPopup::AdRewardSprite(earned);
        // Close switches the ad booster flags off, so each opening has to switch the earned one on
        // again.
        LevelInfoPopup::SetAdBoosterFlag(earned);
    } else {
        Statistics(ADAct::IMPRESSION);
        Show(goADButton_bottom, true);
        if (engine::Button* button = adButton.get()) button->interactable = true;
        if (engine::GameObject* watch = goADButton_bottom.get()) {
            // InitPopup can run again before the last bounce has ended; without the kill two
            // tweens would scale the same button.
            adButtonBounce_.Kill();
            // Starts almost at nothing, so the button stays out of sight for the 0.5 second delay
            // and then bounces to full size in 0.3 seconds.
            watch->transform().localScale = {0.001f, 0.001f, 0.001f};
            adButtonBounce_ =
                engine::tween::DOScale(watch->transform(), 1.f, 0.3f).SetDelay(0.5f).SetEase(engine::Ease::OutBounce);
        }
        Show(SelectFX0, false);
        Show(adCheck, false);
        Tint(boosterBG, engine::Color::white());
        if (engine::Image* icon = boosterIcon.get()) icon->sprite = LevelInfoPopup::AdRewardBoxSprite();
    }
    // Four slots stand about 132 apart at nine tenths of their size; the three slots without an ad
    // stand about 167 apart at full size.
    const engine::Vector2 size{kADFrameScale * defaultButtonSize_x, kADFrameScale * defaultButtonSize_y};
    Place(trADButton, {-206.f, kButtonsY}, size);
    Place(trMoveButton, {-74.f, kButtonsY}, size);
    Place(trUFOButton, {58.f, kButtonsY}, size);
    Place(trTuttleButton, {192.f, kButtonsY}, size);
}

// Size and position are both written back, because an earlier opening may have left the three
// slots small and shifted for the ad button.
void TreasureBoxLevelInfoPopup::SetNoADButtonFrame() {
    Show(trADButton, false);
    const engine::Vector2 size{defaultButtonSize_x, defaultButtonSize_y};
    Place(trMoveButton, {-170.f, kButtonsY}, size);
    Place(trUFOButton, {-2.9f, kButtonsY}, size);
    Place(trTuttleButton, {163.f, kButtonsY}, size);
}

// ---------------------------------------------------------------------------------------------
// boosters

void TreasureBoxLevelInfoPopup::ClickMoveItemButton() { PressBooster(kBoosters[0]); }
void TreasureBoxLevelInfoPopup::ClickUFOItemButton() { PressBooster(kBoosters[1]); }
void TreasureBoxLevelInfoPopup::ClickTurtleItemButton() { PressBooster(kBoosters[2]); }

// A press does one of three things: it goes to the shop when the player owns none, it chooses the
// booster, or it takes the choice back. Choosing spends nothing yet; the item count stays as it is
// until the level loads.
void TreasureBoxLevelInfoPopup::PressBooster(const Booster& b) {
    // The lock picture's active state is the lock itself, so what RefreshBoosterCounts shows also
    // decides whether the press counts.
    if (isTween || engine::ActiveSelf(this->*(b.lock)) || BuffOn(b.itemID)) return;
    ClickSound();
    const int owned = OwnedCount(b.itemID);
    if (owned <= 0) {
        // Both popups are queued before Close, so that TweenCompClose finds the queue filled and
        // neither lifts the blocker nor opens the loading popup. The shop is told the item first,
        // so that it can open on the booster that was pressed.
        D::Add(D::POPUP_TREASURELEVELINFO);
        if (InLobby()) {
            if (LobbyItemShopPopup* shop = LobbyItemShopPopup::Instance()) shop->CurrentItem = b.itemID;
            D::Add(D::POPUP_LOBBYITEMSHOP);
        } else {
            if (ItemShopPopup* shop = ItemShopPopup::Instance()) shop->CurrentItem = b.itemID;
            D::Add(D::POPUP_INGAMEITEMSHOP);
        }
        // Close also drops the other boosters chosen so far; the trip to the shop does not keep
        // them.
        Close();
        return;
    }
    // Choosing sets only the choice flag. The badge and the plus mark give way to the check mark,
    // which sits in the same corner.
    if (!*b.useFlag) {
        Show(this->*(b.check), true);
        Show(this->*(b.plain), false);
        Show(this->*(b.plus), false);
        Tint(this->*(b.background), kChosen);
        Show(this->*(b.selectFX), true);
        *b.useFlag = true;
        return;
    }
    // Taking the choice back clears both flags. At least one is owned at this point, so the count
    // badge returns and the plus mark stays hidden.
    Show(this->*(b.check), false);
    Show(this->*(b.plain), true);
    Show(this->*(b.plus), false);
    Tint(this->*(b.background), engine::Color::white());
    Show(this->*(b.selectFX), false);
    *b.useFlag = false;
    *b.itemUseFlag = false;
    if (b.itemID == kTurtleItem) WriteText(TurtleText, std::to_string(owned));
}

// ---------------------------------------------------------------------------------------------
// play

void TreasureBoxLevelInfoPopup::LevelStartButton() {
    if (isTween) return;
    const int level = G::NowPlayTreasureLevel;
    if (!FindLevelRecord(level)) {
        // Without its record the level has no board: nothing is spent on it.
        engine::Debug::LogError(
            engine::Format("[TreasureBoxLevelInfoPopup] treasure level {0} has no level record; it is not started",
                           level));
        return;
    }
    ClickSound();
    const LifeManager* life = LifeManager::Instance();
    // Running free lives allow a start with a life count of 0. Without a LifeManager the player is
    // treated as out of lives.
    if (life && (life->life > 0 || life->isFreeLife == 1)) {
        // Goes past Close on purpose: Close would clear the chosen boosters before the loading
        // popup could spend them.
        BeginClose(&P::TweenCompCloseToPlay);
        return;
    }
    // Out of lives, the popup closes and queues itself with the no-life offer, so the player can
    // come back to this level. The booster choices are cleared by Close on the way.
    const bool lobby = InLobby();
    Close();
    D::Add(D::POPUP_TREASURELEVELINFO);
    LevelInfoPopup::QueueNoLifeOffer(lobby);
}

// Does the actual start, once the closing animation is over. The life is taken here and not at the
// press, and the level kind is set before a loading popup opens, so the loading finds the run
// marked as a treasure level and not a league one.
void TreasureBoxLevelInfoPopup::TweenCompCloseToPlay() {
    FinishClose();
    const bool lobby = InLobby();
    const int level = G::NowPlayTreasureLevel;
    if (LifeManager* life = LifeManager::Instance()) life->RemoveOneLife();
    G::isTreauseLevel = true;
    G::isChampLeagueLevel = false;
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetTreasureLevelPlayCount(level);
    // The loading popups spend the chosen boosters; the start event reports the choice as made.
    const bool move3 = G::use3Moves;
    // Copied before the loading popup opens, since the flags may no longer hold the choice when
    // the event is sent below.
    const bool ufo = G::useUFO;
    const bool turtle = G::useTurtles;
    if (lobby) {
        if (Lobby* live = Lobby::Existing()) live->SetTopUIDepth(1);
        // The lobby's blocker is switched off whatever the queue holds, as the lobby is being
        // left; the play scene's blocker stays while another popup waits.
        if (engine::GameObject* blocker = PopupSceneRegistry::PopupBlocker(G::LOBBY_SCENE)) blocker->SetActive(false);
        if (LoadingPopup* loading = LoadingPopup::Instance()) loading->ShowPopup(true, false, false);
    } else {
        HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
        if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance()) loading->ShowPopup(true, true, false);
    }
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventTreasureLevelStart(level, !lobby, move3, ufo, turtle);
}

// ---------------------------------------------------------------------------------------------
// the ways out

void TreasureBoxLevelInfoPopup::Close() {
    // The guard comes before the flags are cleared. A second Close, or one during the animation
    // that leads into the level, must not wipe the boosters chosen for that start.
    if (isTween || !IsOpen()) return;
    G::use3Moves = G::useUFO = G::useTurtles = false;
    // The earned ad booster belongs to this treasure level: each opening for it applies it
    // again, and a level started from elsewhere must not find it switched on.
    G::useBoomerang = G::useRocket = G::useTNT = false;
    BeginClose(&P::TweenCompClose);
}

// The end of a plain close. If another popup is queued, the blocker and the top bar stay as they
// are for it.
void TreasureBoxLevelInfoPopup::TweenCompClose() {
    FinishClose();
    if (!D::IsEmpty()) return;
    if (InLobby()) {
        HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
        if (Lobby* live = Lobby::Existing()) live->SetTopUIDepth(1);
        return;
    }
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    // With nothing queued in the play scene there is no level to go on with, so the loading popup
    // takes over, its first argument false where a level start passes true.
    if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance()) loading->ShowPopup(false, true, false);
}

// The close that keeps the choices: unlike Close it leaves the booster flags alone, so a booster
// just earned and those already chosen are still set when the popup returns.
void TreasureBoxLevelInfoPopup::CloseAfterAD() {
    if (isTween || !IsOpen()) return;
    engine::Debug::Log("CloseAfterAD");
    BeginClose(&P::TweenCompCloseAfterAD);
}

// Unlike TweenCompClose, this does not open the loading popup when the queue is empty in the play
// scene; it only lifts the blocker.
void TreasureBoxLevelInfoPopup::TweenCompCloseAfterAD() {
    engine::Debug::Log("TweenCompCloseAfterAD");
    FinishClose();
    if (!D::IsEmpty()) return;
    if (InLobby()) {
        if (Lobby* live = Lobby::Existing()) live->SetTopUIDepth(1);
        HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    } else {
        HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    }
}

// Queues this popup and the given one, then closes with the choices kept. The entries go in before
// the close, so that its callback sees a filled queue and leaves the blocker up.
void TreasureBoxLevelInfoPopup::StepAsideFor(int popupID) {
    D::Add(D::POPUP_TREASURELEVELINFO);
    D::Add(popupID);
    CloseAfterAD();
}

// ---------------------------------------------------------------------------------------------
// the ad booster

void TreasureBoxLevelInfoPopup::OnShowAdButtonClick() {
    // Both the slot and the watch part below it call this. isShowAd makes a quick double press ask
    // for one ad only.
    if (isTween || isShowAd) return;
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    // A player with no ads left is told so in a popup, while an ad that has not loaded yet just
    // leaves the press without effect.
    if (ads->IsAdBlocked()) {
        StepAsideFor(D::POPUP_AD_EXHAUSTED);
        return;
    }
    if (!ads->IsAdLoaded()) return;
    Track("hv_ad_rv_initiated");
    // An older subscription is dropped first, or one result would be handled twice. The new one is
    // in place before ShowAd, so a result that comes at once is not missed.
    adResult_.Dispose();
    adResult_ = ads->Subscribe<bool>(&AdManager::OnAdResult, this, [this](bool success) { RewardVideoResult(success); });
    Statistics(ADAct::START);
    isShowAd = true;
    ads->ShowAd();
    showAdGuard_.Stop();
    showAdGuard_ = StartCoroutine(ShowAdGuard());
}

// The lock ends by time and not by the ad's result, so an ad that never reports back cannot leave
// the button dead.
engine::Routine TreasureBoxLevelInfoPopup::ShowAdGuard() {
    co_await engine::WaitForSeconds(kShowAdGuardSeconds);
    isShowAd = false;
}

// Handles one result per ad shown, as the subscription ends at once. On success it picks a
// booster, records it for the level, switches it on, reports it to the server and makes way for
// the reward popup.
void TreasureBoxLevelInfoPopup::RewardVideoResult(bool success) {
    adResult_.Dispose();
    // No reward and no fail count change: the popup stays open and the player can try again.
    if (!success) {
        isTween = false;
        Statistics(ADAct::FAILED);
        return;
    }
    Track("hv_ad_rv_completed");
    int rid = G::adRewardTableForContinueFail.GetRandomBooster();
    if (rid == -1) rid = 1; // an empty table grants the boomerang
    // Earning the booster uses up the run of failures, unless the unlimited setting keeps it.
    if (!G::ad_failBoost_unlimit) G::lastFailedCount_Treasure = 0;
    if (AdRewardPopup* reward = AdRewardPopup::Instance()) reward->reward = rid;
    // Stored under the treasure level, so that SetADButtonFrame shows and applies the same booster
    // each time the popup opens for it.
    G::dicFailedBoosterID_Treasure[G::NowPlayTreasureLevel] = rid;
    LevelInfoPopup::SetAdBoosterFlag(rid);
    if (NetworkManager* network = NetworkManager::Instance()) {
        // The reply may arrive after the popup is gone; the reference then yields null and the
        // failure is dropped. The booster itself is granted without waiting for the server.
        const engine::Ref<TreasureBoxLevelInfoPopup> self(this);
        network->WatchingAdForBooster_Treasure(rid, nullptr, [self] {
            if (TreasureBoxLevelInfoPopup* live = self.get()) live->StepAsideFor(D::POPUP_CONNECTION);
        });
    }
    // StepAsideFor closes without clearing flags, which keeps the booster flag set just above; a
    // plain Close would switch it off.
    StepAsideFor(D::POPUP_AD_REWARD);
}

// ---------------------------------------------------------------------------------------------
// every frame

void TreasureBoxLevelInfoPopup::Update() {
    // The popup object exists while hidden too, so the work is skipped unless its visible part is
    // on.
    if (!engine::ActiveSelf(Switch)) return;
    UpdateFreeBuffs();
}

void TreasureBoxLevelInfoPopup::UpdateFreeBuffs() {
    LifeManager* life = LifeManager::Instance();
    if (!life) return;
    // Ties a booster to its free label and to the LifeManager method that gives the time text, so
    // one loop serves all three.
    struct Buff {
        int itemID;
        engine::Ref<engine::GameObject> TreasureBoxLevelInfoPopup::*object;
        engine::Ref<engine::Text> TreasureBoxLevelInfoPopup::*text;
        std::string (LifeManager::*time)();
    };
    static constexpr Buff kBuffs[3] = {
        {kTurtleItem, &P::FreeItem3Object, &P::FreeTurtleText, &LifeManager::RefreshTurtleTime},
        {kUFOItem, &P::FreeItem2Object, &P::FreeUFOText, &LifeManager::RefreshUFOTime},
        {kMove3Item, &P::FreeItem1Object, &P::FreeRocketText, &LifeManager::RefreshRocketTime},
    };
    for (const Buff& buff : kBuffs) {
        const engine::Ref<engine::GameObject>& object = this->*(buff.object);
        if (BuffOn(buff.itemID)) {
            Show(object, true);
            // Written each frame while the buff runs, which keeps the countdown moving.
            WriteText(this->*(buff.text), (life->*(buff.time))());
        } else if (engine::ActiveSelf(object)) {
            // The label still being on with the buff off marks the moment the buff ended. Hiding
            // it makes this branch run once; otherwise the popup would be redrawn every frame.
            Show(object, false);
            InitPopup(nowLevel);
        }
    }
}

engine::Routine TreasureBoxLevelInfoPopup::FreeTurtleHighlight() {
    co_await engine::WaitForSeconds(1.0);
    Show(FreeTurtleFX, true);
    Show(IconTuttle, false);
    co_await engine::WaitForSeconds(0.6);
    Show(IconTuttle, true);
    co_await engine::WaitForSeconds(1.0);
    Show(FreeTurtleFX, false);
}

// ---------------------------------------------------------------------------------------------
// the template

namespace {

// Makes a child object with an image and returns the object, since most parts are only shown and
// hidden; whoever needs the image itself asks the object for it.
engine::GameObject* Picture(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 at,
                            engine::Vector2 size) {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), at, size);
    object->AddComponent<engine::Image>()->sprite = std::move(sprite);
    return object;
}

} // namespace

// Builds the popup's objects and fills the references the methods above work on. The component is
// added first, because the buttons bind to it and the member pointers of kBoosters and SlotSpec
// are applied to it.
void TreasureBoxLevelInfoPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<TreasureBoxLevelInfoPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {720.f, 900.f}, "treasure_popup_bg");
    engine::GameObject& body = *frame.MainBG;

    engine::GameObject* header = Picture(body, "Header", "treasure_levelinfo_header", {0.f, 395.f}, {560.f, 110.f});
    popup->levelText = PopupLayout::AddText(*header, "Title", "", {0.f, 0.f}, {520.f, 90.f}, 46);

    // The five balls, the level about to be played the last open one.
    engine::GameObject* balls = PopupLayout::Place(body, "Balls", {0.f, 220.f}, {640.f, 150.f});
    // Centres run from -240 to 240 in steps of 120; with balls 110 wide the row spans -295 to 295
    // inside the 640 frame.
    for (int i = 0; i < kBalls; ++i) {
        const auto k = static_cast<std::size_t>(i);
        engine::GameObject* ball =
            PopupLayout::Place(*balls, "Ball_" + std::to_string(i + 1), {-240.f + 120.f * i, 0.f}, {110.f, 110.f});
        popup->ClearBallObject[k] = Picture(*ball, "Clear", "treasure_ball_open", {0.f, 0.f}, {100.f, 100.f});
        popup->NoneClearBallObject[k] = Picture(*ball, "NoneClear", "treasure_ball_locked", {0.f, 0.f}, {100.f, 100.f});
        PopupLayout::AddText(*ball, "Number", std::to_string(i + 1), {0.f, 0.f}, {90.f, 60.f}, 40);
        popup->ClearCheckObject[k] = Picture(*ball, "Check", "treasure_ball_check", {30.f, -30.f}, {50.f, 50.f});
    }
    popup->GoalText = PopupLayout::AddLocaleText(body, "GoalText", "Popup_Description_Treasure_Level_Goal",
                                                 {0.f, 100.f}, {620.f, 80.f}, 28);
    // The goal views of the pre-level layout, never shown on the treasure road.
    engine::GameObject* goals = PopupLayout::Place(body, "Goals", {0.f, 100.f}, {620.f, 120.f});
    for (std::size_t i = 0; i < popup->Collect.size(); ++i) {
        popup->Collect[i] = PopupLayout::Place(*goals, "Collect_" + std::to_string(i + 1),
                                               {-225.f + 150.f * static_cast<float>(i), 0.f}, {120.f, 120.f});
        popup->Collect[i]->SetActive(false);
    }

    engine::GameObject* boosters = PopupLayout::Place(body, "Boosters", {0.f, -30.f}, {660.f, 260.f});
    PopupLayout::AddLocaleText(*boosters, "BoosterLabel", "Popup_Title_Start_Boosters", {0.f, 70.f}, {560.f, 40.f}, 28);
    // The same default size that SetNoADButtonFrame restores, so the template starts out in the
    // three-slot layout.
    const engine::Vector2 size{popup->defaultButtonSize_x, popup->defaultButtonSize_y};

    // The ad button: the booster picture over its background, the watch part below it.
    engine::GameObject* ad = PopupLayout::Place(*boosters, "ADButton", {-206.f, kButtonsY}, size);
    popup->trADButton = ad;
    // The background image sits on the slot object itself, the one that SetADButtonFrame moves and
    // resizes.
    popup->boosterBG = ad->AddComponent<engine::Image>();
    popup->boosterBG->sprite = "booster_slot_bg";
    popup->adButton = PopupLayout::AddButton(*ad, "ADBoosterButton", "", {0.f, 0.f}, size, *popup,
                                             &P::OnShowAdButtonClick);
    popup->boosterIcon = Picture(*ad, "BoosterIcon", "ad_reward_box", {0.f, 8.f}, {90.f, 90.f})
                             ->GetComponent<engine::Image>();
    popup->SelectFX0 = Picture(*ad, "SelectFX0", "booster_select_fx", {0.f, 0.f}, {140.f, 140.f});
    popup->adCheck = Picture(*ad, "ADCheck", "booster_check", {40.f, -40.f}, {48.f, 48.f});
    // A second way to the same handler. SetADButtonFrame therefore has to close both once a
    // booster is won: it disables the slot's button and hides this one.
    engine::Button* watch = PopupLayout::AddButton(*ad, "ADButtonBottom", "btn_watch_ad", {0.f, -62.f}, {120.f, 44.f},
                                                   *popup, &P::OnShowAdButtonClick);
    PopupLayout::AddLocaleText(*watch->gameObject(), "Label", "Popup_Button_Watch", {0.f, 0.f}, {110.f, 40.f}, 22);
    popup->goADButton_bottom = watch->gameObject();
    popup->SelectFX0->SetActive(false);
    popup->adCheck->SetActive(false);
    // Off until InitPopup finds an earned booster or an offer to show.
    ad->SetActive(false);

    // Holds what kBoosters does not: the place, the icon, the landing point, the free label and
    // the click handler of each slot.
    struct SlotSpec {
        const char* name;
        const char* icon;
        float x;
        engine::Ref<engine::GameObject> P::*rect;
        engine::Ref<engine::GameObject> P::*iconObject;
        engine::Ref<engine::GameObject> P::*landing;
        engine::Ref<engine::GameObject> P::*freeObject;
        engine::Ref<engine::GameObject> P::*freeImage;
        engine::Ref<engine::Text> P::*freeText;
        void (P::*press)();
    };
    // The x values match those of SetNoADButtonFrame; change them in both places.
    const SlotSpec slots[3] = {
        {"MoveButton", "EarnItem_3", -170.f, &P::trMoveButton, &P::IconMove, &P::move3Pos, &P::FreeItem1Object,
         &P::FreeRocketObj, &P::FreeRocketText, &P::ClickMoveItemButton},
        {"UFOButton", "EarnItem_4", -2.9f, &P::trUFOButton, &P::IconUFO, &P::ufoPos, &P::FreeItem2Object,
         &P::FreeUFOObj, &P::FreeUFOText, &P::ClickUFOItemButton},
        {"TurtleButton", "EarnItem_5", 163.f, &P::trTuttleButton, &P::IconTuttle, &P::turtlePos, &P::FreeItem3Object,
         &P::FreeTurtleObj, &P::FreeTurtleText, &P::ClickTurtleItemButton},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const SlotSpec& spec = slots[i];
        const Booster& b = kBoosters[i];
        engine::GameObject* slot = PopupLayout::Place(*boosters, spec.name, {spec.x, kButtonsY}, size);
        popup->*(spec.rect) = slot;
        popup->*(b.background) = slot->AddComponent<engine::Image>();
        (popup->*(b.background))->sprite = "booster_slot_bg";
        PopupLayout::AddButton(*slot, "Button", "", {0.f, 0.f}, size, *popup, spec.press);
        popup->*(b.selectFX) = Picture(*slot, "SelectFX", "booster_select_fx", {0.f, 0.f}, {140.f, 140.f});
        popup->*(spec.iconObject) = Picture(*slot, "Icon", spec.icon, {0.f, 8.f}, {90.f, 90.f});
        // An empty object at the icon's position; its world position is what
        // SetItemShopLandingPoints passes to the shop.
        popup->*(spec.landing) = PopupLayout::Place(*slot, "LandingPos", {0.f, 8.f}, {10.f, 10.f});
        engine::GameObject* badge = Picture(*slot, "Count", "badge", {40.f, -40.f}, {48.f, 48.f});
        popup->*(b.plain) = badge;
        // The number is a child of the badge, so hiding the badge hides the count with it.
        popup->*(b.count) = PopupLayout::AddText(*badge, "Text", "0", {0.f, 0.f}, {44.f, 40.f}, 26);
        popup->*(b.plus) = Picture(*slot, "Plus", "btn_add", {40.f, -40.f}, {48.f, 48.f});
        popup->*(b.check) = Picture(*slot, "Check", "booster_check", {40.f, -40.f}, {48.f, 48.f});
        // As large as the slot, so it covers the whole button while the booster is locked.
        popup->*(b.lock) = Picture(*slot, "Lock", "item_lock", {0.f, 0.f}, size);
        engine::GameObject* free = Picture(*slot, "FreeBuff", "booster_buff_time", {0.f, 86.f}, {130.f, 36.f});
        popup->*(spec.freeObject) = free;
        popup->*(spec.freeImage) = Picture(*free, "Free", "badge_free", {-50.f, 0.f}, {30.f, 30.f});
        popup->*(spec.freeText) = PopupLayout::AddText(*free, "Time", "", {10.f, 0.f}, {100.f, 32.f}, 22);
        // These start hidden and are switched on by RefreshBoosterCounts, PressBooster or
        // UpdateFreeBuffs. The count badge stays visible with its 0 until the first refresh.
        for (engine::Ref<engine::GameObject> P::*hidden : {b.selectFX, b.plus, b.check, b.lock, spec.freeObject})
            (popup->*hidden)->SetActive(false);
    }
    // Placed after the loop, because the turtle slot it hangs on is created there.
    popup->FreeTurtleFX = Picture(*popup->trTuttleButton, "FreeTurtleFX", "booster_free_fx", {0.f, 8.f}, {120.f, 120.f});
    popup->FreeTurtleFX->SetActive(false);

    engine::GameObject* playFrame = PopupLayout::Place(body, "PlayFrame", {0.f, -300.f}, {660.f, 140.f});
    engine::Button* play = PopupLayout::AddButton(*playFrame, "PlayButton", "btn_play", {0.f, 0.f}, {320.f, 110.f},
                                                  *popup, &P::LevelStartButton);
    PopupLayout::AddLocaleText(*play->gameObject(), "Label", "Popup_Button_Play", {0.f, 0.f}, {300.f, 90.f}, 40);
    frame.tween->Button1 = playFrame;
    // The close button runs Close, so leaving this way drops the chosen boosters.
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {320.f, 410.f}, {80.f, 80.f},
                                                      *popup, &P::Close)
                                   ->gameObject();
}
