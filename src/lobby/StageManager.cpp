/*
 * Builds the lobby's level map from pooled pages, keeps the player's marker on its ball and plays
 * the timed walk to the next level after a win. Start builds the pages and then either runs the
 * walk or starts the lobby's popup queue. The page list holds a limited window of pages, and
 * GetReplaceObject rebinds a page to another stage. Balls are found through the pages bound at
 * that moment, so a lookup can fail for a level that exists. The walk is a set of timers counted
 * from one moment, sharing UserCurrentStage, myPicture and two progress flags, and it ends in
 * HandOver. RegisterTemplates supplies the prefabs that the pool spawns by name.
 */
#include "lobby/StageManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "board/ITEM_TYPE.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Observable.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/Templates.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"
#include "core/OneClearBoosterInfo.h"
#include "lobby/LevelBall.h"
#include "lobby/MiniMapSlot.h"
#include "lobby/Lobby.h"
#include "lobby/Stage.h"
#include "lobby/StageRectOcclusion.h"
#include "server/NetworkManager.h"
#include "social/FriendsPicture.h"
#include "social/UserPicture.h"

using engine::GameObject;
using G = GameGlobalData;
using D = POPUP_DEFINE;

namespace {

engine::Pool& StagePool() { return engine::PoolManager::Pools(StageManager::kPoolName); }

// Null both without a network manager and without a user record, so callers test this one result
// before they use the record.
UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// Gives 0 when there is no record. FindLevelball rejects levels below 1, so no marker is placed in
// that case.
int PlayerLevel() {
    const UserInfo_Jons* user = User();
    return user ? user->game_level : 0;
}

// Levels and stages both count from 1. With 15 levels to a stage, level 15 gives 14 / 15 + 1 = 1
// and level 16 gives 2. Level 0 still gives 1, because integer division truncates toward zero.
int StageOf(int level) { return (level - 1) / StageManager::kLevelsPerStage + 1; }

// Guards the Despawn calls in this file: a null reference, or an object that has already gone back
// to the pool, fails the test and is left alone.
bool Pooled(const GameObject* object) { return object && StagePool().IsSpawned(object); }

// The parameters are taken by value so that they live in the coroutine's frame across the wait; a
// reference could dangle by the time the action runs.
engine::Routine CallAfter(float seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds(seconds);
    if (action) action();
}

} // namespace

// Searches the live objects on each call instead of caching a pointer, so the result is null when
// no manager is found. If there are several, the first one found is used.
StageManager* StageManager::Existing() {
    const auto found = engine::FindObjectsOfType<StageManager>();
    return found.empty() ? nullptr : found.front();
}

// ---------------------------------------------------------------------------------------------
// scene start

void StageManager::Start() {
    moveNextLevelFlag = false;
    // The pages have to exist before MoveNextLevel runs below, since the walk looks up the cleared
    // ball on them. Without a user record no map is built.
    if (User())
        SetStageAll(-1);
    else
        engine::Debug::Log("game_init doesn't call");

    NetworkManager* network = NetworkManager::Instance();
    const int level = PlayerLevel();
    // After a win game_level is still the level just cleared, because the walk raises it later.
    // That is why the data of level + 1 is requested here and that of the level itself in the
    // other branch. At the last level there is no next one to ask for.
    if (G::isClearLevel) {
        if (network && User() && level < G::GameMaxLevel) network->GetLevelCollectData(level + 1);
        MoveNextLevel();
    } else {
        if (network && User()) network->GetLevelCollectData(level);
        if (Lobby* lobby = Lobby::Existing()) lobby->StartLevelEndPopupSequence();
    }
}

void StageManager::OnDestroy() {
    // The walk's timers end with this component. A lobby left after the level was raised but
    // before the page refresh would otherwise walk again from the new level next time.
    if (walkLevelRaised_ && !walkPageRefreshed_) {
        // If the lobby is left before the level is raised, the flags stay as they are and the walk
        // can still play from its start. Once the page refresh is done, the walk has cleared them
        // itself.
        G::isClearLevel = false;
        G::isLastStageLevelClear = false;
    }
    // Covers the crystal effect's timers as well, as ShowCrystalTrophyEranFX stores them in the
    // same list.
    for (const auto& timer : walkTimers_) timer.Dispose();
    walkTimers_.clear();
}

// ---------------------------------------------------------------------------------------------
// building and binding

void StageManager::CalculateMaxLevelAndMaxStage() {
    // The level being played wins over the saved one; 0 means that none is set.
    const int level = G::NowPlayLevel != 0 ? G::NowPlayLevel : PlayerLevel();
    // One page past the last playable stage is allowed, for the coming-soon page. With a
    // GameMaxStage of 10, level 166 would be stage 12 and is held at 11.
    UserCurrentStage = std::min(StageOf(level), G::GameMaxStage + 1);
    offsetLevel = level;
}

// Rebuilds the whole map. A stage of -1 shows the player's own stage and focuses their level at
// the end; another value opens that stage, overwrites UserCurrentStage with it and skips the
// focusing.
void StageManager::SetStageAll(int stage) {
    CalculateMaxLevelAndMaxStage();
    int view = UserCurrentStage;
    if (stage != -1) UserCurrentStage = view = stage;

    DynamicScrollRect* list = stageScroll.get();
    GameObject* content = list ? list->content.get() : nullptr;
    if (!list || !content) {
        engine::Debug::LogError("[StageManager] the map has no page list");
        return;
    }

    // Pages of an earlier build go back to the pool, their balls first.
    std::vector<GameObject*> old;
    // The children are copied to a separate list first, so that despawning a page cannot disturb
    // the list being walked. The balls below are handled in the same way.
    for (const auto& child : content->children()) old.push_back(child.get());
    for (GameObject* page : old) {
        if (!Pooled(page)) continue;
        if (engine::Transform* holder = page->transform().Find("LevelBalls")) {
            std::vector<GameObject*> balls;
            for (const auto& ball : holder->gameObject().children()) balls.push_back(ball.get());
            for (GameObject* ball : balls)
                if (Pooled(ball)) StagePool().Despawn(ball);
        }
        StagePool().Despawn(page);
    }

    // Without a stage count (no game data yet) the pool keeps its size for a later map.
    if (G::GameMaxStage >= 1)
        StageRectOcclusion::MaxContentSize = std::min(StageRectOcclusion::MaxContentSize, G::GameMaxStage);
    // Keeps at least one page even if the limit is 0. The limit is a static that the min above can
    // lower but not raise, so a smaller value carries over to later builds.
    const int pooled = std::max(1, StageRectOcclusion::MaxContentSize);
    int first = view;
    // Slides the window back so that its last page is at most the coming-soon page. With 20
    // stages, 5 pages and view 20, 20 + 5 - 2 = 23 exceeds 20, so first becomes 17 and the pages
    // cover 17 to 21.
    if (first + pooled - 2 > G::GameMaxStage) first = G::GameMaxStage - pooled + 2;
    // Without game data GameMaxStage can be 0, and the line above could then give a value below 1.
    first = std::max(1, first);

    std::vector<GameObject*> pages;
    // Used when no page carries a LayoutElement with a positive minimum height.
    float pageHeight = 2048.f;
    for (int i = 0; i < pooled; ++i) {
        GameObject* page = StagePool().Spawn(Stage::kTemplateName);
        if (!page) continue;
        if (const auto* layout = page->GetComponent<engine::LayoutElement>(); layout && layout->minHeight > 0.f)
            pageHeight = layout->minHeight;
        Stage* view_ = page->GetComponent<Stage>();
        // The stage number has to be set before Refresh, which takes no argument and works on the
        // page's bound stage. The page is also parented and scaled by then.
        if (view_) view_->currentStageNumber = first + i;
        page->SetParent(content, false);
        page->transform().localScale = {1.f, 1.f, 1.f};
        pages.push_back(page);
        if (view_) view_->Refresh();
    }

    if (StageRectOcclusion* positioner = stageRectOcclusion.get()) {
        // The page height is handed over before Init, so that the positioner has the real height
        // when it is set up for the level.
        positioner->_stageMinHeight = pageHeight;
        positioner->Init(offsetLevel);
    }
    // The list counts from 0 while stages count from 1, hence view - 1 and first - 1;
    // GetReplaceObject adds the 1 back. The count of GameMaxStage + 1 includes the coming-soon
    // page.
    list->Init(this, view - 1, pages, first - 1, G::GameMaxStage + 1, pageHeight, 0.f, 1, 0.f, 0.f, 0.f, true);
    // The list ends 512 under the coming-soon page's top and starts 150 below stage 1.
    content->transform().rectData().sizeDelta.y -= 362.f;
    // The level's ball in the free band, clear of the bars and buttons; the page offsets stand in
    // where the map is not laid out on a screen.
    if (StageRectOcclusion* positioner = stageRectOcclusion.get(); positioner && stage == -1)
        positioner->FocusLevel(offsetLevel);
}

// Reuses a page for another stage instead of spawning one. The index is 0-based, so index 4 binds
// stage 5. A null object, or one without a Stage, gives null and nothing is rebound.
GameObject* StageManager::GetReplaceObject(GameObject* replaceObj, int index) {
    if (!replaceObj) return nullptr;
    Stage* page = replaceObj->GetComponent<Stage>();
    if (!page) return nullptr;
    page->currentStageNumber = index + 1;
    page->Refresh();
    return replaceObj;
}

// ---------------------------------------------------------------------------------------------
// moving the view

void StageManager::JumpToStage(int stage, bool isHome) {
    if (StageRectOcclusion* positioner = stageRectOcclusion.get()) positioner->JumpToStage(stage, isHome);
}

// Turns scrolling on even if it was locked before, which the walk relies on when it changes page.
// OnComplete runs a fixed 1.2 seconds after the call; it does not wait for the scroll to report
// its end, and it also runs when there is no positioner.
void StageManager::ScrollToStage(int stage, std::function<void()> OnComplete) {
    SetStageScrollEnable(true);
    if (StageRectOcclusion* positioner = stageRectOcclusion.get()) positioner->ScrollToStage(stage);
    if (OnComplete) StartCoroutine(CallAfter(1.2f, std::move(OnComplete)));
}

void StageManager::SetStageScrollEnable(bool enabled) {
    if (DynamicScrollRect* list = stageScroll.get()) list->setEnabled(enabled);
}

void StageManager::StopLerp() {
    if (StageRectOcclusion* positioner = stageRectOcclusion.get()) positioner->StopLerp();
}

// Stage numbers start at 1, so 0 tells the caller that there is no positioner to ask.
int StageManager::CurrentStage() const {
    const StageRectOcclusion* positioner = stageRectOcclusion.get();
    return positioner ? positioner->CurrentStage : 0;
}

// ---------------------------------------------------------------------------------------------
// finding

GameObject* StageManager::FindLevelball(int level) const {
    const DynamicScrollRect* list = stageScroll.get();
    const GameObject* content = list ? list->content.get() : nullptr;
    // Null is a normal result here: the level may lie on a stage that no page is bound to at the
    // moment, so callers have to test for it.
    if (!content || level < 1) return nullptr;
    const int stage = StageOf(level);
    GameObject* found = nullptr;
    for (const auto& child : content->children()) {
        const Stage* page = child->GetComponent<Stage>();
        if (!page || page->currentStageNumber != stage) continue;
        // Turns a 1-based level into a ball index. Level 16 gives 16 % 15 - 1 = 0 on stage 2;
        // level 15 has remainder 0 and takes the page's last ball, index 14 when the page holds
        // 15.
        const int index = level % 15 == 0 ? static_cast<int>(page->listLevelBalls.size()) - 1 : level % 15 - 1;
        if (index < 0 || index >= static_cast<int>(page->listLevelBalls.size())) break; // ends the search
        // The loop goes on after a match, so if two pages carry the same stage number the later
        // child wins. FindStage settles such a tie in the same way.
        if (GameObject* ball = page->listLevelBalls[static_cast<std::size_t>(index)].get()) found = ball;
    }
    return found;
}

GameObject* StageManager::FindStage(int stage) const {
    const DynamicScrollRect* list = stageScroll.get();
    const GameObject* content = list ? list->content.get() : nullptr;
    if (!content) return nullptr;
    GameObject* found = nullptr;
    for (const auto& child : content->children())
        if (const Stage* page = child->GetComponent<Stage>(); page && page->currentStageNumber == stage)
            found = child.get();
    return found;
}

// ---------------------------------------------------------------------------------------------
// the player's marker

void StageManager::LoadUserPictures(int /*sta*/) {
    // The old marker is removed before the new ball is looked up, so if that ball is on no bound
    // page the map is left without a marker.
    if (GameObject* marker = myPicture.get(); Pooled(marker)) {
        // A walk still moving it ends here: the marker rests over the ball.
        if (engine::TweenManager* tweens = engine::TweenManager::Current()) tweens->Kill(&marker->transform());
        StagePool().Despawn(marker);
    }
    GameObject* ball = FindLevelball(PlayerLevel());
    if (!ball) return;
    const UserInfo_Jons* user = User();
    GameObject* marker = SpawnUserPicture(user ? user->fb_uid : std::string());
    if (!marker) return;
    // The marker becomes a sibling of the ball, not its child. Both then use the same anchored
    // coordinates, which lets this method and the walk copy a ball's position directly.
    GameObject* holder = ball->parent();
    if (holder) marker->SetParent(holder, false);
    marker->transform().localPosition = {};
    marker->transform().localScale = {1.f, 1.f, 1.f};
    const engine::Vector2 at = ball->transform().rectData().anchoredPosition;
    marker->transform().rectData().anchoredPosition = {at.x, at.y + 60.f};
    // Later siblings are drawn on top, so the marker is not covered by the balls of its page.
    marker->transform().SetAsLastSibling();
    // Climbs from the holder to the nearest Stage and records the marker there too, so that both
    // the page and this manager refer to it.
    for (GameObject* p = holder; p; p = p->parent())
        if (Stage* page = p->GetComponent<Stage>()) {
            page->myPicture = marker;
            break;
        }
    myPicture = marker;
}

GameObject* StageManager::SpawnUserPicture(const std::string& fb_uid) {
    GameObject* marker = StagePool().Spawn("FX_PictureB");
    if (!marker) return nullptr;
    UserPicture* picture = marker->GetComponent<UserPicture>();
    if (!picture) return marker;
    // The streak hat is set up once per marker object. A pooled marker whose flag is already false
    // skips this block and keeps the hat state it has.
    if (picture->isFirstInit) {
        picture->SetActiveHitImagePivot(false);
        picture->SetActiveHitFXPivot(false);
        const OneClearBoosterInfo& streak = G::oneClearInfo;
        // With step 3 and a step-up still to be shown, the marker starts with hat 2; the walk then
        // plays the effect for 3, and HandOver leaves hat 3 on.
        const int step = streak.step.Value();
        if (streak.IsAvailable() && step > 0) {
            picture->SetActiveHitImagePivot(true);
            // The walk shows the step-up itself.
            picture->SetActiveHatImage(streak.stepUp.showLobbyProfileStepUp ? step - 1 : step);
        }
        picture->isFirstInit = false;
    }
    // Without an id the marker keeps the picture it already has.
    if (!fb_uid.empty()) {
        picture->uidString = fb_uid;
        picture->SetUserImage();
    }
    return marker;
}

// ---------------------------------------------------------------------------------------------
// after a walk

void StageManager::CheckItemTutorial(int item) {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<TutorialInfo_Json>* rows = network ? network->tutorialList() : nullptr;
    if (!rows) return;
    for (const TutorialInfo_Json& row : *rows)
        if (row.item_id == item && row.gid + 1 == G::NowPlayLevel) {
            // Stored before the popup is queued, so the item is already known when the popup
            // opens.
            G::unlockItem = item;
            D::Add(D::POPUP_ITEMUNLOCK);
            return;
        }
}

// Replays the crystal clear effect on one ball: its image and number are hidden now, the effect
// starts at 0.5 seconds, and at 1.167 the ball comes back with its new look. A level outside the
// valid range does nothing.
void StageManager::ShowCrystalTrophyEranFX() {
    const int level = G::showCrystalLevel;
    if (level < 0 || level > G::GameMaxLevel) return;
    GameObject* object = FindLevelball(level);
    LevelBall* ball = object ? object->GetComponent<LevelBall>() : nullptr;
    isPicMove = true;
    SetStageScrollEnable(false);
    // If the ball is not on a bound page, just the visuals are skipped. The second timer still
    // runs, and it has to, because it unlocks scrolling and clears isPicMove.
    if (ball) {
        ball->SetActiveLevelBallImage(false);
        if (engine::Text* number = ball->txt.get()) number->gameObject()->SetActive(false);
    }
    engine::Ref<GameObject> held(object);
    // The effect does not exist until the first timer fires, so both callbacks share this holder:
    // the first fills it and the second reads it to despawn the effect.
    auto effect = std::make_shared<engine::Ref<GameObject>>();
    walkTimers_.push_back(engine::Observable<>::Timer(0.5)
                              .Subscribe([held, effect](auto) {
                                  AudioManager::PlayEffect(SoundCommon::Icon_Move_Crystal, false);
                                  // The page may have been rebuilt during the wait, so the
                                  // reference is resolved again here instead of trusting the
                                  // earlier pointer.
                                  GameObject* ballObject = held.get();
                                  if (!ballObject) return;
                                  if (GameObject* fx = StagePool().Spawn("FX_LevelBallClearCS", ballObject)) {
                                      fx->transform().rectData().anchoredPosition = {0.f, 26.f};
                                      fx->transform().localPosition = {};
                                      *effect = fx;
                                  }
                              })
                              .AddTo(this));
    engine::Ref<StageManager> self(this);
    walkTimers_.push_back(engine::Observable<>::Timer(1.167)
                              .Subscribe([self, held, effect](auto) {
                                  StageManager* live = self.get();
                                  if (!live) return;
                                  if (GameObject* fx = effect->get(); Pooled(fx)) StagePool().Despawn(fx);
                                  live->SetStageScrollEnable(true);
                                  if (GameObject* ballObject = held.get())
                                      if (LevelBall* view = ballObject->GetComponent<LevelBall>()) {
                                          view->SetActiveLevelBallImage(true);
                                          if (engine::Text* number = view->txt.get())
                                              number->gameObject()->SetActive(true);
                                          // 4 is the crystal grade, the same value for which the
                                          // walk picks the crystal sound and effect.
                                          view->SetRecordLook(4);
                                      }
                                  live->isPicMove = false;
                              })
                              .AddTo(this));
}

// ---------------------------------------------------------------------------------------------
// the walk to the next level

StageManager::WalkLeagueCheck StageManager::ChooseWalkLeagueCheck(int nextLevel, int nowSeconds) {
    const NetworkManager* network = NetworkManager::Instance();
    if (!network || NetworkManager::IsOffLine()) return WalkLeagueCheck::Offline;
    // The league needs at least level 16 whatever the setting: a leagueStartLevel of 10 still
    // means 16, while 30 means 30.
    if (!network->includeLeague || nextLevel < std::max(16, G::leagueStartLevel)) return WalkLeagueCheck::None;
    const UserInfo_Jons* user = User();
    const int leagueType = user ? user->league_type : 0;
    const int beginnerEnd = engine::Prefs::GetInt("BeginnerLeagueEndLevel", 0);
    // A stored end level of 0 means there is no beginner league to close. With 50 stored, the
    // reward is due once nextLevel is 50 or more and the player is still in league type 0.
    if (beginnerEnd != 0 && nextLevel >= beginnerEnd && leagueType == 0) return WalkLeagueCheck::BeginnerReward;
    // An end time of 0 means that none is known, and the test below checks for it again so that
    // this case is not taken for a finished league. With an end of 1000 and a time of 1000, left
    // is 0 and the league counts as over.
    const int left = network->leagueEndTime != 0 ? network->leagueEndTime - nowSeconds : 0;
    if (network->leagueEndTime != 0 && left <= 0 && leagueType > 0) return WalkLeagueCheck::Reward;
    const LocalDataManager* local = LocalDataManager::Instance();
    // Separates a repeated check from the first one: the JoinableLogin case calls
    // SetOneDayLeagueData before it sends its request.
    if (local && local->GetOneDayLeagueData() == 1) return WalkLeagueCheck::Availability;
    return WalkLeagueCheck::JoinableLogin;
}

void StageManager::RunWalkLeagueCheck(int nextLevel) {
    // Read once, so the lobby's remaining time and the choice of check are based on the same
    // second.
    const int now = static_cast<int>(engine::Time::UtcNowSeconds());
    NetworkManager* network = NetworkManager::Instance();
    if (network && !NetworkManager::IsOffLine() && network->leagueEndTime != 0) {
        if (Lobby* lobby = Lobby::Existing()) lobby->remainTime = network->leagueEndTime - now;
    }
    switch (ChooseWalkLeagueCheck(nextLevel, now)) {
    case WalkLeagueCheck::Offline:
        if (network) network->showLeagueIcon = false;
        if (Lobby* lobby = Lobby::Existing()) SetActive(lobby->leagueButton, false);
        break;
    case WalkLeagueCheck::None: break;
    case WalkLeagueCheck::BeginnerReward:
        engine::Debug::Log("[StageManager] walk league check: beginner league reward");
        // Deleted before the request, so the next walk reads 0 and does not ask for the same
        // beginner reward again.
        engine::Prefs::DeleteKey("BeginnerLeagueEndLevel");
        if (network) network->CheckLeagueReward();
        break;
    case WalkLeagueCheck::Reward:
        engine::Debug::Log("[StageManager] walk league check: league reward");
        if (network) network->CheckLeagueReward();
        break;
    case WalkLeagueCheck::Availability:
        engine::Debug::Log("[StageManager] walk league check: league availability");
        if (network) network->LeagueAvailableCheck();
        break;
    case WalkLeagueCheck::JoinableLogin:
        engine::Debug::Log("[StageManager] walk league check: league join at login");
        if (LocalDataManager* local = LocalDataManager::Instance()) local->SetOneDayLeagueData();
        if (network) network->CheckLeagueJoinableLogin();
        break;
    }
}

void StageManager::MoveNextLevel() {
    UserInfo_Jons* user = User();
    if (!user) {
        engine::Debug::LogWarning("[StageManager] no user record: no walk");
        // Without a walk to hand over, the lobby's queue runs again at once.
        if (Lobby* lobby = Lobby::Existing()) lobby->StartLevelEndPopupSequence();
        return;
    }
    // Timers left from an earlier walk or crystal effect would act on the same balls and unlock
    // scrolling in the middle of this walk.
    for (const auto& timer : walkTimers_) timer.Dispose();
    walkTimers_.clear();
    walkLevelRaised_ = false;
    walkPageRefreshed_ = false;

    // 1.
    moveNextLevelFlag = true;
    isPicMove = true;
    CalculateMaxLevelAndMaxStage();
    const int reached = user->game_level;
    const int nextLevel = reached + 1;
    // True when the cleared level is the last of its stage: 15 leads to 16, which lies on the next
    // page. The map then scrolls and the marker does not slide.
    const bool pageChange = reached % kLevelsPerStage == 0;
    const engine::Ref<GameObject> clearedBall(FindLevelball(reached));
    const GameDataManager* data = GameDataManager::Instance();
    // Stays -1 without game data. Grades 1 to 4 have a clear effect; other values play the sound
    // alone.
    const int grade = data ? data->GetStarPoint(G::NowPlayLevel) : -1;
    const engine::Ref<GameObject> marker(myPicture.get());

    OneClearBoosterInfo& streak = G::oneClearInfo;
    // Read into a local before the flag is cleared, because the timers below still need the
    // answer. Clearing the flag makes the step-up play once.
    const bool stepUpVariant = streak.IsAvailable() && streak.step.Value() > 0 && streak.stepUp.showLobbyProfileStepUp;
    if (stepUpVariant) streak.stepUp.showLobbyProfileStepUp = false;

    // 2.
    SetStageScrollEnable(false);
    if (GameObject* ball = clearedBall.get())
        if (LevelBall* view = ball->GetComponent<LevelBall>()) {
            view->SetActiveLevelBallImage(false);
            if (engine::Text* number = view->txt.get()) number->gameObject()->SetActive(false);
        }
    SetActive(marker, false);

    // 3.
    RunWalkLeagueCheck(nextLevel);

    // 4. The timed steps; each timer ends with this component.
    auto clearEffect = std::make_shared<engine::Ref<GameObject>>();
    auto openEffect = std::make_shared<engine::Ref<GameObject>>();
    const engine::Ref<StageManager> self(this);
    // The delays count from this call, not from the step before, so moving one step does not shift
    // the others. The steps hold a Ref to the manager and resolve it when they run.
    const auto at = [this](double seconds, std::function<void()> step) {
        walkTimers_.push_back(engine::Observable<>::Timer(seconds).Subscribe([step](auto) { step(); }).AddTo(this));
    };

    at(0.5, [self, clearedBall, grade, clearEffect, pageChange] {
        StageManager* live = self.get();
        if (!live) return;
        AudioManager::PlayEffect(grade == 4 ? SoundCommon::Icon_Move_Crystal : SoundCommon::Icon_Move, false);
        static constexpr const char* kClearEffects[] = {"FX_LevelBallClearBR", "FX_LevelBallClearSV",
                                                        "FX_LevelBallClearGD", "FX_LevelBallClearCS"};
        // The grade is 1-based and the table 0-based, so grade 2 picks index 1,
        // FX_LevelBallClearSV.
        if (grade >= 1 && grade <= 4)
            if (GameObject* fx = StagePool().Spawn(kClearEffects[grade - 1])) {
                if (GameObject* ball = clearedBall.get()) fx->SetParent(ball, false);
                fx->transform().localPosition = {};
                fx->transform().rectData().anchoredPosition = {0.f, 26.f};
                fx->transform().localScale = {1.f, 1.f, 1.f};
                // Lets the effect's own sorting order, set to 3 in RegisterEffect, count instead
                // of the order of the canvas around it.
                if (auto* canvas = fx->GetComponent<engine::Canvas>()) canvas->overrideSorting = true;
                *clearEffect = fx;
            }
        if (G::vozurLeagueClearPoint > 0) {
            if (Lobby* lobby = Lobby::Existing())
                if (GameObject* button = lobby->leagueButton.get())
                    if (auto* animator = button->GetComponent<engine::Animator>()) animator->SetTrigger("Medal");
            if (Lobby* lobby = Lobby::Existing())
                if (engine::Text* medals = lobby->medalAniText.get())
                    medals->text = "+" + std::to_string(G::vozurLeagueClearPoint);
        }
        // UserCurrentStage still holds the cleared level's stage here, as it is updated in the 2.0
        // step. After level 15 it is 1, so the map scrolls to 2. The call also unlocks scrolling,
        // which HandOver relies on.
        if (pageChange) live->ScrollToStage(live->UserCurrentStage + 1);
    });

    at(1.167, [clearedBall, grade, clearEffect] {
        if (GameObject* fx = clearEffect->get(); Pooled(fx)) StagePool().Despawn(fx);
        if (grade <= 0) return;
        GameObject* ball = clearedBall.get();
        LevelBall* view = ball ? ball->GetComponent<LevelBall>() : nullptr;
        if (!view) return;
        view->SetActiveLevelBallImage(true);
        engine::Text* number = view->txt.get();
        if (number) number->gameObject()->SetActive(true);
        // The ball stays on its page and is not returned to the pool. OnDespawn is called
        // directly, and the record look is applied after it so that the new look is what remains.
        view->OnDespawn();
        view->SetRecordLook(grade);
        if (!number) return;
        // Climbs to the page that owns the ball and moves the number to that page's text canvas
        // without shifting it on screen. If the page has no such canvas, the number stays where it
        // is.
        for (GameObject* p = ball->parent(); p; p = p->parent())
            if (Stage* page = p->GetComponent<Stage>()) {
                if (GameObject* canvas = page->canvasForLevelBallText.get())
                    Stage::MoveKeepingPlace(*number->gameObject(), *canvas);
                break;
            }
    });

    // Sliding works within one page only, because anchored positions are relative to the ball
    // holder and the next page has its own. The slide takes 1 second, so it ends at 2.5, when the
    // page is refreshed.
    if (!pageChange)
        at(1.5, [self, marker, nextLevel] {
            StageManager* live = self.get();
            GameObject* picture = marker.get();
            if (!live || !picture) return;
            // The marker is shown before the next ball is looked up, so it reappears even when
            // there is no ball to slide to.
            picture->SetActive(true);
            GameObject* next = live->FindLevelball(nextLevel);
            if (!next) return;
            const engine::Vector2 to = next->transform().rectData().anchoredPosition + engine::Vector2{0.f, 54.f};
            engine::tween::DOAnchorPos(picture->transform(), to, 1.f);
        });

    at(2.0, [self, openEffect] {
        StageManager* live = self.get();
        UserInfo_Jons* record = User();
        if (!live || !record) return;
        // The level is raised in memory and saved locally in the same step. From here until the
        // refresh at 2.5 the clear flags are still set, and walkLevelRaised_ lets OnDestroy
        // recognise that gap.
        record->game_level += 1;
        if (LocalDataManager* local = LocalDataManager::Instance()) local->SetGameLevel(record->game_level);
        live->walkLevelRaised_ = true;
        if (GameObject* fx = StagePool().Spawn("FX_LevelBallOpen")) {
            if (GameObject* ball = live->FindLevelball(record->game_level)) fx->SetParent(ball, false);
            fx->transform().localPosition = {};
            fx->transform().rectData().anchoredPosition = {0.f, 0.f};
            // The template is 1.5 units wide, so scale 100 draws it at 150, the size of the idle
            // effect.
            fx->transform().localScale = {100.f, 100.f, 100.f};
            *openEffect = fx;
        }
        // Has to happen before the 2.5 step, which uses this value to find the page to refresh.
        // After level 15 it goes from 1 to 2.
        live->UserCurrentStage = StageOf(record->game_level);
    });

    at(2.5, [self, openEffect] {
        StageManager* live = self.get();
        if (!live) return;
        // Cleared after the level has been raised, so a later Start takes the normal path and does
        // not walk again.
        G::isClearLevel = false;
        G::isLastStageLevelClear = false;
        live->walkPageRefreshed_ = true;
        if (GameObject* page = live->FindStage(live->UserCurrentStage))
            if (Stage* view = page->GetComponent<Stage>()) view->Refresh();
        if (GameObject* fx = openEffect->get(); Pooled(fx)) StagePool().Despawn(fx);
    });

    if (stepUpVariant)
        at(2.9, [self] {
            StageManager* live = self.get();
            // Reads myPicture afresh instead of using the marker captured at the start, since
            // LoadUserPictures may have replaced it in the meantime.
            GameObject* marker_ = live ? live->myPicture.get() : nullptr;
            UserPicture* picture = marker_ ? marker_->GetComponent<UserPicture>() : nullptr;
            if (!picture) return;
            picture->SetActiveHitImagePivot(false);
            picture->SetActiveHitFXPivot(true);
            picture->SetActiveHatFX(G::oneClearInfo.step.Value());
        });

    // The step-up effect starts at 2.9, so the hand-over waits until 4.4 to give it 1.5 seconds.
    // Without a step-up, 2.9 itself is free for the hand-over.
    at(stepUpVariant ? 4.4 : 2.9, [self, pageChange, nextLevel] {
        StageManager* live = self.get();
        if (!live) return;
        live->HandOver(pageChange, nextLevel);
    });
}

// Ends the walk: it puts the still hat back in place of the effect, releases the map and passes
// control to the lobby's popups or to the next level's start.
void StageManager::HandOver(bool pageChange, int nextLevel) {
    const OneClearBoosterInfo& streak = G::oneClearInfo;
    if (streak.IsAvailable() && streak.step.Value() > 0)
        if (GameObject* marker = myPicture.get())
            if (UserPicture* picture = marker->GetComponent<UserPicture>()) {
                picture->SetActiveHitImagePivot(true);
                picture->SetActiveHatImage(streak.step.Value());
                picture->SetActiveHitFXPivot(false);
            }
    isPicMove = false;
    // On a page change ScrollToStage has already unlocked the list at 0.5 seconds.
    if (!pageChange) SetStageScrollEnable(true);

    // A gift-card challenge with time left shows its own popups first: the lobby's queue runs again
    // for them, without the next level's pre-level popup.
    if (G::awsChallengeInfo.remain_time.Value() > 0 && (G::NeedToRewardPopup || !G::isAlreadyShowAwsChallengeInfo)) {
        if (Lobby* lobby = Lobby::Existing()) lobby->StartLevelEndPopupSequence();
        // Leaves before NowPlayLevel is moved on and before the login offer is marked as shown, so
        // both stay as they were.
        return;
    }

    bool showLogin = false;
    // The level has been raised by now, so with a firstSessionLoginLevel of 10 the offer comes
    // from level 11 on. The stored 1 keeps it from being made a second time.
    if (PlayerLevel() >= G::firstSessionLoginLevel + 1 && engine::Prefs::GetInt("firstSessionLogin", 0) == 0) {
        showLogin = true;
        engine::Prefs::SetInt("firstSessionLogin", 1);
    }
    // Set before the lobby is called, so that code run from there which reads NowPlayLevel sees
    // the new level.
    G::NowPlayLevel = nextLevel;
    if (Lobby* lobby = Lobby::Existing()) {
        lobby->GameStart(nextLevel, showLogin, true);
        lobby->StartLevelEndPopupSequence();
    }
}

// ---------------------------------------------------------------------------------------------
// templates of the stage pool

namespace {

// Creates a child with a position and size. An empty sprite name gives a plain container without
// an Image, so callers that fetch the Image must pass a sprite. The image ignores raycasts, which
// lets taps reach what lies beneath.
GameObject* AddUI(GameObject& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                  std::string sprite) {
    GameObject* object = GameObject::CreateUI(std::move(name), &parent);
    engine::RectData& rect = object->transform().rectData();
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    if (!sprite.empty()) {
        auto* image = object->AddComponent<engine::Image>();
        image->sprite = std::move(sprite);
        image->raycastTarget = false;
    }
    return object;
}

void BuildUserPicture(GameObject& root) {
    root.transform().rectData().sizeDelta = {96.f, 96.f};
    auto* picture = root.AddComponent<UserPicture>();
    GameObject* frame = AddUI(root, "Frame", {0.f, 0.f}, {96.f, 96.f}, "map_marker_frame");
    GameObject* photo = AddUI(*frame, "Photo", {0.f, 4.f}, {78.f, 78.f}, "map_marker_photo");
    picture->userPic = photo->GetComponent<engine::Image>();
    // The four league badges share one spot and start hidden, ready for one of them to be switched
    // on. Index 0 holds League1.
    for (int i = 0; i < 4; ++i) {
        GameObject* badge = AddUI(root, "League" + std::to_string(i + 1), {34.f, -34.f}, {36.f, 36.f},
                                  "map_marker_league_" + std::to_string(i + 1));
        badge->SetActive(false);
        picture->leagueObj[static_cast<std::size_t>(i)] = badge;
    }
    GameObject* treasure = AddUI(root, "TreasureIcon", {-34.f, -34.f}, {36.f, 36.f}, "map_marker_treasure");
    treasure->SetActive(false);
    picture->TreasureIcon = treasure;
    // The two hat pivots are empty containers, so switching a pivot off hides its hats together
    // without touching the state of each hat.
    GameObject* hats = AddUI(root, "HatImages", {0.f, 52.f}, {80.f, 50.f}, "");
    picture->goPivotHatImage = hats;
    GameObject* hatFx = AddUI(root, "HatFX", {0.f, 52.f}, {100.f, 70.f}, "");
    picture->goPivotHatFX = hatFx;
    // Hats and their effects are appended in the same order, so the same index in both lists
    // belongs to one step: index 0 is Hat1 with HatFX1.
    for (int i = 1; i <= 3; ++i) {
        GameObject* hat = AddUI(*hats, "Hat" + std::to_string(i), {0.f, 0.f}, {80.f, 50.f},
                                "map_marker_hat_" + std::to_string(i));
        hat->SetActive(false);
        picture->aryHatImages.emplace_back(hat);
        GameObject* fx = AddUI(*hatFx, "HatFX" + std::to_string(i), {0.f, 0.f}, {100.f, 70.f},
                               "map_marker_hat_fx_" + std::to_string(i));
        fx->SetActive(false);
        picture->aryHatFXs.emplace_back(fx);
    }
}

// A smaller version of the player's marker with a photo and league badges, but no hats and no
// treasure icon.
void BuildFriendPicture(GameObject& root) {
    root.transform().rectData().sizeDelta = {64.f, 64.f};
    auto* picture = root.AddComponent<FriendsPicture>();
    GameObject* frame = AddUI(root, "Frame", {0.f, 0.f}, {64.f, 64.f}, "map_friend_frame");
    GameObject* photo = AddUI(*frame, "Photo", {0.f, 0.f}, {52.f, 52.f}, "map_marker_photo");
    picture->userPic = photo->GetComponent<engine::Image>();
    for (int i = 0; i < 4; ++i) {
        GameObject* badge = AddUI(root, "League" + std::to_string(i + 1), {22.f, -22.f}, {24.f, 24.f},
                                  "map_marker_league_" + std::to_string(i + 1));
        badge->SetActive(false);
        picture->leagueObj[static_cast<std::size_t>(i)] = badge;
    }
}

} // namespace

// The lambda stores the sprite pointer, not a copy of the text, and runs later when the template
// is built. The string must therefore outlive the registration; the calls below pass literals,
// which do.
void StageManager::RegisterEffect(const char* name, const char* sprite, engine::Vector2 size) {
    engine::Templates::Register(name, [sprite, size](GameObject& root) {
        root.transform().rectData().sizeDelta = size;
        auto* image = root.AddComponent<engine::Image>();
        image->sprite = sprite;
        image->raycastTarget = false;
        root.AddComponent<engine::Canvas>()->sortingOrder = 3;
    });
}

// The names are the keys the pool spawns by, so a name changed here must also be changed at its
// Spawn call, for example in the walk's table of clear effects.
void StageManager::RegisterTemplates() {
    engine::Templates::Register(Stage::kTemplateName, &Stage::BuildTemplate);
    engine::Templates::Register(LevelBall::kTemplateName, &LevelBall::BuildTemplate);
    engine::Templates::Register("FX_PictureB", &BuildUserPicture);
    engine::Templates::Register("FriendPicture", &BuildFriendPicture);
    RegisterEffect("FX_LevelBallIdle", "fx_levelball_idle", {150.f, 150.f});
    RegisterEffect("FX_ComingSoon", "fx_coming_soon", {700.f, 420.f});
    engine::Templates::Register("Text_Comingsoon", [](GameObject& root) {
        root.transform().rectData().sizeDelta = {600.f, 90.f};
        auto* text = root.AddComponent<engine::Text>();
        text->text = "Coming soon";
        text->fontSize = 64;
        text->raycastTarget = false;
    });
    RegisterEffect("FX_LevelBallClearBR", "fx_levelball_clear_bronze", {170.f, 170.f});
    RegisterEffect("FX_LevelBallClearSV", "fx_levelball_clear_silver", {170.f, 170.f});
    RegisterEffect("FX_LevelBallClearGD", "fx_levelball_clear_gold", {170.f, 170.f});
    RegisterEffect("FX_LevelBallClearCS", "fx_levelball_clear_crystal", {170.f, 170.f});
    // Shown at scale 100, as the effect's own units are hundredths.
    RegisterEffect("FX_LevelBallOpen", "fx_levelball_open", {1.5f, 1.5f});
    engine::Templates::Register(std::string(MiniMapSlot::kTemplateName), &MiniMapSlot::BuildTemplate);
}
