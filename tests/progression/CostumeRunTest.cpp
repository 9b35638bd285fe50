// A player at level 41, headless through the real scenes against the game-server double: the
// lobby's gacha button opens the machines, a free draw and a coin draw with their capsules opened
// complete a costume, the lobby's closet button opens the closet, the
// player wears the costume and claims its turtle booster. After a restart the closet shows what
// the double holds: fetched again with "get_costume_info", and with that command failing read
// back from "costumeInfo.json".
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analytics/events/PerformanceChecker.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/LifeManager.h"
#include "engine/Engine.h"
#include "engine/UIControls.h"
#include "engine/FileSystem.h"
#include "engine/Scene.h"
#include "progression/CostumePopup.h"
#include "progression/GachaPopup.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "social/FacebookManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "title/GameStart.h"
#include "title/InputScript.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using testing_support::GameServerDouble;

class CostumeRunTest : public testing_support::SceneRunTest {
protected:
    NetworkManager& Net() { return *NetworkManager::Instance(); }

    // Whatever the lobby put up at its start goes away.
    void CloseStartUpPopups() {
        for (int i = 0; i < 6 && PumpUntil([] { return D::GetNowPopupState() != 0; }, 3.0); ++i) {
            PopupManager::Instance()->ClosePopup(D::GetNowPopupState());
            PumpUntil([] { return false; }, 1.0);
        }
    }

    // Presses the button of that name once it shows (the capsules come after the machine's
    // animation, the result after the capsule's opening).
    bool PressWhenShown(const std::string& name) {
        const auto shown = [&name] {
            for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
                if (button->gameObject()->name() == name && button->gameObject()->activeInHierarchy()) return true;
            return false;
        };
        return PumpUntil(shown, 15.0) && Press(name);
    }

    CostumePopup* OpenCloset() {
        if (!Press("CostumeButton") || !Shown(D::POPUP_COSTUME)) return nullptr;
        return CostumePopup::Instance();
    }

    // The game ends and starts again on the same device: every object goes, the device store
    // and the data folder stay, and the player comes back through the title into the lobby.
    bool Restart() {
        h.engine().NotifyPause(true);
        h.engine().NotifyPause(false);
        std::vector<engine::GameObject*> roots;
        for (engine::Scene* scene : {&h.engine().activeScene(), &h.engine().persistentScene()})
            for (const auto& root : scene->roots()) roots.push_back(root.get());
        for (engine::GameObject* root : roots) h.engine().Destroy(root);
        h.StepFrame();
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        PerformanceChecker::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        GamePlayScene::ClearLevelRecord();
        InputScript::failed = false;
        // The guest's session is remembered: the title goes on to the lobby by itself.
        engine::SceneManager::LoadScene(GameStart::kSceneName);
        return PumpUntil([] { return InLobby(); }, 120.0);
    }

    // The closet as the double keeps the player's costumes: Alice worn with five cards, one
    // Strape card, the item charging, and the turtle booster running.
    void ExpectClosetMatchesTheDouble() {
        const CostumeInfo* model = Net().TryToGetCostumeData();
        ASSERT_NE(model, nullptr);
        const std::optional<GameServerDouble::Account> account = server.AccountOf(accountId);
        ASSERT_TRUE(account.has_value());
        for (const engine::Json& row : account->costumes["myCostumeList"]) {
            const MyCostuemInfo* mine = model->Owned(row.value("iid", 0));
            ASSERT_NE(mine, nullptr) << row.dump();
            EXPECT_EQ(mine->item_cnt, row.value("item_cnt", -1)) << row.dump();
            EXPECT_EQ(mine->is_wear, row.value("is_wear", -1)) << row.dump();
        }
        EXPECT_NEAR(Net().myChargeRemainTime(), account->costumes.value("chargeRemainTime", 0), 30);
        EXPECT_EQ(LocalDataManager::Instance()->GetCostumeWearItem(), 16);
        EXPECT_EQ(LifeManager::Instance()->isTurtleBuff, 1);

        CostumePopup* closet = OpenCloset();
        ASSERT_NE(closet, nullptr);
        EXPECT_EQ(closet->NowCostumeID(), 31);
        EXPECT_TRUE(closet->cardWorn[1]->activeSelf());
        EXPECT_TRUE(closet->equipedBuffRunning->activeSelf()) << "the claimed booster runs while the item charges";
        EXPECT_FALSE(closet->claimButton->activeSelf());
        EXPECT_EQ(closet->cardGaugeText[2]->text, "1/5");
        h.PressBack();
        ASSERT_TRUE(PumpUntil([closet] { return !closet->IsOpen(); }));
    }
};

TEST_F(CostumeRunTest, DrawsCompleteACostumeTheClosetWearsItAndClaimsItsItemAndARestartKeepsIt) {
    server.ScriptCapsules(false, {{{31, 3}}});                       // three Alice cards
    server.ScriptCapsules(true, {{{31, 2}, {16, 600}, {32, 1}}});     // two more, a booster, a Strape card
    ASSERT_TRUE(EnterLobbyAs(41, [](GameServerDouble::Account& a) { a.coin = 500; }));
    ASSERT_TRUE(PumpUntil([this] { return G::isSuccessGachaNetwork && Net().TryToGetCostumeData(); }));
    EXPECT_EQ(Sent("get_costume_info"), 1) << "the lobby fetches the record once";
    CloseStartUpPopups();

    // The gacha button opens the machines. A free draw and its capsule, then a coin draw and its
    // three: Alice is complete.
    ASSERT_TRUE(Press("GachaButton"));
    ASSERT_TRUE(Shown(D::POPUP_GACHA));
    GachaPopup* gacha = GachaPopup::Instance();
    ASSERT_TRUE(Press("FreeButton"));
    ASSERT_TRUE(PressWhenShown("normalIdleBall"));
    ASSERT_TRUE(PressWhenShown("BackButton")) << "the opened capsule leads to the result";
    ASSERT_TRUE(PumpUntil([gacha] { return !gacha->RewardObject->activeSelf(); }));
    ASSERT_TRUE(Press("CoinButton"));
    for (const char* capsule : {"goldIdleBall1", "goldIdleBall2", "goldIdleBall3"})
        ASSERT_TRUE(PressWhenShown(capsule)) << capsule;
    ASSERT_TRUE(PressWhenShown("BackButton"));
    ASSERT_TRUE(Press("GachaCloseButton"));
    ASSERT_TRUE(PumpUntil([gacha] { return !gacha->IsOpen(); }));
    EXPECT_EQ(Sent("set_gacha"), 2);
    EXPECT_EQ(server.AccountOf(accountId)->coin, 500 - 59);
    ASSERT_NE(Net().TryToGetCostumeData()->Owned(31), nullptr);
    EXPECT_EQ(Net().TryToGetCostumeData()->Owned(31)->item_cnt, 5);
    EXPECT_TRUE(Net().TryToGetCostumeData()->IsWearable(31));

    // The closet: wear Alice from her card, then claim her item.
    CostumePopup* closet = OpenCloset();
    ASSERT_NE(closet, nullptr);
    EXPECT_TRUE(closet->cardWorn[0]->activeSelf()) << "the basic costume is worn";
    ASSERT_TRUE(Press("WearButton1"));
    ASSERT_TRUE(PumpUntil([closet] { return closet->cardWorn[1]->activeSelf(); }));
    EXPECT_EQ(Sent("set_wear_costume"), 1);
    EXPECT_EQ(closet->NowCostumeID(), 31);
    ASSERT_TRUE(closet->claimButton->activeSelf());
    // Read before the press: a quick reply can add the claim's hour within the press's own frame.
    LifeManager* lives = LifeManager::Instance();
    EXPECT_EQ(lives->isTurtleBuff, 1) << "the coin draw's booster capsule runs";
    const int fromCapsule = lives->TurtleBuffTime;
    EXPECT_NEAR(fromCapsule, 600, 30);
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(PumpUntil([this] { return Sent("set_claim_costume") == 1 && !Net().isNetWorking; }));
    ASSERT_TRUE(PumpUntil([lives, fromCapsule] { return lives->TurtleBuffTime > fromCapsule + 3000; }));
    EXPECT_NEAR(lives->TurtleBuffTime, fromCapsule + 3600, 5) << "the claim adds its hour to the running booster";
    EXPECT_EQ(lives->isUFOBuff, 0);
    EXPECT_EQ(server.AccountOf(accountId)->costumeClaims.at(31), 1);
    EXPECT_TRUE(closet->IsOpen());
    h.PressBack();
    ASSERT_TRUE(PumpUntil([closet] { return !closet->IsOpen(); }));

    // A restart fetches the record again.
    ASSERT_TRUE(Restart());
    ASSERT_TRUE(PumpUntil([] { return G::isSuccessCostumeNetwork; }));
    CloseStartUpPopups();
    ExpectClosetMatchesTheDouble();

    // A restart whose fetch fails reads the saved record.
    server.FailTransport("get_costume_info");
    ASSERT_TRUE(Restart());
    ASSERT_TRUE(PumpUntil([this] { return Net().TryToGetCostumeData() != nullptr; }));
    EXPECT_FALSE(G::isSuccessCostumeNetwork) << "not from the server";
    CloseStartUpPopups();
    ExpectClosetMatchesTheDouble();
}

// The pre-level popup offers a charged costume's item too; its claim goes to the double.
TEST_F(CostumeRunTest, ThePreLevelPopupClaimsTheWornCostumesItemAtTheDouble) {
    ASSERT_TRUE(EnterLobbyAs(41, [](GameServerDouble::Account& a) {
        a.costumes = GameServerDouble::DefaultCostumeRecord();
        a.costumes["myCostumeList"] = engine::Json::array(
            {{{"iid", 30}, {"item_cnt", 1}, {"is_wear", 0}}, {{"iid", 32}, {"item_cnt", 5}, {"is_wear", 1}}});
    }));
    ASSERT_TRUE(PumpUntil([] { return G::isSuccessCostumeNetwork; }));
    CloseStartUpPopups();
    G::NowPlayLevel = 41;
    D::Add(D::POPUP_LEVELINFO);
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    ASSERT_TRUE(Press("CostumeClaimButton"));
    LifeManager* lives = LifeManager::Instance();
    ASSERT_TRUE(PumpUntil([lives] { return lives->isUFOBuff == 1; }));
    EXPECT_EQ(Sent("set_claim_costume"), 1);
    EXPECT_EQ(server.AccountOf(accountId)->costumeClaims.at(32), 1);
    EXPECT_EQ(LocalDataManager::Instance()->GetCostumeWearItem(), 17);
    EXPECT_EQ(Net().myChargeRemainTime(), server.CostumeClaimCharge());
}

} // namespace
