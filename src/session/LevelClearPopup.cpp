/*
 * Fills, animates and closes the panel shown after a won level, and chooses where the player goes
 * next. ShowPopup reports the play and calls InitPopup, which branches by level kind. For a normal
 * clear, TrophiesOfClear turns the score into starPoint, which drives the effects, the rank record
 * and the medals, while coroutines count the score up and light the trophies. isShowPopup marks a
 * clear as handled, so a re-show repeats none of that until a finishing close resets it. The
 * closing tweens end in callbacks that pick the path, and CheckSuccessShare hands over to the
 * loading popup.
 */
#include "session/LevelClearPopup.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "analytics/notifications/AskPushPopup.h"
#include "analytics/notifications/IosPushManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/GoodsEarnManager.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Observable.h"
#include "engine/Pool.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"
#include "events/MetaContentsManager.h"
#include "progression/ClearQuestSlot.h"
#include "server/NetworkManager.h"
#include "session/InGameLoadingPopup.h"
#include "session/IngameStateManager.h"
#include "session/MedalPoint.h"
#include "social/FacebookManager.h"
#include "social/HWShareConditionManager.h"
#include "social/ScrollFriendRankView.h"
#include "social/SuccessSharePopup.h"

namespace {

using G = GameGlobalData;

constexpr engine::Vector2 kEffectPosition{0.f, 47.f};

// The first-stage and resting trophy effects, with the colour their stand-in art takes.
constexpr const char* kEffects[] = {
    "FX_LvClear_BR02",     "FX_LvClear_SV02", "FX_LvClear_GD02", "FX_LvClear_TrophySV", "FX_LvClear_TrophyGD",
    "FX_LvClear_TrophyCS", "FX_LvClear_CS02", "FX_LvClear_BR03", "FX_LvClear_SV03",     "FX_LvClear_GD03",
};

// The pointer is writable because LevelUpForChallenge raises game_level through it. It is null
// without a network manager, so callers test it.
UserInfo_Jons* Player() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// Reads 0 without a player, which spares the callers a null check of their own.
int LevelReached() {
    const UserInfo_Jons* user = Player();
    return user ? user->game_level : 0;
}

int SessionScore() {
    const IngameStateManager* state = IngameStateManager::Instance();
    return state ? state->GetScore() : 0;
}

// The guest share-login report of the popup's steps; a logged-in player sends none.
void ShareButton(std::string_view step) {
    FacebookManager* social = FacebookManager::Instance();
    if (social && !social->isFBLogin) social->SendAppEventShareButton(step);
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void SetLocalY(const engine::Ref<engine::GameObject>& object, float y) {
    if (object) object->transform().localPosition.y = y;
}

// Finds a label by its place among the children, so the order in which BuildTemplate adds them is
// part of the contract. A missing frame, too few children or a child without a Text all give null.
engine::Text* ChildText(const engine::Ref<engine::GameObject>& frame, int index) {
    if (!frame || index >= frame->childCount()) return nullptr;
    return frame->GetChild(index)->GetComponent<engine::Text>();
}

// Spawning, testing and returning an effect must go through the same pool; otherwise IsSpawned
// would not recognise it, and EndFX and ReleaseFx2 would leave it on screen.
engine::Pool& EffectPool() { return engine::PoolManager::Pools(LevelClearPopup::kEffectPool); }

// The level's trophies before this clear: the session keeps them from before its own record of
// the clear; without a session, the stored ones.
int StoredStarsBeforeClear() {
    // A negative starPointBeforeClear means that the session kept no value, and the lookup falls
    // through to the stored record.
    if (const IngameStateManager* state = IngameStateManager::Instance(); state && state->starPointBeforeClear >= 0)
        return state->starPointBeforeClear;
    const GameDataManager* data = GameDataManager::Instance();
    const int stored = data ? data->GetStarPoint(G::NowPlayLevel) : -1;
    // Turns the −1 used for missing data into 0 trophies, so later comparisons start from a real
    // count.
    return std::max(0, stored);
}

engine::GameObject* Decoration(engine::GameObject& parent, std::string name, std::string sprite,
                               engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), position, size);
    object->AddComponent<engine::Image>()->sprite = std::move(sprite);
    return object;
}

// A score panel: 0 its backdrop, 1 its label, 2 its score text (and 3.. what the caller adds).
engine::GameObject* ScorePanel(engine::GameObject& parent, const char* name, float scoreX) {
    engine::GameObject* panel = Decoration(parent, name, "clear_score_bg", {0.f, -40.f}, {560.f, 160.f});
    Decoration(*panel, "Bg", "clear_score_inner", {0.f, 0.f}, {540.f, 140.f});
    PopupLayout::AddLocaleText(*panel, "ScoreLabel", "Popup_Text_Score", {scoreX, 36.f}, {260.f, 50.f}, 30);
    PopupLayout::AddText(*panel, "Score", "0", {scoreX, -24.f}, {300.f, 70.f}, 54);
    return panel;
}

} // namespace

// ---- the template ----

void LevelClearPopup::RegisterEffectTemplates() {
    for (const char* name : kEffects) {
        // A template registered earlier under the same name is kept, so the plain image fills gaps
        // and the repeated calls from SpawnEffect change nothing.
        if (engine::Templates::Has(name)) continue;
        engine::Templates::Register(name, [sprite = std::string(name)](engine::GameObject& root) {
            engine::RectData& rect = root.transform().rectData();
            rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
            rect.sizeDelta = {240.f, 240.f};
            auto* image = root.AddComponent<engine::Image>();
            image->sprite = sprite;
            // Touches pass through the effect to whatever lies behind it.
            image->raycastTarget = false;
        });
    }
}

// Builds the whole panel in its resting state: frames, quest area, lit trophies and medal panel
// start switched off, and InitPopup turns on what a clear needs. The component is added before the
// layout because the buttons and the frame are bound to it.
void LevelClearPopup::BuildTemplate(engine::GameObject& root) {
    RegisterEffectTemplates();
    ClearQuestSlot::RegisterTemplate();
    auto* popup = root.AddComponent<LevelClearPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {680.f, 1080.f});
    engine::GameObject& body = *frame.MainBG;
    popup->friendStrip = ScrollFriendRankView::Build(body, {0.f, -568.f}, {600.f, 140.f});

    // Back to front: the two backdrops, the trophy, the score panels, the quests, the buttons.
    engine::GameObject* defaultFrame =
        Decoration(body, "DefaultFrame", "clear_frame_default", {0.f, -190.f}, {620.f, 420.f});
    engine::GameObject* goldFrame = Decoration(body, "GoldFrame", "clear_frame_gold", {0.f, -120.f}, {620.f, 600.f});
    popup->DefaultFrame = defaultFrame;
    popup->GoldFrame = goldFrame;
    // Sits inside the gold frame, so it appears and disappears with that frame and needs no switch
    // of its own.
    engine::Button* challenge = PopupLayout::AddButton(*goldFrame, "ChallengeButton", "btn_challenge", {0.f, 250.f},
                                                       {300.f, 80.f}, *popup, &LevelClearPopup::OnChallengeButtonClick);
    PopupLayout::AddLocaleText(*challenge->gameObject(), "Label", "Popup_Button_Challenge", {0.f, 0.f}, {280.f, 70.f},
                               30);
    defaultFrame->SetActive(false);
    goldFrame->SetActive(false);

    popup->levelText = PopupLayout::AddText(body, "LevelText", "", {0.f, 460.f}, {600.f, 90.f}, 56);
    // The parent under which SpawnEffect places the trophy effects.
    popup->Parents = PopupLayout::Place(body, "Parents", {0.f, 200.f}, {300.f, 300.f});
    // Under the trophy effect, the three trophies of the level: the won ones light up.
    engine::GameObject* row = PopupLayout::Place(body, "TrophyRow", {0.f, 70.f}, {270.f, 72.f});
    popup->TrophyRow = row;
    for (int i = 0; i < 3; ++i) {
        // Three places 96 apart around the centre: −96, 0 and 96. The grey trophy stays on and the
        // lit one lies over it at the same spot, so LightTrophies has just the lit ones to switch.
        const engine::Vector2 at{-96.f + 96.f * static_cast<float>(i), 0.f};
        const std::string k = std::to_string(i + 1);
        Decoration(*row, "Trophy_Off" + k, "trophy_off", at, {72.f, 72.f});
        engine::GameObject* lit = Decoration(*row, "Trophy" + k, "trophy_" + k, at, {72.f, 72.f});
        lit->SetActive(false);
        popup->TrophyLit[static_cast<std::size_t>(i)] = lit;
    }
    popup->ChampFx = Decoration(body, "ChampFx", "champ_fx", {0.f, 250.f}, {260.f, 260.f});
    popup->champFXAnimator = popup->ChampFx->AddComponent<engine::Animator>();
    popup->ChampFx->SetActive(false);

    // The order of adding fixes the child indices. ScorePanel makes 0 to 2, then come Bonus as 3,
    // MedalIcon as 4 and MedalCount as 5. FillMedals looks up 2 and 5 by number, so a child
    // inserted in between would send the medal count to the wrong object.
    engine::GameObject* withMedals = ScorePanel(body, "frameInlcudeLeague", -130.f);
    engine::GameObject* bonus = PopupLayout::Place(*withMedals, "Bonus", {210.f, -24.f}, {120.f, 60.f});
    popup->medalBuffNumText = PopupLayout::AddText(*bonus, "medalBuffNumText", "", {0.f, 0.f}, {120.f, 60.f}, 30);
    popup->MedalTagObject = Decoration(*bonus, "MedalTagObject", "medal_tag", {0.f, 40.f}, {90.f, 34.f});
    popup->MedalTagObject->SetActive(false);
    Decoration(*withMedals, "MedalIcon", "icon_medal", {120.f, 36.f}, {60.f, 60.f});
    PopupLayout::AddText(*withMedals, "MedalCount", "0", {120.f, -24.f}, {160.f, 70.f}, 54); // child 5
    withMedals->SetActive(false);
    engine::GameObject* noMedals = ScorePanel(body, "frameNoLeague", 0.f);
    popup->frameInlcudeLeague = withMedals;
    popup->frameNoLeague = noMedals;
    popup->trFrameMedal = withMedals;
    popup->trFrameNoMedal = noMedals;
    popup->noMedalScoreText = ChildText(popup->frameNoLeague, 2);
    // The main score label starts on the panel without medals; FillMedals points it at the label
    // of whichever panel it shows.
    popup->socreText = popup->noMedalScoreText;
    popup->ItemBuff = Decoration(body, "ItemBuff", "medal_buff", {250.f, 60.f}, {70.f, 70.f});
    popup->ItemBuff->SetActive(false);
    popup->MedalAni_A = Decoration(body, "MedalAni_A", "medal_ani", {-230.f, -136.f}, {60.f, 60.f});
    popup->MedalAni_B = Decoration(body, "MedalAni_B", "medal_ani", {230.f, -143.f}, {60.f, 60.f});

    // The quest area: a one-slot window on a horizontal list, with a slide button either side.
    engine::GameObject* quests = PopupLayout::Place(body, "QuestSlotObject", {0.f, -250.f}, {640.f, 200.f});
    popup->QuestSlotObject = quests;
    popup->QuestBG = Decoration(*quests, "QuestBG", "quest_area_bg", {0.f, 0.f}, {640.f, 200.f});
    engine::GameObject* view = PopupLayout::Place(*quests, "QuestList", {0.f, 0.f}, {410.f, 130.f});
    // Clips the list to the one-slot window, so that the neighbouring quests stay hidden until a
    // slide brings them in.
    view->AddComponent<engine::RectMask2D>();
    auto* list = view->AddComponent<DynamicScrollRectHorizontal>();
    list->vertical = false;
    list->horizontal = true;
    // The list moves only by the popup's slides: nothing of the scroll view's own pulls it back.
    list->movementType = engine::ScrollRect::MovementType::Unrestricted;
    list->inertia = false;
    engine::GameObject* content = engine::GameObject::CreateUI("ContestList", view);
    // Anchor and pivot lie on the left edge, so anchoredPosition.x reads directly as the scroll
    // offset: 0 shows the first slot, −kSlotPitch the second and −2 × kSlotPitch the third.
    // SlideTarget and StartQuestTimers depend on this.
    engine::RectData& contentRect = content->transform().rectData();
    contentRect.anchorMin = contentRect.anchorMax = {0.f, 0.5f};
    contentRect.pivot = {0.f, 0.5f};
    contentRect.sizeDelta = {410.f, 130.f};
    list->content = content;
    popup->dynamicScrollRect = list;
    popup->ContestList = content;
    popup->LeftSlideObject = PopupLayout::AddButton(*quests, "LeftSlideButton", "btn_slide_left", {-262.f, 0.f},
                                                    {70.f, 90.f}, *popup, &LevelClearPopup::LeftSlideButton)
                                 ->gameObject();
    popup->RightSlideObject = PopupLayout::AddButton(*quests, "RightSlideButton", "btn_slide_right", {262.f, 0.f},
                                                     {70.f, 90.f}, *popup, &LevelClearPopup::RightSlideButton)
                                  ->gameObject();
    popup->QuestSlotItem = ClearQuestSlot::kTemplateName;
    quests->SetActive(false);

    engine::Button* next = PopupLayout::AddButton(body, "NextButton", "btn_next", {0.f, -460.f}, {300.f, 100.f}, *popup,
                                                  &LevelClearPopup::NextButton);
    PopupLayout::AddLocaleText(*next->gameObject(), "Label", "Popup_Button_Next", {0.f, 0.f}, {280.f, 90.f}, 40);
    frame.tween->Button1 = next->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {295.f, 495.f}, {80.f, 80.f},
                                                      *popup, &LevelClearPopup::Close)
                                   ->gameObject();

    // The layout as built is the one without quests.
    popup->frameMedalPos_NoQuest = withMedals->transform().localPosition.y;
    // The heights are read back from the built objects, so a change to the layout above carries
    // over to UpdateUIPositionByQuestExist. The score panel height serves both panels, which
    // ScorePanel places at the same y of −40.
    popup->fxQuestMedal_A_Pos_NoQuest = popup->MedalAni_A->transform().localPosition.y;
    popup->fxQuestMedal_B_Pos_NoQuest = popup->MedalAni_B->transform().localPosition.y;
    popup->defaultFramePos_NoQuest = defaultFrame->transform().localPosition.y;
    popup->goldFramePos_NoQuest = goldFrame->transform().localPosition.y;
}

// ---- the rules ----

bool LevelClearPopup::IsFirstTimeClear() {
    // A first clear is a win on the very level the player has reached, as long as that level is
    // below the limit. With 12 reached and a limit of 50, level 12 counts and a replay of level 7
    // does not. The test needs game_level as it was before the advance to the next level.
    const int reached = LevelReached();
    return G::NowPlayLevel == reached && reached < G::trophy_fx_skip_limit_level;
}

// Decides the trophies, the first-stage effect and whether a crystal is newly earned. It changes
// no state, so InitPopup can call it once for the frame and again for the record and get the same
// answer.
LevelClearPopup::Trophies LevelClearPopup::TrophiesOfClear(int score, int storedStars) {
    Trophies t;
    // In a challenge the score plays no part: the clear itself is worth 4, the crystal.
    if (G::isChallenge) {
        t.starPoint = 4;
        // The crystal was already held, so the replay has its own effect and is not marked as
        // earned.
        if (storedStars == 4) {
            t.effect = "FX_LvClear_CS02";
        } else {
            // A challenge is expected to start from three trophies. Another count is logged and
            // still yields 4, but crystalEarn stays false, so InitPopup does not announce a new
            // crystal.
            if (storedStars != 3) engine::Debug::LogError("PrevStartPoint is wrong!!");
            t.effect = "FX_LvClear_TrophyCS";
            t.crystalEarn = storedStars == 3;
        }
        return t;
    }
    const bool first = IsFirstTimeClear();
    // Tested from gold downwards, because a gold score also passes the silver and bronze limits.
    // With limits of 1000, 2000 and 3000, a score of 2500 fails the first test, passes the second
    // and gives 2.
    if (score >= G::star_point_3) {
        t = {3, first ? "FX_LvClear_TrophyGD" : "FX_LvClear_GD02", false};
    } else if (score >= G::star_point_2) {
        t = {2, first ? "FX_LvClear_TrophySV" : "FX_LvClear_SV02", false};
    } else if (score >= G::star_point_1) {
        t = {1, "FX_LvClear_BR02", false};
    }
    // Below bronze the clear counts no trophy, as the level's result did: no effect, nothing recorded.
    return t;
}

// The effect that stays once the first stage is over. 0 and 4 both give an empty name, and EndFX
// then spawns nothing.
std::string LevelClearPopup::RestingEffect(int stars) {
    switch (stars) {
    case 1: return "FX_LvClear_BR03";
    case 2: return "FX_LvClear_SV03";
    case 3: return "FX_LvClear_GD03";
    default: return {};
    }
}

// Tells whether the next level starts without a stop in the lobby: for a normal win on the level
// just reached, up to and including the level in the skip_lobby_level option. With the option at
// 10, clearing level 10 goes straight on and clearing 11 does not. Missing data, a missing row or
// a value that is no number all mean the lobby.
bool LevelClearPopup::SkipsLobby() {
    const UserInfo_Jons* user = Player();
    if (G::isChampLeagueLevel || !user || user->game_level != G::NowPlayLevel) return false;
    const UserGameDataContainer* data = GameDataManager::GameData();
    if (!data) return false;
    const auto row = std::find_if(data->gameOptionList.begin(), data->gameOptionList.end(),
                                  [](const GameOptionInfo_List& r) { return r.option_id == "skip_lobby_level"; });
    if (row == data->gameOptionList.end()) return false;
    const std::optional<int> value = NumberText::ParseInt(row->option_value);
    if (!value) {
        engine::Debug::LogWarning("[LevelClearPopup] skip_lobby_level is not a number: the lobby comes next");
        return false;
    }
    return *value >= user->game_level;
}

// Works out where one press of a slide button takes the list. The resting offsets are 0, −P and
// −2P for a pitch P. A press to the left from −P gives 0; a press to the right from 0 gives −P,
// and from −P it gives −2P if there are three slots. On false, target is left unwritten and the
// list should stay where it is.
bool LevelClearPopup::SlideTarget(bool left, float x, int slots, float& target) {
    const float one = -kSlotPitch;
    const float two = -2.f * kSlotPitch;
    if (left) {
        if (x >= one && x < 0.f)
            target = 0.f;
        else if (slots == 3 && x < one)
            target = one;
        else
            return false;
        return true;
    }
    // This step has no slot check of its own, because RightSlideButton already turns away fewer
    // than two quests.
    if (x > one)
        target = one;
    else if (slots == 3 && x >= two && x <= one)
        target = two;
    else
        return false;
    return true;
}

// Step counts from 0, hence the + 1: the first step shows a share of the score instead of 0, and
// the last one stands for the whole. If kCountSteps were 10, a score of 1000 at step 4 would give
// 100 × 5 = 500. Fractions are cut off.
int LevelClearPopup::CountedScore(int score, int step) {
    return static_cast<int>(static_cast<float>(score) / static_cast<float>(kCountSteps) * static_cast<float>(step + 1));
}

// ---- opening and the fill ----

void LevelClearPopup::ShowPopup() {
    // Drops a call made while isTween is set, so the reports below are not sent twice for one
    // opening.
    if (isTween) return;
    engine::Debug::Log(
        engine::Format("[LevelClearPopup] ShowPopup: level {0}, score {1}", G::NowPlayLevel, SessionScore()));
    const int level = G::NowPlayLevel;
    // Each history is reported, then forgotten.
    FacebookManager* social = FacebookManager::Instance();
    LocalDataManager* local = LocalDataManager::Instance();
    if (social) social->SendAppeventBoosterUseHistory(level);
    // Cleared even when there was no FacebookManager to report to, so the history does not run
    // into the next play of this level.
    if (local) local->ClearStartItemUseHistory(level);
    if (social) social->SendAppeventInGameItemUseHistory(level);
    if (local) local->ClearInGameItemUseHistory(level);
    if (social) social->SendAppeventInGameItemPurchaseHistory(level);
    if (local) local->ClearInGameItemPurchaseHistory(level);
    SetActive(GoldFrame, false);
    SetActive(DefaultFrame, false);
    // A win ends the losing streak of this level; a streak noted for another level is left alone.
    if (G::lastFailedLevel == level) {
        G::lastFailedCount = 0;
        G::lastFailedLevel = -1;
    }
    ShowBlocker(PopupBlocker::Scene);
    POPUP_DEFINE::POPUP_STATE(POPUP_DEFINE::POPUP_LEVELCLEAR);
    // The content is filled before BeginShow starts the opening tween. InitPopup also starts the
    // score and trophy routines, so their first waits already run while the panel opens.
    InitPopup();
    BeginShow(POPUP_DEFINE::POPUP_LEVELCLEAR, PopupBlocker::Scene, &LevelClearPopup::TweenComp);
    G::NowPlayLevelSuccess = true;
}

void LevelClearPopup::TweenComp() { isTween = false; }

// The level comes in as a parameter because treasure levels are numbered separately. Without a
// LocaleManager the title is the bare number.
void LevelClearPopup::FillTitleAndScore(int level) {
    if (engine::Text* title = levelText.get()) {
        std::string format = "{0}";
        if (const LocaleManager* locale = LocaleManager::Instance()) {
            locale->UpdateFont(title);
            format = locale->GetStr(strID_Level);
        }
        title->text = engine::Format(format, level);
    }
    // Written to both score labels, because FillMedals has not yet decided which panel will be
    // visible.
    const std::string score = std::to_string(SessionScore());
    SetText(socreText, score);
    SetText(noMedalScoreText, score);
}

// Fills the panel in three variants. A treasure level returns early with title and score; a champ
// league level adds quests and the crown effect, then returns; a normal level goes on to trophies,
// record and medals. The part before the isShowPopup test runs on every showing, the part after it
// once per clear.
void LevelClearPopup::InitPopup() {
    SetActive(MedalTagObject, false);
    // Treasure and crown clears win no trophies.
    SetActive(TrophyRow, !G::isTreauseLevel && !G::isChampLeagueLevel);
    if (G::isTreauseLevel) {
        SetActive(GoldFrame, false);
        SetActive(DefaultFrame, true);
        FillTitleAndScore(G::NowPlayTreasureLevel);
        StartCoroutine(ShowScore());
        return;
    }
    // Reports success to the hard level loader when one is in use; NONE has to stay NONE.
    if (G::hardLevelLoaderType != HardLevelLoaderType::NONE) G::SetHardLevelLoaderType(HardLevelLoaderType::SUCCESSED);
    const LifeManager* lives = LifeManager::Instance();
    SetActive(ItemBuff, lives && lives->isMedalBuff == 1);

    // Read before RefreshRankData runs, and passed on to TrophiesOfClear and FillMedals, so that
    // both measure the clear against the same earlier result.
    const int stored = StoredStarsBeforeClear();
    // The gold frame follows this clear's own trophies, on the first showing and on a re-show alike.
    const int clearStars = TrophiesOfClear(SessionScore(), stored).starPoint;
    const int reached = LevelReached();
    // The gold frame carries the challenge button, so it needs a player who has reached
    // challengeLevel, three trophies in this clear, a level below the one reached, and no
    // challenge under way. With challengeLevel at 30 and level 50 reached, three trophies on level
    // 20 show it; two trophies, or a win on level 50 itself, show the default frame.
    const bool gold = reached >= G::challengeLevel && clearStars == 3 && G::NowPlayLevel < reached && !G::isChallenge;
    SetActive(GoldFrame, gold);
    SetActive(DefaultFrame, !gold);

    FillQuestSlots();
    SetActive(MedalAni_A, false);
    SetActive(MedalAni_B, false);

    if (G::isChampLeagueLevel) {
        // Undoes what the shared part above may have switched on, since a crown clear has neither
        // the gold frame nor the medal buff.
        SetActive(GoldFrame, false);
        SetActive(ItemBuff, false);
        SetActive(DefaultFrame, true);
        // Has to be on before WaitForFrame sets the animator's trigger one frame later.
        SetActive(ChampFx, true);
        StartCoroutine(WaitForFrame());
        if (frameNoLeague) frameNoLeague->SetActive(true);
        if (frameInlcudeLeague) frameInlcudeLeague->SetActive(false);
        FillTitleAndScore(G::NowPlayLevel);
        StartCoroutine(ShowScore());
        return;
    }

    SetActive(ChampFx, false);
    FillTitleAndScore(G::NowPlayLevel);
    // A re-show stops here with frames, quest slots, title and score filled in again. The steps
    // below belong to the clear and not to the showing: repeating them would send the events, the
    // rank record and the medals a second time.
    if (isShowPopup) return;
    isShowPopup = true;

    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventFinaleTime(1);
    ShareButton("0");

    // Same inputs as for clearStars above, so the frame and the trophies agree.
    const Trophies trophies = TrophiesOfClear(SessionScore(), stored);
    starPoint = trophies.starPoint;
    if (trophies.crystalEarn) {
        G::showCrystalEarn = true;
        G::showCrystalLevel = G::NowPlayLevel;
    }
    // Below bronze there is no effect name, and fx1 stays null; EndFX copes with that.
    fx1 = trophies.effect.empty() ? nullptr : SpawnEffect(trophies.effect);
    engine::Debug::Log(engine::Format("[LevelClearPopup] level {0}: {1} trophies, effect {2}", G::NowPlayLevel,
                                      starPoint, trophies.effect.empty() ? "none" : trophies.effect));

    if (NetworkManager* network = NetworkManager::Instance())
        network->RefreshRankData(G::NowPlayLevel, SessionScore(), starPoint);
    StartCoroutine(ShowScore());
    if (ScrollFriendRankView* strip = friendStrip.get()) strip->SetLevel(G::NowPlayLevel);

    // Comes last because it starts the trophy routine, which reads starPoint and later returns fx1
    // to the pool.
    FillMedals(stored);
}

// Applies the clear to the medals, then shows the panel with or without the medal column and
// starts the trophy animation. Stepwise ShowFX runs for a first clear that gains something; other
// clears get ShowFX2.
void LevelClearPopup::FillMedals(int storedStars) {
    const MedalPoint::ClearMedals medals = MedalPoint::ApplyClear(starPoint, storedStars);
    const bool withMedals = medals.showMedalFrame;
    if (frameInlcudeLeague) frameInlcudeLeague->SetActive(withMedals);
    if (frameNoLeague) frameNoLeague->SetActive(!withMedals);
    if (engine::Text* score = ChildText(withMedals ? frameInlcudeLeague : frameNoLeague, 2)) {
        // The text is copied before socreText moves to the new label, or the visible panel would
        // show whatever that label held until ShowScore next writes to it.
        if (socreText) score->text = socreText->text;
        socreText = score;
    }
    if (withMedals) {
        if (engine::Text* count = ChildText(frameInlcudeLeague, 5)) count->text = std::to_string(medals.points);
        tempHonorBuffPoint = medals.bonus;
        SetActive(MedalTagObject, medals.showMedalTag);
        SetText(medalBuffNumText, medals.bonusText);
    }
    // A replay that gains no trophy has its single shake; a first-time clear a step per trophy.
    StartCoroutine(!medals.gainsNothing && IsFirstTimeClear() ? ShowFX() : ShowFX2());
}

// ---- the quest slots ----

void LevelClearPopup::FillQuestSlots() {
    // Shows the quests that moved forward in this play. The slot index is shared by the session's
    // counters and the server's quest list. With counts of 2, 0 and 1, slots 0 and 2 are shown and
    // questCnt is 2. A missing list, an empty one or no progress hides the area and restores the
    // layout without quests.
    NetworkManager* network = NetworkManager::Instance();
    const std::vector<QuestInfo_Json>* quests = network ? network->questInfoList() : nullptr;
    const auto noQuests = [this] {
        SetActive(QuestSlotObject, false);
        UpdateUIPositionByQuestExist(false);
    };
    if (!quests || quests->empty()) {
        noQuests();
        return;
    }
    std::vector<int> advanced;
    const IngameStateManager* state = IngameStateManager::Instance();
    FacebookManager* social = FacebookManager::Instance();
    for (int i = 0; i < IngameStateManager::kQuestSlots; ++i) {
        if (!state || state->GetCurrentQuestCount(i) <= 0) continue;
        advanced.push_back(i);
        // The list may be shorter than kQuestSlots, so the index is tested before the quest is
        // read.
        if (social && static_cast<std::size_t>(i) < quests->size())
            social->SendAppEventQuestClearLevelSuccess((*quests)[static_cast<std::size_t>(i)].qid,
                                                       (*quests)[static_cast<std::size_t>(i)].q_order);
    }
    questCnt = static_cast<int>(advanced.size());
    if (questCnt == 0) {
        noQuests();
        return;
    }
    SetActive(QuestSlotObject, true);
    UpdateUIPositionByQuestExist(true);
    // With one quest there is nothing to slide to.
    SetActive(LeftSlideObject, questCnt >= 2);
    SetActive(RightSlideObject, questCnt >= 2);

    // The slots of an earlier fill go; the list destroys those it holds.
    DynamicScrollRect* list = dynamicScrollRect.get();
    if (list) {
        list->RemoveAllListObjects();
    } else {
        for (const engine::Ref<engine::GameObject>& slot : listObj)
            if (slot) engine::Destroy(slot.get());
    }
    // Must be emptied before refilling, because StartQuestTimers finds the slots by their position
    // in this vector.
    listObj.clear();
    std::vector<engine::GameObject*> objects;
    for (const int index : advanced) {
        engine::GameObject* slot = engine::Templates::Instantiate(QuestSlotItem, ContestList.get());
        if (!slot) continue;
        engine::RectData& rect = slot->transform().rectData();
        rect.anchorMin = rect.anchorMax = {0.f, 0.5f};
        rect.pivot = {0.f, 0.5f};
        if (auto* row = slot->GetComponent<ClearQuestSlot>()) row->SetSlot(index);
        listObj.emplace_back(slot);
        objects.push_back(slot);
    }
    if (list)
        list->Init(this, 0, objects, 0, questCnt, ItemHeightSize, ItemHeightSpacing, 1, 0.f, 0.f, ItemHeightSize,
                   false);
    if (ContestList) {
        // A slide left over from an earlier showing would go on pulling the list away, so it is
        // stopped before the list returns to the first slot.
        engine::tween::DOKill(ContestList->transform());
        ContestList->transform().rectData().anchoredPosition.x = 0.f;
    }
    StartQuestTimers();
}

// Plays the quests one after another. The first animates at once. At 1.5 s the list begins its
// one-second move to the second, which animates as the move starts. With three quests the list
// moves on at 2.5 s, and the third animates at 3.5 s, when that move has ended.
void LevelClearPopup::StartQuestTimers() {
    const engine::Ref<LevelClearPopup> self(this);
    // The bound matters because listObj can be shorter than questCnt: a slot that failed to
    // instantiate was skipped in the fill.
    const auto animate = [this](int k) {
        if (k < static_cast<int>(listObj.size()) && listObj[static_cast<std::size_t>(k)])
            if (auto* row = listObj[static_cast<std::size_t>(k)]->GetComponent<ClearQuestSlot>()) row->SetAnimation();
    };
    // The timer can outlast the popup, so it holds a Ref and runs the step after checking that the
    // popup still exists. The raw this inside animate relies on that check, so animate must not be
    // handed to a timer by another route.
    const auto later = [this, self](double seconds, std::function<void(LevelClearPopup&)> step) {
        engine::Observable<>::Timer(seconds)
            .Subscribe([self, step = std::move(step)](auto) {
                if (LevelClearPopup* live = self.get()) step(*live);
            })
            .AddTo(gameObject());
    };
    const auto moveTo = [](LevelClearPopup& p, float x) {
        if (p.ContestList) engine::tween::DOAnchorPosX(p.ContestList->transform(), x, 1.f);
    };
    animate(0);
    if (questCnt >= 2)
        later(1.5, [animate, moveTo](LevelClearPopup& p) {
            moveTo(p, -kSlotPitch);
            animate(1);
        });
    if (questCnt >= 3) {
        later(2.5, [moveTo](LevelClearPopup& p) { moveTo(p, -2.f * kSlotPitch); });
        later(3.5, [animate](LevelClearPopup&) { animate(2); });
    }
}

// Moves the panels, medal animations and frames between two sets of heights to make room for the
// quest area. Only y changes, and both score panels take the same height, so it does not matter
// which one is shown afterwards.
void LevelClearPopup::UpdateUIPositionByQuestExist(bool isQuestExist) {
    SetActive(QuestBG, isQuestExist);
    SetLocalY(trFrameMedal, isQuestExist ? frameMedalPos : frameMedalPos_NoQuest);
    SetLocalY(trFrameNoMedal, isQuestExist ? frameMedalPos : frameMedalPos_NoQuest);
    SetLocalY(MedalAni_A, isQuestExist ? fxQuestMedal_A_Pos : fxQuestMedal_A_Pos_NoQuest);
    SetLocalY(MedalAni_B, isQuestExist ? fxQuestMedal_B_Pos : fxQuestMedal_B_Pos_NoQuest);
    SetLocalY(DefaultFrame, isQuestExist ? defaultFramePos : defaultFramePos_NoQuest);
    SetLocalY(GoldFrame, isQuestExist ? goldFramePos : goldFramePos_NoQuest);
}

// Holds isSlide from the start of the tween to its end, so that a further press cannot compute a
// target from a list still in motion. The callback goes through a Ref because the popup may be
// gone by then.
void LevelClearPopup::Slide(float target) {
    if (!ContestList) return;
    isSlide = true;
    engine::tween::DOAnchorPosX(ContestList->transform(), target, kSlideSeconds)
        .OnComplete([self = engine::Ref<LevelClearPopup>(this)] {
            if (LevelClearPopup* live = self.get()) live->isSlide = false; // callbackSlideMove
        });
}

void LevelClearPopup::LeftSlideButton() {
    float target = 0.f;
    // SlideTarget is meant for resting offsets of at least two slots, so presses during a tween or
    // a slide are ignored.
    if (isTween || isSlide || questCnt < 2 || !ContestList) return;
    if (SlideTarget(true, ContestList->transform().rectData().anchoredPosition.x, questCnt, target)) Slide(target);
}

void LevelClearPopup::RightSlideButton() {
    float target = 0.f;
    if (isTween || isSlide || questCnt < 2 || !ContestList) return;
    if (SlideTarget(false, ContestList->transform().rectData().anchoredPosition.x, questCnt, target)) Slide(target);
}

// ---- the effects and routines ----

engine::GameObject* LevelClearPopup::SpawnEffect(const std::string& name) {
    // The pool finds effects by template name, so the names must be registered before the spawn;
    // repeating it costs just a lookup per name.
    RegisterEffectTemplates();
    engine::GameObject* fx = EffectPool().Spawn(name, Parents.get());
    if (!fx) return nullptr;
    engine::Transform& t = fx->transform();
    t.rectData().anchoredPosition = kEffectPosition;
    t.localPosition = {};
    // An effect coming back from the pool may still carry the scale of its last use.
    t.localScale = {1.f, 1.f, 1.f};
    return fx;
}

// The IsSpawned test keeps an effect from being returned twice, for instance when fx2 still refers
// to one released at an earlier close.
void LevelClearPopup::ReleaseFx2() {
    if (engine::GameObject* rest = fx2.get(); rest && EffectPool().IsSpawned(rest)) EffectPool().Despawn(rest);
}

void LevelClearPopup::Shake() {
    if (Main) engine::tween::DOShakePosition(Main->transform(), kShakeSeconds, 5.f, 10, 90.f, true);
}

engine::Routine LevelClearPopup::ShowScore() {
    for (int i = 0; i < kCountSteps; ++i) {
        // The wait comes before the first write, so by then FillMedals has already moved socreText
        // to the visible panel.
        co_await engine::WaitForSeconds(kCountStepSeconds);
        // The score is read anew at each step, and both labels are written, so the count is right
        // on either panel.
        const std::string text = GameUtils::SetCommaText(CountedScore(SessionScore(), i));
        SetText(socreText, text);
        SetText(noMedalScoreText, text);
    }
    co_await engine::WaitForSeconds(kCountRestSeconds);
}

// The short variant: one shake, with the final trophies lit together. Each case waits 1.2 s after
// the sound starts, so EndFX comes 2 s after the routine began; the crystal splits that time into
// 0.6 s for the gold sound and 0.6 s for its own.
engine::Routine LevelClearPopup::ShowFX2() {
    co_await engine::WaitForSeconds(0.8);
    Shake();
    LightTrophies(starPoint);
    switch (starPoint) {
    case 1:
    case 2:
    case 3:
        AudioManager::PlayEffect(starPoint == 1   ? SoundCommon::BRONZE_TROPHY_CLEAR
                                 : starPoint == 2 ? SoundCommon::SILVER_TROPHY_CLEAR
                                                  : SoundCommon::GOLD_TROPHY_CLEAR,
                                 false);
        co_await engine::WaitForSeconds(1.2);
        break;
    case 4:
        AudioManager::PlayEffect(SoundCommon::GOLD_TROPHY_CLEAR, false);
        co_await engine::WaitForSeconds(0.6);
        AudioManager::PlayEffect(SoundCommon::CRYSTAL_TROPHY_CLEAR, false);
        co_await engine::WaitForSeconds(0.6);
        break;
    default: co_await engine::WaitForSeconds(1.2); break;
    }
    EndFX();
}

// The stepwise variant for a first clear: bronze, silver and gold light up in turn, each with a
// shake and a sound. EndFX follows after 2.0 s for bronze, 2.2 s for silver (0.8 + 0.8 + 0.6) and
// 3.217 s for gold (0.8 + 0.8 + 1.0 + 0.617).
engine::Routine LevelClearPopup::ShowFX() {
    co_await engine::WaitForSeconds(0.8);
    Shake();
    if (starPoint >= 1) LightTrophies(1);
    AudioManager::PlayEffect(SoundCommon::BRONZE_TROPHY_CLEAR, false);
    switch (starPoint) {
    case 1: co_await engine::WaitForSeconds(1.2); break;
    case 2:
        co_await engine::WaitForSeconds(0.8);
        Shake();
        LightTrophies(2);
        AudioManager::PlayEffect(SoundCommon::SILVER_TROPHY_CLEAR, false);
        co_await engine::WaitForSeconds(0.6);
        break;
    case 3:
        co_await engine::WaitForSeconds(0.8);
        Shake();
        LightTrophies(2);
        AudioManager::PlayEffect(SoundCommon::SILVER_TROPHY_CLEAR, false);
        co_await engine::WaitForSeconds(1.0);
        Shake();
        LightTrophies(3);
        AudioManager::PlayEffect(SoundCommon::GOLD_TROPHY_CLEAR, false);
        co_await engine::WaitForSeconds(0.617);
        break;
    case 4:
        co_await engine::WaitForSeconds(0.8);
        Shake();
        AudioManager::PlayEffect(SoundCommon::CRYSTAL_TROPHY_CLEAR, false);
        co_await engine::WaitForSeconds(0.617);
        break;
    default: break;
    }
    EndFX();
}

// Trophies 1..count lit (a crystal clear holds all three), the rest grey.
void LevelClearPopup::LightTrophies(int count) {
    for (int i = 0; i < 3; ++i) SetActive(TrophyLit[static_cast<std::size_t>(i)], i < count);
}

// Both trophy routines end here. It sets the row to its final count and swaps the first-stage
// effect for the resting one. A crystal is left out of the swap because RestingEffect has no name
// for 4, and despawning fx1 would leave the place empty.
void LevelClearPopup::EndFX() {
    LightTrophies(starPoint);
    if (engine::GameObject* first = fx1.get(); first && EffectPool().IsSpawned(first) && starPoint != 4)
        EffectPool().Despawn(first);
    // A crystal keeps its first-stage effect.
    const std::string rest = RestingEffect(starPoint);
    if (!rest.empty()) fx2 = SpawnEffect(rest);
}

engine::Routine LevelClearPopup::WaitForFrame() {
    co_await engine::NextFrame{};
    // Exactly 2 selects the double crown, for sound and animation alike; other values count as a
    // single crown.
    const bool two = G::champLeagueExceptPoint == 2;
    AudioManager::PlayEffect(two ? SoundCommon::CHAMP_LEAGUE_CROWN_GET_2 : SoundCommon::CHAMP_LEAGUE_CROWN_GET_1,
                             false);
    if (engine::Animator* animator = champFXAnimator.get()) animator->SetTrigger(two ? "Crown2" : "Crown");
}

// ---- the closes ----

void LevelClearPopup::BaseClosePopupCompleted() {
    FinishClose();
    // Ends this clear's handling, so the next ShowPopup runs the once-per-clear part again. A
    // callback that means to bring the same clear back must not come through here.
    isShowPopup = false;
    if (ScrollFriendRankView* strip = friendStrip.get()) strip->OnClose();
}

// Starts the way back to the lobby. The guards drop a second press during the tween or after
// closing, so the share report and the callback run once.
void LevelClearPopup::Close() {
    if (isTween || !IsOpen()) return;
    ShareButton("2");
    if (GoodsEarnManager* goods = GoodsEarnManager::Instance()) goods->CancelEarnEffect();
    BeginClose(&LevelClearPopup::OnCloseTweenComplete);
}

// The champ league path leaves before ReleaseFx2, because its branch of InitPopup spawns no trophy
// effect. A normal clear may first ask about push notifications, and the path onwards then waits
// for that popup to call goOn.
void LevelClearPopup::OnCloseTweenComplete() {
    BaseClosePopupCompleted();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    if (G::isChampLeagueLevel) {
        CheckSuccessShare(false, false, true);
        return;
    }
    ReleaseFx2();
    // Captures nothing and calls a static method, so it can run long after this popup has closed.
    const auto goOn = [] { CheckSuccessShare(false, false, false); };
    const IosPushManager* push = IosPushManager::Instance();
    const int level = G::NowPlayLevel;
    std::optional<AskPushPopup::Type> ask;
    // The question for the last level takes precedence; the ordinary one is considered when the
    // first does not apply.
    if (push && push->CheckLastLevelClearPushAsking(level)) ask = AskPushPopup::Type::LAST_LEVEL_CLEAR;
    else if (push && push->CheckLevelClearPushAsking(level)) ask = AskPushPopup::Type::LEVEL_CLEAR;
    // Without a question or without its popup, the flow goes straight on, so the player is not
    // left on an empty scene.
    if (AskPushPopup* popup = ask ? AskPushPopup::Instance() : nullptr) {
        popup->ShowPopup(*ask, goOn);
        return;
    }
    goOn();
}

void LevelClearPopup::NextButton() {
    if (isTween || !IsOpen()) return;
    ShareButton("3");
    BeginClose(&LevelClearPopup::OnNextLevelTweenComplete);
}

void LevelClearPopup::OnNextLevelTweenComplete() {
    BaseClosePopupCompleted();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    ReleaseFx2();
    // Has to be asked before AdvanceLevelReached, because it compares the level just played with
    // the one reached, and the advance would make them differ.
    if (SkipsLobby()) {
        IngameStateManager::AdvanceLevelReached();
        // The next level starts from here without the lobby, so its life is taken now.
        if (LifeManager* lives = LifeManager::Instance()) lives->RemoveOneLife();
        engine::Debug::Log(
            engine::Format("[LevelClearPopup] skip_lobby_level: straight on to level {0}", G::NowPlayLevel));
        CheckSuccessShare(true, false, false);
        return;
    }
    CheckSuccessShare(false, false, G::isChampLeagueLevel);
}

void LevelClearPopup::OnChallengeButtonClick() {
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    CloseToChallenge();
}

// The challenge flags are set after the guard, so a press that is ignored does not turn the next
// play into a challenge. From then on TrophiesOfClear rates a clear as a crystal.
void LevelClearPopup::CloseToChallenge() {
    if (isTween || !IsOpen()) return;
    G::isChallenge = true;
    G::showCrystalEarn = false;
    G::crystalAccess = G::CrystalAccess::CHALLENGE;
    BeginClose(&LevelClearPopup::TweenCompCloseToPlay);
}

// Restarts the same level as a challenge: the life and coin displays are hidden, one life is
// spent, and the loading popup is asked for a restart.
void LevelClearPopup::TweenCompCloseToPlay() {
    BaseClosePopupCompleted();
    if (IngameStateManager* state = IngameStateManager::Instance()) {
        SetActive(state->LifeUI, false);
        SetActive(state->CoinUI, false);
    }
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    ReleaseFx2();
    if (LifeManager* lives = LifeManager::Instance()) lives->RemoveOneLife();
    CheckSuccessShare(true, false, false);
}

// A temporary close. Unlike the other ways out, it neither returns effects to the pool nor calls
// CheckSuccessShare, so the scene stays where it is.
void LevelClearPopup::Close1() {
    if (isTween || !IsOpen()) return;
    BeginClose(&LevelClearPopup::TweenCompClose1);
}

void LevelClearPopup::TweenCompClose1() {
    // isShowPopup stays set: the re-show from the queue repeats no trophy, record or medal.
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

// Raises the level once: with 30 reached and level 30 played, it becomes 31, and a second call
// finds 31 against 30 and does nothing. A replay of a lower level leaves it alone. The change is
// made to the user record in memory.
void LevelClearPopup::LevelUpForChallenge() {
    if (isTween) return;
    if (UserInfo_Jons* user = Player(); user && user->game_level == G::NowPlayLevel) user->game_level += 1;
}

// The last station of the finishing closes: it offers a share if one is due and then opens the
// loading popup with the three flags. With no offer, no manager or no share popup, it goes on at
// once.
void LevelClearPopup::CheckSuccessShare(bool isRestart, bool isTreasure, bool isChampLeague) {
    // The flags are copied, since the share popup may call this after the present call has
    // returned.
    const auto goOn = [isRestart, isTreasure, isChampLeague] {
        if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance())
            loading->ShowPopup(isRestart, isTreasure, isChampLeague);
    };
    MetaContentsManager* meta = MetaContentsManager::Instance();
    HWShareConditionManager* share = meta ? &meta->hwShareManager : nullptr;
    using Level = HWShareConditionManager::LevelKind;
    // Treasure is tested first, so it wins if both flags are set.
    const Level level = isTreasure ? Level::Treasure : isChampLeague ? Level::Champ : Level::Normal;
    const std::optional<HWShareConditionManager::ShareOffer> offer =
        share ? share->ChooseShareKind(level) : std::nullopt;
    SuccessSharePopup* popup = offer ? SuccessSharePopup::Instance() : nullptr;
    if (!popup) {
        goOn();
        return;
    }
    popup->ShowPopup(static_cast<int>(offer->kind), offer->count, goOn);
}
