/*
 * Builds and refills one page of the lobby's level map: a two-part background, up to fifteen level
 * balls with their numbers, and friends' pictures. BuildTemplate lays out the fixed parts once;
 * Refresh then redraws the page for currentStageNumber, first returning the pooled extras of the
 * previous stage and then asking SpawnLevelball or SpawnLevelball_Soon for each ball. Balls are
 * kept and rebound, while effects and pictures go back to the stage pool. The page after the last
 * stage shows a coming-soon effect and text in place of balls.
 */
#include "lobby/Stage.h"

#include <string>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Observable.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/StringFormat.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"
#include "lobby/LevelBall.h"
#include "lobby/StageManager.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/FriendsPicture.h"

using engine::GameObject;
using G = GameGlobalData;

namespace {

engine::Pool& StagePool() { return engine::PoolManager::Pools(StageManager::kPoolName); }

// Back to the stage pool when it came from there; else left alone.
void DespawnIfPooled(engine::Ref<GameObject>& object) {
    GameObject* live = object.get();
    // Checking with the pool first keeps an object that is gone, or already returned, from being
    // despawned again. The Ref itself is not cleared, so callers reset it afterwards.
    if (!live || !StagePool().IsSpawned(live)) return;
    // What still moves stops where it is put back (the walking marker).
    if (engine::TweenManager* tweens = engine::TweenManager::Current()) tweens->Kill(&live->transform());
    StagePool().Despawn(live);
}

const UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

int PlayerLevel() {
    const UserInfo_Jons* user = User();
    return user ? user->game_level : 0;
}

// Fifteen levels to a stage, counted from 1: level 15 gives 14 / 15 + 1 = 1 and level 16 gives 15
// / 15 + 1 = 2. Level 0, used when there is no user, also gives 1, because -1 / 15 truncates to 0.
int PlayerStage() { return (PlayerLevel() - 1) / 15 + 1; }

void SetAnchors(GameObject& object, engine::Vector2 anchor, engine::Vector2 pivot) {
    engine::RectData& rect = object.transform().rectData();
    rect.anchorMin = anchor;
    rect.anchorMax = anchor;
    rect.pivot = pivot;
}

// A child kept at a position relative to the page, after being attached keeping its world placement.
void AttachAt(GameObject& child, GameObject& parent, engine::Vector2 position) {
    // Position and scale are all written after the reparenting, so nothing left from the object's
    // previous use in the pool carries over.
    child.SetParent(&parent, false);
    child.transform().rectData().anchoredPosition = position;
    child.transform().localPosition = {};
    child.transform().localScale = {1.f, 1.f, 1.f};
}

} // namespace

// Moves the child under a new parent without a visible jump. It compares the screen position of
// the child's origin before and after and adds the difference, converted from screen to layout
// units. If x was 300 and is now 280 at a scale of 0.5, anchoredPosition.x grows by 20 / 0.5 = 40.
// When a placement cannot be computed or a scale is zero, the child still changes parent but is
// not corrected.
void Stage::MoveKeepingPlace(GameObject& child, GameObject& parent) {
    const auto before = engine::RectLayout::Place(child);
    child.SetParent(&parent, false);
    if (!before || !child.transform().rect) return;
    const auto after = engine::RectLayout::Place(child);
    if (!after || after->scale.x == 0.f || after->scale.y == 0.f) return;
    const engine::Vector2 was = before->ToScreen({0.f, 0.f});
    const engine::Vector2 now = after->ToScreen({0.f, 0.f});
    engine::RectData& rect = child.transform().rectData();
    rect.anchoredPosition.x += (was.x - now.x) / after->scale.x;
    rect.anchoredPosition.y += (was.y - now.y) / after->scale.y;
}

void Stage::BuildTemplate(GameObject& root) {
    root.transform().rectData().sizeDelta = {1024.f, 2048.f};
    // Anchored and pivoted at the bottom centre, so the page's height extends upwards from its
    // lower edge.
    SetAnchors(root, {0.5f, 0.f}, {0.5f, 0.f});
    root.AddComponent<engine::LayoutElement>()->minHeight = 2048.f;
    auto* page = root.AddComponent<Stage>();

    // The two background halves stand on the page's lower edge.
    GameObject* lower = PopupLayout::Place(root, "BackGround", {0.f, 0.f}, {1024.f, 1024.f});
    SetAnchors(*lower, {0.5f, 0.f}, {0.5f, 0.f});
    page->BackFroundImage = lower->AddComponent<engine::Image>();
    // The backgrounds must not take presses, as they cover the whole page.
    page->BackFroundImage->raycastTarget = false;
    GameObject* upper = PopupLayout::Place(root, "BackGround_1", {0.f, 1024.f}, {1024.f, 1024.f});
    SetAnchors(*upper, {0.5f, 0.f}, {0.5f, 0.f});
    page->BackFroundImage_1 = upper->AddComponent<engine::Image>();
    page->BackFroundImage_1->raycastTarget = false;
    page->secondBackGroundImageRect = upper;

    page->stageText = PopupLayout::AddText(root, "StageText", "", {0.f, 0.f}, {400.f, 60.f})->gameObject();

    // Anchors, balls and the number canvas share the page's centre.
    GameObject* anchors = PopupLayout::Place(root, "LevelBallPositions", {0.f, 0.f}, {1024.f, 2048.f});
    // The anchors carry the ball positions as layout data. Their container has the same size and
    // centre as the one for the balls, so the same coordinates mean the same spot in both.
    for (std::size_t i = 0; i < levelBallX.size(); ++i) {
        GameObject* at = PopupLayout::Place(*anchors, "Position" + std::to_string(i + 1),
                                            {levelBallX[i], levelBallY[i]}, {10.f, 10.f});
        page->listLevelBallPosition.emplace_back(at);
    }
    page->pivotLevelBalls = PopupLayout::Place(root, "LevelBalls", {0.f, 0.f}, {1024.f, 2048.f});
    GameObject* numbers = PopupLayout::Place(root, "LevelBallTexts", {0.f, 0.f}, {1024.f, 2048.f});
    auto* canvas = numbers->AddComponent<engine::Canvas>();
    // With its own sorting order the canvas draws the numbers independently of the balls' place in
    // the hierarchy. Refresh moves each ball's number here.
    canvas->overrideSorting = true;
    canvas->sortingOrder = 2;
    page->canvasForLevelBallText = numbers;
}

// The anchors are only read for their positions, which works while they are inactive.
void Stage::Awake() {
    for (const auto& at : listLevelBallPosition)
        if (GameObject* live = at.get()) live->SetActive(false);
}

// Finds the page's ball for a zero-based level index, reusing the one in its slot and spawning
// only if the slot is empty. Index 17 uses slot 17 % 15 = 2, the same ball that index 2 would use.
// A new ball is appended when the list is too short, so slots match only if balls are requested in
// order from the first, as Refresh does. The index must not be negative.
GameObject* Stage::GetLevelBall(int indexLevel) {
    const std::size_t slot = static_cast<std::size_t>(indexLevel % 15);
    GameObject* ball = slot < listLevelBalls.size() ? listLevelBalls[slot].get() : nullptr;
    if (!ball) {
        ball = StagePool().Spawn(LevelBall::kTemplateName, pivotLevelBalls.get());
        if (!ball) return nullptr;
        if (slot < listLevelBalls.size())
            listLevelBalls[slot] = ball;
        else
            listLevelBalls.emplace_back(ball);
    }
    // Named by its level, so that a script can press the ball of a level ("LevelBall5").
    ball->setName("LevelBall" + std::to_string(indexLevel + 1));
    return ball;
}

// Binds a ball to the level record at this index and gives it its number, look, idle effect and
// friends. Returns null when the record or the ball is unavailable, which makes Refresh stop
// adding balls.
GameObject* Stage::SpawnLevelball(int indexCurrentLevel) {
    // The records decide the ball: a list shorter than the playable maximum ends the page here.
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<GameInfo_Json>* levels = network ? network->levelInfoList() : nullptr;
    const int count = levels ? static_cast<int>(levels->size()) : 0;
    if (indexCurrentLevel < 0 || indexCurrentLevel >= count) {
        engine::Debug::LogError(engine::Format(
            "{0} {1} {2}", engine::Format("level record {0} is missing: {1} records", indexCurrentLevel, count),
            "Stage::SpawnLevelball", engine::Format("stage {0}", currentStageNumber)));
        return nullptr;
    }
    const GameInfo_Json& record = (*levels)[static_cast<std::size_t>(indexCurrentLevel)];
    GameObject* object = GetLevelBall(indexCurrentLevel);
    LevelBall* ball = object ? object->GetComponent<LevelBall>() : nullptr;
    if (!ball) return nullptr;

    const int gid = record.gid;
    const int reached = PlayerLevel();
    ball->gid = gid;
    if (engine::Text* number = ball->txt.get()) number->text = std::to_string(gid);

    // The idle effect marks the level the player stands on. It is left out while isClearLevel is
    // set.
    if (currentStageNumber == PlayerStage() && reached == gid && !G::isClearLevel) {
        if (GameObject* fx = StagePool().Spawn("FX_LevelBallIdle")) {
            AttachAt(*fx, *object, {0.f, 0.f});
            idleFX = fx;
        }
    }

    // Locked covers levels above the player's and those beyond the playable maximum. Of the rest,
    // a ball shows its record only with a grade of 0 or more; -1 stands in when there is no game
    // data. The player's own level keeps the open look while isClearLevel is set, even if a grade
    // exists.
    if (gid > reached || gid > G::GameMaxLevel) {
        ball->SetLockedLook();
    } else {
        const GameDataManager* data = GameDataManager::Instance();
        const int grade = data ? data->GetStarPoint(gid) : -1;
        const bool justCleared = reached == gid && G::isClearLevel;
        if (grade >= 0 && !justCleared)
            ball->SetRecordLook(grade);
        else
            ball->SetOpenLook();
    }

    // Friends standing at this level, while logged in.
    const FacebookManager* social = FacebookManager::Instance();
    const std::vector<UserInfo_Jons>* friends = network ? network->friendsList() : nullptr;
    if (social && social->isFBLogin && friends) {
        const UserInfo_Jons* me = User();
        const std::string myId = me ? me->fb_uid : std::string();
        int n = 0;
        for (const UserInfo_Jons& mate : *friends) {
            // Skips friends at other levels and the player's own entry, should the list contain
            // it.
            if (mate.game_level != gid || mate.fb_uid == myId) continue;
            GameObject* picture = StagePool().Spawn("FriendPicture", object);
            if (!picture) break;
            picture->transform().localPosition = {};
            picture->transform().localScale = {1.f, 1.f, 1.f};
            FriendsPicture* view = picture->GetComponent<FriendsPicture>();
            if (mate.fb_uid.empty() || !view) {
                picture->transform().rectData().anchoredPosition = {0.f, 0.f};
                picture->transform().SetAsLastSibling();
                friendPicture.emplace_back(picture);
                break;
            }
            view->uidString = mate.fb_uid;
            view->leagIdx = mate.league_type;
            view->SetUserImage();
            // Each further picture is shifted by 7 on both axes, so the third, with n = 2, sits at
            // (14, 14) and those behind it stay partly visible.
            picture->transform().rectData().anchoredPosition = {7.f * static_cast<float>(n),
                                                                  7.f * static_cast<float>(n)};
            picture->transform().SetAsLastSibling();
            // Remembered so that the next Refresh can return the picture to the pool before the
            // ball is bound to another level.
            friendPicture.emplace_back(picture);
            ++n;
        }
    }
    return object;
}

// Makes a ball for a level beyond the playable maximum. No record is consulted, so the number
// comes from the index alone: index 40 shows 41. Such a ball is locked and gets neither the idle
// effect nor friends.
GameObject* Stage::SpawnLevelball_Soon(int indexLevel) {
    GameObject* object = GetLevelBall(indexLevel);
    LevelBall* ball = object ? object->GetComponent<LevelBall>() : nullptr;
    if (!ball) return nullptr;
    ball->gid = indexLevel + 1;
    if (engine::Text* number = ball->txt.get()) number->text = std::to_string(indexLevel + 1);
    ball->SetLockedLook();
    return object;
}

void Stage::Refresh() {
    // 1. Landmarks: nothing fills them; emptied all the same.
    for (auto& landmark : arySpawnedLandmarks) {
        GameObject* live = landmark.get();
        if (live && engine::PoolManager::HasPool("PoolManager_LandMark") &&
            engine::PoolManager::Pools("PoolManager_LandMark").IsSpawned(live))
            engine::PoolManager::Pools("PoolManager_LandMark").Despawn(live);
        landmark = nullptr;
    }
    // Stages count from 1; a page without a valid number stops here and keeps its previous
    // contents.
    if (currentStageNumber < 1) return;
    const int stage = currentStageNumber;

    // 2.-4.
    if (GameObject* upper = secondBackGroundImageRect.get()) {
        upper->transform().rectData().anchoredPosition = {0.f, 1024.f};
        upper->transform().rectData().sizeDelta = {1024.f, 1024.f};
    }
    // The extras of the previous stage go back to the pool before new ones are spawned. Each Ref
    // is then reset, so the page no longer points at an object the pool may hand out elsewhere.
    DespawnIfPooled(myPicture);
    myPicture = nullptr;
    DespawnIfPooled(idleFX);
    idleFX = nullptr;
    DespawnIfPooled(CloudCommingFx);
    CloudCommingFx = nullptr;
    DespawnIfPooled(CommingSoonText);
    CommingSoonText = nullptr;
    for (auto& picture : friendPicture) DespawnIfPooled(picture);
    friendPicture.clear();

    if (GameObject* title = stageText.get()) title->SetActive(false);
    if (engine::Image* lower = BackFroundImage.get())
        lower->transform().rectData().anchoredPosition = {0.f, 0.f};
    // Four background pairs repeat. Stage 6 gives k = 5 % 4 = 1, so the lower half takes sprite 2
    // and the upper half sprite 3; stage 5 starts again with sprites 0 and 1.
    const int k = (stage - 1) % 4;
    if (ImageManager* images = ImageManager::Instance()) {
        if (engine::Image* lower = BackFroundImage.get())
            lower->sprite = images->SpriteAt(images->LobbYBackGroundImage, "LobbYBackGroundImage", 2 * k);
        if (engine::Image* upper = BackFroundImage_1.get())
            upper->sprite = images->SpriteAt(images->LobbYBackGroundImage, "LobbYBackGroundImage", 2 * k + 1);
    }

    // 5.
    StageManager* map = StageManager::Existing();
    // The map's list is filled only while it is empty, so the first page to get here supplies the
    // positions and later refreshes do not append them again.
    if (map && map->levelballPositionList.empty())
        for (const auto& at : listLevelBallPosition)
            if (const GameObject* live = at.get())
                map->levelballPositionList.push_back(live->transform().rect ? live->transform().rect->anchoredPosition : engine::Vector2{});

    // 6.
    for (const auto& ball : listLevelBalls)
        if (GameObject* live = ball.get())
            if (LevelBall* view = live->GetComponent<LevelBall>()) view->OnDespawn();

    // 7. The coming-soon page.
    if (stage == G::GameMaxStage + 1) {
        if (!CloudCommingFx.get())
            if (GameObject* cloud = StagePool().Spawn("FX_ComingSoon")) {
                AttachAt(*cloud, *gameObject(), {0.f, 400.f});
                CloudCommingFx = cloud;
                engine::Ref<GameObject> held(cloud);
                // The trigger is set 0.3 seconds later through a Ref, so a cloud that no longer
                // exists by then is skipped. AddTo ties the subscription to this page.
                engine::Observable<>::Timer(0.3)
                    .Subscribe([held](auto) {
                        if (GameObject* live = held.get())
                            if (auto* animator = live->GetComponent<engine::Animator>()) animator->SetTrigger("Idle");
                    })
                    .AddTo(this);
            }
        if (GameObject* text = StagePool().Spawn("Text_Comingsoon")) {
            AttachAt(*text, *gameObject(), {0.f, 279.f});
            CommingSoonText = text;
        }
        if (GameObject* holder = pivotLevelBalls.get()) holder->SetActive(false);
        return;
    }

    // 8. The balls.
    GameObject* holder = pivotLevelBalls.get();
    if (holder) holder->SetActive(true);
    // The map's list decides only how many balls there are, 15 at most; the coordinates below come
    // from levelBallX and levelBallY. Without a map the page gets all 15.
    const int balls = map ? static_cast<int>(map->levelballPositionList.size()) : 15;
    for (int i = 0; i < balls && i < 15; ++i) {
        // Stage 3 with i = 4 gives 15 * 2 + 4 = 34, which is level 35. With a GameMaxLevel of 40,
        // index 39 is the last one backed by a record, and index 40 goes to SpawnLevelball_Soon.
        const int index = 15 * (stage - 1) + i;
        GameObject* ball = index > G::GameMaxLevel - 1 ? SpawnLevelball_Soon(index) : SpawnLevelball(index);
        if (!ball) break; // logged where it failed; the balls prepared so far stay
        if (holder) ball->SetParent(holder, false);
        ball->transform().rectData().anchoredPosition = {levelBallX[static_cast<std::size_t>(i)],
                                                         levelBallY[static_cast<std::size_t>(i)]};
        ball->transform().localPosition = {};
        ball->transform().localScale = {1.f, 1.f, 1.f};
        // The number moves only after its ball has been placed and scaled: MoveKeepingPlace
        // preserves the position it finds, so moving it earlier would fix the number to the ball's
        // old spot.
        if (LevelBall* view = ball->GetComponent<LevelBall>())
            if (engine::Text* number = view->txt.get())
                if (GameObject* canvas = canvasForLevelBallText.get()) MoveKeepingPlace(*number->gameObject(), *canvas);
    }

    // 9.
    if (map) map->LoadUserPictures(stage);
    if (holder) holder->SetActive(true);
    if (GameObject* canvas = canvasForLevelBallText.get()) canvas->SetActive(true);
}
