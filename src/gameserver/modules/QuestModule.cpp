/*
 * Gives each account a quest board, kept as one JSON document: a few open quests, a position in
 * the rotation of quest definitions, the day's allowances and the progress towards an extra box.
 * Handlers get the board from Board, which creates it, renews it for a new day or refills it when
 * due, then change their own copy and must save it. Claims and cancels free a slot and start a
 * timer, and a later load fills the slot. Level results add progress to the open quests without
 * going through Board.
 */
#include "gameserver/modules/QuestModule.h"

#include <algorithm>

#include "gameserver/Account.h"

namespace gameserver {

using feature::IntOf;

namespace {

constexpr std::string_view kTable = "quest_boards";
// The two goal kinds the server counts itself are this one and kFirstQuest; CountLevelResult adds
// 1 to them when the cleared level was the player's frontier.
constexpr std::int64_t kClearNewLevel = 1;
constexpr std::int64_t kFirstQuest = 52;
// Lies inside the range 2 to 61 but is left out by CountedByClient, so a level result adds nothing
// to a quest of this kind.
constexpr std::int64_t kBallPool = 31;
// Values of q_reward_1 that quest_claim pays out: medals can be doubled by a video, coins cannot.
constexpr std::int64_t kRewardMedals = 1;
constexpr std::int64_t kRewardCoins = 9;

// Progress is not cut at the goal, so the test must be "at least": a quest at 2 of 3 that gains 5
// stands at 7 and is complete.
bool Complete(const engine::Json& quest) { return IntOf(quest, "process_value") >= IntOf(quest, "q_goal_num"); }

// The goal kinds the client counts during a level and reports as "value".
bool CountedByClient(std::int64_t kind) { return kind >= 2 && kind <= 61 && kind != kBallPool && kind != kFirstQuest; }

// The iterator points into the board passed in and is compared with that board's own end; adding
// or erasing a quest makes it invalid. Callers first make sure that the board has "quests".
engine::Json::iterator FindQuest(engine::Json& board, const std::string& qid) {
    engine::Json& quests = board["quests"];
    for (auto quest = quests.begin(); quest != quests.end(); ++quest)
        if (feature::TextOf(*quest, "qid") == qid) return quest;
    return quests.end();
}

} // namespace

// Appends one quest made from a definition to the caller's copy of the board. Nothing is stored
// until the caller saves, and neither the board size nor "next" is looked at here, so both are the
// caller's task.
void QuestModule::AddQuest(const CommandContext& context, engine::Json& board, const engine::Json& definition,
                           std::int64_t levelReached) const {
    // The serial grows with each quest and is not reset when quests leave, so a claimed quest's id
    // does not come back on this board. With key "k", account "abcdef1234" and serial 4 saved, the
    // new id is "k-abcdef12-5".
    const std::int64_t serial = IntOf(board, "serial") + 1;
    board["serial"] = serial;
    engine::Json quest = engine::Json::object();
    // Unique on the whole server, so that one account's quest id names nothing on another's board.
    quest["qid"] =
        feature::TextOf(definition, "key") + "-" + context.accountId().substr(0, 8) + "-" + std::to_string(serial);
    quest["q_name"] = feature::TextOf(definition, "key");
    quest["q_script"] = feature::TextOf(definition, "q_script");
    quest["q_order"] = serial;
    quest["q_type"] = IntOf(definition, "q_goal");
    quest["q_goal"] = IntOf(definition, "q_goal");
    // At least 1, because a quest starts at 0 and a goal of 0 would be complete the moment it is
    // added.
    quest["q_goal_num"] = std::max<std::int64_t>(1, IntOf(definition, "q_goal_num", 1));
    quest["process_value"] = 0;
    quest["q_limit_level_s"] = levelReached;
    quest["q_limit_level_e"] = 0;
    quest["q_activation"] = 1;
    quest["q_reward_1"] = IntOf(definition, "q_reward_1");
    quest["q_reward_1_num"] = IntOf(definition, "q_reward_1_num");
    quest["q_cancelable"] = IntOf(definition, "q_cancelable");
    board["quests"].push_back(std::move(quest));
}

// Fills the board up to its size from the definitions in rotation. With 5 definitions, "next" at 4
// and 1 quest on a board of 3, it adds entries 4 and 0 and leaves "next" at 1. Without a usable
// list it returns before touching "refill_at", so a due refill is tried again on a later load.
void QuestModule::Refill(const CommandContext& context, engine::Json& board, std::int64_t levelReached) const {
    const engine::Json& data = data_.Get(context.config);
    const auto found = data.find("quests");
    if (found == data.end() || !found->is_array() || found->empty()) return;
    const std::size_t size = static_cast<std::size_t>(std::max<std::int64_t>(1, IntOf(data, "board_size", 3)));
    while (board["quests"].size() < size) {
        // The modulo keeps the saved position inside the list even if the data now holds fewer
        // definitions than when it was saved.
        const std::size_t next = static_cast<std::size_t>(IntOf(board, "next")) % found->size();
        AddQuest(context, board, (*found)[next], levelReached);
        board["next"] = static_cast<std::int64_t>((next + 1) % found->size());
    }
    // Zero means that no timer is running; SlotFreed starts one only from that state.
    board["refill_at"] = 0;
}

// One timer serves all free slots. A slot freed at 1000 with a wait of 14400 sets 15400; a second
// one freed at 5000 leaves that time alone, and both are filled once 15400 has come.
void QuestModule::SlotFreed(const CommandContext& context, engine::Json& board) const {
    if (IntOf(board, "refill_at") <= 0)
        board["refill_at"] = context.now + IntOf(data_.Get(context.config), "refill_seconds", 14'400);
}

// Returns a copy, so a caller that changes it has to save it. The call may itself write to the
// store, even for Read commands and game init, when it creates, renews or refills the board.
engine::Json QuestModule::Board(CommandContext& context, const std::string& hvUid) {
    const engine::Json& data = data_.Get(context.config);
    engine::Json board = feature::LoadDocument(context.tx, kTable, hvUid);
    const std::int64_t levelReached = account::Get(context.tx, hvUid, "game_level");
    if (!board.contains("quests")) {
        // The document goes back without "quests" and unsaved; callers recognise a player who has
        // no board yet by that missing key.
        if (levelReached < IntOf(data, "start_level", 7) || !data.contains("quests")) return board;
        board["quests"] = engine::Json::array();
        // Added before the refill so that it takes the first slot: a board of 3 then starts with
        // this quest and two from the rotation.
        if (const auto first = data.find("first_quest"); first != data.end() && first->is_object())
            AddQuest(context, board, *first, levelReached);
        Refill(context, board, levelReached);
        board["day"] = feature::DayOf(context.now);
        feature::SaveDocument(context.tx, kTable, hvUid, board);
        return board;
    }
    bool changed = false;
    // Any difference in the day renews the allowances. "extra" is not among them, so progress
    // towards the extra box carries over from day to day.
    if (IntOf(board, "day") != feature::DayOf(context.now)) {
        board["day"] = feature::DayOf(context.now);
        board["ads"] = 0;
        board["cancels"] = 0;
        board["doubles"] = 0;
        changed = true;
    }
    // A due refill happens on the first load after its time rather than at the time itself. The
    // value is above zero only while a timer runs.
    if (const std::int64_t refillAt = IntOf(board, "refill_at"); refillAt > 0 && refillAt <= context.now) {
        Refill(context, board, levelReached);
        changed = true;
    }
    if (changed) feature::SaveDocument(context.tx, kTable, hvUid, board);
    return board;
}

// Builds the three parts of the client's view without changing the board. Both quest_process and
// game init use it, so a change here reaches both replies. A player without a board gets an empty
// list and status code 0, but still sees the allowances.
engine::Json QuestModule::QuestState(const CommandContext& context, const engine::Json& board) const {
    const engine::Json& data = data_.Get(context.config);
    engine::Json state = engine::Json::object();
    state["questProcessInfo"] = board.contains("quests") ? board["quests"] : engine::Json::array();
    const std::int64_t refillAt = IntOf(board, "refill_at");
    engine::Json basic = engine::Json::object();
    // Seconds left, not a point in time: a refill at 15400 seen at 15000 gives 400, and a timer
    // that is absent or already due gives 0.
    basic["newQuestRemainTime"] = refillAt > context.now ? refillAt - context.now : 0;
    basic["quest_status_code"] = board.contains("quests") ? 1 : 0;
    basic["quest_status_message"] = "";
    // Held at zero in case the data's limit drops below what was used today: 3 videos used under a
    // limit of 2 would otherwise show -1.
    basic["ad_available_cnt"] = std::max<std::int64_t>(0, IntOf(data, "ads_per_day", 3) - IntOf(board, "ads"));
    basic["no_more_quest"] = "";
    basic["quest_cancel_able_cnt"] =
        std::max<std::int64_t>(0, IntOf(data, "cancels_per_day", 3) - IntOf(board, "cancels"));
    state["questBasicInfo"] = std::move(basic);
    state["questExtraInfo"] = {{"extraGoalNum", IntOf(data, "extra_box_steps", 3)},
                               {"extraGoalProcess", IntOf(board, "extra")}};
    return state;
}

// The handlers capture this module, so it has to outlive the table they are registered in.
void QuestModule::Register(CommandTable& table) {
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
    table.OnLevelResult(
        [this](CommandContext& c, const LevelResult& result, engine::Json&) { CountLevelResult(c, result); });
    // The board as it stands, beside "result" (the client reads the whole item).
    table.Read("quest_process", [this](CommandContext& c) {
        const engine::Json board = Board(c, c.RequireAccount());
        engine::Json item = Ok(engine::Json::object());
        const engine::Json state = QuestState(c, board);
        for (const auto& [key, value] : state.items()) item[key] = value;
        return item;
    });

    table.Change("quest_claim", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::string qid = c.Text("qid", 64);
        const bool doubled = c.OptionalInt("ad_watch").value_or(0) == 1;
        // The board is loaded inside the change, so the claim works on a board already renewed for
        // today, and the "doubles" count compared below is today's.
        engine::Json board = Board(c, me);
        if (!board.contains("quests")) throw Refusal("no quest board");
        const auto quest = FindQuest(board, qid);
        if (quest == board["quests"].end()) throw Refusal("no such quest");
        if (!Complete(*quest)) throw Refusal("the quest is not complete");
        const engine::Json& data = data_.Get(c.config);
        const std::int64_t kind = IntOf(*quest, "q_reward_1");
        std::int64_t paid = std::max<std::int64_t>(0, IntOf(*quest, "q_reward_1_num"));
        // For a reward other than medals the video flag is ignored and uses up no allowance. For
        // medals a reward of 5 becomes 10, and the refusal comes before anything is paid.
        if (doubled && kind == kRewardMedals) {
            if (IntOf(board, "doubles") >= IntOf(data, "doubles_per_day", 3)) throw Refusal("no double reward left");
            board["doubles"] = IntOf(board, "doubles") + 1;
            paid *= 2;
        }
        if (kind == kRewardMedals) feature::AddMedals(c.tx, me, paid);
        if (kind == kRewardCoins) account::AddCoins(c.tx, me, paid);
        // Erasing the quest is what stops a second payment: a repeated claim finds no such id. It
        // also invalidates the iterator, which is why the reward was read into locals above.
        board["quests"].erase(quest);
        // A full box does not collect further steps: with 3 steps, a claim takes 2 to 3 and the
        // next one leaves it at 3 until the box is claimed.
        board["extra"] = std::min(IntOf(board, "extra") + 1, IntOf(data, "extra_box_steps", 3));
        SlotFreed(c, board);
        feature::SaveDocument(c.tx, kTable, me, board);
        return Ok({{"qid", qid}, {"reward", paid}});
    });

    // The report of the video that doubled a claim; the claim itself counted the double.
    table.Change("honor_double_view_ad", [](CommandContext& c) {
        c.RequireAccount();
        return Ok(engine::Json::object());
    });

    table.Change("quest_cancel", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::string qid = c.Text("qid", 64);
        engine::Json board = Board(c, me);
        if (!board.contains("quests")) throw Refusal("no quest board");
        const auto quest = FindQuest(board, qid);
        if (quest == board["quests"].end()) throw Refusal("no such quest");
        // A complete quest has to be claimed, not cancelled. A cancel also frees the slot, but it
        // pays nothing and adds no step to the extra box.
        if (IntOf(*quest, "q_cancelable") != 1 || Complete(*quest)) throw Refusal("the quest cannot be cancelled");
        if (IntOf(board, "cancels") >= IntOf(data_.Get(c.config), "cancels_per_day", 3))
            throw Refusal("no cancel left today");
        board["cancels"] = IntOf(board, "cancels") + 1;
        board["quests"].erase(quest);
        SlotFreed(c, board);
        feature::SaveDocument(c.tx, kTable, me, board);
        return Ok(engine::Json::object());
    });

    // A new quest for a watched video, into a free slot.
    table.Change("quest_view_ad", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const engine::Json& data = data_.Get(c.config);
        engine::Json board = Board(c, me);
        if (!board.contains("quests")) throw Refusal("no quest board");
        if (IntOf(board, "ads") >= IntOf(data, "ads_per_day", 3)) throw Refusal("no quest left for a video today");
        // A missing or empty definition list is refused in the same way as a full board, which
        // also keeps the modulo below from dividing by zero.
        const auto quests = data.find("quests");
        if (board["quests"].size() >= static_cast<std::size_t>(IntOf(data, "board_size", 3)) || quests == data.end() ||
            !quests->is_array() || quests->empty())
            throw Refusal("the board is full");
        board["ads"] = IntOf(board, "ads") + 1;
        // Takes from the same rotation as Refill and moves it on, so the next refill continues
        // after this quest instead of repeating it.
        const std::size_t next = static_cast<std::size_t>(IntOf(board, "next")) % quests->size();
        AddQuest(c, board, (*quests)[next], account::Get(c.tx, me, "game_level"));
        board["next"] = static_cast<std::int64_t>((next + 1) % quests->size());
        const std::size_t size = static_cast<std::size_t>(IntOf(data, "board_size", 3));
        // A full board needs no timer. If slots are still free, the running timer stays for them:
        // with 1 quest of 3, the first video leaves it running and the second clears it.
        if (board["quests"].size() >= size) board["refill_at"] = 0;
        feature::SaveDocument(c.tx, kTable, me, board);
        return Ok(engine::Json::object());
    });

    table.Change("quest_extra_claim", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const engine::Json& data = data_.Get(c.config);
        engine::Json board = Board(c, me);
        const std::int64_t steps = IntOf(data, "extra_box_steps", 3);
        if (IntOf(board, "extra") < steps) throw Refusal("the extra box is not complete");
        const auto boxes = data.find("extra_box");
        // A negative pick stands for no box, whether the data has none or the draw gave none, and
        // is refused before the steps are spent.
        const int pick = boxes == data.end() ? -1 : dice_.PickWeighted(*boxes);
        if (pick < 0) throw Refusal("no extra box");
        const engine::Json& box = (*boxes)[static_cast<std::size_t>(pick)];
        // Subtracts the steps instead of clearing them, so progress saved under a longer box keeps
        // its rest: 5 saved with 3 steps now needed leaves 2.
        board["extra"] = IntOf(board, "extra") - steps;
        feature::GrantItem(c.tx, me, IntOf(box, "item"), IntOf(box, "count", 1));
        feature::SaveDocument(c.tx, kTable, me, board);
        return Ok({{"q_box_id", IntOf(box, "q_box_id")},
                   {"q_box_probability", IntOf(box, "weight")},
                   {"q_box_reward_1", IntOf(box, "item")},
                   {"q_box_reward_1_num", IntOf(box, "count", 1)},
                   {"q_box_reward_2", 0},
                   {"q_box_reward_2_num", 0},
                   {"q_box_reward_3", 0},
                   {"q_box_reward_4_num", 0}});
    });

    // The developer build's button: the board as it stands.
    table.Read("quest_test", [this](CommandContext& c) {
        // Called for its effect on the stored board, which may be created, renewed or refilled;
        // the reply carries no quests.
        Board(c, c.RequireAccount());
        return Ok(engine::Json::object());
    });
}

// Puts the parts of QuestState under the names game init uses: the list is "questProcessList" here
// but "questProcessInfo" in quest_process. Without an account the result stays as it was.
void QuestModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    if (context.accountId().empty()) return;
    const engine::Json board = Board(context, context.accountId());
    const engine::Json state = QuestState(context, board);
    result["questProcessList"] = state["questProcessInfo"];
    result["questBasicInfo"] = state["questBasicInfo"];
    result["questExtraInfo"] = state["questExtraInfo"];
    result["ad_honor_double_available_cnt"] =
        std::max<std::int64_t>(0, IntOf(data_.Get(context.config), "doubles_per_day", 3) - IntOf(board, "doubles"));
}

// Loads the document directly instead of through Board, so a level result neither creates a board
// nor renews the day nor fills slots. A quest added by a later refill therefore gains nothing from
// this level.
void QuestModule::CountLevelResult(CommandContext& context, const LevelResult& result) {
    if (!result.success || result.treasure || context.accountId().empty() || !result.params) return;
    const std::string& me = context.accountId();
    engine::Json board = feature::LoadDocument(context.tx, kTable, me);
    if (!board.contains("quests") || board["quests"].empty()) return;
    const bool frontier = result.frontier;
    const std::int64_t cap = IntOf(data_.Get(context.config), "max_count_per_level", 500);
    const auto counts = result.params->find("quest");
    bool changed = false;
    for (engine::Json& quest : board["quests"]) {
        const std::int64_t kind = IntOf(quest, "q_goal");
        std::int64_t add = 0;
        if (kind == kClearNewLevel || kind == kFirstQuest) {
            add = frontier ? 1 : 0; // counted by the server from the level reached, whatever the client says
        } else if (CountedByClient(kind) && counts != result.params->end() && counts->is_array()) {
            // The value is assigned, not summed, so if an id is listed twice the last entry
            // counts. Each value is held between 0 and the cap: with a cap of 500, 700 adds 500
            // and -5 adds nothing.
            for (const engine::Json& count : *counts)
                if (feature::TextOf(count, "qid") == feature::TextOf(quest, "qid"))
                    add = std::clamp<std::int64_t>(IntOf(count, "value"), 0, cap);
        }
        if (add > 0) {
            quest["process_value"] = IntOf(quest, "process_value") + add;
            changed = true;
        }
    }
    if (changed) feature::SaveDocument(context.tx, kTable, me, board);
}

} // namespace gameserver
