/*
 * Runs the pre-level popup in the lobby and in the play scene: it fills the title, goals and start
 * boosters, takes the player's choices, and starts the level or steps aside for a shop. ShowPopup
 * resets the view, InitPopup fills it, and TweenComp finishes what needs the popup at rest. The
 * booster choices live in GameGlobalData flags, so they can outlast a close and be shown again at
 * the next opening. Each way out checks isTween and IsOpen, calls BeginClose, and does its
 * remaining work in its own completion method after BaseClosePopupCompleted.
 */
#include "lobby/LevelInfoPopup.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "board/DataParsingManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/ItemShopPopup.h"
#include "economy/FreeLifePopup.h"
#include "economy/LifeManager.h"
#include "economy/LobbyItemShopPopup.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/StringFormat.h"
#include "lobby/LoadingPopup.h"
#include "lobby/Lobby.h"
#include "lobby/UILevelInfoAD.h"
#include "lobby/UILevelInfoBooster.h"
#include "server/NetworkManager.h"
#include "session/HardLevelManager.h"
#include "session/InGameLoadingPopup.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"
#include "social/ScrollFriendRankView.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using CrystalAccess = GameGlobalData::CrystalAccess;

// A reference whose object is gone is passed over, so callers need no check of their own.
void Show(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* live = object.get()) live->SetActive(active);
}

void WriteText(const engine::Ref<engine::Text>& label, const std::string& text) {
    engine::Text* live = label.get();
    if (!live) return;
    // The font is brought up to date at each write, before the text goes in.
    if (const LocaleManager* locale = LocaleManager::Existing()) locale->UpdateFont(live);
    live->text = text;
}

UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    // Null without a network manager, and the result can be null with one too, so callers check
    // before use.
    return network ? network->userInfo() : nullptr;
}

int LevelReached() {
    const UserInfo_Jons* user = User();
    // Without user data the level counts as 0, which keeps SetChallengeMode below any positive
    // challenge level.
    return user ? user->game_level : 0;
}

// The play scene's session, never made here.
IngameStateManager* InGame() {
    const auto found = engine::FindObjectsOfType<IngameStateManager>();
    return found.empty() ? nullptr : found.front();
}

void ClickSound() { AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false); }

// "07" below 10, the number itself from 10 on.
std::string TwoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// the views

void UILevelInfoGoal::SetActive(bool active) { gameObject()->SetActive(active); }

void UILevelInfoGoal::SetIcon(const std::string& sprite) {
    engine::Image* icon = imgIcon.get();
    if (!icon) return;
    icon->sprite = sprite;
    // The size follows the sprite just set. Without this step an icon would keep the size of the
    // goal shown before it.
    icon->SetNativeSize();
}

void UILevelInfoGoal::SetCount(int count) {
    if (engine::Text* text = txtCount.get()) text->text = std::to_string(count);
}

void UILevelInfo::SetLevelText(const std::string& title) {
    // All three headers get the title, since ShowPopup decides separately which of them are
    // visible.
    WriteText(txtTitle, title);
    WriteText(txtTitleHardLevel, title);
    WriteText(txtTitleChampLevel, title);
}

void UILevelInfo::SetRocketBuffTime(const std::string& text) { WriteText(txtRocketBuffReaminTime, text); }
void UILevelInfo::SetTurtleBuffTime(const std::string& text) { WriteText(txtTurtleBuffReaminTime, text); }
void UILevelInfo::SetUFOBuffTime(const std::string& text) { WriteText(txtUFOBuffReaminTime, text); }

void UILevelInfo::StopPlayButtonAnim() {
    engine::Animator* animator = animatorPlayButton.get();
    if (!animator) return;
    // The animator is stopped before the scale is reset, or it could write its own scale again and
    // leave the button at a size from the middle of its pulse.
    animator->setEnabled(false);
    animator->transform().localScale = {1.f, 1.f, 1.f};
}

void UILevelInfo::SetChallengeMode(bool bChallengeMode, bool isHardLevel) {
    // The caller's wish alone is not enough: the account must also have reached challengeLevel.
    // With a challengeLevel of 30, a player at 29 sees the default frame whatever the stars say.
    const bool challenge = bChallengeMode && LevelReached() >= G::challengeLevel;
    isChallengeMode = challenge;
    Show(defaultButtonFrame, !challenge);
    Show(challengeButtonFrame, challenge);
    // Both frames are moved, the hidden one too, so whichever is shown stands at the height for
    // this kind of level.
    const engine::Vector3 at{0.f, isHardLevel ? kHardLevelFrameY : 0.f, 0.f};
    for (const engine::Ref<engine::GameObject>& frame : {defaultButtonFrame, challengeButtonFrame})
        if (engine::GameObject* live = frame.get()) live->transform().localPosition = at;
}

void UILevelInfo::SetActiveTutorial(bool active) { Show(goTutorial, active); }
bool UILevelInfo::IsActiveTutorial() const { return engine::ActiveSelf(goTutorial); }

void UILevelInfo::SetActivePivotHat(bool active) {
    Show(goHatPivot, active);
    Show(goHatPivot2, active);
}

void UILevelInfo::CloseClickHandler() {
    // The callback is empty once UnsubButtonEvents has run, so a press during the closing tween
    // does nothing. The two play handlers below rely on the same check.
    if (OnCloseClicked) OnCloseClicked();
}
void UILevelInfo::PlayClickHandler() {
    if (OnPlayClicked) OnPlayClicked();
}
void UILevelInfo::PlayChallengeClickHandler() {
    if (OnPlayChallengeClicked) OnPlayChallengeClicked();
}

// ---------------------------------------------------------------------------------------------
// the boosters' names

const LevelInfoPopup::Booster LevelInfoPopup::kBoosters[3] = {
    {kMove3Item, &UILevelInfo::uiBoosterMove3, &G::use3Moves, &G::is_use_move_item, &LevelInfoPopup::isTutoMove3,
     "-1. Tutorial: Plus3 Move Clicked"},
    {kUFOItem, &UILevelInfo::uiBoosterUFO, &G::useUFO, &G::is_use_ufo_item, &LevelInfoPopup::isTutoUFO,
     "-1. Tutorial: UFO Clicked"},
    {kTurtleItem, &UILevelInfo::uiBoosterTurtle, &G::useTurtles, &G::is_use_turtle_item,
     &LevelInfoPopup::isTutoTurtle, "-1. Tutorial: Turtle Clicked"},
};

bool LevelInfoPopup::BuffOn(int itemID) {
    const LifeManager* life = LifeManager::Instance();
    if (!life) return false;
    switch (itemID) {
    // A buff counts as running only when its state is exactly 1. Without a LifeManager no buff is
    // on.
    case kMove3Item: return life->isRocketBuff == 1;
    case kUFOItem: return life->isUFOBuff == 1;
    case kTurtleItem: return life->isTurtleBuff == 1;
    default: return false;
    }
}

UILevelInfoBooster* LevelInfoPopup::ViewOf(const Booster& booster) const {
    const UILevelInfo* view = uiLevelInfo.get();
    // The table holds a pointer to the view's member, so one loop can serve all three slots. Null
    // means the view or the slot is absent, and callers skip it.
    return view ? (view->*(booster.view)).get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// opening

bool LevelInfoPopup::IsLobbyScene() const { return G::CURRENT_SCENE == G::LOBBY_SCENE; }
bool LevelInfoPopup::IsInGameScene() const { return G::CURRENT_SCENE == G::INGAME_SCENE; }

// Opens the popup for a level in either scene. The shared reset comes first; the lobby branch then
// returns early, and the rest belongs to the play scene. In both, InitPopup fills the popup before
// BeginShow starts the tween, so the player never sees the previous level's content slide in.
void LevelInfoPopup::ShowPopup(int level) {
    if (isTween) return;
    UILevelInfo* view = uiLevelInfo.get();
    if (!view) {
        engine::Debug::LogError("[LevelInfoPopup] the popup has no view; level " + std::to_string(level) +
                                " is not shown");
        return;
    }
    isADFrame = false;
    G::autoLevelStartPopup = false;
    // Close empties the view's callbacks, so they have to be bound again at each opening.
    SubscribeButtonEvents();
    CheckCostumeEffect();

    if (G::isChampLeagueLevel) {
        isHardLevel = false;
        // Dropping the old record keeps a hard level opened earlier from lending its best-item
        // hint to a champ league level.
        hardLevelInfo.reset();
        Show(view->goCrownLevelPivot, true);
    } else {
        const HardLevelManager* hard = HardLevelManager::Instance();
        const HardLevelInfo* info = hard ? hard->GetHardLevelInfo(level) : nullptr;
        // The record is copied because ShowBestItemHint reads it after the opening tween, when the
        // manager's pointer need no longer be good.
        hardLevelInfo = info ? std::optional<HardLevelInfo>(*info) : std::nullopt;
        isHardLevel = info != nullptr;
        Show(view->goCrownLevelPivot, false);
    }
    // A champ league level has isHardLevel false, so the normal header stays on together with the
    // crown one switched on above.
    Show(view->goNormalLevelPivot, !isHardLevel);
    Show(view->goHardLevelPivot, isHardLevel);

    for (const Booster& booster : kBoosters)
        if (UILevelInfoBooster* slot = ViewOf(booster)) {
            // The hints start hidden and come back from ShowBestItemHint once the tween is over.
            slot->SetActiveBestItem(false, 1.f);
            slot->SetActiveTalkBubble(false);
        }

    // Cleared before CheckTutorial so that a tutorial from an earlier opening cannot carry over
    // and lift the buff and count checks of PressBooster.
    isTuto = isTutoMove3 = isTutoUFO = isTutoTurtle = false;
    Show(view->goUFOBuff, false);
    Show(view->goTurtleBuff, false);

    if (IsLobbyScene()) {
        // NowPlayLevel is corrected along with the argument, so the level shown and the level used
        // by the start agree. With a maximum of 500, a request for 503 shows and plays 500.
        if (level > G::GameMaxLevel) {
            level = G::GameMaxLevel;
            G::NowPlayLevel = G::GameMaxLevel;
        }
        view->SetActivePivotHat(false);
        view->StopPlayButtonAnim();
        nowLevel = level;
        // Depth 0 holds while the popup is up; the lobby completions of Close, CloseAfterAD and
        // CloseToPlay set it back to 1.
        if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(0);
        view->SetActiveTutorial(false);
        D::POPUP_STATE(D::POPUP_LEVELINFO);
        ShowBlocker(PopupBlocker::Lobby);
        for (const Booster& booster : kBoosters)
            if (UILevelInfoBooster* slot = ViewOf(booster)) {
                slot->SetActiveFree(false);
                slot->SetActiveCheck(false);
            }
        InitPopup(level);
        // Comes after InitPopup because InitBoosters clears every slot's check, free mark and
        // color, and would wipe whatever a tutorial had put on them.
        isTuto = CheckTutorial();
        BeginShow(D::POPUP_LEVELINFO, PopupBlocker::Lobby, &LevelInfoPopup::TweenComp);
        return;
    }

    // The play scene neither clamps the level nor runs a tutorial.
    initInGameFinished = false;
    // UpdateBuffCountdowns refills the popup from nowLevel, so it has to name the level on screen.
    nowLevel = level;
    view->SetActiveTutorial(false);
    ShowInGameBars(true);
    D::POPUP_STATE(D::POPUP_LEVELINFO);
    InitPopup(level);
    BeginShow(D::POPUP_LEVELINFO, PopupBlocker::Scene, &LevelInfoPopup::TweenComp);
}

// Showing the bars also raises the blocker, but hiding them does not lower it. The closing paths
// do that themselves with HideBlockerWhenQueueEmpty, so the blocker can stay for a queued popup.
void LevelInfoPopup::ShowInGameBars(bool show) {
    if (IngameStateManager* session = InGame()) {
        Show(session->CoinUI, show);
        Show(session->LifeUI, show);
    }
    if (show) GameUtils::ShowPopupBlocker(true);
}

void LevelInfoPopup::SubscribeButtonEvents() {
    UILevelInfo* view = uiLevelInfo.get();
    if (!view) return;
    // The callbacks capture a Ref, not a bare pointer, and look the popup up at each press, so one
    // that outlives the popup finds null and does nothing.
    const engine::Ref<LevelInfoPopup> self(this);
    const auto bind = [self](void (LevelInfoPopup::*step)()) {
        return [self, step] {
            if (LevelInfoPopup* live = self.get()) (live->*step)();
        };
    };
    view->OnCloseClicked = bind(&LevelInfoPopup::OnCloseClick);
    view->OnPlayClicked = bind(&LevelInfoPopup::OnPlayClick);
    view->OnPlayChallengeClicked = bind(&LevelInfoPopup::OnChallengeClick);
    // The order has to match kBoosters (three moves, UFO, turtle), because the loop below pairs
    // the two by index.
    const std::array<void (LevelInfoPopup::*)(), 3> presses = {
        &LevelInfoPopup::AddMoveButton, &LevelInfoPopup::AddWildButton, &LevelInfoPopup::AddTurtleButton};
    for (std::size_t i = 0; i < 3; ++i)
        if (UILevelInfoBooster* slot = ViewOf(kBoosters[i]))
            if (engine::Button* button = slot->ItemButton()) {
                // Unlike the callbacks assigned above, listeners add up. Without the removal a
                // second opening would run each press twice, choosing the booster and at once
                // dropping it again.
                button->onClick.RemoveAllListeners();
                button->onClick.AddListener(bind(presses[i]));
            }
}

void LevelInfoPopup::UnsubButtonEvents() {
    // This clears only the view's three callbacks. The booster buttons stay bound until the next
    // SubscribeButtonEvents replaces their listeners.
    if (UILevelInfo* view = uiLevelInfo.get()) {
        view->OnCloseClicked = nullptr;
        view->OnPlayClicked = nullptr;
        view->OnPlayChallengeClicked = nullptr;
    }
}

void LevelInfoPopup::implInitPopupIngame() { InitOneClearBoosterAtInGame(); }

// Fills the popup for a level. UpdateBuffCountdowns calls it again on an open popup when a buff
// ends, so it must be repeatable: each step it takes has to reset its part before filling it.
void LevelInfoPopup::InitPopup(int level) {
    UILevelInfo* view = uiLevelInfo.get();
    if (!view) return;
    if (!IsLobbyScene()) InitOneClearBoosterAtInGame();
    ChooseSlotLayout();
    if (const LocaleManager* locale = LocaleManager::Instance())
        view->SetLevelText(engine::Format(locale->GetStr("Popup_Title_Level_Info"), level));
    InitBoosters();
    // The level record's goals are shown at once. If the server sends its own for the level, the
    // handler in OnPopupAwake calls InitGoal again.
    InitGoal(level, std::nullopt);
    // A champ league level has neither the challenge button nor the friend ranking, so filling
    // ends here.
    if (G::isChampLeagueLevel) {
        view->SetChallengeMode(false, false);
        if (ScrollFriendRankView* strip = friendStrip.get()) strip->gameObject()->SetActive(false);
        return;
    }
    InitChallengeMode(level);
    if (ScrollFriendRankView* strip = friendStrip.get()) {
        // Switched on explicitly, because a champ league opening may have hidden the strip.
        strip->gameObject()->SetActive(true);
        strip->SetLevel(level);
    }
}

void LevelInfoPopup::InitGoal(int level, std::optional<std::string_view> newGoalData) {
    UILevelInfo* view = uiLevelInfo.get();
    if (!view) return;
    // Hiding every view first matters on the second call: if the server sends two goals where the
    // record had three, the third would otherwise stay visible.
    for (std::size_t i = 0; i < view->listGoals.size() && i < static_cast<std::size_t>(MAX_GOAL_COUNT); ++i)
        if (UILevelInfoGoal* goal = view->listGoals[i].get()) goal->SetActive(false);
    if (engine::Text* score = view->txtGoalScore.get()) score->gameObject()->SetActive(false);

    // The play scene does not clamp its level, so a level may have no record: no goals then.
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<GameInfo_Json>* levels = network ? network->levelInfoList() : nullptr;
    // Levels count from 1 and the list from 0, so level 12 is read from index 11 and needs at
    // least 12 entries. Testing level < 1 first also keeps a negative level out of the unsigned
    // cast.
    if (!levels || level < 1 || static_cast<std::size_t>(level) > levels->size()) {
        engine::Debug::LogWarning(engine::Format("[LevelInfoPopup] level {0} has no level record; no goals shown",
                                                 level));
        return;
    }
    // A view into the caller's string or the level record, read only within this call and not
    // kept.
    const std::string_view data = newGoalData ? *newGoalData : std::string_view((*levels)[level - 1].goal_data);
    DataParsingManager* parser = DataParsingManager::Instance();
    const std::optional<std::vector<CollectObject>> goals =
        parser ? parser->ConvertCollectObjectString(data) : std::nullopt;
    // Without a parser, or when the data does not convert, the goals stay hidden as the loop above
    // left them.
    if (!goals) return;
    // The smallest of three limits: goals in the data, views built, and MAX_GOAL_COUNT. Five goals
    // on four views show the first four and log a warning.
    const std::size_t shown = std::min({goals->size(), view->listGoals.size(), std::size_t{MAX_GOAL_COUNT}});
    if (goals->size() > shown)
        engine::Debug::LogWarning(engine::Format("[LevelInfoPopup] level {0} has {1} goals; {2} are shown", level,
                                                 goals->size(), shown));
    for (std::size_t i = 0; i < shown; ++i) {
        UILevelInfoGoal* goal = view->listGoals[i].get();
        if (!goal) continue;
        goal->SetActive(true);
        goal->SetIcon((*goals)[i].sprite);
        goal->SetCount((*goals)[i].collectCount);
    }
}

void LevelInfoPopup::InitChallengeMode(int level) {
    const GameDataManager* data = GameDataManager::Instance();
    // -1 stands in for missing data and fails the test below, so no challenge is offered. Three
    // stars are the least that pass it.
    const int stars = data ? data->GetStarPoint(level) : -1;
    if (UILevelInfo* view = uiLevelInfo.get()) view->SetChallengeMode(stars > 2, isHardLevel);
}

int LevelInfoPopup::GetCurrentLevel() const { return G::isChampLeagueLevel ? LevelReached() : nowLevel; }

void LevelInfoPopup::TweenComp() {
    // Released first: until now PressBooster, the play press and the closes all refuse.
    isTween = false;
    // Measured only now, since during the tween the slots are not yet at their final places.
    SetItemShopLandingPoints();
    // The hat and the play button's animation exclude each other: the button is animated only when
    // no hat starts.
    if (!StartOneClearHat())
        if (UILevelInfo* view = uiLevelInfo.get()) view->PlayPlayButtonAnim();
    ShowBestItemHint();
}

// ---------------------------------------------------------------------------------------------
// start boosters

void LevelInfoPopup::InitBoosters() {
    // Back to a neutral look first, because the passes below set only what differs. The count
    // badge and the add sign are not touched here; the item pass decides them.
    for (const Booster& booster : kBoosters) {
        UILevelInfoBooster* slot = ViewOf(booster);
        if (!slot) continue;
        slot->SetActiveCheck(false);
        slot->SetActiveFree(false);
        slot->SetActiveLocked(false);
        slot->SetActiveSelectFX(false);
        slot->SetActiveLevelLockText(false);
        slot->SetActiveIcon(true);
        slot->SetBGColor(engine::Color::white());
    }
    const UserInfo_Jons* user = User();
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<ItemList_Json>* catalogue = network ? network->itemList() : nullptr;
    // Without user data or a catalogue the slots keep the neutral look, and no choice is changed.
    if (!user || !catalogue) return;
    const int reached = user->game_level;
    // A choice that a buff made and that outlived it has nothing to spend when none is owned:
    // drop it, or the level start would take a booster the player lacks.
    for (const Booster& b : kBoosters) {
        // A missing row and a count of 0 are treated alike: neither can pay for a choice. A
        // running buff or a tutorial keeps the choice even then.
        const auto row = std::find_if(user->myItemList.begin(), user->myItemList.end(),
                                      [&b](const MyItem_Json& item) { return item.iid == b.itemID; });
        const bool owned = row != user->myItemList.end() && row->item_cnt > 0;
        if (!owned && *b.useFlag && !BuffOn(b.itemID) && !TutorialOf(b)) {
            engine::Debug::Log(engine::Format("[LevelInfoPopup] booster {0} is not owned; its choice is dropped",
                                              b.itemID));
            *b.useFlag = false;
        }
    }
    // Joins the player's items with the catalogue by item id: the item gives the count, the
    // catalogue row gives the unlock level. Items that are not start boosters are skipped.
    for (const MyItem_Json& owned : user->myItemList) {
        const Booster* booster = nullptr;
        for (const Booster& b : kBoosters)
            if (b.itemID == owned.iid) booster = &b;
        if (!booster) continue;
        UILevelInfoBooster* slot = ViewOf(*booster);
        if (!slot) continue;
        for (const ItemList_Json& row : *catalogue) {
            if (row.iid != owned.iid) continue;
            // The unlock level itself is already open: with unlock_level 10, level 9 shows the
            // lock and level 10 does not.
            if (reached < row.unlock_level) {
                slot->SetActiveIcon(false);
                slot->SetActiveLocked(true);
                slot->SetActiveReaminCount(false);
                slot->SetActiveAddItem(false);
                slot->SetActiveLockedImage(true);
                slot->SetActiveLevelLockText(true);
                slot->SetLevelUnlockText(row.unlock_level);
                // The badge under the lock counts what lies beyond the three every player starts with.
                if (owned.item_cnt > 3) {
                    // Five owned show a badge of 2; with three or fewer the badge stays off.
                    slot->SetActiveReaminCount(true);
                    slot->SetRemainCount(owned.item_cnt - 3);
                }
                // Skips the choice and the buff below, so neither marks a booster the player has
                // not unlocked.
                continue;
            }
            // Marks the slot as chosen and sets the global flag with it, so picture and choice
            // cannot drift apart. A buff goes through here too, which is how a choice can exist
            // without an owned booster.
            const auto choose = [&] {
                slot->SetActiveCheck(true);
                slot->SetBGColor(UILevelInfoBooster::kSelectedColor);
                slot->SetActiveReaminCount(false);
                slot->SetActiveAddItem(false);
                slot->SetActiveSelectFX(true);
                *booster->useFlag = true;
            };
            if (owned.item_cnt < 1) {
                slot->SetActiveReaminCount(false);
                slot->SetActiveAddItem(true);
            } else {
                slot->SetActiveReaminCount(true);
                slot->SetRemainCount(owned.item_cnt);
                slot->SetActiveAddItem(false);
                // A flag still set from before the popup stepped aside restores the player's
                // choice here; an advised booster starts out chosen.
                if (*booster->adviceFlag || *booster->useFlag) choose();
            }
            // Runs for a count of 0 as well: the add sign switched on above is then hidden again
            // by choose. During the booster's tutorial the buff is ignored, so the player can make
            // the press.
            if (BuffOn(booster->itemID) && !TutorialOf(*booster)) {
                choose();
                slot->SetActiveFree(false);
            }
        }
    }
}

void LevelInfoPopup::SetItemShopLandingPoints() const {
    // A slot that is absent gives the zero vector, so the shop still receives three points.
    const auto at = [this](int i) {
        const UILevelInfoBooster* slot = ViewOf(kBoosters[i]);
        return slot ? slot->ItemMoveToPosition() : engine::Vector3{};
    };
    ItemShopParts* shop = nullptr;
    if (IsLobbyScene())
        shop = LobbyItemShopPopup::Instance();
    else if (IsInGameScene())
        shop = ItemShopPopup::Instance();
    // In a scene that is neither lobby nor play scene no shop is chosen, and nothing is written.
    if (!shop) return;
    shop->move3Pos = at(0);
    shop->ufoPos = at(1);
    shop->turtlePos = at(2);
}

// These three are fixed to the rows of kBoosters; reordering the table would make a button act on
// another booster.
void LevelInfoPopup::AddMoveButton() { PressBooster(kBoosters[0]); }
void LevelInfoPopup::AddWildButton() { PressBooster(kBoosters[1]); }
void LevelInfoPopup::AddTurtleButton() { PressBooster(kBoosters[2]); }

void LevelInfoPopup::PressBooster(const Booster& booster) {
    UILevelInfoBooster* slot = ViewOf(booster);
    const bool tutorial = TutorialOf(booster);
    // A running buff holds its booster chosen, so a press may not undo it, except in the tutorial,
    // which needs the press. A locked slot and a running tween refuse without a sound.
    if (isTween || !slot || (BuffOn(booster.itemID) && !tutorial) || slot->IsLocked()) return;
    ClickSound();
    UserInfo_Jons* user = User();
    if (!user) return;
    for (const MyItem_Json& owned : user->myItemList) {
        if (owned.iid != booster.itemID) continue;
        // With none owned the press leads to the item shop. The tutorial lets the press through,
        // even at a count of 0.
        if (owned.item_cnt <= 0 && !tutorial) {
            if (IsLobbyScene()) {
                // CloseAfterAD here and Close2 in the play scene leave the use flags alone. Close
                // would clear them, and the boosters already chosen would be lost on the way back
                // from the shop. The shop learns which item was pressed before it is queued.
                CloseAfterAD();
                if (LobbyItemShopPopup* shop = LobbyItemShopPopup::Instance()) shop->CurrentItem = booster.itemID;
                D::Add(D::POPUP_LEVELINFO);
                D::Add(D::POPUP_LOBBYITEMSHOP);
            } else {
                Close2();
                if (ItemShopPopup* shop = ItemShopPopup::Instance()) shop->CurrentItem = booster.itemID;
                D::Add(D::POPUP_LEVELINFO);
                D::Add(D::POPUP_INGAMEITEMSHOP);
            }
            return;
        }
        // In the tutorial a choice stands: a second press must not take it back.
        if (slot->IsChecked() && tutorial) return;
        if (slot->IsChecked()) {
            // Taking a choice back also clears adviceFlag. InitBoosters chooses on either flag, so
            // an advised booster would otherwise be chosen again at the next refill.
            slot->SetActiveReaminCount(true);
            slot->SetActiveAddItem(false);
            slot->SetActiveCheck(false);
            slot->SetBGColor(engine::Color::white());
            *booster.useFlag = false;
            *booster.adviceFlag = false;
            slot->SetActiveSelectFX(false);
            continue;
        }
        slot->SetActiveCheck(true);
        slot->SetBGColor(UILevelInfoBooster::kSelectedColor);
        slot->SetActiveReaminCount(false);
        slot->SetActiveFree(false);
        slot->SetActiveAddItem(false);
        *booster.useFlag = true;
        // The first choice ends the tutorial overlay. With NowPlayLevel 5 and the UFO the event
        // reads "08-1. Tutorial: UFO Clicked": the level plus 3 in two digits, then the booster's
        // text.
        if (const UILevelInfo* view = uiLevelInfo.get(); view && view->IsActiveTutorial()) {
            if (FacebookManager* social = FacebookManager::Instance())
                social->SendAppEventInitialLaunchFunnel(TwoDigits(G::NowPlayLevel + 3) + booster.tutorialClicked,
                                                        FacebookManager::InitialLaunchFunnelParameter::None, 0);
            ActiveTutorialObject(false);
            // As first sibling the slot is drawn behind its siblings again, now that the overlay
            // is gone.
            if (engine::GameObject* pivot = slot->Pivot()) pivot->transform().SetAsFirstSibling();
        }
        slot->SetActiveSelectFX(true);
    }
}

void LevelInfoPopup::UpdateBuffCountdowns() {
    UILevelInfo* view = uiLevelInfo.get();
    LifeManager* life = LifeManager::Instance();
    if (!view || !life) return;
    // One row ties a booster to its countdown object, the setter that writes the text and the
    // LifeManager call that supplies it, so the loop below treats the three alike.
    struct Countdown {
        const Booster& booster;
        engine::Ref<engine::GameObject> UILevelInfo::*object;
        void (UILevelInfo::*write)(const std::string&);
        std::string (LifeManager::*time)();
    };
    const Countdown countdowns[3] = {
        {kBoosters[2], &UILevelInfo::goTurtleBuff, &UILevelInfo::SetTurtleBuffTime, &LifeManager::RefreshTurtleTime},
        {kBoosters[1], &UILevelInfo::goUFOBuff, &UILevelInfo::SetUFOBuffTime, &LifeManager::RefreshUFOTime},
        {kBoosters[0], &UILevelInfo::goRocketBuff, &UILevelInfo::SetRocketBuffTime, &LifeManager::RefreshRocketTime},
    };
    for (const Countdown& c : countdowns) {
        const engine::Ref<engine::GameObject>& object = view->*(c.object);
        if (!BuffOn(c.booster.itemID) || TutorialOf(c.booster)) {
            // Only a countdown still on screen triggers the refill, and it is hidden before
            // InitPopup runs. This makes the refill happen once when a buff ends and not at every
            // update. The refill also lets InitBoosters drop a choice that only the buff had paid
            // for.
            if (engine::ActiveSelf(object)) {
                Show(object, false);
                InitPopup(nowLevel);
            }
            continue;
        }
        Show(object, true);
        (view->*(c.write))((life->*(c.time))());
    }
}

void LevelInfoPopup::ShowBestItemHint() {
    // Only a hard level carries a recommended booster.
    if (!isHardLevel || !hardLevelInfo) return;
    const float endScale = isADFrame ? 0.9f : 1.f;
    for (const Booster& booster : kBoosters)
        if (UILevelInfoBooster* slot = ViewOf(booster)) {
            // One item id is compared with three different ones, so at most one slot gets the mark
            // and the bubble; the others are switched off.
            const bool best = hardLevelInfo->best_iid == booster.itemID;
            slot->SetActiveBestItem(best, endScale);
            slot->SetActiveTalkBubble(best);
        }
}

void LevelInfoPopup::Update() {
    // Nothing is counted down while the popup is hidden, so a buff that ends meanwhile does not
    // refill it.
    if (!Switch || !Switch->activeSelf()) return;
    UpdateBuffCountdowns();
    UpdateCostumeCountdown();
}

// ---------------------------------------------------------------------------------------------
// buttons and the play press

void LevelInfoPopup::OnCloseClick() {
    // Only the close button gives up the quest's access. Close itself leaves it alone, as it also
    // runs when the popup steps aside for a life and will come back.
    if (IsLobbyScene() && G::crystalAccess == CrystalAccess::QUEST) G::crystalAccess = CrystalAccess::NONE;
    Close();
}

void LevelInfoPopup::OnPlayClick() {
    // Set before Play, because CloseToPlay reads isChallenge to name the trophy in its spend
    // events.
    G::isChallenge = false;
    G::showCrystalEarn = false;
    G::crystalAccess = CrystalAccess::NONE;
    Play();
}

// Settles where the crystal challenge was entered from before it starts. An access already set is
// mostly kept, so a quest or contest that led here still counts as the source.
void LevelInfoPopup::OnChallengeClick() {
    if (IsInGameScene()) {
        // Reads isChallenge from the round before, so it has to come ahead of the assignment
        // further down. A normal round gives CHALLENGE; a repeated challenge keeps its access, or
        // gets ETC if it has none.
        if (!G::isChallenge) G::crystalAccess = CrystalAccess::CHALLENGE;
        if (G::crystalAccess == CrystalAccess::NONE) G::crystalAccess = CrystalAccess::ETC;
    } else if (G::crystalAccess == CrystalAccess::NONE) {
        G::crystalAccess = CrystalAccess::LOBBY;
    } else if (G::crystalAccess == CrystalAccess::CONTEST) {
        // A contest's access holds only for the stage it pointed to. If the player opened a level
        // of another stage, the access becomes LOBBY. The stage is then reset, so it is used once.
        if (G::crystalMiniMapStage != GameUtils::LevelToStage(G::NowPlayLevel)) G::crystalAccess = CrystalAccess::LOBBY;
        G::crystalMiniMapStage = -1;
    }
    G::isChallenge = true;
    G::showCrystalEarn = false;
    Play();
}

void LevelInfoPopup::Play() {
    // Uses find, not the index operator, so a level without a failure entry does not get one.
    if (auto it = G::dicFailedBoosterID.find(G::NowPlayLevel); it != G::dicFailedBoosterID.end()) it->second = 0;
    if (IsLobbyScene())
        GameStartButton_Lobby();
    else
        GameStartButton_InGame();
}

void LevelInfoPopup::GameStartButton_Lobby() { StartOrStepAside(true); }

void LevelInfoPopup::GameStartButton_InGame() { StartOrStepAside(false); }

// With a life (or the free hour) the level starts; without one the popup steps aside for the life
// shop or the free life and comes back after it.
void LevelInfoPopup::StartOrStepAside(bool inLobby) {
    if (isTween) return;
    ClickSound();
    const LifeManager* life = LifeManager::Instance();
    // A running free life lets the level start with 0 lives. Without a LifeManager the player
    // counts as having none and is sent to the life offer.
    if (life && (life->life > 0 || life->isFreeLife == 1)) {
        ReportStartItemAdvice();
        // Only the is_use flags are cleared here. The choices in use3Moves, useUFO and useTurtles
        // must survive, since CloseToPlay still reports them.
        G::is_use_move_item = G::is_use_ufo_item = G::is_use_turtle_item = false;
        FacebookAppEvent();
        CloseToPlay();
        return;
    }
    // Both popups are queued before the close begins, so the completion finds a queue that is not
    // empty and leaves the blocker up for them.
    D::Add(D::POPUP_LEVELINFO);
    QueueNoLifeOffer(inLobby);
    // Has to be set before Close, which reads it to decide whether the booster choices are kept.
    G::playFailBecauseNoLife = true;
    if (inLobby)
        Close();
    else
        Close2();
}

// Picks the offer for a player without lives: the life shop when the network manager grants the
// free life for the first time at zero, otherwise the free life popup. In the play scene the free
// life popup is also told that it was opened from here.
void LevelInfoPopup::QueueNoLifeOffer(bool inLobby) {
    const NetworkManager* network = NetworkManager::Instance();
    if (network && network->IsEarnFreeLifeForFirstZeroLife()) {
        G::lifeshopBecauseNoLife = true;
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventLifeShopTracking(inLobby ? 13 : 11);
        D::Add(D::POPUP_LIFESHOP);
    } else {
        if (!inLobby) InGameFreeLifePopup::SetLifeLocation(InGameFreeLifePopup::kFromLevelInfo);
        D::Add(D::POPUP_FREELIFE);
    }
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventFirstZeroLife();
}

void LevelInfoPopup::ReportStartItemAdvice() {
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    for (const Booster& x : kBoosters) {
        // One event for each advised booster; a booster the player chose without advice is not
        // reported.
        if (!*x.adviceFlag) continue;
        bool othersChosen = false;
        // Compares addresses within the table, so the advised booster's own choice does not count
        // as another one.
        for (const Booster& other : kBoosters)
            if (&other != &x && *other.useFlag) othersChosen = true;
        const std::string N = "NULL";
        std::array<std::string, 6> v{N, N, N, N, N, N}; // useC buyC useCh buyCh useETC buyETC
        const std::size_t use = G::is_use_item_buy ? 0 : 1; // use-mode column or buy-mode column
        if (*x.useFlag && othersChosen) {
            v[4 + use] = "YES";
        } else if (*x.useFlag) {
            v[2 + use] = "NO";
            v[4 + use] = "NO";
        } else {
            v[2 + use] = "YES";
        }
        social->SendAppEventStartItem(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

std::string LevelInfoPopup::PlayFunnelStep(int level) {
    // The table has 16 entries for levels 5 to 20; this test keeps the index inside it. Other
    // levels give an empty text, which FacebookAppEvent does not send.
    if (level < 5 || level > 20) return {};
    // The middle number by level, from level 5 on.
    static constexpr int kStep[] = {0, 0, 2, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0};
    // Level 7 reads entry 2, which is 2, and gives "10-2. Level 7 : Play_Button_Clicked". Level 8
    // reads entry 3 and gives "11-0. Level 8 : Play_Button_Clicked".
    return engine::Format("{0}-{1}. Level {2} : Play_Button_Clicked", TwoDigits(level + 3), kStep[level - 5], level);
}

void LevelInfoPopup::FacebookAppEvent() {
    const FacebookManager* social = FacebookManager::Instance();
    if (!social || !social->isFirstAppEvent) return;
    const std::string step = PlayFunnelStep(nowLevel);
    if (!step.empty()) InitialLaunchFunnelManager::SendAppEvent(step);
}

// ---------------------------------------------------------------------------------------------
// the ways out

void LevelInfoPopup::BaseClosePopupCompleted() {
    // The tail common to all ways out. Each completion method calls it first and then settles
    // bars, blocker and the next popup for its own case.
    FinishClose();
    if (ScrollFriendRankView* strip = friendStrip.get()) strip->OnClose();
}

void LevelInfoPopup::Close() {
    if (isTween || !IsOpen()) return;
    // Unbound before the tween starts, so a second press while the popup closes cannot start the
    // level or run the close again.
    UnsubButtonEvents();
    // Stepping aside for a life keeps the choices and uses up the flag. Any other close drops
    // them, so the next opening starts without boosters carried over.
    if (G::playFailBecauseNoLife) {
        G::playFailBecauseNoLife = false; // the popup comes back with the same choice
    } else {
        G::use3Moves = G::useUFO = G::useTurtles = false;
        G::is_use_move_item = G::is_use_ufo_item = G::is_use_turtle_item = false;
    }
    Show(CostumeItemShowObjec, false);
    BeginClose(&LevelInfoPopup::CloseCompleted);
}

void LevelInfoPopup::CloseCompleted() {
    BaseClosePopupCompleted();
    if (IsLobbyScene()) {
        if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(1);
        // The blocker is lowered only when no popup waits, as a queued one needs it.
        HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
        return;
    }
    ShowInGameBars(false);
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    // Closing in the play scene without playing goes to the loading popup with a first argument of
    // false; CloseToPlayCompleted passes true there.
    if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance()) loading->ShowPopup(false, false, false);
}

// The play scene's way to step aside for a shop. It keeps the booster choices and, unlike Close,
// does not go on to the loading popup, so the player stays in the scene.
void LevelInfoPopup::Close2() {
    if (isTween || !IsOpen()) return;
    BeginClose(&LevelInfoPopup::Close2Completed);
}

void LevelInfoPopup::Close2Completed() {
    BaseClosePopupCompleted();
    ShowInGameBars(false);
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

// The lobby's counterpart of Close2, used when a press leads to the item shop. The choices are
// kept here too.
void LevelInfoPopup::CloseAfterAD() {
    if (isTween || !IsOpen()) return;
    BeginClose(&LevelInfoPopup::CloseAfterADCompleted);
}

void LevelInfoPopup::CloseAfterADCompleted() {
    BaseClosePopupCompleted();
    if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(1);
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    // With Switch inactive, Update returns at once and the buff countdowns rest.
    Show(Switch, false);
}

void LevelInfoPopup::CloseToPlay() {
    if (isTween || !IsOpen()) return;
    if (FacebookManager* social = FacebookManager::Instance()) {
        const std::string_view when = G::isChallenge ? "CRYSTAL_TROPHY_CHALLENGE" : "GOLD_TROPHY_CHALLENGE";
        // Reported before the close, while the flags still hold the choices. With the UFO and
        // three moves chosen, two events go out, the UFO first.
        for (const Booster* b : {&kBoosters[1], &kBoosters[2], &kBoosters[0]})
            if (*b->useFlag) social->SendAppEventItemSpend(G::NowPlayLevel, when, b->itemID);
    }
    BeginClose(&LevelInfoPopup::CloseToPlayCompleted);
}

void LevelInfoPopup::CloseToPlayCompleted() {
    BaseClosePopupCompleted();
    // Set before the loading popup opens below, so the hard level look is already decided when
    // loading begins.
    G::SetHardLevelLoaderType(isHardLevel ? HardLevelLoaderType::ENTERING : HardLevelLoaderType::NONE);
    LifeManager* life = LifeManager::Instance();
    if (IsLobbyScene()) {
        G::isTreauseLevel = false;
        // Switched off directly, without asking whether popups wait, because the lobby is being
        // left for the level.
        if (engine::GameObject* blocker = PopupSceneRegistry::PopupBlocker(G::LOBBY_SCENE)) blocker->SetActive(false);
        if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(1);
        // The life is taken when the close has finished, not at the press, and before the loading
        // popup opens. The play scene keeps the same order.
        if (life) life->RemoveOneLife();
        if (LoadingPopup* loading = LoadingPopup::Instance()) loading->ShowPopup(false, false, G::isChampLeagueLevel);
    } else {
        ShowInGameBars(false);
        HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
        if (life) life->RemoveOneLife();
        if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance())
            loading->ShowPopup(true, false, G::isChampLeagueLevel);
    }
    // Reached from both scenes, so a level started in either counts once.
    G::review_currentPlayCount += 1;
}

// ---------------------------------------------------------------------------------------------
// the template

namespace {

engine::GameObject* Picture(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 at,
                            engine::Vector2 size) {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), at, size);
    object->AddComponent<engine::Image>()->sprite = std::move(sprite);
    return object;
}

// A header: its picture and its title.
engine::GameObject* Header(engine::GameObject& body, std::string name, std::string sprite, engine::Ref<engine::Text>& title) {
    // The headers share one place in the frame; which of them show is decided in ShowPopup.
    engine::GameObject* pivot = Picture(body, std::move(name), std::move(sprite), {0.f, 395.f}, {560.f, 110.f});
    title = PopupLayout::AddText(*pivot, "Title", "", {0.f, 0.f}, {520.f, 90.f}, 46);
    return pivot;
}

} // namespace

void LevelInfoPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LevelInfoPopup>();
    // Popup and view sit on the same root: the view holds the references and forwards presses, the
    // popup holds the logic.
    auto* view = root.AddComponent<UILevelInfo>();
    popup->uiLevelInfo = view;
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {720.f, 900.f});
    engine::GameObject& body = *frame.MainBG;
    // Two whole rows of the strip show above its button.
    popup->friendStrip = ScrollFriendRankView::Build(body, {0.f, -527.5f}, {600.f, 214.f});

    view->goNormalLevelPivot = Header(body, "NormalLevelPivot", "levelinfo_header", view->txtTitle);
    view->goHardLevelPivot = Header(body, "HardLevelPivot", "levelinfo_header_hard", view->txtTitleHardLevel);
    view->goCrownLevelPivot = Header(body, "CrownLevelPivot", "levelinfo_header_crown", view->txtTitleChampLevel);
    view->goHardLevelPivot->SetActive(false);
    view->goCrownLevelPivot->SetActive(false);

    // Goals: four views in a row on their panel.
    engine::GameObject* goals = Picture(body, "Goals", "levelinfo_goal_panel", {0.f, 180.f}, {620.f, 220.f});
    PopupLayout::AddLocaleText(*goals, "GoalLabel", "Popup_Title_Goals", {0.f, 80.f}, {560.f, 44.f}, 30);
    for (int i = 0; i < MAX_GOAL_COUNT; ++i) {
        // The spacing of 150 puts the four views at x -225, -75, 75 and 225, centered on the
        // panel. They stay hidden until InitGoal has goals for them.
        engine::GameObject* slot =
            PopupLayout::Place(*goals, "Goal" + std::to_string(i + 1), {-225.f + 150.f * i, -15.f}, {120.f, 150.f});
        auto* goal = slot->AddComponent<UILevelInfoGoal>();
        goal->imgIcon = Picture(*slot, "Icon", "", {0.f, 15.f}, {100.f, 100.f})->GetComponent<engine::Image>();
        goal->txtCount = PopupLayout::AddText(*slot, "Count", "0", {0.f, -58.f}, {120.f, 40.f}, 30);
        view->listGoals.push_back(goal);
        slot->SetActive(false);
    }
    view->txtGoalScore = PopupLayout::AddText(*goals, "GoalScore", "", {0.f, -95.f}, {560.f, 36.f}, 26);
    view->txtGoalScore->gameObject()->SetActive(false);

    // Start boosters, placed by the slot layouts; each with its buff countdown above it.
    engine::GameObject* boosters = PopupLayout::Place(body, "Boosters", {0.f, -30.f}, {660.f, 260.f});
    PopupLayout::AddLocaleText(*boosters, "BoosterLabel", "Popup_Title_Start_Boosters", {0.f, 70.f}, {560.f, 40.f}, 28);
    struct SlotSpec {
        const char* name;
        const char* icon;
        float x;
        engine::Ref<UILevelInfoBooster> UILevelInfo::*view;
        engine::Ref<engine::GameObject> UILevelInfo::*buff;
        engine::Ref<engine::Text> UILevelInfo::*buffText;
    };
    // On screen the turtle stands before the UFO, unlike in kBoosters. That does no harm, as each
    // row names its view members and nothing pairs the two tables by index.
    const SlotSpec slots[3] = {
        {"BoosterMove3", "EarnItem_3", -170.f, &UILevelInfo::uiBoosterMove3, &UILevelInfo::goRocketBuff,
         &UILevelInfo::txtRocketBuffReaminTime},
        {"BoosterTurtle", "EarnItem_5", -2.9f, &UILevelInfo::uiBoosterTurtle, &UILevelInfo::goTurtleBuff,
         &UILevelInfo::txtTurtleBuffReaminTime},
        {"BoosterUFO", "EarnItem_4", 163.f, &UILevelInfo::uiBoosterUFO, &UILevelInfo::goUFOBuff,
         &UILevelInfo::txtUFOBuffReaminTime},
    };
    // The advertised slot, left of the three when its layout is shown.
    view->uiAD = UILevelInfoAD::Build(*boosters);
    view->uiAD->Pivot()->transform().rectData().anchoredPosition = {-207.f, -72.f};
    for (const SlotSpec& spec : slots) {
        engine::GameObject* slot = PopupLayout::Place(*boosters, spec.name, {spec.x, -72.f},
                                                      {popup->defaultButtonSize_x, popup->defaultButtonSize_y});
        view->*(spec.view) = UILevelInfoBooster::Build(*slot, spec.icon);
        // A child of its slot, so it moves along when the slot is placed elsewhere.
        // UpdateBuffCountdowns shows it.
        engine::GameObject* buff = Picture(*slot, "BuffTime", "booster_buff_time", {0.f, 86.f}, {130.f, 36.f});
        view->*(spec.buffText) = PopupLayout::AddText(*buff, "Time", "", {0.f, 0.f}, {126.f, 32.f}, 22);
        view->*(spec.buff) = buff;
        buff->SetActive(false);
    }

    // The play frame, and the challenge frame shown instead of it.
    engine::GameObject* frames = PopupLayout::Place(body, "Frames", {0.f, -300.f}, {660.f, 140.f});
    engine::GameObject* playFrame = PopupLayout::Place(*frames, "DefaultButtonFrame", {0.f, 0.f}, {660.f, 140.f});
    engine::Button* play = PopupLayout::AddButton(*playFrame, "PlayButton", "btn_play", {0.f, 0.f}, {320.f, 110.f},
                                                  *view, &UILevelInfo::PlayClickHandler);
    PopupLayout::AddLocaleText(*play->gameObject(), "Label", "Popup_Button_Play", {0.f, 0.f}, {300.f, 90.f}, 40);
    view->animatorPlayButton = play->gameObject()->AddComponent<engine::Animator>();
    view->defaultButtonFrame = playFrame;
    engine::GameObject* challengeFrame = PopupLayout::Place(*frames, "ChallengeButtonFrame", {0.f, 0.f}, {660.f, 140.f});
    // The challenge frame replaces the default one whole, so it needs a play button of its own;
    // both lead to the same handler.
    engine::Button* again = PopupLayout::AddButton(*challengeFrame, "PlayButton", "btn_play", {-150.f, 0.f},
                                                   {260.f, 110.f}, *view, &UILevelInfo::PlayClickHandler);
    PopupLayout::AddLocaleText(*again->gameObject(), "Label", "Popup_Button_Play", {0.f, 0.f}, {240.f, 90.f}, 36);
    engine::Button* challenge = PopupLayout::AddButton(*challengeFrame, "ChallengeButton", "btn_challenge",
                                                       {150.f, 0.f}, {260.f, 110.f}, *view,
                                                       &UILevelInfo::PlayChallengeClickHandler);
    PopupLayout::AddLocaleText(*challenge->gameObject(), "Label", "Popup_Button_Challenge", {0.f, 0.f},
                               {240.f, 90.f}, 36);
    view->challengeButtonFrame = challengeFrame;
    challengeFrame->SetActive(false);
    // The tween gets the parent of both frames, so it moves whichever of them is active.
    frame.tween->Button1 = frames;

    // The press goes through the view's callback and not straight to Close, so OnCloseClick can
    // give up the quest's access first.
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {320.f, 410.f}, {80.f, 80.f},
                                                      *view, &UILevelInfo::CloseClickHandler)
                                   ->gameObject();

    // The one-clear hat, the costume display and the tutorial overlay start hidden.
    view->goHatPivot = PopupLayout::Place(body, "HatPivot", {0.f, 470.f}, {160.f, 120.f});
    view->goHatPivot2 = PopupLayout::Place(body, "HatPivot2", {0.f, 470.f}, {160.f, 120.f});
    view->goHatFX = PopupLayout::Place(*view->goHatPivot, "HatFX", {0.f, 0.f}, {160.f, 120.f});
    view->goHatFX2 = PopupLayout::Place(*view->goHatPivot2, "HatFX2", {0.f, 0.f}, {160.f, 120.f});
    view->goHatFX->AddComponent<engine::Animator>();
    view->goHatFX2->AddComponent<engine::Animator>();
    view->goHatFX->AddComponent<engine::Image>()->sprite = "levelinfo_hat";
    view->SetActivePivotHat(false);

    engine::GameObject* costume = PopupLayout::Place(body, "CostumeItemShow", {-250.f, 300.f}, {160.f, 120.f});
    popup->CostumeItemShowObjec = costume;
    popup->CostumeImage = Picture(*costume, "CostumeImage", "", {-35.f, 10.f}, {70.f, 70.f})->GetComponent<engine::Image>();
    popup->CostumeItemImage =
        Picture(*costume, "CostumeItemImage", "", {35.f, 10.f}, {60.f, 60.f})->GetComponent<engine::Image>();
    popup->CostumeButtonTimeText = PopupLayout::AddText(*costume, "CostumeTime", "", {0.f, -45.f}, {160.f, 30.f}, 22);
    popup->CostumeClaimObject =
        PopupLayout::AddButton(*costume, "CostumeClaimButton", "btn_claim", {0.f, -45.f}, {140.f, 44.f}, *popup,
                               &LevelInfoPopup::ClickCostumeClaimButton)
            ->gameObject();
    popup->NoneButtonObject = PopupLayout::Place(*costume, "NoneButton", {0.f, -45.f}, {140.f, 44.f});
    costume->SetActive(false);

    engine::GameObject* tutorial = PopupLayout::Place(body, "Tutorial", {0.f, 0.f}, {720.f, 900.f});
    tutorial->AddComponent<engine::Image>()->sprite = "tutorial_dim";
    view->goTutorial = tutorial;
    view->rtArrow = Picture(*tutorial, "Arrow", "tutorial_arrow", {0.f, 0.f}, {80.f, 80.f});
    view->imgCharacter = Picture(*tutorial, "Character", "", {-230.f, -300.f}, {180.f, 220.f})->GetComponent<engine::Image>();
    view->txtCharacterName = PopupLayout::AddText(*tutorial, "CharacterName", "", {60.f, -230.f}, {380.f, 40.f}, 28);
    view->txtTutorialDesc = PopupLayout::AddText(*tutorial, "TutorialDesc", "", {60.f, -300.f}, {420.f, 100.f}, 26);
    view->charImage = {"tutorial_character_0", "tutorial_character_1"};
    tutorial->SetActive(false);
}

void LevelInfoPopup::OnPopupAwake() {
    NetworkManager::ConnectStepAside(this, NetworkManager::kAnyScene, POPUP_DEFINE::POPUP_LEVELINFO,
                                     &LevelInfoPopup::Close);
    // The server's goals for the level on screen; none: the level record's.
    NetworkManager::OnLevelCollectData.Add(this, [this](int gid, const std::optional<std::string>& goals) {
        // The view points into the server's string, which lives for this call; InitGoal does not
        // keep it.
        InitGoal(gid, goals ? std::optional<std::string_view>(*goals) : std::nullopt);
    });
}
