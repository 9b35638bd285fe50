// The level clear popup on the manual clock: the trophies and effects of a clear, the trophy
// steps and the score count-up, the quest slots and their slides, the medals of a clear, a
// re-show that repeats nothing, and the ways out (lobby, next level, crystal challenge).
#include "session/LevelEndTestFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Pool.h"
#include "engine/Scene.h"
#include "events/MetaContentsManager.h"
#include "progression/ClearQuestSlot.h"
#include "session/InGameLoadingPopup.h"
#include "session/LevelClearPopup.h"
#include "social/FacebookManager.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;

// Each test starts a level, lets ClearWith carry it past the banner and the finale to the open
// popup, then steps the manual clock and reads what the popup shows. Sounds, social events and log
// lines are recorded, so a test can tell what happened once, twice or not at all. The recordings
// build up over a test, and a check on one stretch of time clears or counts them first. Loading
// the lobby runs only a counter, which shows which way out the popup took. Several tests close the
// popup with Close1 and add it again, because a second showing must not repeat what the first one
// did.
class LevelClearPopupTest : public LevelEndFixture {
protected:
    // The base set-up runs first, then the recorders replace the real audio, social network and
    // reachability. The lobby counter is static and outlives a test, so it goes back to 0 here.
    // The registered "Lobby" builder makes no objects.
    void SetUp() override {
        LevelEndFixture::SetUp();
        engine::Audio::SetBackend(audio);
        sdk->Init([] {}, [](bool) {});
        reachability->SetOnline(true);
        lobbyLoads = 0;
        engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) { ++lobbyLoads; });
    }

    // Clears the level with `score` and no move left and skips the finale: the popup opens.
    LevelClearPopup& ClearWith(IngameStateManager& state, int score, std::vector<int> questCounts = {}) {
        // With no move left there are no points to add for moves, so the final score is exactly
        // `score` and a case can sit right on a trophy threshold.
        state.score = score;
        state.moveCount = 0;
        state.remainGoalNum = -1;
        state.GameClear();
        h.RunSeconds(1.0 + 1.6 + 0.8 + 0.05);
        // The quest counts go in after the banner and before the finale is skipped, because the
        // popup reads them when it fills its slots. The audio record is emptied at the same point,
        // so the trophy sounds found later all come from the popup.
        for (std::size_t i = 0; i < questCounts.size(); ++i) state.current_quest_count[i] = questCounts[i];
        audio->Clear();
        state.SkipFinale();
        // No frame runs between the skip and this read: the popup has to be open as soon as
        // SkipFinale returns. The EXPECT does not stop the helper, so a missing popup is reported
        // here before the reference is formed.
        LevelClearPopup* popup = LevelClearPopup::Instance();
        EXPECT_TRUE(popup);
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEVELCLEAR);
        return *popup;
    }

    // The trophy sounds played so far, in order.
    std::vector<std::string> TrophySounds() const {
        // Clips are picked by "trophy" anywhere in their path and cut down to the bare file name,
        // which is the form of the SoundCommon names they are compared with.
        std::vector<std::string> played;
        for (const engine::AudioCall& call : audio->CallsOf(engine::AudioCall::Kind::Play))
            if (call.clip.find("trophy") != std::string::npos)
                played.push_back(std::filesystem::path(call.clip).stem().string());
        return played;
    }
    // The seconds after now at which each trophy sound starts, up to `limit`.
    std::vector<double> TrophyTimes(double limit) {
        // Steps one frame at a time and notes the frame in which the number of trophy sounds grew,
        // so a time is exact to 1/60 s: a sound in frame 48 gives 0.8. Two sounds in one frame
        // would give one entry. The call uses up the whole `limit` on the clock, and what follows
        // it in a test starts that much later.
        std::vector<double> times;
        for (int frame = 1; frame <= static_cast<int>(limit * 60); ++frame) {
            const std::size_t before = TrophySounds().size();
            h.StepFrame();
            if (TrophySounds().size() > before) times.push_back(frame / 60.0);
        }
        return times;
    }

    static void SetQuests(int count) {
        // emplace puts a new, empty list in place of an earlier one, so the player has exactly
        // `count` quests, named q1, q2 and so on, with rising order numbers.
        std::vector<QuestInfo_Json>& quests = GameDataManager::GameData()->questProcessList.emplace();
        for (int i = 0; i < count; ++i) {
            QuestInfo_Json q;
            q.qid = "q" + std::to_string(i + 1);
            q.q_order = 10 + i;
            q.q_goal = 3;
            q.q_goal_num = 10;
            q.process_value = 4;
            quests.push_back(q);
        }
    }
    static void SetOption(const char* id, const char* value) {
        GameOptionInfo_List row;
        row.option_id = id;
        row.option_value = value;
        GameDataManager::GameData()->gameOptionList.push_back(row);
    }
    // An effect counts only while it is visible: a null reference, an inactive object and one
    // under an inactive parent all read as "none".
    static std::string Effect(const engine::Ref<engine::GameObject>& fx) {
        return fx && fx->activeInHierarchy() ? fx->name() : "none";
    }
    int QuestEvents() const {
        // Counts over everything recorded since the test began. A second showing therefore raises
        // the number instead of starting again: one quest gives 1, then 2.
        int n = 0;
        for (const auto& event : sdk->events) n += event.name == "QUEST_INFO_LEVEL_SUCCESS_M" ? 1 : 0;
        return n;
    }
    static float ListX(const LevelClearPopup& popup) {
        // The list moves left as later slots come into view: 0 shows the first slot, -405 the
        // second and -810 the third.
        return popup.ContestList->transform().rectData().anchoredPosition.x;
    }

    // The recorder is shared with the engine's audio, which keeps its own hold on it, while the
    // test goes on reading the calls.
    std::shared_ptr<engine::RecordingAudioBackend> audio = std::make_shared<engine::RecordingAudioBackend>();
    testing_support::ScopedSocialNetwork sdk;
    testing_support::ScopedNetworkReachability reachability;
    static inline int lobbyLoads = 0;
};

// Calls the trophy decision directly, without opening a popup. Apart from the score and the stored
// trophies it depends on the global values each row sets, so every row sets all of them and none
// is left over from the row before.
TEST_F(LevelClearPopupTest, TrophiesAndEffectsByScoreStoredTrophiesAndFirstTimeClears) {
    // The level is started only so that its trophy thresholds are loaded; the state itself is not
    // used.
    IngameStateManager& state = Play(12, 12); // trophies at 500, 1000, 1500
    static_cast<void>(state);
    struct Case {
        const char* name;
        bool challenge;
        int level, reached, skipLimit, stored, score;
        int stars;
        const char* effect;
        bool crystalEarn;
    };
    // A "Trophy" effect marks a trophy won for the first time. Silver gets it at level 12 with 12
    // reached, but with 20 reached the clear is a replay and gets SV02. The skip limit cuts in at
    // the level itself: with level and limit both 12, gold already gets the plain GD02. In a
    // challenge the result is 4 stars even at 600 points, below silver, and the crystal counts as
    // earned only when exactly 3 trophies were stored.
    const Case cases[] = {
        {"bronze", false, 12, 12, 100, 0, 500, 1, "FX_LvClear_BR02", false},
        {"silver at its threshold, first time", false, 12, 12, 100, 0, 1000, 2, "FX_LvClear_TrophySV", false},
        {"silver on a replay", false, 12, 20, 100, 1, 1499, 2, "FX_LvClear_SV02", false},
        {"gold at its threshold, first time", false, 12, 12, 100, 0, 1500, 3, "FX_LvClear_TrophyGD", false},
        {"gold past the skip limit", false, 12, 12, 12, 0, 1500, 3, "FX_LvClear_GD02", false},
        {"below bronze", false, 12, 12, 100, 0, 499, 0, "", false},
        {"crystal over gold", true, 12, 20, 100, 3, 600, 4, "FX_LvClear_TrophyCS", true},
        {"crystal again", true, 12, 20, 100, 4, 600, 4, "FX_LvClear_CS02", false},
        {"crystal over silver", true, 12, 20, 100, 2, 600, 4, "FX_LvClear_TrophyCS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G::isChallenge = c.challenge;
        G::NowPlayLevel = c.level;
        G::trophy_fx_skip_limit_level = c.skipLimit;
        NetworkManager::Instance()->userInfo()->game_level = c.reached;
        engine::Debug::ClearCapturedLines();
        const LevelClearPopup::Trophies t = LevelClearPopup::TrophiesOfClear(c.score, c.stored);
        EXPECT_EQ(t.starPoint, c.stars);
        EXPECT_EQ(t.effect, c.effect);
        EXPECT_EQ(t.crystalEarn, c.crystalEarn);
        // A challenge is expected to start from 3 or 4 stored trophies. The row with 2 must log
        // the complaint once and still get its effect; the log is emptied for each row, so the
        // count belongs to that row alone.
        EXPECT_EQ(Lines("PrevStartPoint is wrong!!"), c.challenge && c.stored != 3 && c.stored != 4 ? 1 : 0);
    }
    // The resting effect replaces the first one when the trophy steps are over. Crystal has none,
    // which shows as an empty name.
    EXPECT_EQ(LevelClearPopup::RestingEffect(1), "FX_LvClear_BR03");
    EXPECT_EQ(LevelClearPopup::RestingEffect(3), "FX_LvClear_GD03");
    EXPECT_EQ(LevelClearPopup::RestingEffect(4), "");
}

// Level 12 is also the level reached, so the popup plays all three steps instead of the single one
// of a replay.
TEST_F(LevelClearPopupTest, AFirstTimeGoldClearStepsItsTrophiesAndCountsTheScoreUp) {
    IngameStateManager& state = Play(12, 12);
    LevelClearPopup& popup = ClearWith(state, 1500);
    EXPECT_EQ(popup.starPoint, 3);
    EXPECT_EQ(Effect(popup.fx1), "FX_LvClear_TrophyGD");
    EXPECT_EQ(popup.levelText->text, "Level 12");
    EXPECT_EQ(popup.socreText->text, "1500") << "the final score at once, then the count from 0";
    // The stored trophies are already up to date when the popup opens; they do not wait for the
    // animation.
    EXPECT_EQ(GameDataManager::Instance()->GetStarPoint(12), 3);
    EXPECT_TRUE(G::NowPlayLevelSuccess);

    // 0.8 s, then bronze; 0.8 s, silver; 1.0 s, gold; 0.617 s, the end. The count runs meanwhile.
    h.StepFrames(3);
    // Three frames at 60 a second are 0.05 s, and 37.5 is cut to 37. At that pace the count needs
    // 40 steps, or 2 s, so it is over well within the 4 s that TrophyTimes runs next.
    EXPECT_EQ(popup.socreText->text, "37") << "1500 / 40, after one 0.05 s step";
    const std::vector<double> times = TrophyTimes(4.0);
    ASSERT_EQ(times.size(), 3u);
    // TrophyTimes starts counting after the three frames above, hence the 0.05 s taken off each
    // time. The tolerance of 0.02 s is a little more than one frame.
    EXPECT_NEAR(times[0], 0.8 - 0.05, 0.02);
    EXPECT_NEAR(times[1], 1.6 - 0.05, 0.02);
    EXPECT_NEAR(times[2], 2.6 - 0.05, 0.02);
    EXPECT_EQ(TrophySounds(), (std::vector<std::string>{std::string(SoundCommon::BRONZE_TROPHY_CLEAR),
                                                        std::string(SoundCommon::SILVER_TROPHY_CLEAR),
                                                        std::string(SoundCommon::GOLD_TROPHY_CLEAR)}));
    // Once the count has ended the score gets its thousands separator; the text shown at opening,
    // "1500", had none. The score text of the frame without medals is brought to the same value.
    EXPECT_EQ(popup.socreText->text, "1,500");
    EXPECT_EQ(popup.noMedalScoreText->text, "1,500");
    // 0.617 s after gold: the first-stage effect back in its pool, the resting one in its place.
    EXPECT_EQ(Effect(popup.fx1), "none");
    // The last step ends at 0.8 + 0.8 + 1.0 + 0.617 = 3.217 s, before the 4 s are over, so the
    // exchange of effects has already taken place.
    EXPECT_EQ(Effect(popup.fx2), "FX_LvClear_GD03");
}

TEST_F(LevelClearPopupTest, TheTrophyRowLightsTheTrophiesWonOneByOne) {
    // Level 12's thresholds are 500, 1000 and 1500.
    const struct {
        int level, reached, score;
        int won;
    } cases[] = {{12, 12, 1500, 3}, {12, 12, 1000, 2}, {12, 12, 600, 1}, {12, 12, 200, 0}, {5, 10, 1500, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", score " << c.score);
        // Every row needs a scene and a player of its own, since a clear changes the stored
        // progress and leaves its popup behind.
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = Play(c.level, c.reached);
        LevelClearPopup& popup = ClearWith(state, c.score);
        ASSERT_TRUE(popup.TrophyRow);
        EXPECT_TRUE(popup.TrophyRow->activeSelf());
        const auto lit = [&popup] {
            int n = 0;
            for (const auto& mark : popup.TrophyLit) n += mark->activeSelf() ? 1 : 0;
            return n;
        };
        EXPECT_EQ(lit(), 0) << "grey until the trophy steps";
        // Only a first clear lights its trophies step by step, so the check in between leaves out
        // the replay at level 5. At 0.85 s the first step, at 0.8 s, is over and the second, at
        // 1.6 s, is still to come.
        if (c.won > 0 && c.level == c.reached) {
            h.RunSeconds(0.85);
            EXPECT_EQ(lit(), 1) << "bronze with the first step";
        }
        h.RunSeconds(4.0);
        EXPECT_EQ(lit(), c.won);
        // The number alone would also pass with the wrong trophies lit. Going by index demands
        // that they fill up from bronze: two trophies must be entries 0 and 1.
        for (int t = 0; t < c.won; ++t) EXPECT_TRUE(popup.TrophyLit[static_cast<std::size_t>(t)]->activeSelf()) << t;
    }
}

TEST_F(LevelClearPopupTest, AReplayShakesOnceAndAReShowAfterTheTemporaryCloseRepeatsNothing) {
    SetQuests(2);
    IngameStateManager& state = Play(5, 10, 3);
    // Level 5 with 10 reached is a replay. It plays one sound, that of the trophy won now, silver,
    // although gold is already stored. Of the two quests only the first has a count, and only that
    // one sends an event.
    LevelClearPopup& popup = ClearWith(state, 1000, {2, 0, 0});
    EXPECT_EQ(popup.starPoint, 2);
    EXPECT_EQ(Effect(popup.fx1), "FX_LvClear_SV02");
    EXPECT_EQ(QuestEvents(), 1);
    const std::vector<double> times = TrophyTimes(2.2);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 0.8, 0.02);
    EXPECT_EQ(TrophySounds().front(), std::string(SoundCommon::SILVER_TROPHY_CLEAR));
    EXPECT_EQ(Effect(popup.fx2), "FX_LvClear_SV03");

    // The number of effects out of the pool is taken before the popup closes. If it is the same
    // after the second showing, none was spawned twice and none was lost.
    const int spawned = engine::PoolManager::Pools(LevelClearPopup::kEffectPool).spawnedCount();
    // Close1 takes the popup off the screen, so the popup state falls to 0, but isShowPopup stays
    // set. Sounds and log are emptied afterwards, and the checks below see the second showing
    // alone.
    popup.Close1();
    h.RunSeconds(0.6);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_TRUE(popup.isShowPopup);
    audio->Clear();
    engine::Debug::ClearCapturedLines();
    state.score = 1234; // what the re-show shows is the score as it stands
    D::Add(D::POPUP_LEVELCLEAR);
    h.StepFrame();
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEVELCLEAR);
    EXPECT_EQ(popup.socreText->text, "1234");
    EXPECT_EQ(QuestEvents(), 2) << "the quest slots are filled again with their event";
    // Four seconds are longer than a full run of trophy steps, so a step started again by mistake
    // would be heard within them.
    h.RunSeconds(4.0);
    EXPECT_EQ(popup.socreText->text, "1234") << "no count-up";
    EXPECT_TRUE(TrophySounds().empty());
    EXPECT_EQ(engine::PoolManager::Pools(LevelClearPopup::kEffectPool).spawnedCount(), spawned);
    EXPECT_EQ(Lines("[LevelClearPopup] level 5:"), 0) << "no trophies decided again";
}

TEST_F(LevelClearPopupTest, MedalsOfAClearAreCreditedOnceAndAReplayEarnsItsNewTrophiesOnly) {
    struct Case {
        const char* name;
        int level, reached, stored, score;
        bool medalFrame;
        int points, total; // the medal count text and the league total after the clear
    };
    // Rows 1, 2, 3 worth 10, 20, 30; the player starts with 100.
    const Case cases[] = {
        {"frontier gold", 20, 20, 0, 1500, true, 60, 160},
        {"replay from bronze to gold", 18, 20, 1, 1500, true, 40, 140},
        {"replay at gold again", 18, 20, 3, 1500, false, 0, 100},
        {"below the league levels", 12, 20, 0, 1500, false, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        UserGameDataContainer& data = *GameDataManager::GameData();
        // The starting total and the medal rows are set after PreparePlayer and before the level
        // starts, so each case begins from 100. A gold clear at the frontier adds up rows 1 to 3,
        // 10 + 20 + 30 = 60, and brings the total to 160; the 5 of row 0 is not part of it.
        data.userInfo.league_honor_point = 100;
        data.leagueHonorPointInfo = {{0, 5}, {1, 10}, {2, 20}, {3, 30}, {4, 50}};
        IngameStateManager& state = Play(c.level, c.reached, c.stored);
        LevelClearPopup& popup = ClearWith(state, c.score);
        EXPECT_EQ(popup.frameInlcudeLeague->activeSelf(), c.medalFrame);
        EXPECT_EQ(popup.frameNoLeague->activeSelf(), !c.medalFrame);
        if (c.medalFrame) {
            EXPECT_EQ(popup.frameInlcudeLeague->GetChild(5)->GetComponent<engine::Text>()->text,
                      std::to_string(c.points));
            // The league frame has a score text of its own, its child 2, and the popup's score
            // text must point to it while that frame is the one on show. Child 5 holds the medal
            // count. Both are found by position, so reordering the frame's children breaks these
            // lines.
            EXPECT_EQ(popup.socreText.get(), popup.frameInlcudeLeague->GetChild(2)->GetComponent<engine::Text>());
        }
        EXPECT_EQ(GameDataManager::GameData()->userInfo.league_honor_point, c.total);
        // The second showing goes through the same popup and must leave the total as it is: 160
        // stays 160.
        popup.Close1();
        h.RunSeconds(0.6);
        D::Add(D::POPUP_LEVELCLEAR);
        h.RunSeconds(0.6);
        EXPECT_EQ(GameDataManager::GameData()->userInfo.league_honor_point, c.total) << "the re-show credits nothing";
    }
}

TEST_F(LevelClearPopupTest, ThreeQuestsSlideByThemselvesAndTheButtonsMoveOneSlot) {
    SetQuests(3);
    IngameStateManager& state = Play(12, 12);
    LevelClearPopup& popup = ClearWith(state, 800, {1, 2, 3});
    EXPECT_EQ(popup.questCnt, 3);
    EXPECT_EQ(QuestEvents(), 3);
    std::vector<std::string> qids; // in slot order, with the level cleared
    // Other events are recorded too, so the list is filtered by name. The order of the ids matters
    // as well as their number: the slots must be filled in the order of the quests.
    for (const auto& event : sdk->events) {
        if (event.name != "QUEST_INFO_LEVEL_SUCCESS_M") continue;
        const auto* qid = event.parameters.Find("QUEST_QID");
        const auto* level = event.parameters.Find("QUEST_LEVEL_INFO");
        ASSERT_TRUE(qid && level);
        qids.push_back(platform::EventValueText(*qid));
        EXPECT_EQ(platform::EventValueText(*level), "12");
    }
    EXPECT_EQ(qids, (std::vector<std::string>{"q1", "q2", "q3"}));
    EXPECT_TRUE(popup.QuestSlotObject->activeSelf());
    EXPECT_TRUE(popup.LeftSlideObject->activeSelf());
    EXPECT_EQ(popup.trFrameMedal->transform().localPosition.y, popup.frameMedalPos);
    ASSERT_EQ(popup.listObj.size(), 3u);

    // The list waits 1.5 s at the first slot and then slides for 1 s. The next slide follows
    // without another wait, which is why 1.05 s are enough to reach the third slot.
    EXPECT_EQ(ListX(popup), 0.f);
    h.RunSeconds(2.5);
    EXPECT_NEAR(ListX(popup), -405.f, 1.f) << "1.5 s, then 1 s to the second slot";
    h.RunSeconds(1.05);
    EXPECT_NEAR(ListX(popup), -810.f, 1.f);
    h.RunSeconds(2.0);
    EXPECT_TRUE(popup.listObj[2]->GetComponent<ClearQuestSlot>()->CompleteAni) << "the third slot animated";

    // The second press comes in the middle of the slide and must be dropped. Had it been kept for
    // later, the list would end at 0 instead of -405.
    popup.LeftSlideButton();
    popup.LeftSlideButton(); // while it slides: ignored
    h.RunSeconds(0.6);
    EXPECT_NEAR(ListX(popup), -405.f, 1.f);
    popup.RightSlideButton();
    h.RunSeconds(0.6);
    EXPECT_NEAR(ListX(popup), -810.f, 1.f);
    // With three slots the list ends at -405 * 2 = -810, so a further press to the right has
    // nowhere to go.
    popup.RightSlideButton();
    h.RunSeconds(0.6);
    EXPECT_NEAR(ListX(popup), -810.f, 1.f) << "nothing past the last slot";

    // SlideTarget returns whether a slide is possible and writes the target only as its result.
    // From -900, beyond the last slot, a step left leads to -405, where a slot rests, and not to
    // -495. At 0 there is nothing further left.
    float target = 0.f;
    EXPECT_FALSE(LevelClearPopup::SlideTarget(false, -405.f, 2, target)) << "two slots end at -405";
    EXPECT_TRUE(LevelClearPopup::SlideTarget(true, -900.f, 3, target));
    EXPECT_EQ(target, -405.f);
    EXPECT_FALSE(LevelClearPopup::SlideTarget(true, 0.f, 3, target));
}

TEST_F(LevelClearPopupTest, OneQuestHidesTheSlideButtonsAndNoQuestHidesTheArea) {
    SetQuests(1);
    IngameStateManager& state = Play(12, 12);
    LevelClearPopup& popup = ClearWith(state, 800, {1});
    EXPECT_EQ(popup.questCnt, 1);
    EXPECT_FALSE(popup.LeftSlideObject->activeSelf());
    EXPECT_FALSE(popup.RightSlideObject->activeSelf());
    h.RunSeconds(1.0);
    // The button's method is called directly, since the button itself is hidden; a single slot
    // must stay in place even then.
    popup.RightSlideButton();
    h.RunSeconds(0.6);
    EXPECT_EQ(ListX(popup), 0.f);

    popup.Close1();
    h.RunSeconds(0.6);
    // The counts are read again on every showing. With all of them at 0 the quest still exists but
    // gets no slot, so the whole area goes and the medal frame moves to its other height.
    state.current_quest_count = {0, 0, 0};
    D::Add(D::POPUP_LEVELCLEAR);
    h.StepFrame();
    EXPECT_FALSE(popup.QuestSlotObject->activeSelf());
    EXPECT_FALSE(popup.QuestBG->activeSelf());
    EXPECT_EQ(popup.trFrameMedal->transform().localPosition.y, popup.frameMedalPos_NoQuest);
}

TEST_F(LevelClearPopupTest, NextSkipsTheLobbyOnlyForTheFrontierUpToTheServersLevel) {
    struct Case {
        const char* name;
        const char* option; // none: no row
        int level, reached;
        bool skips;
    };
    // The next level starts directly only if the level played is the level reached and is not
    // above the option's value: 20 with 20 passes, 21 with 20 does not. A missing or unreadable
    // value acts as if skipping were off.
    const Case cases[] = {
        {"frontier 20 with 20", "20", 20, 20, true},     {"frontier 21 with 20", "20", 21, 21, false},
        {"no option", nullptr, 20, 20, false},           {"a replay", "20", 5, 20, false},
        {"an unreadable option", "lots", 20, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        if (c.option) SetOption("skip_lobby_level", c.option);
        IngameStateManager& state = Play(c.level, c.reached);
        LevelClearPopup& popup = ClearWith(state, 800);
        // Lets the opening animation finish before the button is pressed. The lives are read after
        // that, when the clear has already given its life back, so any difference later comes from
        // starting a level.
        h.RunSeconds(0.6);
        const int lives = LifeManager::Instance()->life;
        lobbyLoads = 0;
        ASSERT_TRUE(h.PressButton(PathOf(popup.Switch.get()) + "/Main/MainBG/NextButton"));
        h.RunSeconds(0.6);
        // Skipping from level 20 makes 21 both the level played and the level reached, and costs
        // one life for the start. From here on the checks go through the managers, because the
        // popup's scene may already have been replaced.
        EXPECT_EQ(G::NowPlayLevel, c.skips ? c.level + 1 : c.level);
        EXPECT_EQ(NetworkManager::Instance()->userInfo()->game_level, c.skips ? c.reached + 1 : c.reached);
        EXPECT_EQ(LifeManager::Instance()->life, c.skips ? lives - 1 : lives);
        if (c.skips) {
            EXPECT_EQ(Queued("game_start").size(), 1u);
            ASSERT_TRUE(IngameStateManager::Instance());
            EXPECT_EQ(IngameStateManager::Instance()->playedLevel, c.level + 1);
        } else {
            EXPECT_EQ(lobbyLoads, 1);
        }
    }
}

TEST_F(LevelClearPopupTest, TheBackKeyClosesTowardTheLobbyAndTheChallengeRestartsTheLevel) {
    // No share offer between the popup and the lobby in this test.
    MetaContentsManager::Instance()->hwShareManager.SetActivated(false);
    // Level 12 was already cleared with 3 trophies and 40 is reached, which makes this gold clear
    // a replay that is offered the challenge.
    IngameStateManager& state = Play(12, 40, 3);
    LevelClearPopup& popup = ClearWith(state, 1500);
    h.StepFrames(2);
    h.PressBack(); // during the open animation: ignored
    h.RunSeconds(0.6);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEVELCLEAR);
    EXPECT_TRUE(popup.GoldFrame->activeSelf()) << "a gold replay at the challenge levels";
    h.PressBack();
    h.RunSeconds(0.6);
    EXPECT_EQ(lobbyLoads, 1);
    // The lobby's load took the play scene and its popup with it.
    EXPECT_TRUE(engine::FindObjectsOfType<LevelClearPopup>().empty());
    std::vector<std::string> shareSteps; // a guest's shown and closed
    for (const auto& event : sdk->events)
        if (event.name == "GUEST_SHARE_LOGIN_M")
            shareSteps.push_back(platform::EventValueText(*event.parameters.Find("POPUP_INFO")));
    EXPECT_EQ(shareSteps, (std::vector<std::string>{"0", "2"}));

    // The second way out needs a fresh scene, since the lobby's load has removed the first, and
    // the load counter starts again from 0.
    testing_support::ResetPlayScene();
    testing_support::PreparePlayer();
    lobbyLoads = 0;
    IngameStateManager& again = Play(12, 40, 3);
    LevelClearPopup& second = ClearWith(again, 1500);
    h.RunSeconds(0.6);
    const int lives = LifeManager::Instance()->life;
    ASSERT_TRUE(h.PressButton(PathOf(second.GoldFrame.get()) + "/ChallengeButton"));
    // The challenge flags are set by the press itself. The level starts only after the popup has
    // closed, which is why life, scene and lobby counter are checked 0.6 s later.
    EXPECT_TRUE(G::isChallenge);
    EXPECT_EQ(G::crystalAccess, G::CrystalAccess::CHALLENGE);
    h.RunSeconds(0.6);
    EXPECT_EQ(LifeManager::Instance()->life, lives - 1);
    ASSERT_TRUE(IngameStateManager::Instance());
    EXPECT_EQ(IngameStateManager::Instance()->playedLevel, 12);
    EXPECT_EQ(lobbyLoads, 0);
}

} // namespace
