// The flying-goods effect: emission times and batches, one spawner at a time, the scope of a
// cancel, depths, flashes and sounds by scene and kind, and goods that outlive their scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/audio/SoundCommon.h"
#include "core/ui/ImageManager.h"
#include "economy/Goods.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "support/EngineHarness.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using testing_support::EngineHarness;

// kFrom is the origin at depth 0, so a good's depth in these tests is exactly what the manager
// adds to it.
constexpr Vector3 kFrom{0.f, 0.f, 0.f};
constexpr Vector3 kTo{200.f, 500.f, 0.f};
// A good spends kAround and then kFlight in the air, 0.65 s together. The slowest run below emits
// over 1 s, so its last good is down by about 1.65 s, inside the 2 s of kAllArrived.
constexpr float kAround = 0.15f;
constexpr float kFlight = 0.5f;
// Long enough for every good of the tests below to arrive.
constexpr double kAllArrived = 2.0;

// A canvas with one counter, as the scenes give the goods a parent and a target.
void BuildStage(engine::Scene&) {
    // The counter gets kTo as its local position, while the flash checks compare world positions
    // with kTo. That works as long as the canvas itself stays at the origin with no offset.
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject::CreateUI("Counter", canvas)->transform().localPosition = kTo;
}

// Gives each test a fresh manager, a stage with one counter as parent and target of the goods, and
// a recording audio backend in place of real sound. Tests drive time by hand through the harness,
// so what has been emitted or has landed follows from the number of frames stepped.
class GoodsEarnManagerTest : public ::testing::Test {
protected:
    // The resets come first so that no manager, spawner or scene number left by another test is
    // seen while the stage loads. The log is cleared last, which keeps lines written by the
    // loading out of the tests' own log checks.
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        engine::Audio::SetBackend(audio);
        h.LoadScene("GoodsStage", BuildStage);
        counter = h.Find("Canvas/Counter");
        ASSERT_NE(counter, nullptr);
        engine::Debug::ClearCapturedLines();
    }
    // The backend and the singletons are global state, so they are put back here. Otherwise a
    // later test would go on recording into this fixture's backend.
    void TearDown() override {
        engine::Audio::SetBackend(nullptr);
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }

    // Looked up again on every call, so no test keeps a reference from before a singleton reset.
    GoodsEarnManager& Manager() { return *GoodsEarnManager::Instance(); }

    // `total` is the time over which the goods leave, not the length of their flight. With 0 the
    // whole run leaves inside this call, so listSpawnedGoods is complete as soon as it returns.
    void Counter(Goods::Type type, int count, float total) {
        Manager().ShowEarnEffect(counter, type, count, 1.f, kFrom, kTo, total, kAround, kFlight);
    }
    // Sprite goods whose arrivals are counted in `arrivals`.
    void Sprites(int count, float total, int& arrivals, const engine::Object* owner = nullptr) {
        // The owner handed to Goods::Arrival decides whether the action still runs at landing:
        // once the owner is destroyed it is skipped. The counter is the default because it lives
        // as long as the stage. `arrivals` is captured by reference, so the variable must outlive
        // every good that can still land.
        Manager().ShowEarnEffect(counter, "EarnItem_3", count, 1.f, kFrom, kTo, total, kAround, kFlight,
                                 Goods::Arrival(owner ? owner : counter, [&arrivals] { ++arrivals; }));
    }

    // Looks for the id anywhere inside the clip name, so a clip recorded with a path around its id
    // counts too. An empty id would be found in every clip, so callers must not ask for one.
    std::size_t Plays(std::string_view soundId) const {
        std::size_t n = 0;
        for (const engine::AudioCall& call : audio->CallsOf(engine::AudioCall::Kind::Play))
            if (call.clip.find(soundId) != std::string::npos) ++n;
        return n;
    }
    std::size_t AllPlays() const { return audio->CallsOf(engine::AudioCall::Kind::Play).size(); }

    // Children of the counter now showing under a template's name.
    int Shown(std::string_view name) const {
        // Looks at direct children that are active, so a flash that has been switched off on its
        // return to the pool is not counted. The name must match exactly: a pooled copy has to
        // carry its template's name without a suffix.
        int n = 0;
        for (const auto& child : counter->children())
            if (child->activeSelf() && child->name() == name) ++n;
        return n;
    }
    // Compares whole lines, so the expected text must include the tag in brackets.
    bool Logged(std::string_view text) const {
        for (const engine::LogLine& line : engine::Debug::CapturedLines())
            if (line.text == text) return true;
        return false;
    }

    EngineHarness h;
    std::shared_ptr<engine::RecordingAudioBackend> audio = std::make_shared<engine::RecordingAudioBackend>();
    GameObject* counter = nullptr;
};

TEST_F(GoodsEarnManagerTest, TotalEmissionTimeIsAHundredthOfASecondPerGoodWithinATenthAndThreeTenths) {
    // The raw value is count / 100, then clamped: 20 goods give 0.2 s, 1 good gives 0.01 s and is
    // raised to 0.1 s, 110 goods give 1.1 s and are cut to 0.3 s.
    const std::pair<int, float> cases[] = {{1, 0.1f}, {10, 0.1f}, {20, 0.2f}, {30, 0.3f}, {110, 0.3f}, {0, 0.1f}};
    for (const auto& [count, seconds] : cases)
        EXPECT_FLOAT_EQ(GoodsEarnManager::GetTotalEmmisionTime(count), seconds) << count;
}

TEST_F(GoodsEarnManagerTest, CounterGoodsLeaveInBatchesOnceTheIntervalIsBelowAHundredth) {
    struct Case {
        float interval;
        int count, perBatch;
    };
    // A batch is as many goods as fit into 0.01 s, rounded down, at least one and at most the
    // count. 0.3 / 1000 is 0.0003 s per good, and 0.01 / 0.0003 is 33.3, so 33. 0.3 / 50 is 0.006
    // s, and 1.67 becomes 1. At 0.001 s ten would fit, but there are just 4.
    const Case cases[] = {
        {0.3f / 1000, 1000, 33},
        {0.3f / 50, 50, 1},
        {0.01f, 11, 1},
        {0.1f, 3, 1},
        {0.f, 7, 7},    // no time at all: everything at once, never a batch of "infinity"
        {0.001f, 4, 4}, // never more than there are
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoodsEarnManager::GoodsPerBatch(c.interval, c.count), c.perBatch) << c.interval << " " << c.count;

    // The first batch leaves at once, the next one a frame later.
    Counter(Goods::Type::COIN, 1000, 0.3f);
    EXPECT_EQ(Manager().listSpawnedGoods.size(), 33u);
    // A batch of 33 stands for 0.0099 s, less than the 0.0167 s of a frame, yet one frame sends
    // one more batch and not two.
    h.StepFrame();
    EXPECT_EQ(Manager().listSpawnedGoods.size(), 66u);

    // Started while the run of 1000 is still emitting. The list begins again at 1, and the next
    // frame adds one good instead of 33, so the old spawner has stopped as well.
    Counter(Goods::Type::COIN, 50, 0.3f);
    EXPECT_EQ(Manager().listSpawnedGoods.size(), 1u) << "a new run starts its own list";
    h.StepFrame();
    EXPECT_EQ(Manager().listSpawnedGoods.size(), 2u);

    // 110 coins bought: 11 goods over 0.11 s, one every 0.01 s (every frame at 60 Hz).
    Counter(Goods::Type::COIN, 11, GoodsEarnManager::GetTotalEmmisionTime(11));
    EXPECT_EQ(Manager().listSpawnedGoods.size(), 1u);
    // The first good left in the call itself, so ten frames bring the other ten.
    h.StepFrames(10);
    EXPECT_EQ(Manager().listSpawnedGoods.size(), 11u);

    // Nothing to fly: nothing flies, and nothing breaks.
    Counter(Goods::Type::COIN, 0, 0.3f);
    // The list held 11 goods before this call, so a run of zero still replaces the list of the run
    // before it.
    EXPECT_TRUE(Manager().listSpawnedGoods.empty());
}

TEST_F(GoodsEarnManagerTest, TheIthCounterGoodFliesAtDepthIAndItsFlashShowsAtTheTargetsOwnDepth) {
    Counter(Goods::Type::MEDAL, 3, 0.f);
    // A copy, so that the same three goods can still be checked after they have landed, whatever
    // happens to the manager's own list.
    const auto goods = Manager().listSpawnedGoods;
    ASSERT_EQ(goods.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(goods[i]->transform().position().z, static_cast<float>(i));
    // 0.35 s into a flight of 0.65 s: the goods are moving, and the movement must leave their
    // depth alone.
    h.RunSeconds(kAround + 0.2);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(goods[i]->transform().position().z, static_cast<float>(i));

    // This brings the clock to 0.85 s, about 0.2 s after the landing, when the flashes are still
    // on screen.
    h.RunSeconds(kFlight);
    ASSERT_EQ(Shown(GameConstant::FX_GOODS_ACQUIRE), 3);
    for (const auto& child : counter->children())
        if (child->activeSelf() && child->name() == GameConstant::FX_GOODS_ACQUIRE) {
            // The goods flew at depths 0, 1 and 2, but all three flashes must show at the target's
            // depth, here 0. A flash that copied its good's position would fail on the second and
            // third.
            const Vector3 at = child->transform().position();
            EXPECT_FLOAT_EQ(at.x, kTo.x);
            EXPECT_FLOAT_EQ(at.y, kTo.y);
            EXPECT_FLOAT_EQ(at.z, kTo.z);
        }
    for (const auto& good : goods) EXPECT_FALSE(good->gameObject()->activeSelf()) << "back in the pool";
    h.RunSeconds(1.0);
    EXPECT_EQ(Shown(GameConstant::FX_GOODS_ACQUIRE), 0) << "the flashes go back too";
}

TEST_F(GoodsEarnManagerTest, GoodsAndFlashesGoBackToThePoolAndAreReused) {
    engine::Pool& pool = engine::PoolManager::Pools(GameConstant::POOL_GOODS);
    // Repeating the run is what proves the reuse: if instances were made anew, the available
    // counts would grow to 8 and 12 instead of staying at 4. spawnedCount covers goods and flashes
    // together, so 0 means that both came back.
    for (int run = 0; run < 3; ++run) {
        Counter(Goods::Type::COIN, 4, 0.f);
        h.RunSeconds(kAllArrived);
        EXPECT_EQ(pool.spawnedCount(), 0) << run;
        EXPECT_EQ(pool.availableCount(GameConstant::FX_COIN_ACQUIRE), 4) << run;
        EXPECT_EQ(pool.availableCount(GameConstant::FX_GOODS_ACQUIRE), 4) << run;
    }
}

TEST_F(GoodsEarnManagerTest, ASecondEffectStopsTheFirstSpawnerButTheFirstsAirborneGoodsStillArrive) {
    int first = 0, second = 0;
    Sprites(10, 1.f, first); // one every 0.1 s
    h.RunSeconds(0.25);      // three in the air
    ASSERT_EQ(Manager().listSpawnedGoods.size(), 3u);
    // Takes over the spawner and the list, which from here on holds the second run's two goods.
    // The three goods of the first run are no longer listed, but they carry their own flight and
    // arrival action and need no manager to finish.
    Sprites(2, 0.f, second);
    h.RunSeconds(kAllArrived);
    EXPECT_EQ(first, 3) << "the rest of the first effect is never spawned";
    EXPECT_EQ(second, 2);
}

TEST_F(GoodsEarnManagerTest, CancelLandsOnlyTheCurrentRunsGoodsAndStopsItsSpawner) {
    int first = 0, second = 0;
    // All three leave at once and have flown for about 0.2 s when the cancel comes, well short of
    // 0.65 s. So a `first` of 0 after the cancel means they were left alone.
    Sprites(3, 0.f, first);
    h.StepFrames(3);
    Sprites(10, 1.f, second);
    h.RunSeconds(0.15); // two of the second run in the air
    ASSERT_EQ(Manager().listSpawnedGoods.size(), 2u);

    // No frame is stepped between this call and the checks below, so the arrival actions have to
    // run inside the cancel itself.
    Manager().CancelEarnEffect();
    EXPECT_EQ(second, 2) << "landed at once, arrival actions included";
    EXPECT_EQ(first, 0) << "the first run's goods fly on";
    h.RunSeconds(kAllArrived);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 2) << "the cancelled spawner sends no more";

    Manager().CancelEarnEffect(); // everything landed: nothing left to do
    // The two goods are still known to the run but have landed already, so a second cancel must
    // not run their actions again.
    EXPECT_EQ(second, 2);
}

TEST_F(GoodsEarnManagerTest, TheArrivalFlashAndTheHeartsLiftFollowTheScene) {
    struct Case {
        int scene;
        std::string_view flash;
        bool heartLifted;
    };
    // The order matters. The lobby comes first and sends a heart with its sorting lifted back to
    // the pool; the two scenes after it reuse that heart and must find the lift taken off again.
    const Case cases[] = {
        {GameGlobalData::LOBBY_SCENE, GameConstant::FX_GOODS_ACQUIRE, true},
        {GameGlobalData::INGAME_SCENE, GameConstant::FX_GOODS_ACQUIRE_S, false},
        {GameGlobalData::MAIN_SCENE, GameConstant::FX_GOODS_ACQUIRE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Set before the effect starts, because the heart's sorting is checked right after the
        // spawn and the flash is checked at landing.
        GameGlobalData::CURRENT_SCENE = c.scene;
        Counter(Goods::Type::HEART, 1, 0.1f);
        ASSERT_EQ(Manager().listSpawnedGoods.size(), 1u);
        const auto* canvas = Manager().listSpawnedGoods[0]->GetComponent<engine::Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->overrideSorting, c.heartLifted) << "reset on every spawn of the pooled heart";
        // The order is expected above the popups in all three scenes; what changes between them is
        // overrideSorting.
        EXPECT_GT(canvas->sortingOrder, LobbyScene::kPopupSortingOrder) << "lifted above the lobby's popups";
        // 0.7 s in all, just past the landing at 0.65 s, while the flash is still showing.
        h.RunSeconds(kAround + kFlight + 0.05);
        EXPECT_EQ(Shown(c.flash), 1);
        EXPECT_EQ(Lobby::Existing(), nullptr) << "a good never makes a lobby to light";
        // Gives the flash time to go back, so the next scene counts its own flash alone and finds
        // the heart in the pool.
        h.RunSeconds(1.0);
    }
}

TEST_F(GoodsEarnManagerTest, EachKindArrivesWithItsOwnSoundAndScissorsInSilence) {
    struct Case {
        Goods::Type type;
        std::string_view sound; // empty: silent
    };
    const Case cases[] = {
        {Goods::Type::HEART, SoundCommon::GET_LIFE_UI},
        {Goods::Type::COIN, SoundCommon::GET_COIN_UI},
        {Goods::Type::MEDAL, SoundCommon::GET_MEDAL_UI},
        {Goods::Type::MOVE_3, SoundCommon::GET_LIFE_UI},
        {Goods::Type::UFO, SoundCommon::GET_LIFE_UI},
        {Goods::Type::TURTLE, SoundCommon::GET_LIFE_UI},
        {Goods::Type::PUNCH_GUN, SoundCommon::GET_LIFE_UI},
        {Goods::Type::DART_HOR, SoundCommon::GET_LIFE_UI},
        {Goods::Type::DART_VER, SoundCommon::GET_LIFE_UI},
        {Goods::Type::SHUFFLE, SoundCommon::GET_LIFE_UI},
        {Goods::Type::SCISSORS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Drops what the kind before it played, so the counts below belong to this kind.
        audio->Clear();
        // Two goods instead of one show that the sound belongs to each landing and not to the
        // effect as a whole.
        Counter(c.type, 2, 0.f);
        h.RunSeconds(kAllArrived);
        // Counting all plays first rules out an extra sound next to the expected one; the id is
        // checked after that.
        EXPECT_EQ(AllPlays(), c.sound.empty() ? 0u : 2u);
        if (!c.sound.empty()) {
            EXPECT_EQ(Plays(c.sound), 2u);
        }
    }
}

TEST_F(GoodsEarnManagerTest, SpriteKindsFlyTheScenesItemPictureOrOurPlaceholder) {
    // The stage has no ImageManager, so the picture has to come from the placeholder names, which
    // end in the kind's number: 8 for DART_VER.
    Counter(Goods::Type::DART_VER, 1, 0.f);
    ASSERT_EQ(Manager().listSpawnedGoods.size(), 1u);
    EXPECT_EQ(Manager().listSpawnedGoods[0]->renderer->sprite, "EarnItem_8");
    EXPECT_EQ(Manager().listSpawnedGoods[0]->gameObject()->name(), GameConstant::FX_GOODS_EARN);
    EXPECT_EQ(engine::FindObjectOfType<ImageManager>(), nullptr) << "no image manager made on the way";

    ImageManager* images = GameObject::Create("ImageManager")->AddComponent<ImageManager>();
    // One entry for each kind from 0 to 10, indexed by the kind's number. Only entry 8 gets a
    // picture, which leaves SHUFFLE, number 9, without one.
    images->earnItemImage.assign(11, "");
    images->earnItemImage[8] = "scene_dart_ver";
    Counter(Goods::Type::DART_VER, 1, 0.f);
    EXPECT_EQ(Manager().listSpawnedGoods[0]->renderer->sprite, "scene_dart_ver");
    Counter(Goods::Type::SHUFFLE, 1, 0.f);
    EXPECT_EQ(Manager().listSpawnedGoods[0]->renderer->sprite, "EarnItem_9") << "an empty entry falls back";
}

TEST_F(GoodsEarnManagerTest, AKindOutsideTheTableIsRefusedWithALogLineAndLeavesTheRunningEffect) {
    int arrivals = 0;
    Sprites(2, 0.f, arrivals);
    // One kind at the lower edge, one at the upper and one far outside. NONE is -1, as its log
    // line shows, and 11 is one past the last kind.
    for (const Goods::Type bad : {Goods::Type::NONE, static_cast<Goods::Type>(11), static_cast<Goods::Type>(-7)})
        Counter(bad, 5, 0.1f);
    EXPECT_TRUE(Logged("[GoodsEarnManager] no flying good of kind -1"));
    EXPECT_TRUE(Logged("[GoodsEarnManager] no flying good of kind 11"));
    // Both goods were in the air before the refused calls, and each of them still lands exactly
    // once.
    h.RunSeconds(kAllArrived);
    EXPECT_EQ(arrivals, 2);
}

TEST_F(GoodsEarnManagerTest, AnArrivalActionWhoseOwnerIsGoneDoesNotRunWhileTheGoodStillLands) {
    // An owner other than the target, so it can be destroyed while the counter the goods fly to
    // remains.
    GameObject* popup = GameObject::CreateUI("Popup", h.Find("Canvas"));
    int arrivals = 0;
    Sprites(2, 0.f, arrivals, popup);
    h.StepFrames(2);
    engine::Destroy(popup);
    h.RunSeconds(kAllArrived);
    EXPECT_EQ(arrivals, 0);
    // The list still refers to the goods after they have landed; being inactive shows that they
    // finished their flight without the action.
    for (const auto& good : Manager().listSpawnedGoods) EXPECT_FALSE(good->gameObject()->activeSelf());
}

// The scene ends with goods in the air: their flights die with them, and nothing they would
// have done on arrival happens in the next scene.
TEST_F(GoodsEarnManagerTest, GoodsInFlightWhenTheSceneEndsRunNothing) {
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    int arrivals = 0;
    // Two kinds of run are put in the air: coins, which would play a sound and flash, and then
    // sprites with an arrival action. The second run stops the first spawner, but the coins
    // already out keep flying.
    Counter(Goods::Type::COIN, 20, 0.3f);
    h.StepFrames(5);
    Sprites(5, 0.1f, arrivals, h.Find("Canvas"));
    h.StepFrames(2);
    // About seven frames have passed, 0.12 s of a 0.65 s flight, so nothing can have landed yet.
    // Without goods in the air the checks below would prove nothing.
    ASSERT_FALSE(Manager().listSpawnedGoods.empty());
    engine::Debug::ClearCapturedLines();
    audio->Clear();

    // The next scene has a canvas of the same name but no counter, so a flight that survived would
    // have lost its target and its parent.
    h.LoadScene("NextScene", [](engine::Scene&) { GameObject::CreateUI("Canvas")->AddComponent<engine::Canvas>(); });
    h.RunSeconds(kAllArrived);
    EXPECT_EQ(arrivals, 0);
    EXPECT_EQ(AllPlays(), 0u);
    for (const engine::LogLine& line : engine::Debug::CapturedLines())
        EXPECT_LT(line.level, engine::LogLevel::Warning) << line.text;
    EXPECT_EQ(engine::PoolManager::Pools(GameConstant::POOL_GOODS).spawnedCount(), 0);
}

// The real lobby scene: each counter's goods land on that counter with the lobby's flash and
// sound, and touch nothing but the lobby that stands.
TEST_F(GoodsEarnManagerTest, ArrivalsInTheLobbyLandOnItsCounters) {
    // This replaces the stage, and `counter` with it. From here on the helpers that use `counter`
    // must not be called, so the lobby's own objects are passed to the manager directly.
    h.LoadScene(Lobby::kSceneName, LobbyScene::Build);
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    engine::Debug::ClearCapturedLines();
    audio->Clear();
    // Held as Ref, so that the check in the loop can tell whether the lobby really has the object.
    const std::pair<Goods::Type, engine::Ref<GameObject>> cases[] = {{Goods::Type::HEART, lobby->HeartPos},
                                                                     {Goods::Type::COIN, lobby->CoinPos},
                                                                     {Goods::Type::MEDAL, lobby->MedalPos}};
    for (const auto& [type, target] : cases) {
        SCOPED_TRACE(static_cast<int>(type));
        ASSERT_TRUE(target);
        GoodsEarnManager::Instance()->ShowEarnEffect(target.get(), type, 3, 1.f, kFrom, target->transform().position(),
                                                     0.f, kAround, kFlight);
        h.RunSeconds(kAround + kFlight + 0.05);
        int flashes = 0;
        // A counter in the lobby has children of its own, so the flashes are picked out by name.
        for (const auto& child : target->children())
            if (child->activeSelf() && child->name() == GameConstant::FX_GOODS_ACQUIRE) ++flashes;
        EXPECT_EQ(flashes, 3);
        h.RunSeconds(kAllArrived);
    }
    // Three kinds with three goods each, one sound per landing. The recorder was cleared after the
    // lobby had loaded, so sounds of the loading are not among the nine.
    EXPECT_EQ(AllPlays(), 9u);
    EXPECT_EQ(engine::FindObjectsOfType<Lobby>().size(), 1u);
    for (const engine::LogLine& line : engine::Debug::CapturedLines())
        EXPECT_LT(line.level, engine::LogLevel::Warning) << line.text;
}

// Each counter's glow lights with its goods' first arrival, stays lit while they keep
// arriving and fades out after the last one.
TEST_F(GoodsEarnManagerTest, ArrivalsInTheLobbyLightTheMatchingCounter) {
    h.LoadScene(Lobby::kSceneName, LobbyScene::Build);
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    struct Case {
        Goods::Type type;
        engine::Ref<GameObject> target;
        engine::Ref<engine::Image> glow;
        // A pointer to the lobby's flag, so that one loop can read a different member for each
        // kind.
        bool Lobby::*lit;
    };
    const Case cases[] = {
        {Goods::Type::HEART, lobby->HeartPos, lobby->imgHeartAlpha, &Lobby::showHeartAlpha},
        {Goods::Type::COIN, lobby->CoinPos, lobby->imgCoinAlpha, &Lobby::showCoinAlpha},
        {Goods::Type::MEDAL, lobby->MedalPos, lobby->imgMedalAlpha, &Lobby::showMedalAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ASSERT_TRUE(c.target && c.glow);
        // Three goods over 0.3 s leave at 0, 0.1 and 0.2 s and so land at about 0.65, 0.75 and
        // 0.85 s.
        GoodsEarnManager::Instance()->ShowEarnEffect(c.target.get(), c.type, 3, 1.f, kFrom,
                                                     c.target->transform().position(), 0.3f, kAround, kFlight);
        EXPECT_FALSE(lobby->*c.lit);
        h.RunSeconds(kAround + kFlight + 0.05); // the first one is there
        EXPECT_TRUE(lobby->*c.lit);
        EXPECT_TRUE(c.glow->gameObject()->activeSelf());
        // Now at 0.9 s, just after the third landing. An alpha above one half shows that the later
        // arrivals did not start the fade from zero again.
        h.RunSeconds(0.2); // the later goods keep it lit and fading in
        EXPECT_TRUE(lobby->*c.lit);
        EXPECT_GT(c.glow->color.a, 0.5f);
        h.RunSeconds(kAllArrived);
        EXPECT_FALSE(lobby->*c.lit) << "faded out after the last arrival";
        EXPECT_FALSE(c.glow->gameObject()->activeSelf());
    }
}

} // namespace
