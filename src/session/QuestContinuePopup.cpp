/*
 * Holds what both loss warnings share and the quest warning itself. The shared part prices and
 * starts the five-move purchase, and carries out what follows when the player stays or leaves, as
 * continueType directs. The quest warning's initPopup fills three rows, for the reward, further
 * quests and the streak, and tells whether one is visible, so a warning with nothing to lose can
 * be skipped. It must run before ShowPopup, which only opens. Closing resets the shared popup
 * state before any follow-up popup opens.
 */
#include "session/QuestContinuePopup.h"

#include <string>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "economy/LifeManager.h"
#include "economy/PackageCoinShop.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "progression/QuestRules.h"
#include "progression/STMManger.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "session/InGameOptionPopup.h"
#include "session/LossWarningLayout.h"
#include "session/SlideManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using CLICK_INFO = ComtinuePopup::CLICK_INFO;

// Null without a network manager, and possibly with one, so callers test it before use.
const UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// An unset label is skipped, so the fill code need not test each one.
void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* live = label.get()) live->text = std::move(text);
}

void ShowCoinCounter(bool show) {
    if (IngameStateManager* session = IngameStateManager::Instance()) session->ShowCoinUI(show, true);
}

} // namespace

// ---- what both warnings share ----

void LossWarningParts::ReportStep(CLICK_INFO info) {
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventQuestProcessSlide_B(info);
}

// A champion league level shows the streak on its step alone; elsewhere the streak must also be
// available and valid for a level that is not a treasure level.
bool LossWarningParts::IsStreakShown() {
    const OneClearBoosterInfo& streak = G::oneClearInfo;
    const int step = streak.step.Value();
    if (G::isChampLeagueLevel) return step > 0;
    return streak.IsAvailable() && streak.IsVaildLevel() && !G::isTreauseLevel && step > 0;
}

void LossWarningParts::ReportFailResult() {
    const IngameStateManager* session = IngameStateManager::Instance();
    NetworkManager* network = NetworkManager::Instance();
    // Without a session or a network nothing is sent, and the loss is not counted either.
    if (!session || !network) return;
    const IngameStateManager& s = *session;
    // A treasure level has no numbered level: it reports through its own command.
    if (G::isTreauseLevel) {
        network->GameResulttBox(false, s.score, G::NowPlayTreasureLevel, s.moveCount, s.addMoveCnt, s.item1Cnt,
                                s.item2Cnt, s.item3Cnt, s.item4Cnt, s.item5Cnt, 1, false);
        return;
    }
    network->GameResult(false, s.score, G::NowPlayLevel, s.moveCount, s.addMoveCnt, s.item1Cnt, s.item2Cnt,
                        s.item3Cnt, s.item4Cnt, s.item5Cnt, 1);
    // Counted for numbered levels only, as the treasure branch has already returned.
    STMManger::CountLevelResult(false, 1);
}

// Without user data the player's figures are sent as 0, so those keys are present either way;
// TREASURE_LEVEL is added on treasure levels only.
platform::EventParameters LossWarningParts::CoinShopPayload(std::string_view fromWhere) {
    const UserInfo_Jons* user = User();
    platform::EventParameters payload;
    payload.Set("FROM_WHERE", std::string(fromWhere));
    payload.Set("PLAYER_LEVEL", user ? user->game_level : 0);
    payload.Set("LEVEL", G::NowPlayLevel);
    payload.Set("CURRENT_COINS", user ? user->coin : 0);
    payload.Set("CURRENT_LIVES", user ? user->life : 0);
    if (G::isTreauseLevel) payload.Set("TREASURE_LEVEL", G::NowPlayTreasureLevel);
    // Treasure is tested first, so a level with both flags set is sent as "Treasure".
    std::string type = G::isTreauseLevel ? "Treasure" : G::isChallenge ? "Challenge" : "Normal";
    payload.Set("LEVEL_TYPE", std::move(type));
    return payload;
}

void LossWarningParts::FillPrice() {
    // A negative price leaves the label's text as it was.
    if (const int price = ContinueOfferParts::Move5Price(); price >= 0) SetText(txtContinueCoin, std::to_string(price));
}

// Steps count from 1 and markers from 0: step 2 lights marker 1 alone, and a step beyond the last
// marker lights none. When it returns false the markers are untouched.
bool LossWarningParts::ShowStreakSteps() {
    if (!IsStreakShown()) return false;
    const int step = G::oneClearInfo.step.Value();
    for (int k = 0; k < kStreakSteps; ++k) SetActive(aryBoosterStep[static_cast<std::size_t>(k)], k == step - 1);
    return true;
}

void LossWarningParts::PrepareShow() {
    // The counter sits over the blocker, so the price can be weighed against the coins.
    ShowCoinCounter(true);
    isContinueButtonClick = false;
    // One of the two buttons is shown, never both: the continue button after running out of moves,
    // the keep button for the other types.
    SetActive(goContinueButton, continueType == ContinueType::GAME_FAIL);
    SetActive(goKeepButton, continueType != ContinueType::GAME_FAIL);
}

// Has to run before the follow-up popup opens, because it clears the popup state, the blocker and
// the coin counter that the next popup may set for itself.
void LossWarningParts::CloseFinal() {
    D::POPUP_STATE(0);
    GameUtils::ShowPopupBlocker(false);
    ShowCoinCounter(false);
}

// Returns true when the purchase cannot start yet and other popups have been queued; the caller
// then closes through Close2. Being offline is tested before the coins, so the shop is not offered
// without a connection.
bool LossWarningParts::MakeWayBeforeBuying(int popupID) {
    if (NetworkManager::IsOffLine()) {
        // The connection popup shows first; the warning comes back after it.
        D::Add(popupID);
        D::Add(D::POPUP_CONNECTION);
        return true;
    }
    const UserInfo_Jons* user = User();
    const int price = ContinueOfferParts::Move5Price();
    // Only a known price above a known balance leads to the shop: a price of 10 with 9 coins does,
    // with 10 coins the purchase goes on. Without a price or user data it goes on as well.
    if (price >= 0 && user && price > user->coin) {
        D::Add(popupID);
        // The payload is handed over before the shop is queued, so it is in place when the shop
        // opens.
        if (PackageCoinShop* shop = PackageCoinShop::Instance()) shop->appEventPayload = CoinShopPayload();
        D::Add(D::POPUP_COINSHOP);
        return true;
    }
    return false;
}

// The popup passes its own isTween, since LossWarningParts has no animation flag. Without a
// network nothing is held and the buttons keep working.
void LossWarningParts::Buy(bool& isTween) {
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    // Held until the purchase's outcome: Close1 grants, OnItemBuyFailed gives the buttons back.
    isTween = true;
    // Both flags are set before ItemBuy, so an outcome that arrives during the call is recognised
    // as belonging to this purchase.
    isBuying_ = true;
    engine::Debug::Log("[Continue] buying five moves from the loss warning");
    network->ItemBuy(1, 1, "normal");
}

// Staying leads to the continue offer when the moves ran out, and back to the option menu for a
// restart or a quit.
void LossWarningParts::AfterKeepGoing() const {
    switch (continueType) {
    case ContinueType::GAME_FAIL:
        if (ComtinuePopup* offer = ComtinuePopup::Instance()) offer->ShowPopup();
        break;
    case ContinueType::RESTART:
    case ContinueType::QUIT:
        if (InGameOptionPopup* menu = InGameOptionPopup::Instance()) menu->ShowPopup();
        break;
    case ContinueType::UNKNOWN: break;
    }
}

// The streak is settled before the switch, because the branches below end or leave the level.
void LossWarningParts::AfterGiveUp() const {
    engine::Debug::Log("[OUTAD] QuestContinue fail - " + std::string(ContinueTypeName(continueType)));
    ReportStep(CLICK_INFO::Click_Exit_Button);
    OneClearBoosterInfo& streak = G::oneClearInfo;
    // Champion league levels have no rule of their own here, unlike in IsStreakShown. With step 3,
    // a quit sets the step to 0, while running out of moves keeps 3 and copies it to
    // boosterFailedStep.
    if (streak.IsAvailable() && streak.IsVaildLevel() && !G::isTreauseLevel && streak.step.Value() > 0) {
        // Leaving by restart or quit ends the streak; running out of moves keeps the step for
        // the fail popup and the pre-level popup to show what was lost.
        if (continueType == ContinueType::RESTART || continueType == ContinueType::QUIT)
            streak.step = 0;
        else
            streak.boosterFailedStep = streak.step.Value();
    }
    switch (continueType) {
    case ContinueType::GAME_FAIL:
        if (SlideManager* slide = SlideManager::Instance()) slide->ShowFailEffect();
        ReportFailResult();
        break;
    // The menu's own abandon steps: the result with reason 3, then the level again or the lobby.
    case ContinueType::RESTART: InGameOptionPopup::PlainRestart(); break;
    case ContinueType::QUIT: InGameOptionPopup::PlainQuit(G::isChampLeagueLevel); break;
    case ContinueType::UNKNOWN: break;
    }
}

// ---- popup 37 ----

void QuestContinuePopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<QuestContinuePopup>();
    LossWarningLayout::BuildQuest(root, *popup);
}

// An empty name, for kind 50 or without an image manager, is what the slot's icon then receives.
std::string QuestContinuePopup::CheckGoalImage(int goalCode) {
    // The warning shows no icon for the fifth obstacle kind (50), unlike the quest board.
    if (goalCode == 50) return {};
    ImageManager* images = ImageManager::Instance();
    return images ? QuestRules::GoalIcon(*images, goalCode) : std::string();
}

bool QuestContinuePopup::IsNeedToShow() { return initPopup(); }

// Fills the rows from top to bottom and hides those with nothing in them. It writes each slot's
// state anew, so it can run again for a later warning.
bool QuestContinuePopup::initPopup() {
    IngameStateManager* session = IngameStateManager::Instance();
    if (session) session->CheckQuest();
    // Switched on for now; it goes off again below if there is neither a reward nor a quest to put
    // in it.
    SetActive(aryHorizontalLayout[0], true);
    FillPrice();
    ReportStep(CLICK_INFO::Show_Slide);

    // The buff parts and the reward text start from a blank state, because several paths below do
    // not set them and would leave the last fill's values.
    SetActive(goQuestNumBuff, false);
    SetActive(goQuestMedalTag, false);
    SetText(txtQuestNumBuff, "");
    SetText(txtQuestReard, "0");
    bool medal = false;

    const NetworkManager* network = NetworkManager::Instance();
    const int trophy = session ? session->GetCurrentTrophy() : 0;
    const LifeManager* life = LifeManager::Instance();
    const bool medalBuff = life && life->isMedalBuff != 0;
    // Does nothing without the medal buff, so the branches below can call it unconditionally.
    const auto showBuff = [this, medalBuff](const std::string& text) {
        if (!medalBuff) return;
        SetActive(goQuestNumBuff, true);
        SetActive(goQuestMedalTag, true);
        SetText(txtQuestNumBuff, text);
    };
    // Without a points table, or on a champion league level, this block is skipped and no medal
    // counts as at stake.
    if (const std::vector<LeagueHonorInfo_Json>* honor = network ? network->leagueHonorPointInfo() : nullptr;
        honor && !G::isChampLeagueLevel) {
        SetActive(ChampIcon, false);
        SetActive(MedalIcon, true);
        const UserInfo_Jons* user = User();
        // The frontier is the player's current level. Only there do the trophies earn the table's
        // points; other levels use the flat figure below.
        const bool frontier = user && user->game_level == G::NowPlayLevel;
        if (frontier && trophy > 0) {
            // Adds the points of each trophy up to the one reached, taking the first row of each
            // type. If types 1, 2 and 3 gave 2, 3 and 6 points, trophy 2 would show 5 with a bonus
            // of 2 (5 / 2 rounded down), and trophy 3 would show 11 with 5.
            int sum = 0;
            const LeagueHonorInfo_Json* reached = nullptr;
            for (int t = 1; t <= trophy; ++t)
                for (const LeagueHonorInfo_Json& row : *honor)
                    if (row.clear_type == t) {
                        sum += row.honor_point;
                        if (t == trophy) reached = &row;
                        break;
                    }
            // With no row for the reached trophy the text stays "0", even if lower trophies had
            // points.
            if (reached) {
                SetText(txtQuestReard, std::to_string(sum));
                // Whether a medal is at stake depends on the reached trophy's own points, not on
                // the sum.
                medal = reached->honor_point > 0;
                showBuff("(+" + std::to_string(sum / 2) + ")");
            }
        } else if (trophy > 0) {
            // On a level other than the frontier, any trophy is worth a flat 1, and the buff adds
            // 1 more.
            SetText(txtQuestReard, "1");
            medal = true;
            showBuff("(+1)");
        }
    }
    // The champion points replace the medal reward; showBuff is not called on this path, so the
    // buff parts stay hidden.
    if (G::isChampLeagueLevel) {
        SetActive(ChampIcon, true);
        SetActive(MedalIcon, false);
        SetText(txtQuestReard, std::to_string(G::champLeagueExceptPoint));
    }

    // Stays off until a second quest needs a place.
    SetActive(aryHorizontalLayout[1], false);
    int slot = 0;
    if (const std::vector<QuestInfo_Json>* quests = network ? network->questInfoList() : nullptr; quests && session) {
        for (const QuestInfo_Json& quest : *quests) {
            if (slot >= kQuestSlots) break;
            const int progress = session->CheckCountQuest(quest.q_goal);
            // Quests without progress take no slot, so the slot is not the list position: progress
            // of 0, 4 and 2 fills slots 0 and 1, and the third quest opens the second row.
            if (progress == 0) continue;
            if (slot == 1) SetActive(aryHorizontalLayout[1], true);
            const auto i = static_cast<std::size_t>(slot);
            SetActive(aryQuestSlot[i], true);
            if (engine::Image* icon = aryImgQuestIcon[i].get()) icon->sprite = CheckGoalImage(quest.q_goal);
            SetText(aryTxtQuestNum[i], std::to_string(progress));
            ++slot;
        }
    }
    // The first row carries the reward and the first quest. It stays for a champion league level
    // even when neither a quest nor a medal is there.
    if (slot == 0 && !medal && !G::isChampLeagueLevel) SetActive(aryHorizontalLayout[0], false);
    // Slots left over from a fuller earlier fill are switched off.
    for (int i = slot; i < kQuestSlots; ++i) SetActive(aryQuestSlot[static_cast<std::size_t>(i)], false);

    const bool streak = ShowStreakSteps();
    SetActive(aryHorizontalLayout[2], streak);

    // The rows' own state is the answer: with all three off, there is nothing to warn about.
    for (const auto& row : aryHorizontalLayout)
        if (row && row->activeSelf()) return true;
    return false;
}

void QuestContinuePopup::ShowPopup() {
    if (isTween) return;
    engine::Debug::Log("[POPUP] QuestContinuePopup::ShowPopup " + std::string(ContinueTypeName(continueType)));
    PrepareShow();
    BeginShow(D::POPUP_QUESTCONINUE, PopupBlocker::Scene, &QuestContinuePopup::TweenComp);
}

void QuestContinuePopup::TweenComp() { isTween = false; }

void QuestContinuePopup::ContinueGamePlay() {
    if (isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    // The click is reported before the checks, so it also counts when the shop or the connection
    // popup comes first.
    ReportStep(CLICK_INFO::Click_Continue_Button);
    if (MakeWayBeforeBuying(D::POPUP_QUESTCONINUE)) {
        Close2();
        return;
    }
    Buy(isTween);
}

void QuestContinuePopup::ContinueButton() {
    if (isTween) return;
    isContinueButtonClick = true;
    ReportStep(CLICK_INFO::Click_Continue_Button);
    // The level goes on: TweenCompKeep follows, and the streak and the result are left alone.
    BeginClose(&QuestContinuePopup::TweenCompKeep);
}

void QuestContinuePopup::Close() {
    if (isTween) return;
    // This close means giving up: TweenCompClose ends in AfterGiveUp, which reports the exit and
    // ends the level.
    BeginClose(&QuestContinuePopup::TweenCompClose);
}

// Accepts an outcome only while this popup's own purchase is pending, so a stray one cannot grant
// moves.
void QuestContinuePopup::Close1() {
    if (!isBuying_) {
        engine::Debug::LogWarning("[Continue] a purchase outcome without a pending purchase: nothing granted");
        return;
    }
    // Buy has held isTween since the click; it is released so that the close can start.
    isTween = false;
    if (!BeginClose(&QuestContinuePopup::TweenCompClose1)) isBuying_ = false;
}

void QuestContinuePopup::OnItemBuyFailed() {
    // The connected handler may be called for a purchase this popup did not start; the guard then
    // leaves its state alone.
    if (!isBuying_) return;
    isBuying_ = false;
    isTween = false;
    engine::Debug::Log("[Continue] the five-move purchase failed: the warning stays");
    // Offline, the warning steps aside and is queued to return after the connection popup;
    // otherwise it stays open for another try.
    if (NetworkManager::IsOffLine()) {
        D::Add(D::POPUP_QUESTCONINUE);
        D::Add(D::POPUP_CONNECTION);
        Close2();
    }
}

// Neither grants nor gives up anything, so it suits the cases where the warning is due to return.
void QuestContinuePopup::Close2() {
    if (isTween) return;
    BeginClose(&QuestContinuePopup::TweenCompClose2);
}

void QuestContinuePopup::TweenCompKeep() {
    FinishClose();
    // Each of the four end steps hides the medal tag, which initPopup turns on again when the buff
    // applies.
    SetActive(goQuestMedalTag, false);
    CloseFinal();
    AfterKeepGoing();
}

void QuestContinuePopup::TweenCompClose() {
    FinishClose();
    SetActive(goQuestMedalTag, false);
    CloseFinal();
    // Comes after CloseFinal, as the fail effect, restart or quit should not start with this
    // popup's state and blocker still set.
    AfterGiveUp();
}

void QuestContinuePopup::TweenCompClose1() {
    isBuying_ = false;
    FinishClose();
    SetActive(goQuestMedalTag, false);
    CloseFinal();
    // Success is reported here, not at the click, so only completed purchases count.
    ReportStep(CLICK_INFO::Success_Use_Coin);
    if (IngameStateManager* session = IngameStateManager::Instance()) session->Add5MoveCountUsingCoin();
}

void QuestContinuePopup::TweenCompClose2() {
    FinishClose();
    SetActive(goQuestMedalTag, false);
    CloseFinal();
}

void QuestContinuePopup::OnPopupAwake() {
    // Registered with the scene and this popup's number; the streak warning registers its own
    // handlers under a different one.
    NetworkManager::ConnectItemBuy(this, GameGlobalData::INGAME_SCENE, POPUP_DEFINE::POPUP_QUESTCONINUE,
                                   &QuestContinuePopup::Close1, &QuestContinuePopup::OnItemBuyFailed,
                                   &QuestContinuePopup::OnItemBuyFailed);
}
