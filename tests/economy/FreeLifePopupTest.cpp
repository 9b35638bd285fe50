// Popups 26 and 23 in both scenes over our game server: the free hour granted when popup 26
// opens (once per account, added to a running period, reported with where it was opened from),
// and the lives-full notice opening and closing. The failed server call plays on the double.
#include <gtest/gtest.h>

#include <string>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/FreeLifePopup.h"
#include "economy/LifeFullPopup.h"
#include "economy/LifeManager.h"
#include "engine/Renderers.h"
#include "economy/PopupPlayerFixture.h"
#include "server/ServerTestFixture.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::GameObject;

class FreeLifeTest : public economy_tests::PopupPlayerRunTest {
protected:
    void SetUp() override {
        PopupPlayerRunTest::SetUp();
        playScenePump = false;
        UseRecord(NewPlayer(0, 12));
        social->Init([] {}, [](bool) {});
        lives = LifeManager::Instance();
        lives->life = 0;
    }

    static bool BlockerUp() {
        const GameObject* blocker = PopupSceneRegistry::PopupBlocker(G::CURRENT_SCENE);
        return blocker && blocker->activeSelf();
    }
    // The USER_LOCATION of the last free-life event, or -1.
    int LastFreeLifeLocation() const {
        int location = -1;
        for (const auto& event : social->events)
            if (event.name == "EMPTY_LIFE_EARLY_LEVEL_M")
                if (const platform::EventValue* value = event.parameters.Find("USER_LOCATION"))
                    location = std::stoi(platform::EventValueText(*value));
        return location;
    }

    testing_support::ScopedSocialNetwork social;
    LifeManager* lives = nullptr;
};

TEST_F(FreeLifeTest, OpeningPopup26GrantsTheHourOnceAndReportsWhereItCameFrom) {
    struct Case {
        const char* name;
        bool inLevel;
        int lifeLocation;       // in a level: who queued it
        int runningSeconds;     // unlimited lives left before, 0: off
        int remainingAfter;
        int freeLifeUp;         // the launch report's flag
        int eventLocation;
    };
    const Case cases[] = {
        {"in the lobby", false, 0, 0, 3600, 1, 0},
        {"in the lobby, added to a running period", false, 0, 600, 4200, 1, 0},
        {"in a level from the pre-level popup", true, InGameFreeLifePopup::kFromLevelInfo, 0, 3600, 0, 3},
        {"in a level from the fail popup's retry", true, InGameFreeLifePopup::kFromLevelFail, 0, 3600, 0, 1},
        {"in a level, added to a running period", true, InGameFreeLifePopup::kFromLevelFail, 900, 4500, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPopupScene(c.inLevel ? G::INGAME_SCENE : G::LOBBY_SCENE);
        LocalDataManager::Instance()->SetFreeLifeUp(0);
        lives->life = 0;
        lives->InitLifeTick();
        lives->isFreeLife = c.runningSeconds > 0 ? 1 : 0;
        lives->freeFeedTime = c.runningSeconds;
        GameDataManager::Instance()->gameDataContainer->userInfo.life_once_received = 0;
        SetAccount("life_once_received", 0);
        ForgetCommands();
        if (c.inLevel) InGameFreeLifePopup::SetLifeLocation(c.lifeLocation);

        if (c.inLevel) {
            InGameFreeLifePopup::Instance()->ShowPopup();
        } else {
            D::Add(D::POPUP_FREELIFE);
            h.StepFrame();
        }
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_FREELIFE);
        EXPECT_TRUE(BlockerUp());
        // Given as the popup opens, not when it closes.
        EXPECT_EQ(lives->isFreeLife, 1);
        EXPECT_EQ(lives->GetFreeLifeRemainTimeSec(), c.remainingAfter);
        EXPECT_TRUE(NetworkManager::Instance()->IsEarnFreeLifeForFirstZeroLife());
        EXPECT_TRUE(LocalDataManager::Instance()->GetFirstZeroLifeEarned());
        EXPECT_EQ(LocalDataManager::Instance()->GetFreeLifeUp(), c.freeLifeUp);
        EXPECT_EQ(LastFreeLifeLocation(), c.eventLocation);
        ASSERT_TRUE(PumpUntil([&] { return Sent("set_life_once") == 1; }));
        PumpFrames(10);
        EXPECT_EQ(Account("life_once_received"), 1);

        PumpFrames(60);
        if (c.inLevel)
            InGameFreeLifePopup::Instance()->Close();
        else
            h.PressBack();
        PumpFrames(60);
        EXPECT_EQ(D::GetNowPopupState(), 0);
        EXPECT_FALSE(BlockerUp());
    }
}

// The notice only informs: it opens over the blocker and closes with its button or the back key,
// leaving the blocker up for the inbox queued behind it.
TEST_F(FreeLifeTest, Popup23OpensAndClosesInBothScenes) {
    for (const bool inLevel : {false, true}) {
        SCOPED_TRACE(inLevel ? "in a level" : "in the lobby");
        LoadPopupScene(inLevel ? G::INGAME_SCENE : G::LOBBY_SCENE);
        lives->life = 5;
        if (inLevel) {
            InGameLifeFullPopup::Instance()->ShowPopup();
        } else {
            D::Add(D::POPUP_FULLLIFE);
            h.StepFrame();
        }
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_FULLLIFE);
        EXPECT_TRUE(BlockerUp());
        PumpFrames(60);
        D::Add(D::POPUP_MESSAGE); // the inbox queues itself behind the notice
        if (inLevel)
            InGameLifeFullPopup::Instance()->Close();
        else
            h.PressBack();
        for (int frames = 0; frames < 60 && D::GetNowPopupState() == D::POPUP_FULLLIFE; ++frames) h.StepFrame();
        EXPECT_EQ(D::GetNowPopupState(), 0);
        EXPECT_TRUE(BlockerUp()) << "the inbox waits behind it";
        EXPECT_EQ(lives->life, 5) << "nothing given";
        D::Clear();
        D::POPUP_STATE(0);
    }
}

// The server's answer is not waited for: the hour stands even when the command fails.
class FreeLifeFaultTest : public economy_tests::PopupPlayerTest {
protected:
    void SetUp() override {
        PopupPlayerTest::SetUp();
        UseRecord(NewPlayer(0, 12));
        lives = LifeManager::Instance();
        lives->life = 0;
    }
    LifeManager* lives = nullptr;
};

TEST_F(FreeLifeFaultTest, TheHourStandsWhenTheServerCallFails) {
    LoadPopupScene(G::LOBBY_SCENE);
    network->retry = 0;
    server.QueueRaw(testing_support::Reply::Status(500), 3);
    FreeLifePopup::Instance()->ShowPopup();
    PumpFrames(60);
    EXPECT_EQ(lives->isFreeLife, 1);
    EXPECT_EQ(lives->freeFeedTime, 3600);
    EXPECT_TRUE(NetworkManager::Instance()->IsEarnFreeLifeForFirstZeroLife());
}

} // namespace
