/*
 * Shows the daily mission's mood, gauge and time, and in reward mode claims and presents the gifts
 * the player has reached. ShowPopup(true) hides the buttons, and once the opening tween ends the
 * claim goes to the server; a success grants and saves the gift, then plays the gift-box sequence
 * on the sequencer. When the sequence ends, a further gift due starts the next claim, otherwise
 * the buttons return. The mission object holds the mood that these steps read, so the order around
 * MakeMirelHappier matters: granting comes before the rise, the reward panel after it.
 */
#include "progression/DailyMissionPopup.h"

#include <algorithm>
#include <utility>

#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Pool.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;

constexpr float kRewardSlotGap = 120.f; // between the middles of neighbouring reward slots

// The key stands in for the text when no LocaleManager exists.
std::string Text(std::string_view key) {
    const LocaleManager* locale = LocaleManager::Instance();
    return locale ? locale->GetStr(key) : std::string(key);
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    // A label that is gone is ignored, so callers need no check of their own.
    engine::Text* live = label.get();
    if (!live) return;
    live->text = std::move(text);
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->UpdateFont(live);
}

// Returns null when the parent is gone or the pool yields nothing; callers must check, or pass the
// result to SetLayer, which accepts null.
engine::GameObject* Spawn(std::string_view pool, const std::string& name, const engine::Ref<engine::GameObject>& under) {
    engine::GameObject* parent = under.get();
    if (!parent) return nullptr;
    engine::GameObject* spawned = engine::PoolManager::Pools(pool).Spawn(name, parent);
    if (!spawned) return nullptr;
    // A reused object can keep what its last user set: the loading effect, for one, is scaled to
    // 80 after it is spawned.
    spawned->transform().localPosition = {0.f, 0.f, 0.f};
    spawned->transform().localScale = {1.f, 1.f, 1.f};
    return spawned;
}

// Used in pairs for the mascot and loading effects: the UI effect layer after a spawn, the default
// layer before a despawn, so that pooled objects do not carry the popup's layer to their next
// user.
void SetLayer(engine::GameObject* effect, std::string_view layer) {
    if (!effect) return;
    if (engine::Canvas* canvas = effect->GetComponent<engine::Canvas>()) canvas->sortingLayerName = std::string(layer);
    GameUtils::ChangeCanvasLayer(&effect->transform(), layer);
}

// Every grant is on disk before the panel shows it: buffs, lives, the saved game data and the store.
// False when the saved game data could not be written.
bool CommitGrant() {
    // Missing managers are skipped; without a GameDataManager the result stays true. Prefs::Save
    // runs even when writing the game data failed, so that part of the grant still gets its save.
    if (LifeManager* lives = LifeManager::Instance()) {
        lives->SaveLifeData();
        lives->SavemedalData();
        lives->SaveTurtleData();
        lives->SaveUFOData();
        lives->SaveRocketData();
        lives->SaveOneMoveData();
    }
    const GameDataManager* data = GameDataManager::Instance();
    const bool saved = !data || data->SaveTextFileFromJsonData();
    engine::Prefs::Save();
    return saved;
}

// A mascot effect: the mood's picture (the artwork's particle layers come with their own canvases).
void BuildMirelEffect(engine::GameObject& root, int number, float size) {
    root.transform().rectData().sizeDelta = {size, size};
    engine::GameObject* picture = engine::GameObject::CreateUI("Picture", &root);
    picture->transform().rectData().sizeDelta = {size, size};
    picture->AddComponent<engine::Image>()->sprite = "stm_mirel_" + std::to_string(number);
}

} // namespace

std::string DailyMissionRemainText(int seconds) {
    // Whole days are cut, not rounded: a day and a half reads "1 Days", and one second under a day
    // already uses the SecToDHMS form.
    if (seconds < GameConstant::ONE_DAY) return GameUtils::SecToDHMS(seconds);
    return engine::Format("{0} Days", seconds / GameConstant::ONE_DAY);
}

std::string DailyMissionPopup::MirelIdleName(int mood) {
    // The numbering runs against the mood: mood 0 gives 04, mood 3 gives 01. The clamp keeps the
    // result within the four names that RegisterEffectTemplates registers.
    return engine::Format("FX_Lobby_Mirel0{0}iDle", 4 - std::clamp(mood, 0, 3));
}

std::string DailyMissionPopup::MirelChangeName(int mood) {
    // Same reversed numbering as the idle name. The result serves both as template name and as
    // animator state name.
    return engine::Format("FX_Lobby_Mirel0{0}", 4 - std::clamp(mood, 0, 3));
}

void DailyMissionPopup::RegisterEffectTemplates() {
    // Both daily mission popups call this while building, so each registration checks for its name
    // first. The four numbers cover all that MirelIdleName and MirelChangeName can return.
    for (int number = 1; number <= 4; ++number) {
        const std::string idle = engine::Format("FX_Lobby_Mirel0{0}iDle", number);
        if (!engine::Templates::Has(idle))
            engine::Templates::Register(idle, [number](engine::GameObject& root) { BuildMirelEffect(root, number, 180.f); });
        const std::string change = engine::Format("FX_Lobby_Mirel0{0}", number);
        if (!engine::Templates::Has(change))
            engine::Templates::Register(change, [number](engine::GameObject& root) {
                BuildMirelEffect(root, number, 220.f);
                engine::Animator* animator = root.AddComponent<engine::Animator>();
                // The state carries the template's own name, because the mood-change step plays it
                // through MirelChangeName.
                animator->AddState(engine::Format("FX_Lobby_Mirel0{0}", number), 4.f);
            });
    }
    if (!engine::Templates::Has("FX_Icon_Complete"))
        engine::Templates::Register("FX_Icon_Complete", [](engine::GameObject& root) {
            root.transform().rectData().sizeDelta = {56.f, 56.f};
            root.AddComponent<engine::Image>()->sprite = "stm_complete";
        });
    if (!engine::Templates::Has("FX_Loading"))
        engine::Templates::Register("FX_Loading", [](engine::GameObject& root) {
            // One unit wide, so the scale of 80 set in SetRewardToServer makes it 80 by 80.
            root.transform().rectData().sizeDelta = {1.f, 1.f};
            root.AddComponent<engine::Image>()->sprite = "stm_loading";
        });
}

// ---- the template ----

void DailyMissionPopup::BuildTemplate(engine::GameObject& root) {
    RegisterEffectTemplates();
    auto* popup = root.AddComponent<DailyMissionPopup>();
    popup->sequencer = root.AddComponent<DoSequencer>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 820.f});
    engine::GameObject& body = *frame.MainBG;

    popup->pivotMirelFX = PopupLayout::Place(body, "PivotMirelFX", {0.f, 250.f}, {200.f, 200.f});
    popup->txtDesc = PopupLayout::AddText(body, "Desc", "", {0.f, 85.f}, {560.f, 110.f}, 28);

    // The gauge: three segments, each with its completion icon and the pivot of its mark.
    engine::GameObject* gauge = PopupLayout::Place(body, "Gauge", {0.f, -30.f}, {480.f, 48.f});
    gauge->AddComponent<engine::Image>()->sprite = "stm_gage_bg";
    // With x at -160, 0 and 160, the icons land at -100, 60 and 220. Pivot and icon share a spot,
    // so the mark spawned later sits exactly on the fixed icon.
    for (int k = 0; k < 3; ++k) {
        const float x = -160.f + 160.f * static_cast<float>(k);
        engine::GameObject* segment =
            PopupLayout::Place(*gauge, "Gage" + std::to_string(k + 1), {x, 0.f}, {150.f, 36.f});
        segment->AddComponent<engine::Image>()->sprite = "stm_gage";
        popup->goGage[k] = segment;
        engine::GameObject* pivot =
            PopupLayout::Place(*gauge, "PivotComplete" + std::to_string(k + 1), {x + 60.f, 0.f}, {56.f, 56.f});
        popup->pivotComplete[k] = pivot;
        engine::GameObject* icon =
            PopupLayout::Place(*gauge, "Complete" + std::to_string(k + 1), {x + 60.f, 0.f}, {56.f, 56.f});
        icon->AddComponent<engine::Image>()->sprite = "stm_complete";
        popup->goComplete[k] = icon;
    }
    engine::GameObject* fill = PopupLayout::Place(*gauge, "GageFX", {0.f, 0.f}, {480.f, 48.f});
    engine::Animator* gageAnimator = fill->AddComponent<engine::Animator>();
    // These names must match kTriggers in ShowGiftEarned, one for each mood before a gift.
    for (const char* state : {"Gage_Reward1", "Gage_Reward2", "Gage_Reward3"}) gageAnimator->AddState(state, 0.6f);
    popup->fxAnimator = gageAnimator;

    popup->txtRemainTime = PopupLayout::AddText(body, "RemainTime", "", {0.f, -110.f}, {560.f, 50.f}, 28);
    PopupLayout::AddButton(body, "InfoButton", "btn_info", {-270.f, 360.f}, {70.f, 70.f}, *popup,
                           &DailyMissionPopup::OnClickInfo);
    engine::Button* close = PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 360.f}, {80.f, 80.f},
                                                   *popup, &DailyMissionPopup::OnClickClose);
    popup->goCloseBtn = close->gameObject();
    frame.tween->CloseButton = close->gameObject();
    engine::Button* present = PopupLayout::AddButton(body, "PresentButton", "btn_ok", {0.f, -300.f}, {260.f, 90.f},
                                                     *popup, &DailyMissionPopup::OnClickPresent);
    PopupLayout::AddLocaleText(*present->gameObject(), "Label", "Popup_Button_Play", {0.f, 0.f}, {240.f, 80.f});
    popup->goGiftBtn = present->gameObject();

    // The explanation panel.
    engine::GameObject* info = PopupLayout::Place(body, "InfoPopup", {0.f, 0.f}, {600.f, 780.f});
    info->AddComponent<engine::Image>()->sprite = "stm_reward_bg";
    PopupLayout::AddLocaleText(*info, "Text", "Outgame_Description_Mirel_ShortTerm_Mission_Explain_3", {0.f, 60.f},
                               {540.f, 300.f}, 30);
    PopupLayout::AddButton(*info, "InfoCloseButton", "btn_close", {250.f, 340.f}, {80.f, 80.f}, *popup,
                           &DailyMissionPopup::OnClickInfoClose);
    popup->goInfoPopup = info;

    // The reward panel: the gift box, its rewards, open and continue.
    engine::GameObject* reward = PopupLayout::Place(body, "Reward", {0.f, 0.f}, {640.f, 820.f});
    reward->AddComponent<engine::Image>()->sprite = "stm_reward_bg";
    popup->txtRewardDesc = PopupLayout::AddText(*reward, "RewardDesc", "", {0.f, 300.f}, {580.f, 100.f}, 30);
    engine::GameObject* box = PopupLayout::Place(*reward, "GiftBox", {0.f, 110.f}, {200.f, 200.f});
    box->AddComponent<engine::Image>()->sprite = "stm_giftbox";
    engine::Animator* boxAnimator = box->AddComponent<engine::Animator>();
    // ShowRewardPopoup triggers DailyGift1 to DailyGift3 by the mood after its rise; the open
    // button triggers Open.
    for (const char* state : {"DailyGift1", "DailyGift2", "DailyGift3", "Open"}) boxAnimator->AddState(state, 1.f);
    popup->animatorRewardFX = boxAnimator;
    // The slots are built at x -240 to 240, but ShowRewardPopoup moves those it uses so that they
    // sit centred. listRewardImgTxt is in slot order, and its length caps how many rewards can be
    // shown.
    for (int k = 0; k < 5; ++k) {
        const float x = kRewardSlotGap * static_cast<float>(k - 2);
        engine::GameObject* slot = PopupLayout::Place(*reward, "Reward" + std::to_string(k + 1), {x, -70.f},
                                                      {110.f, 140.f});
        UIImageTextPair pair;
        pair.root = slot;
        engine::GameObject* icon = PopupLayout::Place(*slot, "Icon", {0.f, 20.f}, {90.f, 90.f});
        pair.image = icon->AddComponent<engine::Image>();
        pair.text = PopupLayout::AddText(*slot, "Count", "", {0.f, -50.f}, {110.f, 40.f}, 26);
        popup->listRewardImgTxt.push_back(pair);
    }
    engine::Button* open = PopupLayout::AddButton(*reward, "OpenButton", "btn_ok", {0.f, -260.f}, {260.f, 90.f},
                                                  *popup, &DailyMissionPopup::OnClickRewardOpen);
    PopupLayout::AddLocaleText(*open->gameObject(), "Label", "Popup_Button_Open", {0.f, 0.f}, {240.f, 80.f});
    popup->goBtnRewardOpen = open->gameObject();
    // Occupies the same place as the open button; the reward code shows at most one of the two at
    // a time.
    engine::Button* next = PopupLayout::AddButton(*reward, "ContinueButton", "btn_ok", {0.f, -260.f}, {260.f, 90.f},
                                                  *popup, &DailyMissionPopup::OnClickRewardContinue);
    PopupLayout::AddLocaleText(*next->gameObject(), "Label", "Popup_Button_Mirel_Continue", {0.f, 0.f},
                               {240.f, 80.f});
    popup->goBtnRewardContinue = next->gameObject();
    popup->goReward = reward;

    // The claim's loading effect over its blocker, and the connection-lost panel.
    engine::GameObject* blocker = PopupLayout::Place(body, "LoadingBlocker", {0.f, 0.f}, {640.f, 820.f});
    blocker->AddComponent<engine::Image>()->sprite = "stm_reward_bg";
    popup->goLoadingBlocker = blocker;
    popup->trPivotLoadingFX = PopupLayout::Place(*blocker, "PivotLoadingFX", {0.f, 0.f}, {1.f, 1.f});
    engine::GameObject* lost = PopupLayout::Place(body, "ConnectionLost", {0.f, 0.f}, {600.f, 420.f});
    lost->AddComponent<engine::Image>()->sprite = "popup_bg";
    PopupLayout::AddLocaleText(*lost, "Text", "Popup_Description_Mirel_Connection_Lost", {0.f, 50.f},
                               {540.f, 200.f}, 30);
    PopupLayout::AddOKButton(*lost, {0.f, -130.f}, {240.f, 90.f}, *popup,
                             &DailyMissionPopup::OnClickConnectionLostClose);
    popup->goConnectionLost = lost;
}

// The time handler holds a bare this, so it must be removed even if the popup goes without being
// closed.
void DailyMissionPopup::OnDestroy() { StopListening(); }

// ---- opening and closing ----

int DailyMissionPopup::Mood() const {
    // Without the mission object the mood reads 0, which gives an empty gauge and the 04 mascot.
    const STMManger* machine = stm.get();
    return machine ? static_cast<int>(machine->MirelFeeling()) : 0;
}

void DailyMissionPopup::ShowPopup(bool reward) {
    if (isTween) return;
    // stm has to be set before InitPopup, which reads the mood and subscribes through it.
    stm = STMManger::Instance();
    isReward = reward;
    // Starts out true in reward mode and drops to false at a failed claim; closing reports to the
    // mission only if it is still true.
    claimedAll_ = reward;
    // Panels that an earlier show left open are hidden before the popup appears.
    SetActive(goConnectionLost, false);
    SetActive(goInfoPopup, false);
    SetActive(goLoadingBlocker, false);
    SetActive(goReward, false);
    InitPopup();
    StartShow(D::POPUP_DAILYMISSION, PopupBlocker::Lobby, [self = engine::Ref<DailyMissionPopup>(this)] {
        if (DailyMissionPopup* live = self.get()) live->TweenComp();
    });
}

void DailyMissionPopup::TweenComp() {
    isTween = false;
    // The claim waits for the opening tween, so its loading effect and sequence start on a panel
    // already in place.
    if (isReward) SetRewardToServer();
}

void DailyMissionPopup::InitPopup() {
    // In reward mode the player cannot close until OnSequenceEnd brings the buttons back or the
    // connection-lost panel offers its own.
    SetButtons(!isReward);
    SpawnMirel();
    UpdateDesc();
    UpdateGauge();
    remainTimePrefix = Text("Outgame_Description_Mirel_DMisson_leftTime");
    // Drops the handler of an earlier show before adding one, so the event reaches this popup only
    // once.
    StopListening();
    if (STMManger* machine = stm.get()) {
        remainSubscription_ = machine->OnReaminTimeChange.Add(this, [this](int seconds) { UpdateRemainTime(seconds); });
        remainSubscribed_ = true;
        UpdateRemainTime(machine->RemainTime());
    }
    // The fill effect stays hidden until the sequence's first step switches it on.
    if (engine::Animator* fx = fxAnimator.get()) fx->gameObject()->SetActive(false);
}

void DailyMissionPopup::SetButtons(bool shown) {
    SetActive(goCloseBtn, shown);
    SetActive(goGiftBtn, shown);
}

void DailyMissionPopup::UpdateDesc() {
    // Every mood but HAPPIEST shares one text, so the call from OnSequenceEnd changes the
    // description only when that mood is reached.
    SetLabel(txtDesc, Text(Mood() == static_cast<int>(STMManger::MirelStatus::HAPPIEST)
                               ? "Outgame_Description_Mirel_ShortTerm_Mission_Explain_4"
                               : "Outgame_Description_Mirel_ShortTerm_Mission_Explain_3"));
}

void DailyMissionPopup::UpdateGauge() {
    const int mood = Mood();
    for (int k = 0; k < 3; ++k) {
        // Segment k lights from mood k + 1 on: mood 2 lights the first two and leaves the third
        // dark.
        SetActive(goGage[k], mood >= k + 1);
        SetActive(goComplete[k], mood >= k + 1);
    }
}

void DailyMissionPopup::SpawnMirel() {
    // fxMirel is overwritten without a despawn, so the mascot it held must have gone back to the
    // pool before this call.
    engine::GameObject* effect = Spawn(kMirelPool, MirelIdleName(Mood()), pivotMirelFX);
    SetLayer(effect, GameConstant::LAYER_UI_FX);
    fxMirel = effect;
}

void DailyMissionPopup::DespawnMirel(engine::Ref<engine::GameObject>& effect) {
    engine::GameObject* live = effect.get();
    // The caller's reference is cleared up front, so a repeated call does nothing and the object
    // is not returned twice through it.
    effect = nullptr;
    if (!live) return;
    SetLayer(live, GameConstant::LAYER_DEFAULT);
    engine::PoolManager::Pools(kMirelPool).Despawn(live);
}

void DailyMissionPopup::StopListening() {
    // Remove runs once per subscription, though closing and a later OnDestroy both come here.
    if (!remainSubscribed_) return;
    remainSubscribed_ = false;
    if (STMManger* machine = stm.get()) machine->OnReaminTimeChange.Remove(remainSubscription_);
}

void DailyMissionPopup::UpdateRemainTime(int seconds) {
    // Negative values are dropped, and the time shown last stays.
    if (seconds < 0) return;
    SetLabel(txtRemainTime, engine::Format("{0} {1}", remainTimePrefix, DailyMissionRemainText(seconds)));
}

void DailyMissionPopup::ClosePopup() {
    StartClose([self = engine::Ref<DailyMissionPopup>(this)] {
        if (DailyMissionPopup* live = self.get()) live->OnClosePopupCompleted();
    });
}

void DailyMissionPopup::OnClosePopupCompleted() {
    FinishClose();
    StopListening();
    DespawnMirel(fxMirel);
    // The mark outlives the step that spawned it and is returned here, to the stage pool rather
    // than the mascots' one.
    if (engine::GameObject* mark = fxMark.get()) engine::PoolManager::Pools(kStagePool).Despawn(mark);
    fxMark = nullptr;
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    // Every gift reached was claimed and shown: the machine moves on (to the next gift, back to
    // IN_PROGRESS, or to ALL_REWARD_EARNED). After a failed claim it stays and gives again at its
    // next check.
    const bool report = isReward && claimedAll_;
    // Cleared before the report, so that a show started from inside OnGiveRewardResult is not
    // undone by this line.
    isReward = false;
    if (report)
        if (STMManger* machine = stm.get()) machine->OnGiveRewardResult(true);
}

// ---- buttons ----

void DailyMissionPopup::OnClickInfo() { SetActive(goInfoPopup, true); }
void DailyMissionPopup::OnClickInfoClose() { SetActive(goInfoPopup, false); }

void DailyMissionPopup::OnClickPresent() {
    if (isTween) return;
    // Queued before closing, so that the next popup is already waiting when OnClosePopupCompleted
    // decides whether to hide the blocker.
    D::Add(D::POPUP_LEVELINFO);
    ClosePopup();
}

void DailyMissionPopup::OnClickClose() {
    if (isTween) return;
    ClosePopup();
}

// Leaves through the normal close; the failed claim has set claimedAll_ to false, so nothing is
// reported to the mission.
void DailyMissionPopup::OnClickConnectionLostClose() {
    SetActive(goConnectionLost, false);
    ClosePopup();
}

// ---- the claim ----

void DailyMissionPopup::SetRewardToServer() {
    // The loading effect hangs under this blocker, so the blocker is switched on before the effect
    // is spawned.
    SetActive(goLoadingBlocker, true);
    if (engine::GameObject* loading = Spawn(kNetworkPool, "FX_Loading", trPivotLoadingFX)) {
        loading->transform().localScale = {80.f, 80.f, 1.f};
        SetLayer(loading, GameConstant::LAYER_UI_FX);
        fxLoading = loading;
    }
    NetworkManager* network = NetworkManager::Instance();
    // With no NetworkManager the claim takes the failure path, which lifts the blocker and shows
    // the connection-lost panel.
    if (!network) {
        OnSetRewardResult(false);
        return;
    }
    // The reply can arrive after the popup is destroyed, hence the Ref instead of a bare this.
    network->ReqSetMirelHappiness([self = engine::Ref<DailyMissionPopup>(this)](bool ok) {
        if (DailyMissionPopup* live = self.get()) live->OnSetRewardResult(ok);
    });
}

void DailyMissionPopup::OnSetRewardResult(bool ok) {
    // The loading state is cleared on success and failure alike, before the outcome is looked at.
    SetActive(goLoadingBlocker, false);
    if (engine::GameObject* loading = fxLoading.get()) {
        SetLayer(loading, GameConstant::LAYER_DEFAULT);
        engine::PoolManager::Pools(kNetworkPool).Despawn(loading);
    }
    fxLoading = nullptr;
    setResult = ok;
    if (!ok) {
        // The machine stays in GIVE_REWARD and gives again at its next check, not at once.
        claimedAll_ = false;
        if (STMManger* machine = stm.get()) machine->giveDeferred = false;
        SetActive(goConnectionLost, true);
        return;
    }
    // Granting must come first: it looks the gift up by the current mood, and the sequence raises
    // that mood. It also puts the save ahead of the animations, so leaving during them does not
    // cost the player the items.
    GrantClaimedGift();
    ShowGiftEarned();
}

void DailyMissionPopup::GrantClaimedGift() {
    // The server has counted the claim: the gift is the player's now, whatever happens next.
    STMManger* machine = stm.get();
    // The mood has not risen yet, so it serves directly as the index of the claimed gift.
    const STMManger::STMRewardInfo* gift = machine ? machine->GetRewardInfo(Mood()) : nullptr;
    if (!gift) {
        engine::Debug::LogWarning("[STM] the claimed gift has no content; nothing to grant");
        return;
    }
    for (const STMManger::RewardPair& reward : gift->rewards) GameUtils::EarnItemByIID(reward.id, reward.count);
    // The outcome of the save only changes the log; the sequence follows either way.
    if (CommitGrant()) engine::Debug::Log(engine::Format("[STM] gift {0} granted and saved", gift->step));
    else engine::Debug::LogError(engine::Format("[STM] gift {0} granted but not saved", gift->step));
}

// ---- the gift-box sequence ----

void DailyMissionPopup::ShowGiftEarned() {
    DoSequencer* steps = sequencer.get();
    if (!steps) return;
    // Steps left from the previous gift are dropped, as one show can run this sequence several
    // times.
    steps->Clear();
    const engine::Ref<DailyMissionPopup> self(this);
    // Wraps an action so that it receives the live popup and is skipped if the popup is gone. The
    // actions read the mood when they run, not when they are queued, which is why the same Mood()
    // call gives the old mood in step 1 and the new one after step 3.
    const auto with = [self](void (*action)(DailyMissionPopup&)) {
        return std::make_shared<DoInstant>([self, action] {
            if (DailyMissionPopup* live = self.get()) action(*live);
        });
    };
    // 1. The gauge fills for the mood before the gift.
    steps->Add(with([](DailyMissionPopup& p) {
        engine::Animator* fx = p.fxAnimator.get();
        if (fx) {
            fx->gameObject()->SetActive(true);
            static constexpr const char* kTriggers[] = {"Gage_Reward1", "Gage_Reward2", "Gage_Reward3"};
            const int mood = p.Mood();
            // Only moods 0 to 2 have a trigger; the check keeps the index inside the array.
            if (mood >= 0 && mood < 3) fx->SetTrigger(kTriggers[mood]);
        }
        AudioManager::PlayEffect(SoundCommon::MIREL_GAGE_CHANGE, false);
    }));
    steps->Add(std::make_shared<DoDelay>(kGageWait));
    // 3. The mood rises; 4. the new step's mark; 5. the gauge shows it.
    steps->Add(with([](DailyMissionPopup& p) {
        // The rise has to come before the mark, gauge and mascot are updated, since they all read
        // the new mood.
        if (STMManger* machine = p.stm.get()) machine->MakeMirelHappier();
        const int mood = p.Mood();
        if (mood >= 1 && mood <= 3) {
            // When one show gives several gifts, the previous mark is returned before fxMark is
            // overwritten; its segment keeps the fixed icon that UpdateGauge switches on.
            if (engine::GameObject* old = p.fxMark.get()) engine::PoolManager::Pools(kStagePool).Despawn(old);
            p.fxMark = Spawn(kStagePool, "FX_Icon_Complete", p.pivotComplete[mood - 1]);
        }
        p.UpdateGauge();
        if (engine::Animator* fx = p.fxAnimator.get()) fx->gameObject()->SetActive(false);
    }));
    steps->Add(std::make_shared<DoDelay>(kMarkWait));
    // 7. The mood-change effect replaces the old mascot.
    steps->Add(with([](DailyMissionPopup& p) {
        // The change effect is spawned before the old mascot is taken away, so the pivot is not
        // left empty between them.
        engine::GameObject* change = Spawn(kMirelPool, MirelChangeName(p.Mood()), p.pivotMirelFX);
        SetLayer(change, GameConstant::LAYER_UI_FX);
        if (change)
            if (engine::Animator* animator = change->GetComponent<engine::Animator>())
                animator->Play(MirelChangeName(p.Mood()), 0.75f);
        p.fxMirelFadeIn = change;
        AudioManager::PlayEffect(SoundCommon::MIREL_FEELING_CHANGE, false);
        p.DespawnMirel(p.fxMirel);
    }));
    steps->Add(std::make_shared<DoDelay>(kMoodWait));
    // 10. The mascot of the new mood.
    steps->Add(with([](DailyMissionPopup& p) {
        // SpawnMirel may overwrite fxMirel here because step 7 has emptied it. The change effect
        // is released only after the new mascot has been spawned.
        p.SpawnMirel();
        p.DespawnMirel(p.fxMirelFadeIn);
    }));
    steps->Add(std::make_shared<DoDelay>(kPanelWait));
    // The sequence halts here until done is called, which OnClickRewardContinue does when the
    // player leaves the reward panel.
    steps->Add(std::make_shared<DoWait>([self](std::function<void()> done) {
        if (DailyMissionPopup* live = self.get()) live->ShowRewardPopoup(std::move(done));
    }));
    steps->StartSequence([self] {
        if (DailyMissionPopup* live = self.get()) live->OnSequenceEnd();
    });
}

void DailyMissionPopup::OnSequenceEnd() {
    const STMManger* machine = stm.get();
    // More than one gift can be due: each goes through its own claim and its own sequence, and the
    // buttons stay hidden until none is left.
    if (machine && machine->IsNeedToReward()) {
        SetRewardToServer();
        return;
    }
    SetButtons(true);
    UpdateDesc();
}

void DailyMissionPopup::ShowRewardPopoup(std::function<void()> done) {
    SetActive(goBtnRewardContinue, false);
    SetActive(goBtnRewardOpen, true);
    OnRewardPopupClose = std::move(done);
    SetLabel(txtRewardDesc, Text("Outgame_Description_Mirel_ShortTerm_Mission_Get_Box_1"));
    const int mood = Mood();
    const STMManger* machine = stm.get();
    // The mood has risen by now, so minus 1 leads back to the gift that GrantClaimedGift handed
    // out: mood 2 reads entry 1.
    const STMManger::STMRewardInfo* gift = machine ? machine->GetRewardInfo(mood - 1) : nullptr;
    // A copy is kept, because OnClickRewardOpen still needs the step after this method has
    // returned. Without a gift the panel opens with all its slots hidden.
    rewardInfo = gift ? std::optional<STMManger::STMRewardInfo>(*gift) : std::nullopt;
    const std::size_t shown = rewardInfo ? rewardInfo->rewards.size() : 0;
    // The item icons: this may be the first reward shown since the lobby opened.
    ImageManager* images = ImageManager::Instance();
    if (images) images->PlaceRewardSprites();
    // Three rewards land at x -120, 0 and 120, two at -60 and 60. shown - 1 is unsigned, but it is
    // computed only for a k below shown, so shown is at least 1 there. Rewards beyond the number
    // of slots are not drawn.
    for (std::size_t k = 0; k < listRewardImgTxt.size(); ++k) {
        if (k >= shown) {
            listRewardImgTxt[k].SetActive(false);
            continue;
        }
        // The rewards shown sit centred in the row, however many there are.
        if (engine::GameObject* slot = listRewardImgTxt[k].root.get())
            slot->transform().rectData().anchoredPosition.x =
                kRewardSlotGap * (static_cast<float>(k) - static_cast<float>(shown - 1) * 0.5f);
        const STMManger::RewardPair& reward = rewardInfo->rewards[k];
        std::string icon;
        // Id 9 takes its picture from the ninth package image if the list is that long; otherwise
        // its icon name is empty.
        if (reward.id == 9)
            icon = images && images->PackageItemImage.size() > 8 ? images->PackageItemImage[8] : std::string();
        else
            icon = GameUtils::GetItemIcon(reward.id);
        listRewardImgTxt[k].Init(std::move(icon), GameUtils::RewardCountToString(reward.count, false));
    }
    SetActive(goReward, true);
    if (engine::Animator* box = animatorRewardFX.get()) {
        box->gameObject()->SetActive(true);
        // The names match the states added in BuildTemplate; the clamp keeps a mood outside 1 to 3
        // on the nearest of them.
        box->SetTrigger(engine::Format("DailyGift{0}", std::clamp(mood, 1, 3)));
    }
}

void DailyMissionPopup::OnClickRewardOpen() {
    // Both buttons go, so the box cannot be opened twice while its animation plays.
    SetActive(goBtnRewardOpen, false);
    SetActive(goBtnRewardContinue, false);
    if (engine::Animator* box = animatorRewardFX.get()) box->SetTrigger("Open");
    // The gift was granted when its claim succeeded; opening only shows it.
    if (rewardInfo)
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventSTMBoxOpen(rewardInfo->step);
    DoSequencer* steps = sequencer.get();
    if (!steps) return;
    steps->Delay(kOpenSoundDelay, [] { AudioManager::PlayEffect(SoundCommon::GIFT_BOX_OPEN, false); });
    // Until this fires there is no button to continue with, so the sequence cannot move on sooner.
    steps->Delay(kContinueDelay, [self = engine::Ref<DailyMissionPopup>(this)] {
        DailyMissionPopup* live = self.get();
        if (!live) return;
        SetLabel(live->txtRewardDesc, Text("Outgame_Description_Amazon_Challenges_Congre"));
        SetActive(live->goBtnRewardContinue, true);
    });
}

void DailyMissionPopup::OnClickRewardContinue() {
    if (engine::Animator* box = animatorRewardFX.get()) box->gameObject()->SetActive(false);
    SetActive(goReward, false);
    // Emptied before the call: done ends the sequence's wait, and what follows can lead to
    // ShowRewardPopoup again, which stores a new callback here.
    if (auto done = std::exchange(OnRewardPopupClose, nullptr)) done();
}
