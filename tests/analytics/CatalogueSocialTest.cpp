// The catalogue's treasure, quest, league, daily-mission, level-extra, popup, ad, life,
// social, consent, identity and cross-promotion events: each builder on the one fixture
// game state, read back as the in-house uploader recorded it; then the once-only rules.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "CatalogueFixture.h"
#include "analytics/events/AppEventParameters.h"
#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/pipeline/AppEventManager.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "engine/KeyValueStore.h"
#include "server/NetworkManager.h"
#include "session/ComtinuePopup.h"
#include "social/FacebookManager.h"
#include "support/ScriptedInstallAttribution.h"

namespace {

using engine::Json;
using testing_support::CatalogueFixture;
using testing_support::UploadedEvent;
using G = GameGlobalData;

// One builder call and what the uploader must hold afterwards: the lower-cased name, the
// parameters in order (JSON text), the floating ones, and the value to sum.
struct Row {
    // Shown through SCOPED_TRACE when an expectation fails. The rows share one loop, so without
    // the label a failure would not tell which row it came from.
    const char* label;
    // May be empty, and Check then skips it. What it changes is not undone after the row: later
    // rows of the same table see the change, and several count on it.
    std::function<void()> before; // state this row needs on top of the fixture's
    // The send lambdas capture nothing, so the helpers they call, such as social(), must be
    // callable without a this pointer. Each holds a single builder call. A builder that can upload
    // two events does not fit a row and has its own test below.
    std::function<void()> send;
    // Compared as text, so it has to be spelt exactly as the event goes out, unusual spellings
    // included.
    std::string name;
    // The tables wrap this text over several lines. Blanks between JSON tokens mean nothing, but
    // blanks inside a quoted value count, as in "3 MOVE / TURTLE". Numbers and quoted numbers also
    // differ: a level of 42 is a number in most events but the text "42" in the quest slide ones.
    std::string params;
    // Names of the parameters expected to be recorded as floating. One row uses it: the background
    // server id event, whose duration of 2.5 is listed here.
    std::vector<std::string> floats = {};
    // Rows that leave this out expect a sum of exactly 0, not the absence of one. The two medal
    // rows give 30, the same number of points they pass to the builder.
    std::optional<double> value = 0.0;   // none: the event has no value to sum
    // Keys whose value the uploader replaces by its own ("platform", "user_group"): what the
    // builder gave, as the social SDK's log received it.
    std::vector<std::pair<std::string, std::string>> sdkTexts = {};
};

// Adds the table runner and two small helpers to the shared fixture. The tests build a table of
// rows and hand it to Check; the cases that expect no event or several events go through
// SendThrough instead and look at the returned list.
class CatalogueSocialTest : public CatalogueFixture {
protected:
    // Runs the rows in table order against one game state: prepare, send, compare the upload, then
    // look at the SDK's copy where the row asks for it. Nothing is reset between rows, so moving,
    // adding or removing one can change what the rows after it report.
    void Check(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.label);
            // Runs before the send because the builders read the game state at the moment they are
            // called.
            if (row.before) row.before();
            ExpectUploaded(SendOne(row.send), row.name, row.params, row.floats, row.value);
            // Needed where the uploaded value hides the builder's own. The coin video row expects
            // an uploaded user_group of "" while the SDK received "A_2", and platform is "Android"
            // in the upload but "Mobile Android" here. The keys are upper case on this side.
            for (const auto& [key, text] : row.sdkTexts) {
                // The last event in the log is the one this row has just sent, so this lookup has
                // to stay after the send above and before the next row.
                const platform::EventValue* given = sdk->events.back().parameters.Find(key);
                // A fatal check, because the pointer is dereferenced on the next line. On failure
                // it leaves Check at once, so the remaining rows of the table are not run, though
                // the test body goes on after the call.
                ASSERT_NE(given, nullptr) << key;
                EXPECT_EQ(platform::EventValueText(*given), text) << key;
            }
        }
    }
    // Read from the running build instead of written into the rows, so a version change does not
    // break them. The text is spliced into the JSON without quotes because the events report the
    // version as a number.
    static std::string AppVersion() { return std::to_string(Version_PL::Instance()->versionAndroid); }
    // Makes the current level look as if it began the given number of seconds ago, by moving the
    // start time back and leaving the clock alone. Static, so that row lambdas without a capture
    // can call it.
    static void PlayedFor(int seconds) {
        // Uses the same LocalNow clock as the events' own parameters. A start time taken from
        // another clock could give a play time unrelated to the seconds asked for.
        G::GameStartTime = AppEventParam::LocalNow() - std::chrono::seconds(seconds);
    }
};

// ---- treasure, quests, leagues and daily mission ----

TEST_F(CatalogueSocialTest, TreasureQuestLeagueAndDailyMissionEvents) {
    // Captured by reference in the rows that prepare stored data, so the table must be run inside
    // this test body, as it is at the end.
    LocalDataManager& local = *LocalDataManager::Instance();
    // The order of these rows matters. The move pack counted in the treasure clear row is still
    // there for the treasure fail row, and the league set for the first medal row is the one both
    // icon rows report as 2.
    const std::vector<Row> rows = {
        {"treasure start, a retry with two boosters",
         [&] { local.SetTreasureLevelPlayCount(3); },
         [] { social().SendAppEventTreasureLevelStart(3, true, true, false, true); },
         "treasurehunt_level_started_m",
         R"({"player_uid":"4321","treasurehunt_level_number":3,"platform":"Android",
             "start_item_used_type":"3 MOVE / TURTLE","player_life_remains":4,"previously_played_count":1,
             "previously_fail_count":0,"player_days_since_install":40,"player_days_since_last_login":1,
             "did_player_ever_pay":"YES","was_it_retry":"YES","player_level":77,"time_stamp_day":"Wednesday"})",
         {}, 0, {{"PLATFORM", "Mobile Android"}}},
        {"treasure clear with two punch guns and a move pack",
         [] {
             // Two guns and one move pack are expected as "Punch_Gun 2 / +5Moves 1". Both counters
             // are set so that the joined form with its separator is covered; the next row covers
             // the move pack standing alone.
             G::quest_punchgun_use = 2;
             G::move5ItemCount = 1;
         },
         [] { social().SendAppEventTreasureLevelClear(3, 5); },
         "treasurehunt_level_cleared_m",
         R"({"player_uid":"4321","treasurehunt_level_number":3,"previously_played_count":1,
             "number_of_moves_left":5,"ingame_item_used_type":"Punch_Gun 2 / +5Moves 1",
             "did_player_continue":"YES","player_level":77,"time_stamp_day":"Wednesday",
             "time_stamp_time_in_a_day":"23:30"})"},
        {"treasure fail with only a move pack, after 25 s",
         [] {
             // Only the guns are cleared. move5ItemCount is still 1 from the row before, which is
             // why this row expects "5Moves 1": alone, the move pack has neither the separator nor
             // the leading plus sign it had in the joined text.
             G::quest_punchgun_use = 0;
             // 25 seconds of play are expected as a playtime_in_seconds of 30, so the event
             // carries a coarser figure than the raw seconds. A value that is already a multiple
             // of ten would not show the difference.
             PlayedFor(25);
         },
         [] { social().SendAppEventTreasureLevelFail(3, 0, 1, false); },
         "treasurehunt_level_failed_m",
         R"({"player_uid":"4321","treasurehunt_level_number":3,"level_objective_left":0,"number_of_moves_left":0,
             "ingame_item_used_type":"5Moves 1","did_player_continue":"YES","did_player_quit":"NO",
             "playtime_in_seconds":30,"player_level":77,"time_stamp_day":"Wednesday",
             "time_stamp_time_in_a_day":"23:30"})"},
        {"treasure tutorial, first view",
         [] { G::NowPlayTreasureLevel = 3; },
         [] { social().SendAppeventTreasureTutorial("Hammer", 9, true); },
         "treasyrehunt_tutorial_info_m",
         R"({"player_uid":"4321","player_level":77,"treasurehunt_level_number":3,"tutorial_info":"Hammer",
             "view_count":1,"is_first_view":"YES"})"},
        {"quest progress", {},
         [] { social().SendAppEventQuestInfo("q7", 1, 2, 3, 10, 50, 0, false, false); },
         "quest_info_new_m_2",
         R"({"quest_reward_type":"NULL","quest_reward_info":"NULL","quest_status":"Ongoing","accessed_by":"etc",
             "quest_claim_count":"NULL","quest_claim_count_all":"NULL","quest_goal_type":2,"quest_qid":"q7",
             "quest_order":1,"quest_level_info":77,"quest_time":"03/04/2026 23:47:12","player_uid":"4321",
             "player_days_since_install":"D+40","did_player_ever_pay":"YES"})"},
        {"quest claim of medals from the quest icon",
         [] { G::questProcessBy = 3; },
         [] { social().SendAppEventQuestInfo("q8", 2, 1, 10, 10, 30, 1, true, false); },
         "quest_info_new_m_2",
         R"({"quest_status":"Claim Reward","quest_reward_type":"Medal","quest_reward_info":30,
             "accessed_by":"Quest Icon from Lobby","quest_claim_count":1,"quest_claim_count_all":1,
             "quest_goal_type":1,"quest_qid":"q8","quest_order":2,"quest_level_info":77,
             "quest_time":"03/04/2026 23:47:12","player_uid":"4321","player_days_since_install":"D+40",
             "did_player_ever_pay":"YES"})"},
        {"quest advanced by the clear", {}, [] { social().SendAppEventQuestClearLevelSuccess("q7", 1); },
         "quest_info_level_success_m", R"({"quest_qid":"q7","quest_order":1,"quest_level_info":42})"},
        {"add-quest video started", {}, [] { social().SendAppEventQuestCMReward("Quest Reward", "-1", -1); },
         "quest_info_cm_reward_m",
         R"({"quest_cm_status":"Quest Reward","quest_qid":"Etc","quest_order":"Etc","quest_level_info":77})"},
        {"cancel video started", {},
         [] { social().SendAppEventQuestAdStarted(GameConstant::QuestADType::Quest_Cancel, "q7", 2, 10); },
         "quest_ad_started_m",
         R"({"ad_type":"Quest_Cancel","player_uid":"4321","player_days_since_install":40,"player_vip_tier":"VIP 2",
             "player_level_highest_playable":77,"player_stage_highest_playable":6,"quest_qid":"q7",
             "quest_q_type":2,"quest_q_goal":10})"},
        {"double-reward video watched", {},
         [] { social().SendAppEventQuestAdFinished(GameConstant::QuestADType::Quest_Reward_X2, "q8", 1, 5); },
         "quest_ad_finished_m",
         R"({"ad_type":"Quest_Reward_X2","player_uid":"4321","player_days_since_install":40,
             "player_vip_tier":"VIP 2","player_level_highest_playable":77,"player_stage_highest_playable":6,
             "quest_qid":"q8","quest_q_type":1,"quest_q_goal":5})"},
        {"extra box of a UFO", {}, [] { social().SendAppEventQuestInucement("1", 6); }, "quest_inducement_m",
         R"({"quest_indcement_level_info":"77","player_uid":"4321","reward_info":"Ufo"})"},
        {"extra box of an unknown reward", {}, [] { social().SendAppEventQuestInucement("1", 9); },
         "quest_inducement_m", R"({"quest_indcement_level_info":"77","player_uid":"4321","reward_info":"Null"})"},
        {"quest slide B", {}, [] { social().SendAppEventQuestProcessSlide("Show"); }, "quest_process_slide_b_m",
         R"({"quest_process_level_info":"42","click_info":"Show"})"},
        {"quest slide A", {},
         [] { social().SendAppEventQuestProcessSlide_B(ComtinuePopup::CLICK_INFO::Click_Continue_Button); },
         "quest_process_slide_a_m", R"({"quest_process_level_info":"42","click_info":"Click_Continue_Button"})"},
        {"league reply too late", {}, [] { social().SendAppLeagueTimeFailed(); }, "league_time_failed",
         R"({"player_uid":"4321"})"},
        {"medals of a level clear",
         [] {
             // The balance is set as it stands after the award. For "Level Clear Reward" the event
             // subtracts the award again: 130 - 30 gives the expected 100 before the event. The
             // next row sends the same 30 points as "Quest" with the same balance and expects 130,
             // so there nothing is subtracted.
             user().league_honor_point = 130;
             // Stays in force for the rest of the table: the second medal row and the league and
             // quest icon rows all expect player_which_league to be 2.
             user().league_type = 2;
         },
         [] { social().SendMedalPointEarned(30, "Level Clear Reward"); },
         "medal_point_earned_m",
         R"({"player_uid":"4321","did_player_ever_pay":"YES","player_logged_in_as":"Guest",
             "player_coin_balance_before_event":1200,"player_level_highest_playable":78,
             "time_stamp_day":"Wednesday","time_stamp_time_in_a_day":"23:30","medal_point_amount":30,
             "player_which_league":2,"is_tbox_buff_on":"NO","player_medal_balance_before_event":100,
             "earned_by":"Level Clear Reward"})",
         {}, 30},
        {"medals of a quest", {}, [] { social().SendMedalPointEarned(30, "Quest"); }, "medal_point_earned_m",
         R"({"player_uid":"4321","did_player_ever_pay":"YES","player_logged_in_as":"Guest",
             "player_coin_balance_before_event":1200,"player_level_highest_playable":78,
             "time_stamp_day":"Wednesday","time_stamp_time_in_a_day":"23:30","medal_point_amount":30,
             "player_which_league":2,"is_tbox_buff_on":"NO","player_medal_balance_before_event":130,
             "earned_by":"Quest"})",
         {}, 30},
        {"league icon", {}, [] { social().SendAppEventLeagueIconClick(); }, "league_icon_clicked_m",
         R"({"player_uid":"4321","player_vip_tier":"VIP 2","player_logged_in_as":"Guest","platform":"Android",
             "player_which_league":2,"player_level_highest_playable":77,"player_stage_highest_playable":6,
             "player_days_since_install":40})"},
        {"quest icon", {}, [] { social().SendAppEventQuestIconClick(); }, "quest_icon_clicked_m",
         R"({"player_uid":"4321","player_vip_tier":"VIP 2","player_logged_in_as":"Guest","platform":"Android",
             "player_which_league":2,"player_level_highest_playable":77,"player_stage_highest_playable":6,
             "player_days_since_install":40})"},
        {"league finished without a stored result", {}, [] { social().SendAppeventLeagueFinished(); },
         "league_finished_m",
         R"({"player_vip_tier":"VIP 2","player_finished_league":"N/A","player_league_rank":"N/A",
             "league_icon_click_count":"N/A","player_finished_league_medal":"N/A"})"},
        {"daily mission started by clears", {}, [] { social().SendAppEventSTMStart(true); },
         "box_mission_started_m",
         R"({"mission_start_condition":"Cleared 2 Levels","player_uid":"4321","player_logged_in_as":"Guest",
             "platform":"Android","player_vip_tier":"VIP 2","player_level_highest_playable":77,
             "player_stage_highest_playable":6,"player_life_remains":4})"},
    };
    // The table above only stored the lambdas. Every preparation and send happens in this call,
    // one row after the other, so a later row's preparation cannot affect an earlier row.
    Check(rows);
}

// Opening a box always gives the general box event here, and the second box also gives an event
// named after its place. The fourth box has no such extra event. A table row cannot express this,
// since it stands for one upload.
TEST_F(CatalogueSocialTest, AnOpenedBoxGoesOutAsTheBoxAndAsItsPlace) {
    const std::vector<UploadedEvent> second = SendThrough([] { social().SendAppEventSTMBoxOpen(2); });
    // Fatal, because the lines below index both entries and would read past the end of a shorter
    // list.
    ASSERT_EQ(second.size(), 2u);
    // The general event comes first and the one for the place second; the test fixes that order as
    // well as the names.
    EXPECT_EQ(second[0].name, "box_completed_m");
    EXPECT_EQ(second[1].name, "second_box_completed_m");
    // Both events must carry the same parameters. With that established, comparing the first one
    // with the full JSON below covers the second too.
    EXPECT_EQ(second[0].params, second[1].params);
    // The raw string needs the extra delimiter j. Its text contains 20260304(UTC) followed by a
    // quote, and that closing parenthesis and quote would end a plain raw string in the middle of
    // the JSON.
    EXPECT_EQ(second[0].params, Json::parse(R"j({"player_life_remains":4,"booster_buffs_applied":"NO",
        "is_turtle_buff_applied":"No","player_ingame_item_remains_punchgun":2,
        "player_ingame_item_remains_sandshovel":3,"player_ingame_item_remains_dart":4,
        "player_ingame_item_remains_netgun":5,"player_ingame_item_remains_scissors":9,
        "player_booster_remains_3move":8,"player_booster_remains_ufo":6,"player_booster_remains_turtle":7,
        "player_vip_tier":"VIP 2","player_level_highest_playable":77,"player_stage_highest_playable":6,
        "player_which_league":-1,"is_party_time":0,"event_utc_date":"20260304(UTC)","which_box":2,
        "player_uid":"4321","platform":"Android"})j"))
        << second[0].params.dump();

    // Box 4 must yield a single upload. Checking the count as well as the name is what shows that
    // no event for the place was added.
    const std::vector<UploadedEvent> fourth = SendThrough([] { social().SendAppEventSTMBoxOpen(4); });
    ASSERT_EQ(fourth.size(), 1u);
    EXPECT_EQ(fourth[0].name, "box_completed_m");
}

// ---- level extras and item histories ----

TEST_F(CatalogueSocialTest, LevelExtraAndItemHistoryEvents) {
    // The history rows write through this reference just before their send, so the counts they
    // expect come from this store and not from the builder's arguments, which hold only the level
    // number.
    LocalDataManager& local = *LocalDataManager::Instance();
    // Flags set by one row stay set until another clears them, so the crystal, treasure and normal
    // level rows depend on their order. The history rows can be checked by adding up: start
    // boosters of 1, 0 and 2 are expected as plus3 1, ufo 0, turtle 2 and a sum of 3.
    const std::vector<Row> rows = {
        {"finale skipped", {}, [] { social().SendAppEventSKIP(true, 12); }, "finale_skip_m",
         R"({"player_uid":"4321","level_number":42,"level_play_type":"Normal","is_skip":"YES",
             "time_spent_after_finale":12})"},
        {"free move seen in a crystal challenge", [] { G::isChallenge = true; },
         [] { social().SendAppEventFreeMove(false, true); }, "first_fail_move_m",
         R"({"player_uid":"4321","level_number":42,"level_play_type":"Crystal","state":"IMPRESSION",
             "free_get":"YES","player_coin_balance_before":1200})"},
        {"fail animation skipped in treasure level 3",
         [] {
             // The row before switched the crystal challenge on, so it is switched off before the
             // treasure level is switched on. The treasure flag in turn is cleared by the forced
             // hint row, which expects the ordinary level number 42 again.
             G::isChallenge = false;
             G::isTreauseLevel = true;
             // The treasure level number takes the place of the ordinary one in this event: with 3
             // here the expected fail_level is "3T", not 42.
             G::NowPlayTreasureLevel = 3;
         },
         [] { social().SendAppEventFailSkip("Click Skip Animation"); }, "fail_animation_skip_m",
         R"({"fail_level":"3T","click_info":"Click Skip Animation"})"},
        {"forced hint", [] { G::isTreauseLevel = false; }, [] { social().SendAppEventMissmatchShow("Show"); },
         "miss_match_force_hint", R"({"miss_match_action":"Show","level_info":42})"},
        {"score short of bronze", {}, [] { social().SendAppEventScoringUnsatisfied(1000, 3, 750); },
         "scoring_unsatisfied_m", R"({"level_info":42,"target_score":1000,"current_score":750})"},
        {"finale time", [] { G::remainMoveCount = 4; }, [] { social().SendAppEventFinaleTime(1); },
         "finale_time_earned", R"({"finale_time":1,"level_info":42,"remain_move":4})"},
        {"finale freezing", {}, [] { social().SendAppEventFinalFreezing("Start"); }, "freezing_finale",
         R"({"state":"Start","level":42})"},
        {"crystal trophy completed with 40 medals", {},
         [] { social().SendAppEventCrystalComplete(42, 10, 20, 30, 5, "Medal", "Medal+40", "Level Icon from Lobby"); },
         "crystal_trophy_completed_m",
         R"({"player_uid":"4321","player_hvuid":"4321","crystal_trophy_level_info":42,"crystal_trophy_level_sum":5,
             "gold_trophy_level_sum":30,"silver_trophy_level_sum":20,"bronze_trophy_level_sum":10,
             "crystal_trophy_reward_type":"Medal","crystal_trophy_type_specific":"Medal+40",
             "accessed_by":"Level Icon from Lobby","did_player_ever_pay":"YES","session_count_play":0,
             "player_days_since_install":40,"player_life_balance_before_event":4,"time_stamp_day":"WED",
             "time_stamp_time_in_a_day":"23:30","player_level_highest_playable":78,
             "player_stage_highest_playable":"06-3","player_coin_balance_before_event":1200,
             "player_hours_since_last_session_end":-100,"player_days_since_last_session_end":-100})"},
        {"a UFO spent at a normal level", {},
         [] { social().SendAppEventItemSpend(42, "GOLD_TROPHY_CHALLENGE", 6); }, "crystal_trophy_item_spend_m",
         R"({"player_uid":"4321","player_hvuid":"4321","level_info":42,"when":"GOLD_TROPHY_CHALLENGE","item_id":6})"},
        {"start boosters used for the clear", [&] { local.UpdateStartItemUseHistory(42, 1, 0, 2); },
         [] { social().SendAppeventBoosterUseHistory(42); }, "item_booster_used_for_clear",
         R"({"level_number":42,"plus3":1,"ufo":0,"turtle":2,"sum":3,"is_party_time":0,"is_hard_level":0})"},
        {"items used for the clear", [&] { local.UpdateInGameItemUseHistory(42, 3); },
         [] { social().SendAppeventInGameItemUseHistory(42); }, "ingame_item_consumed_m",
         R"({"level_number":42,"stage_number":3,"punchgun":0,"shovel":0,"crossdart":0,"netgun":1,"scissors":0,
             "sum":1,"is_party_time":0,"is_hard_level":0})"},
        {"items bought since the last clear",
         [&] {
             // The second argument picks the item and the third is the amount bought. Item 0 with
             // 5 is expected as punchgun 5 and item 3 with 1 as netgun 1, giving a sum of 6. Two
             // different items with different amounts show that the counts are kept apart and that
             // the sum covers both.
             local.UpdateInGameItemPurchaseHistory(42, 0, 5);
             local.UpdateInGameItemPurchaseHistory(42, 3, 1);
         },
         [] { social().SendAppeventInGameItemPurchaseHistory(42); }, "ingame_item_purchased_m",
         R"({"level_number":42,"stage_number":3,"punchgun":5,"shovel":0,"crossdart":0,"netgun":1,"scissors":0,
             "sum":6,"is_party_time":0,"is_hard_level":0})"},
        {"start-item advice shown in use mode", {},
         [] { social().SendAppEventStartItem("Popup Impression", "NULL", "NULL", "NULL", "NULL", "NULL"); },
         "start_item_use_inducement_m_2",
         R"({"inducement_use_clicked":"Popup Impression","inducement_buy_clicked":"NULL",
             "inducement_use_checked":"NULL","inducement_buy_checked":"NULL","inducement_use_etc_checked":"NULL",
             "inducement_buy_etc_checked":"NULL"})"},
    };
    // The purchase history of level 42 is filled during this run, which is what gives the check
    // after it something to clear.
    Check(rows);

    // A history of all zeros sends nothing.
    local.ClearInGameItemPurchaseHistory(42);
    // The same call for the same level has just reported a sum of 6, so the missing event comes
    // from the emptied history and not from the level number. SendThrough is used because an empty
    // list is the expected result.
    EXPECT_TRUE(SendThrough([] { social().SendAppeventInGameItemPurchaseHistory(42); }).empty());
}

// ---- popups, ads and lives ----

TEST_F(CatalogueSocialTest, PopupAdAndLifeEvents) {
    // The lobby scene set by the first row is not changed again, so the whole table runs in the
    // lobby. The two life store rows belong together: 13 is expected with the step text "0-3:
    // SHOW_LIFE_STORE_LOBBY_ZERO_LIFE", while 5 has no text and the event still goes out, only
    // without its step key.
    const std::vector<Row> rows = {
        {"options opened in the lobby", [] { G::CURRENT_SCENE = G::LOBBY_SCENE; },
         [] { social().SendAppEventOptionPopup("KEEP-ON"); }, "option_popup_m",
         R"({"where":"Lobby","hint_option":"KEEP-ON","player_uid":"4321","player_level_highest_playable":77})"},
        {"forced update", {}, [] { social().SendAppEventUpdatePopup("FORCE", "NULL"); }, "fb_force_update_state_m",
         R"({"update_tpye":"FORCE","click_button":"NULL"})"},
        {"review follow-up shown", {}, [] { social().SendAppEventReviewPopup("3"); }, "review_popup_2_m",
         R"({"player_uid":"4321","level_info":77,"popup_info":"3"})"},
        {"starter pack bought from a booster in a level", {},
         [] { social().SendAppEventStarterPack(2, 5, 4.99f); }, "starter_package_m",
         R"({"player_uid":"4321","level_info":77,"popup_info":"Buy_Button_Starter_Popup",
             "popup_location":"Bosster_Try_Ingame"})"},
        {"life store opened in the lobby without lives", {}, [] { social().SendAppEventLifeShopTracking(13); },
         "life_store_tracking",
         R"({"step":"0-3: SHOW_LIFE_STORE_LOBBY_ZERO_LIFE","player_days_since_last_purchase":5,
             "did_player_ever_pay":"YES","is_first_session":"YES","session_time_in_seconds":0,
             "session_count_fail":0,"place_last_played":"NONE","level_last_played":-1,"count_fail_streak":0})"},
        {"life store step 5 has no step", {}, [] { social().SendAppEventLifeShopTracking(5); },
         "life_store_tracking",
         R"({"player_days_since_last_purchase":5,"did_player_ever_pay":"YES","is_first_session":"YES",
             "session_time_in_seconds":0,"session_count_fail":0,"place_last_played":"NONE",
             "level_last_played":-1,"count_fail_streak":0})"},
        {"unlimited lives granted in the lobby", {}, [] { social().SendAppEventFreeLife(0, "77", "NULL"); },
         "empty_life_early_level_m",
         R"({"player_uid":"4321","user_location":0,"location_level":"77","end_level":"NULL"})"},
        {"first time without lives", {}, [] { social().SendAppEventFirstZeroLife(); }, "zero_life_in_lifetime_m",
         R"({"player_uid":"4321","level_info":77})"},
        {"coin video of 50 from the lobby's store", {},
         [] { social().SendAppEventADRewardComplete("Coin Store from Lobby", "Coin", 50, "Store"); },
         "reward_ad_watching_completed_m_2",
         R"({"player_uid":"4321","shown_to_whom":"More than 28 days since installed","did_player_ever_pay":"YES",
             "session_count_play":0,"player_days_since_install":40,"time_stamp_day":"WED",
             "time_stamp_time_in_a_day":"23:30","player_level_highest_playable":43,
             "player_stage_highest_playable":4,"player_coin_balance_before_event":1200,
             "player_hours_since_last_session_end":-100,"player_days_since_last_session_end":-100,
             "accessed_by":"Coin Store from Lobby","where":"Lobby","ad_reward_type":"Coin+50",
             "ad_reward_type_specific":"Coin+50 : Store","user_group":"","platform":"Android"})",
         {}, 0, {{"USER_GROUP", "A_2"}, {"PLATFORM", "Mobile Android"}}},
        {"interstitial watched, a guest with a server id", {},
         [] { social().SendAppEventInterstitialWatchingComplete("Play count"); },
         "interstital_ad_watching_completed_m",
         R"({"did_player_ever_pay":"YES","session_count_play":0,"player_days_since_install":40,
             "player_uid":"GUEST-4321","player_level_highest_playable":77,"player_stage_highest_playable":6,
             "interstital_ad_type":"Play count","interstital_ad_view_type":"Video AD","platform":"Android"})",
         {}, 0, {{"PLATFORM", "Mobile Android"}}},
        {"interstitial watched, logged in",
         [] {
             // Login changes both the prefix and the id in player_uid: the guest row before
             // expects "GUEST-4321", this one "FB-fb77". The next row switches the login off again
             // so that the rest of the table runs as a guest, though fb_uid keeps its value.
             social().isFBLogin = true;
             user().fb_uid = "fb77";
         },
         [] { social().SendAppEventInterstitialWatchingComplete("Quit"); }, "interstital_ad_watching_completed_m",
         R"({"did_player_ever_pay":"YES","session_count_play":0,"player_days_since_install":40,
             "player_uid":"FB-fb77","player_level_highest_playable":77,"player_stage_highest_playable":6,
             "interstital_ad_type":"Quit","interstital_ad_view_type":"Video AD","platform":"Android"})"},
        {"interstitial conversion on the install day's first run", [] { social().isFBLogin = false; },
         [] { social().SendAppEventInterstitialConversionRate(1); }, "interstital_ad_conversion_rate_m",
         R"({"is_first_session":"YES","level_number":42,"session_count_play":0})"},
        {"interstitial followed to its link", {},
         [] { social().SendAppEventInterstitialStep(static_cast<int>(GameConstant::ADType::I_PLAY_2), 2); },
         "interstital_ad_step_m",
         R"({"step":"2 - 1.AD to Link","player_vip_tier":"VIP 2","did_player_ever_pay":"YES",
             "session_count_play":0,"player_days_since_install":40,"player_uid":"4321",
             "player_level_highest_playable":77,"player_stage_highest_playable":6,"platform":"Android",
             "country_type":"Others","interstital_ad_type":"Play count"})"},
        {"interstitial started", {},
         [] { social().SendAppEventInterstitialStarted(static_cast<int>(GameConstant::ADType::I_CONTINUE_FAIL)); },
         "interstital_ad_started_m",
         R"({"player_vip_tier":"VIP 2","did_player_ever_pay":"YES","session_count_play":0,
             "player_days_since_install":40,"player_uid":"4321","player_level_highest_playable":77,
             "player_stage_highest_playable":6,"platform":"Android","country_type":"Others",
             "interstital_ad_type":"Fail Count"})"},
        {"mini map slot of the player's own stage", {}, [] { social().SendAppEventMiniMap("3", "2", "HOME"); },
         "minimap_action_tracking_m",
         R"({"player_uid":"4321","into_minimap":"3","click_info":"Click move stage","map_move":"HOME"})"},
        {"no quest list for the tutorial", {}, [] { social().SendAppEventBUNNYTUTO("NOT RECEIVE"); },
         "not_receive_bunny_tuto", R"({"state":"NOT RECEIVE"})"},
        {"store purchase asked", [] { G::productID = "coin_pack_1"; },
         [] { social().SendAppEventPurchaseStep(IAP_PURCHASE_STEP::IAP_REQUEST, 0, ""); }, "purchase_step_m",
         R"({"player_uid":"4321","player_vip_tier":"VIP 2","platform":"Android","step":"1 - 0: IAP_REQUEST",
             "product_id_internal":"coin_pack_1"})"},
    };
    // The rows from the first login onwards depend on the state left by their neighbours, so they
    // have to be run together and in this order.
    Check(rows);
}

// ---- social, consent, identity and cross promotion ----

TEST_F(CatalogueSocialTest, SocialConsentIdentityAndPromotionEvents) {
    // Stored before the rows run, because the consent and background id events report it as
    // player_language "de". The missing text key row still expects the locale code "en", so that
    // event does not follow this setting.
    engine::Prefs::SetString(GameConstant::LOCALE_CODE, "de");
    // Gives the rows that report player_country a fixed value. The consent row for a new player
    // takes its country_info from the builder's argument instead and expects "OFFLINE".
    LocalDataManager::Instance()->SetCountryCode("KR");
    // Fetched once, before the table is built, since three rows paste it into the middle of their
    // expected JSON.
    const std::string version = AppVersion();
    // The common tail of the three promotion rows, kept as a bare fragment without braces or a
    // leading comma. A known step puts its own key and a comma in front of it; step 5 has no text,
    // so the fragment between two braces is the whole expected object.
    const std::string funnel = R"("player_days_since_last_purchase":5,"did_player_ever_pay":"YES",
        "is_first_session":"YES","session_time_in_seconds":0,"session_count_fail":0,"place_last_played":"NONE",
        "level_last_played":-1,"count_fail_streak":0)";
    // The expected texts that use the version or the common tail are joined while the table is
    // being built, so later changes to those sources would not reach the rows. Each joined text
    // must still be one complete JSON object: a missing comma or brace at a seam would break the
    // row.
    const std::vector<Row> rows = {
        {"guest button on the title", {}, [] { social().SendAppEventFBLOGIN("Title", 2); },
         "fb_login_inducement_funnel_m",
         R"({"location_name":"Title","level_info":42,"life_info":4,"login_button_clicked":2})"},
        {"friends asked", {}, [] { social().SendAppEvent_AddFriendsInited("MessagePopup"); },
         "fb_add_friends_initiated_m", R"({"user_id":"4321","scene":"MessagePopup"})"},
        {"friends granted", {}, [] { social().SendAppEvent_AddFriendsAccepted("SendLifePopup"); },
         "fb_add_friends_accepted_m", R"({"user_id":"4321","scene":"SendLifePopup"})"},
        {"friends refused", {}, [] { social().SendAppEvent_AddFriendsRejected("AskLife_InGame"); },
         "fb_add_friends_rejected_m", R"({"user_id":"4321","scene":"AskLife_InGame"})"},
        {"share status", {}, [] { social().SendAppEventShareStatus("Success"); }, "share_button_event_m",
         R"({"player_uid":"4321","share_status":"Success","location_level":42,"login_as":"Guest",
             "has_permission":"NO"})"},
        {"share login", {}, [] { social().SendAppEventShareLogin(); }, "share_button_login_complete_m",
         R"({"player_uid":"4321","location_level":42})"},
        {"guest share on the clear popup", {}, [] { social().SendAppEventShareButton("0"); }, "guest_share_login_m",
         R"({"level_info":77,"popup_info":"0"})"},
        {"fan page button", {}, [] { social().FanPageAppEvent("1. Like Button Click"); }, "like_button_click_m",
         R"({"steps":"1. Like Button Click","player_uid":"4321","player_level_highest_playable":77,
             "did_player_ever_pay":"YES","player_minutes_since_session_start":0})"},
        {"share popup of an unknown kind", {},
         [] { social().HardwareShareAppEvent(FacebookManager::SuccessShareOpenedStep(7)); }, "hardware_share_m",
         R"({"steps":"0-7. Successive Success Popup Opened","player_uid":"4321","player_level_highest_playable":77,
             "did_player_ever_pay":"YES","player_minutes_since_session_start":0})"},
        {"consent shown to a new player", {}, [] { social().SendAppEventGDPR("OFFLINE", 1, 0); },
         "gdpr_user_checked", R"({"country_info":"OFFLINE","is_newmember":1,"gdpr_popup":0})"},
        {"policy notice opened", {},
         [] { social().SendAppEventPolicyUpdate("Privacy Policy Update Popup Opened"); }, "gdpr_confirmed_m",
         R"({"player_uid":"4321","player_logged_in_as":"Guest","player_app_version":)" + version +
             R"(,"player_language":"de","player_country":"KR","popup_info":"Privacy Policy Update Popup Opened"})"},
        {"age popup shown", {}, [] { social().SendAppEventCoppa(0); }, "age_popup_m",
         R"({"player_uid":"4321","player_logged_in_as":"Guest","player_app_version":)" + version +
             R"(,"player_language":"de","player_country":"KR","player_age":0,"popup_info":"Age Popup Opened"})"},
        {"age popup in another state", {}, [] { social().SendAppEventCoppa(2); }, "age_popup_m",
         R"({"player_uid":"4321","player_logged_in_as":"Guest","player_app_version":)" + version +
             R"(,"player_language":"de","player_country":"KR","player_age":0})"},
        {"a missing text key", {}, [] { social().SendAppEventLocaleNotExist("TITLE_START"); },
         "locale_key_not_exist", R"({"locale_code":"en","key":"TITLE_START"})"},
        {"server id in the background", {}, [] { social().SendAppEventBackgoundHVUID(2.5f); },
         "get_hvuid_background", R"({"duration":2.5,"player_language":"de","player_country":"KR"})", {"duration"}},
        {"server id known", {}, [] { social().SendAppEventOFFHVUID(); }, "off_hv_uid", R"({"hv_uid":"OK"})"},
        {"maker's promotion, store button", {}, [] { social().SendAppEventCrossPromotionHalvind(1); },
         "cross_promoiton_halvind", R"({"step":"1: CLICK_HALVIND_CROSS_PROMOTION_MARKET_LINK",)" + funnel + "}"},
        {"studio promotion shown", {}, [] { social().SendAppEventCrossPromotionPellora(0); },
         "cross_promoiton_pellora", R"({"step":"0: SHOW_PELLORA_CROSS_PROMOTION_POPUP",)" + funnel + "}"},
        {"studio promotion, another step", {}, [] { social().SendAppEventCrossPromotionPellora(5); },
         "cross_promoiton_pellora", "{" + funnel + "}"},
    };
    // This run also uses up the single send that SendAppEventOFFHVUID allows. The check that
    // follows has to stay after it, otherwise that call would be the first one and would send.
    Check(rows);

    // At most once a run.
    EXPECT_TRUE(SendThrough([] { social().SendAppEventOFFHVUID(); }).empty());
}

// ---- the once-only rules ----

class CatalogueOnceOnlyTest : public CatalogueSocialTest {
protected:
    // A member, so the scripted attribution SDK is in place for the whole test body and goes away
    // with the fixture object. The tests read its recorded events and hook into its tracking call.
    testing_support::ScopedInstallAttribution attribution;
};

// Goes through three stages: milestones sent while the player's age is not yet known, a replay of
// one of them, and a new milestone once the player is known to be over 13. Uploads and SDK calls
// are counted separately because the age gate holds back only the SDK.
TEST_F(CatalogueOnceOnlyTest, AMilestoneIsStoredBeforeItIsSentAndNeverSentTwice) {
    // Collects the stored flag as it was during each SDK call. Reading the flag after the send
    // could not tell whether it was written before or after.
    std::vector<int> storedWhenSent;
    // Runs inside the SDK's tracking call. It is installed before anything is sent, so a call that
    // slipped past the age gate in the first stage would be recorded as well.
    attribution->onTrack = [&](std::string_view name) {
        storedWhenSent.push_back(LocalDataManager::Instance()->GetAttributionEventLog(name));
    };
    user().pay_count = 1;
    AppEventManager::Instance()->SetUserProperty(); // the attributes take the stored server id
    // The names come from RetentionMilestones instead of being written here, so the test covers
    // the choice of names together with their sending. For 45 and a paying player the result must
    // be the stage 3 milestone and its payer variant, in that order.
    const std::vector<UploadedEvent> first = SendThrough([] {
        for (const std::string& name : FacebookManager::RetentionMilestones(45, true))
            social().AppsFlyerRetentionEvent(name);
    });
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].name, "hv_stage_complete_3");
    EXPECT_EQ(first[1].name, "hv_stage_complete_3_payer");
    // The builder call is given only a name. The id gets into the event through the attributes set
    // above, so without that SetUserProperty call this expectation would have nothing to rest on.
    EXPECT_EQ(first[0].At("hv_uid"), "4321");
    // The attribution SDK hears the player only once the age gate knows them over 13.
    EXPECT_TRUE(attribution->events.empty());
    // The milestone counts as sent although the SDK was not told about it. Passing the age gate
    // later does not bring it back for the SDK.
    EXPECT_EQ(LocalDataManager::Instance()->GetAttributionEventLog("hv_stage_complete_3"), 1);

    // Replaying the milestone sends nothing, to the uploader or to the SDK.
    EXPECT_TRUE(SendThrough([] { social().AppsFlyerRetentionEvent("hv_stage_complete_3"); }).empty());

    // Once the player is known over 13 the SDK hears it too, with its flag already stored.
    CoppaGDPRChecker::Instance()->isOver13 = true;
    // A new name is needed, since both stage milestones already have their flags and would be
    // dropped. The returned uploads are ignored because this step is about the SDK's record.
    SendThrough([] { social().AppsFlyerRetentionEvent("hv_retention_d1"); });
    // Exactly one, so the two milestones held back earlier were not delivered late when the age
    // became known.
    ASSERT_EQ(attribution->events.size(), 1u);
    EXPECT_EQ(attribution->events[0].name, "hv_retention_d1");
    // One entry with the value 1 says two things: the SDK was called once, and the flag was
    // already stored at that moment. Had the send come first, the entry would have been 0.
    EXPECT_EQ(storedWhenSent, std::vector<int>{1}) << "the flag is stored before the send";
    EXPECT_TRUE(SendThrough([] { social().AppsFlyerRetentionEvent("hv_retention_d1"); }).empty());
    // The replay has to be silent on the SDK side as well, which the empty upload list on the line
    // before cannot show.
    EXPECT_EQ(attribution->events.size(), 1u);
}

// Plain progress is reported once for each combination of quest id, order, progress and goal. A
// claim or a cancel goes out even if that combination was already reported. The steps build on the
// log left by earlier ones, so their order is part of the test.
TEST_F(CatalogueOnceOnlyTest, QuestStatesAreReportedOncePerStateAndNeverConfused) {
    // One call of the quest builder. Only the arguments that differ between the steps are kept
    // here; the goal type and the reward are the same for all of them and are filled in at the
    // call.
    struct Step {
        const char* label;
        const char* qid;
        int order, progress, goal;
        bool claim, cancel;
        // Whether this call must produce an upload, given all the steps before it. The same
        // arguments can be expected to send in one step and to stay silent in a later one.
        bool sent;
    };
    // Followed through: q7_1_10_10 is new and sent, q7_11_0_10 is new and sent, and the first key
    // again is silent. For q9, progress 3 is sent once and then silent, and progress 4 is a new
    // key. The last three steps repeat known keys but are sent because they cancel or claim, the
    // claim even twice in a row.
    const Step steps[] = {
        {"q7 order 1 at 10 of 10", "q7", 1, 10, 10, false, false, true},
        // Joined without separators both states read "q711010"; the second was swallowed.
        {"q7 order 11 at 0 of 10", "q7", 11, 0, 10, false, false, true},
        {"the first state again", "q7", 1, 10, 10, false, false, false},
        {"progress 3 of 10", "q9", 1, 3, 10, false, false, true},
        {"the same progress after the next set-up", "q9", 1, 3, 10, false, false, false},
        {"progress 4 of 10", "q9", 1, 4, 10, false, false, true},
        {"cancelled in a state already reported", "q9", 1, 4, 10, false, true, true},
        {"claimed in a state already reported", "q7", 1, 10, 10, true, false, true},
        {"claimed again", "q7", 1, 10, 10, true, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        // SendThrough fits both outcomes, since it returns an empty list when the builder drops
        // the state.
        const std::vector<UploadedEvent> sent = SendThrough([&] {
            // The fixed 2, 50 and 0 are the goal type and the reward. They are not among the
            // arguments of QuestAppEventKey, so they play no part in deciding whether a state was
            // already reported.
            social().SendAppEventQuestInfo(step.qid, step.order, 2, step.progress, step.goal, 50, 0, step.claim,
                                           step.cancel);
        });
        // Fatal, so that the lookup below never indexes an empty list. It ends the whole test,
        // which suits steps that depend on each other's log entries.
        ASSERT_EQ(sent.size(), step.sent ? 1u : 0u);
        if (step.sent) {
            // Tells the look-alike states apart: the second step has to carry order 11, so an
            // event with order 1 in its place would be caught even though the count is right.
            EXPECT_EQ(sent[0].At("quest_order"), step.order);
        }
    }
    // Fixes the stored format itself. Keys are kept in the local log, so a different separator or
    // field order would make states that were already reported look new.
    EXPECT_EQ(FacebookManager::QuestAppEventKey("q7", 1, 10, 10), "q7_1_10_10");
    // Looks up the second state under its separated key, which shows that it was logged as a state
    // of its own and not under the first one's key.
    EXPECT_EQ(LocalDataManager::Instance()->GetFBQuestAppEventLog("q7_11_0_10"), 1);
    // Two steps claim, and both count although they repeat the same quest state. Reaching 10 of 10
    // without claiming, and cancelling, leave the number alone.
    EXPECT_EQ(LocalDataManager::Instance()->GetClaimQuestNumber(), 2);
}

} // namespace
