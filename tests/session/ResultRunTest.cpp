// A level's end played headless through the real play scene against our game server, with the
// bot tapping: level 5 cleared shows the clear popup, whose close goes to the lobby;
// a failed level's fail popup retries into the pre-level popup of the same level; a level out
// of moves continues for coins, then for a video, then fails and retries.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/AutoPlayDriver.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/AdManager.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "lobby/LevelInfoPopup.h"
#include "platform/AdSdk.h"
#include "server/NetworkManager.h"
#include "session/ComtinuePopup.h"
#include "session/ContinueADPopup.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "session/LevelClearPopup.h"
#include "session/LevelFailPopup.h"
#include "support/EngineHarness.h"
#include "gameserver/Account.h"
#include "gameserver/GameData.h"
#include "gameserver/GameServer.h"
#include "support/SceneRun.h"
#include "support/PlaySceneSetup.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using namespace std::chrono_literals;
using GAME_STATE = IngameStateManager::GAME_STATE;
using G = GameGlobalData;
using D = POPUP_DEFINE;

class ResultRunTest : public ::testing::Test {
protected:
    static constexpr int kCoins = 1000;

    void SetUp() override {
        testing_support::ResetPlayScene();
        engine::Settings::ResetForTest();
        AdManager::ResetForTest();
        ASSERT_TRUE(server.Start());
        engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
        // A short video, so the run does not wait the default five seconds.
        engine::Settings::Set(platform::AdSdk::kLoadSecondsSetting, "0.2");
        engine::Settings::Set(platform::AdSdk::kShowSecondsSetting, "1");
        account = server.SeedAccount(1, kCoins);
        // The one-time free moves are taken: the offer asks for coins.
        Store([this](gameserver::Transaction& tx) { gameserver::account::Set(tx, account, "move_once_received", 1); });
        const auto bundle = server.game->config().Data().ItemBundle(1, 1);
        ASSERT_TRUE(bundle.has_value()) << "the catalogue sells five moves";
        movePrice = static_cast<int>(bundle->price);
        ASSERT_LT(movePrice, kCoins);
        LocalDataManager::Instance()->SetHVUID(account);
        GameDataManager::Instance()->SetOfflineGameData();
        network = NetworkManager::Instance();
        h.StepFrame();
        network->connectionTimeout = 2.0;
        network->timeout = 2.0;
        ASSERT_TRUE(PumpUntil([this] { return network->InitialVersionCheckSuccessed; }));
        network->userInfo()->hv_uid = account;
        network->userInfo()->coin = kCoins;
        network->userInfo()->move_once_received = 1;
        // The server's catalogue row of the five moves: what the offer shows and charges.
        ItemList_Json moves;
        moves.iid = 1;
        moves.bundle_1_cnt = static_cast<int>(bundle->count);
        moves.bundle_1_price = movePrice;
        GameDataManager::GameData()->itemList = {moves};
        AdManager::Instance()->InitAdMediation();

        engine::SceneManager::RegisterScene(std::string(GamePlayScene::kSceneName), [](engine::Scene& scene) {
            GamePlayScene::Build(scene);
            engine::GameObject::Create("AutoPlayDriver")->AddComponent<autoplay::AutoPlayDriver>()->thinkFrames = 6;
        });
        engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) {});
    }
    void TearDown() override {
        engine::Settings::ResetForTest();
        AdManager::ResetForTest();
        testing_support::ResetPlayScene();
    }

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            testing_support::AwaitReplies(h); // the server answers on real time
            h.StepFrame();
            std::this_thread::sleep_for(200us);
        }
        return true;
    }

    void StartAt(int level) {
        network->userInfo()->game_level = level;
        Store([&](gameserver::Transaction& tx) { gameserver::account::Set(tx, account, "game_level", level); });
        G::NowPlayLevel = level;
        engine::SceneManager::LoadScene(GamePlayScene::kSceneName);
        h.StepFrames(2);
    }

    // The popup `id` is on screen with its open animation over.
    template <class Popup>
    bool Opened(int id) {
        const bool opened = PumpUntil([id] {
            const Popup* popup = Popup::Instance();
            return D::GetNowPopupState() == id && popup && popup->IsOpen() && !popup->isTween;
        });
        h.RunSeconds(1.0); // the buttons have popped in
        return opened && D::GetNowPopupState() == id;
    }

    static std::string PathOf(const engine::GameObject* object) {
        std::string path;
        for (; object; object = object->parent()) path = object->name() + (path.empty() ? "" : "/" + path);
        return path;
    }

    static IngameStateManager& State() { return *IngameStateManager::Instance(); }

    // Presses the button named `button` inside `group` (the continue buttons sit in their groups).
    bool Press(const engine::Ref<engine::GameObject>& group, const std::string& button) {
        return h.PressButton(PathOf(group.get()) + "/" + button);
    }
    static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

    // Play goes on with the moves a continue granted, before the bot's next tap.
    bool Resumed() {
        return PumpUntil([] { return State().GetGameState() == GAME_STATE::PLAY && D::GetNowPopupState() == 0; });
    }

    int Commands(const std::string& name) const {
        int n = 0;
        for (const std::string& cmd : server.CommandNames()) n += cmd == name;
        return n;
    }
    // The level results the server received, in order.
    std::vector<engine::Json> Results() const { return server.ParamsOf("game_end"); }
    void Store(const std::function<void(gameserver::Transaction&)>& write) { server.game->store().Run(write); }

    // Error lines other than the offline queue's own diagnostics, which go there by design.
    static std::vector<std::string> ErrorLines() {
        std::vector<std::string> errors;
        for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
            if (line.level == engine::LogLevel::Error && line.text != "[OFF] AWAKE" && line.text != "[OFF] start")
                errors.push_back(line.text);
        return errors;
    }

    testing_support::LoopbackGameServer server; // outlives the engine's HTTP client
    testing_support::ScopedNetworkReachability reachability;
    platform::ScopedPlatformService<platform::AdSdk, platform::DesktopAdSdk> ads;
    testing_support::EngineHarness h;
    NetworkManager* network = nullptr;
    std::string account;
    int movePrice = 0;
};

TEST_F(ResultRunTest, LevelFiveClearedShowsTheClearPopupAndItsCloseGoesToTheLobby) {
    // One red block to collect: the bot's first taps clear it, the moves left go to the finale.
    GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_2/", 20, 5));
    StartAt(5);
    ASSERT_TRUE(Opened<LevelClearPopup>(D::POPUP_LEVELCLEAR));
    EXPECT_EQ(State().GetGameState(), GAME_STATE::AFTER_FINALE);
    ASSERT_TRUE(PumpUntil([this] { return !Results().empty(); }));
    EXPECT_EQ(Results().back().value("resultreason", -1), 0);
    EXPECT_EQ(Results().back().value("gid", -1), 5);
    ASSERT_TRUE(PumpUntil([this] { return server.AccountValue(account, "game_level") == 6; })) << "the clear counted";

    ASSERT_TRUE(h.PressButton(PathOf(LevelClearPopup::Instance()->popupTween->CloseButton.get())));
    ASSERT_TRUE(PumpUntil([] { return engine::SceneManager::GetActiveSceneName() == "Lobby"; }));
    EXPECT_TRUE(D::IsEmpty());
    EXPECT_EQ(D::GetNowPopupState(), 0);
}

TEST_F(ResultRunTest, AFailedLevelShowsTheFailPopupWhoseRetryOpensThePreLevelPopup) {
    // Two lone blocks of two colours: nothing to tap, the level fails at once.
    GameInfo_Json record = testing_support::RandomThreeColourLevel("b1_25/", 20, 12);
    record.block_data.clear();
    for (int cell = 0; cell < 81; ++cell) record.block_data += cell == 0 ? "b1/" : cell == 80 ? "b2/" : "0/";
    GamePlayScene::UseLevelRecord(record);
    StartAt(12);
    ASSERT_TRUE(Opened<LevelFailPopup>(D::POPUP_LEVELFAIL));
    ASSERT_TRUE(PumpUntil([this] { return !Results().empty(); }));
    EXPECT_EQ(Results().back().value("resultreason", -1), 1);
    EXPECT_EQ(server.AccountValue(account, "game_level"), 12) << "a failure changes nothing";
    EXPECT_EQ(G::lastFailedLevel, 12);
    EXPECT_EQ(G::lastFailedCount, 1);

    // Retry with lives left: the pre-level popup of the same level once the fail popup is gone.
    LevelFailPopup* fail = LevelFailPopup::Instance();
    ASSERT_TRUE(h.PressButton(PathOf(fail->animatorNoMedalRetryBtn->gameObject())));
    EXPECT_TRUE(D::IsContain(D::POPUP_LEVELINFO));
    EXPECT_EQ(G::crystalAccess, G::CrystalAccess::RETRY_FROM_FAIL);
    ASSERT_TRUE(Opened<LevelInfoPopup>(D::POPUP_LEVELINFO));
    EXPECT_FALSE(fail->IsOpen());
    EXPECT_EQ(G::NowPlayLevel, 12);
}

TEST_F(ResultRunTest, OutOfMovesContinuesForCoinsThenForAVideoThenFailsAndRetries) {
    // Two hundred red blocks in three moves: the bot runs out of moves every time. Level 12 is
    // above the free range and the one-time free moves are taken, so the offer asks for coins.
    GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_200/", 3, 12));
    engine::Debug::ClearCapturedLines();
    StartAt(12);

    ASSERT_TRUE(Opened<ComtinuePopup>(D::POPUP_CONTINUE));
    ComtinuePopup* offer = ComtinuePopup::Instance();
    ASSERT_TRUE(Shown(offer->NormalButton));
    EXPECT_FALSE(Shown(offer->FreeButton));
    EXPECT_EQ(offer->coinText->text, std::to_string(movePrice));
    ASSERT_TRUE(Press(offer->NormalButton, "ContinueButton"));
    ASSERT_TRUE(Resumed());
    EXPECT_EQ(State().GetMoveCount(), 5);
    EXPECT_EQ(State().GetAddMoveCnt(), 1);
    EXPECT_EQ(Commands("item_buy"), 1);
    EXPECT_EQ(server.AccountValue(account, "coin"), kCoins - movePrice);
    EXPECT_EQ(network->userInfo()->coin, kCoins - movePrice);

    // Out of moves again: leaving the coin offer opens the video offer, whose video gives three.
    ASSERT_TRUE(Opened<ComtinuePopup>(D::POPUP_CONTINUE));
    ASSERT_TRUE(h.PressButton(PathOf(offer->popupTween->CloseButton.get())));
    ASSERT_TRUE(Opened<ContinueADPopup>(D::POPUP_CONTINUE_3MOVE_AD));
    ContinueADPopup* video = ContinueADPopup::Instance();
    ASSERT_TRUE(PumpUntil([] { return AdManager::Instance()->IsAdLoaded(); }));
    ASSERT_TRUE(Press(video->NormalButton, "WatchButton"));
    ASSERT_TRUE(Resumed());
    EXPECT_EQ(State().GetMoveCount(), 3);

    // Out of moves a third time: the video was offered once in this load, so leaving fails.
    ASSERT_TRUE(Opened<ComtinuePopup>(D::POPUP_CONTINUE));
    ASSERT_TRUE(h.PressButton(PathOf(offer->popupTween->CloseButton.get())));
    ASSERT_TRUE(Opened<LevelFailPopup>(D::POPUP_LEVELFAIL));
    EXPECT_EQ(Commands("item_buy"), 1);
    ASSERT_TRUE(PumpUntil([this] { return Commands("game_end") > 0; }));
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].value("resultreason", -1), 1);
    EXPECT_EQ(Results()[0].value("gid", -1), 12);
    EXPECT_EQ(G::lastFailedLevel, 12);

    LevelFailPopup* fail = LevelFailPopup::Instance();
    ASSERT_TRUE(h.PressButton(PathOf(fail->animatorNoMedalRetryBtn->gameObject())));
    EXPECT_TRUE(D::IsContain(D::POPUP_LEVELINFO));
    ASSERT_TRUE(Opened<LevelInfoPopup>(D::POPUP_LEVELINFO));
    EXPECT_FALSE(fail->IsOpen());
    EXPECT_EQ(G::NowPlayLevel, 12);
    EXPECT_EQ(Commands("game_end"), 1);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
}

} // namespace
