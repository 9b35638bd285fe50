// Where a level offers the notification prompt: the straight-on step after a new player's
// clear and the clear popup's close. With the checks answering false (the game's own answer)
// the level goes on at once; when a check says yes, the prompt opens in its variant and the
// level goes on from the prompt's close.
#include "session/LevelEndTestFixture.h"

#include <utility>
#include <vector>

#include "analytics/notifications/AskPushPopup.h"
#include "analytics/notifications/IosPushManager.h"
#include "engine/Scene.h"
#include "events/MetaContentsManager.h"
#include "session/LevelClearPopup.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using Occasion = IosPushManager::Occasion;
using Type = AskPushPopup::Type;

// Plays levels to their end with the notification checks scripted, and records which occasions
// were asked about, in order and with their level. Answer must be called before the step that
// asks, and lobbyLoads shows when the game has moved on.
class AskPushCallersTest : public LevelEndFixture {
protected:
    void SetUp() override {
        LevelEndFixture::SetUp();
        sdk->Init([] {}, [](bool) {});
        reachability->SetOnline(true);
        lobbyLoads = 0;
        // The callback captures nothing and counts in a static, so it never refers to a fixture
        // that is gone.
        engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) { ++lobbyLoads; });
    }
    void TearDown() override {
        // The hook is static and captures this fixture, so it is removed before the rest is torn
        // down.
        IosPushManager::checkAnswerForTest = nullptr;
        LevelEndFixture::TearDown();
    }
    // The checks answer yes for `yes`; every question is noted.
    void Answer(std::vector<Occasion> yes) {
        // The list is moved into the hook, which needs it long after Answer has returned.
        IosPushManager::checkAnswerForTest = [this, yes = std::move(yes)](Occasion occasion, int level) {
            asked.emplace_back(occasion, level);
            return std::find(yes.begin(), yes.end(), occasion) != yes.end();
        };
    }
    void Clear(IngameStateManager& state, int score, int moves) {
        state.score = score;
        state.moveCount = moves;
        state.remainGoalNum = -1;
        state.GameClear();
        // Runs 3.45 seconds in total; the last 0.05 is a margin past the three waits.
        h.RunSeconds(1.0 + 1.6 + 0.8 + 0.05);
    }
    // The popup state alone is not enough: the instance must exist and its opening tween must have
    // finished before a click is sent.
    static bool PromptUp() {
        const AskPushPopup* popup = AskPushPopup::Instance();
        return D::GetNowPopupState() == D::POPUP_IOS_PUSH_ASK && popup && !popup->isTween;
    }
    void Later() {
        // Waits at most 120 frames and stops as soon as the prompt is ready. A failed assertion
        // here leaves only this helper, not the calling test.
        for (int frame = 0; frame < 120 && !PromptUp(); ++frame) h.StepFrame();
        ASSERT_TRUE(PromptUp());
        AskPushPopup::Instance()->OnClickLater();
        h.RunSeconds(0.6);
    }

    testing_support::ScopedSocialNetwork sdk;
    testing_support::ScopedNetworkReachability reachability;
    std::vector<std::pair<Occasion, int>> asked;
    static inline int lobbyLoads = 0;
};

TEST_F(AskPushCallersTest, ANewPlayersClearGoesStraightOnAtOnceOrFromThePromptsClose) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "the check says yes" : "the check says no");
        // Both passes share one fixture, so the scene, the player and the notes are renewed for
        // each.
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        asked.clear();
        Answer(yes ? std::vector<Occasion>{Occasion::EarlyLevelClear} : std::vector<Occasion>{});
        IngameStateManager& state = Play(3, 3);
        Clear(state, 600, 2);
        // The exact list shows that a clear of level 3 asks one question only, whatever the
        // answer.
        EXPECT_EQ(asked, (std::vector<std::pair<Occasion, int>>{{Occasion::EarlyLevelClear, 3}}));
        if (yes) {
            EXPECT_EQ(D::GetNowPopupState(), D::POPUP_IOS_PUSH_ASK);
            EXPECT_EQ(AskPushPopup::Instance()->popupType, Type::LEVEL_CLEAR);
            EXPECT_EQ(G::NowPlayLevel, 3) << "the next level waits for the answer";
            Later();
        }
        h.RunSeconds(IngameStateManager::kShowWonSeconds + 0.05); // the won score and trophies shown first
        EXPECT_EQ(G::NowPlayLevel, 4);
        h.StepFrames(3);
        ASSERT_EQ(Queued("game_start").size(), 1u);
        // The fallback of -1 makes a missing gid fail the comparison.
        EXPECT_EQ(Queued("game_start")[0].value("gid", -1), 4);
    }
}

TEST_F(AskPushCallersTest, TheClearPopupsCloseAsksForTheLastLevelFirstThenGoesOnToTheLobby) {
    struct Case {
        const char* name;
        std::vector<Occasion> yes;
        // The questions expected, in order. A yes ends the asking: in the second row both would be
        // granted, but only LastLevelClear is asked.
        std::vector<Occasion> asked;
        bool prompt;
        // Compared only when prompt is true, so its value in the first row has no effect.
        Type type;
    };
    const Case cases[] = {
        {"no", {}, {Occasion::LastLevelClear, Occasion::LevelClear}, false, Type::LEVEL_CLEAR},
        {"last level", {Occasion::LastLevelClear, Occasion::LevelClear}, {Occasion::LastLevelClear}, true,
         Type::LAST_LEVEL_CLEAR},
        {"a clear", {Occasion::LevelClear}, {Occasion::LastLevelClear, Occasion::LevelClear}, true, Type::LEVEL_CLEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        lobbyLoads = 0;
        MetaContentsManager::Instance()->hwShareManager.SetActivated(false); // no share offer on the way
        IngameStateManager& state = Play(12, 40, 3);
        Answer(c.yes);
        Clear(state, 1500, 0);
        state.SkipFinale();
        h.RunSeconds(0.6);
        ASSERT_EQ(D::GetNowPopupState(), D::POPUP_LEVELCLEAR);
        // Cleared once the clear popup is up, so only questions raised by closing it are compared.
        asked.clear();
        LevelClearPopup::Instance()->Close();
        h.RunSeconds(0.6);
        std::vector<Occasion> occasions;
        for (const auto& [occasion, level] : asked) {
            occasions.push_back(occasion);
            EXPECT_EQ(level, 12);
        }
        EXPECT_EQ(occasions, c.asked);
        if (c.prompt) {
            EXPECT_EQ(lobbyLoads, 0) << "the lobby waits for the answer";
            EXPECT_EQ(AskPushPopup::Instance()->popupType, c.type);
            Later();
        }
        // Without a prompt the lobby has loaded by now; with one it loads after Later() has closed
        // it. Either way it must load exactly once.
        EXPECT_EQ(lobbyLoads, 1);
    }
}

} // namespace
