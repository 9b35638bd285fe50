/*
 * Lays out and drives two gift-card challenge popups, filling them from the global challenge,
 * stock and user records. Each BuildTemplate creates the objects with empty button handlers;
 * ShowPopup then binds the clicks and fills the view before it starts the show tween. The isTween
 * flag gates this flow: while it is set, ShowPopup returns and the bound clicks are refused.
 * Closing takes two steps, with TweenCompClose handed to BeginClose to finish the work. The
 * progress popup also subscribes to the stock and the time left, so its rows and clock can change
 * after Initialize, and it must drop those subscriptions when it closes.
 */
#include "events/AwsChallengeInfoPopup.h"

#include <algorithm>
#include <string>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using UI_STATE = AwsChallengeInfoPopup::UI_STATE;

// Null when there is no NetworkManager as well as when userInfo() gives null. Callers must allow
// for it: they count progress as 0 or leave the level to play unchanged.
const UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// Only the value 1 means a new member; every other value, a default one included, falls to
// OLD_MEMBER.
UI_STATE MemberState() {
    return G::awsChallengeInfo.is_new_member == 1 ? UI_STATE::NEW_MEMBER : UI_STATE::OLD_MEMBER;
}

// One goal line of the information page with its ended mark.
engine::GameObject* AddGoal(engine::GameObject& body, const std::string& name, const std::string& text, float y,
                            engine::Ref<engine::GameObject>& soldOut) {
    engine::GameObject* line = PopupLayout::Place(body, name, {0.f, y}, {560.f, 90.f});
    line->AddComponent<engine::Image>()->sprite = "aws_goal_row";
    PopupLayout::AddImage(*line, "GiftCard", "aws_giftcard", {-220.f, 0.f}, {90.f, 60.f});
    PopupLayout::AddText(*line, "Text", text, {50.f, 0.f}, {420.f, 80.f}, 26);
    engine::GameObject* mark = PopupLayout::Place(*line, "SoldOut", {200.f, 0.f}, {150.f, 60.f});
    mark->AddComponent<engine::Image>()->sprite = "aws_soldout";
    PopupLayout::AddText(*mark, "Label", "Ended", {0.f, 0.f}, {140.f, 50.f}, 24);
    // The mark starts hidden and goes back through soldOut, so the view can switch it separately
    // from the returned line.
    mark->SetActive(false);
    soldOut = mark;
    return line;
}

// One goal row of the progress page.
UIAwsChallengeProgressRow* AddRow(engine::GameObject& body, const std::string& name, const std::string& text, float y) {
    engine::GameObject* line = PopupLayout::Place(body, name, {0.f, y}, {600.f, 130.f});
    line->AddComponent<engine::Image>()->sprite = "aws_goal_row";
    auto* row = line->AddComponent<UIAwsChallengeProgressRow>();
    row->imgGiftCard = PopupLayout::AddImage(*line, "GiftCard", "aws_giftcard", {-240.f, 0.f}, {100.f, 70.f});
    PopupLayout::AddText(*line, "Goal", text, {-40.f, 35.f}, {300.f, 44.f}, 24);
    engine::GameObject* bar = PopupLayout::Place(*line, "Slider", {-40.f, -20.f}, {300.f, 30.f});
    bar->AddComponent<engine::Image>()->sprite = "aws_slider_bg";
    // The fill spans the bar's full 300 units and starts at fillAmount 0, to match an empty bar;
    // the slider listener below moves it.
    engine::GameObject* fillObject = PopupLayout::Place(*bar, "Fill", {0.f, 0.f}, {300.f, 30.f});
    engine::Image* fill = fillObject->AddComponent<engine::Image>();
    fill->sprite = "aws_slider_fill";
    fill->filled = true;
    fill->fillAmount = 0.f;
    engine::Slider* slider = bar->AddComponent<engine::Slider>();
    slider->interactable = false;   // it shows progress; the player does not drag it
    // Carries each slider change over to the fill image. The fill is a separate object, so it is
    // held by Ref and checked; the slider can be captured raw because the listener belongs to that
    // slider's own event.
    slider->onValueChanged.AddListener([ref = engine::Ref<engine::Image>(fill), slider](float) {
        if (engine::Image* live = ref.get()) live->fillAmount = slider->normalizedValue();
    });
    row->slider = slider;
    row->txtProgress = PopupLayout::AddText(*bar, "Progress", "", {0.f, 0.f}, {300.f, 30.f}, 22);
    engine::GameObject* reward = PopupLayout::Place(*line, "RewardIcon", {200.f, 0.f}, {90.f, 90.f});
    reward->AddComponent<engine::Image>()->sprite = "aws_reward_done";
    reward->SetActive(false);
    row->goRewardIcon = reward;
    engine::GameObject* ended = PopupLayout::Place(*line, "SoldOutIcon", {-40.f, 0.f}, {160.f, 60.f});
    ended->AddComponent<engine::Image>()->sprite = "aws_soldout";
    ended->SetActive(false);
    row->goSoldOutIcon = ended;
    // The handler stays empty here because the action depends on the row; the popup's Initialize
    // binds it on each show.
    engine::Button* go =
        PopupLayout::AddButton(*line, "GoButton", "btn_go", {215.f, 0.f}, {130.f, 70.f}, std::function<void()>{});
    PopupLayout::AddText(*go->gameObject(), "Label", "GO", {0.f, 0.f}, {120.f, 60.f}, 28);
    row->btnGo = go;
    return row;
}

} // namespace

// ==== 79: information ====

void AwsChallengeInfoPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<AwsChallengeInfoPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {660.f, 760.f});
    engine::GameObject& body = *frame.MainBG;
    auto* view = body.AddComponent<UIAwsChallengeInfo>();
    popup->ui = view;
    PopupLayout::AddText(body, "Title", "Gift Card Challenge", {0.f, 320.f}, {560.f, 70.f}, 40);
    PopupLayout::AddText(body, "Desc", "Reach a goal before the challenge ends and win a gift card!", {0.f, 230.f},
                         {580.f, 90.f}, 26);
    // The numbers in the member names are not the goals: the 30 members carry the 50-level goal
    // and the 100 members the 150-level goal. The stock and reward fields pair up the same way, so
    // match them by name and not by the number in the text.
    view->goDesc30Lv = AddGoal(body, "Desc30Lv", "Clear 50 levels", 110.f, view->goSoldoutLv30);
    view->goDesc100Lv = AddGoal(body, "Desc100Lv", "Clear 150 levels", 0.f, view->goSoldoutLv100);
    view->goDescTreasure =
        AddGoal(body, "DescTreasure", "Clear 5 levels of the Treasure Hunt", -110.f, view->goSoldoutLvTreasure);
    engine::Button* ok =
        PopupLayout::AddButton(body, "OKButton", "btn_ok", {0.f, -290.f}, {260.f, 90.f}, std::function<void()>{});
    PopupLayout::AddLocaleText(*ok->gameObject(), "Label", "Popup_Button_OK", {0.f, 0.f}, {240.f, 80.f});
    view->btnOK = ok;
}

// The view is bound and filled before BeginShow, so the tween starts on finished content.
// TweenComp clears isTween at the end of the show, and from then on clicks are accepted.
void AwsChallengeInfoPopup::ShowPopup() {
    if (isTween) return;
    Initialize();
    BeginShow(D::POPUP_AWS_CHALLENGE_INFO, PopupBlocker::Scene, &AwsChallengeInfoPopup::TweenComp);
}

void AwsChallengeInfoPopup::Initialize() {
    UIAwsChallengeInfo* view = ui.get();
    if (!view) return;
    engine::Ref<AwsChallengeInfoPopup> self(this);
    if (engine::Button* ok = view->uiBtnOK()) {
        // Removes a binding left from an earlier show that was never clicked; otherwise one click
        // would run two handlers. An id of 0 means nothing is bound.
        if (okBinding_) ok->onClick.RemoveListener(okBinding_);
        okBinding_ = PopupLayout::BindNextClick(
            *ok, [self] {
                // Refuses the click while a tween runs or once the popup is gone. The callbacks
                // hold a Ref and not a plain pointer, because the button's event may outlive the
                // popup.
                const AwsChallengeInfoPopup* live = self.get();
                return live && !live->isTween;
            },
            [self] {
                if (AwsChallengeInfoPopup* live = self.get()) {
                    // This click has used up the binding, so the id is cleared before closing and
                    // the next Initialize has nothing to remove.
                    live->okBinding_ = 0;
                    live->Close();
                }
            });
    }
    UpdateUIState(MemberState());
}

void AwsChallengeInfoPopup::UpdateUIState(UI_STATE state) {
    if (state == currentUIState) return;
    currentUIState = state;
    UIAwsChallengeInfo* view = ui.get();
    if (!view) return;
    // New members see all three goals; old members see just the Treasure Hunt one.
    const bool member = state == UI_STATE::NEW_MEMBER;
    view->SetActiveDescLv30(member);
    view->SetActiveDescLv100(member);
    view->SetActiveDescTreasure(true);
    const AWSChallengeRemainInfo& stock = G::awsChallengeReamin;
    // A remaining count of 0 or below shows the ended mark; 1 or more hides it.
    view->SetActiveSoldoutLv30(stock.level30_remain.Value() <= 0);
    view->SetActiveSoldoutLv100(stock.level100_remain.Value() <= 0);
    view->SetActiveSoldoutTreasure(stock.treasurehunt_remain.Value() <= 0);
}

void AwsChallengeInfoPopup::Close() { BeginClose(&AwsChallengeInfoPopup::TweenCompClose); }

void AwsChallengeInfoPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

// ==== 80: progress ====

void AwsChallengeProgressPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<AwsChallengeProgressPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {680.f, 820.f});
    engine::GameObject& body = *frame.MainBG;
    auto* view = body.AddComponent<UIAwsChallengeProgress>();
    popup->ui = view;
    PopupLayout::AddText(body, "Title", "Gift Card Challenge", {0.f, 350.f}, {560.f, 70.f}, 40);
    // Stays empty until the remain_time subscription made in Initialize writes to it.
    view->txtRemainTime = PopupLayout::AddText(body, "txtRemainTime", "", {0.f, 270.f}, {560.f, 50.f}, 28);
    view->rowLv30 = AddRow(body, "RowLv30", "Clear 50 levels", 140.f);
    view->rowLv100 = AddRow(body, "RowLv100", "Clear 150 levels", 0.f);
    view->rowTreasure = AddRow(body, "RowTreasure", "Clear the Treasure Hunt", -140.f);
    engine::Button* ok =
        PopupLayout::AddButton(body, "OKButton", "btn_ok", {0.f, -320.f}, {260.f, 90.f}, std::function<void()>{});
    PopupLayout::AddLocaleText(*ok->gameObject(), "Label", "Popup_Button_OK", {0.f, 0.f}, {240.f, 80.f});
    view->btnOK = ok;
}

void AwsChallengeProgressPopup::ShowPopup() {
    if (isTween) return;
    Initialize();
    BeginShow(D::POPUP_AWS_CHALLENGE_PROGRESS, PopupBlocker::Scene, &AwsChallengeProgressPopup::TweenComp);
}

// Undoes all that Initialize attached. It runs before each new binding and again after closing,
// and may be called with nothing bound. Buttons are held by Ref, so one that has been destroyed is
// skipped.
void AwsChallengeProgressPopup::Unbind() {
    for (auto& [button, id] : bindings_)
        if (engine::Button* live = button.get()) live->onClick.RemoveListener(id);
    bindings_.clear();
    for (engine::Subscription& subscription : subscriptions_) subscription.Dispose();
    subscriptions_.clear();
}

void AwsChallengeProgressPopup::Initialize() {
    // Cleared on each show, or a treasure jump chosen last time would be repeated when this
    // showing closes.
    bMoveToTreasure = false;
    Unbind();
    UIAwsChallengeProgress* view = ui.get();
    if (!view) return;
    engine::Ref<AwsChallengeProgressPopup> self(this);
    const auto accept = [self] {
        const AwsChallengeProgressPopup* live = self.get();
        return live && !live->isTween;
    };
    // Binds one click and records the button with its listener id, so that Unbind can remove it
    // later. A null button is skipped, which lets callers pass a view's button unchecked. The
    // action receives the live popup as an argument and is not run if the popup has gone.
    const auto bind = [this, &accept](engine::Button* button, std::function<void(AwsChallengeProgressPopup&)> act) {
        if (!button) return;
        engine::Ref<AwsChallengeProgressPopup> me(this);
        bindings_.emplace_back(engine::Ref<engine::Button>(button),
                               PopupLayout::BindNextClick(*button, accept, [me, act = std::move(act)] {
                                   if (AwsChallengeProgressPopup* live = me.get()) act(*live);
                               }));
    };
    bind(view->uiBtnOK(), [](AwsChallengeProgressPopup& popup) { popup.Close(); });
    // Must come before the subscriptions below: it resets the rows through SetupProgressUI, which
    // hides the ended icons and would wipe out what UpdateSoldOut had set.
    UpdateUIState(G::awsChallengeInfo.is_new_member == 1 ? UI_STATE::NEW_MEMBER : UI_STATE::OLD_MEMBER);
    // Shared by both level rows. The level to play is set before the level popup is queued, and
    // that popup is queued before Close, so it is already in place when TweenCompClose looks at
    // the queue.
    const auto toLevel = [](AwsChallengeProgressPopup& popup) {
        const UserInfo_Jons* user = User();
        if (user) G::NowPlayLevel = user->game_level;
        D::Add(D::POPUP_LEVELINFO);
        popup.Close();
    };
    for (UIAwsChallengeProgressRow* row : {view->rowLv30.get(), view->rowLv100.get()})
        if (row) bind(row->ButtonGo(), toLevel);
    if (UIAwsChallengeProgressRow* row = view->rowTreasure.get())
        bind(row->ButtonGo(), [](AwsChallengeProgressPopup& popup) {
            // Only notes the wish; the lobby is called from TweenCompClose, once this popup has
            // finished closing.
            popup.bMoveToTreasure = true;
            popup.Close();
        });
    // Waits for the stock to be ready, since its counts mean nothing earlier. First() ends the
    // subscription after one true value, so later stock changes do not reach the rows during this
    // showing.
    subscriptions_.push_back(G::awsChallengeReamin.initalized.AsObservable()
                                 .Where([](const bool& ready) { return ready; })
                                 .First()
                                 .Subscribe([self](const bool&) {
                                     if (AwsChallengeProgressPopup* live = self.get()) live->UpdateSoldOut();
                                 })
                                 .AddTo(this));
    // Unlike the stock, this one keeps running, and each new number of seconds rewrites the label
    // until Unbind disposes of it.
    subscriptions_.push_back(G::awsChallengeInfo.remain_time.AsObservable()
                                 .Subscribe([self](const std::int32_t& seconds) {
                                     AwsChallengeProgressPopup* live = self.get();
                                     if (!live) return;
                                     if (UIAwsChallengeProgress* body = live->ui.get())
                                         body->SetRemainTime(engine::Format(TEXT_REMAIN_TIME, GameUtils::SecToDHMS(seconds)));
                                 })
                                 .AddTo(this));
}

// Fills the rows from the reward flags and levels alone; stock is left to UpdateSoldOut. There is
// no early return for an unchanged state, so progress is recomputed on each show.
void AwsChallengeProgressPopup::UpdateUIState(UI_STATE state) {
    currentUIState = state;
    UIAwsChallengeProgress* view = ui.get();
    if (!view) return;
    const AWSChallengeInfo& info = G::awsChallengeInfo;
    const UserInfo_Jons* user = User();
    const bool member = state == UI_STATE::NEW_MEMBER;
    for (UIAwsChallengeProgressRow* row : {view->rowLv30.get(), view->rowLv100.get()})
        if (row) row->SetActiveRow(member);
    if (member) {
        // The current level is not cleared yet, hence the minus one: game_level 13 gives 12
        // cleared.
        const int cleared = user ? user->game_level - 1 : 0;
        if (UIAwsChallengeProgressRow* row = view->rowLv30.get())
            SetupProgressUI(*row, info.is_reward_level30.Value() == 1, cleared, G::aws_levelClearGoal_50);
        if (UIAwsChallengeProgressRow* row = view->rowLv100.get())
            SetupProgressUI(*row, info.is_reward_level100.Value() == 1, cleared, G::aws_levelClearGoal_150);
    }
    if (UIAwsChallengeProgressRow* row = view->rowTreasure.get()) {
        row->SetActiveRow(true);
        // The Treasure Hunt counts its own level, game_level_tbox, and its row is shown to old and
        // new members alike.
        SetupProgressUI(*row, info.is_reward_treasurehunt.Value() == 1, user ? user->game_level_tbox - 1 : 0,
                        G::aws_treasureClearGoal_5);
    }
}

// A rewarded goal shows its reward icon and has its go button disabled. With current 12 and max 50
// the text is "12/50" and the slider gets 0.24; with current 59 it stops at "50/50" and 1.
void AwsChallengeProgressPopup::SetupProgressUI(UIAwsChallengeProgressRow& row, bool rewarded, int current, int max) {
    row.SetActiveRewardIcon(rewarded);
    row.SetActiveGoButton(!rewarded);
    row.SetActiveSoldOutIcon(false);
    // The inner max keeps the upper bound from falling below 0, as std::clamp requires; a current
    // of -1 becomes 0.
    const int clamped = std::clamp(current, 0, std::max(max, 0));
    row.SetActiveSliderValue(max > 0 ? static_cast<float>(clamped) / static_cast<float>(max) : 0.f);
    row.SetProgressText(engine::Format("{0}/{1}", clamped, max));
}

// Lays the stock over the rows that UpdateUIState has set up. Goals already rewarded are passed
// over, so a player who has the card keeps the reward icon even when the stock runs out.
void AwsChallengeProgressPopup::UpdateSoldOut() {
    UIAwsChallengeProgress* view = ui.get();
    if (!view) return;
    const AWSChallengeInfo& info = G::awsChallengeInfo;
    const AWSChallengeRemainInfo& stock = G::awsChallengeReamin;
    if (info.is_reward_level30.Value() == 0)
        if (UIAwsChallengeProgressRow* row = view->rowLv30.get()) row->SetSoldOut(stock.level30_remain.Value() <= 0);
    if (info.is_reward_level100.Value() == 0)
        if (UIAwsChallengeProgressRow* row = view->rowLv100.get()) row->SetSoldOut(stock.level100_remain.Value() <= 0);
    if (info.is_reward_treasurehunt.Value() == 0)
        if (UIAwsChallengeProgressRow* row = view->rowTreasure.get())
            row->SetSoldOut(stock.treasurehunt_remain.Value() <= 0);
    // With cards left and no reward yet, the row still depends on the player's level. This must
    // follow SetSoldOut, which has just enabled the go button without looking at the level.
    if (stock.treasurehunt_remain.Value() > 0 && info.is_reward_treasurehunt.Value() == 0)
        if (UIAwsChallengeProgressRow* row = view->rowTreasure.get()) {
            const UserInfo_Jons* user = User();
            // A level just cleared counts as one more: game_level 20 with isClearLevel set gives
            // 21, which is enough for a start level of 21.
            const int reached = (user ? user->game_level : 0) + (G::isClearLevel ? 1 : 0);
            row->SetActiveGoButton(reached >= G::treasure_start_level);
            row->SetActiveRewardIcon(false);
        }
}

void AwsChallengeProgressPopup::Close() {
    if (isTween) return;
    BeginClose(&AwsChallengeProgressPopup::TweenCompClose);
}

void AwsChallengeProgressPopup::TweenCompClose() {
    // Ends the clock updates and click handlers first, so none of them acts on a popup that is
    // closed.
    Unbind();
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    // Runs last, after the popup has closed. Without an existing lobby the request is dropped.
    if (bMoveToTreasure)
        if (Lobby* lobby = Lobby::Existing()) lobby->CilckTreasureBoxButton();
}
