/*
 * Builds the treasure map and redraws it from one number, the user's game_level_tbox: 1 to 5 is
 * the ball to play, 6 means all are cleared. BuildView must run first, as it fills the lists that
 * the drawing code indexes. SetTreasureStage then draws the box, balls and marker, and starts the
 * first-visit opening or the walk to the next ball. Both are sets of After timers, and the walk
 * raises the number itself before calling SetTreasureStage again. While they run,
 * isMoveTreasureLevel blocks taps, and they end by queueing the level info popup.
 */
#include "events/TreasureboxManager.h"

#include <algorithm>
#include <functional>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/Observable.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "lobby/StageManager.h"
#include "server/NetworkManager.h"
#include "engine/Templates.h"
#include "social/UserPicture.h"

using engine::GameObject;
using G = GameGlobalData;
using D = POPUP_DEFINE;

namespace {

engine::Pool& StagePool() { return engine::PoolManager::Pools(StageManager::kPoolName); }
// Tests that the object is still out of the pool, so that code holding an old reference doesn't
// despawn it a second time.
bool Pooled(const GameObject* object) { return object && StagePool().IsSpawned(object); }

constexpr engine::Color kOpenNumber{0.129f, 0.412f, 0.059f, 1.f};
constexpr engine::Color kLockedNumber{1.f, 1.f, 1.f, 1.f};

// The map's place of ball b (1..5): a winding row from the bottom left up to the box.
engine::Vector2 BallPosition(int ball) {
    static constexpr engine::Vector2 kPlaces[] = {
        {-250.f, -330.f}, {-120.f, -200.f}, {20.f, -300.f}, {160.f, -170.f}, {250.f, -20.f}};
    // The clamp keeps the index inside the table: ball 0 gets the first place and ball 6 the last.
    return kPlaces[std::clamp(ball, 1, TreasureboxManager::kBallCount) - 1];
}

GameObject* Picture(GameObject& parent, std::string name, std::string sprite, engine::Vector2 position,
                    engine::Vector2 size) {
    GameObject* object = PopupLayout::Place(parent, std::move(name), position, size);
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    // Decoration must not catch taps, or a flag or glow would cover the button under it. BuildView
    // turns this back on for the balls, which are buttons themselves.
    image->raycastTarget = false;
    return object;
}

// Returns its argument so that an object can be built, hidden and stored in one expression.
GameObject* Hidden(GameObject* object) {
    object->SetActive(false);
    return object;
}

} // namespace

// Searches the live objects on each call and keeps no static pointer, so nothing needs clearing
// when the manager goes away. With several, the first found is used.
TreasureboxManager* TreasureboxManager::Existing() {
    const auto found = engine::FindObjectsOfType<TreasureboxManager>();
    return found.empty() ? nullptr : found.front();
}

// The three globals are set together, so a level number or league flag left from another mode
// can't stand beside the treasure ball about to be played.
void TreasureboxManager::SetTreasurePlayState(int ball) {
    G::NowPlayLevel = 0;
    G::NowPlayTreasureLevel = ball;
    G::isChampLeagueLevel = false;
}

// Gives 0 when no user is loaded. That matches no ball, so every ball is drawn locked, no tap is
// accepted and no marker is placed.
int TreasureboxManager::CurrentBall() const {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level_tbox : 0;
}

void TreasureboxManager::OnDestroy() {
    // The steps given to After capture a bare this, so none of them may fire once the object is
    // destroyed.
    for (const auto& timer : timers_) timer.Dispose();
    timers_.clear();
}

// Each delay counts from the call, not from the step before it: steps of 0.5 and 1.5 seconds
// queued together run one second apart.
void TreasureboxManager::After(float seconds, std::function<void()> step) {
    timers_.push_back(
        engine::Observable<>::Timer(seconds).Subscribe([step = std::move(step)](auto) { step(); }).AddTo(this));
}

// ---------------------------------------------------------------------------------------------
// the view

void TreasureboxManager::RegisterTemplates() {
    StageManager::RegisterEffect("FX_TRSLvBallIdle", "fx_trs_ball_idle", {150.f, 150.f});
    StageManager::RegisterEffect("FX_TRSLvballClear", "fx_trs_ball_clear", {170.f, 170.f});
    // Shown at scale 100, as the effect's own units are hundredths.
    StageManager::RegisterEffect("FX_TRSLvBallOpen", "fx_trs_ball_open", {1.5f, 1.5f});
}

void TreasureboxManager::BuildView(GameObject& map) {
    // One name stands for all three effects, since RegisterTemplates registers them together; a
    // second map build then skips the registration.
    if (!engine::Templates::Has("FX_TRSLvBallIdle")) RegisterTemplates();
    if (ImageManager* images = ImageManager::Instance()) {
        // Tables that already have entries are kept. The order matters: DrawBall takes entry 0 for
        // an open ball and entry 1 for a locked one.
        if (images->TreasureLevelBallImage.empty())
            images->TreasureLevelBallImage = {"treasure_ball_open", "treasure_ball_locked"};
        if (images->TreasureRewardIconImage.empty())
            for (int i = 0; i < 17; ++i) images->TreasureRewardIconImage.push_back("reward_icon_" + std::to_string(i));
    }
    GameObject* path = Picture(map, "Path", "treasure_path", {0.f, -180.f}, {620.f, 360.f});
    GameObject* balls = PopupLayout::Place(map, "Balls", {0.f, 0.f}, {720.f, 1280.f});
    static_cast<void>(path);
    for (int b = 1; b <= kBallCount; ++b) {
        GameObject* ball = Picture(*balls, "TreasureBall" + std::to_string(b), "treasure_ball_locked", BallPosition(b),
                                   {120.f, 120.f});
        ball->GetComponent<engine::Image>()->raycastTarget = true;
        auto* button = ball->AddComponent<engine::Button>();
        // The listener holds a Ref and checks it on each tap, because the button may outlive the
        // manager. The ball number is copied, so each button keeps its own.
        button->onClick.AddListener([ref = engine::Ref<TreasureboxManager>(this), b] {
            if (TreasureboxManager* live = ref.get()) live->ClickTreasureLevelBall(b);
        });
        // The four lists grow in step, so ball b is at index b - 1 in each. DrawBall checks the
        // size of this one alone and relies on the others matching.
        LevelTransforms.emplace_back(ball);
        TLevelImage.emplace_back(ball->GetComponent<engine::Image>());
        LevelText.emplace_back(PopupLayout::AddText(*ball, "Number", std::to_string(b), {0.f, 0.f}, {100.f, 60.f}, 44));
        FlagObject.emplace_back(Hidden(Picture(*ball, "Flag", "treasure_ball_flag", {0.f, 10.f}, {70.f, 80.f})));
    }

    // The box with its preview above it.
    GameObject* box = PopupLayout::Place(map, "TreasureBox", {0.f, 200.f}, {260.f, 220.f});
    PopupLayout::AddButton(*box, "TreasureBoxButton", "", {0.f, 0.f}, {260.f, 220.f},
                           [ref = engine::Ref<TreasureboxManager>(this)] {
                               if (TreasureboxManager* live = ref.get()) live->ClickTreasureBox(0);
                           });
    // The box pictures overlap and start hidden; SetTreasureStage and the two box routines choose
    // which is seen.
    BoxIdle = Hidden(Picture(*box, "BoxIdle", "treasure_box_idle", {0.f, 0.f}, {240.f, 200.f}));
    BoxStart = Hidden(Picture(*box, "BoxStart", "treasure_box_open", {0.f, 0.f}, {260.f, 220.f}));
    GoldBoxObj = Hidden(Picture(*box, "GoldBox", "treasure_box_gold_glow", {0.f, 0.f}, {260.f, 220.f}));
    SilverBoxObj = Hidden(Picture(*box, "SilverBox", "treasure_box_silver_glow", {0.f, 0.f}, {260.f, 220.f}));
    for (int i = 0; i < 2; ++i)
        CompleteObject.emplace_back(Hidden(
            Picture(*box, "Complete" + std::to_string(i), "treasure_complete", {0.f, 150.f}, {240.f, 70.f})));

    // Builds one hidden layout per reward count and files its icons and amounts in the list for
    // that count. The count passed must not exceed the number of lists, since layout n uses list n
    // - 1.
    const auto layouts = [&](const char* kind, int count, std::vector<engine::Ref<GameObject>>& objects,
                             std::vector<std::vector<engine::Ref<engine::Image>>*> images,
                             std::vector<std::vector<engine::Ref<engine::Text>>*> texts) {
        for (int n = 1; n <= count; ++n) {
            GameObject* layout = Hidden(PopupLayout::Place(*box, std::string(kind) + "Reward" + std::to_string(n),
                                                           {0.f, 170.f}, {100.f * n, 110.f}));
            Picture(*layout, "Back", "treasure_preview_bg", {0.f, 0.f}, {100.f * n + 20.f, 110.f});
            for (int k = 1; k <= n; ++k) {
                // Centres the icons at a spacing of 100: three stand at -100, 0 and 100, two at
                // -50 and 50.
                const float x = (k - 1 - (n - 1) / 2.f) * 100.f;
                GameObject* slot = Picture(*layout, "Icon" + std::to_string(k), "", {x, 12.f}, {70.f, 70.f});
                images[static_cast<std::size_t>(n - 1)]->emplace_back(slot->GetComponent<engine::Image>());
                texts[static_cast<std::size_t>(n - 1)]->emplace_back(
                    PopupLayout::AddText(*layout, "Amount" + std::to_string(k), "", {x, -38.f}, {96.f, 30.f}, 22));
            }
            objects.emplace_back(layout);
        }
    };
    layouts("Gold", kGoldLayouts, GoldRewardObject,
            {&GoldRewardImage1, &GoldRewardImage2, &GoldRewardImage3, &GoldRewardImage4, &GoldRewardImage5},
            {&GoldRewardText1, &GoldRewardText2, &GoldRewardText3, &GoldRewardText4, &GoldRewardText5});
    layouts("Silver", kSilverLayouts, SilverRewardObject, {&SilverRewardImage1, &SilverRewardImage2, &SilverRewardImage3},
            {&SilverRewardText1, &SilverRewardText2, &SilverRewardText3});
}

// ---------------------------------------------------------------------------------------------
// drawing

void TreasureboxManager::DrawBall(int ball, bool open, bool flag, bool numberShown, bool green) {
    const std::size_t at = static_cast<std::size_t>(ball - 1);
    // Ball 0 would wrap to a huge index, so it is turned away before the index is used. A number
    // past the last ball, such as 6, is ignored too.
    if (ball < 1 || at >= LevelTransforms.size()) return;
    if (engine::Image* image = TLevelImage[at].get())
        if (ImageManager* images = ImageManager::Instance())
            image->sprite = images->SpriteAt(images->TreasureLevelBallImage, "TreasureLevelBallImage", open ? 0 : 1);
    engine::SetActive(FlagObject[at], flag);
    if (engine::Text* text = LevelText[at].get()) {
        text->gameObject()->SetActive(numberShown);
        text->color = green ? kOpenNumber : kLockedNumber;
    }
}

// Takes the reference itself and empties it, so the caller can't go on using an object the pool
// may hand out again. An empty or already returned effect is left alone.
void TreasureboxManager::ReturnToPool(engine::Ref<GameObject>& fx) {
    if (GameObject* live = fx.get(); Pooled(live)) StagePool().Despawn(live);
    fx = engine::Ref<GameObject>();
}

GameObject* TreasureboxManager::SpawnEffect(const char* name, int ball, bool anchored) {
    GameObject* holder = FindLevelball(ball);
    // Without a ball to hang from nothing is spawned, so an effect never ends up loose in the
    // scene.
    if (!holder) return nullptr;
    GameObject* fx = StagePool().Spawn(name, holder);
    if (!fx) return nullptr;
    // Position and scale are set on every spawn because a pooled object keeps what its last use
    // left. The unanchored effect is registered at size 1.5, and scale 100 brings it to 150, the
    // size of the idle effect.
    if (anchored) {
        fx->transform().rectData().anchoredPosition = {0.f, 0.f};
        fx->transform().localScale = {1.f, 1.f, 1.f};
    } else {
        fx->transform().localPosition = {0.f, 0.f, 0.f};
        fx->transform().localScale = {100.f, 100.f, 100.f};
    }
    return fx;
}

void TreasureboxManager::SpawnIdleOn(int ball) {
    // While a clear is still to be walked off, the current ball is about to be left, so it gets no
    // idle glow. The walk lowers this flag at 2.5 s, before it redraws.
    if (G::isClearLevelTbox) return;
    if (GameObject* fx = SpawnEffect("FX_TRSLvBallIdle", ball, true)) {
        fx->transform().SetAsFirstSibling(); // behind the ball's own picture and number
        idleFX = fx;
    }
}

// Ball 6 means that the box has been won, so the completed sign takes the place of the reward
// preview.
void TreasureboxManager::ShowBoxPreview() {
    if (CurrentBall() < 6)
        InitRewardGold();
    else if (CompleteObject.size() > 1)
        engine::SetActive(CompleteObject[1], true);
}

// Redraws everything from the held state, starting with all box parts hidden, so it may be called
// again at any time. The walk does so once it has moved the player on.
void TreasureboxManager::SetTreasureStage() {
    // 1. Everything of the box hidden.
    engine::SetActive(BoxIdle, false);
    engine::SetActive(BoxStart, false);
    for (const auto& marker : CompleteObject) engine::SetActive(marker, false);
    for (const auto& layout : GoldRewardObject) engine::SetActive(layout, false);
    for (const auto& layout : SilverRewardObject) engine::SetActive(layout, false);
    engine::SetActive(GoldBoxObj, false);
    engine::SetActive(SilverBoxObj, false);

    LocalDataManager* local = LocalDataManager::Instance();
    // Read before step 6 stores the opening as played, so the whole pass keeps to the same branch.
    const bool opened = local && local->GetTresureOpenAni() == 1;
    // Stays valid for the whole pass, because the walk started in step 4 raises the number two
    // seconds later.
    const int current = CurrentBall();

    // 2. The box.
    if (opened || current != 1) {
        // The preview appears at once here. In the other branch showBoxAni brings it up itself,
        // after the box has opened.
        StartCoroutine(showIdleTbox());
        ShowBoxPreview();
    } else {
        StartCoroutine(showBoxAni());
    }

    // 3. All cleared: every flag up, no marker, no glow.
    if (current == 6) {
        for (int b = 1; b <= kBallCount; ++b) DrawBall(b, true, true, false, true);
        G::isClearLevelTbox = false;
        if (CompleteObject.size() > 1) engine::SetActive(CompleteObject[1], true);
        // The early return skips the marker step below, so effect and marker must be given back
        // here or they would stay on the map.
        ReturnToPool(idleFX);
        if (GameObject* marker = myPicture.get(); Pooled(marker)) StagePool().Despawn(marker);
        myPicture = engine::Ref<GameObject>();
        // Queued each time the stage is drawn with all balls cleared, not just the first time.
        D::Add(D::POPUP_TREASUREEND);
        return;
    }

    // 4. A clear below the last ball walks on.
    if (G::isClearLevelTbox && current <= 4) MoveNextLevel();

    if (opened || current != 1) {
        // 5. The balls as they stand.
        for (int b = 1; b <= kBallCount; ++b) {
            // With ball 3 current, balls 1 and 2 are open with a flag and no number, ball 3 is
            // open with a green number, and balls 4 and 5 are locked with a white one.
            if (b > current) {
                DrawBall(b, false, false, true, false);
            } else if (b < current) {
                DrawBall(b, true, true, false, true);
            } else {
                DrawBall(b, true, false, true, true);
                // The old effect goes back first: SpawnIdleOn overwrites idleFX, and the earlier
                // object could no longer be reached.
                ReturnToPool(idleFX);
                SpawnIdleOn(b);
            }
        }
    } else {
        // 6. The first visit of this event: the opening plays once.
        isMoveTreasureLevel = true;
        // Stored before the animation has run, so leaving halfway doesn't play the opening again
        // on the next visit.
        if (local) local->SetTresureOpenAni();
        for (int b = 1; b <= kBallCount; ++b) DrawBall(b, false, false, true, false);
        // This step waits until the box animation, about 3.7 s long, is nearly over. The ball is
        // read when the step fires, not when it is queued.
        After(3.5f, [this] {
            const int ball = CurrentBall();
            ReturnToPool(openFX_);
            openFX_ = SpawnEffect("FX_TRSLvBallOpen", ball, false);
            DrawBall(ball, true, false, true, true);
        });
        // Swaps the short opening effect for the lasting idle one, a second after the ball opened.
        After(4.5f, [this] {
            ReturnToPool(openFX_);
            ReturnToPool(idleFX);
            SpawnIdleOn(CurrentBall());
        });
        // Taps are freed in the last step, together with the popup. Freeing them earlier would let
        // a tap open the popup in the middle of the animation.
        After(5.2f, [this] {
            isMoveTreasureLevel = false;
            SetTreasurePlayState(CurrentBall());
            D::Add(D::POPUP_TREASURELEVELINFO);
        });
    }

    // 7. The marker.
    LoadUserPictures();
}

std::string TreasureboxManager::getIconImage(int idx) {
    // Reward type to entry of the reward icon table; note 15 before 13.
    int entry = -1;
    // Types 1 to 11 map to entries 0 to 10, then 15 to 11 and 13 to 12. Types such as 12 and 14
    // keep -1 and give an empty sprite name.
    if (idx >= 1 && idx <= 11) entry = idx - 1;
    if (idx == 15) entry = 11;
    if (idx == 13) entry = 12;
    if (entry < 0) return {};
    ImageManager* images = ImageManager::Instance();
    return images ? images->SpriteAt(images->TreasureRewardIconImage, "TreasureRewardIconImage", entry) : std::string();
}

std::string TreasureboxManager::RewardAmountText(int rewardType, int amount) {
    // Whole hours, rounded down: 7200 gives "2hr" and 5400 gives "1hr". Other kinds write the
    // plain amount, as in "x3".
    if (rewardType == 11 || rewardType == 13) return std::to_string(amount / 3600) + "hr";
    return "x" + std::to_string(amount);
}

// Shows the one layout that fits the number of rewards and fills it. It doesn't hide the others,
// so SetTreasureStage must have hidden them first. A missing table or row leaves the preview
// hidden.
void TreasureboxManager::FillLayout(const std::vector<engine::Ref<GameObject>>& layouts, int layoutCount, bool gold) {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<TreasureRewardsInfo>* table = network ? network->tBoxRewardList() : nullptr;
    if (!table) return;
    const auto row = std::find_if(table->begin(), table->end(), [](const TreasureRewardsInfo& r) { return r.gid == 5; });
    if (row == table->end()) return;
    const int types[5] = {row->reward_1, row->reward_2, row->reward_3, row->reward_4, row->reward_5};
    const int amounts[5] = {row->reward_1_num, row->reward_2_num, row->reward_3_num, row->reward_4_num,
                            row->reward_5_num};
    // The count picks the layout, and the loop below then reads the first n entries. The rewards
    // must therefore fill the row from reward_1 on, with the zeros at the end.
    const int n = static_cast<int>(std::count_if(std::begin(types), std::end(types), [](int t) { return t != 0; }));
    // This check also keeps n - 1 inside the list tables below, so layoutCount must not be larger
    // than the lists the chosen box has.
    if (n < 1 || n > layoutCount || static_cast<std::size_t>(n) > layouts.size()) return;
    engine::SetActive(layouts[static_cast<std::size_t>(n - 1)], true);
    const std::vector<engine::Ref<engine::Image>>* images[5] = {&GoldRewardImage1, &GoldRewardImage2,
                                                                &GoldRewardImage3, &GoldRewardImage4,
                                                                &GoldRewardImage5};
    const std::vector<engine::Ref<engine::Text>>* texts[5] = {&GoldRewardText1, &GoldRewardText2, &GoldRewardText3,
                                                              &GoldRewardText4, &GoldRewardText5};
    // Replaces the first three lists alone. The fourth and fifth entries still point to the gold
    // ones, and the limit on n above keeps them from being used.
    if (!gold) {
        images[0] = &SilverRewardImage1;
        images[1] = &SilverRewardImage2;
        images[2] = &SilverRewardImage3;
        texts[0] = &SilverRewardText1;
        texts[1] = &SilverRewardText2;
        texts[2] = &SilverRewardText3;
    }
    const auto& slotImages = *images[n - 1];
    const auto& slotTexts = *texts[n - 1];
    for (int k = 0; k < n; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        if (at < slotImages.size())
            if (engine::Image* image = slotImages[at].get()) image->sprite = getIconImage(types[k]);
        if (at < slotTexts.size())
            if (engine::Text* text = slotTexts[at].get()) text->text = RewardAmountText(types[k], amounts[k]);
    }
}

void TreasureboxManager::InitRewardGold() { FillLayout(GoldRewardObject, kGoldLayouts, true); }

void TreasureboxManager::InitRewardSilver() { FillLayout(SilverRewardObject, kSilverLayouts, false); }

GameObject* TreasureboxManager::FindLevelball(int level) const {
    // Levels run from 1, so 0 (no user) and anything past the last ball give null; callers take
    // that as nothing to draw on.
    if (level < 1 || level > static_cast<int>(LevelTransforms.size())) return nullptr;
    return LevelTransforms[static_cast<std::size_t>(level - 1)].get();
}

// ---------------------------------------------------------------------------------------------
// taps

void TreasureboxManager::ClickTreasureLevelBall(int idx) {
    // Neither cleared nor locked balls react, and nothing does during a walk or opening, when the
    // current ball may be about to change.
    if (isMoveTreasureLevel || idx != CurrentBall()) return;
    SetTreasurePlayState(idx);
    D::Clear();
    D::Add(D::POPUP_TREASURELEVELINFO);
}

void TreasureboxManager::ClickTreasureBox(int idx) {
    if (isMoveTreasureLevel) return;
    // wired at merge: TreasureRewardInfoPopup::showIndex = idx
    engine::Debug::Log("[TreasureboxManager] box " + std::to_string(idx) + " preview");
    D::Add(D::POPUP_TREASUREREWARDINFO);
}

// ---------------------------------------------------------------------------------------------
// the marker

void TreasureboxManager::LoadUserPictures() {
    if (GameObject* marker = myPicture.get(); Pooled(marker)) {
        // A walk tween may still be moving the marker. It is ended before the marker goes back, or
        // it would keep moving the object after the pool had given it to someone else.
        if (engine::TweenManager* tweens = engine::TweenManager::Current()) tweens->Kill(&marker->transform());
        StagePool().Despawn(marker);
    }
    myPicture = engine::Ref<GameObject>();
    GameObject* ball = FindLevelball(CurrentBall());
    if (!ball) return;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    GameObject* marker = SpawnUserPicture(user ? user->fb_uid : std::string());
    if (!marker) return;
    // The marker goes beside the ball, under the same parent, so the ball's anchored position can
    // be used for it unchanged.
    if (GameObject* holder = ball->parent()) marker->SetParent(holder, false);
    marker->transform().localPosition = {};
    marker->transform().localScale = {1.f, 1.f, 1.f};
    const engine::Vector2 at = ball->transform().rectData().anchoredPosition;
    // Stands 60 above the ball's centre: a ball at y = -200 puts the marker at y = -140.
    marker->transform().rectData().anchoredPosition = {at.x, at.y + 60.f};
    // Drawn last among its siblings, so no ball covers it.
    marker->transform().SetAsLastSibling();
    myPicture = marker;
}

GameObject* TreasureboxManager::SpawnUserPicture(const std::string& fb_uid) {
    GameObject* marker = StagePool().Spawn("FX_PictureB");
    if (!marker) return nullptr;
    UserPicture* picture = marker->GetComponent<UserPicture>();
    // A marker without the picture component is still returned and placed, just without the
    // treasure settings.
    if (!picture) return marker;
    engine::SetActive(picture->TreasureIcon, true);
    picture->SetActiveHitImagePivot(false);
    picture->SetActiveHitFXPivot(false);
    // Without an id no user image is requested, and the marker shows whatever picture it already
    // has.
    if (!fb_uid.empty()) {
        picture->uidString = fb_uid;
        picture->SetUserImage();
    }
    return marker;
}

// ---------------------------------------------------------------------------------------------
// the walk and the box

void TreasureboxManager::MoveNextLevel() {
    // Blocks taps for the whole walk. The steps below run at fixed times from now and depend on
    // their order: the marker leaves, the number goes up, the map is redrawn, and taps are freed
    // last.
    isMoveTreasureLevel = true;
    After(0.5f, [this] {
        AudioManager::PlayEffect(SoundCommon::TR_LEVELBALL, false);
        ReturnToPool(clearFX_);
        const int ball = CurrentBall();
        clearFX_ = SpawnEffect("FX_TRSLvballClear", ball, true);
        // Finding the ball proves that its number is within the lists, which makes the index into
        // LevelText valid.
        if (GameObject* holder = FindLevelball(ball))
            if (engine::Text* text = LevelText[static_cast<std::size_t>(ball - 1)].get()) {
                static_cast<void>(holder);
                text->text.clear();
            }
    });
    After(1.5f, [this] {
        GameObject* marker = myPicture.get();
        // The number still names the cleared ball at this point, so the target is one further.
        // After the step at 2.0 s the same expression would point a ball too far.
        GameObject* next = FindLevelball(CurrentBall() + 1);
        if (!marker || !next) return;
        marker->SetActive(true);
        const engine::Vector2 at = next->transform().rectData().anchoredPosition;
        // The move takes one second and so ends at 2.5 s, when SetTreasureStage replaces the
        // marker with a fresh one on the new ball.
        engine::tween::DOAnchorPos(marker->transform(), {at.x, at.y + 54.f}, 1.f);
    });
    After(2.0f, [this] {
        const NetworkManager* network = NetworkManager::Instance();
        UserInfo_Jons* user = network ? network->userInfo() : nullptr;
        if (!user) return;
        // Changes the held user record directly. The walk starts from ball 4 at most, so the new
        // number is at most 5 and the steps after this one always have a ball to work on.
        ++user->game_level_tbox;
        DrawBall(user->game_level_tbox, true, false, true, true);
        ReturnToPool(openFX_);
        openFX_ = SpawnEffect("FX_TRSLvBallOpen", user->game_level_tbox, false);
    });
    After(2.5f, [this] {
        // Lowered before the redraw: with the flag still up, SetTreasureStage would start another
        // walk from the new ball, and SpawnIdleOn would refuse the idle effect.
        G::isClearLevelTbox = false;
        G::isLastStageLevelTboxClear = false;
        ReturnToPool(clearFX_);
        SetTreasureStage();
    });
    After(3.0f, [this] {
        ReturnToPool(openFX_);
        // The redraw half a second earlier has already placed an idle effect, so it is returned
        // before a new one is spawned.
        ReturnToPool(idleFX);
        SpawnIdleOn(CurrentBall());
    });
    After(3.2f, [this] {
        isMoveTreasureLevel = false;
        SetTreasurePlayState(CurrentBall());
        D::Add(D::POPUP_TREASURELEVELINFO);
    });
}

// Runs for about 3.67 s: the box opens at 1 s, the map shakes at about 2.62 s and again at 2.95 s,
// and then the idle box and the preview appear.
engine::Routine TreasureboxManager::showBoxAni() {
    co_await engine::WaitForSeconds{1.f};
    engine::SetActive(BoxIdle, false);
    engine::SetActive(BoxStart, true);
    // The sound runs on its own timer, so its delay can be tuned without shifting the shakes that
    // follow.
    After(AUDIO_TR_OPEN_DELAY, [] { AudioManager::PlayEffect(SoundCommon::TR_OPEN, false); });
    co_await engine::WaitForSeconds{1.6166f};
    ShakeTopUI(0);
    co_await engine::WaitForSeconds{0.3334f};
    ShakeTopUI(1);
    co_await engine::WaitForSeconds{0.717f};
    engine::SetActive(BoxIdle, true);
    // The idle picture is switched on before the opening one goes off, so the box has no gap
    // between them.
    engine::SetActive(BoxStart, false);
    ShowBoxPreview();
}

engine::Routine TreasureboxManager::showIdleTbox() {
    engine::SetActive(GoldBoxObj, false);
    engine::SetActive(BoxIdle, true);
    co_await engine::WaitForSeconds{1.f};
    engine::SetActive(GoldBoxObj, false);
}

void TreasureboxManager::ShakeTopUI(int idx) {
    float duration = 0.f;
    // As long as the wait between the two calls in showBoxAni, so the first shake ends when the
    // second begins. Any index other than 0 or 1 leaves the duration at 0 and shakes nothing.
    if (idx == 0) duration = 0.3334f;
    if (idx == 1) duration = 1.5f;
    if (duration <= 0.f) return;
    Lobby* lobby = Lobby::Existing();
    // It is the lobby's treasure map that shakes, carrying everything placed on it along. Without
    // a lobby or a map the call does nothing.
    GameObject* map = lobby ? lobby->treasureMap.get() : nullptr;
    if (!map) return;
    engine::tween::DOShakePosition(map->transform(), duration, 10.f, 10, 90.f, true); // no snapping
}
